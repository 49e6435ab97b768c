// The terminal page: how received bytes become shown lines, and whole sessions with the simulator on a
// pseudo-terminal and over TCP (exchange, pause, stop, the peer going away, the output's limit).
#include "HostFixture.h"

#include "app/TelnetDlg.h"
#include "detect/SysfsTree.h"
#include "link/TelnetSocket.h"
#include "tools/TabControl.h"
#include "tools/Terminal.h"
#include "tools/TerminalLine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace terminal_ids;

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
    TerminalLineBuilder builder;
    std::vector<std::string> lines;
    for (char c : bytes)
        if (builder.Add(c)) lines.push_back(builder.Take());
    if (!builder.Empty()) lines.push_back(builder.Take() + "<pending>");
    return lines;
}

TEST(TerminalLines, EachLineEndXonAndTheLengthLimitEndALine) {
    const std::string full(1022, 'y');
    struct Case {
        const char* name;
        std::string received;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "OK\r\n", {"OK\r\n", "\r\n"}},
        {"XON", "A\x11" "B\r", {"A\x11", "B\r\n"}},
        {"XOFF and ACK", "\x13\x06NA7\r", {"\x13\x06NA7\r\n"}},
        {"no room for LF", full + "\n", {full + "\r"}},
        {"2000 bytes", std::string(2000, 'x'), {std::string(1025, 'x'), std::string(975, 'x') + "<pending>"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.received), c.lines) << c.name;
}

TEST(TerminalLines, ControlBytesAreMadeVisible) {
    EXPECT_EQ(VisibleTerminalText(std::string("\x06\x11\x13\x15" "A\xE9", 6)), L"\u2660\u25C0\u203C\u00A7A\u00E9");
    EXPECT_EQ(VisibleTerminalText(std::string("AB\0CD", 5)), L"AB");
}

class TerminalTest : public HostTest {
protected:
    void TearDown() override {
        if (terminal && terminal->IsListening()) drv.Click(Item(kStop));
        HostTest::TearDown();
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        TelnetDlg::SetDefaultPort(2222);
    }
    // The simulator on a pty that the terminal lists as a board port.
    void SerialInstrument() {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / "zentro.profile");
        sim = sim::Simulator::OnPty(options);
        sysfs.AddBoardPort("ttyS4", sim->SlavePath());
    }
    void OpenTerminal() {
        ShowHost();
        drv.Select(host->Tabs(), kTerminalTab);
        terminal = &host->Tabs().TerminalPage();
        ASSERT_TRUE(terminal->IsWindowVisible());
    }
    ui::Window Item(int id) { return terminal->GetDlgItem(id); }
    std::wstring Output() { return Item(kOutput).GetWindowText(); }
    bool OutputHas(const std::wstring& text) {
        return drv.WaitFor([&] { return Output().find(text) != std::wstring::npos; });
    }
    void SendCommand(const std::wstring& command) {
        drv.Type(Item(kCommand), command);
        drv.Click(Item(kGo));
    }
    // Starts the terminal over TCP on the simulator through the Ethernet dialog.
    void StartOnEthernet() {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / "zentro.profile");
        sim = sim::Simulator::OnTcp(options, 0);
        TelnetDlg::SetDefaultPort(sim->Port());
        OpenTerminal();
        drv.SelectText(Item(kPortList), L"Ethernet");
        std::thread start([this] { drv.Click(Item(kStart)); });
        ASSERT_TRUE(
            drv.WaitFor([this] { return drv.FindDialog(353).IsWindowVisible() && drv.Backend().LoopRunning(); }));
        const ui::Window telnet = drv.FindDialog(353);
        drv.SetAddress(telnet.GetDlgItem(3872), 127, 0, 0, 1);
        drv.Click(telnet.GetDlgItem(3857));
        start.join();
        EXPECT_EQ(g_strMode.Get(), L"");
        ASSERT_FALSE(Item(kStart).IsWindowEnabled());
    }
    bool MenuGrayed() { return host->GetMenu()->GetMenuState(0, ui::MF_BYPOSITION) & ui::MF_GRAYED; }
    // Waits until the terminal has stopped (by Stop or by itself).
    bool Stopped() {
        return drv.WaitFor([this] { return !g_bTerminalBusy && Item(kStart).IsWindowEnabled(); });
    }

    SysfsTree sysfs{tmp.path() / "sys"};
    Terminal* terminal = nullptr;
};

