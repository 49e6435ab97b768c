// Equipment statements of the serial and Morven forms through the link layer, against the instrument
// simulator on a pseudo-terminal.
#include "InstrumentFixture.h"

using SerialScriptTest = InstrumentScriptTest;

// The simulator acknowledges TEST *CLOSE, so the error flag stays clear and the IFERROR block is
// discarded. That is why *NEVER must be missing from the transcript while the run still ends with
// 9.
TEST_F(SerialScriptTest, StatementsTalkToTheInstrument) {
    Start();
    CQsxScript engine;
    EXPECT_EQ(Run("OPENCOM\nSEND *1234&\nFORCE *CLOSE\nTEST *CLOSE\nIFERROR\nSEND *NEVER\nENDIF\nASK *?VE\n"
                  "READ (B1,*?ID,-)\nRAWTX *CLOSE\nWAITFLUSHING 0\nCLOSECOM\n",
                  &engine),
              9)
        << LogText();
    const std::string sent = sim->GetTranscript().FromPc();
    // The trailing carriage return belongs to the check: the link adds it to the command text of
    // the script.
    EXPECT_NE(sent.find("*1234&\r"), std::string::npos);
    EXPECT_EQ(sent.find("*NEVER"), std::string::npos);
    EXPECT_FALSE(engine.ErrorFlag());
    EXPECT_FALSE(engine.LastAnswer().empty());
    EXPECT_EQ(LogText().find("1234"), std::string::npos) << "the access code stays out of the log";
    EXPECT_TRUE(Logged("RAWTX command issued to the equipment"));
}

TEST_F(SerialScriptTest, HandshakeFaultsEndTheRunWithTheirCodes) {
    struct Case {
        const char* fault;
        const char* script;
        int result;
    };
    // The fault in the SEND row without an operand cannot fire, because that line gives 4 before
    // *CLOSE is sent. In the last row TEST turns the NAK into the error flag instead of a result,
    // so the run goes on into the IFERROR block and ends with 9.
    const Case cases[] = {
        {"nak@cmd=*CLOSE", "SEND *CLOSE\n", 5},
        {"noxoff@cmd=*CLOSE", "SEND *CLOSE\n", 6},
        {"noxon@line=0", "SEND *CLOSE\n", 7},
        {"noverdict@cmd=*CLOSE", "SEND *CLOSE\n", 0},
        {"nak@cmd=*?VE", "ASK *?VE\n", 5},
        {"nak@cmd=*?ID", "READ (B1,*?ID,-)\n", 5},
        {"nak@cmd=*CLOSE", "SEND\n", 4},
        {"nak@cmd=*CLOSE", "TEST *CLOSE\nIFERROR\nSEND *1234&\nENDIF\n", 9},
    };
    for (const auto& c : cases) {
        Start({c.fault});
        CQsxScript engine;
        EXPECT_EQ(Run(c.script, &engine), c.result) << c.fault << " " << c.script;
    }
    // Keep the IFERROR row last: sim is looked at once, after the loop has started it for the
    // final case.
    EXPECT_NE(sim->GetTranscript().FromPc().find("*1234&"), std::string::npos) << "IFERROR saw the NAK";
}

TEST_F(SerialScriptTest, WaitAnswerReadsWhatTheInstrumentSent) {
    Start();
    CQsxScript engine;
    // A wrong answer is only logged and does not end the run. Byte 0x11 is XON, which the log
    // shows as the escape \x11.
    EXPECT_EQ(Run("SEND *CLOSE\nWAITANSWER(\x11)\nWAITANSWER(NOTHING)\n", &engine), 9);
    EXPECT_TRUE(Logged("WRONG ANSWER for : (NOTHING)")) << LogText();
    EXPECT_TRUE(Logged("CORRECT ANSWER for : (\\x11)")) << LogText();
}

TEST_F(SerialScriptTest, MorvenOpenComPollsForXon) {
    Start({}, "morven.profile");
    CQsxScript_Morven engine;
    EXPECT_EQ(Run("OPENCOM\nSEND *CLOSE\n", &engine), 9) << LogText();
    EXPECT_TRUE(Logged("Checking XON after OPENCOM command"));
    EXPECT_TRUE(Logged("XON received after 0 seconds"));
}
