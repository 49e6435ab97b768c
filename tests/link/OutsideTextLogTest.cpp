// Text that came from the unit or from a file keeps to its own log line, on either link.
#include <functional>
#include <tuple>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "LinkFixture.h"

namespace {

// The bytes of a file being sent, with a line feed as any binary file may hold; the CR ends the unit's line.
const std::string kFrame = "PART OF\nTHE FILE\r";

bool SendFrame(const std::function<bool(const uint8_t*, int)>& sender) {
    std::string frame = kFrame + '\0';
    return sender(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(kFrame.size()));
}

struct OutsideText {
    const char* name;
    bool ethernet;
    // What the unit answers to the command the operation sends ("" when it answers nothing).
    const char* command;
    std::string answer;
    std::function<void()> run;
    // The log line as it must read, its outside text escaped.
    std::string line;
    // A piece of the outside text that a split line would show.
    std::string raw;
};

// The command that announces the file whose frame is sent.
const std::wstring kHeader = L"*FILE NAME=up.bin SIZE=17 BLOCK=2048";

// A frame sent by `sender` after `announce` sent the header, whose XOFF never comes: the line names the header,
// what the frame belongs to, and shows none of the file.
OutsideText Frame(const char* name, bool ethernet, std::function<void(const std::wstring&)> announce,
                  std::function<bool(const uint8_t*, int)> sender) {
    return {name,
            ethernet,
            "PART OF",
            "",
            [announce, sender] {
                announce(kHeader);
                SendFrame(sender);
            },
            "XOFF not received for the command :*FILE NAME=up.bin SIZE=17 BLOCK=2048<-->",
            "THE FILE"};
}

void PrintTo(const OutsideText& c, std::ostream* os) {
    *os << c.name;
}

class OutsideTextLogTest : public LinkFixture, public ::testing::WithParamInterface<OutsideText> {};

void ReceiveMorvenFile() {
    ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", L"/nonexistent/m.bin", false);
}

const OutsideText kCases[] = {
    {"MorvenSizeSerial", false, "*?FILE NAME=", "*FILE SIZE=1\nX\r", ReceiveMorvenFile,
     "Result for the Command :*FILE SIZE=1\\nX<-->", "1\nX"},
    {"MorvenSizeEthernet", true, "*?FILE NAME=", "*FILE SIZE=1\nX\r", ReceiveMorvenFile,
     "Result for the Command :*FILE SIZE=1\\nX<-->", "1\nX"},
    {"ListAnswerSerial", false, "*?FI0A", "*FI0A00NAME\nX\r",
     [] { ResourceLink().QueryListReply2(L"*?FI0A00"); }, "Result is : *FI0A00NAME\\nX<-->", "NAME\nX"},
    {"VersionEthernet", true, "*?SWVER", "*?SWVER 1.2\nbuild\r",
     [] { CEquipmentCommands_Telnet().QueryLongReply(L"*?SWVER"); },
     "Result for the version command :VER 1.2\\nbuild<-->", "1.2\nbuild"},
    // A unit that goes away in the middle of a send: the frame's XOFF never comes.
    Frame(
        "FrameSerial", false, [](const std::wstring& h) { ResourceLink().SendCommandHandshake2(h); },
        [](const uint8_t* d, int n) { return ResourceLink().SendBlock2(d, n); }),
    Frame(
        "FrameOnLinkSerial", false, [](const std::wstring& h) { ResourceLink().SendCommandHandshake(h); },
        [](const uint8_t* d, int n) { return ResourceLink().SendBlockOnLink(d, n); }),
    Frame(
        "CountedFrameSerial", false, [](const std::wstring& h) { CEquipmentCommands_Morven().SendCommandCounted(h); },
        [](const uint8_t* d, int n) { return CEquipmentCommands_Morven().SendBlockCounted(d, n); }),
    Frame(
        "CountedFrameEthernet", true, [](const std::wstring& h) { CEquipmentCommands_Telnet().SendCommandCounted(h); },
        [](const uint8_t* d, int n) { return CEquipmentCommands_Telnet().SendBlockCounted(d, n); }),
    Frame(
        "FrameEthernet", true, [](const std::wstring& h) { CEquipmentCommands_Telnet().SendCommandHandshake(h); },
        [](const uint8_t* d, int n) { return CEquipmentCommands_Telnet().SendBlockCounted(d, n); }),
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Lines, OutsideTextLogTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OutsideTextLogTest, StaysOnOneLine) {
    const OutsideText& c = GetParam();
    ShortWaits();
    auto& instrument = c.ethernet ? Ethernet() : Serial("morven.profile");
    if (c.ethernet)
        ASSERT_TRUE(OpenEthernet());
    else
        ResourceLink().OpenEquipmentPort();
    // A header is taken, with nothing after it: its frame comes as a line of its own.
    instrument.AddCommand({"*FILE NAME=", true, [](sim::Session&, const sim::Request&) { return sim::Reply{}; }});
    if (c.answer.empty())
        instrument.AddFault(sim::Fault::Parse(std::string("noxoff@cmd=") + c.command));
    else
        instrument.AddCommand({c.command, true, [answer = c.answer](sim::Session&, const sim::Request&) {
                                   return sim::Reply{true, answer, {}};
                               }});
    g_bSendRunning = true;
    c.run();
    const std::string log = DayLog();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find(c.raw), std::string::npos) << log;
}

