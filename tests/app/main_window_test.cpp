/*
 * Drives the main window headlessly from start to exit and checks what the user, the log and
 * Client.xml get to see. A test seeds files or globals first where start-up must read them, calls
 * Start(), and in most cases WaitForWorkers(), so that start-up threads do not mix with what it
 * checks. It then acts through drv, which also queues the answers to boxes, popup menus and file
 * dialogs; an answer has to be queued before the action that asks for it. The services object
 * records the calls the window makes, and the tests compare these with the log text, the settings
 * and the boxes. The last few tests also cover plain functions that need no started window, such
 * as port list lookup, logo size and window position text.
 */
#include "MainWindowFixture.h"

#include "app/Ardelux40App.h"
#include "app/MenuResources.h"
#include "app/WindowPosition.h"
#include "foundation/Log.h"

#include "link/Serial.h"
#include "platform/Paths.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"

#include <algorithm>
#include <fstream>
#include <pty.h>
#include <regex>

using namespace main_ids;
using namespace menu_ids;

namespace {

// A part that is not found ranks behind every found one, so a missing line on the left of an
// EXPECT_LT makes the order check fail.
size_t Position(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    return at == std::string::npos ? SIZE_MAX : at;
}

// The positions of the language popup's checked entries.
std::vector<int> CheckedLanguages(ui::Menu* bar) {
    // Positions count from 0 in the popup, so the language chosen with kFirstLanguage + 1 shows up
    // here as 1. Returning all checked entries lets a test notice a second check mark left behind
    // by a switch.
    std::vector<int> checked;
    ui::Menu* languages = bar->GetSubMenu(0);
    for (int i = 0; i < languages->GetMenuItemCount(); ++i)
        if (languages->GetMenuState(i, ui::MF_BYPOSITION) & ui::MF_CHECKED) checked.push_back(i);
    return checked;
}

// A stand-in "xdg-open" first in PATH while it lives: it notes the address or file it is given and ends with
// the exit code last chosen.
class StandInOpener {
public:
    // PATH is copied in the initialiser, before the body replaces it, and must be set, since a
    // string cannot be built from a null pointer. The folder has to be writable and outlive this
    // object.
    explicit StandInOpener(const std::filesystem::path& folder)
        : m_bin(folder / "bin"), m_asked(folder / "asked"), m_path(std::getenv("PATH")) {
        // Only the folder is made here. The script appears with the first ExitWith, so call that
        // before anything is opened; until then the PATH search goes on to the folders behind this
        // one.
        std::filesystem::create_directories(m_bin);
        // The folder goes in front of the old PATH instead of replacing it, because the script
        // itself still needs the system's programs and any later lookup must keep working.
        setenv("PATH", (m_bin.string() + ":" + m_path).c_str(), 1);
    }
    ~StandInOpener() { setenv("PATH", m_path.c_str(), 1); }
    void ExitWith(int code) {
        // ExitWith(3) gives a script that writes its first argument and a line end to the "asked"
        // file and then ends with 3. The note is written before the exit, so a failing opener
        // still tells what it was given.
        ax::ReplaceFile(m_bin / "xdg-open", "#!/bin/sh\necho \"$1\" > " + m_asked.string() + "\nexit " +
                                                std::to_string(code) + "\n");
        // A PATH search takes executable files only, and a newly written file need not be one.
        std::filesystem::permissions(m_bin / "xdg-open", std::filesystem::perms::owner_all);
        // Dropping the old note makes Asked() speak only of runs since this call; without it a
        // case in which nothing ran would show the previous case's address.
        std::filesystem::remove(m_asked);
    }
    // What it was given, a line; empty when it did not run.
    std::string Asked() const { return ax::ReadWholeFile(m_asked).value_or(""); }

private:
    // The folder put in front of PATH, and the file beside it in which the script notes its
    // argument.
    std::filesystem::path m_bin, m_asked;
    // PATH as it stood before the constructor changed it.
    std::string m_path;
};

} // namespace

