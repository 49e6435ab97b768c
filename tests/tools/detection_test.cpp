// The Advanced utilities window's own detection against the simulator: on a pseudo-terminal through its
// Detect button, with the server's family record and firmware reminder, and over TCP through the Ethernet
// dialog.
#include "HostFixture.h"

#include "app/TelnetDlg.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "servers/ServletDouble.h"

using namespace host_ids;

namespace {

// The family record in the form the server sends it, as name=value pairs. Its fname and fbaud are
// what the first test expects back in the equipment record. It is pasted into a JSON string
// unescaped, so it must hold no quote or backslash.
const char kZentroFamily[] =
    "fname=TALISKA&fid=10&fbaud=19200&fcname=*?NA&fcver=*?VE&fceid=*?ID&fformat=BINARY&fcmdtype=0"
    "&frecovery=Recovery&fpatch=";

// Adds a servlet double to the host fixture. The double is a member, so it outlives TearDown and
// can still answer while the base class shuts the windows down.
class HostDetectionTest : public HostTest {
protected:
    void TearDown() override {
        // The base goes first, and only then are the ports closed. The bound, both ports and the
        // default port number are shared by the whole process, so a value left by one test would
        // reach the next.
        HostTest::TearDown();
        QzToolsGui::SetDetectionEndBound(std::chrono::seconds(60));
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        TelnetDlg::SetDefaultPort(2222);
    }
    void Servlets(const std::string& equipmentReply) {
        // Builds the double's table of request paths and replies. `equipmentReply` goes between
        // the quotes as it is, so it can only be plain text; a reply that is an object needs its
        // own table, as in the silent server's test.
        servlet = std::make_unique<ServletDouble>(
            tmp.path(), std::string(R"({"/servlet/Family": ")") + kZentroFamily +
                            R"(", "/servlet/Equipment": ")" + equipmentReply + "\"}");
        UseProgramFolder(servlet->BaseUrl());
    }
    // Chooses `entry` in the host's port list, presses Detect and waits until the detection has ended.
    void Detect(const std::wstring& entry) {
        drv.SelectText(HostItem(kPortList), entry);
        drv.Click(HostItem(kDetect));
        // A failed ASSERT leaves only this helper, not the test that called it, so that test's own
        // checks still run afterwards.
        ASSERT_TRUE(drv.WaitFor([this] { return !host->IsDetecting(); }, std::chrono::seconds(90)));
    }
    std::wstring EquipmentLabel() { return HostItem(kEquipment).GetWindowText(); }

    std::unique_ptr<ServletDouble> servlet;
};

} // namespace

TEST_F(HostDetectionTest, Rs232InstrumentIsIdentifiedWithTheServersRecordAndItsFirmwareReminder) {
    Servlets("AVAILABLE");
    ShowHost();
    Instrument("zentro.profile", L"RS232");
    Detect(hostServices.port);

    // The baud rate and family name expected here come from the server's record, while the port is
    // the one chosen in the list.
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_Name, L"ZENTRO-5 QSX");
    EXPECT_EQ(r.E_FamilyName, L"TALISKA");
    EXPECT_EQ(r.E_ComPort, hostServices.port);
    EXPECT_EQ(r.BaudRate, 19200);
    EXPECT_EQ(CArdelux40Dlg::CommonFlag.load(), 0);
    // The reminder check's word replaces the name in both status labels.
    EXPECT_EQ(EquipmentLabel(), Text(163));
    EXPECT_EQ(dlg.GetDlgItemText(main_ids::kPleaseWait), Text(163));
    EXPECT_TRUE(host->IsWindowEnabled());
    EXPECT_TRUE(drv.Boxes().empty());
    const std::string sent = sim->GetTranscript().FromPc();
    // "*?NA" is itself the start of "*?NAM", so the longer command has to be ruled out explicitly;
    // finding the short one would prove nothing.
    EXPECT_EQ(sent.find("*?NAM"), std::string::npos) << "the subfamily is asked with \"*?NA\" only: " << sent;
    const std::string log = Log();
    EXPECT_NE(log.find("*?NA result for Sub Family Name : ZENTRO-5 QSX"), std::string::npos);
    EXPECT_NE(log.find("-------CommonEquipment_Detection() end 1----------"), std::string::npos);
    EXPECT_NE(log.find("Latest version found for the equipment while checking for Reminder"), std::string::npos);
    EXPECT_EQ(log.find("4321"), std::string::npos) << "the access code stays out of the log";
}

TEST_F(HostDetectionTest, InstrumentInBootModeIsAFailureWithoutTheBootQuestion) {
    Servlets("AVAILABLE");
    ShowHost();
    Instrument("zentro_boot.profile", L"TALISKA");
    Detect(hostServices.port);

    const auto boxes = drv.Boxes();
    // Exactly one box: the failure message. A question about boot mode would have been a second.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(365));
    EXPECT_EQ(boxes[0].caption, Text(99));
    EXPECT_EQ(settings.Equipment().E_Name, L"");
    EXPECT_EQ(EquipmentLabel(), L"");
    // The flag is back at 0 after a failure just as after a success.
    EXPECT_EQ(CArdelux40Dlg::CommonFlag.load(), 0);
    EXPECT_NE(Log().find("--------CommonEquipment_Detection() end 0----------"), std::string::npos);
    EXPECT_FALSE(dlg.m_bootPage.IsWindowVisible());
}

