#pragma once
// How long the program waits for the instrument double's XON and ACK. The double answers from a thread of the
// test's process, which a loaded machine can wake a few hundred ms late: a wait meant to be met keeps the
// program's own time-out, and a short one is for the wait a case's fault leaves unanswered, so that the case
// ends quickly.
#include "foundation/Globals.h"

constexpr int kOwnXonWaitMs = 3000;
constexpr int kOwnAckWaitMs = 15000;

inline void OwnWaits() {
    g_nXonTimeout = kOwnXonWaitMs;
    g_nAckTimeout = kOwnAckWaitMs;
}

// Every silent XON try costs 150 ms, every ACK try 300 ms.
constexpr int kShortXonWaitMs = 150;
constexpr int kShortAckWaitMs = 300;

inline void ShortWaits() {
    g_nXonTimeout = kShortXonWaitMs;
    g_nAckTimeout = kShortAckWaitMs;
}
