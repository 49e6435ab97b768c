// "Detect" with "Ethernet" chosen in the main window: the Ethernet dialog against the simulator on TCP, then
// the labels and buttons the outcome asks for.
#include "app/MainWindowFixture.h"
#include "app/TelnetDlg.h"
#include "link/TelnetSocket.h"
#include "simulator/Simulator.h"

#include <thread>

using namespace main_ids;

namespace {

// The recording services with the real Ethernet dialog.
class EthernetServices : public RecordingServices {
public:
    // Blocks the Detect handler in the real dialog's modal loop until the dialog ends. The call is
    // noted first, so the record keeps its order among the handler's other calls.
    void RunEthernetDialog(CArdelux40Dlg&) override {
        Note("RunEthernetDialog");
        TelnetDlg dialog(nullptr);
        dialog.DoModal();
    }
    void CheckFirmwareReminder(CArdelux40Dlg&) override { Note("CheckFirmwareReminder"); }
};

// The Telnet socket, the default port and the environment belong to the whole process, so SetUp
// puts them in a known state and TearDown sets them again for the tests that run afterwards.
class EthernetMainWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The installation's server is never reached: requests go to a closed local port.
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            setenv(proxy, "http://127.0.0.1:9", 1);
        g_TelnetSocket.Close();
        // Shorter than the 5000 that TearDown sets, so an attempt left without an answer gives up
        // sooner.
        g_TelnetSocket.SetReceiveTimeout(1000);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            unsetenv(proxy);
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        TelnetDlg::SetDefaultPort(2222);
    }

    // Asks for port 0, so the system picks a free one, and then makes that port the dialog's
    // default. The dialog hides its port field, so this is how it finds the simulator; call this
    // before the dialog opens.
    std::unique_ptr<sim::Simulator> Instrument(const std::string& profile) {
        sim::Options options;
        options.profile = sim::Profile::Parse(profile);
        auto instrument = sim::Simulator::OnTcp(options, 0);
        TelnetDlg::SetDefaultPort(instrument->Port());
        return instrument;
    }
    // Chooses "Ethernet", presses Detect and waits for the Ethernet dialog's modal loop; the returned thread
    // ends when the Detect handler has.
    std::thread PressDetectOnEthernet() {
        drv.SelectText(dlg.GetDlgItem(kPortList), L"Ethernet");
        // The click does not return while the modal loop runs, so it needs a thread of its own;
        // the test's thread stays free to work the dialog. The caller must end the dialog and
        // join, because destroying a joinable std::thread terminates the program.
        std::thread press([this] { drv.Click(dlg.GetDlgItem(kDetect)); });
        // Waits for the running loop as well as for the visible window, so that later input meets
        // a dialog that is already handling events.
        EXPECT_TRUE(drv.WaitFor(
            [this] { return drv.FindDialog(353).IsWindowVisible() && drv.Backend().LoopRunning(); }));
        return press;
    }
    bool Enabled(int id) { return dlg.GetDlgItem(id).IsWindowEnabled(); }

    EthernetServices ethernet;
};

// One simulated instrument and what the main window must make of it. The last member is the full
// text of the recorded call, not just a family name.
struct Shown {
    const char* profile;
    const wchar_t *model, *version, *serial;
    const char* morvenResourcesOf;
};

} // namespace

