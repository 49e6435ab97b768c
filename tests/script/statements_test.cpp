/*
 * Runs short scripts through the interpreter forms and checks the result code, the variable banks,
 * the calls that reach a scripted link, the page calls and the log. A result of 9 means that the
 * script ran to its end; the other codes name what ended it. Replies come from link.replies by
 * command, or from link.defaultReply. The variable banks are static and outlive an engine, and
 * link.calls and page.calls grow across runs, so a test clears them wherever older content would
 * disturb a check.
 */
#include "ScriptFixture.h"

TEST_F(ScriptTest, SetAndCalcByTable) {
    struct Case {
        const char* statements;
        bool bank; // true: B
        int index;
        int32_t value;
    };
    // Numbers and indexes are hexadecimal, so B10 is index 16. SET cuts to the low byte for B and
    // to the low 16 bits for W: 1FF gives FF, 12345 gives 2345. SWAP turns 1234 into 3412 for W,
    // but B3 gets 34, the low byte of the unswapped number. CALC does not cut its result, so FF +
    // 1 stays 100 in B3. An unknown operator, a zero divisor, a lower-case bank letter or an index
    // out of range leaves the target alone, and the run still ends with 9.
    const Case cases[] = {
        {"SET (B1,1FF)", true, 1, 0xFF},
        {"SET (W1,12345)", false, 1, 0x2345},
        {"SET (W2,1234,SWAP)", false, 2, 0x3412},
        {"SET (W2,1234,SWAP))", false, 2, 0x3412},
        {"SET (B3,1234,SWAP)", true, 3, 0x34},
        {"SET (I5,77)", false, 5, 0x77},
        {"SET (B10,5)", true, 16, 5},
        {"SET ( B11 , 6 )", true, 17, 6},
        {"SET (B100,5)\nSET (b4,5)", true, 4, 0},
        {"SET (B1,FF)\nSET (B2,1)\nCALC (B1,+,B2,B3)", true, 3, 0x100},
        {"SET (B1,1)\nSET (B2,2)\nCALC (B1,-,B2,W3)", false, 3, -1},
        {"SET (B1,1)\nSET (B2,2)\nCALC (B1,++,B2,B10)", true, 10, 3},
        {"SET (B1,1)\nSET (B2,2)\nCALC (B1,%,B2,B4)", true, 4, 0},
        {"SET (B1,1)\nSET (B2,0)\nCALC (B1,/,B2,B4)", true, 4, 0},
        {"SET (B1,1)\nSET (B2,2)\nCALC (B1,+,B2,B-1)\nCALC (B1,+,B2,B256)\nCALC (X1,+,B2,B5)", true, 5, 0},
        {"SET (B1,6)\nSET (B2,3)\nCALC (B1,&,B2,B5)", true, 5, 2},
        {"SET (B1,6)\nSET (B2,3)\nCALC (B1,|,B2,B5)", true, 5, 7},
        {"SET (B1,6)\nSET (B2,3)\nCALC (B1,*,B2,B5)", true, 5, 18},
    };
    for (const auto& c : cases) {
        // Rows that expect 0 check that the target was left alone, which works only if no earlier
        // row has filled it.
        CQsxScript::Variables() = {};
        ASSERT_EQ(Run(std::string(c.statements) + "\n"), 9) << c.statements;
        const auto& bank = c.bank ? CQsxScript::Variables().varB : CQsxScript::Variables().varW;
        EXPECT_EQ(bank[c.index], c.value) << c.statements;
    }
    // Unsigned division: FFFFFFF8 / 2.
    CQsxScript::Variables() = {};
    // Written straight into the bank, because SET would keep only 16 bits of it. Signed division
    // would give -4, so 7FFFFFFC shows that the operands count as unsigned 32-bit numbers.
    CQsxScript::Variables().varW[1] = -8;
    CQsxScript::Variables().varW[2] = 2;
    EXPECT_EQ(Run("CALC (W1,/,W2,W3)\n"), 9);
    EXPECT_EQ(CQsxScript::Variables().varW[3], 0x7FFFFFFC);
    // Empty SET is 4, empty CALC goes on.
    EXPECT_EQ(Run("CALC\n"), 9);
    EXPECT_EQ(Run("SET\n"), 4);
}