// The catalogue thread is held before Start(), so the first checks see the set-up chain working
// while that thread is still stuck. Once it is released, its calls and the log lines are compared
// in order.
TEST_F(MainWindowTest, StartsInItsOrderAndClosesWithItsTwoLines) {
    services.HoldCatalogue();
    Start();
    // The catalogue thread, started first, does not hold up the rest of the set-up chain.
    EXPECT_TRUE(services.Called("CreateDataFolders"));
    // Shows that the hold is effective: without this, the check above could pass merely because
    // the catalogue had already finished.
    EXPECT_FALSE(services.Called("LoadFamilyCatalogue"));
    services.ReleaseCatalogue();
    WaitForWorkers();
    // The two calls left out belong to the folder set-up and the port listing. What remains must
    // be exactly the catalogue's four calls in their order, so an added service call fails here as
    // well.
    std::vector<std::string> catalogue;
    for (const auto& c : services.Calls())
        if (c != "CreateDataFolders" && c != "EnumerateEquipmentPorts") catalogue.push_back(c);
    EXPECT_EQ(catalogue, (std::vector<std::string>{"LoadFamilyCatalogue", "GetMorvenResources MORVEN",
                                                   "GetFamilyUsbIds", "StartupVersionCheck"}));

    // The log: the banner first, then the set-up chain's lines in their order.
    const std::string log = Log();
    // Only the text after the first arrow and the part in the version's brackets may vary. The
    // counts are exact: 63 stars above, a tab and eleven spaces before the name, 63 stars below,
    // with CR LF line ends.
    const std::regex banner(
        R"(^10 : 0<-->[^\r]+\r\n\*{63}\r\n\t {11}Ardelux4 Started Version 4\.32\([^\r\n]*\)\r\n\*{63}<-->)");
    EXPECT_TRUE(std::regex_search(log, banner)) << log;
    const char* order[] = {
        "Ardelux4 Started Version 4.32(", "b_flash flag is set to true",
        "CallTh_Flash() method start",    "Worker thread created to check for available ports",
        "CloseTh_Flash() Start",          "CloseTh_Flash() end"};
    // Neighbours are compared in pairs, so the six lines need not be adjacent: other threads may
    // write between them.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(Position(log, order[i - 1]), Position(log, order[i])) << order[i];

    // Settings written at start, the pages with their titles, the port list, the icon and the menu.
    const std::wstring client = Client();
    EXPECT_NE(client.find(L"<Version>4.32</Version>"), std::wstring::npos);
    // The pages already exist at start but stay hidden; they are found by their titles, and a
    // wrong title fails as an invalid window.
    for (const wchar_t* title :
         {L"Automatic", L"Boot", L"Manual", L"Resource", L"Advanced utilities", L"Profile"}) {
        ui::Window page = ui::FindWindow(title);
        ASSERT_TRUE(page.IsValid()) << ax::WideToUtf8(title);
        EXPECT_FALSE(page.IsWindowVisible());
    }
    ui::ComboBox ports = dlg.Item<ui::ComboBox>(kPortList);
    ASSERT_EQ(ports.GetCount(), 2);
    EXPECT_EQ(ports.GetLBText(0), L"USB/RS232");
    EXPECT_EQ(ports.GetLBText(1), L"Ethernet");
    EXPECT_EQ(ports.GetCurSel(), 0);
    EXPECT_TRUE(drv.Tray().shown);
    EXPECT_EQ(drv.Tray().tip, L"Ardelux4");
    // With nothing detected the automatic update is disabled, while detecting and running a QSX
    // file need no equipment and stay usable.
    EXPECT_EQ(dlg.GetDlgItemText(kStatusLine), L"");
    EXPECT_FALSE(dlg.GetDlgItem(kAutomaticUpdate).IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(kDetect).IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(kRunQsxFile).IsWindowEnabled());
    EXPECT_EQ(dlg.GetDlgItemText(kDetect), Text(175));
    EXPECT_EQ(dlg.GetSystemMenu()->GetMenuString(kSysAbout, ui::MF_BYCOMMAND), L"&About Ardelux4...");
    EXPECT_TRUE(dlg.GetSystemMenu()->GetMenuState(kSysMaximizeGreyed, ui::MF_BYCOMMAND) & ui::MF_GRAYED);

    // Enter and Esc do nothing; the close writes its two lines and ends the modal run.
    drv.PressKey(dlg, ui::VK_ESCAPE);
    // Both keys would normally end a modal dialog through its default or cancel button; the window
    // must still be there afterwards.
    drv.PressKey(dlg, ui::VK_RETURN);
    EXPECT_TRUE(dlg.IsWindowVisible());
    drv.Close(dlg);
    // Waits for the modal run to end, so the log read next already holds the lines of the close.
    EXPECT_EQ(running.get(), ui::IDCANCEL);
    const std::string closed = Log();
    EXPECT_LT(Position(closed, "<--------->EXITING ARDELUX<-------->"),
              Position(closed, "b_flash flag is set to false"));
}

// Client.xml is written before Start() with an old version, an empty language, an empty FTP mode
// and one empty timeout, to show which gaps start-up fills and which values it keeps.
TEST_F(MainWindowTest, EmptyLanguageBecomesEnglishAndAnEmptyFtpModeIsFilledInPlace) {
    std::filesystem::create_directories(DataFolder());
    // The byte order mark of UTF-16 little endian. The text appended after it is stored in that
    // form, even though its XML declaration names utf-8.
    std::string bytes = "\xFF\xFE";
    ax::AppendUtf16Le(bytes,
                      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client>\n<Others><Language></Language>"
                      L"<Version>4.20</Version><FtpMode></FtpMode><StartUp/><LastLaunch/>"
                      L"</Others>\n<XON><TimeOut>5</TimeOut></XON><ACK><TimeOut></TimeOut></ACK>\n"
                      L"<KorvanLogo><Logo/></KorvanLogo></Client>\n");
    ax::ReplaceFile(DataFolder() / "Client.xml", bytes);
    Start();
    const std::wstring client = Client();
    EXPECT_NE(client.find(L"<Language>English</Language>"), std::wstring::npos);
    EXPECT_NE(client.find(L"<Version>4.32</Version>"), std::wstring::npos);
    EXPECT_NE(client.find(L"<FtpMode>Active</FtpMode>"), std::wstring::npos);
    // The first and the last match are the same one, so the empty element was filled and no second
    // one was added.
    EXPECT_EQ(client.find(L"<FtpMode>"), client.rfind(L"<FtpMode>"));
    // The file's timeout is in seconds and the variable in milliseconds: 5 becomes 5000. The empty
    // ACK timeout falls back to 15000.
    EXPECT_EQ(g_nXonTimeout, 5000);
    EXPECT_EQ(g_nAckTimeout, 15000);
    EXPECT_EQ(CheckedLanguages(MainMenu()), std::vector<int>{0});
}

