// The program in real windows: the main window's fifth mode button opens the Advanced utilities window, whose
// terminal runs a session with a simulated instrument on a pty; a picture of the window mid-session in
// English and in Castellano (not part of the product). Then the instrument streams a log of many lines and a
// long run without a line break: the output follows it, its last line in view.
//   tools_look <folder for the PNG files>
// Exit code 0 when the terminal shows the instrument's reply in both languages, follows the log to its end
// and the pictures are not blank.
#include "app/Ardelux40App.h"
#include "detect/SysfsTree.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// How a session ended: what went wrong, and whether it left the main window free for the next one.
struct SessionEnd {
    std::string failure;
    bool mainFree = true;
};

// What the instrument streams at "*?LOG": lines of readings, then a run without a line break longer than the
// terminal's own lines, then the last line.
constexpr int kLogLines = 40;
constexpr std::size_t kUnbrokenBytes = 12000;
constexpr char kLastLine[] = "END OF LOG";

void StreamLog(sim::Session& session) {
    for (int line = 1; line <= kLogLines; ++line) {
        session.Write("READING " + std::to_string(line) + " CH21 54.3 dBuV\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string run;
    while (run.size() < kUnbrokenBytes)
        run += "00112233445566778899AABBCCDDEEFF";
    session.Write(run);
    session.Write(std::string(kLastLine) + "\r");
}

// In the shown Advanced utilities window: choose the terminal tab and the instrument's port, Start, send
// "*?NA", take the picture once the window is steady; send "*?LOG" and see the output follow it; Stop.
std::string TerminalSession(Window& host, const std::wstring& port, const fs::path& png) {
    const char* afterPort = "Start, the instrument's reply, the picture, Stop";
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
    if (!WaitUntil([&] { return switched.load(); }))
        return StoppedAt("", "the terminal tab was not chosen", std::string("the port, ") + afterPort);
    Window terminal;
    if (!WaitUntil([&] {
            for (const Window& child : host.GetChildren())
                if (child.GetDlgItem(1077).IsValid() && child.IsWindowVisible()) terminal = child;
            return terminal.IsValid();
        }))
        return StoppedAt("", "the terminal page is not shown", std::string("the port, ") + afterPort);
    ComboBox ports = terminal.Item<ComboBox>(1014);
    const int entry = ports.FindStringExact(-1, port);
    if (entry < 0) return StoppedAt("", "the terminal does not list the instrument's port", afterPort);
    ports.SetCurSel(entry);
    Press(terminal, 1000);
    if (!WaitUntil([&] { return terminal.GetDlgItem(1002).IsWindowEnabled(); }))
        return StoppedAt("", "Start did not start", "the instrument's reply, the picture, Stop");
    std::string faults;
    terminal.GetDlgItem(1198).SetWindowText(L"*?NA");
    Press(terminal, 1002);
    if (WaitUntil(
            [&] { return terminal.GetDlgItemText(1077).find(L"ZENTRO-5 QSX") != std::wstring::npos; })) {
        // The instrument keeps sending while the session runs, so that the window is never steady: time to
        // draw the reply.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (!SavePicture(host, png)) AddFault(faults, "no picture of the window");
    } else {
        faults = StoppedAt("", "the instrument's reply is not shown", "the picture");
    }
    terminal.GetDlgItem(1198).SetWindowText(L"*?LOG");
    Press(terminal, 1002);
    const std::wstring last = ax::AnsiToWide(kLastLine);
    if (!WaitUntil([&] { return terminal.GetDlgItemText(1077).find(last) != std::wstring::npos; },
                   std::chrono::seconds(120)))
        AddFault(faults, "the streamed log's last line did not reach the output");
    else if (!WaitUntil([] { return EndInView(kLastLine); }, std::chrono::seconds(20)))
        AddFault(faults, "the output's end is not in view after the streamed log");
    Press(terminal, 1001);
    if (!WaitUntil([&] { return terminal.GetDlgItem(1000).IsWindowEnabled(); }))
        AddFault(faults, "Stop did not stop");
    return faults;
}

// One session in `language`: open the Advanced utilities window from the main window, run the terminal in it
// and leave the window, also after a fault in the terminal.
SessionEnd Session(const std::wstring& language, const std::wstring& port, const fs::path& png) {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && main.IsWindowVisible() && main.GetDlgItem(1069).IsWindowEnabled();
        }))
        return {"the main window did not come up", false};
    g_pXmlGlobalObj->SetClientValue(L"Others", language, L"Language");
    Press(main, 1069);
    Window host;
    const std::wstring title = L"Ardelux 4 - " + g_pXmlGlobalObj->GetLanguageText(503);
    if (!WaitUntil([&] {
            host = FindWindow(title);
            return host.IsValid() && host.IsWindowVisible();
        }))
        return {StoppedAt("", "the Advanced utilities window did not open", "the terminal")};
    std::string faults = TerminalSession(host, port, png);
    host.PostMessage(WM_CLOSE);
    if (WaitUntil([&] { return !host.IsWindowVisible(); })) return {faults};
    AddFault(faults, "the window did not close");
    return {faults, false};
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
    instrument->AddCommand({"*?LOG", false, [](sim::Session&, const sim::Request&) {
                                return sim::Reply{true, "", StreamLog};
                            }});
    SysfsTree sysfs(temp.path() / "sys");
    sysfs.AddBoardPort("ttyS4", instrument->SlavePath());
    const std::wstring port = ax::AnsiToWide(instrument->SlavePath());

    CArdelux40App app;
    RegisterToolsHost();
    if (!StartDisplay(argc, argv, "tools_look")) return 1;
    // Each language's session runs after a fault in the other, unless the main window is not free for it.
    struct Language {
        const wchar_t* language;
        std::string name;
    };
    const Language languages[] = {{L"English", "the English session"},
                                  {L"Castellano", "the Castellano session"}};
    std::string failure;
    std::thread user([&] {
        for (std::size_t i = 0; i < std::size(languages); ++i) {
            const std::string language = ax::WideToUtf8(languages[i].language);
            const SessionEnd end =
                Session(languages[i].language, port, *folder / ("tools_terminal_" + language + ".png"));
            if (end.failure.empty()) continue;
            if (end.mainFree || i + 1 == std::size(languages)) {
                AddFault(failure, language + ": " + end.failure);
                continue;
            }
            failure = StoppedAt(failure, language + ": " + end.failure, NamesFrom(languages, i + 1));
            break;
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