TEST_F(ScriptTest, BanksAreKeptPerFormAcrossRuns) {
    EXPECT_EQ(Run("SET (B1,42)\n"), 9);
    EXPECT_EQ(Run("IF (B1 = 42)\nSEND *SERIAL\nENDIF\n"), 9);
    CQsxScript_Telnet telnet;
    // Both link slots get the same recorder, so a SEND is seen whichever of them the form picks.
    telnet.UseLinks({&link, &link});
    EXPECT_EQ(Run("IF (B1 = 42)\nSEND *TELNET\nENDIF\n", &telnet), 9);
    // One call proves both halves: the second serial run still finds 42 in B1, and the Ethernet
    // form, which has a bank of its own, does not.
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *SERIAL"});
}

TEST_F(ScriptTest, ReadAndWriteExchangeVariablesWithTheEquipment) {
    // VAL 123 is trimmed to 123 and B1 takes its first two digits, 12, where SET would keep the
    // last two. For W the last four digits count: 12345 gives 2345, or 4523 with SWAP. CALC
    // doubles B1 to 24, which WRITE sends as two digits, and WRITE with SWAP turns 4523 back into
    // 2345.
    link.replies = {
        {L"*?A", L"VAL 123"}, {L"*?B", L"12345"}, {L"*?C", L"  "}, {L"*?D", L"NAK"}, {L"*?E", L"PROTXON"}};
    CQsxScript::Variables() = {};
    EXPECT_EQ(
        Run("READ (B1,*?A,-)\nREAD (W2,*?B,-)\nREAD (W3,*?B,SWAP)\nCALC (B1,+,B1,B4)\nWRITE (B4,*SETB,-)\n"
            "WRITE (W3,*SETW,-)\nWRITE (W3,*SETS,SWAP)\nREAD (B5,*?X)\n"),
        9);
    const auto& vars = CQsxScript::Variables();
    EXPECT_EQ(vars.varB[1], 0x12);
    EXPECT_EQ(vars.varW[2], 0x2345);
    EXPECT_EQ(vars.varW[3], 0x4523);
    EXPECT_EQ(link.calls,
              (std::vector<std::wstring>{L"short *?A", L"short *?B", L"short *?B", L"send *SETB24",
                                         L"send *SETW4523", L"send *SETS2345", L"short *?X)"}))
        << "a two-field READ sends its closing parenthesis";
    EXPECT_TRUE(Logged("Inside ReadCommand()\nAfter Split Result : \n\tTok1-->B1\n\tTok2-->*?A\n\tTok3-->-"));
    EXPECT_TRUE(Logged("Result after trimming is : 123"));

    struct Case {
        const char* line;
        int result;
    };
    // A blank reply counts as no value and gives 4, while NAK and PROTXON keep their own codes. A
    // lower-case bank letter is an error here, though SET passes over it. The last row is no
    // failure: READ accepts blanks around the variable, and WRITE refuses a blank before it.
    const Case failures[] = {
        {"READ (B1,*?C,-)", 4},   {"READ (B1,*?D,-)", 5},   {"READ (B1,*?E,-)", 7},
        {"READ (B100,*?A,-)", 4}, {"READ (b1,*?A,-)", 4},   {"READ", 4},
        {"WRITE (B100,*X)", 4},   {"WRITE ( B1,*X)", 4},    {"WRITE", 4},
        {"WRITE (w1,*X)", 4},     {"READ ( B1 ,*?A,-)", 9},
    };
    for (const auto& f : failures)
        EXPECT_EQ(Run(std::string(f.line) + "\n"), f.result) << f.line;
    EXPECT_TRUE(Logged("Wrong index specified in the READ command variable"));
    EXPECT_TRUE(Logged("NULL value received after issuing READ command to the equipment"));
    // Reply words never stop a WRITE.
    link.defaultReply = L"NAK";
    EXPECT_EQ(Run("WRITE (B1,*X)\n"), 9);
    // A negative B value goes out as eight digits.
    CQsxScript::Variables().varB[7] = -1;
    // The calls of the runs above are still in the list, and the check below compares the whole
    // list.
    link.calls.clear();
    EXPECT_EQ(Run("WRITE (B7,*N,-)\n"), 9);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *NFFFFFFFF"});
}

