// CEquipmentCommands against the instrument double on a pseudo-terminal: every operation with every outcome.
#include <chrono>
#include <functional>
#include <thread>

#include "link/EquipmentCommands.h"
#include "LinkFixture.h"

namespace {

// One row of the table: an operation, the fault it meets, and what must come back, go over the
// wire and be logged.
struct Case {
    const char* name;
    // Takes the command object as an argument, so the rows can be built before any port or
    // instrument exists.
    std::function<std::wstring(CEquipmentCommands&)> run;
    const char* fault; // simulator fault, "" for a good exchange
    std::wstring result;
    std::string sent; // the bytes the program must have sent
    std::string log;  // a line Day.log must hold ("" : the operation logs nothing)
};

// Lets a failing test print the row's name in place of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::wstring Bool(bool b) {
    return b ? L"true" : L"false";
}

const std::string kNoLog;

// The command is given with spaces around it, while the expected bytes are "*?VE" and a CR: the
// operation trims the text and adds the line end. The value comes back without the echo "*VE",
// though the log keeps it.
Case Query(const char* name, const char* fault, std::wstring result, std::string sent, std::string log) {
    return {name,  [](CEquipmentCommands& c) { return c.QueryEquipmentValue(L"  *?VE "); },
            fault, result,
            sent,  log};
}

// Most operations meet the same outcomes: ACK, NAK, neither, no XOFF and no XON. The same fault
// yields different results in different operations, and the table pins each one, so compare the
// neighbouring rows before making two operations share code.
std::vector<Case> Cases() {
    auto measurement = [](CEquipmentCommands& c) { return c.QueryMeasurement(L"*?LV"); };
    auto shortReply = [](CEquipmentCommands& c) { return c.QueryShortReply(L"*?VE"); };
    auto longReply = [](CEquipmentCommands& c) { return c.QueryLongReply(L"*?VE"); };
    auto command = [](CEquipmentCommands& c) { return c.SendCommand(L" *OPEN /x "); };
    // SendCommandNoXon does not depend on the XON: its successful row runs under the "noxon" fault
    // and still sends the command.
    auto noXon = [](CEquipmentCommands& c) { return c.SendCommandNoXon(L"*OPEN /x"); };
    auto ackCommand = [](CEquipmentCommands& c) { return c.SendAckCommand(L"*1234&"); };
    // This row opens the port itself before sending. The line already carries its CR, and the
    // expected bytes show that no second one is added.
    auto hex = [](CEquipmentCommands& c) {
        c.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
        return c.SendHexLine(L"PRE:0400000001020304F2\r");
    };
    auto presence = [](CEquipmentCommands& c) { return Bool(c.CheckEquipmentResponse()); };
    const std::string ve = "*?VE\r", lv = "*?LV\r", open = "*OPEN /x\r", hexLine = "PRE:0400000001020304F2\r";
    return {
        Query("QueryValueAck", "", L"2.05.1", ve, "Result for the command *?VE : *VE2.05.1<-->"),
        Query("QueryValueNak", "nak", L"ERR", ve, "NAK received for the command :*?VE<-->"),
        Query("QueryValueNeither", "noverdict", L"ERR", ve, "NAK received for the command :*?VE<-->"),
        Query("QueryValueNoXoff", "noxoff", L"ERR", ve, "XOFF not received for the command :*?VE<-->"),
        Query("QueryValueNoXon", "noxon", L"ERR", "", "XON not received for the command :*?VE<-->"),
        {"MeasurementAck", measurement, "", L"*LV+ 235", lv, "Result for the command *?LV : *LV+ 235<-->"},
        {"MeasurementNak", measurement, "nak", L"NAK", lv, "NAK received for the command :*?LV<-->"},
        {"MeasurementNeither", measurement, "noverdict", L"NAK", lv,
         "Serial port error for the command : *?LV<-->"},
        {"MeasurementNoXoff", measurement, "noxoff", L"PROTXFF", lv,
         "XOFF not received for the command :*?LV<-->"},
        {"MeasurementNoXon", measurement, "noxon", L"PROTXON", "",
         "XON not received for the command :*?LV<-->"},
        {"ShortAck", shortReply, "", L"*VE2.05.1", ve, "Result for the command *?VE : *VE2.05.1<-->"},
        {"ShortNak", shortReply, "nak", L"NAK", ve, "NAK received for the command :*?VE<-->"},
        {"ShortNeither", shortReply, "noverdict", L"NAK", ve, "Serial port error for the command : *?VE<-->"},
        {"ShortNoXoff", shortReply, "noxoff", L"PROTXFF", ve, "XOFF not received for the command :*?VE<-->"},
        {"ShortNoXon", shortReply, "noxon", L"PROTXON", "", "XON not received for the command :*?VE<-->"},
        {"LongAck", longReply, "", L"2.05.1", ve, "Result for the command *?VE : *VE2.05.1<-->"},
        {"LongNak", longReply, "nak", L"NAK", ve, "NAK received for the command :*?VE<-->"},
        {"LongNeither", longReply, "noverdict", L"", ve, "Serial port error for the command : *?VE<-->"},
        {"LongNoXoff", longReply, "noxoff", L"PROTXFF", ve, "XOFF not received for the command :*?VE<-->"},
        {"LongNoXon", longReply, "noxon", L"PROTXON", "", "XON not received for the command :*?VE<-->"},
        {"CommandAck", command, "", L"SUCCESS", open, "Result for the command *OPEN /x : SUCCESS<-->"},
        {"CommandNak", command, "nak", L"NAK", open, "NAK received for the command :*OPEN /x<-->"},
        {"CommandNeither", command, "noverdict", L"ERR", open,
         "Serial port error for the command : *OPEN /x<-->"},
        {"CommandNoXoff", command, "noxoff", L"PROTXFF", open,
         "XOFF not received for the command :*OPEN /x<-->"},
        {"CommandNoXon", command, "noxon", L"PROTXON", "", "XON not received for the command :*OPEN /x<-->"},
        {"NoXonAck", noXon, "noxon", L"SUCCESS", open, "Result for the command *OPEN /x : SUCCESS<-->"},
        {"NoXonNak", noXon, "nak", L"NAK", open, "NAK received for the command :*OPEN /x<-->"},
        {"NoXonNeither", noXon, "noverdict", L"", open, kNoLog},
        {"NoXonNoXoff", noXon, "noxoff", L"PROTXFF", open, "XOFF not received for the command :*OPEN /x<-->"},
        {"AckAck", ackCommand, "", L"ACK", "*1234&\r", kNoLog},
        {"AckNak", ackCommand, "nak", L"NAK", "*1234&\r", "NAK received for the command :<-->"},
        {"AckNeither", ackCommand, "noverdict", L"", "*1234&\r", "Serial port error for the command : <-->"},
        {"AckNoXoff", ackCommand, "noxoff", L"PROTXFF", "*1234&\r",
         "XOFF not received for the command :<-->"},
        {"AckNoXon", ackCommand, "noxon", L"PROTXON", "", "XON not received for the command :<-->"},
        {"HexAck", hex, "", L"SUCCESS", hexLine, kNoLog},
        {"HexNak", hex, "nak", L"NAK", hexLine, kNoLog},
        {"HexNeither", hex, "noverdict", L"", hexLine,
         "Serial port error for the command : PRE:0400000001020304F2\\r<-->"}, // the line's CR shows escaped
        {"HexNoXoff", hex, "noxoff", L"PROTXOFF", hexLine, kNoLog},
        {"HexNoXon", hex, "noxon", L"PROTXON", "", kNoLog},
        {"PresenceAck", presence, "", L"true", "*\r", kNoLog},
        {"PresenceNak", presence, "nak", L"true", "*\r", kNoLog},
        {"PresenceNeither", presence, "noverdict", L"true", "*\r", kNoLog},
        {"PresenceNoXoff", presence, "noxoff", L"false", "*\r",
         "XOFF not received for the command :No response received from the port : "},
    };
}

