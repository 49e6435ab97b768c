// The program's main window in real windows under a real window manager (jwm), after "Detect" over Ethernet
// against a simulated Morven instrument on TCP; saves pictures of the Ethernet dialog and of the main window
// (not part of the product). The language is then switched with the Language menu, to Castellano and back to
// English: the port label keeps "Ip Address:" beside the address in both. Detect is clicked with the pointer;
// after the detection's box Space presses it again, and a menu of the menu bar, opened with F10 or a click,
// closes at Escape.
//   ethernet_look <folder for the PNG file>
// Exit code 0 when the labels show the instrument in both languages and the pictures are not blank.
#include "app/Ardelux40App.h"
#include "app/TelnetDlg.h"
#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/DayLog.h"
#include "look/LanguageMenu.h"
#include "look/Look.h"
#include "look/MenuKeys.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// Clicks into the first field of the dialog's address box and types `address` on the keyboard.
bool TypeAddress(const Window& dialog, const std::string& address) {
    return FocusWindow(ax::WideToUtf8(dialog.GetWindowText())) &&
           ClickAndType(dialog.GetDlgItem(3872), address, 50);
}

// The Ethernet dialog once it shows; invalid when it did not come up within `bound`.
Window EthernetDialog(std::chrono::seconds bound = std::chrono::seconds(60)) {
    Window telnet;
    WaitUntil([&] {
            telnet = FindWindow(L"Ethernet");
            return telnet.IsValid() && telnet.IsWindowVisible();
        }, bound);
    return telnet.IsValid() && telnet.IsWindowVisible() ? telnet : Window();
}

// The port label and its value after the Language menu switched to `language`, or what went wrong.
std::string PortAfterSwitch(Window& main, const std::wstring& language, const std::wstring& shownPort) {
    if (auto failure = ChooseLanguage(main, language, Hand::Pointer); !failure.empty())
        return "\n  " + failure;
    MoveTo({1270, 10}); // the pointer rests away from the buttons
    const std::wstring caption = main.GetDlgItemText(1023), port = main.GetDlgItemText(1032);
    if (caption == L"Ip Address:" && port == shownPort) return "";
    return "\n  in " + ax::WideToUtf8(language) + " the port label reads \"" + ax::WideToUtf8(caption) +
           "\" \"" + ax::WideToUtf8(port) + "\"";
}

// What is wrong in the window's layout, or nothing.
std::string Faults(const Window& window, const std::string& what) {
    std::string all;
    for (const std::string& fault : ax::ui::wx::LayoutFaults(window))
        all += "\n  " + what + ": " + fault;
    return all;
}

// The customer logo: a 400 by 100 picture in one colour in the Image folder beside the program, named by the
// user's settings (which show it 35 pixels high in proportion: 140 by 35).
constexpr Colour kLogoColour = RGB(10, 127, 63);
constexpr wchar_t kLogoFile[] = L"ethernet_look_logo.png";
bool InstallLogo() {
    fs::create_directories(fs::path(ARDELUX_BIN) / "Image");
    const auto made = ax::RunProgram({"convert", "-size", "400x100", "xc:#0A7F3F",
                                      (fs::path(ARDELUX_BIN) / "Image" / kLogoFile).string()});
    g_strDataFolder = GetDataFolder();
    Xml_GlobalObj settings;
    settings.SetClientValue(L"KorvanLogo", kLogoFile, L"Logo");
    settings.SetClientValue(L"KorvanLogo", L"True", L"Logo_Proportion");
    return made && *made == 0;
}

// The logo in a picture of the main window: 140 by 35 pixels in the middle of its picture control.
std::string LogoFault(const Window& main, const fs::path& png) {
    const Rect logo = ax::ui::wx::PictureColourBounds(png, kLogoColour);
    Rect control = main.GetDlgItem(3516).GetWindowRect();
    main.ScreenToClient(control); // the picture shows the client area, without the window manager's frame
    const int centreX = (control.left + control.right) / 2, centreY = (control.top + control.bottom) / 2;
    if (logo.Width() == 140 && logo.Height() == 35 && std::abs((logo.left + logo.right) / 2 - centreX) <= 1 &&
        std::abs((logo.top + logo.bottom) / 2 - centreY) <= 1)
        return "";
    return "the logo is drawn at " + std::to_string(logo.left) + "," + std::to_string(logo.top) + " " +
           std::to_string(logo.Width()) + "x" + std::to_string(logo.Height());
}