// Switches to Castellano, compares the menu and the window with that language's texts, then
// switches back. The expected texts are asked for after the switch, so they follow the language in
// use.
TEST_F(MainWindowTest, LanguageSwitchChangesEveryTextAndMovesTheCheckMark) {
    Start();
    WaitForWorkers();
    ui::Menu* bar = MainMenu();
    ASSERT_NE(bar, nullptr);
    // The list names two languages: the other 23 entries are gone.
    ASSERT_EQ(bar->GetSubMenu(0)->GetMenuItemCount(), 2);
    EXPECT_EQ(bar->GetMenuString(kFirstLanguage + 1, ui::MF_BYCOMMAND), L"Castellano");
    EXPECT_EQ(CheckedLanguages(bar), std::vector<int>{0});
    // Kept to prove that the text really changes, which comparing with Text(175) alone would not
    // show, and that it comes back at the end.
    const std::wstring englishDetect = dlg.GetDlgItemText(kDetect);

    drv.ChooseMenu(dlg, kFirstLanguage + 1);
    EXPECT_NE(Client().find(L"<Language>Castellano</Language>"), std::wstring::npos);
    EXPECT_NE(Log().find("Castellano Language Selected"), std::string::npos);
    EXPECT_EQ(CheckedLanguages(bar), std::vector<int>{1});
    // Each pair is a popup's position in the menu bar and the number of its text. Popups are
    // looked up by position, the entries below by command id.
    EXPECT_NE(dlg.GetDlgItemText(kDetect), englishDetect);
    // Every text of the menu and the window now comes from the Castellano table.
    const std::pair<int, int> popups[] = {{0, 97}, {1, 553}, {2, 98}};
    for (auto [position, text] : popups)
        EXPECT_EQ(bar->GetMenuString(position, ui::MF_BYPOSITION), Text(text));
    const std::pair<int, int> entries[] = {
        {kStartAtStartup, 181}, {kServiceLogin, 369}, {kCheckSoftwareUpdates, 242},
        {kEmailLog, 554},       {kManual, 102},       {kAboutUs, 103}};
    for (auto [id, text] : entries)
        EXPECT_EQ(bar->GetMenuString(id, ui::MF_BYCOMMAND), Text(text)) << id;
    // This entry is compared with a fixed English text, unlike its neighbours: it does not change
    // with the language.
    EXPECT_EQ(bar->GetMenuString(kFtpPassiveMode, ui::MF_BYCOMMAND), L"Enable FTP Passive Mode");
    const std::pair<int, int> controls[] = {
        {kAutomaticUpdate, 25},    {kManualUpdate, 26}, {kRunQsxFile, 464},    {kResourceUpdate, 27},
        {kAdvancedUtilities, 503}, {kDetect, 175},      {kDetailsCaption, 19}, {kDetectionCaption, 0},
        {kSelectPortCaption, 174}, {kModelCaption, 20}, {kSerialCaption, 21},  {kVersionCaption, 23}};
    for (auto [id, text] : controls)
        EXPECT_EQ(dlg.GetDlgItemText(id), Text(text)) << id;
    // The port caption gets its colon from the code, not from the text table, so a plain
    // comparison with Text(22) would fail.
    EXPECT_EQ(dlg.GetDlgItemText(kPortCaption), Text(22) + L":");
    EXPECT_EQ(dlg.GetDlgItem(kDetect).GetTipText(), Text(407));
    // The update buttons were disabled (nothing detected): they stay so, "Run QSX file" stays usable.
    EXPECT_FALSE(dlg.GetDlgItem(kAutomaticUpdate).IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(kManualUpdate).IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(kRunQsxFile).IsWindowEnabled());

    // The way back must restore the texts too, and move the check mark instead of adding one.
    drv.ChooseMenu(dlg, kFirstLanguage);
    EXPECT_EQ(CheckedLanguages(bar), std::vector<int>{0});
    EXPECT_EQ(dlg.GetDlgItemText(kDetect), englishDetect);
}

// Each entry is a toggle: the first choice sets it, the second clears it. The check mark, the
// setting and, for the start-up entry, the autostart file have to agree after a choice.
TEST_F(MainWindowTest, OptionsSwitchesFollowClientXml) {
    Start();
    WaitForWorkers();
    ui::Menu* bar = MainMenu();
    EXPECT_FALSE(bar->GetMenuState(kStartAtStartup, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    drv.ChooseMenu(dlg, kStartAtStartup);
    EXPECT_TRUE(bar->GetMenuState(kStartAtStartup, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    EXPECT_NE(Client().find(L"<StartUp>True</StartUp>"), std::wstring::npos);
    // The autostart file lies in the test's own temporary folder, so the user's real autostart
    // entries are not touched.
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "config" / "autostart" / "Ardelux4.desktop"));
    drv.ChooseMenu(dlg, kStartAtStartup);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "config" / "autostart" / "Ardelux4.desktop"));

    drv.ChooseMenu(dlg, kFtpPassiveMode);
    EXPECT_NE(Client().find(L"<FtpMode>Passive</FtpMode>"), std::wstring::npos);
    // The check marks survive a language change (they are read again from Client.xml).
    drv.ChooseMenu(dlg, kFirstLanguage + 1);
    EXPECT_TRUE(bar->GetMenuState(kFtpPassiveMode, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    // Clearing writes "Active" rather than an empty value, the same word that start-up fills in
    // for an empty mode.
    drv.ChooseMenu(dlg, kFtpPassiveMode);
    EXPECT_NE(Client().find(L"<FtpMode>Active</FtpMode>"), std::wstring::npos);
    EXPECT_FALSE(bar->GetMenuState(kFtpPassiveMode, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
}

TEST_F(MainWindowTest, TrayMenuSwitchesTheLogOffAndOn) {
    Start();
    WaitForWorkers();
    // Sends the tray icon's right click and returns the menu as it was shown for that click. Its
    // flags therefore describe the state before the given choice takes effect: the call that
    // chooses kLogOff still shows the log as on.
    const auto rightClick = [&](int choice) {
        drv.AnswerNextPopupMenu(choice);
        drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_RBUTTONDOWN); });
        drv.Pump();
        return drv.PopupMenus().back();
    };
    // The log entries sit one level down, in a popup of the tray menu, so only the submenus are
    // searched.
    const auto stateOf = [](const std::vector<ui::Menu::Entry>& menu, int id) {
        for (const auto& e : menu)
            if (e.popup)
                for (const auto& sub : e.popup->GetEntries())
                    if (sub.id == id) return sub.flags;
        // All bits are set for an entry that is missing, so an EXPECT_FALSE on a flag fails
        // instead of passing unnoticed.
        return 0xFFFFFFFFu;
    };
    auto shown = rightClick(kLogOff);
    // The entry for the present state is greyed: On while the log is on, Off while it is off.
    EXPECT_TRUE(stateOf(shown, kLogOn) & ui::MF_GRAYED);
    EXPECT_FALSE(stateOf(shown, kLogOff) & ui::MF_GRAYED);
    ASSERT_TRUE(drv.WaitFor([&] { return !g_bLogOn; }));
    // Written while the log is off, so it must leave no trace; the line telling that the log went
    // off is the last thing to arrive.
    WriteLog(L"not written");
    std::string log = Log();
    EXPECT_NE(log.rfind("Log File is OFF<-->"), std::string::npos);
    EXPECT_EQ(log.find("not written"), std::string::npos);

    shown = rightClick(kLogOn);
    EXPECT_FALSE(stateOf(shown, kLogOn) & ui::MF_GRAYED);
    EXPECT_TRUE(stateOf(shown, kLogOff) & ui::MF_GRAYED);
    // The search for the ON line starts at the last OFF line, so an earlier one cannot satisfy it.
    // While no OFF line is found, the search starts at the end of range and finds nothing.
    ASSERT_TRUE(drv.WaitFor([&] {
        log = Log();
        return log.find("Log File is ON<-->", log.rfind("Log File is OFF")) != std::string::npos;
    }));
    EXPECT_TRUE(g_bLogOn);
    EXPECT_EQ(shown.front().text, Text(98));

    // The answer is queued before the message is sent, since the popup menu asks for its choice
    // while that message is handled.
    drv.AnswerNextPopupMenu(kLogOpen);
    drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_RBUTTONDOWN); });
    ASSERT_TRUE(drv.WaitFor(
        [&] { return services.Called("OpenTextEditor " + DataFolder().string() + "/Log/Day.log"); }));
}