TEST_F(TerminalTest, StartWithoutAPortIsRefused) {
    OpenTerminal();
    drv.Click(Item(kStart));
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(466));
    EXPECT_FALSE(MenuGrayed());
    EXPECT_FALSE(g_bTerminalBusy);
    EXPECT_NE(Log().find("Serial port not selected"), std::string::npos);
    // Go without a running terminal sends nothing and leaves the page as it was.
    drv.Click(Item(kGo));
    EXPECT_TRUE(Item(kStart).IsWindowEnabled());
    EXPECT_FALSE(g_bTerminalBusy);
}

TEST_F(TerminalTest, SerialSessionExchangesLinesWithTheInstrument) {
    SerialInstrument();
    OpenTerminal();
    const std::wstring port = ax::AnsiToWide(sim->SlavePath());
    drv.SelectText(Item(kPortList), port);
    drv.SelectText(Item(kBaudList), L"19200");
    drv.Click(Item(kStart));
    EXPECT_TRUE(g_bTerminalBusy);
    EXPECT_TRUE(MenuGrayed());
    EXPECT_FALSE(Item(kStart).IsWindowEnabled());
    // The instrument's ready XON shows as a line of its own; the settings lists lock with the first line.
    ASSERT_TRUE(OutputHas(L"\u25C0"));
    EXPECT_FALSE(Item(kPortList).IsWindowEnabled());

    // The reply arrives while the send pauses the listener: it is shown only after the pause.
    std::atomic<bool> sending{true}, shownDuringPause{false};
    std::thread watcher([&] {
        while (sending) {
            const bool shown = Output().find(L"ZENTRO-5 QSX") != std::wstring::npos;
            if (shown && !Item(kGo).IsWindowEnabled()) shownDuringPause = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    SendCommand(L"*?NA   ");
    sending = false;
    watcher.join();
    EXPECT_FALSE(shownDuringPause);
    ASSERT_TRUE(OutputHas(L"\u203C\u2660*NAZENTRO-5 QSX\r\n"));
    EXPECT_NE(sim->GetTranscript().FromPc().find("*?NA\r"), std::string::npos);
    EXPECT_NE(Log().find("Command executed in the Terminal : *?NA\r<-->"), std::string::npos);

    // A typed access code reaches the instrument but never the log.
    SendCommand(L"*4321&");
    EXPECT_TRUE(drv.WaitFor([this] { return sim->GetTranscript().FromPc().find("*4321&\r") != std::string::npos; }));
    EXPECT_EQ(Log().find("4321"), std::string::npos);

    drv.Click(Item(kStop));
    EXPECT_TRUE(Stopped());
    EXPECT_FALSE(MenuGrayed());
    EXPECT_TRUE(Item(kPortList).IsWindowEnabled());
    EXPECT_FALSE(Item(kGo).IsWindowEnabled());
    const std::string log = Log();
    EXPECT_NE(log.find("Worker thread created to listen the Serial port"), std::string::npos);
    EXPECT_NE(log.find("Stopped listening the serial port "), std::string::npos);
}

TEST_F(TerminalTest, ALongReplyIsCutIntoLinesAndAFullOutputStartsAfresh) {
    SerialInstrument();
    // 40 lines of 1000 bytes: more than the output holds.
    std::string flood;
    for (int i = 1; i <= 40; ++i) {
        char head[8];
        std::snprintf(head, sizeof head, "L%02d", i);
        flood += head + std::string(996, 'x') + "\r";
    }
    sim->AddCommand({"*FLOOD", false, [flood](sim::Session&, const sim::Request&) {
                         sim::Reply reply;
                         reply.answer = std::string(1500, 'z') + flood;
                         return reply;
                     }});
    OpenTerminal();
    drv.SelectText(Item(kPortList), ax::AnsiToWide(sim->SlavePath()));
    drv.Click(Item(kStart));
    SendCommand(L"*FLOOD");
    ASSERT_TRUE(OutputHas(L"L40"));
    const std::wstring output = Output();
    EXPECT_LE(output.size(), size_t(kOutputLimit));
    EXPECT_EQ(output.find(L"L01"), std::wstring::npos);
    EXPECT_NE(output.find(L"L39" + std::wstring(996, L'x') + L"\r\n"), std::wstring::npos);
}

// A loopback port whose listener takes no more connections: a connect there waits until it gives up.
class FullListener {
public:
    FullListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_listener, 0) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("listener");
        m_port = ntohs(address.sin_port);
        for (int& held : m_held) {
            held = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(held, reinterpret_cast<sockaddr*>(&address), size);
        }
    }
    ~FullListener() {
        for (int held : m_held) close(held);
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = socket(AF_INET, SOCK_STREAM, 0);
    int m_held[3] = {};
    int m_port = 0;
};

TEST_F(TerminalTest, TheInstrumentGoingAwayStopsTheTerminal) {
    // An equipment detected over Ethernet that is slow to take its link back when the terminal stops: the
    // terminal never shows itself stopped while the menu bar is still grayed.
    FullListener slowEquipment;
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_TelnetIP = L"127.0.0.1";
        r.TelnetPort = slowEquipment.Port();
    });
    SerialInstrument();
    OpenTerminal();
    drv.SelectText(Item(kPortList), ax::AnsiToWide(sim->SlavePath()));
    drv.Click(Item(kStart));
    ASSERT_TRUE(OutputHas(L"\u25C0"));
    sim->Stop();
    EXPECT_TRUE(Stopped());
    EXPECT_FALSE(MenuGrayed());
    EXPECT_NE(Log().find("The Terminal's serial port is no longer available"), std::string::npos);
}

