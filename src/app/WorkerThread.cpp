/*
 * Runs routines on detached threads and follows each through a shared flag, which the thread
 * clears when its routine has returned. The slot holds the flag of its current thread and those of
 * threads it has let go, both guarded by m_lock. As no thread is joined, waiting means watching
 * these flags.
 */
#include "app/WorkerThread.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {
std::atomic<int> g_runningWorkers{0};

// A transfer cannot be broken off between its blocks: the end waits for it.
bool WaitedFor() {
    ax::ui::MessageBox(nullptr, g_pXmlGlobalObj->GetLanguageText(345), g_pXmlGlobalObj->GetLanguageText(101),
                       ax::ui::MB_OK | ax::ui::MB_ICONINFORMATION);
    return false;
}
} // namespace

WorkerThread::WorkerThread(AtEnd atEnd) {
    if (atEnd == kWaitedFor) m_settle = WaitedFor;
}

WorkerThread::WorkerThread(std::function<bool()> settle) : m_settle(std::move(settle)) {}

bool WorkerThread::Start(std::function<void()> routine) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running && *m_running) return false;
    auto running = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<ax::ui::UnsavedWork> unfinished;
    if (m_settle)
        unfinished = std::make_shared<ax::ui::UnsavedWork>([running, settle = m_settle] {
            // A thread that has ended by the time it is asked about passes without a question.
            return !*running || settle();
        });
    // Counted before the thread exists, so that its own decrement cannot come first; a failed
    // start takes the count back.
    ++g_runningWorkers;
    try {
        std::thread([running, unfinished, routine = std::move(routine)]() mutable {
            routine();
            // Given up before the flag is cleared, so the thread no longer holds its entry in the
            // register once the slot counts as free.
            unfinished.reset();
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
        // Copied so that the wait runs without m_lock; Start and IsRunning can be called from the
        // ui loop meanwhile.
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
        // The bound ran out: the thread is kept here for a later Wait or Join, while the slot is
        // free for a new Start.
        if (current && *current) m_forgotten.push_back(current);
        m_running.reset();
    }
    std::erase_if(m_forgotten, [](const RunningFlag& thread) { return !*thread; });
    return allEnded;
}

void WorkerThread::Join() {
    // A round that runs out leaves its threads in m_forgotten, where the next round finds them
    // again.
    while (!Wait(std::chrono::hours(1))) {
    }
}

int WorkerThread::RunningCount() {
    return g_runningWorkers;
}
