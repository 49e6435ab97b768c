// The program in real windows, used as a new user would, with the simulator of the README's demo on TCP port
// 2222 (the test runs in a network namespace of its own, so the port is free):
//   - the window keeps its size across a language switch and visits to pages;
//   - Options > Service User Login opens the login dialog, in English and in Castellano (pictures);
//   - an instrument whose subfamily nobody knows ends with an error box in the real window;
//   - the demo: "Ethernet", Detect, 127.0.0.1, Ok: the main window shows the model.
//   firstrun_look <folder for the pictures>
// Exit code 0 when every step went as it should.
#include "Desktop.h"

#include "app/Ardelux40App.h"
#include "app/Ardelux40Dlg.h"
#include "app/MenuResources.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/DayLog.h"
#include "look/Look.h"
#include "look/WindowManager.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace main_ids;
using namespace look;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kPageBack = 991;
constexpr int kAddress = 3872, kEthernetOk = 3857, kEthernetCancel = 3858, kLoginCancel = 3858;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

Window Shown(const std::wstring& title) {
    Window found;
    WaitUntil([&] {
        found = FindWindow(title);
        return found.IsValid() && found.IsWindowVisible();
    });
    return found;
}

// The main window's menu as a user picks it: a click on the bar's first menu, once the window has seen the
// pointer, opens it; `right` steps to the next menus and `down` to the entries. False when no menu opened.
bool ChooseFromMenu(int right, int down) {
    const Window main = FindWindow(L"Ardelux 4");
    if (!PointAt(main.GetDlgItem(kDetect), Centre(main.GetDlgItem(kDetect)))) return false;
    const XPlace window = PlaceOf(AwaitedWindow("Ardelux 4"));
    if (!Click({window.x + 20, window.y + 12}) || !WaitUntil([] { return ShownMenu() != 0; }, 20s)) return false;
    std::string keys;
    for (int i = 0; i < right; ++i)
        keys += " Right";
    for (int i = 0; i < down; ++i)
        keys += " Down";
    Keys(keys + " Return");
    return true;
}

std::string LoginFromMenu(const fs::path& folder, const std::string& language) {
    if (!ChooseFromMenu(1, 2)) // Options > Service User Login
        return "a click on the menu bar opened no menu in " + language;
    const Window login = Shown(L"Service User Login");
    if (!login.IsValid()) return "the login dialog did not open from the menu in " + language;
    // The picture is taken once the toolkit has handled the paints pending.
    const bool saved = SavePicture(login, folder / ("login_from_menu_" + language + ".png"));
    Press(login, kLoginCancel);
    if (!WaitUntil([&] { return !FindWindow(L"Service User Login").IsValid(); })) return "the login stayed";
    return saved ? "" : "no picture of the login dialog";
}

std::string SizeKeptAcrossLanguageAndPages(const Window& main) {
    // Right after the window appears its size may not be readable yet; the comparison needs the real one.
    WindowGeometry before;
    if (!WaitUntil([&] { return (before = GeometryOf("Ardelux 4")).width > 0; }))
        return "the main window's size could not be read";
    if (!ChooseFromMenu(0, 2)) // Language > Castellano
        return "a click on the menu bar opened no menu";
    if (!WaitUntil([] { return g_pXmlGlobalObj->LanguageName() == L"Castellano"; }))
        return "the language did not switch";
    for (auto [button, page] :
         {std::pair{kResourceUpdate, L"Resource"}, std::pair{kRunQsxFile, L"Profile"}}) {
        Press(main, button);
        const Window shown = Shown(page);
        if (!shown.IsValid() || !WaitUntil([&] { return ShownOnScreen(shown); })) return "a page did not open";
        Press(shown, kPageBack);
        if (!WaitUntil([&] { return main.IsWindowVisible(); }))
            return "Back did not return to the main window";
        // The X server's size, once the window is back on it and at rest.
        WindowGeometry after;
        WaitUntil(
            [&] {
                after = GeometryOf("Ardelux 4");
                return after.width == before.width && after.height == before.height;
            },
            20s);
        if (after.width != before.width || after.height != before.height)
            return "the main window is " + std::to_string(after.width) + "x" + std::to_string(after.height) +
                   " after a visit, was " + std::to_string(before.width) + "x" +
                   std::to_string(before.height);
    }
    return "";
}

// Ethernet, Detect, the address, Ok: returns the Ethernet dialog, or an invalid window when it did not open
// or took the address wrong.
Window DetectOverEthernet(const Window& main) {
    ComboBox ports = main.Item<ComboBox>(kPortList);
    ports.SetCurSel(ports.FindStringExact(-1, L"Ethernet"));
    Press(main, kDetect);
    Window telnet = Shown(L"Ethernet");
    if (!telnet.IsValid()) return telnet;
    // The address typed as it is written, into the field's first part, once a click there gave it the keys.
    if (!ClickAndType(telnet.GetDlgItem(kAddress), "127.0.0.1", 200)) return {};
    std::uint8_t b[4] = {};
    const bool typed = WaitUntil(
        [&] {
            return telnet.Item<IpAddressCtrl>(kAddress).GetAddress(b[0], b[1], b[2], b[3]) == 4 &&
                   b[0] == 127 && b[1] == 0 && b[2] == 0 && b[3] == 1;
        },
        5s);
    if (!typed) return {};
    Press(telnet, kEthernetOk);
    return telnet;
}

