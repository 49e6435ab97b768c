#pragma once
// What every fuzz target shares: a property that does not hold ends the run as a crash does, so that
// libFuzzer keeps the input; the same bytes with CR LF line ends, for the readers that must read both alike.
#include <cstdlib>
#include <string>
#include <string_view>

namespace ax::fuzz {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

// Every LF that has no CR before it gets one.
inline std::string WithCrLf(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

} // namespace ax::fuzz
