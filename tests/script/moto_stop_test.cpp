// A record file to a TV unit that is cut short, by the user's stop at any of the sender's waits, by the
// unit's refusal or by a give-up, still puts the unit's rate back: "*SB115200" reaches the unit before the
// statement ends.
#include <thread>

#include "FirmwareFixture.h"

namespace {

struct Ending {
    const char* name;
    const char* fault;
    bool stop; // the user stops once the second record was acknowledged
    int result;
};

const Ending kEndings[] = {
    // The second record's verdict and its ready XON come 1.5 s apart: the stop comes in the XON wait.
    {"StopInXonWait", "apart:1500@line=1", true, 10},
    {"StopInXoffWait", "late:1500@line=2", true, 10},
    {"StopInAckWait", "apart:1500@line=2", true, 10},
    {"Nak", "nak@line=2", false, 5},
    // The unit takes the third record and answers only XONs: the sender gives up (on the pty at once).
    {"GiveUp", "noxoff@line=2", false, 6},
};

struct Case {
    Ending ending;
    bool ethernet;
};

class MotoStopTable : public HexSendTest, public ::testing::WithParamInterface<Case> {};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const bool ethernet : {false, true})
        for (const auto& e : kEndings)
            if (!ethernet || e.stop || e.result == 5) cases.push_back({e, ethernet});
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Endings, MotoStopTable, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.ending.name) + (info.param.ethernet ? "Tcp" : "Pty");
});

TEST_P(MotoStopTable, TheUnitsRateIsPutBack) {
    const Case& c = GetParam();
    auto& unit = c.ethernet ? StartTcp({c.ending.fault}) : Start({c.ending.fault});
    OwnWaits();
    g_TelnetSocket.SetReceiveTimeout(5000);
    SetEquipment([](EquipmentRecord& r) { r.E_Name = L"TALISKA TV 5"; });
    std::thread stopper;
    page.onStatus = [&](const std::wstring&) {
        if (!c.ending.stop || stopper.joinable() || unit.LinesHandled() < 2) return;
        stopper = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            g_bRun = false;
        });
    };
    CQsxScript serial;
    CQsxScript_Telnet telnet;
    qsx::QsxInterpreter& engine = c.ethernet ? static_cast<qsx::QsxInterpreter&>(telnet) : serial;
    EXPECT_EQ(Run("OPENCOM\nSENDMOTO fw.s19 *MT\n", &engine), c.ending.result) << LogText();
    if (stopper.joinable()) stopper.join();
    const std::string sent = unit.GetTranscript().FromPc();
    EXPECT_TRUE(sent.ends_with("*SB115200\r")) << sent.substr(sent.size() > 200 ? sent.size() - 200 : 0);
}