class EquipmentCommandsTable : public LinkFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(EquipmentCommandsTable, ResultWireAndLog) {
    const Case& c = GetParam();
    ShortWaitsFor(c.fault);
    auto& instrument = Serial("taliska.profile", c.fault);
    CEquipmentCommands commands;
    EXPECT_EQ(c.run(commands), c.result);
    // The transcript is compared whole, so a repeated command or a stray byte fails the row even
    // when the result is right.
    EXPECT_EQ(instrument.GetTranscript().FromPc(), c.sent);
    ExpectLog(c.log, "1234");
}

INSTANTIATE_TEST_SUITE_P(Serial, EquipmentCommandsTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The good exchanges again with every answer in pieces of 3 bytes, as USB-serial adapters deliver them.
std::vector<Case> SplitCases() {
    // Fault, result, sent bytes and log line come from the same table, and only the fault is
    // replaced: splitting the answer must change nothing a caller can see.
    std::vector<Case> split;
    for (Case c : Cases()) {
        // Skips each row whose fault is not the empty string. NoXonAck is skipped too, as its good
        // exchange is defined under a fault.
        if (*c.fault) continue;
        c.fault = "split:3:1";
        split.push_back(c);
    }
    return split;
}

// The separate prefix keeps these tests apart from the first run, which uses the same row names.
INSTANTIATE_TEST_SUITE_P(SerialSplit, EquipmentCommandsTable, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using EquipmentCommandsTest = LinkFixture;

TEST_F(EquipmentCommandsTest, AnswersAreCleanedAndTheEchoDropped) {
    auto& instrument = Serial();
    // Echo, a value with CR and XON inside, CR, XON.
    instrument.AddCommand({"*?XA", false, [](sim::Session&, const sim::Request&) {
                               // The text is split into two literals because a hex escape takes
                               // all the hex digits that follow: "\x11345" in one piece would not
                               // be an XON followed by 345.
                               return sim::Reply{true,
                                                 std::string("*XA12\r\x11"
                                                             "345\r\x11"),
                                                 {}};
                           }});
    instrument.AddCommand({"*?XB", false, [](sim::Session&, const sim::Request&) {
                               // Two characters before the CR, shorter than the echo that is cut
                               // off.
                               return sim::Reply{true, std::string("*X\r\x11"), {}};
                           }});
    instrument.AddCommand({"*?XC", false, [](sim::Session&, const sim::Request&) {
                               // Only the line end arrives, with neither an echo nor a value.
                               return sim::Reply{true, std::string("\r\x11"), {}};
                           }});
    CEquipmentCommands commands;
    // From "*XA12", CR, XON, "345" the three characters of the echo are dropped and the control
    // characters inside the value are removed, leaving 12345.
    EXPECT_EQ(commands.QueryEquipmentValue(L"*?XA"), L"12345");
    // With CommandType 1 one more character is cut from the front, so the same answer gives 2345.
    settings.UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 1; });
    EXPECT_EQ(commands.QueryEquipmentValue(L"*?XA"), L"2345");
    EXPECT_EQ(commands.QueryEquipmentValue(L"*?XB"), L"") << "a short answer is an empty value";
    // An answer with nothing before its CR is an error, unlike the short one above, which is a
    // valid empty value.
    EXPECT_EQ(commands.QueryEquipmentValue(L"*?XC"), L"ERR");
    EXPECT_NE(DayLog().find("NULL value received for the command :*?XC<-->"), std::string::npos);
    // Family "50" logs the short form but returns the whole value.
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyID = L"50";
        // Back to 0, or the extra character would still be cut from the value below.
        r.CommandType = 0;
    });
    EXPECT_EQ(commands.QueryEquipmentValue(L"*?IDA"), L"60.8000C003.1A2");
    // The logged form is the first six characters of the answer, echo included: "*ID60.".
    EXPECT_NE(DayLog().find("Result for the command *?IDA : *ID60.<-->"), std::string::npos);
}

