// The main window under a real window manager (jwm with its tray, started here on the virtual display): the
// minimised window hides into the tray and comes back by a double click on the tray icon; the icon's tip (its
// width read from the X server) says how to bring the hidden window back; the icon's right button opens the
// tray menu, whose Logging Off reaches the log; a second start of the program raises the window above another
// one (the stacking order read from the X server) and shows it whole while it is hidden in the tray. A
// minimised page keeps its taskbar entry (its window state read from the X server) and comes back whole by
// the tray icon's double click, by its right button and by a second start; so does the text editor opened
// from the tray over a page, which runs modally, and the main window stays hidden. Opened over the main
// window, the minimised editor comes back in front, with the keys, at a click on the main window it holds,
// also on its title bar. The technician's login chosen in the Options menu, refused first and typed on after
// its box, puts the entry's check mark there (the menu's picture read from the X server), the log-out takes
// it off. No other window comes up while the program closes.
//   window_manager_look
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "servers/ServletDouble.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Menu.h"
#include "ui/wx/WxBackend.h"
#include "update/PageFrame.h"
#include "update/UpdatePages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// Clicks at `x` on the panel along the bottom of the screen.
bool ClickPanel(int x, const std::string& clicks) {
    const std::string command = "xdotool mousemove " + std::to_string(x) + " " +
                                std::to_string(GetSystemMetrics(SM_CYSCREEN) - 16) + " " + clicks;
    return std::system(command.c_str()) == 0;
}

// The tray icon: the first of the dock, at the left end of the panel.
std::string ClickTrayIcon(const std::string& clicks) {
    return ClickPanel(16, clicks) ? "" : "the tray icon could not be clicked";
}

// The width of the tray icon's tip as the X server shows it once the pointer, come from the desktop's empty
// top right corner, rests on the icon; 0 when no tip comes up. The pointer goes back to the corner and the
// tip goes.
int TrayTipWidth() {
    const Point corner{GetSystemMetrics(SM_CXSCREEN) - 5, 5};
    const int panel = GetSystemMetrics(SM_CYSCREEN) - 16;
    unsigned long tip = 0;
    for (int attempt = 0; attempt < 3 && !tip; ++attempt) {
        MoveTo(corner);
        MoveTo({18, panel});
        MoveTo({16, panel});
        WaitUntil([&] { return (tip = ShownWindowOfType("TOOLTIP")) != 0; }, std::chrono::seconds(5));
    }
    const int width = tip ? PlaceOf(tip).width : 0;
    MoveTo(corner);
    WaitUntil([] { return !TipShown(); }, std::chrono::seconds(5));
    return width;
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

// The minimised window hides into the tray. A busy window manager may let the request go by (once in a full
// suite on eight cores): it is made again every ten seconds while the window is still shown.
std::string MinimiseIntoTray(const Window& main) {
    const auto hidden = [&] { return !main.IsWindowVisible() && VisibleWindowId("Ardelux 4").empty(); };
    bool done = false;
    for (int request = 0; request < 6 && !done; ++request) {
        std::system(("xdotool windowminimize " + VisibleWindowId("Ardelux 4")).c_str());
        done = WaitUntil(hidden, std::chrono::seconds(10));
    }
    if (!done) return "the minimised window did not hide into the tray";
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
    if (!WaitUntil([] { return LogText().find("Log File is OFF") != std::string::npos; },
                   std::chrono::seconds(10)))
        return "the tray menu's Logging Off did not reach the log";
    if (!WaitUntil([] { return !MenuShown(); }, std::chrono::seconds(5))) return "the tray menu stayed open";
    return "";
}

// A way to bring a minimised window back: what the user does, and what went wrong doing it.
struct WayBack {
    const char* name;
    std::function<std::string()> act;
};

// Minimises the `what` (its X id `id`) and brings it back by each of `ways` in turn, each after a fault in
// the one before; `back(name)` tells what is wrong once the way `name` has acted. When the window cannot be
// minimised the ways left are not run.
std::string EachWayBack(const Window& window, const std::string& id, const std::string& what,
                        const std::vector<WayBack>& ways,
                        const std::function<std::string(const std::string&)>& back) {
    std::string faults;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        if (auto failure = MinimiseWindow(window, id, what); !failure.empty())
            return StoppedAt(faults, failure, "the " + what + " brought back by " + NamesFrom(ways, i));
        const std::string failure = ways[i].act();
        AddFault(faults, failure.empty() ? back(ways[i].name) : failure);
    }
    return faults;
}