TEST_F(MainWindowTest, HiddenStartLivesInTheTrayUntilADoubleClick) {
    // Has to be set before Start(), because the window decides while starting whether to hide.
    g_bStartHidden = true;
    Start();
    drv.AdvanceTime(std::chrono::milliseconds(100));
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(g_bHiddenInTray, 1);
    // The tip tells how to come back from the moment the window hides, before any pointer move over the icon.
    EXPECT_EQ(drv.Tray().tip, Text(495));
    // Moving the pointer over the icon sets the tip again according to the state: text 495 while
    // hidden, the program's name while shown. Both states are tried.
    drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_MOUSEMOVE); });
    EXPECT_EQ(drv.Tray().tip, Text(495));
    drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_LBUTTONDBLCLK); });
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(g_bHiddenInTray, 0);
    EXPECT_EQ(drv.Tray().tip, L"Ardelux4");
    drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_MOUSEMOVE); });
    EXPECT_EQ(drv.Tray().tip, L"Ardelux4");
}

// The two refusals come in a fixed order: first the missing port, then the missing family. The
// handlers are called directly because the buttons are disabled while nothing is detected.
TEST_F(MainWindowTest, UpdateButtonsRefuseWithoutAPortOrAFamily) {
    Start();
    WaitForWorkers();
    const std::string before = Log();
    drv.Run([&] { dlg.OnAutomaticUpdate(); });
    drv.Run([&] { dlg.OnManualUpdate(); });
    auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Both buttons give the same box, and the log stays unchanged: this refusal comes before
    // anything is written.
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, Text(466));
        EXPECT_EQ(box.caption, Text(99));
        // The icon bits are masked out and compared as a whole, so another icon that shares a bit
        // with the error icon would not pass.
        EXPECT_EQ(box.flags & ui::MB_ICONMASK, unsigned(ui::MB_ICONERROR));
    }
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(dlg.Item<ui::ComboBox>(kPortList).GetCurSel(), 0);

    // Entry 1 is "Ethernet", which gets past the port check. Now the missing family stops the
    // update, and this time the log tells it.
    drv.Select(dlg.GetDlgItem(kPortList), 1);
    drv.Run([&] { dlg.OnAutomaticUpdate(); });
    boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes.back().text, Text(142));
    EXPECT_NE(Log().find("Wrong family ID found"), std::string::npos);
    // A refused update must not have reached the service that checks for available versions.
    EXPECT_FALSE(services.Called("AvailabilityCheck"));
}

TEST_F(MainWindowTest, ModeButtonsReopenTheSerialPortOnlyForASerialEquipment) {
    Start();
    WaitForWorkers();
    int master = -1, slave = -1;
    char name[256] = {};
    // A pseudo terminal stands for the equipment's port, so the serial code opens a real device
    // without any hardware. Both ends stay open until the test is done.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Entry 0, "USB/RS232", would be refused as no port before the equipment is looked at.
    drv.Select(dlg.GetDlgItem(kPortList), 1);
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"TALISKA";
        r.E_FamilyName = L"TALISKA";
        r.E_ComPort = ax::AnsiToWide(name);
        r.BaudRate = 57600;
    });
    drv.Run([&] { dlg.OnAutomaticUpdate(); });
    ASSERT_TRUE(drv.WaitFor([&] { return services.Called("AvailabilityCheck"); }));
    EXPECT_TRUE(g_SerialPort.IsOpen());
    // The record says 57600, but the port is opened at 115200: SerialBaudRate raises just that
    // rate and a missing one, as the table in a later test shows.
    EXPECT_EQ(g_SerialPort.GetBaudRate(), 115200);
    EXPECT_NE(Log().find("Automatic Update window invoked from main window"), std::string::npos);
    // Closed by hand so that the next part can tell whether the manual update opened it again.
    g_SerialPort.Close();

    // An Ethernet equipment: the serial port is left alone.
    settings.UpdateEquipment([](EquipmentRecord& r) {
        // The serial port's name stays in the record; adding the address and its port is enough to
        // make the equipment count as Ethernet.
        r.E_TelnetIP = L"10.0.0.5";
        r.TelnetPort = 2222;
    });
    drv.Run([&] { dlg.OnManualUpdate(); });
    ASSERT_TRUE(drv.WaitFor([&] { return services.Called("StolenCheck"); }));
    EXPECT_FALSE(g_SerialPort.IsOpen());
    EXPECT_TRUE(dlg.m_bManualMode);
    EXPECT_TRUE(dlg.m_manualPage.IsWindowVisible());
    ::close(slave);
    ::close(master);
}

