#pragma once
// What the first-run tests do at the desktop beyond the shared session helpers: look at windows through
// the X tools, type keys and start the simulator as the README says.
#include "look/Session.h"
#include "platform/Files.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <net/if.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

inline bool VisibleWindowNamed(const std::string& name) {
    return !look::VisibleWindowId(name).empty();
}
// The titles of all visible windows.
inline std::string VisibleWindowNames() {
    std::string names;
    for (const look::ShownWindow& window : look::ShownWindows())
        if (!window.title.empty()) names += window.title + "\n";
    return names;
}

inline void Keys(const std::string& keys) {
    std::system(("xdotool key --delay 300 " + keys).c_str());
}
inline void TakeScreen(const std::filesystem::path& png) {
    std::system(("import -window root " + png.string()).c_str());
}

// The size of the visible window titled `name` as the X server has it, with its size hints.
struct WindowGeometry {
    int width = 0, height = 0;
    std::string hints;
};
inline WindowGeometry GeometryOf(const std::string& name) {
    WindowGeometry g;
    const std::string id = look::VisibleWindowId(name);
    if (id.empty()) return g;
    const std::string info = look::Output("xwininfo -id " + id);
    const auto number = [&](const std::string& label) {
        const size_t at = info.find(label);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
    };
    g.width = number("Width: ");
    g.height = number("Height: ");
    g.hints = look::Output("xprop -id " + id + " WM_NORMAL_HINTS");
    return g;
}

// The instrument simulator as the README starts it: its profile from tests/simulator/profiles, on TCP.
class Simulator {
public:
    explicit Simulator(const std::string& profile) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string program = std::string(ARDELUX_BIN) + "/instrument_simulator";
            const std::string file = std::string(ARDELUX_SOURCE_DIR) + "/tests/simulator/profiles/" + profile;
            execl(program.c_str(), program.c_str(), "--profile", file.c_str(), "--tcp", nullptr);
            _exit(127);
        }
        close(out[1]);
        char line[64] = {};
        FILE* printed = fdopen(out[0], "r");
        listening_ = printed && fgets(line, sizeof line, printed) && std::string(line) == "127.0.0.1:2222\n";
        if (printed) fclose(printed);
    }
    ~Simulator() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    bool Listening() const { return listening_; }

private:
    pid_t pid_ = -1;
    bool listening_ = false;
};

// In a network namespace of its own, the loopback starts down.
inline void BringUpLoopback() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
    if (ioctl(s, SIOCGIFFLAGS, &request) == 0 && !(request.ifr_flags & IFF_UP)) {
        request.ifr_flags |= IFF_UP;
        ioctl(s, SIOCSIFFLAGS, &request);
    }
    close(s);
}
