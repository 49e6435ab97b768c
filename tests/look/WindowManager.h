#pragma once
// A real window manager (jwm with a tray along the bottom) on the virtual display of a look program, and the
// X server's view of the windows it frames.
#include "look/Session.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace look {

// A program started by the look program and ended by it.
class Child {
public:
    explicit Child(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Starts jwm with its configuration in `folder` (click to focus, a panel whose dock holds the tray icons) and
// waits until it manages the display; false when it did not come up.
inline bool StartWindowManager(std::unique_ptr<Child>& wm, const std::filesystem::path& folder) {
    const std::filesystem::path config = folder / "jwmrc";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<JWM>\n<Tray x=\"0\" y=\"-1\" height=\"32\"><Dock/></Tray>\n"
                             "<FocusModel>click</FocusModel>\n</JWM>\n";
    wm = std::make_unique<Child>(std::vector<std::string>{"jwm", "-f", config.string()});
    return wm->Started() && WaitUntil([] {
               return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
           });
}

// The X window that holds the window `id` among the root's children: its window manager frame.
inline unsigned long FrameOf(unsigned long id) {
    for (int depth = 0; depth < 8; ++depth) {
        const std::string info = Output("xwininfo -tree -id " + std::to_string(id));
        const auto root = info.find("Root window id: 0x"), parent = info.find("Parent window id: 0x");
        if (root == std::string::npos || parent == std::string::npos) return 0;
        const unsigned long up = std::stoul(info.substr(parent + 18), nullptr, 16);
        if (up == std::stoul(info.substr(root + 16), nullptr, 16)) return id;
        id = up;
    }
    return 0;
}

// A window's place and size on the screen, as the X server has it.
struct XPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

inline XPlace PlaceOf(unsigned long id) {
    const std::string info = Output("xwininfo -id " + std::to_string(id));
    const auto number = [&](const std::string& label) {
        const std::size_t at = info.find(label);
        return at == std::string::npos ? -100000 : std::atoi(info.c_str() + at + label.size());
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
            number("Height:")};
}

// The X id of a shown pop-up menu; 0 when none is shown.
inline unsigned long ShownMenu() {
    const std::string id =
        Output("for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do "
               "xwininfo -id $w | grep -q IsViewable && "
               "xprop -id $w _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q MENU && echo $w; done");
    return id.empty() ? 0 : std::stoul(id, nullptr, 16);
}

} // namespace look