// The place travels with the user in both directions: from the main window to a page, and from the
// page, once moved, back to the main window.
TEST_F(MainWindowTest, PageSwitchKeepsTheWindowPosition) {
    Start();
    WaitForWorkers();
    const ui::Rect size = dlg.GetWindowRect();
    // The negative top shows that the sign survives the way through the text "120,-5" and back
    // into numbers.
    drv.Run([&] { dlg.MoveWindow(120, -5, size.Width(), size.Height()); });
    drv.Click(dlg.GetDlgItem(kResourceUpdate));
    EXPECT_EQ(g_strWindowPos.Get(), L"120,-5");
    EXPECT_FALSE(dlg.IsWindowVisible());
    ASSERT_TRUE(dlg.m_resourcePage.IsWindowVisible());
    EXPECT_EQ(dlg.m_resourcePage.GetWindowRect().left, 120);
    EXPECT_EQ(dlg.m_resourcePage.GetWindowRect().top, -5);
    EXPECT_NE(Log().find("Resource Update window invoked from main window"), std::string::npos);

    // The page moves, then hands the screen back: the main window comes back at the page's place.
    const ui::Rect page = dlg.m_resourcePage.GetWindowRect();
    drv.Run([&] { dlg.m_resourcePage.MoveWindow(300, 40, page.Width(), page.Height()); });
    drv.Click(dlg.m_resourcePage.GetDlgItem(kPendingPageBack));
    EXPECT_FALSE(dlg.m_resourcePage.IsWindowVisible());
    ASSERT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWindowRect().left, 300);
    EXPECT_EQ(dlg.GetWindowRect().top, 40);
    // Only the place is taken over from the page; the main window keeps its own width.
    EXPECT_EQ(dlg.GetWindowRect().Width(), size.Width());

    drv.Click(dlg.GetDlgItem(kRunQsxFile));
    EXPECT_TRUE(dlg.m_profilePage.IsWindowVisible());
    // The QSX file runs on the profile page, which must not leave the window in manual mode.
    EXPECT_FALSE(dlg.m_bManualMode);
}

// The record is changed behind the window's back and read at the next showing. Then the same
// showing is repeated with the re-detect flag set, which clears the record and starts a new port
// listing.
TEST_F(MainWindowTest, ShowingTheWindowShowsTheDetectedEquipment) {
    Start();
    WaitForWorkers();
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.E_Name = L"ORVEX 3";
        r.E_FamilyName = L"ORVEX BOX";
        r.E_Version = L"2.10";
        r.E_SerialNo = L"123456";
        r.E_TelnetIP = L"192.168.1.20";
        r.TelnetPort = 2222;
    });
    ShowAgain();
    // An equipment with an address shows it as address and port in brackets, under another
    // caption, and moves the port list to "Ethernet".
    EXPECT_EQ(dlg.GetDlgItemText(kPortCaption), L"Ip Address:");
    EXPECT_EQ(dlg.GetDlgItemText(kPortValue), L"192.168.1.20(2222)");
    EXPECT_EQ(dlg.GetDlgItemText(kModelValue), L"ORVEX 3");
    EXPECT_EQ(dlg.GetDlgItemText(kSerialValue), L"123456");
    EXPECT_EQ(dlg.Item<ui::ComboBox>(kPortList).GetCurSel(), 1);
    EXPECT_TRUE(dlg.GetDlgItem(kAutomaticUpdate).IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(kResourceUpdate).IsWindowEnabled());

    // An update page handed the screen back after an update: the equipment is forgotten, and the ports are
    // listed again behind the window, which the user sees at once.
    g_bRedetectOnShow = true;
    // Start-up has listed the ports already, so a plain "was it called" would be true from the
    // outset; only a growing count proves a new listing.
    const auto listings = [&] {
        const auto calls = services.Calls();
        return std::count(calls.begin(), calls.end(), "EnumerateEquipmentPorts");
    };
    const auto before = listings();
    ShowAgain();
    // The flag works for one showing: it is cleared when used, otherwise every later showing would
    // forget the equipment again.
    EXPECT_FALSE(g_bRedetectOnShow);
    EXPECT_EQ(settings.Equipment().E_Name, L"");
    EXPECT_EQ(dlg.GetDlgItemText(kModelValue), L"");
    EXPECT_FALSE(dlg.GetDlgItem(kAutomaticUpdate).IsWindowEnabled());
    // The new listing is awaited first and the end of its worker after that, so the Detect button
    // is checked when the listing is really over.
    ASSERT_TRUE(drv.WaitFor([&] { return listings() > before; }));
    WaitForWorkers();
    EXPECT_EQ(services.m_portListingsOnUiThread, 0);
    EXPECT_TRUE(dlg.GetDlgItem(kDetect).IsWindowEnabled());
}

// The port label follows the link the port list shows, in each language: an address while an Ethernet
// equipment is shown, a port once an update's re-detection has forgotten it and the list shows "USB/RS232".
TEST_F(MainWindowTest, RedetectionPutsThePortLabelBackWithThePortList) {
    Start();
    WaitForWorkers();
    // Both languages run in one window, so the second round also starts from the state that the
    // first re-detection left.
    for (int language : {0, 1}) {
        drv.ChooseMenu(dlg, kFirstLanguage + language);
        settings.UpdateEquipment([](EquipmentRecord& r) {
            r.E_Name = L"MORVEN-8";
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = 2222;
        });
        ShowAgain();
        EXPECT_EQ(dlg.GetDlgItemText(kPortCaption), L"Ip Address:") << language;
        g_bRedetectOnShow = true;
        ShowAgain();
        WaitForWorkers();
        const auto ports = dlg.Item<ui::ComboBox>(kPortList);
        // Asserted first, because the label is only expected to name a port while the list really
        // shows the serial entry.
        ASSERT_EQ(ports.GetLBText(ports.GetCurSel()), L"USB/RS232") << language;
        EXPECT_EQ(dlg.GetDlgItemText(kPortCaption), Text(22) + L":") << language;
    }
}

