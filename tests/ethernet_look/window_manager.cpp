// The main window under a real window manager (jwm with its tray, started here on the virtual display): the
// minimised window hides into the tray and comes back by a double click on the tray icon; the icon's right
// button opens the tray menu, whose Logging Off reaches the log; a second start of the program raises the
// window above another one (the stacking order read from the X server) and shows it whole while it is hidden
// in the tray; no other window comes up while the program closes.
//   window_manager_look
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "look/Look.h"
#include "look/WindowManager.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// Whether the window titled `upper` lies above the one titled `lower`, by the X server's stacking order of
// the root's children (xwininfo lists them top first).
bool Above(const std::string& upper, const std::string& lower) {
    const std::string a = VisibleWindowId(upper), b = VisibleWindowId(lower);
    if (a.empty() || b.empty()) return false;
    const unsigned long frameA = FrameOf(std::stoul(a)), frameB = FrameOf(std::stoul(b));
    const std::string children = Output("xwininfo -root -children");
    std::vector<unsigned long> order;
    for (std::size_t at = children.find("\n     0x"); at != std::string::npos;
         at = children.find("\n     0x", at + 1))
        order.push_back(std::stoul(children.substr(at + 6), nullptr, 16));
    const auto posA = std::find(order.begin(), order.end(), frameA),
               posB = std::find(order.begin(), order.end(), frameB);
    return frameA && frameB && posA != order.end() && posB != order.end() && posA < posB;
}

// The tray icon: the first of the dock, at the left end of the panel along the bottom of the screen.
std::string ClickTrayIcon(const std::string& clicks) {
    const std::string command = "xdotool mousemove 16 " + std::to_string(GetSystemMetrics(SM_CYSCREEN) - 16) +
                                " " + clicks;
    return std::system(command.c_str()) == 0 ? "" : "the tray icon could not be clicked";
}

// The size of the X window `id` ("800x600").
std::string Geometry(const std::string& id) {
    const std::string info = Output("xdotool getwindowgeometry " + id + " 2>/dev/null");
    const auto at = info.find("Geometry: ");
    return at == std::string::npos ? "" : info.substr(at + 10, info.find('\n', at) - at - 10);
}

// Whether a pop-up menu is shown on the display.
bool MenuShown() {
    return ShownMenu() != 0;
}

