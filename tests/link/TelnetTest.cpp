// The Ethernet link: the TCP client and the Ethernet command class against the instrument double on TCP.
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "LinkFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

using TelnetSocketTest = LinkFixture;

TEST_F(TelnetSocketTest, OnlyDottedAddressesAreDialled) {
    CTelnetSocket socket;
    EXPECT_FALSE(socket.Connect(L"localhost", 2222));
    // All bits set is the value of INADDR_NONE itself, so this well-formed address ends in the
    // same refusal as text that cannot be parsed.
    EXPECT_FALSE(socket.Connect(L"255.255.255.255", 2222));
    EXPECT_FALSE(socket.Connect(L"0.0.0.0", 2222));
    EXPECT_FALSE(socket.IsConnected());
    std::string log = DayLog();
    EXPECT_NE(log.find("Error addr == INADDR_NONE<-->"), std::string::npos);
    EXPECT_NE(log.find("Error addr == INADDR_ANY<-->"), std::string::npos);
}

TEST_F(TelnetSocketTest, CloseAndSilenceAreReportedApartFromData) {
    auto& instrument = Ethernet();
    CTelnetSocket socket;
    socket.SetReceiveTimeout(200);
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", instrument.Port()));
    EXPECT_EQ(socket.ReceiveBuffer(1).bytes, "\x11") << "the instrument greets with XON";
    EXPECT_TRUE(socket.Send(L""));
    // SendBuffer is told 2048 but also sends the byte behind them, so the buffer must hold one
    // byte more than the stated length. Here index 2048 carries the check byte over the 2048 data
    // bytes.
    std::string block(2048, 'b');
    block += static_cast<char>(sim::BlockCheckByte(block));
    instrument.AddFault(sim::Fault::Parse("silence"));
    ASSERT_TRUE(socket.SendBuffer(reinterpret_cast<const uint8_t*>(block.data()), 2048));
    auto start = Clock::now();
    // Takes whatever still arrives until a receive reports something other than Data. The loop has
    // no limit of its own and relies on the 200 ms timeout to end it.
    while (socket.ReceiveBuffer(100).status == CTelnetSocket::ReceiveStatus::Data) {
    }
    EXPECT_EQ(socket.LastStatus(), CTelnetSocket::ReceiveStatus::Timeout);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    // 2048 data bytes and one check byte make 2049, which also shows that the empty Send above put
    // nothing on the wire.
    EXPECT_EQ(instrument.GetTranscript().FromPc().size(), 2049u) << "the check byte goes with the block";

    // The silence must go before the next fault is set, so that the status seen below comes from
    // the disconnect and not from another timeout.
    instrument.ClearFaults();
    instrument.AddFault(sim::Fault::Parse("disconnect:0"));
    socket.Send(L"*?NAME\r");
    auto r = socket.ReceiveBuffer(100);
    while (r.status == CTelnetSocket::ReceiveStatus::Data)
        r = socket.ReceiveBuffer(100);
    EXPECT_EQ(r.status, CTelnetSocket::ReceiveStatus::Closed);
    EXPECT_EQ(r.bytes, "") << "a closed connection brings no data";
    EXPECT_EQ(socket.Receive(100), L"");
    EXPECT_NE(DayLog().find("<----------> nBytesRead == 0 Connection Closed...<-->"), std::string::npos);
}

// One row of the table: the call to run, the fault the instrument has while it runs (empty for
// none), and what must come back, go over the wire and stand in the day log.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::function<std::wstring(CEquipmentCommands_Telnet&)> run;
    const char* fault;
    std::wstring result;
    std::string sent;
    std::string log;
};

// Gives SendCommandCounted's bool the text form that Case::run returns, so that its rows fit the
// same table.
std::wstring Bool(bool b) {
    return b ? L"true" : L"false";
}