// The Manual page, minimised, comes back whole by each of its task list button, the tray icon's double click,
// its right button and a second start; then the main window comes back.
std::string RestoreMinimisedPage(Window& main) {
    Window page = FindWindow(ax::update::kManualTitle);
    const auto pageBack = [&] {
        return WaitUntil([&] { return ShownOnScreen(page); }, std::chrono::seconds(20));
    };
    const std::vector<WayBack> ways = {
        // Alone in the panel's task list right of the tray icon, since the main window is hidden.
        {"its button in the task list",
         [] { return ClickPanel(120, "click 1") ? "" : "the task list could not be clicked"; }},
        {"the tray's double click", [] { return ClickTrayIcon("click --repeat 2 --delay 80 1"); }},
        {"the tray icon's right button",
         [&]() -> std::string {
             if (auto failure = ClickTrayIcon("click 3"); !failure.empty()) return failure;
             const bool menuShown = WaitUntil(MenuShown, std::chrono::seconds(10)), back = pageBack();
             std::system("xdotool key Escape");
             WaitUntil([] { return !MenuShown(); }, std::chrono::seconds(5));
             if (!menuShown) return "the tray icon's right button opened no menu over a minimised page";
             return back ? "" : "the tray icon's right button did not bring the minimised page back";
         }},
        {"a second start", [] {
             const auto second = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
             return second && *second == 0 ? "" : "the start beside a minimised page did not end cleanly";
         }}};
    ax::update::Navigate(main, ax::update::kMainTitle, ax::update::kManualTitle, true);
    if (!WaitUntil([&] { return ShownOnScreen(page) && !main.IsWindowVisible(); }))
        return StoppedAt("", "the page did not come up", "the page brought back by " + NamesFrom(ways, 0));
    const std::string id = VisibleWindowId(ax::WideToUtf8(page.GetWindowText()));
    std::string faults = EachWayBack(page, id, "page", ways, [&](const std::string& how) -> std::string {
        return pageBack() ? "" : how + " did not bring the minimised page back";
    });
    ax::update::Navigate(page, ax::update::kManualTitle, ax::update::kMainTitle, true);
    if (!WaitUntil([&] { return ShownOnScreen(main); }))
        AddFault(faults, "the main window did not come back from the page");
    return faults;
}

// The Options menu, opened with the pointer on the menu bar: the Language menu's title, then along the bar to
// its neighbour; its X window, 0 when it did not come up.
unsigned long OpenOptionsMenu() {
    const XPlace window = PlaceOf(AwaitedWindow("Ardelux 4"));
    if (!Click({window.x + 20, window.y + 10})) return 0;
    unsigned long language = 0;
    if (!WaitUntil([&] { return (language = ShownMenu()) != 0; }, std::chrono::seconds(10))) return 0;
    for (int x = window.x + 30; x < window.x + 300; x += 8) {
        MoveTo({x, window.y + 10});
        if (const unsigned long menu = ShownMenu(); menu && menu != language) return menu;
    }
    return 0;
}

// The left edge of what is drawn in the menu's entry `entry` of `count` (its text, or the check mark before
// it), in the menu's picture; -1 when nothing is.
int DrawnFrom(const fs::path& png, const XPlace& menu, int entry, int count) {
    const int top = menu.height * entry / count + menu.height / count / 4, height = menu.height / count / 2;
    const std::string box = Output("convert '" + png.string() + "' -crop " + std::to_string(menu.width - 8) +
                                   "x" + std::to_string(height) + "+4+" + std::to_string(top) +
                                   " +repage -colorspace Gray -threshold 50% -format %@ info: 2>/dev/null");
    const std::size_t plus = box.find('+');
    return plus == std::string::npos ? -1 : std::atoi(box.c_str() + plus + 1);
}

