/*
 * Starts programs through posix_spawnp with this process's environment. RunProgram waits for the
 * exit code in the calling thread, while StartProgram leaves the wait to a detached thread.
 */
#include "platform/Process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ax {

namespace {

bool Spawn(const std::vector<std::string>& argv, pid_t& pid) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument vector must end with a null pointer.
    args.push_back(nullptr);
    return ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
}

std::optional<int> Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    // A child ended by a signal has no exit code and gives nothing.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

} // namespace

bool StartProgram(const std::vector<std::string>& argv) {
    pid_t pid;
    if (!Spawn(argv, pid)) return false;
    // Without this wait the ended child would stay a zombie.
    std::thread([pid] { Wait(pid); }).detach();
    return true;
}

std::optional<int> RunProgram(const std::vector<std::string>& argv) {
    pid_t pid;
    if (!Spawn(argv, pid)) return std::nullopt;
    return Wait(pid);
}

} // namespace ax