TEST_F(MainWindowTest, CloseDuringADetectionEndsWithinTheBound) {
    Start();
    WaitForWorkers();
    // The close must come while the detection is under way, so the test waits until its service
    // call has been recorded.
    drv.Click(dlg.GetDlgItem(kDetect));
    ASSERT_TRUE(drv.WaitFor([&] { return services.Called("Call_DetectMethod"); }));
    // A second press while it runs starts nothing.
    drv.Run([&] { dlg.OnDetect(); });
    const auto started = std::chrono::steady_clock::now();
    drv.Close(dlg);
    EXPECT_EQ(running.get(), ui::IDCANCEL);
    // Two seconds are added to the bound for the closing work itself and a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, kCloseBound + std::chrono::seconds(2));
    int detections = 0;
    // A true comparison adds one. Exactly one detection shows that the second press was ignored.
    for (const auto& c : services.Calls())
        detections += c == "Call_DetectMethod";
    EXPECT_EQ(detections, 1);
    // The reminder check must not be reached by a detection that the close has cut short.
    EXPECT_FALSE(services.Called("CheckReminderFile"));
}

TEST_F(MainWindowTest, CloseAsksWhileTheProgramDownloadRuns) {
    Start();
    WaitForWorkers();
    // Only the flag is set; no download runs. The close decides by this flag alone whether to ask.
    g_bSoftwareDownloadRunning = true;
    const std::string before = Log();
    drv.AnswerNextBox(ui::IDNO);
    drv.Close(dlg);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // A refused close leaves the log untouched, so the exit line must not be written before the
    // answer is known.
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(drv.Boxes().back().text, Text(427));
    EXPECT_EQ(drv.Boxes().back().caption, Text(101));
    drv.AnswerNextBox(ui::IDYES);
    drv.Close(dlg);
    EXPECT_EQ(running.get(), ui::IDCANCEL);
    // The abort is logged before the exit line.
    EXPECT_LT(Position(Log(), "Ardelux4 latest software download aborted"),
              Position(Log(), "<--------->EXITING ARDELUX<-------->"));
}

// The first choice gets no message from the dialog and must send nothing; the second gets one and
// must send precisely that.
TEST_F(MainWindowTest, EmailLogSendsOnlyWhatTheDialogGave) {
    Start();
    WaitForWorkers();
    // The mode is given a text of its own, so that a send with the mode in place of the user's
    // message would be seen as "SendLogByEmail Detect".
    g_strMode = L"Detect";
    drv.ChooseMenu(dlg, kEmailLog);
    EXPECT_TRUE(services.Called("RunEmailDialog"));
    // A worker still running might send later, so it counts as a failure just as a recorded call
    // does.
    EXPECT_FALSE(WorkerThread::RunningCount() > 0 || services.Called("SendLogByEmail Detect"));
    services.m_emailMessage = L"It fails";
    drv.ChooseMenu(dlg, kEmailLog);
    ASSERT_TRUE(drv.WaitFor([&] { return services.Called("SendLogByEmail It fails"); }));
}

// The manual of the language opens through the desktop's opener; when that fails, a box says so and names
// the file.
TEST_F(MainWindowTest, HelpManualOpensTheLanguagesManualOrSaysItCouldNot) {
    Start();
    WaitForWorkers();
    StandInOpener opener(tmp.path());
    const std::wstring english = g_strProgramFolder.Get() + L"/Help/Ardelux4_eng.pdf";
    struct Case {
        int exitCode;
        const char* language;
        std::wstring manual;
    };
    // The file's ending follows the language: _spa for Castellano, _eng for English. The second
    // case lets the opener fail, which must give a box naming the very file that was tried.
    const Case cases[] = {{0, "Castellano", g_strProgramFolder.Get() + L"/Help/Ardelux4_spa.pdf"},
                          {3, "English", english}}; // 3: no viewer for the file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        opener.ExitWith(c.exitCode);
        // The language is set in the settings, not through the menu, so the manual has to be
        // chosen from the setting at the moment of the click.
        g_pXmlGlobalObj->SetClientValue(L"Others", ax::Utf8ToWideLossy(c.language), L"Language");
        const size_t before = drv.Boxes().size();
        drv.ChooseMenu(dlg, kManual);
        WaitForWorkers();
        // The line end comes from the script's echo and is not part of the path passed on.
        EXPECT_EQ(opener.Asked(), ax::WideToUtf8(c.manual) + "\n");
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), before + (c.exitCode ? 1 : 0));
        if (c.exitCode) {
            EXPECT_EQ(boxes.back().text, Text(604) + L"\n" + c.manual);
        }
    }
}

// The tray's News entry opens the news page in the browser. When no browser can open it, or the address is
// refused, a box says so and names the address, and the log tells which.
TEST_F(MainWindowTest, TrayNewsOpensThePageOrSaysItCouldNot) {
    Start();
    WaitForWorkers();
    StandInOpener opener(tmp.path());
    struct Case {
        std::wstring page;
        int exitCode; // 3: no browser found
        const char* logged;
    };
    // Three outcomes: opened, no browser, and refused. In the refused case the exit code plays no
    // part, since the opener must not run at all.
    const Case cases[] = {{L"https://news.example/a?b=1", 0, nullptr},
                          {L"https://news.example/a?b=1", 3, "No browser could open the web page : "},
                          {L"file:///etc/passwd", 0, "Not a web address; the page is not opened"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(c.page) + " " + std::to_string(c.exitCode));
        opener.ExitWith(c.exitCode);
        g_pXmlGlobalObj->SetClientValue(L"Others", c.page, L"korvan_weburl");
        const size_t before = drv.Boxes().size();
        // The search for the log line starts at this length, so a line left by an earlier case
        // cannot be taken for this one's.
        const size_t logged = Log().size();
        drv.ChooseMenu(dlg, kTrayNews);
        WaitForWorkers();
        // The addresses in the table that do not begin with "https:" are expected to be refused;
        // for them Asked() must be empty.
        const bool refused = c.page.rfind(L"https:", 0) != 0;
        EXPECT_EQ(opener.Asked(), refused ? "" : ax::WideToUtf8(c.page) + "\n");
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), before + (c.logged ? 1 : 0));
        if (c.logged) {
            // Both failures show the same box with the address; only the log line tells them
            // apart.
            EXPECT_EQ(boxes.back().text, Text(640) + L"\n" + c.page);
            EXPECT_NE(Log().find(c.logged, logged), std::string::npos);
        }
    }
}