// Whether the Options menu shows the check mark before the technician's login: its entry's drawing begins
// left of the next entry's text.
std::optional<bool> LoginMarked(const fs::path& png) {
    const unsigned long menu = OpenOptionsMenu();
    if (!menu) return std::nullopt;
    const XPlace place = PlaceOf(menu);
    // Pictured until both entries are drawn in the picture.
    int login = -1, next = -1;
    const bool pictured = WaitUntil(
        [&] {
            return std::system(
                       ("import -window " + std::to_string(menu) + " '" + png.string() + "'").c_str()) == 0 &&
                   (login = DrawnFrom(png, place, 1, 4)) >= 0 && (next = DrawnFrom(png, place, 2, 4)) >= 0;
        },
        std::chrono::seconds(20));
    std::system("xdotool key Escape key Escape");
    WaitUntil([] { return !MenuShown(); }, std::chrono::seconds(5));
    if (!pictured) return std::nullopt;
    return login + 6 < next;
}

// Chooses the technician's login entry of the Options menu with the keys.
bool ChooseLoginEntry() {
    if (!OpenOptionsMenu()) return false;
    return Xdotool({"key", "Down"}) && Xdotool({"key", "Down"}) && Xdotool({"key", "Return"});
}

// The window of the shown dialog with that template; invalid when none is shown.
Window ShownDialog(int templateId) {
    for (const Window& w : TopLevelWindows()) {
        std::lock_guard lock(UiLock());
        if (w.GetNode()->templateId == templateId && w.IsWindowVisible()) return w;
    }
    return {};
}

constexpr int kEditorDialog = 224, kEditorText = 1104;

// Opens the log in the text editor from the tray's Logging > Open; returns what went wrong, or nothing.
std::string OpenLogFromTray(Window& editor) {
    if (auto failure = ClickTrayIcon("click 3"); !failure.empty()) return failure;
    if (!WaitUntil(MenuShown, std::chrono::seconds(10))) return "the tray icon's right button opened no menu";
    // Help, News, Logging; into Logging, whose first entry that can be chosen is On or Off, and Open below.
    std::system("xdotool key --delay 150 Down Down Down Right Down Return");
    if (!WaitUntil([&] { return (editor = ShownDialog(kEditorDialog)).IsValid() && ShownOnScreen(editor); }))
        return "the tray's Logging Open showed no text editor";
    return "";
}

// The text editor opened from the tray's Logging > Open while the Manual page is shown runs modally over the
// hidden main window. Minimised, it comes back whole by its own task list button (the last one, right of the
// page's), by the tray icon's double click and by a second start; the main window stays hidden meanwhile.
std::string RestoreMinimisedEditor(Window& main) {
    Window page = FindWindow(ax::update::kManualTitle);
    const std::vector<WayBack> ways = {
        {"its button in the task list",
         [] {
             return ClickPanel(GetSystemMetrics(SM_CXSCREEN) - 60, "click 1")
                        ? ""
                        : "the task list could not be clicked";
         }},
        {"the tray's double click", [] { return ClickTrayIcon("click --repeat 2 --delay 80 1"); }},
        {"a second start", [] {
             const auto second = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
             return second && *second == 0 ? "" : "the start beside a minimised editor did not end cleanly";
         }}};
    const std::string notRun = "the editor brought back by " + NamesFrom(ways, 0);
    ax::update::Navigate(main, ax::update::kMainTitle, ax::update::kManualTitle, true);
    if (!WaitUntil([&] { return ShownOnScreen(page) && !main.IsWindowVisible(); }))
        return StoppedAt("", "the page did not come up for the editor", notRun);
    Window editor;
    if (auto failure = OpenLogFromTray(editor); !failure.empty()) return StoppedAt("", failure, notRun);
    const std::string id = VisibleWindowId(ax::WideToUtf8(editor.GetWindowText()));
    std::string faults = EachWayBack(editor, id, "editor", ways, [&](const std::string& how) -> std::string {
        if (!WaitUntil([&] { return ShownOnScreen(editor); }, std::chrono::seconds(20)))
            return how + " did not bring the minimised editor back";
        return main.IsWindowVisible() ? how + " showed the hidden main window" : "";
    });
    editor.PostMessage(WM_CLOSE);
    if (!WaitUntil([&] { return !ShownDialog(kEditorDialog).IsValid(); }))
        return StoppedAt(faults, "the editor did not close", "the way back to the main window");
    ax::update::Navigate(page, ax::update::kManualTitle, ax::update::kMainTitle, true);
    if (!WaitUntil([&] { return ShownOnScreen(main); }))
        AddFault(faults, "the main window did not come back from the page");
    return faults;
}