std::string UnknownSubfamilyShowsItsBox(const Window& main, const fs::path& folder) {
    Simulator instrument("unknown_subfamily.profile");
    if (!instrument.Listening()) return "the simulator did not start";
    const Window telnet = DetectOverEthernet(main);
    if (!telnet.IsValid()) return "the Ethernet dialog did not open or took the typed address wrong";
    if (!WaitUntil([] { return VisibleWindowNamed(ax::WideToUtf8(Text(99))); }))
        return "no box for an unknown subfamily";
    TakeScreen(folder / "unknown_subfamily_box.png");
    AnswerBox(ax::WideToUtf8(Text(99)));
    if (!WaitUntil([&] { return !VisibleWindowNamed(ax::WideToUtf8(Text(99))); })) return "the box stayed";
    if (!telnet.IsWindowVisible()) return "the Ethernet dialog closed";
    Press(telnet, kEthernetCancel);
    WaitUntil([&] { return !telnet.IsValid() || !telnet.IsWindowVisible(); });
    // A cancelled attempt has the ports enumerated again, which ends with "USB/RS232" chosen; a choice made
    // before that would be undone.
    const ComboBox ports = main.Item<ComboBox>(kPortList);
    WaitUntil([&] { return ports.GetCurSel() >= 0 && ports.GetLBText(ports.GetCurSel()) == L"USB/RS232"; });
    return "";
}

std::string DemoShowsTheModel(const Window& main, const fs::path& folder) {
    Simulator instrument("morven.profile");
    if (!instrument.Listening()) return "the simulator did not start";
    const Window telnet = DetectOverEthernet(main);
    if (!telnet.IsValid()) return "the Ethernet dialog did not open or took the typed address wrong";
    const std::string detected = ax::WideToUtf8(Text(101));
    if (!WaitUntil([&] {
            AnswerBox(detected);
            return main.GetDlgItemText(kModelValue) == L"MORVEN-8" &&
                   !FindWindow(L"Ethernet").IsWindowVisible();
        }))
        return "the model reads \"" + ax::WideToUtf8(main.GetDlgItemText(kModelValue)) + "\"";
    // The firmware check of the server (unreachable here) ends first.
    if (!WaitUntil([] { return DayLog().find("Internet down or Server unavailable") != std::string::npos; }, 30s))
        return "the firmware check after the detection did not end";
    return SavePicture(main, folder / "demo_main_window.png") ? "" : "no picture of the demo";
}

// Cancels the dialogs a failed step may have left open over the window.
void CloseLeftDialogs() {
    for (auto [title, cancel] : {std::pair{L"Ethernet", kEthernetCancel}, {L"Service User Login", kLoginCancel}})
        if (const Window open = FindWindow(title); open.IsValid()) {
            Press(open, cancel);
            WaitUntil([&] { return !open.IsValid() || !open.IsWindowVisible(); }, 20s);
        }
}

std::string Use(const fs::path& folder) {
    Window main = Shown(L"Ardelux 4");
    if (!main.IsValid() || !WaitUntil([&] { return main.GetDlgItem(kDetect).IsWindowEnabled(); }))
        return "the main window did not come up";
    // Each step runs whatever the one before found; a step that failed may have left a dialog open.
    std::string failures;
    for (auto step : {+[](const Window&, const fs::path&f) { return LoginFromMenu(f, "English"); },
                      +[](const Window&m, const fs::path&) { return SizeKeptAcrossLanguageAndPages(m); },
                      +[](const Window&, const fs::path&f) { return LoginFromMenu(f, "Castellano"); },
                      +[](const Window&m, const fs::path&f) { return UnknownSubfamilyShowsItsBox(m, f); },
                      +[](const Window&m, const fs::path&f) { return DemoShowsTheModel(m, f); }}) {
        const std::string failure = step(main, folder);
        if (failure.empty()) continue;
        TakeScreen(folder / "firstrun_failure.png");
        failures += "\n  " + failure + "; windows shown: " + VisibleWindowNames();
        CloseLeftDialogs();
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "firstrun_look");
    if (!folder) return 2;
    BringUpLoopback();
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    if (::chdir(ARDELUX_BIN) != 0) return 1;

    CArdelux40App app;
    if (!StartDisplay(argc, argv, "firstrun_look")) return 1;
    std::string failure = "not run";
    std::thread user([&] {
        failure = Use(*folder);
        CloseLeftDialogs();
        FindWindow(L"Ardelux 4").PostMessage(WM_CLOSE);
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "firstrun_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("firstrun_look: pictures in %s\n", folder->c_str());
    return 0;
}