// The three query calls read the same reply differently. From "*VER1.02.3  " the value query drops
// the four leading characters and keeps the blanks, the short one keeps the prefix and drops the
// blanks, and the long one drops both.
std::vector<Case> Cases() {
    auto value = [](CEquipmentCommands_Telnet& c) { return c.QueryEquipmentValue(L"*?VERS"); };
    auto shortReply = [](CEquipmentCommands_Telnet& c) { return c.QueryShortReply(L"*?VERS"); };
    auto longReply = [](CEquipmentCommands_Telnet& c) { return c.QueryLongReply(L"*?VERS"); };
    auto command = [](CEquipmentCommands_Telnet& c) { return c.SendCommand(L"*OPEN /x"); };
    auto noXon = [](CEquipmentCommands_Telnet& c) { return c.SendCommandNoXon(L"*OPEN /x"); };
    auto hex = [](CEquipmentCommands_Telnet& c) { return c.SendHexLine(L"S1060000010203F3\r"); };
    auto handshake = [](CEquipmentCommands_Telnet& c) { return c.SendCommandHandshake(L"*OPEN /x"); };
    auto list = [](CEquipmentCommands_Telnet& c) { return c.QueryListReply(L"*?NAME"); };
    auto counted = [](CEquipmentCommands_Telnet& c) { return Bool(c.SendCommandCounted(L"*OPEN /x")); };
    // The expected bytes end in a carriage return that the callers above leave out, because the
    // command class appends it. SendHexLine is the exception: its line brings its own, and only
    // one may reach the wire.
    const std::string vers = "*?VERS\r", open = "*OPEN /x\r", hexLine = "S1060000010203F3\r",
                      name = "*?NAME\r";
    // Rows with "noxon" that expect an empty `sent` prove that the command is held back until XON
    // comes. With "noxoff" the command has already gone out, so its bytes are expected although
    // the call fails.
    return {
        {"ValueAck", value, "", L"1.02.3  ", vers, "Result for the command *?VERS : *VER1.02.3  <-->"},
        {"ValueNak", value, "nak", L"ERR", vers, "NAK received for the command :*?VERS<-->"},
        {"ValueNeither", value, "noverdict", L"ERR", vers, "NAK received for the command :*?VERS<-->"},
        {"ValueNoXoff", value, "noxoff", L"ERR", vers, "XOFF not received for the command :*?VERS<-->"},
        {"ValueNoXon", value, "noxon", L"ERR", "", "XON not received for the command :*?VERS<-->"},
        {"ValuePeerClosed", value, "disconnect:0", L"ERR", vers,
         "XOFF not received for the command :*?VERS<-->"},
        {"ShortAck", shortReply, "", L"*VER1.02.3", vers, "Result for the command *?VERS : *VER1.02.3<-->"},
        {"ShortNeither", shortReply, "noverdict", L"NAK", vers, "NAK received for the command :*?VERS<-->"},
        {"LongAck", longReply, "", L"1.02.3", vers, "Result for the version command :1.02.3<-->"},
        {"LongNak", longReply, "nak", L"NAK", vers, "NAK received for the command :*?VERS<-->"},
        {"CommandAck", command, "", L"SUCCESS", open, "Result for the command *OPEN /x : SUCCESS<-->"},
        {"CommandNeither", command, "noverdict", L"ERR", open,
         "Telnet port error for the command : *OPEN /x<-->"},
        {"CommandNoXoff", command, "noxoff", L"PROTXFF", open,
         "XOFF not received for the command :*OPEN /x<-->"},
        {"CommandNoXon", command, "noxon", L"PROTXON", "", "XON not received for the command :*OPEN /x<-->"},
        {"NoXonNeither", noXon, "noverdict", L"", open, ""},
        {"HexAck", hex, "", L"SUCCESS", hexLine, ""},
        {"HexNeither", hex, "noverdict", L"", hexLine,
         "Telnet port error for the command : S1060000010203F3\\r<-->"},
        {"HexNoXoff", hex, "noxoff", L"PROTXOFF", hexLine, ""},
        {"HandshakeAck", handshake, "", L"ACK", open, "Result for the command *OPEN /x : Success<-->"},
        {"HandshakeNak", handshake, "nak", L"ErrACK", open, "NAK received for the command :*OPEN /x<-->"},
        {"HandshakeNeither", handshake, "noverdict", L"ErrPort", open,
         "Unknown error from serial port instead of ACK or NAK for the command :*OPEN /x<-->"},
        {"HandshakeNoXoff", handshake, "noxoff", L"ErrXOFF", open,
         "XOFF not received for the command :*OPEN /x"},
        {"ListAck", list, "", L"*NAMMORVEN-8", name, "Result for the command *?NAME : *NAMMORVEN-8<-->"},
        {"ListNoXoff", list, "noxoff", L"ERR", name, "XOFF not received for the command :*?NAME<-->"},
        {"CountedAck", counted, "", L"true", open, "Result for the command *OPEN /x : Success<-->"},
        {"CountedNak", counted, "nak", L"false", open, "NAK received for the command :*OPEN /x<-->"},
    };
}