// The text editor opened from the tray over the shown main window runs modally and holds it. Minimised, it
// stays so while the window manager hands the activation to the main window, and comes back restored and in
// front (its state and the stacking order read from the X server), with the keys, at a click on the main
// window: in its client area, which the program sees, and on its title bar, which the window manager takes.
std::string HeldWindowBringsEditorBack() {
    Window editor;
    if (auto failure = OpenLogFromTray(editor); !failure.empty())
        return StoppedAt("", failure, "the clicks on the main window held by the editor");
    const std::string title = ax::WideToUtf8(editor.GetWindowText()), id = VisibleWindowId(title);
    const unsigned long mainId = AwaitedWindow("Ardelux 4");
    const XPlace main = PlaceOf(mainId), frame = PlaceOf(FrameOf(mainId));
    const struct {
        const char* name;
        Point point;
    } clicks[] = {{"in the main window", {main.x + 10, main.y + main.height - 10}},
                  {"on the main window's title bar", {frame.x + 40, (frame.y + main.y) / 2}}};
    // The minimised editor brought back by a click `where`.
    const auto clickBringsBack = [&](const std::string& where, const Point& point) -> std::string {
        if (auto failure = StaysMinimised(editor, id, "editor"); !failure.empty()) return failure;
        // Pressed and released as a hand does, not at once.
        if (!MoveTo(point) || !Xdotool({"mousedown", "1"}) || !Xdotool({"mouseup", "1"}))
            return "the main window could not be clicked " + where;
        if (!WaitUntil([&] { return ShownOnScreen(editor) && Above(title, "Ardelux 4"); },
                       std::chrono::seconds(20)))
            return "a click " + where +
                   " held by the minimised editor did not bring the editor back in front";
        if (const std::string state = Output("xprop -id " + id + " _NET_WM_STATE");
            state.find("_NET_WM_STATE_HIDDEN") != std::string::npos)
            return "the editor brought back is still minimised for the window manager: " + state;
        // Ctrl+End takes the caret, put at the start, to the end of the text.
        Edit text = editor.Item<Edit>(kEditorText);
        text.SetSel(0, 0);
        const int length = int(text.GetWindowText().size());
        int start = 0, end = 0;
        if (!Xdotool({"key", "ctrl+End"})) return "the keys could not be pressed";
        if (!WaitUntil([&] { return text.GetSel(start, end), start == length && end == length; },
                       std::chrono::seconds(5)))
            return "the keys pressed after a click " + where + " did not reach the editor";
        return "";
    };
    const auto check = [&]() -> std::string {
        std::string faults;
        for (std::size_t i = 0; i < std::size(clicks); ++i) {
            if (auto failure = MinimiseWindow(editor, id, "editor"); !failure.empty())
                return StoppedAt(faults, failure, "a click " + NamesFrom(clicks, i));
            AddFault(faults, clickBringsBack(clicks[i].name, clicks[i].point));
        }
        return faults;
    };
    std::string faults = check();
    editor.PostMessage(WM_CLOSE);
    if (!WaitUntil([&] { return !ShownDialog(kEditorDialog).IsValid(); }))
        AddFault(faults, "the editor did not close");
    return faults;
}