TEST_F(EthernetMainWindow, DetectOverEthernetFillsTheLabelsFromTheRecord) {
    // The labels show a shortened version: 2.05.1 becomes 2.05 and 1.02.3 becomes 1.02. The first
    // profile says TALISKA, yet the resources are asked for TALISKA-II.
    const Shown cases[] = {
        {"family = TALISKA\ncommand_type = 1\nname = KOVI\nserial = 123\nversion = 2.05.1\nid = "
         "20.8000C003.1A2\n",
         L"KOVI", L"2.05", L"123", "GetMorvenResources TALISKA-II"},
        {"family = MORVEN\ncommand_type = 2\nname = MORVEN-9\nserial = 40123\nversion = 1.02.3\nid = "
         "70.C0000000.1F\n",
         L"MORVEN-9", L"1.02", L"40123", "GetMorvenResources MORVEN"},
    };
    // The window is started once for both cases, so the second also proves that the labels of the
    // first are replaced.
    Start(&ethernet);
    WaitForWorkers();
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.profile);
        auto instrument = Instrument(c.profile);
        std::thread press = PressDetectOnEthernet();
        const ui::Window telnet = drv.FindDialog(353);
        drv.SetAddress(telnet.GetDlgItem(3872), 127, 0, 0, 1);
        drv.Click(telnet.GetDlgItem(3857));
        // After the join the Detect handler has finished, so the labels and buttons can be read
        // without waiting. The firmware reminder is waited for separately below.
        press.join();
        EXPECT_EQ(dlg.GetDlgItemText(kPortCaption), L"Ip Address:");
        EXPECT_EQ(dlg.GetDlgItemText(kModelValue), c.model);
        EXPECT_EQ(dlg.GetDlgItemText(kVersionValue), c.version);
        EXPECT_EQ(dlg.GetDlgItemText(kSerialValue), c.serial);
        EXPECT_EQ(dlg.GetDlgItemText(kPortValue), L"127.0.0.1(" + std::to_wstring(instrument->Port()) + L")");
        for (int id : {kAutomaticUpdate, kManualUpdate, kResourceUpdate})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_TRUE(ethernet.Called(c.morvenResourcesOf));
        EXPECT_TRUE(drv.WaitFor([&] { return ethernet.Called("CheckFirmwareReminder"); }));
        // The handler has used up the dialog's outcome: the log holds SUCCESS, while the mode is
        // empty again for the next detection.
        EXPECT_EQ(g_strMode.Get(), L"");
        EXPECT_NE(Log().find("Exit TELNET Dialog ->SUCCESS"), std::string::npos);
        WaitForWorkers();
    }
    EXPECT_FALSE(ethernet.Called("Call_DetectMethod"));
}

// Cancelled with no Ethernet link recorded: the ports are enumerated again; the update buttons stay off.
TEST_F(EthernetMainWindow, CancelledDialogDisablesTheUpdatesAndEnumeratesAgain) {
    Start(&ethernet);
    WaitForWorkers();
    std::thread press = PressDetectOnEthernet();
    drv.Click(drv.FindDialog(353).GetDlgItem(3858));
    press.join();
    WaitForWorkers();
    EXPECT_FALSE(Enabled(kAutomaticUpdate));
    EXPECT_FALSE(Enabled(kManualUpdate));
    EXPECT_TRUE(Enabled(kResourceUpdate));
    const auto calls = ethernet.Calls();
    // One enumeration belongs to the start-up and the other to the cancelled dialog.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnumerateEquipmentPorts"), 2);
    EXPECT_NE(Log().find("Invoking TELNET Dialog"), std::string::npos);
    EXPECT_NE(Log().find("Exit TELNET Dialog ->"), std::string::npos);
    EXPECT_FALSE(ethernet.Called("CheckFirmwareReminder"));
}

// Cancelled while the attempt waits for its last answer: the attempt's address is not kept, so the ports are
// enumerated again as after any cancelled dialog.
TEST_F(EthernetMainWindow, CancelDuringTheLastQueryEnumeratesAgain) {
    Start(&ethernet);
    WaitForWorkers();
    auto instrument = Instrument("family = MORVEN\ncommand_type = 2\nname = MORVEN-9\nserial = 40123\n"
                                 "version = 1.02.3\nid = 70.C0000000.1F\n");
    // The simulator takes the serial number query but sends no answer, which holds the attempt at
    // its last step until Cancel.
    instrument->AddFault(sim::Fault::Parse("noxoff@cmd=*?EQUIPMENT SN"));
    std::thread press = PressDetectOnEthernet();
    const ui::Window telnet = drv.FindDialog(353);
    drv.SetAddress(telnet.GetDlgItem(3872), 127, 0, 0, 1);
    drv.Click(telnet.GetDlgItem(3857));
    // Cancelling before the query has arrived would test an earlier stage, so the transcript is
    // watched for it first.
    EXPECT_TRUE(drv.WaitFor(
        [&] { return instrument->GetTranscript().FromPc().find("*?EQUIPMENT SN") != std::string::npos; }));
    drv.Click(telnet.GetDlgItem(3858));
    press.join();
    WaitForWorkers();
    const auto calls = ethernet.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnumerateEquipmentPorts"), 2);
    EXPECT_EQ(g_pXmlGlobalObj->Equipment().E_TelnetIP, L"");
    EXPECT_EQ(dlg.GetDlgItemText(kModelValue), L"");
    EXPECT_FALSE(Enabled(kAutomaticUpdate));
}
