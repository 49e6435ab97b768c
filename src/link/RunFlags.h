#pragma once
// The user's stop as the long counted waits see it: whichever run flag (g_bRun,
// g_bSendRunning) was set when the wait began, its clearing ends the wait
// between two tries.
#include <functional>

#include "foundation/Globals.h"

namespace eqlink {

class RunWatch {
public:
    RunWatch() : m_run(g_bRun.load()), m_send(g_bSendRunning.load()) {}
    bool Stopped() const { return (m_run && !g_bRun.load()) || (m_send && !g_bSendRunning.load()); }

private:
    bool m_run;
    bool m_send;
};

// The user's stop of a long exchange, as a RunWatch taken now sees it.
inline std::function<bool()> UserStop() {
    return [run = RunWatch()] { return run.Stopped(); };
}

// The stop of a file receive: the run flag cleared.
inline bool RunCleared() {
    return !g_bRun.load();
}

} // namespace eqlink