// The technician logs in through the Options menu against the servlet double, as a user at the display does,
// going on with the keys after a refusal's box: the entry then carries its check mark; the confirmed log-out
// takes it off.
std::string LoginCheckMark(const Window& main, const fs::path& temp) {
    constexpr int kLoginDialog = 363, kUser = 1020, kPassword = 1077, kLogin = 3867;
    // Each step needs the one before, but for the check marks: what a step that went wrong leaves unchecked.
    const struct {
        const char* name;
    } steps[] = {{"the mark before a login"},  {"the refused login"}, {"the login after the refusal"},
                 {"the mark after the login"}, {"the log-out"},       {"the mark after the log-out"}};
    std::string faults;
    const auto stop = [&](const std::string& fault, std::size_t firstNotRun) {
        return StoppedAt(faults, fault, NamesFrom(steps, firstNotRun));
    };
    if (!WaitUntil([&] { return !(main.GetMenu()->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED); }))
        return stop("the menu bar stayed grey", 0);
    // The program's server is the double, named in a copy of the program folder and reached directly.
    setenv("no_proxy", "127.0.0.1", 1);
    ServletDouble servlet(temp, R"({"/servlet/TechnicianLogin": "USER_NOTAVAILABLE"})");
    const std::wstring installed = g_strProgramFolder.Get();
    const fs::path program = temp / "program";
    fs::create_directories(program);
    fs::copy(fs::path(ARDELUX_BIN) / "Language", program / "Language", fs::copy_options::recursive);
    std::ofstream(program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << servlet.BaseUrl()
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<9>TechnicianLogin</9>\n</Server>\n";
    g_strProgramFolder = ax::FromPath(program);
    struct Restore {
        std::wstring folder;
        ~Restore() { g_strProgramFolder = folder; }
    } restore{installed};

    const auto before = LoginMarked(temp / "options_before.png");
    if (!before) AddFault(faults, "the Options menu could not be read");
    if (before && *before) AddFault(faults, "the login entry carries a check mark before any login");
    if (!ChooseLoginEntry()) return stop("the login entry could not be chosen", 1);
    Window login;
    if (!WaitUntil([&] { return (login = ShownDialog(kLoginDialog)).IsValid() && ShownOnScreen(login); }))
        return stop("the login dialog did not come up", 1);
    // The user name first (the dialog opens there), Tab to the password, Enter logs in.
    // The window manager makes it the active window, so that its first click goes to the dialog.
    const std::string loginId = VisibleWindowId(ax::WideToUtf8(login.GetWindowText()));
    if (!Xdotool({"windowactivate", "--sync", loginId}) || !Xdotool({"type", "--delay", "40", "tech"}) ||
        !Xdotool({"key", "Tab"}) || !Xdotool({"type", "--delay", "40", "p"}) || !Xdotool({"key", "Return"}))
        return stop("the login dialog could not be used", 1);
    // The server does not know the user: its box answered, the keys are back in the password field, where the
    // rest of the password goes, and Return logs in again.
    const std::string information = look::ShownText(101);
    // The box comes up with the keys, as the window manager gives them to it: Return answers it.
    const auto answerWithReturn = [&] {
        const std::string box = VisibleWindowId(information);
        return !box.empty() && Output("xdotool getactivewindow") == box + "\n" && Xdotool({"key", "Return"});
    };
    if (!WaitUntil(answerWithReturn)) return stop("the refused login showed no answer", 2);
    if (!WaitUntil([&] {
            return VisibleWindowId(information).empty() && login.GetDlgItem(kLogin).IsWindowEnabled();
        }))
        return stop("the login dialog did not come back after the refusal", 2);
    servlet.SetTable(R"({"/servlet/TechnicianLogin": "USER_AVAILABLE"})");
    if (!Xdotool({"type", "--delay", "40", "w"}) || !Xdotool({"key", "Return"}))
        return stop("the keys could not be pressed", 2);
    if (!WaitUntil([&] { return login.GetDlgItemText(kPassword) == L"pw"; }, std::chrono::seconds(5)))
        return stop("the keys typed after the refusal's box did not reach the password field", 2);
    if (login.GetDlgItemText(kUser) != L"tech")
        AddFault(faults, "the login dialog did not take the user name typed");
    if (!WaitUntil(answerWithReturn, std::chrono::seconds(20)))
        return stop("Return after the refusal's box did not log in again", 3);
    if (!WaitUntil([&] { return g_bServiceUser.load() && !ShownDialog(kLoginDialog).IsValid(); }))
        return stop("the login did not take", 3);
    const auto after = LoginMarked(temp / "options_logged_in.png");
    if (!after || !*after) AddFault(faults, "the login entry carries no check mark after a successful login");

    if (!ChooseLoginEntry()) return stop("the login entry could not be chosen again", 4);
    const std::string confirm = look::ShownText(74);
    if (!WaitUntil([&] { return AnswerBox(confirm); })) return stop("the log-out was not asked", 4);
    if (!WaitUntil([] { return !g_bServiceUser.load(); }))
        return stop("the technician is still logged in", 5);
    const auto out = LoginMarked(temp / "options_logged_out.png");
    if (!out || *out) AddFault(faults, "the login entry keeps its check mark after the log-out");
    return faults;
}

// The icon's tip names the program while the window is shown; minimised through the window manager, the
// window hides into the tray, the tip says how to bring it back and the icon's menu works from there; a
// double click on the icon restores it, and the tip names the program again.
std::string TrayTipsAndMenu(const Window& main) {
    std::string faults;
    // "Ardelux4" while shown, "Ardelux 4 - double-click to open" while hidden: some three times as wide.
    const int shownTip = TrayTipWidth();
    if (!shownTip)
        faults =
            StoppedAt("", "the tray icon shows no tip", "the tips over the hidden and the restored window");
    if (auto failure = MinimiseIntoTray(main); !failure.empty())
        return StoppedAt(faults, failure,
                         "the tip over the hidden window, the tray menu, the restore by a double click");
    if (const int hiddenTip = TrayTipWidth(); shownTip && hiddenTip < 2 * shownTip)
        AddFault(faults, "the tray icon's tip over the hidden window is " + std::to_string(hiddenTip) +
                             " pixels wide, as the shown window's (" + std::to_string(shownTip) + ")");
    if (auto failure = TrayMenu(); !failure.empty()) {
        if (MenuShown()) return StoppedAt(faults, failure, "the restore by a double click");
        AddFault(faults, failure);
    }
    if (auto failure = ClickTrayIcon("click --repeat 2 --delay 80 1"); !failure.empty())
        return StoppedAt(faults, failure, "the restore by a double click");
    if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); }))
        return StoppedAt(faults, "the tray's double click did not restore the window",
                         "the tip over the restored window");
    if (const int restoredTip = TrayTipWidth(); shownTip && restoredTip != shownTip)
        AddFault(faults, "the tray icon's tip over the restored window is " + std::to_string(restoredTip) +
                             " pixels wide, not " + std::to_string(shownTip) + " as before");
    return faults;
}

