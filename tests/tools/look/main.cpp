// The program in real windows: the main window's fifth mode button opens the Advanced utilities window, whose
// terminal runs a session with a simulated instrument on a pty; a picture of the window mid-session in
// English and in Castellano (not part of the product).
//   tools_look <folder for the PNG files>
// Exit code 0 when the terminal shows the instrument's reply in both languages and the pictures are not blank.
#include "app/Ardelux40App.h"
#include "detect/SysfsTree.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Look.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// One session in `language`: open the window, choose the terminal tab and the instrument's port, Start, send
// "*?NA", take the picture, Stop and leave the window.
std::string Session(const std::wstring& language, const std::wstring& port, const fs::path& png) {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && main.IsWindowVisible() && main.GetDlgItem(1069).IsWindowEnabled();
        }))
        return "the main window did not come up";
    g_pXmlGlobalObj->SetClientValue(L"Others", language, L"Language");
    Press(main, 1069);
    Window host;
    const std::wstring title = L"Ardelux 4 - " + g_pXmlGlobalObj->GetLanguageText(503);
    if (!WaitUntil([&] {
            host = FindWindow(title);
            return host.IsValid() && host.IsWindowVisible();
        }))
        return "the Advanced utilities window did not open";
    TabCtrl tabs = host.Item<TabCtrl>(1111);
    std::atomic<bool> switched{false};
    RunOnUiThread([&] {
        tabs.SetCurSel(2);
        Notify change;
        change.id = 1111;
        change.code = TCN_SELCHANGE;
        host.SendMessage(WM_NOTIFY, 1111, reinterpret_cast<LPARAM>(&change));
        switched = true;
    });
    if (!WaitUntil([&] { return switched.load(); })) return "the terminal tab was not chosen";
    Window terminal;
    if (!WaitUntil([&] {
            for (const Window& child : host.GetChildren())
                if (child.GetDlgItem(1077).IsValid() && child.IsWindowVisible()) terminal = child;
            return terminal.IsValid();
        }))
        return "the terminal page is not shown";
    ComboBox ports = terminal.Item<ComboBox>(1014);
    const int entry = ports.FindStringExact(-1, port);
    if (entry < 0) return "the terminal does not list the instrument's port";
    ports.SetCurSel(entry);
    Press(terminal, 1000);
    if (!WaitUntil([&] { return terminal.GetDlgItem(1002).IsWindowEnabled(); })) return "Start did not start";
    terminal.GetDlgItem(1198).SetWindowText(L"*?NA");
    Press(terminal, 1002);
    if (!WaitUntil([&] { return terminal.GetDlgItemText(1077).find(L"ZENTRO-5 QSX") != std::wstring::npos; }))
        return "the instrument's reply is not shown";
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // drawn whole
    const bool saved = SavePicture(host, png);
    Press(terminal, 1001);
    if (!WaitUntil([&] { return terminal.GetDlgItem(1000).IsWindowEnabled(); })) return "Stop did not stop";
    host.PostMessage(WM_CLOSE);
    if (!WaitUntil([&] { return !host.IsWindowVisible(); })) return "the window did not close";
    return saved ? "" : "no picture of the window";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "tools_look");
    if (!folder) return 2;
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    if (::chdir(ARDELUX_BIN) != 0) return 1;

    sim::Options options;
    options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR_LOOK) / "zentro.profile");
    auto instrument = sim::Simulator::OnPty(options);
    SysfsTree sysfs(temp.path() / "sys");
    sysfs.AddBoardPort("ttyS4", instrument->SlavePath());
    const std::wstring port = ax::AnsiToWide(instrument->SlavePath());

    CArdelux40App app;
    RegisterToolsHost();
    if (!StartDisplay(argc, argv, "tools_look")) return 1;
    std::string failure;
    std::thread user([&] {
        for (const wchar_t* language : {L"English", L"Castellano"}) {
            failure = Session(language, port, *folder / ("tools_terminal_" + ax::WideToUtf8(language) + ".png"));
            if (!failure.empty()) break;
        }
        FindWindow(L"Ardelux 4").PostMessage(WM_CLOSE);
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "tools_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("tools_look: pictures in %s\n", folder->c_str());
    return 0;
}
