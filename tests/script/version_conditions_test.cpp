/*
 * Checks the version conditions of the three forms by which SEND reaches the link afterwards. The
 * scripted link answers the version query, the form cuts and compares that answer in its own way,
 * and the condition then runs or discards the lines up to ELSE or ENDIF. A reply word instead of a
 * version ends the run, and a condition inside a discarded block sends no query but still has to
 * be paired with its ENDIF.
 */
#include "ScriptFixture.h"

TEST_F(ScriptTest, VersionConditionsByForm) {
    using F = qsx::QsxForm;
    struct Case {
        F form;
        const char* line;
        const wchar_t* answer;
        bool holds;
    };
    // The serial form compares field by field, so 2.9 is below 2.10, and it ignores a leading V,
    // leading zeros and, for IFVER4, the third field. The Morven form compares decimal numbers:
    // 2.10 is 2.1 and lies below 2.9. Its IFVERDIS keeps only the first dot, so 1.2.3 equals 1.23,
    // and 2.1.9 becomes 2.19, which is not below 2.110. An operator without a blank after it, or
    // one such as <=, makes the condition false.
    const Case cases[] = {
        {F::Serial, "IFVER4 < 2.10", L"V2.9.1", true},       {F::Serial, "IFVER4 = 2.10", L"V02.10.7", true},
        {F::Serial, "IFVER4 <2.10", L"V2.9", false},         {F::Serial, "IFVER4 ! 2.10", L"2.10", false},
        {F::Serial, "IFVERDIS > 1.2.3", L"ver 1.2.4", true}, {F::Serial, "IFVERDIS = 1.2.3", L"1.2.3", true},
        {F::Telnet, "IFVER4 > 2.105", L"2.106", true},       {F::Telnet, "IFVERDIS <= 3", L"1", false},
        {F::Morven, "IFVER4 < 2.9", L"2.10", true},          {F::Morven, "IFVER4 = 2.9", L"2.10", false},
        {F::Morven, "IFVER4 = 2.10", L"2.9", true},          {F::Morven, "IFVER4 ! 9", L"2.9", true},
        {F::Morven, "IFVERDIS < 2.1.10", L"2.1.9", false},   {F::Morven, "IFVERDIS = 1.23", L"1.2.3", true},
        {F::Morven, "IFVERDIS > 1.0", L"2.0", true},
        // Words and hexadecimal forms are no numbers: they read as 0.
        {F::Morven, "IFVER4 < 1.0", L"INF", true},           {F::Morven, "IFVER4 < 1.0", L"nan", true},
    };
    for (const auto& c : cases) {
        // Both queries get the same answer, because form and condition decide which one is sent;
        // the check on the first call tells them apart.
        link.replies = {{L"*?VE", c.answer}, {L"*?VER", c.answer}};
        qsx::QsxInterpreter* engine = &FakeForm(c.form);
        link.calls.clear();
        ASSERT_EQ(Run(std::string(c.line) + "\nSEND *IN\nELSE\nSEND *OUT\nENDIF\n", engine), 9) << c.line;
        // The last call shows the branch taken, since the version query comes before either SEND.
        EXPECT_EQ(link.calls.back(), c.holds ? L"send *IN" : L"send *OUT") << c.line;
        const bool dis = std::string(c.line).find("DIS") != std::string::npos;
        EXPECT_EQ(link.calls.front(), dis || c.form == F::Telnet ? L"long *?VER" : L"long *?VE") << c.line;
    }
    link.replies = {{L"*?VE", L"V1.23.4"}};
    CQsxScript serial;
    serial.UseLinks({&link, &link});
    EXPECT_EQ(Run("IFVER4 = 1.23\nENDIF\n", &serial), 9);
    // The stored answer has lost the V and the third field, while the log line after trimming
    // still shows 1.23.4.
    EXPECT_EQ(serial.LastAnswer(), L"1.23");
    EXPECT_TRUE(Logged("Befor trimming version :V1.23.4"));
    EXPECT_TRUE(Logged("After trimming version :1.23.4"));
}

TEST_F(ScriptTest, VersionConditionReplyWordsEndTheRun) {
    for (const auto& [word, code] : std::vector<std::pair<const wchar_t*, int>>{
             {L"NAK", 5}, {L"PROTXFF", 6}, {L"PROTXON", 7}, {L"", 0}}) {
        link.defaultReply = word;
        CQsxScript engine;
        engine.UseLinks({&link, &link});
        EXPECT_EQ(Run("IFVERDIS > 1.0\nSEND *X\nENDIF\n", &engine), code);
        // The run ends at the condition itself, before a block is discarded, so the execute flag
        // must still be true.
        EXPECT_TRUE(engine.ExecuteFlag());
        EXPECT_EQ(CQsxScript::Variables().lastResult, code);
    }
}

TEST_F(ScriptTest, VersionConditionsInsideDiscardedBlocksKeepTheOuterBlock) {
    link.replies = {{L"*?VE", L"9.9"}, {L"*?VER", L"9.9"}};
    // Each inner condition has to open a level even when it is discarded. Otherwise the first
    // ENDIF would close the outer block and *SKIPPED would be sent.
    for (const char* inner : {"IFVER4 < 1.0", "IFVERDIS < 1.0", "IFUPDATEDIS 0A LPC 1.20"}) {
        CQsxScript_Morven morven;
        morven.UseLinks({&link, &link});
        link.calls.clear();
        EXPECT_EQ(
            Run(std::string("IF (B1 = 01)\n") + inner + "\nSEND *A\nENDIF\nSEND *SKIPPED\nENDIF\nSEND *END\n",
                &morven),
            9);
        EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *END"})
            << inner << " asks nothing when discarded";
    }
    // The Morven IFUPDATEDIS opens a block that runs; the serial form finds no discovered module and skips
    // it.
    CQsxScript_Morven morven;
    morven.UseLinks({&link, &link});
    link.calls.clear();
    EXPECT_EQ(Run("IFUPDATEDIS 0A LPC 1.20\nSEND *A\nENDIF\n", &morven), 9);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *A"});
    EXPECT_TRUE(Logged("IFUPDATEDIS Condition : TRUE"));
    CQsxScript serial;
    serial.UseLinks({&link, &link});
    link.calls.clear();
    EXPECT_EQ(Run("IFUPDATEDIS 0A LPC 1.20\nSEND *A\nENDIF\n", &serial), 9);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{});
    EXPECT_TRUE(Logged("\tEquipment Not Connected : NextLine = false"));
}