// Another window covers the main window; a second start of the program raises it to the top again.
std::string SecondStartRaises() {
    Child cover({"xmessage", "-title", "cover", "-geometry", "700x500+0+0", "covering window"});
    const auto coverOnTop = [] {
        // The user clicks on it: the window manager raises it.
        if (const std::string cover = VisibleWindowId("cover"); !cover.empty())
            std::system(("xdotool mousemove --window " + cover + " 20 20 click 1").c_str());
        return Above("cover", "Ardelux 4");
    };
    if (!cover.Started() || !WaitUntil(coverOnTop))
        return StoppedAt("", "the covering window did not come up on top", "the raise by a second start");
    const auto second = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
    std::string faults;
    if (!second || *second != 0) faults = "the second start did not end cleanly";
    if (!WaitUntil([] { return Above("Ardelux 4", "cover"); }))
        AddFault(faults, "the second start did not raise the first one's window");
    return faults;
}

// Hidden in the tray, the window is shown whole by a second start, as the X server has it.
std::string SecondStartShowsWhole(const Window& main) {
    // The window shown under the title is read again on each try: the X window first found may have gone
    // since.
    std::string whole, faults;
    if (!WaitUntil([&] { return !(whole = Geometry(VisibleWindowId("Ardelux 4"))).empty(); }))
        faults = StoppedAt("", "the main window's size could not be read", "its size after a second start");
    if (auto failure = MinimiseIntoTray(main); !failure.empty())
        return StoppedAt(faults, failure, "the second start from the tray");
    const auto again = ax::RunProgram({(fs::path(ARDELUX_BIN) / "Ardelux4").string()});
    if (!again || *again != 0) AddFault(faults, "the third start did not end cleanly");
    if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); }))
        return StoppedAt(faults, "a second start left the window hidden in the tray", "its size");
    std::string size;
    if (!whole.empty() && !WaitUntil([&] { return (size = Geometry(VisibleWindowId("Ardelux 4"))) == whole; },
                                     std::chrono::seconds(10)))
        AddFault(faults, "the window shown by a second start is " + size + ", not " + whole + " as before");
    if (g_bHiddenInTray != 0)
        AddFault(faults, "the window shown by a second start still counts as hidden in the tray");
    return faults;
}

