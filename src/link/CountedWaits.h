#pragma once
// The counted waits of the Morven and Ethernet command classes: a wait tried many times with pauses between,
// for the long operations of the equipment (file removal, block writes). The user's stop ends them within a
// fraction of a try.
#include <string>

#include "link/LinkExchange.h"

namespace eqlink {

// Up to n + 2 XON waits (each with `limit`) 500 ms apart; the last failure logs "XON not received after count
// :k".
bool WaitForXonCounted(LinkChannel& channel, int limit, int n);
// Up to n + 1 ACK waits 1000 ms apart; a NAK logs "NACK received after count :k" and ends at once.
bool WaitForAckCounted(LinkChannel& channel, int limit, int n);

bool IsRemoveCommand(const std::wstring& command);
// After the XOFF of "*RM "/"*RMV": the counted ACK, then the counted XON, both CArdelux40Dlg::CommonFlag
// times.
std::wstring RemoveCommandEnd(LinkChannel& channel, int limit);

} // namespace eqlink
