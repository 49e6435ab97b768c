// dravik: starts the driver installer that matches the machine's bitness, waits for it and reports each step.
// Exit code 0 when the installer ran and its exit code was read, 1 when out of memory, 2 on any other
// failure.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A 64-bit kernel counts as a 64-bit machine even under a 32-bit user space, as a 64-bit host would.
bool IsWow64Os() {
    utsname name{};
    if (uname(&name) != 0) return false;
    const std::string machine = name.machine;
    return machine.find("64") != std::string::npos || machine == "s390x";
}

void PrintLastError(const char* what, int code) {
    const char* text = std::strerror(code);
    if (text == nullptr || *text == '\0') return;
    std::printf("ERROR: %s: 0x%X: %s\n", what, static_cast<unsigned>(code), text);
}

std::string OwnFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The installer is searched in the launcher's own folder, then in the absolute folders of PATH. The current
// folder is never searched on its own (nor through "." or relative PATH entries), so that an installer
// planted in the working folder cannot run in place of ours.
std::string FindInstaller(const char* fileName) {
    std::string candidate = OwnFolder() + "/" + fileName;
    if (IsRegularFile(candidate)) return candidate;
    const char* searchPath = std::getenv("PATH");
    std::string folders = searchPath ? searchPath : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        candidate = folder + "/" + fileName;
        if (IsRegularFile(candidate)) return candidate;
    }
    return {};
}

// A process ended by a signal reports 128 plus the signal number, as shells do.
unsigned ExitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<unsigned>(WEXITSTATUS(status));
    return 128u + static_cast<unsigned>(WTERMSIG(status));
}

} // namespace

int main(int, char**) {
    // An ignored SIGCHLD inherited from the caller would make the wait for the installer fail.
    std::signal(SIGCHLD, SIG_DFL);
    std::printf("Running dpinst depending on the underlying platform\n");
    const bool is64 = IsWow64Os();
    std::printf(is64 ? "We are on a 64 bit OS.\n" : "We are on a 32 bit OS.\n");
    const char* fileName = is64 ? "dpinstx64.exe" : "dpinstx86.exe";
    std::printf("  Using file %s.\n", fileName);

    char* commandLine = static_cast<char*>(std::malloc(std::strlen(fileName) + 1));
    if (commandLine == nullptr) {
        std::printf("Out of memory.\n");
        return 1;
    }
    std::strcpy(commandLine, fileName);

    bool failed = false;
    pid_t child = -1;
    const std::string installer = FindInstaller(fileName);
    int error = ENOENT;
    if (!installer.empty()) {
        char* arguments[] = {commandLine, nullptr};
        std::fflush(stdout); // the installer writes to the same console
        error = posix_spawn(&child, installer.c_str(), nullptr, nullptr, arguments, environ);
    }
    if (error == 0) {
        std::printf("CreateProcess succeeded\n");
    } else {
        PrintLastError("CreateProcess()", error);
        failed = true;
        child = -1;
    }

    if (child > 0) {
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            PrintLastError("WaitForSingleObject", errno);
            failed = true;
        } else {
            std::printf("Process finished.\n");
        }
        // The installer's main thread ends with the process's own code; unread, it shows as 0.
        unsigned exitCode = 0;
        if (waited < 0) {
            PrintLastError("GetExitCodeProcess()", errno);
        } else {
            exitCode = ExitCodeOf(status);
            std::printf("Process exit code = 0x%X\n", exitCode);
        }
        std::printf("Thread exit code = 0x%X\n", exitCode);
    } else {
        std::printf("No process created\n");
    }

    std::free(commandLine);
    if (!failed) return 0;
    std::printf("\nHit enter to exit.\n");
    std::fflush(stdout);
    std::getchar();
    return 2;
}