// The tray's exit ends the process with code 0 and does not go through the window's close, so the
// close's exit line is missing from the log.
TEST_F(MainWindowTest, TrayExitEndsTheProcessWithoutTheCloseSequence) {
    Start();
    WaitForWorkers();
    EXPECT_EQ(ExitFromTray(), 0);
    EXPECT_EQ(Log().find("EXITING ARDELUX"), std::string::npos);
}

TEST_F(MainWindowTest, TrayExitSettlesTheOpenTextsFirstAndACancelKeepsTheProgram) {
    Start();
    WaitForWorkers();
    // Two open texts: the one opened last is asked first; the older one is not asked after a Cancel.
    std::vector<std::string> asked;
    bool olderKept = false, newerKept = true;
    // The callback's answer is whether the exit may go on: a text that is kept returns false and
    // stops it. The comma operator notes the question first and then gives the answer. The order
    // of declaration matters, as the newer one has to be registered last.
    ax::ui::UnsavedWork older([&] { return asked.push_back("older"), !olderKept; }),
        newer([&] { return asked.push_back("newer"), !newerKept; });
    // Chosen as a plain menu command, because the program has to survive this attempt and is
    // examined afterwards.
    drv.ChooseMenu(dlg, kTrayExit);
    EXPECT_EQ(asked, std::vector<std::string>{"newer"});
    EXPECT_TRUE(dlg.IsValid() && dlg.IsWindowVisible());
    EXPECT_TRUE(drv.Tray().shown);

    // Now the newer text lets go, so the question passes on to the older one, which lets go as
    // well, and the process ends.
    newerKept = false;
    asked.clear();
    EXPECT_EQ(ExitFromTray(), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"newer", "older"}));
}

TEST_F(MainWindowTest, CloseSettlesTheOpenTextsFirstAndACancelKeepsTheProgram) {
    Start();
    WaitForWorkers();
    bool kept = true;
    int asked = 0;
    // Counts the questions and answers false while the text is kept, which stops the close.
    ax::ui::UnsavedWork text([&] { return ++asked, !kept; });
    drv.Close(dlg);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(Log().find("EXITING ARDELUX"), std::string::npos);

    kept = false;
    drv.Close(dlg);
    // The second close asks afresh: the earlier Cancel is not remembered.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(dlg.IsEnded());
}

// Neither the dialog nor the worker below says anything about the exit; they must be found by it
// all the same. Both ways out are tried in two languages, and the save dialog's overwrite question
// is checked with the same texts.
TEST_F(MainWindowTest, EveryWayOutAsksADialogAndAWorkerMadeWithNoCodeForTheEnd) {
    // Set for the whole process, so it is taken back with a null pointer at the end of the test.
    ax::ui::SetLayerTexts(LayerTextInLanguage);
    Start();
    WaitForWorkers();
    const std::filesystem::path existing = tmp.path() / "kept.txt";
    std::ofstream(existing) << "kept";
    for (int language : {0, 1}) {
        drv.ChooseMenu(dlg, kFirstLanguage + language);
        SCOPED_TRACE(ax::WideToUtf8(Text(74)));
        // A dialog with a field and a worker thread, made here: each stands in the register of work by what it is.
        ui::Dialog made(383);
        auto run = drv.StartModal(made);
        drv.Type(made.GetDlgItem(1020), L"Rooftop west");
        for (bool trayExit : {true, false}) {
            // Yes means staying here, unlike in the download question, where Yes lets the close go
            // on. The typed text must still be there afterwards.
            drv.AnswerNextBox(ui::IDYES); // stays
            if (trayExit)
                EXPECT_EQ(ExitFromTray(std::chrono::seconds(1)), -1);
            else
                drv.Close(dlg);
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_EQ(drv.Boxes().back().text, Text(696));
            EXPECT_EQ(drv.Boxes().back().caption, Text(74));
            EXPECT_EQ(made.GetDlgItemText(1020), L"Rooftop west");
        }
        // Declared before the worker, so it outlives the thread that reads it by reference.
        std::atomic<bool> release{false};
        WorkerThread worker;
        worker.Start([&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        const size_t boxes = drv.Boxes().size();
        // The value -1 stands for a program that has not ended within the second allowed.
        EXPECT_EQ(ExitFromTray(std::chrono::seconds(1)), -1);
        ASSERT_EQ(drv.Boxes().size(), boxes + 1); // the worker, newest, tells to wait; the dialog is not asked
        EXPECT_EQ(drv.Boxes().back().text, Text(345));
        EXPECT_EQ(drv.Boxes().back().caption, Text(101));
        // Must come before Join(), which would otherwise wait for a loop that has no other way to
        // end.
        release = true;
        worker.Join();
        drv.Run([&] { made.EndDialog(ui::IDCANCEL); }); // the dialog has no code of its own for its buttons
        // The modal run has to be over before the dialog goes out of scope at the end of this
        // round.
        run.get();

        // The save dialog's own question in the same language.
        drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(existing)});
        // The answers are used up in order: the first dialog picks the existing file, the box
        // declines to replace it, and the dialog that comes back is cancelled, hence IDCANCEL.
        drv.AnswerNextBox(ui::IDNO);
        drv.AnswerNextFileDialog(std::nullopt);
        drv.Run([] { EXPECT_EQ(ui::FileDialog(false, L"txt").DoModal(), ui::IDCANCEL); });
        // The question names the file without its folder.
        EXPECT_EQ(drv.Boxes().back().text, L"kept.txt " + Text(552));
        EXPECT_EQ(drv.Boxes().back().caption, Text(697));
    }
    ax::ui::SetLayerTexts(nullptr);
}

