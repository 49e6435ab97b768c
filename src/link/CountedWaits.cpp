/*
 * Repeats a single wait on the caller's channel until it succeeds, the count runs out or the run
 * is stopped, and joins two such waits into the ending of the remove commands.
 */
#include "link/CountedWaits.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"

namespace eqlink {

bool WaitForXonCounted(LinkChannel& channel, int limit, int n) {
    RunWatch run;
    channel.StopWhen(UserStop());
    for (int k = 0;; ++k) {
        if (WaitFor(channel, kXon, limit) == L"XON") return true;
        // The test follows the wait, so n = 3 gives five waits (k = 0 to 4) and logs count 4.
        if (k > n) {
            WriteLog(L"XON not received after count :" + std::to_wstring(k));
            return false;
        }
        if (run.Stopped()) return false;
        SleepUnlessStopped(500);
    }
}

bool WaitForAckCounted(LinkChannel& channel, int limit, int n) {
    RunWatch run;
    channel.StopWhen(UserStop());
    // Counting from 1 gives one wait fewer: n = 3 ends after four, without a log line.
    for (int k = 1;; ++k) {
        std::wstring verdict = WaitFor(channel, kAck, limit);
        if (verdict == L"ACK") return true;
        if (verdict == L"NAK") {
            WriteLog(L"NACK received after count :" + std::to_wstring(k));
            return false;
        }
        if (k > n || run.Stopped()) return false;
        SleepUnlessStopped(1000);
    }
}

bool IsRemoveCommand(const std::wstring& command) {
    return command.find(L"*RM ") != std::wstring::npos || command.find(L"*RMV") != std::wstring::npos;
}

std::wstring RemoveCommandEnd(LinkChannel& channel, int limit) {
    int count = CArdelux40DlgShared::CommonFlag.load();
    if (!WaitForAckCounted(channel, limit, count)) return L"ERR";
    // A missing XON is only logged; the ACK already decided the result.
    if (!WaitForXonCounted(channel, limit, count))
        WriteLog(L"XON not received after complete *RM or *RMV command");
    return L"SUCCESS";
}

} // namespace eqlink
