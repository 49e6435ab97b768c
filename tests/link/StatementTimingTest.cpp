// The equipment statements against a unit that sends its XOFF, its verdict with its answer, and its ready XON
// in three writes with pauses between them, on the pty and on TCP, after a normal exchange and after one the
// program gave up: each statement ends with the code its own answers call for, its record holds what the unit
// said, and the statement after it gets its own verdict.
#include <chrono>
#include <thread>
#include <tuple>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "script/InstrumentFixture.h"

namespace {

using namespace std::chrono_literals;

struct StatementCase {
    const char* name;
    // The statements under test; a "SEND *NEXT" follows them when they end with 9.
    const char* script;
    qsx::ScriptResult result;
    // Where the record of what the unit said begins, and what it holds.
    const char* record;
    const char* said;
    // After a give-up, the statement reads through the unit's late reply first (a TCP TEST starts on a new
    // connection, WAITFLUSHING drains it into its own record).
    bool skipsLateOnPty, skipsLateOnTcp;
};

void PrintTo(const StatementCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kRawRecord = "Value received from the equipment after RAWTX command is : ";
constexpr const char* kSkippedRecord = "Bytes skipped from the equipment after a failed exchange : ";
constexpr const char* kDrainedRecord = "Value received from the equipment after the delay is : ";

const StatementCase kCases[] = {
    {"SendAnsweredWithText", "SEND *SET", 9, "Result for the command *SET : ", "SUCCESS", true, true},
    {"WriteAnsweredWithText", "WRITE (B1, *SET, -)", 9, "Result for the command *SET00 : ", "SUCCESS", true,
     true},
    {"ForceAnsweredWithText", "FORCE *SET", 9, "Result for the command *SET : ", "SUCCESS", true, true},
    {"ForceRefused", "FORCE *NAKME", 5, "NAK received for the command :*NAKME", "", true, true},
    {"Read", "READ (B2, *?VE, -)", 9, "READ issuing command Result : ", "2.05.1", true, true},
    {"Test", "TEST *SET", 9, "Command executed : TEST *SET", "", true, false},
    {"RawTx", "RAWTX *?VE", 9, kRawRecord, "2.05.1", true, true},
    {"WaitAnswer", "FORCE *BANNER\nWAITANSWER HELLO WORLD", 9,
     "Result for the WAITANSWER command is : ", "HELLO WORLD", true, true},
    {"WaitFlushing", "WAITFLUSHING 1", 9, "Delay introduced for 1 seconds", "", false, false},
};

class StatementTimingTest : public InstrumentScriptTest,
                            public ::testing::WithParamInterface<std::tuple<StatementCase, bool, bool>> {
protected:
    bool Tcp() const { return std::get<1>(GetParam()); }
    bool AfterGiveUp() const { return std::get<2>(GetParam()); }

    // The entries that begin with `lead`.
    std::vector<std::string> Entries(const std::string& lead) const {
        std::vector<std::string> found;
        for (const auto& entry : Log())
            if (entry.starts_with(lead)) found.push_back(entry);
        return found;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Statements, StatementTimingTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Tcp" : "Pty") +
                                    (std::get<2>(info.param) ? "AfterGiveUp" : "");
                         });

TEST_P(StatementTimingTest, EndsWithItsOwnVerdictAndRecord) {
    const StatementCase& c = std::get<0>(GetParam());
    // Every wait keeps the program's own time: the unit's pauses are far inside them, whatever the load.
    OwnWaits();
    sim::Simulator& unit = Tcp() ? StartTcp({"apart:40"}) : Start({"apart:40"});
    if (Tcp()) g_TelnetSocket.SetReceiveTimeout(5000);
    // "*SET" is a set command the unit answers with text; "*BANNER" is taken, and the unit then says, on its
    // own and in two pieces, what WAITANSWER waits for.
    unit.AddCommand({"*SET", true, [](sim::Session& s, const sim::Request& r) {
                         return sim::Reply{true, s.Answer(r.line, "SET TO 00"), {}};
                     }});
    unit.AddCommand({"*BANNER", false, [](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, "", [](sim::Session& s) {
                                               s.Write(std::string(1, sim::kXon));
                                               std::this_thread::sleep_for(40ms);
                                               s.Write("HELLO ");
                                               std::this_thread::sleep_for(40ms);
                                               s.Write("WORLD\r");
                                           }};
                     }});
    unit.AddCommand({"*NEXT", false, [](sim::Session&, const sim::Request&) { return sim::Reply{}; }});
    unit.AddCommand(
        {"*GIVEUP", false, [](sim::Session& s, const sim::Request& r) {
             return sim::Reply{true, s.Answer(r.line, "LATE" + std::string(150, '-') + "END"), {}};
         }});
    // Scripts find the link open (the TCP link's statements but SEND, FORCE and TEST do not open it).
    if (Tcp()) ASSERT_TRUE(CEquipmentCommands_Telnet().OpenEquipmentPort()) << LogText();
    if (AfterGiveUp()) {
        // Noise ends the XOFF wait at once; the XOFF, the verdict, the long answer and the XON come late.
        unit.AddFault(sim::Fault::Parse("garbage:64@cmd=*GIVEUP"));
        const std::wstring failed = Tcp() ? CEquipmentCommands_Telnet().SendCommand(L"*GIVEUP")
                                          : CEquipmentCommands().SendCommand(L"*GIVEUP");
        ASSERT_EQ(failed, L"PROTXFF") << LogText();
    }

    qsx::QsxInterpreter& engine = Tcp() ? static_cast<qsx::QsxInterpreter&>(telnetEngine) : serialEngine;
    EXPECT_EQ(Run(std::string(c.script) + "\nSEND *NEXT\n", &engine), c.result) << LogText();

    const auto records = Entries(c.record);
    ASSERT_EQ(records.size(), 1u) << LogText();
    EXPECT_NE(records[0].find(c.said), std::string::npos) << records[0];
    if (c.result == 9) EXPECT_TRUE(Logged("Result for the command *NEXT : SUCCESS")) << LogText();
    // No statement fails on what another exchange left on the link.
    for (const char* failure : {"XON not received", "XOFF not received", "error for the command"})
        EXPECT_EQ(LogText().find(failure, LogText().find("Command executed")), std::string::npos)
            << LogText();
    // The late reply is read by no statement as its own: it is skipped, with a record of what was skipped, or
    // drained by WAITFLUSHING into its own.
    for (const auto& entry : Log())
        if (entry.find("LATE") != std::string::npos)
            EXPECT_TRUE(entry.starts_with(kSkippedRecord) || entry.starts_with(kDrainedRecord)) << entry;
    if (AfterGiveUp() && (Tcp() ? c.skipsLateOnTcp : c.skipsLateOnPty)) {
        const auto skipped = Entries(kSkippedRecord);
        ASSERT_EQ(skipped.size(), 1u) << LogText();
        EXPECT_NE(skipped[0].find("END"), std::string::npos) << skipped[0];
    }
    if (AfterGiveUp() && std::string(c.name) == "WaitFlushing") {
        const auto drained = Entries(kDrainedRecord);
        ASSERT_EQ(drained.size(), 1u) << LogText();
        EXPECT_NE(drained[0].find("END"), std::string::npos) << drained[0];
    }
}

namespace {

// A stop the user gave after the run began a statement but before its wait began: the wait ends at once and
// the run ends as stopped.
class StopBeforeAWaitTest : public InstrumentScriptTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Statements, StopBeforeAWaitTest,
                         ::testing::Combine(::testing::Values("SEND *NEXT", "READ (B2, *?VE, -)",
                                                              "WAITFLUSHING 40"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find(' '));
                             return name + (std::get<1>(info.param) ? "Tcp" : "Pty");
                         });

TEST_P(StopBeforeAWaitTest, EndsTheWaitAtOnce) {
    const auto [statement, tcp] = GetParam();
    // A unit that never says it is ready, and waits that only the stop can end soon.
    constexpr int kWaitMs = 40000;
    OwnWaits();
    g_nXonTimeout = kWaitMs;
    if (tcp) {
        StartTcp({"noxon@line=0"});
        g_TelnetSocket.SetReceiveTimeout(kWaitMs / 2);
    } else {
        Start({"noxon@line=0"});
    }
    // The page is told of the line after the runner looked for a stop and before the statement runs.
    page.onPosition = [](int) { g_bRun = false; };
    qsx::QsxInterpreter& engine = tcp ? static_cast<qsx::QsxInterpreter&>(telnetEngine) : serialEngine;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(std::string(statement) + "\nSEND *NEXT\n", &engine), 10) << LogText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWaitMs / 2));
    EXPECT_TRUE(Logged("User abort in Update process")) << LogText();
}
