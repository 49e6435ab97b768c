// The main window under a real window manager (jwm with its tray, started here on the virtual display): the
// minimised window hides into the tray and comes back by a double click on the tray icon, and a second start
// of the program raises it above another window (the stacking order read from the X server).
//   window_manager_look
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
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

    // Minimised through the window manager, the window hides into the tray.
    std::system(("xdotool windowminimize " + id).c_str());
    if (!WaitUntil([&] { return !main.IsWindowVisible() && VisibleWindowId("Ardelux 4").empty(); }))
        return "the minimised window did not hide into the tray";
    if (g_bHiddenInTray != 1) return "the window is hidden but not in the tray";

    // A double click on the tray icon restores it: the icon is the first of the dock, at the left end of the
    // panel along the bottom of the screen.
    const std::string click = "xdotool mousemove 16 " + std::to_string(GetSystemMetrics(SM_CYSCREEN) - 16) +
                              " click --repeat 2 --delay 80 1";
    if (std::system(click.c_str()) != 0) return "the tray icon could not be clicked";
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
    main.PostMessage(WM_CLOSE);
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