TEST_F(TerminalTest, EthernetSessionExchangesLinesAndEndsWhenThePeerCloses) {
    ASSERT_NO_FATAL_FAILURE(StartOnEthernet());

    SendCommand(L"*?VE");
    ASSERT_TRUE(OutputHas(L"*VE3.10.2\r\n"));
    EXPECT_TRUE(g_bTerminalBusy);
    sim->Stop();
    EXPECT_TRUE(Stopped());
    EXPECT_FALSE(g_TelnetSocket.IsConnected());
    EXPECT_NE(Log().find("The equipment closed the Terminal's Ethernet connection"), std::string::npos);
}

TEST_F(TerminalTest, ASendFollowsWhatRunsAndOneEnterSendsOnce) {
    ASSERT_NO_FATAL_FAILURE(StartOnEthernet());
    const auto sentCount = [this](const std::string& line) {
        const std::string sent = sim->GetTranscript().FromPc();
        size_t count = 0;
        for (size_t at = sent.find(line); at != std::string::npos; at = sent.find(line, at + 1)) ++count;
        return count;
    };
    // Enter once more while the command is on its way: it is not sent again.
    drv.Type(Item(kCommand), L"*?VE");
    std::thread again([this] {
        drv.WaitFor([this] { return !Item(kGo).IsWindowEnabled(); });
        drv.PressKey(*terminal, ui::VK_RETURN);
    });
    drv.PressKey(*terminal, ui::VK_RETURN);
    again.join();
    ASSERT_TRUE(OutputHas(L"*VE3.10.2\r\n"));
    EXPECT_EQ(sentCount("*?VE\r"), 1u);
    EXPECT_TRUE(Item(kGo).IsWindowEnabled());

    // The instrument goes away while a send waits: the terminal ends up stopped, not showing Stop and Go.
    sim->AddFault(sim::Fault::Parse("silence@cmd=*?NA"));
    drv.Type(Item(kCommand), L"*?NA");
    std::thread away([this] {
        drv.WaitFor([this] { return !Item(kGo).IsWindowEnabled(); });
        sim->Stop();
    });
    drv.Click(Item(kGo));
    away.join();
    EXPECT_TRUE(Stopped());
    EXPECT_TRUE(Item(kStart).IsWindowEnabled());
    EXPECT_FALSE(Item(kStop).IsWindowEnabled());
    EXPECT_FALSE(Item(kGo).IsWindowEnabled());
    EXPECT_FALSE(terminal->IsListening());
}

} // namespace
