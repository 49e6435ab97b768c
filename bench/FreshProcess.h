#pragma once
// Peak memory and time of one run in a fresh process: the benchmark starts itself again with its own
// arguments, and the child prints "<peak MB> <seconds>" on its standard output.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// This process's peak resident memory so far, in MB.
inline double PeakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// This process's resident memory now, in MB (VmRSS), 0 when it cannot be read.
inline double ResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct LoneResult {
    double peakMb = 0;
    double seconds = 0;
};

// Runs /proc/self/exe with `arguments` (the first is the program's name) and gives the start of what the
// child printed; nothing when the child failed.
inline std::optional<std::string> ChildOutput(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        dup2(out[1], STDOUT_FILENO);
        execv("/proc/self/exe", argv.data());
        _exit(2);
    }
    close(out[1]);
    char text[128] = {};
    const ssize_t got = read(out[0], text, sizeof text - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return std::string(text, got > 0 ? size_t(got) : 0);
}

// Runs /proc/self/exe with `arguments`; nothing when the child failed or printed something else.
inline std::optional<LoneResult> RunAlone(const std::vector<std::string>& arguments) {
    const std::optional<std::string> text = ChildOutput(arguments);
    LoneResult run;
    if (!text || std::sscanf(text->c_str(), "%lf %lf", &run.peakMb, &run.seconds) != 2) return std::nullopt;
    return run;
}

} // namespace bench