// Plays the user: Ethernet, Detect, the address, Ok; takes a picture of the dialog and one of the main window
// and closes the program. Returns what went wrong, or nothing.
std::string Drive(const fs::path& folder, int port) {
    // What each step leaves unchecked when it goes wrong: the checks after it need it, or a window it leaves
    // open stands in their way.
    const std::string afterSpace =
        "the main window's menus, picture, layout and logo, and its port label in Castellano and English";
    const std::string afterDetection = "the firmware check, Space on Detect after the box, " + afterSpace;
    const std::string afterAddress = "the detection's labels, " + afterDetection;
    const std::string afterDialog = "the address, the Ethernet dialog's picture and layout, " + afterAddress;
    const auto stop = [](const std::string& faults, const std::string& fault, const std::string& notRun) {
        return StoppedAt(faults, fault, notRun, "\n  ");
    };
    const auto fail = [](std::string& faults, const std::string& fault) { AddFault(faults, fault, "\n  "); };
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && main.IsWindowVisible() && main.GetDlgItem(1079).IsWindowEnabled();
        }))
        return stop("", "the main window did not come up", "the picture at start, Detect, " + afterDialog);
    std::string faults;
    // Before a detection the update buttons are disabled, and look it.
    if (!SavePicture(main, folder / "main_window_start.png"))
        fail(faults, "no picture of the main window at start");
    ComboBox ports = main.Item<ComboBox>(1015);
    const int ethernet = ports.FindStringExact(-1, L"Ethernet");
    if (ethernet < 0) return stop(faults, "no Ethernet entry in the port list", "Detect, " + afterDialog);
    ports.SetCurSel(ethernet);
    // Detect, clicked with the pointer, has the keys.
    if (!ClickOn(main.GetDlgItem(1079))) return stop(faults, "Detect could not be clicked", afterDialog);
    Window telnet = EthernetDialog();
    if (!telnet.IsValid()) return stop(faults, "the Ethernet dialog did not open", afterDialog);
    // The user types the address in one go: "." moves on to the next field.
    std::string typingFault;
    std::uint8_t typed[4] = {};
    const auto typedIn = [&] {
        return telnet.Item<IpAddressCtrl>(3872).GetAddress(typed[0], typed[1], typed[2], typed[3]) == 4 &&
               typed[0] == 127 && !typed[1] && !typed[2] && typed[3] == 1;
    };
    if (!TypeAddress(telnet, "127.0.0.1"))
        typingFault = "the address could not be typed";
    else if (!WaitUntil(typedIn, std::chrono::seconds(10)))
        typingFault = "typing 127.0.0.1 gave " + std::to_string(typed[0]) + "." + std::to_string(typed[1]) +
                      "." + std::to_string(typed[2]) + "." + std::to_string(typed[3]);
    if (!SavePicture(telnet, folder / "ethernet_dialog.png"))
        fail(faults, "no picture of the Ethernet dialog");
    faults += Faults(telnet, "the Ethernet dialog");
    if (!typingFault.empty()) return stop(faults, typingFault, afterAddress);
    Press(telnet, 3857);
    const std::wstring shownPort = L"127.0.0.1(" + std::to_wstring(port) + L")";
    // The detection's box ("detected") is answered when it shows.
    const std::wstring information = g_pXmlGlobalObj->GetLanguageText(101);
    // The labels are written one after another once the dialog has gone.
    if (!WaitUntil([&] {
            if (telnet.IsValid()) AnswerBox(ax::WideToUtf8(information));
            return !telnet.IsValid() && main.GetDlgItemText(1032) == shownPort &&
                   main.GetDlgItemText(1024) == L"MORVEN-8" && main.GetDlgItemText(1026) == L"1.02" &&
                   main.GetDlgItemText(1025) == L"40123";
        }))
        return stop(faults,
                    "the labels do not show the instrument: \"" + ax::WideToUtf8(main.GetDlgItemText(1024)) +
                        "\" \"" + ax::WideToUtf8(main.GetDlgItemText(1032)) + "\" \"" +
                        ax::WideToUtf8(main.GetDlgItemText(1026)) + "\" \"" +
                        ax::WideToUtf8(main.GetDlgItemText(1025)) + "\"",
                    afterDetection);
    // The firmware check of the server (unreachable here) ends first.
    if (!WaitUntil([] { return DayLog().find("Internet down or Server unavailable") != std::string::npos; },
                   std::chrono::seconds(30)))
        fail(faults, "the firmware check after the detection did not end");
    // Back after the box, the keys are where the focus frame is: Space presses Detect again.
    if (!WaitUntil([] { return ActiveWindowIs("Ardelux 4"); }, std::chrono::seconds(20)))
        return stop(faults, "the main window did not come back to the front after the detection",
                    "Space on Detect after the box, " + afterSpace);
    if (!Xdotool({"key", "space"}))
        return stop(faults, "xdotool could not press Space", "Space on Detect after the box, " + afterSpace);
    if (Window again = EthernetDialog(std::chrono::seconds(10)); !again.IsValid()) {
        fail(faults, "Space after the detection's box did not press Detect, which has the focus frame");
    } else {
        Press(again, 3858);
        if (!WaitUntil([] { return ActiveWindowIs("Ardelux 4"); }, std::chrono::seconds(20)))
            return stop(faults,
                        "the main window did not come back to the front after the Ethernet dialog's Cancel",
                        afterSpace);
    }
    faults += MenusCloseAtEscape(main);
    if (SavePicture(main, folder / "main_window_ethernet.png"))
        fail(faults, LogoFault(main, folder / "main_window_ethernet.png"));
    else
        fail(faults, "no picture of the main window; not run: the logo in it");
    faults += Faults(main, "the main window");
    // The same window in Castellano, chosen in the Language menu: every text of the language file fits, and
    // the port label still names the address; and back in English.
    faults += PortAfterSwitch(main, L"Castellano", shownPort);
    // The picture is taken once the toolkit has handled the paints pending.
    if (!SavePicture(main, folder / "main_window_ethernet_Castellano.png"))
        fail(faults, "no picture of the main window in Castellano");
    faults += Faults(main, "the main window in Castellano");
    faults += PortAfterSwitch(main, L"English", shownPort);
    main.PostMessage(WM_CLOSE);
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "ethernet_look");
    if (!folder) return 2;
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    std::unique_ptr<Child> wm;
    if (::chdir(ARDELUX_BIN) != 0 || !StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "ethernet_look: the window manager did not start\n"), 1;

    sim::Options options;
    options.profile =
        sim::Profile::Parse("family = MORVEN\ncommand_type = 2\nname = MORVEN-8\nserial = 40123\n"
                            "version = 1.02.3\nid = 70.C0000000.1F\n");
    auto instrument = sim::Simulator::OnTcp(options, 0);
    TelnetDlg::SetDefaultPort(instrument->Port());

    if (!InstallLogo()) {
        std::fprintf(stderr, "ethernet_look: no logo file\n");
        return 1;
    }
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "ethernet_look")) return 1;
    std::string failure = "not run";
    std::thread user([&] {
        failure = Drive(*folder, instrument->Port());
        if (!failure.empty()) {
            std::fprintf(stderr, "ethernet_look: %s\n", failure.c_str());
            // The Ethernet dialog may still run modally over the main window.
            for (const wchar_t* title : {L"Ethernet", L"Ardelux 4"})
                if (Window window = FindWindow(title); window.IsValid()) window.PostMessage(WM_CLOSE);
        }
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    ax::ui::wx::Stop();
    if (!failure.empty()) return 1;
    std::printf("ethernet_look: pictures in %s\n", folder->c_str());
    return 0;
}