// Closing: no other window comes up on the way out.
std::string ClosesAlone(const Window& main) {
    std::set<std::string> before;
    for (const ShownWindow& window : ShownWindows())
        before.insert(window.id);
    Window(main).PostMessage(WM_CLOSE);
    std::set<std::string> others;
    WaitUntil([&] {
        for (const ShownWindow& window : ShownWindows())
            if (!window.title.empty() && !before.count(window.id)) others.insert("\"" + window.title + "\"");
        return !main.IsValid() || !main.IsWindowVisible();
    });
    if (!others.empty())
        return "windows came up while the program closed: " + *others.begin() +
               (others.size() > 1 ? " ..." : "");
    return "";
}

// Whether the program stands as each check starts from: the main window shown, not in the tray, with no
// menu or other window of the program shown.
bool MainWindowFree(const Window& main) {
    if (!ShownOnScreen(main) || g_bHiddenInTray != 0 || MenuShown()) return false;
    for (const Window& w : TopLevelWindows())
        if (!(w == main) && w.IsWindowVisible()) return false;
    return true;
}

// Plays the user; returns what went wrong, or nothing. Each check runs after a fault in the one before,
// unless that left the main window hidden or covered by a window of the program, which the rest start from.
std::string Drive(const fs::path& temp) {
    Window main;
    const struct {
        const char* name;
        std::function<std::string()> check;
    } checks[] = {{"the tray icon's tips and menu", [&] { return TrayTipsAndMenu(main); }},
                  {"the raise by a second start", [] { return SecondStartRaises(); }},
                  {"the second start from the tray", [&] { return SecondStartShowsWhole(main); }},
                  {"the minimised page", [&] { return RestoreMinimisedPage(main); }},
                  {"the minimised editor over a page", [&] { return RestoreMinimisedEditor(main); }},
                  {"the editor held by the main window", [] { return HeldWindowBringsEditorBack(); }},
                  {"the login's check mark", [&] { return LoginCheckMark(main, temp); }},
                  {"closing", [&] { return ClosesAlone(main); }}};
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty();
        }))
        return StoppedAt("", "the main window did not come up", NamesFrom(checks, 0));
    if (!GetBackend().TrayAvailable())
        return StoppedAt("", "the window manager offers no tray", NamesFrom(checks, 0));
    std::string faults;
    for (std::size_t i = 0; i < std::size(checks); ++i) {
        const std::string fault = checks[i].check();
        if (fault.empty()) continue;
        AddFault(faults, checks[i].name + (": " + fault), "\n  ");
        if (i + 1 < std::size(checks) &&
            !WaitUntil([&] { return MainWindowFree(main); }, std::chrono::seconds(20)))
            return StoppedAt(faults, std::string("the main window is not free after ") + checks[i].name,
                             NamesFrom(checks, i + 1), "\n  ");
    }
    return faults;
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

    ax::update::RegisterUpdatePages();
    RegisterTextEditor();
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "window_manager_look")) return 1;
    std::string failure = "not run";
    std::thread user([&] {
        failure = Drive(temp.path());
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
