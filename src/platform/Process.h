#pragma once
// Starting other programs, always with an argument vector: no shell ever sees the arguments.
#include <optional>
#include <string>
#include <vector>

namespace ax {

// Starts argv[0] (looked up in PATH when it holds no "/") with the given arguments and does not wait; the
// child is reaped in the background. Returns false when it could not be started.
bool StartProgram(const std::vector<std::string>& argv);

// Runs the program and waits for it; its exit code, or nothing when it could not be started or did not exit
// normally.
std::optional<int> RunProgram(const std::vector<std::string>& argv);

} // namespace ax
