// Equipment statements of the Ethernet form, and of the Morven form on an Ethernet record, against the
// instrument simulator on TCP, while a second instrument on a pseudo-terminal is the record's serial port:
// nothing a script for the Ethernet instrument does may reach that port.
#include "InstrumentFixture.h"

namespace {

class TcpScriptTest : public InstrumentScriptTest {
protected:
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        Start();
        serialPort = std::make_unique<DeviceWatch>(sim->SlavePath());
    }
    void ExpectSerialPortUntouched() {
        EXPECT_EQ(serialPort->Events(), 0) << "the serial port was opened, read or written";
        EXPECT_EQ(sim->GetTranscript().FromPc(), "");
        EXPECT_FALSE(g_SerialPort.IsOpen());
    }
    std::unique_ptr<DeviceWatch> serialPort;
};

const char* const kEveryStatement = "OPENCOM\n"
                                    "SEND *1234&\n"
                                    "FORCE *CLOSE\n"
                                    "TEST *CLOSE\n"
                                    "IFERROR\n"
                                    "SEND *NEVER\n"
                                    "ENDIF\n"
                                    "ASK *?VE\n"
                                    "RAWTX *CLOSE\n"
                                    "WAITFLUSHING 0\n"
                                    "SWBAUD 230400\n"
                                    "SEND *OPEN\n"
                                    "WAITANSWER()\n"
                                    "WAITANSWER(NOTHING)\n"
                                    "CHARTICKS 2500\n"
                                    "CLOSECOM\n";

} // namespace

TEST_F(TcpScriptTest, EveryStatementOfBothFormsStaysOnTcp) {
    for (const bool morven : {false, true}) {
        SCOPED_TRACE(morven ? "Morven form" : "Ethernet form");
        std::filesystem::remove(tmp.path() / "Log" / "Day.log");
        auto& instrument = StartTcp();
        CQsxScript_Telnet telnet;
        CQsxScript_Morven morvenForm;
        qsx::QsxInterpreter& engine = morven ? static_cast<qsx::QsxInterpreter&>(morvenForm) : telnet;
        ASSERT_EQ(Run(kEveryStatement, &engine), 9) << LogText();

        // SEND, FORCE, TEST, ASK, RAWTX and SEND; TEST was acknowledged, so *NEVER stays unsent.
        EXPECT_EQ(instrument.GetTranscript().FromPc(), "*1234&\r*CLOSE\r*CLOSE\r*?VE\r*CLOSE\r*OPEN\r");
        EXPECT_FALSE(engine.ErrorFlag());
        EXPECT_EQ(engine.LastAnswer(), L"2.05");
        EXPECT_EQ(LogText().find("1234"), std::string::npos) << "the access code stays out of the log";
        EXPECT_TRUE(Logged("RAWTX command issued to the equipment"));
        EXPECT_TRUE(Logged("Delay introduced for 0 seconds"));
        EXPECT_NE(LogText().find("230400 baud rate is assigned for the port :"), std::string::npos);
        // SEND read its reply to the XON that ended it: the unit idles, and an empty text is always found.
        EXPECT_TRUE(Logged("CORRECT ANSWER for : ()"));
        EXPECT_TRUE(Logged("WRONG ANSWER for : (NOTHING)"));
        EXPECT_TRUE(Logged("Command executed : CLOSECOM"));
        EXPECT_FALSE(g_TelnetSocket.IsConnected()) << "CLOSECOM closed the TCP link";
        if (morven) {
            EXPECT_TRUE(Logged("Command executed : OPENCOM"));
            EXPECT_TRUE(Logged("Result for CHARTICKS in seconds :2"));
        } else {
            EXPECT_FALSE(Logged("Command executed : OPENCOM"));
            EXPECT_TRUE(Logged("Result for Test Command :ACK"));
            EXPECT_TRUE(Logged("Parse error in the command :CHARTICKS"));
        }
    }
    ExpectSerialPortUntouched();
    // The watch itself sees the port being used.
    g_SerialPort.Open(ax::AnsiToWide(sim->SlavePath()));
    EXPECT_GT(serialPort->Events(), 0);
}

TEST_F(TcpScriptTest, HandshakeFaultsEndTheRunWithTheirCodes) {
    WriteFile("two.hex", ":0100000000FF\n:00000001FF\n");
    struct Case {
        const char* fault;
        const char* script;
        int result;
        bool error = false; // the error flag TEST leaves
    };
    const Case cases[] = {
        {"", "SEND *CLOSE\n", 9},
        {"noverdict@cmd=*CLOSE", "SEND *CLOSE\n", 0},
        {"", "OPENCOM\nSENDHEX two.hex *HX\n", 9},
        {"noverdict@line=1", "OPENCOM\nSENDHEX two.hex *HX\n", 2},
        {"", "SEND\n", 4},
        {"", "ASK\n", 4},
        {"", "TEST\n", 4},
        {"", "RAWTX\n", 4},
        {"", "WAITFLUSHING\n", 4},
        {"", "SWBAUD\n", 4},
        {"nak@cmd=*CLOSE", "SEND *CLOSE\n", 5},
        {"nak@cmd=*CLOSE", "FORCE *CLOSE\n", 5},
        {"nak@cmd=*?VE", "OPENCOM\nASK *?VE\n", 5},
        {"noxoff@cmd=*CLOSE", "SEND *CLOSE\n", 6},
        {"noxoff@cmd=*CLOSE", "FORCE *CLOSE\n", 6},
        {"noxoff@cmd=*?VE", "OPENCOM\nASK *?VE\n", 6},
        {"noxon@line=0", "SEND *CLOSE\n", 7},
        {"noxon@line=0", "OPENCOM\nASK *?VE\n", 7},
        // No verdict from FORCE is not a failure; a TEST without ACK only raises the error flag.
        {"noverdict@cmd=*CLOSE", "FORCE *CLOSE\n", 9},
        {"nak@cmd=*CLOSE", "TEST *CLOSE\n", 9, true},
        {"noxoff@cmd=*CLOSE", "TEST *CLOSE\n", 9, true},
        {"noverdict@cmd=*CLOSE", "TEST *CLOSE\n", 9, true},
        {"noxon@line=0", "TEST *CLOSE\n", 9, true},
    };
    for (const auto& c : cases) {
        StartTcp(*c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
        CQsxScript_Telnet engine;
        EXPECT_EQ(Run(c.script, &engine), c.result) << c.fault << " " << c.script << LogText();
        EXPECT_EQ(engine.ErrorFlag(), c.error) << c.fault << " " << c.script;
    }
    ExpectSerialPortUntouched();
}
