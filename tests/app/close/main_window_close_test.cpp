// The main window closed and destroyed while its detection thread waits on a serial port that never answers.
// The sanitizer build runs this too: a thread that reached the destroyed window would be reported there.
#include "app/MainWindowFixture.h"

#include "app/EquipmentIdentification.h"
#include "link/Serial.h"

#include <pty.h>

using namespace main_ids;

namespace {

// Real identification on one RS-232 port, counting the enumerations.
class SilentPortServices : public MainWindowServices {
public:
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        ++enumerations;
        g_strPortList = port + L"(RS232)";
        window.DetectedPortCount = 1;
        const std::shared_ptr<CComboBox> ports = g_PortCombo.Get();
        ports->ResetContent();
        for (const std::wstring& entry : {std::wstring(L"USB/RS232"), port, std::wstring(L"Ethernet")})
            ports->AddString(entry);
        ports->SetCurSel(0);
    }
    bool Call_DetectMethod(CArdelux40Dlg& window) override { return ::Call_DetectMethod(window); }

    std::wstring port;
    std::atomic<int> enumerations{0};
};

class MainWindowClose : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        silentPort.port = ax::AnsiToWide(name);
    }
    void TearDown() override {
        g_SerialPort.Close();
        ::close(slave);
        ::close(master);
        MainWindowTest::TearDown();
    }

    int master = -1, slave = -1; // nothing reads or answers on the master side
    SilentPortServices silentPort;
};

} // namespace

TEST_F(MainWindowClose, DuringADetectionOnASilentPortNothingOutlivesTheWindowOrTouchesItAfterTheClose) {
    auto window = std::make_unique<CArdelux40Dlg>();
    window->SetServices(&silentPort);
    std::thread splashCloser = SplashCloser();
    std::future<int> run = drv.StartModal(*window);
    splashCloser.join();
    ASSERT_TRUE(drv.WaitFor([&] { return window->IsValid() && window->IsWindowVisible(); }));
    WaitForWorkers();

    drv.SelectText(window->GetDlgItem(kPortList), silentPort.port);
    drv.Click(window->GetDlgItem(kDetect));
    // The subfamily question is under way: its XON wait lasts seconds on this port.
    ASSERT_TRUE(drv.WaitFor([&] { return Log().find("Type : RS232") != std::string::npos; }));
    const int enumerations = silentPort.enumerations;
    drv.Close(*window);
    EXPECT_EQ(run.get(), ui::IDCANCEL);
    window.reset();

    EXPECT_EQ(WorkerThread::RunningCount(), 0);
    EXPECT_TRUE(drv.Boxes().empty());
    EXPECT_EQ(silentPort.enumerations, enumerations);
    const std::string log = Log();
    const size_t exiting = log.find("<--------->EXITING ARDELUX<-------->");
    ASSERT_NE(exiting, std::string::npos);
    EXPECT_EQ(log.find("Result for the command *?NAM", exiting), std::string::npos) << log.substr(exiting);
    EXPECT_EQ(log.find("Close the Flashing thread", exiting), std::string::npos) << log.substr(exiting);
}

// "Check Software Updates" forgets the running check to start another; the close still waits for both.
TEST(WorkerThreadSlot, WaitsAlsoForTheThreadsItForgot) {
    ui::headless::Driver drv;
    std::atomic<bool> releaseFirst{false}, releaseSecond{false};
    const auto heldBy = [](std::atomic<bool>& release) {
        return [&release] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
    };
    WorkerThread slot;
    ASSERT_TRUE(slot.Start(heldBy(releaseFirst)));
    slot.Forget();
    ASSERT_TRUE(slot.Start(heldBy(releaseSecond)));
    releaseSecond = true;
    EXPECT_FALSE(slot.Wait(std::chrono::milliseconds(200)));
    releaseFirst = true;
    slot.Join();
    EXPECT_EQ(WorkerThread::RunningCount(), 0);
}
