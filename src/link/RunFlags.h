#pragma once
// The user's stop as the long counted waits see it: whichever run flag (g_bRun,
// g_bSendRunning) was set when the wait began, its clearing ends the wait
// between two tries.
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

} // namespace eqlink