std::string LogText() {
    std::ifstream in(ax::ToPath(g_strDataFolder.Get() + L"/Log/Day.log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The minimised window hides into the tray.
std::string MinimiseIntoTray(const Window& main) {
    std::system(("xdotool windowminimize " + VisibleWindowId("Ardelux 4")).c_str());
    if (!WaitUntil([&] { return !main.IsWindowVisible() && VisibleWindowId("Ardelux 4").empty(); }))
        return "the minimised window did not hide into the tray";
    if (g_bHiddenInTray != 1) return "the window is hidden but not in the tray";
    return "";
}

// The right button on the icon opens the tray menu; its Logging Off (reached with the keys) writes the log's
// last line.
std::string TrayMenu() {
    if (auto failure = ClickTrayIcon("click 3"); !failure.empty()) return failure;
    if (!WaitUntil(MenuShown, std::chrono::seconds(10))) return "the tray icon's right button opened no menu";
    // Help, News, Logging; into Logging, whose On is greyed while logging is on: Off.
    std::system("xdotool key --delay 150 Down Down Down Right Return");
    if (!WaitUntil([] { return LogText().find("Log File is OFF") != std::string::npos; }, std::chrono::seconds(10)))
        return "the tray menu's Logging Off did not reach the log";
    if (!WaitUntil([] { return !MenuShown(); }, std::chrono::seconds(5))) return "the tray menu stayed open";
    return "";
}

// The shown windows, by X id, with their titles.
std::map<std::string, std::string> ShownWindows() {
    std::map<std::string, std::string> shown;
    const std::string ids = Output("xdotool search --onlyvisible --name '.' 2>/dev/null");
    for (std::size_t at = 0; at < ids.size();) {
        const std::size_t end = ids.find('\n', at);
        const std::string id = ids.substr(at, end - at);
        at = end == std::string::npos ? ids.size() : end + 1;
        std::string name = Output("xdotool getwindowname " + id + " 2>/dev/null");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        shown[id] = name;
    }
    return shown;
}

// Plays the user; returns what went wrong, or nothing.
std::string Drive() {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty();
        }))
        return "the main window did not come up";
    const std::string id = VisibleWindowId("Ardelux 4");
    if (!GetBackend().TrayAvailable()) return "the window manager offers no tray";

    const std::string whole = Geometry(id);

    // Minimised through the window manager, the window hides into the tray; the icon's menu works from there.
    if (auto failure = MinimiseIntoTray(main); !failure.empty()) return failure;
    if (auto failure = TrayMenu(); !failure.empty()) return failure;

    // A double click on the tray icon restores it.
    if (auto failure = ClickTrayIcon("click --repeat 2 --delay 80 1"); !failure.empty()) return failure;
    if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); }))
        return "the tray's double click did not restore the window";

    // Another window covers it; a second start of the program raises it to the top again.
    Child cover({"xmessage", "-title", "cover", "-geometry", "700x500+0+0", "covering window"});
    const auto coverOnTop = [] {
        // The user clicks on it: the window manager raises it.
        if (const std::string cover = VisibleWindowId("cover"); !cover.empty())
            std::system(("xdotool mousemove --window " + cover + " 20 20 click 1").c_str());
        return Above("cover", "Ardelux 4");
    };
    if (!cover.Started() || !WaitUntil(coverOnTop)) return "the covering window did not come up on top";
    const auto second = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
    if (!second || *second != 0) return "the second start did not end cleanly";
    if (!WaitUntil([] { return Above("Ardelux 4", "cover"); }))
        return "the second start did not raise the first one's window";

    // Hidden in the tray, a second start shows the window whole, as the X server has it.
    if (auto failure = MinimiseIntoTray(main); !failure.empty()) return failure;
    const auto again = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
    if (!again || *again != 0) return "the third start did not end cleanly";
    if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); }))
        return "a second start left the window hidden in the tray";
    std::string size;
    if (!WaitUntil([&] { return (size = Geometry(VisibleWindowId("Ardelux 4"))) == whole; },
                   std::chrono::seconds(10)))
        return "the window shown by a second start is " + size + ", not " + whole + " as before";
    if (g_bHiddenInTray != 0) return "the window shown by a second start still counts as hidden in the tray";

    // Closing: no other window comes up on the way out.
    const std::map<std::string, std::string> before = ShownWindows();
    main.PostMessage(WM_CLOSE);
    std::set<std::string> others;
    WaitUntil([&] {
        for (const auto& [id, name] : ShownWindows())
            if (!before.count(id)) others.insert("\"" + name + "\"");
        return !main.IsValid() || !main.IsWindowVisible();
    });
    if (!others.empty())
        return "windows came up while the program closed: " + *others.begin() + (others.size() > 1 ? " ..." : "");
    return "";
}

} // namespace

int main(int argc, char** argv) {
    TempFolder temp;
    for (const char* folder : {"home", "run"}) {
        fs::create_directories(temp.path() / folder);
        fs::permissions(temp.path() / folder, fs::perms::owner_all);
    }
    setenv("HOME", (temp.path() / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (temp.path() / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp.path() / "config").c_str(), 1);
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        setenv(proxy, "http://127.0.0.1:9", 1);
    if (::chdir(ARDELUX_BIN) != 0) return 1;

    // The window manager, with a panel whose dock holds the tray icons.
    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "window_manager_look: the window manager did not start\n"), 1;

    CArdelux40App app;
    if (!StartDisplay(argc, argv, "window_manager_look")) return 1;
    std::string failure = "not run";
    std::thread user([&] {
        failure = Drive();
        if (!failure.empty()) {
            std::fprintf(stderr, "window_manager_look: %s\n", failure.c_str());
            if (Window main = FindWindow(L"Ardelux 4"); main.IsValid()) main.PostMessage(WM_CLOSE);
        }
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    ax::ui::wx::Stop();
    if (!failure.empty()) return 1;
    std::printf("window_manager_look: minimise, tray restore and raise hold\n");
    return 0;
}