class TelnetCommandsTable : public LinkFixture, public ::testing::WithParamInterface<Case> {};

// Each row gets its own instrument with the fault in force from the start, then one call is
// checked by its result, its duration, the exact bytes sent and the log.
TEST_P(TelnetCommandsTable, ResultWireAndLog) {
    const Case& c = GetParam();
    auto& instrument = Ethernet("morven.profile", c.fault);
    CEquipmentCommands_Telnet commands;
    // A unit that holds its XONs does not greet either: the link is only connected.
    if (std::string_view(c.fault).starts_with("noxon"))
        ASSERT_TRUE(g_TelnetSocket.Connect(L"127.0.0.1", instrument.Port()));
    else
        ASSERT_TRUE(OpenEthernet());
    // Connecting may leave bytes in the transcript and lines in the log. Both are emptied here so
    // that the checks below see this one command alone.
    instrument.GetTranscript().Clear();
    std::filesystem::remove(data / "Log" / "Day.log");
    auto start = Clock::now();
    EXPECT_EQ(c.run(commands), c.result);
    // The longest wait here: 32 silent receives of 100 ms, or 12 ACK tries.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(6000));
    // An exact comparison, so a command sent twice or cut short fails as surely as a wrong one.
    EXPECT_EQ(instrument.GetTranscript().FromPc(), c.sent);
    ExpectLog(c.log, "12345");
}

INSTANTIATE_TEST_SUITE_P(Ethernet, TelnetCommandsTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

using TelnetCommandsTest = LinkFixture;

TEST_F(TelnetCommandsTest, AccessCommandReconnectsAndListQueriesWaitForXonOnce) {
    auto& instrument = Ethernet();
    CEquipmentCommands_Telnet commands;
    // Nothing has opened the link yet, so an ACK here means that SendAckCommand made the
    // connection itself.
    EXPECT_EQ(commands.SendAckCommand(L"*12345"), L"ACK");
    EXPECT_TRUE(g_TelnetSocket.IsConnected());
    EXPECT_EQ(commands.QueryListReply(L"*?NAME"), L"*NAMMORVEN-8");
    // From here the instrument holds its XON back. The object that has already made a list query
    // still gets its answer, while a new one fails on the same connection, so the memory of the
    // first wait belongs to the object and not to the socket.
    instrument.AddFault(sim::Fault::Parse("noxon"));
    EXPECT_EQ(commands.QueryListReply(L"*?NAME"), L"*NAMMORVEN-8") << "the second list query sends at once";
    EXPECT_EQ(CEquipmentCommands_Telnet().QueryListReply(L"*?NAME"), L"ERR") << "a new object waits again";
    EXPECT_EQ(DayLog().find("12345"), std::string::npos);
    CArdelux40DlgShared::CommonFlag = 99;
    // The fault has to go before the link is opened again, since a unit that holds its XONs does
    // not greet.
    instrument.ClearFaults();
    ASSERT_TRUE(OpenEthernet());
    EXPECT_EQ(commands.SendCommandHandshake(L"*12345"), L"ACK");
    EXPECT_TRUE(commands.SendCommandCounted(L"*12345"));
    // The flag is static and outlives this test, so it is put back for the tests that follow.
    CArdelux40DlgShared::CommonFlag = 0;
    EXPECT_EQ(DayLog().find("12345"), std::string::npos);
}

TEST_F(TelnetCommandsTest, FileReceiveRunsOnTcpAndRefusesALyingLength) {
    auto& instrument = Ethernet();
    std::string content(300000, 'q');
    // 13 is odd, so the low byte runs through all 256 values in every 256 steps. XON, XOFF and
    // carriage return therefore occur as plain data and must arrive unchanged.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13);
    ax::ReplaceFile(folder / "tcp.bin", content);
    CEquipmentCommands_Telnet commands;
    ASSERT_TRUE(OpenEthernet());
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"tcp.bin", L"01", L"B"), L"SUCCESS");
    // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes.
    EXPECT_TRUE(ax::ReadWholeFile(data / "GetResource" / "tcp.bin").value_or("") == content);
    instrument.AddFault(sim::Fault::Parse("disconnect:1000"));
    // Without this the copy from the successful receive would still be there, and the check that a
    // broken receive leaves no file could not pass.
    std::filesystem::remove(data / "GetResource" / "tcp.bin");
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"tcp.bin", L"01", L"B"), L"ReceiveError");
    EXPECT_FALSE(std::filesystem::exists(data / "GetResource" / "tcp.bin"));
}

} // namespace