TEST(MainWindowParts, FamilyOfAPort) {
    struct Case {
        const wchar_t* list;
        const wchar_t* port;
        const wchar_t* family;
    };
    // The port must match in full and in case, so "com4" finds nothing. In the last row the empty
    // entry between the two commas ends the search, which is why COM7 has no family there although
    // it is listed.
    const Case cases[] = {
        {L"COM4(Morven),COM7(RS232)", L"COM4", L"Morven"}, {L"COM4(Morven),COM7(RS232)", L"COM7", L"RS232"},
        {L"COM4(Morven),COM7(RS232)", L"com4", L""},       {L"", L"COM4", L""},
        {L"ttyUSB0(MORVEN)", L"ttyUSB0", L"MORVEN"},       {L"COM4(Morven),,COM7(RS232)", L"COM7", L""},
    };
    // The lookup reads only the global port list, so the window object need not be created on
    // screen.
    CArdelux40Dlg windowless;
    for (const Case& c : cases) {
        g_strPortList = c.list;
        EXPECT_EQ(windowless.GetFamilyPort(c.port), c.family) << ax::WideToUtf8(c.list);
    }
    // The list is global; emptied here so that it does not reach the next test.
    g_strPortList = L"";
}

TEST(MainWindowParts, LogoSizeBaudRateAndWindowPosition) {
    // The second flag keeps the proportions at a height of 35: 400 x 100 gives 400 * 35 / 100 =
    // 140 wide. It wins when both flags are set. The first flag alone gives 200 x 35, and with
    // neither the picture keeps its size.
    EXPECT_EQ(ax::app::LogoDisplaySize({400, 100}, false, true), (ui::Size{140, 35}));
    EXPECT_EQ(ax::app::LogoDisplaySize({400, 100}, true, false), (ui::Size{200, 35}));
    EXPECT_EQ(ax::app::LogoDisplaySize({400, 100}, false, false), (ui::Size{400, 100}));
    EXPECT_EQ(ax::app::LogoDisplaySize({400, 100}, true, true), (ui::Size{140, 35}));
    // 100 * 35 / 30 is 116.67, so the width is rounded to the nearest pixel, not cut.
    EXPECT_EQ(ax::app::LogoDisplaySize({100, 30}, false, true), (ui::Size{117, 35}));
    // 57600 and a missing rate (0) become 115200; 230400 and 9600 are used as recorded.
    for (auto [recorded, used] : {std::pair{57600, 115200}, {230400, 230400}, {9600, 9600}, {0, 115200}})
        EXPECT_EQ(SerialBaudRate(recorded), used);
    EXPECT_EQ(FormatWindowPos({120, -5}), L"120,-5");
    // Blanks around the numbers are accepted. A part that is no number counts as 0 without
    // spoiling the other: "x,7" gives 0 and 7.
    EXPECT_EQ(ParseWindowPos(L" 120 , -5"), (ui::Point{120, -5}));
    EXPECT_EQ(ParseWindowPos(L"x,7"), (ui::Point{0, 7}));
    EXPECT_EQ(ParseWindowPos(L""), (ui::Point{0, 0}));
}

TEST_F(MainWindowTest, TheCustomerLogoIsAPictureFileShownAtItsSize) {
    // A PNG of 400 x 100 pixels in the Image folder beside the program, shown 35 pixels high in proportion.
    const auto image = std::filesystem::path(ARDELUX_BIN) / "Image";
    std::filesystem::create_directories(image);
    // The first 24 bytes of a PNG: signature, then length and name of the header chunk, then width
    // (0x190 = 400) and height (0x64 = 100). The length is given explicitly because the text holds
    // zero bytes, at which the string would otherwise end.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x90\0\0\0\x64", 24);
    // Zero bytes follow instead of picture data, so the size can only come from the header.
    ASSERT_TRUE(ax::ReplaceFile(image / "main_window_test_logo.png", png + std::string(16, '\0')));
    std::filesystem::create_directories(DataFolder());
    std::string client = "\xFF\xFE";
    // Logo_Proportion is what selects the scaled size: 400 x 100 becomes 140 x 35.
    ax::AppendUtf16Le(client,
                      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client>\n<Others><Language>English"
                      L"</Language></Others>\n<KorvanLogo><Logo>main_window_test_logo.png</Logo>"
                      L"<Logo_Proportion>True</Logo_Proportion></KorvanLogo></Client>\n");
    ax::ReplaceFile(DataFolder() / "Client.xml", client);
    Start();
    ui::Picture logo = dlg.Item<ui::Picture>(kLogo);
    EXPECT_EQ(logo.GetImageFile(), g_strProgramFolder.Get() + L"/Image/main_window_test_logo.png");
    EXPECT_EQ(logo.GetImageSize(), (ui::Size{140, 35}));
}

// Minimising leads to the same state as a hidden start: the flag is 1 and the tip tells how to
// come back. A double click on the icon undoes both.
TEST_F(MainWindowTest, MinimisingHidesTheWindowInTheTray) {
    Start();
    drv.Minimize(dlg);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(g_bHiddenInTray, 1);
    EXPECT_EQ(drv.Tray().tip, Text(495));
    drv.Run([&] { dlg.SendMessage(kTrayMessage, 0, ui::WM_LBUTTONDBLCLK); });
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(g_bHiddenInTray, 0);
    EXPECT_EQ(drv.Tray().tip, L"Ardelux4");
}
