/*
 * Drives the main window's server-backed entries through a test driver and checks the message
 * boxes, dialogs, log lines and flags that result. Each test first starts the window with the
 * services attached and lets the workers of that start finish. Where a reply is needed, a local
 * servlet double answers by path with a fixed text, and UseServer then turns the program folder to
 * a copy that names the double. That order matters, because the folder is a global which running
 * workers could still be reading.
 */
#include "MainWindowFixture.h"

#include "app/MenuResources.h"
#include "app/ServerServices.h"
#include "platform/Paths.h"
#include "servers/ServletDouble.h"

#include <fstream>

using namespace main_ids;
using namespace menu_ids;

namespace {

// Points the program folder at a copy with its own Server.xml naming the double.
void UseServer(const std::filesystem::path& program, const std::string& location) {
    namespace fs = std::filesystem;
    fs::create_directories(program);
    // The whole program folder is switched, not just Server.xml, so the language files have to
    // come along.
    fs::copy(fs::path(ARDELUX_BIN) / "Language", program / "Language", fs::copy_options::recursive);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // global points to its folder.
    std::ofstream(program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<3>FamilyCheck</3><8>VersionCheck</"
           "8><9>TechnicianLogin</9>\n"
           "</Server>\n";
    g_strProgramFolder = ax::FromPath(program);
}

} // namespace

class ServerServicesTest : public MainWindowTest {
protected:
    // Built on the base fixture's window, which is constructed before this member and destroyed
    // after it.
    ServerServices server{dlg};
};

TEST_F(ServerServicesTest, MenuVersionCheckReportsAnUpToDateProgram) {
    Start(&server);
    WaitForWorkers();
    ServletDouble servlet(tmp.path(), R"({"/servlet/VersionCheck": "SOFTWARE_UPTODATE"})");
    UseServer(tmp.path() / "program", servlet.BaseUrl());
    // Held boxes stay open until AnswerBox, so the text and caption can be checked while the
    // program is still waiting for the answer.
    drv.HoldBoxes(true);
    drv.ChooseMenu(dlg, kCheckSoftwareUpdates);
    ASSERT_TRUE(drv.WaitForBox());
    EXPECT_EQ(drv.Boxes().back().text, Text(7));
    EXPECT_EQ(drv.Boxes().back().caption, Text(101));
    drv.AnswerBox(ui::IDOK);
    // The log is read only after the workers have finished, so the line cannot be missed by
    // looking too early.
    WaitForWorkers();
    EXPECT_NE(Log().find("AX4 software available is upto date"), std::string::npos);
}

TEST_F(ServerServicesTest, StolenEquipmentClosesTheProgramFromTheManualPage) {
    Start(&server);
    WaitForWorkers();
    ServletDouble servlet(tmp.path(), R"({"/servlet/FamilyCheck": "STOLEN_USER"})");
    UseServer(tmp.path() / "program", servlet.BaseUrl());
    // Fills in the equipment's identity before the update is asked for; the STOLEN_USER reply is
    // then reported with the Manual page as the box's owner.
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.E_Name = L"TALISKA";
        r.E_FamilyName = L"TALISKA";
        r.E_SerialNo = L"1234";
        r.E_Version = L"1.20";
        r.E_TelnetIP = L"10.0.0.5";
        r.TelnetPort = 2222;
    });
    drv.Select(dlg.GetDlgItem(kPortList), 1);
    drv.HoldBoxes(true);
    drv.Run([&] { dlg.OnManualUpdate(); });
    ASSERT_TRUE(drv.WaitForBox());
    EXPECT_TRUE(dlg.m_bStolen);
    EXPECT_EQ(drv.Boxes().back().owner, L"Manual");
    EXPECT_EQ(drv.Boxes().back().text, Text(95));
    EXPECT_EQ(drv.Boxes().back().caption, L"KORVAN");
    drv.AnswerBox(ui::IDOK);
    // The window closes through its normal close.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(running.get(), ui::IDCANCEL);
    EXPECT_NE(Log().find("<--------->EXITING ARDELUX<-------->"), std::string::npos);
    EXPECT_FALSE(dlg.m_manualPage.IsWindowVisible());
}

TEST_F(ServerServicesTest, LoginEntryLogsInWithItsCheckMarkAndOutAfterAsking) {
    Start(&server);
    WaitForWorkers();
    ServletDouble servlet(tmp.path(), R"({"/servlet/TechnicianLogin": "USER_AVAILABLE"})");
    UseServer(tmp.path() / "program", servlet.BaseUrl());
    // The flag is a global and could carry over from another test, so the logged-out state is set
    // explicitly.
    g_bServiceUser = false;
    // Choosing this entry does not return while the login dialog is open, so it gets its own
    // thread and the test thread is free to fill in the dialog.
    std::thread choose([&] { drv.ChooseMenu(dlg, kServiceLogin); });
    // Visible alone is not enough: the dialog's loop must also be running before input is sent to
    // it.
    ASSERT_TRUE(
        drv.WaitFor([&] { return drv.FindDialog(363).IsWindowVisible() && drv.Backend().LoopRunning(); }));
    const ui::Window login = drv.FindDialog(363);
    drv.Type(login.GetDlgItem(1020), L"tech");
    drv.Type(login.GetDlgItem(1077), L"pw");
    drv.Click(login.GetDlgItem(3867));
    // Returns once the click has ended the dialog and the menu command has finished, so the flag
    // and the check mark are final below.
    choose.join();
    EXPECT_TRUE(g_bServiceUser);
    EXPECT_TRUE(dlg.GetMenu()->GetMenuState(kServiceLogin, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
    // Chosen again, it logs the technician out after asking.
    drv.AnswerNextBox(ui::IDYES);
    drv.ChooseMenu(dlg, kServiceLogin);
    EXPECT_FALSE(g_bServiceUser);
    EXPECT_FALSE(dlg.GetMenu()->GetMenuState(kServiceLogin, ui::MF_BYCOMMAND) & ui::MF_CHECKED);
}

TEST_F(ServerServicesTest, ANewerProgramOpensTheUpdateWindowOverTheMainWindow) {
    Start(&server);
    WaitForWorkers();
    drv.Run([&] {
        // The reply is handed over directly, so no servlet is needed, and it must be there before
        // the timer fires.
        server.SetLatestSoftwareReply(L"https://server.example/Ardelux4Setup.exe");
        server.StartSoftwareUpdateTimer();
    });
    // The driver's clock is moved by hand, so the timer comes due without a real wait.
    drv.AdvanceTime(std::chrono::milliseconds(100));
    ASSERT_TRUE(drv.WaitFor([&] { return drv.FindDialog(277).IsWindowVisible(); }));
    EXPECT_EQ(drv.FindDialog(277).GetDlgItemText(3933), Text(32));
}

// The e-mail dialog is not built yet: its entry says so, and no mail thread starts.
TEST_F(ServerServicesTest, EmailLogEntrySaysItComesLater) {
    Start(&server);
    WaitForWorkers();
    drv.ChooseMenu(dlg, kEmailLog);
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, Text(605));
    EXPECT_EQ(drv.Boxes().back().caption, Text(101));
    // With the start's workers already finished, a count of 0 means that the menu entry left no
    // thread running.
    EXPECT_EQ(WorkerThread::RunningCount(), 0);
}
