#include "app/WorkerThread.h"

#include "ui/Backend.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_runningWorkers{0};
}

bool WorkerThread::Start(std::function<void()> routine) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running && *m_running) return false;
    auto running = std::make_shared<std::atomic<bool>>(true);
    ++g_runningWorkers;
    try {
        std::thread([running, routine = std::move(routine)] {
            routine();
            *running = false;
            --g_runningWorkers;
        }).detach();
    } catch (const std::system_error&) {
        --g_runningWorkers;
        return false;
    }
    std::erase_if(m_forgotten, [](const RunningFlag& thread) { return !*thread; });
    m_running = std::move(running);
    return true;
}

void WorkerThread::Forget() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running && *m_running) m_forgotten.push_back(m_running);
    m_running.reset();
}

bool WorkerThread::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running && *m_running;
}

bool WorkerThread::Wait(std::chrono::milliseconds bound) {
    std::vector<RunningFlag> threads;
    RunningFlag current;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        threads = m_forgotten;
        current = m_running;
        if (current) threads.push_back(current);
    }
    const auto ended = [&] {
        return std::none_of(threads.begin(), threads.end(), [](const RunningFlag& thread) { return thread->load(); });
    };
    const bool allEnded = ended() || ax::ui::WaitPumping(ended, bound);
    std::lock_guard<std::mutex> lock(m_lock);
    // A thread started while this one waited stays the slot's running thread.
    if (m_running == current) {
        if (current && *current) m_forgotten.push_back(current);
        m_running.reset();
    }
    std::erase_if(m_forgotten, [](const RunningFlag& thread) { return !*thread; });
    return allEnded;
}

void WorkerThread::Join() {
    while (!Wait(std::chrono::hours(1))) {
    }
}

int WorkerThread::RunningCount() {
    return g_runningWorkers;
}