TEST_F(EquipmentCommandsTest, OverlongLinesAreRefusedAndNothingIsSent) {
    auto& instrument = Serial();
    CEquipmentCommands commands;
    // 301 characters before the line end: refused with ERR.
    EXPECT_EQ(commands.SendCommand(L"*" + std::wstring(300, L'A')), L"ERR");
    // 99 characters. The call's outcome is checked through the transcript, which must stay empty
    // after both attempts.
    commands.WriteCommand(L"*" + std::wstring(98, L'B'));
    EXPECT_EQ(instrument.GetTranscript().FromPc(), "");
    EXPECT_NE(DayLog().find("Command too long for the equipment : *AAA"), std::string::npos);
}

TEST_F(EquipmentCommandsTest, BaudRateAndRawCommands) {
    auto& instrument = Serial();
    CEquipmentCommands commands;
    commands.SetBaudRate(230400);
    EXPECT_EQ(g_SerialPort.GetBaudRate(), 230400);
    commands.SetBaudRate(57600);
    // 57600 is not taken over: the port falls back to 115200, and the log says it was assigned by
    // default.
    EXPECT_EQ(g_SerialPort.GetBaudRate(), 115200);
    commands.SendRawCommand(L"*?VE");
    // The digits stand for an access code: they must reach the instrument but not the log, and
    // both are checked below.
    commands.SendRawCommand(L"*12345");
    std::string log = DayLog();
    EXPECT_NE(
        log.find("230400 baud rate is assigned for the port :" + instrument.SlavePath() + " successfully"),
        std::string::npos);
    EXPECT_NE(log.find("115200 baud rate is assigned for the port by default"), std::string::npos);
    EXPECT_NE(log.find("Value received from the equipment after RAWTX command is : "), std::string::npos);
    EXPECT_EQ(log.find("12345"), std::string::npos) << "no access code in the log";
    // The simulator reads on its own thread, which a busy machine may hold past the reply's short wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends as soon as the command has arrived; if the deadline passes first, the check after the
    // loop reports the failure.
    while (instrument.GetTranscript().FromPc().find("*12345\r") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(instrument.GetTranscript().FromPc().find("*12345\r"), std::string::npos);
}

} // namespace
