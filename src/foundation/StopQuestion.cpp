/*
 * Counts open questions and waiting steps under one lock. A step runs with that lock held, so a
 * new question cannot open until the step has returned.
 */
#include "foundation/StopQuestion.h"

#include "foundation/Globals.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex g_lock;
std::condition_variable g_answered;
int g_openQuestions = 0;
int g_waitingSteps = 0;
} // namespace

StopQuestion::StopQuestion() {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_openQuestions;
}

StopQuestion::~StopQuestion() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        --g_openQuestions;
    }
    g_answered.notify_all();
}

// `step` must not open a question or call AtStopStep itself: the lock is not recursive.
bool AtStopStep(const std::function<bool()>& step) {
    std::unique_lock<std::mutex> lock(g_lock);
    if (g_openQuestions > 0) {
        ++g_waitingSteps;
        g_answered.wait(lock, [] { return g_openQuestions == 0; });
        --g_waitingSteps;
    }
    return step();
}

bool RunGoesOn() {
    return AtStopStep([] { return g_bRun.load(); });
}

bool HeldByStopQuestion() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_waitingSteps > 0;
}
