#include "app/WorkerThread.h"

#include "ui/Backend.h"

#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_runningWorkers{0};
}

std::shared_ptr<std::atomic<bool>> WorkerThread::Current() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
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
    m_running = std::move(running);
    return true;
}

void WorkerThread::Forget() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_running.reset();
}

bool WorkerThread::IsRunning() const {
    const auto running = Current();
    return running && *running;
}

bool WorkerThread::Wait(std::chrono::milliseconds bound) {
    const auto running = Current();
    const bool ended = !running || ax::ui::WaitPumping([&] { return !*running; }, bound);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running == running) m_running.reset();
    return ended;
}

int WorkerThread::RunningCount() {
    return g_runningWorkers;
}
