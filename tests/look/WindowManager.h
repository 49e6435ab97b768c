#pragma once
// A real window manager (jwm with a tray along the bottom) on the virtual display of a look program, and the
// X server's view of the windows it frames.
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"

#include <algorithm>
#include <chrono>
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
    // Whether it still runs (an ended child is reaped here, once).
    bool Running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    // Holds it up (SIGSTOP) or lets it go on (SIGCONT), as a busy machine does.
    void Signal(int signal) const {
        if (pid_ > 0) ::kill(pid_, signal);
    }

private:
    pid_t pid_ = -1;
};

// Starts jwm with its configuration in `folder` (click to focus, a panel with a task list after the dock that
// holds the tray icons) once the display answers, and waits until it manages the display; a jwm that could
// not open the display is started again. `styles` are more elements of the configuration (fonts, for one).
// False when it did not come up.
inline bool StartWindowManager(std::unique_ptr<Child>& wm, const std::filesystem::path& folder,
                               const std::string& styles = "") {
    const std::filesystem::path config = folder / "jwmrc";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<JWM>\n<Tray x=\"0\" y=\"-1\" height=\"32\"><Dock/>"
                             "<TaskList/></Tray>\n<FocusModel>click</FocusModel>\n"
                          << styles << "</JWM>\n";
    if (!WaitUntil(DisplayAnswers)) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        wm = std::make_unique<Child>(std::vector<std::string>{"jwm", "-f", config.string()});
        if (!wm->Started()) return false;
        bool ended = false;
        if (WaitUntil([&] { return WindowManagerPresent() || (ended = !wm->Running()); }) && !ended)
            return true;
        if (!ended) return false;
    }
    return false;
}