namespace {

// What the unit sends back to RAWTX, what WAITFLUSHING drains and what a receive's command is echoed with, on
// either link: every byte reaches the log, escaped, behind the program's words that say what they are, so
// that a reply shaped like a line of the program's own, with CR LF before it or without, never reads as one.
enum class UnitBytesKind { RawTx, Drained, Echo };

struct UnitBytes {
    const char* name;
    bool ethernet;
    UnitBytesKind kind;
    bool lineEnd; // the reply holds CR LF before the words shaped like the program's
};

void PrintTo(const UnitBytes& c, std::ostream* os) {
    *os << c.name;
}

const UnitBytes kUnitBytes[] = {
    {"PtyRawTx", false, UnitBytesKind::RawTx, true},
    {"PtyRawTxBare", false, UnitBytesKind::RawTx, false},
    {"PtyDrained", false, UnitBytesKind::Drained, true},
    {"PtyDrainedBare", false, UnitBytesKind::Drained, false},
    {"TcpRawTx", true, UnitBytesKind::RawTx, true},
    {"TcpRawTxBare", true, UnitBytesKind::RawTx, false},
    {"TcpDrained", true, UnitBytesKind::Drained, true},
    {"TcpDrainedBare", true, UnitBytesKind::Drained, false},
    {"TcpEcho", true, UnitBytesKind::Echo, true},
    {"TcpEchoBare", true, UnitBytesKind::Echo, false},
};

class UnitBytesLogTest : public LinkFixture, public ::testing::WithParamInterface<UnitBytes> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLinks, UnitBytesLogTest, ::testing::ValuesIn(kUnitBytes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnitBytesLogTest, StandBehindTheProgramsWords) {
    const UnitBytes& c = GetParam();
    OwnWaits();
    auto& instrument = c.ethernet ? Ethernet("taliska.profile") : Serial("taliska.profile");
    if (c.ethernet) {
        ASSERT_TRUE(OpenEthernet());
        g_TelnetSocket.SetReceiveTimeout(5000);
    }
    const std::string forged = "XON not received for the command :*?VE<-->Wed Dec 16 22:00:00 2026";
    const std::string reply = c.lineEnd ? "OK\r\n" + forged + std::string("\0END", 4) : forged;
    const std::string logged = c.lineEnd ? "OK\\r\\n" + forged + "\\x00END" : forged;
    CEquipmentCommands serial;
    CEquipmentCommands_Telnet telnet;
    std::string lead;
    if (c.kind == UnitBytesKind::Echo) {
        // The unit answers the receive's command with the bytes first, then refuses it.
        instrument.AddCommand({"*?FILE NAME=", true,
                               [reply](sim::Session& s, const sim::Request&) {
                                   s.Write(reply);
                                   return sim::Reply{false, "", {}};
                               },
                               true});
        ResourceLink().EqToPcSending1(L"*?FILE NAME=m.bin BLOCK=2048", (data / "m.bin").wstring(), L"");
        lead = "Echo received from the equipment is : ";
    } else if (c.kind == UnitBytesKind::Drained) {
        // "*ARM" is taken; once the unit said it is ready again it sends the bytes on its own, for the drain.
        instrument.AddCommand({"*ARM", false, [reply](sim::Session&, const sim::Request&) {
                                   return sim::Reply{true, "", [reply](sim::Session& s) {
                                                         s.Write(std::string(1, sim::kXon));
                                                         s.Write(reply);
                                                     }};
                               }});
        ASSERT_EQ(c.ethernet ? telnet.SendCommand(L"*ARM") : serial.SendCommand(L"*ARM"), L"SUCCESS");
        c.ethernet ? telnet.DelaySeconds(0) : serial.DelaySeconds(0);
        lead = "Value received from the equipment after the delay is : ";
    } else {
        // RAWTX's own reply: XOFF, ACK and the bytes.
        instrument.AddCommand({"*?RAW", false, [reply](sim::Session&, const sim::Request&) {
                                   return sim::Reply{true, reply, {}};
                               }});
        c.ethernet ? telnet.SendRawCommand(L"*?RAW") : serial.SendRawCommand(L"*?RAW");
        lead = "Value received from the equipment after RAWTX command is : ";
    }

    std::string log = DayLog();
    if (c.kind == UnitBytesKind::RawTx) {
        // The reply follows whatever XONs the unit idled with before it.
        const size_t reply = log.find("\\x13\\x06" + logged);
        ASSERT_NE(reply, std::string::npos) << log;
        size_t at = reply;
        while (at >= 4 && log.compare(at - 4, 4, "\\x11") == 0)
            at -= 4;
        log.erase(at, reply + 8 - at);
    }
    EXPECT_NE(log.find("\r\n" + lead + logged), std::string::npos) << log;
    EXPECT_EQ(log.find("\n" + forged), std::string::npos) << log;
}