TEST_F(ScriptTest, EquipmentStatementsTurnReplyWordsIntoCodes) {
    EXPECT_EQ(qsx::QsxInterpreter::ReplyToResult(L"ReceiveError"), 473);
    // The word that gives 6 is spelled PROTXFF. PROTXOFF is not known as a reply word and gives 0,
    // so the spelling has to match the link's exactly.
    EXPECT_EQ(qsx::QsxInterpreter::ReplyToResult(L"PROTXOFF"), 0);
    struct Case {
        const char* line;
        const wchar_t* reply;
        int result;
    };
    // FORCE differs from the others: it accepts a missing operand and an empty reply, both with 9,
    // while SEND, ASK and TEST give 4 without an operand. An empty reply ends ASK and TEST with 0.
    // The TEST rows hold for the equipment family the fixture sets up; the next test shows how
    // form and family change them.
    const Case cases[] = {
        {"SEND *A", L"SUCCESS", 9},  {"SEND *A", L"NAK", 5},     {"SEND *A", L"PROTXFF", 6},
        {"SEND *A", L"PROTXON", 7},  {"SEND *A", L"ERR", 0},     {"SEND", L"SUCCESS", 4},
        {"FORCE *A", L"", 9},        {"FORCE", L"SUCCESS", 9},   {"FORCE *A", L"NAK", 5},
        {"FORCE *A", L"PROTXFF", 6}, {"FORCE *A", L"PROTXON", 7}, {"ASK *?VE", L"", 0},
        {"ASK *?VE", L"PROTXON", 7},
        {"ASK", L"2.1", 4},          {"TEST", L"ACK", 4},        {"TEST *T", L"PROTXON", 7},
        {"TEST *T", L"", 0},         {"TEST *T", L"PROTXFF", 6}, {"RAWTX", L"", 4},
        {"WAITFLUSHING", L"", 4},    {"SWBAUD", L"", 4},         {"WAIT", L"", 4},
        {"WAITANSWER", L"", 9},
    };
    for (const auto& c : cases) {
        link.defaultReply = c.reply;
        EXPECT_EQ(Run(std::string(c.line) + "\n"), c.result) << c.line << " / " << ax::WideToAnsi(c.reply);
    }
    EXPECT_TRUE(Logged("Command executed : SEND "));
    EXPECT_FALSE(Logged("Command executed : TEST ")) << "an empty TEST logs nothing";
}

TEST_F(ScriptTest, TestSetsTheErrorFlagPerForm) {
    struct Case {
        qsx::QsxForm form;
        const wchar_t* family;
        const wchar_t* reply;
        int result;
        bool error;
    };
    using F = qsx::QsxForm;
    // Whether a bad reply raises the flag or ends the run depends on the form. In the serial form
    // PROTXON ends the run with 7 for family 12 but only raises the flag for family 50. The Morven
    // form raises it for PROTXON and an empty reply, yet ends with 6 on PROTXFF. The Ethernet form
    // raises it for both failures listed and goes on.
    const Case cases[] = {
        {F::Serial, L"12", L"NAK", 9, true},      {F::Serial, L"12", L"ACK", 9, false},
        {F::Serial, L"50", L"PROTXON", 9, true},  {F::Serial, L"50", L"", 9, true},
        {F::Serial, L"12", L"PROTXON", 7, false}, {F::Morven, L"12", L"PROTXFF", 6, false},
        {F::Morven, L"12", L"PROTXON", 9, true},  {F::Morven, L"12", L"", 9, true},
        {F::Telnet, L"12", L"PROTXFF", 9, true},  {F::Telnet, L"12", L"", 9, true},
        {F::Telnet, L"12", L"ACK", 9, false},
    };
    for (const auto& c : cases) {
        SetEquipment([&](EquipmentRecord& r) { r.E_FamilyID = c.family; });
        link.defaultReply = c.reply;
        qsx::QsxInterpreter* engine = &FakeForm(c.form);
        EXPECT_EQ(Run("TEST *T\nIFERROR\nVERBOSE failed\nENDIF\n", engine), c.result)
            << ax::WideToAnsi(c.reply);
        // Read after the IFERROR block has run, so this also shows that testing the flag does not
        // clear it.
        EXPECT_EQ(engine->ErrorFlag(), c.error) << ax::WideToAnsi(c.reply);
    }
}

TEST_F(ScriptTest, AskKeepsTwoFieldsOfTheAnswer) {
    // The first two non-empty fields are kept and joined by one dot. 1..2 therefore gives 1.2 and
    // .5.6 gives 5.6, while 12 has no second field and becomes 12. with the dot left at its end.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"4.02.001", L"4.02"}, {L"12", L"12."}, {L"...", L"."}, {L"1..2", L"1.2"}, {L".5.6", L"5.6"}};
    for (const auto& [answer, kept] : cases) {
        link.defaultReply = answer;
        // A new engine for each row, so that LastAnswer cannot come from the row before.
        CQsxScript engine;
        engine.UseLinks({&link, &link});
        EXPECT_EQ(Run("ASK *?VE\n", &engine), 9);
        EXPECT_EQ(engine.LastAnswer(), kept) << ax::WideToAnsi(answer);
    }
}