namespace {

TEST_F(TelnetCommandsTest, BlocksCarryTheirCheckByte) {
    auto& instrument = Ethernet();
    CEquipmentCommands_Telnet commands;
    ASSERT_TRUE(OpenEthernet());
    std::string file(5000, 'z');
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 31);
    // The size and block length announced here must match the loop below, which cuts the file by
    // the same 2048.
    ASSERT_TRUE(commands.SendCommandCounted(L"*FILE NAME=t/up.bin SIZE=5000 BLOCK=2048"));
    // For 5000 bytes the blocks start at 0, 2048 and 4096 and hold 2048, 2048 and 904 bytes. The
    // "<=" matters only for a file that is an exact multiple of 2048, where it adds an empty last
    // block.
    for (size_t at = 0; at <= file.size(); at += 2048) {
        std::string block = file.substr(at, 2048);
        block += static_cast<char>(sim::BlockCheckByte(block));
        // The length passed leaves out the check byte, which must lie directly behind the data.
        ASSERT_TRUE(commands.SendBlockCounted(reinterpret_cast<const uint8_t*>(block.data()),
                                              static_cast<int>(block.size() - 1)))
            << DayLog();
    }
    // A missing file reads as "-", which can never equal the 5000 bytes sent.
    EXPECT_TRUE(ax::ReadWholeFile(folder / "t" / "up.bin").value_or("-") == file);
    (void)instrument;
}

} // namespace

TEST_F(TelnetCommandsTest, DelaysEndOnTheUsersStopOnBothLinks) {
    Serial();
    Ethernet();
    for (const bool tcp : {false, true}) {
        // Needed in each pass, because the stopper of the pass before left the flag false and the
        // delay would end at once.
        g_bRun = true;
        // DelaySeconds blocks the calling thread, so the stop has to come from another one while
        // the delay is running.
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            g_bRun = false;
        });
        const auto start = Clock::now();
        if (tcp)
            CEquipmentCommands_Telnet().DelaySeconds(600);
        else
            CEquipmentCommands().DelaySeconds(600);
        // Joined before the next pass sets the flag again, and before the thread object goes,
        // since destroying a joinable std::thread ends the program.
        stopper.join();
        // The limit is far below the 600 seconds asked for, yet wide enough for a slow machine.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(60)) << (tcp ? "TCP" : "serial");
    }
}

TEST_F(TelnetCommandsTest, BaudRateLeavesAClosedSerialPortClosed) {
    Serial();
    Ethernet();
    // Closed by hand first, so that a port found open afterwards could only have been opened by
    // SetBaudRate.
    g_SerialPort.Close();
    CEquipmentCommands_Telnet().SetBaudRate(230400);
    EXPECT_FALSE(g_SerialPort.IsOpen());
    EXPECT_TRUE(g_TelnetSocket.IsConnected());
    EXPECT_NE(DayLog().find("230400 baud rate is assigned for the port :"), std::string::npos);
}
