#pragma once
// What every fuzz target shares: a property that does not hold ends the run as a crash does, so that libFuzzer
// keeps the input.
#include <cstdlib>

namespace ax::fuzz {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace ax::fuzz