TEST_F(HostDetectionTest, SearchWithoutEquipmentTellsSoAndListsOnlyTheFixedEntries) {
    // No double is started here. The address names port 1 of this machine, where a request is
    // refused at once unless something listens there.
    UseProgramFolder("http://127.0.0.1:1");
    ShowHost();
    Detect(L"USB/RS232");

    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(69) + L"\n" + Text(76));
    EXPECT_EQ(boxes[0].caption, Text(101));
    // No instrument was simulated, so the search has no serial port to add between the two fixed
    // entries.
    EXPECT_EQ(Entries(HostItem(kPortList)), (std::vector<std::wstring>{L"USB/RS232", L"Ethernet"}));
    EXPECT_EQ(EquipmentLabel(), L"");
    EXPECT_EQ(g_strMode.Get(), L"");
    EXPECT_NE(Log().find("No KORVAN equipment connected to the PC"), std::string::npos);
}

TEST_F(HostDetectionTest, EquipmentReportedStolenClosesTheProgram) {
    Servlets("STOLEN_USER");
    ShowHost();
    Instrument("zentro.profile", L"RS232");
    drv.SelectText(HostItem(kPortList), hostServices.port);
    drv.Click(HostItem(kDetect));
    // The Detect helper is not used, because this detection ends with the program closing: the
    // test waits for the program's own run to finish instead of asking the host window.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    bool stolenBox = false;
    // Looks through all the boxes rather than expecting one, so other messages on the way out do
    // not fail the test.
    for (const auto& box : drv.Boxes())
        stolenBox = stolenBox || (box.text == Text(95) && box.caption == L"KORVAN");
    EXPECT_TRUE(stolenBox);
    EXPECT_NE(Log().find("Advanced utilities exited"), std::string::npos);
}

TEST_F(HostDetectionTest, ADetectionThatCannotReplaceTheRunningOneSaysSo) {
    // The reminder check of the first detection waits for a server that never answers.
    servlet = std::make_unique<ServletDouble>(tmp.path(), std::string(R"({"/servlet/Family": ")") + kZentroFamily +
                                                              R"(", "/servlet/Equipment": {"silent": true}})");
    UseProgramFolder(servlet->BaseUrl());
    ShowHost();
    Instrument("zentro.profile", L"RS232");
    // Shortens the wait for the running detection, so that the second press gives up after 200 ms
    // instead of 60 s. TearDown restores the bound.
    QzToolsGui::SetDetectionEndBound(std::chrono::milliseconds(200));
    drv.SelectText(HostItem(kPortList), hostServices.port);
    drv.Click(HostItem(kDetect));
    // Once the double has recorded the Equipment request, the first detection is held by a reply
    // that does not come. Only then is the second press certain to meet a detection still running.
    ASSERT_TRUE(drv.WaitFor([this] {
        for (const std::string& request : servlet->Requests())
            if (request.find("/servlet/Equipment") != std::string::npos) return true;
        return false;
    }));
    drv.Click(HostItem(kDetect));
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(609));
    EXPECT_EQ(boxes[0].caption, Text(99));
    EXPECT_NE(Log().find("The previous detection has not ended; the new one was not started"), std::string::npos);
    // The first detection must still end by itself despite the silent server, and the test waits
    // for it so that teardown does not begin in the middle of it.
    ASSERT_TRUE(drv.WaitFor([this] { return !host->IsDetecting(); }, std::chrono::seconds(90)));
}

TEST_F(HostDetectionTest, DetectIsRefusedWhileTheTerminalRuns) {
    ShowHost();
    g_bTerminalBusy = true;
    drv.SelectText(HostItem(kPortList), L"USB/RS232");
    drv.Click(HostItem(kDetect));
    // Cleared before the checks, because a failed ASSERT returns from the test and would leave the
    // global flag set for the tests after it.
    g_bTerminalBusy = false;
    EXPECT_FALSE(host->IsDetecting());
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(276));
    // The refusal comes before the detection logs its start.
    EXPECT_EQ(Log().find("Detection of models started"), std::string::npos);
}

TEST_F(HostDetectionTest, EthernetDetectionIdentifiesOverTcpAndFetchesTheResourceKinds) {
    UseProgramFolder("http://127.0.0.1:1");
    sim::Options options;
    options.profile = sim::Profile::Parse(
        "family = MORVEN\ncommand_type = 2\nname = MORVEN-9\nserial = 40123\nversion = 1.02.3\nid = "
        "70.C0000000.1F\naccess = *12345\n");
    // Port 0 lets the system pick a free port. The dialog's default port is then set to the one
    // picked, which must happen before the dialog opens.
    sim = sim::Simulator::OnTcp(options, 0);
    TelnetDlg::SetDefaultPort(sim->Port());
    // Shortens the waits on the socket during detection; the 5000 set after the join ends this, as
    // TearDown does not touch the timeout.
    g_TelnetSocket.SetReceiveTimeout(1000);
    ShowHost();
    drv.SelectText(HostItem(kPortList), L"Ethernet");
    // The click does not return while the Ethernet dialog it opens is up, so it gets a thread of
    // its own and this one fills in the dialog.
    std::thread press([this] { drv.Click(HostItem(kDetect)); });
    // A visible window is not enough: its message loop must also be running before the address and
    // the button are used.
    ASSERT_TRUE(
        drv.WaitFor([this] { return drv.FindDialog(353).IsWindowVisible() && drv.Backend().LoopRunning(); }));
    const ui::Window telnet = drv.FindDialog(353);
    drv.SetAddress(telnet.GetDlgItem(3872), 127, 0, 0, 1);
    drv.Click(telnet.GetDlgItem(3857));
    // The press returns once the dialog and the detection behind it are done, so the record can be
    // read without a further wait.
    press.join();
    g_TelnetSocket.SetReceiveTimeout(5000);

    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_Name, L"MORVEN-9");
    EXPECT_EQ(r.E_TelnetIP, L"127.0.0.1");
    EXPECT_EQ(hostServices.morvenResources, L"MORVEN");
    EXPECT_FALSE(host->IsDetecting());
    EXPECT_EQ(g_strMode.Get(), L"");
}
