#pragma once
// One worker thread slot: the thread's "handle" is set while its routine runs and cleared by the routine's last
// step. Threads are never ended by force: a stop is a request the routine sees, and a wait has a bound. While a
// thread runs it stands in the register of work that the program's end would lose (ui/UnsavedWork.h).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class WorkerThread {
public:
    // What an end of the program does while a thread of the slot runs.
    enum AtEnd {
        kWaitedFor,       // tells the user to wait until it has finished, and the program runs on
        kEndsWithProgram, // nothing: the close stops it between its steps, or it ends with the process
    };
    explicit WorkerThread(AtEnd atEnd = kWaitedFor);
    // The slot's owner asks about its running work itself: `settle` is false when the user keeps it.
    explicit WorkerThread(std::function<bool()> settle);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `routine` unless a thread of this slot is running; false when refused or not started.
    bool Start(std::function<void()> routine);
    // Forgets the running thread, so that the next Start starts another. The slot still knows it: Wait and
    // Join wait for it too.
    void Forget();
    bool IsRunning() const;
    // Waits until every thread this slot started has ended, at most `bound`, keeping the ui loop running when
    // called on the ui thread; true when they all ended. The slot is clear afterwards either way.
    bool Wait(std::chrono::milliseconds bound);
    // Waits, without a bound, until every thread this slot started has ended.
    void Join();

    // Worker threads of any slot that have not ended yet.
    static int RunningCount();

private:
    using RunningFlag = std::shared_ptr<std::atomic<bool>>;

    std::function<bool()> m_settle; // empty for a thread that ends with the program

    mutable std::mutex m_lock; // the slot is read and changed by the ui thread and the workers
    RunningFlag m_running;
    std::vector<RunningFlag> m_forgotten; // threads forgotten or waited for in vain, until they end
};