// The X window that holds the window `id` among the root's children: its window manager frame.
inline unsigned long FrameOf(unsigned long id) {
    for (int depth = 0; depth < 8; ++depth) {
        const std::string info = Output("xwininfo -tree -id " + std::to_string(id));
        const auto root = info.find("Root window id: 0x"), parent = info.find("Parent window id: 0x");
        if (root == std::string::npos || parent == std::string::npos) return 0;
        const unsigned long up = std::strtoul(info.c_str() + parent + 18, nullptr, 16);
        if (up == std::strtoul(info.c_str() + root + 16, nullptr, 16)) return id;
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

// A click on the close button at the right end of the title bar jwm gives the shown window `id`: its buttons
// are as wide as the title bar is high.
inline bool ClickCloseButton(const std::string& id) {
    const XPlace client = PlaceOf(std::stoul(id)), frame = PlaceOf(FrameOf(std::stoul(id)));
    const int bar = client.y - frame.y;
    return bar > 0 && Click({frame.x + frame.width - bar / 2, frame.y + bar / 2});
}

// Waits until the layer has the top-level `window` where the X server shows it: the window manager framed it
// and the layer's place followed (it learns of the frame later, and of a menu bar set on the window later
// still), so that a spot counted from a control's place is where the pointer then goes, not a caption's or a
// menu bar's height above it. The client area ends where the X server's window ends; a menu bar is above it.
// `seen`, when given, tells the last places compared, for a failure's message.
inline bool PlacedAsShown(const ax::ui::Window& window, std::string* seen = nullptr,
                          std::chrono::seconds bound = std::chrono::seconds(20)) {
    const std::string title = ax::WideToUtf8(OnUi<std::wstring>([&] { return window.GetWindowText(); }));
    std::string last = "no window titled \"" + title + "\" is shown";
    const bool placed = WaitUntil(
        [&] {
            const std::string id = VisibleWindowId(title);
            if (id.empty()) return false;
            const XPlace shown = PlaceOf(std::strtoul(id.c_str(), nullptr, 10));
            const ax::ui::Point bottomLeft = OnUi<ax::ui::Point>([&] {
                ax::ui::Point corner{0, window.GetClientRect().bottom};
                window.ClientToScreen(corner);
                return corner;
            });
            last = "the X server's window " + id + " ends at (" + std::to_string(shown.x) + ", " +
                   std::to_string(shown.y + shown.height) + "), the layer's client area at (" +
                   std::to_string(bottomLeft.x) + ", " + std::to_string(bottomLeft.y) + ")";
            return shown.x == bottomLeft.x && shown.y + shown.height == bottomLeft.y;
        },
        bound);
    if (seen) *seen = last;
    return placed;
}

// The X id of a shown window whose window type names `type` ("MENU", "TOOLTIP"); 0 when none is shown.
inline unsigned long ShownWindowOfType(const std::string& type) {
    const std::string id = Output("for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do "
                                  "xwininfo -id $w | grep -q IsViewable && "
                                  "xprop -id $w _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q " +
                                  type + " && echo $w; done");
    return std::strtoul(id.c_str(), nullptr, 16);
}

// The X id of a shown pop-up menu; 0 when none is shown.
inline unsigned long ShownMenu() {
    return ShownWindowOfType("MENU");
}

// Whether a tool tip window is shown on the display.
inline bool TipShown() {
    return ShownWindowOfType("TOOLTIP") != 0;
}

// Whether the window titled `upper` lies above the one titled `lower`, by the X server's stacking order of
// the root's children (xwininfo lists them top first).
inline bool Above(const std::string& upper, const std::string& lower) {
    const std::string a = VisibleWindowId(upper), b = VisibleWindowId(lower);
    if (a.empty() || b.empty()) return false;
    const unsigned long frameA = FrameOf(std::strtoul(a.c_str(), nullptr, 10)),
                        frameB = FrameOf(std::strtoul(b.c_str(), nullptr, 10));
    const std::string children = Output("xwininfo -root -children");
    std::vector<unsigned long> order;
    for (std::size_t at = children.find("\n     0x"); at != std::string::npos;
         at = children.find("\n     0x", at + 1))
        order.push_back(std::strtoul(children.c_str() + at + 6, nullptr, 16));
    const auto posA = std::find(order.begin(), order.end(), frameA),
               posB = std::find(order.begin(), order.end(), frameB);
    return frameA && frameB && posA != order.end() && posB != order.end() && posA < posB;
}

// What is wrong with the window `window` that the window manager was asked to minimise, or nothing: it leaves
// the screen but keeps its taskbar entry; `id` is its X window, `what` names it.
inline std::string LeftMinimised(const ax::ui::Window& window, const std::string& id,
                                 const std::string& what) {
    if (!WaitUntil([&] { return window.IsIconic() && !ShownOnScreen(window); }))
        return "the minimised " + what + " did not leave the screen";
    const std::string state = Output("xprop -id " + id + " _NET_WM_STATE");
    if (state.find("_NET_WM_STATE_HIDDEN") == std::string::npos)
        return "the window manager does not show the " + what + " as minimised: " + state;
    if (state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos)
        return "the minimised " + what + " has no taskbar entry";
    return "";
}

// The X id of the window the window manager made active; 0 when none is.
inline unsigned long ActiveWindow() {
    const std::string active = Output("xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null");
    const std::size_t at = active.find("# 0x");
    return at == std::string::npos ? 0 : std::strtoul(active.c_str() + at + 2, nullptr, 16);
}

// What is wrong with the window `window`, minimised a moment ago, as it stays so, or nothing: the window
// manager activates another window as it minimises one, and the window the activation reaches, held by this
// one, must not bring it back of itself. `id` is its X window, `what` names it.
inline std::string StaysMinimised(const ax::ui::Window& window, const std::string& id,
                                  const std::string& what) {
    const unsigned long minimised = std::strtoul(id.c_str(), nullptr, 10);
    if (!WaitUntil(
            [&] {
                const unsigned long active = ActiveWindow();
                return active != 0 && active != minimised;
            },
            std::chrono::seconds(20)))
        return "the window manager made no other window active as the " + what +
               " was minimised (its staying so not checked)";
    TimeForWhatMustNotCome(); // a return by itself, which would follow the activation at once
    return ShownOnScreen(window) ? "the minimised " + what + " came back by itself" : "";
}

// Minimises the window through the window manager; what is wrong, as LeftMinimised.
inline std::string MinimiseWindow(const ax::ui::Window& window, const std::string& id,
                                  const std::string& what = "page") {
    std::system(("xdotool windowminimize " + id).c_str());
    return LeftMinimised(window, id, what);
}

} // namespace look
