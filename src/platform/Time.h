#pragma once
// Clocks and waits.
#include <cstdint>
#include <ctime>
#include <string>

namespace ax {

// Milliseconds of a steady clock, wrapping at 2^32 like the classic tick counter; compare with unsigned
// subtraction.
uint32_t TickCount();
// The same clock without wrapping.
uint64_t TickCount64();

void SleepMs(uint32_t milliseconds);

// Local time now, broken down (localtime_r).
std::tm LocalTimeNow();
// The 24-character asctime layout "Www Mmm dd hh:mm:ss yyyy" (day padded with a blank), no line end.
std::string AsctimeText(const std::tm& time);

} // namespace ax