TEST_F(ScriptTest, LinkStatementsReachTheLink) {
    // The explicit length of 15 keeps the zero byte and the four letters behind it. The received
    // text ends at that zero, so OK is found and junk is not, although its bytes did arrive.
    link.incoming = std::string("  READY OK\0junk", 15);
    // B9 does not hold 1, so the block is discarded and *SKIPPED stays unsent. WAITFLUSHING takes
    // the leading number of its operand, so 2x waits for 2, and a negative number waits for 0.
    EXPECT_EQ(Run("IF (B9 = 01)\nOPENCOM\nSEND *SKIPPED\nCLOSECOM\nENDIF\nRAWTX  hello \nWAITFLUSHING 2x\n"
                  "WAITFLUSHING -5\nSWBAUD 9600\nWAITANSWER(OK)\nWAITANSWER(junk)\n"),
              9);
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{L"open", L"close", L"raw hello", L"delay 2", L"delay 0",
                                                     L"baud 9600", L"read 1024", L"read 1024"}))
        << "OPENCOM and CLOSECOM act on discarded lines too";
    EXPECT_TRUE(Logged("Result for the WAITANSWER command is : READY OK"));
    EXPECT_TRUE(Logged("CORRECT ANSWER for : (OK)"));
    EXPECT_TRUE(Logged("WRONG ANSWER for : (junk)"));
    EXPECT_EQ(Run("RAWTX " + std::string(104, 'A') + "\n"), 4)
        << "the equipment takes at most 103 characters";
}

TEST_F(ScriptTest, PageFeedbackStatements) {
    g_strMode = L"AutomaticUpdate";
    // DISPLAY drops the double quotes but keeps parentheses. LOG compares case-sensitively: YES
    // switches the log on and yes switches it off. The GETKEY in the discarded block opens no box,
    // which is why one box is expected below, and WAIT with a word instead of a number goes on
    // without an error.
    EXPECT_EQ(Run("DISPLAY Step \"one\" done\nDISPLAY(Done)\nGETKEY now\nALERT\nLOG YES\nLOG yes\nVERBOSE v\n"
                  "IF (B9 = 01)\nDISPLAY hidden\nGETKEY\nENDIF\nWAIT X\n"),
              9);
    EXPECT_EQ(page.Matching(L"status=S"), std::vector<std::wstring>{L"auto status=Step one done"});
    EXPECT_EQ(page.Matching(L"status=("), std::vector<std::wstring>{L"auto status=(Done)"});
    EXPECT_EQ(page.Matching(L"box"), std::vector<std::wstring>{L"box owner=auto |"});
    EXPECT_EQ(page.Matching(L"beep"), std::vector<std::wstring>{L"beep 587 500"});
    EXPECT_TRUE(Logged("Log Enabled"));
    EXPECT_TRUE(Logged("Log Disabled"));
    EXPECT_TRUE(Logged("Command executed  : GETKEY process paused"));
    EXPECT_EQ(page.Matching(L"hidden"), std::vector<std::wstring>{});
    // The boot page shows no DISPLAY text, and its box has no owner.
    g_strMode = L"BootmodeUpdate";
    page.calls.clear();
    EXPECT_EQ(Run("DISPLAY text\nGETKEY\n"), 9);
    EXPECT_EQ(page.Matching(L"status=text"), std::vector<std::wstring>{});
    EXPECT_EQ(page.Matching(L"box"), std::vector<std::wstring>{L"box owner=none |"});
}

TEST_F(ScriptTest, WaitEndsEarlyOnStop) {
    // Clears the run flag from outside while WAIT is sleeping, as a user's stop would. WAIT has to
    // look at the flag during its delay, or the run would last an hour.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g_bRun = false;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("WAIT 3600\nSEND *NEVER\n"), 10);
    // A std::thread that is still joinable when it is destroyed terminates the process, so the
    // join must stay on every path.
    stopper.join();
    // The limit only has to lie far below 3600 seconds; a wide margin keeps a slow machine from
    // failing the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(link.calls, std::vector<std::wstring>{});
}
