// A script whose WRITE the unit takes late, after the program gave that exchange up: the statement after it
// gets its own verdict and answer, never the late ones, in each form of the script engine.
#include <chrono>
#include <thread>

#include "script/InstrumentFixture.h"

namespace {

using namespace std::chrono_literals;

struct LateLine {
    const char* name;
    qsx::QsxForm form;
    // The statement after the WRITE and its whole script.
    const char* next;
    const char* script;
    qsx::ScriptResult result;
    // An entry the log must hold.
    const char* logged;
};

void PrintTo(const LateLine& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kForce = "OPENCOM\nWRITE (B1, *SLOW, -)\nFORCE *NAKME\n";
constexpr const char* kRead = "OPENCOM\nWRITE (B1, *SLOW, -)\nREAD (B2, *?UPDATEVER, -)\n";

const LateLine kCases[] = {
    {"SerialForce", qsx::QsxForm::Serial, "FORCE", kForce, 5, "NAK received for the command :*NAKME"},
    {"MorvenForce", qsx::QsxForm::Morven, "FORCE", kForce, 5, "NAK received for the command :*NAKME"},
    {"EthernetForce", qsx::QsxForm::Telnet, "FORCE", kForce, 5, "NAK received for the command :*NAKME"},
    {"SerialRead", qsx::QsxForm::Serial, "READ", kRead, 9, "READ issuing command Result : *UP2.05.1"},
    {"MorvenRead", qsx::QsxForm::Morven, "READ", kRead, 9, "READ issuing command Result : *UPD1.02.3"},
    {"EthernetRead", qsx::QsxForm::Telnet, "READ", kRead, 9, "READ issuing command Result : *UPD1.02.3"},
};

class LateLineScriptTest : public InstrumentScriptTest, public ::testing::WithParamInterface<LateLine> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Forms, LateLineScriptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LateLineScriptTest, TheNextStatementGetsItsOwnVerdict) {
    const LateLine& c = GetParam();
    OwnWaits();
    const bool ethernet = c.form == qsx::QsxForm::Telnet;
    const char* profile = c.form == qsx::QsxForm::Serial ? "taliska.profile" : "morven.profile";
    sim::Simulator& instrument = ethernet ? StartTcp({}, profile) : Start({}, profile);
    if (ethernet) g_TelnetSocket.SetReceiveTimeout(5000);
    // Noise first, so that the WRITE's XOFF wait gives up at once; the line's XOFF, ACK and answer come a
    // second after the next statement began.
    const std::filesystem::path log = tmp.path() / "Log" / "Day.log";
    const std::string next = std::string("Command executed : ") + c.next;
    instrument.AddCommand({"*SLOW", true,
                           [log, next](sim::Session& s, const sim::Request& r) {
                               s.Write(std::string(64, '~'));
                               for (auto end = std::chrono::steady_clock::now() + 60s;
                                    ax::ReadWholeFile(log).value_or("").find(next) == std::string::npos &&
                                    std::chrono::steady_clock::now() < end;)
                                   std::this_thread::sleep_for(10ms);
                               std::this_thread::sleep_for(1s);
                               return sim::Reply{true, s.Answer(r.line, "LATE-ANSWER"), {}};
                           },
                           true});
    qsx::QsxInterpreter& engine =
        c.form == qsx::QsxForm::Serial   ? static_cast<qsx::QsxInterpreter&>(serialEngine)
        : c.form == qsx::QsxForm::Morven ? static_cast<qsx::QsxInterpreter&>(morvenEngine)
                                         : telnetEngine;
    EXPECT_EQ(Run(c.script, &engine), c.result) << LogText();
    EXPECT_TRUE(Logged(c.logged)) << LogText();
    // The late bytes show only on the record of what the next statement skipped.
    for (const auto& entry : Log())
        if (entry.find("LATE") != std::string::npos)
            EXPECT_TRUE(entry.starts_with("Bytes skipped from the equipment after a failed exchange : "))
                << entry;
    EXPECT_FALSE(Logged("Result for the command *NAKME : SUCCESS"));
}
