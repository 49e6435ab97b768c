/*
 * Runs short QSX scripts through the script engine and checks the result code, the log, and the
 * calls recorded by a link and a page that stand in for the equipment and the dialog. A script is
 * read twice: a pre-pass collects labels and counts lines for the progress bar, then the line pass
 * executes or discards the lines in turn. A run that gets to its end returns 9 and resets the
 * page; a stopped or failed one leaves the page and the progress count as they were. The log file
 * also outlasts a run, so tests that need one run's entries alone remove Day.log first.
 */
#include "ScriptFixture.h"

#include "foundation/Log.h"

#include <fcntl.h>
#include <unistd.h>

using Entries = std::vector<std::string>;

namespace {
// rfind with position 0 can match only at the start, which makes this a prefix test. Matches keep
// their log order, and an empty result means that no entry begins with the prefix.
Entries Lines(const Entries& log, const std::string& prefix) {
    Entries out;
    for (const auto& e : log)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}
} // namespace

TEST_F(ScriptTest, CommentsAndEmptyLinesMoveTheBarOnlyAndTheRunResetsThePage) {
    EXPECT_EQ(Run("# header\r\n\r\n   \n#\n"), 9);
    EXPECT_EQ(Lines(Log(), "Line "), Entries{});
    EXPECT_TRUE(Logged("<---Start Reading QSX file--->"));
    EXPECT_EQ(page.Matching(L"range"), std::vector<std::wstring>{L"manual range=4"});
    // Four lines give positions 1 to 4, blank and comment lines included; the closing 0 is the
    // page reset.
    EXPECT_EQ(page.Matching(L"pos="),
              (std::vector<std::wstring>{L"manual pos=1", L"manual pos=2", L"manual pos=3", L"manual pos=4",
                                         L"manual pos=0"}));
    EXPECT_EQ(page.calls.back(), L"manual pos=0");
    EXPECT_EQ(CQsxScript::Variables().progressCount, 0);
}

TEST_F(ScriptTest, LabelPassTableAndLineLog) {
    EXPECT_EQ(Run("# twelve lines\n"
                  ":START\n"
                  "IF (B1 = 00)\n"
                  "  :INNER # note\n"
                  "ENDIF\n"
                  "IF(B1 = 00)\n"
                  "ENDIF\n"
                  "VERBOSE hello\n"
                  "\n"
                  "BOGUS thing\n"
                  "(B1)\n"
                  ":start\n"),
              9);
    const std::string stars(70, '*');
    EXPECT_TRUE(
        Logged("Total no of line in run.qsx is 12\nTotal no of Jump command: 3\n" + stars +
               "\n\t\t LINE NUMBER \t IF COUNT \t JUMP VALUE\n" + stars +
               "\n\t\t 2 \t\t 0 \t \t START\n\t\t 4 \t\t 1 \t \t INNER\n\t\t 12 \t\t -1 \t \t start\n"))
        << LogText();
    EXPECT_TRUE(Logged("Line EXECUTED 2 : :START"));
    EXPECT_TRUE(Logged("Jump value found = :START"));
    EXPECT_TRUE(Logged("Line EXECUTED 4 : :INNER # note"));
    EXPECT_TRUE(Logged("Line EXECUTED 8 : VERBOSE hello"));
    EXPECT_TRUE(Logged("Command executed : VERBOSE hello"));
    EXPECT_TRUE(Logged("Parse error in the command :BOGUS"));
    EXPECT_TRUE(Logged("Parse error in the command :"));
    EXPECT_TRUE(Logged("Jump value found = :START")); // line 12, upper-cased
}

TEST_F(ScriptTest, DepthArithmeticOfNestedBlocks) {
    EXPECT_EQ(Run("IF (B1 = 01)\n"
                  "IF (B2 = 00)\n"
                  "ELSE\n"
                  "ENDIF\n"
                  "ELSE\n"
                  "SEND *X\n"
                  "ENDIF\n"),
              9);
    // A discarded IF logs no command, whereas a discarded ELSE or ENDIF does, because each must
    // still be handled to keep the depth right. The two blanks after IF in the command entry are
    // part of the expected text.
    const Entries expected = {"Line EXECUTED 1 : IF (B1 = 01)", "Command executed : IF  (B1 = 01)",
                              "IF Condition : FALSE",           "Line DISCARDED 2 : IF (B2 = 00)",
                              "Line DISCARDED 3 : ELSE",        "Command executed : ELSE",
                              "Line DISCARDED 4 : ENDIF",       "Command executed : ENDIF",
                              "Line DISCARDED 5 : ELSE",        "Command executed : ELSE",
                              "ELSE NEXT LINE : TRUE",          "Line EXECUTED 6 : SEND *X",
                              "Command executed : SEND *X",     "Inside SendCommand",
                              "Line EXECUTED 7 : ENDIF",        "Command executed : ENDIF",
                              "ENDIF NEXT LINE : TRUE"};
    Entries got;
    // Entries of the pre-pass and the language messages are dropped, so the exact comparison
    // covers the line pass alone.
    for (const auto& e : Log())
        if (e.find("Total no") == std::string::npos && e.find("Start Reading") == std::string::npos &&
            e.find("language") == std::string::npos && e.find("Language") == std::string::npos)
            got.push_back(e);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *X"});
}

TEST_F(ScriptTest, ConditionsByTable) {
    // B1 = 0A, W3 = -1 (through CALC), then each IF on its own.
    struct Case {
        const char* condition;
        bool holds;
    };
    // Literals are hexadecimal: B1 holds 0A, which is 10, so "= 10" compares it with 16 and fails.
    // "<=" and ">=" do not hold even for equal values, while "==" acts like "=" and both "<>" and
    // "!" mean unequal. A condition without parentheses, with an unknown operator or with a bad
    // operand counts as false, and text after the closing parenthesis is ignored.
    const Case cases[] = {
        {"IF (B1 = 0A)", true},
        {"IF (B1 = 10)", false},
        {"IF (B12 = 0A)", true},
        {"IF (W3 <> 00)", true},
        {"IF (W3 ! 00)", true},
        {"IF (I3 > FFFF)", true},
        {"IF (B1 <= 0A)", false},
        {"IF (B1 >= 0A)", false},
        {"IF (B1 == 0A)", true},
        {"IF (B1 < 0B)", true},
        {"IF B1 = 0A", false},
        {"IF", false},
        {"IF (B1 % 0A)", false},
        {"IF (B/ = 00)", false},
        {"IF (X1 = 00)", false},
        {"IF (B1 = zz)", false},
        {"IF (B1   =   0A) x y z", true},
    };
    for (const auto& c : cases) {
        const std::string script = std::string("SET (B1,0A)\nSET (B4,1)\nSET (B5,2)\nCALC (B4,-,B5,W3)\n") +
                                   c.condition + "\nVERBOSE yes\nELSE\nVERBOSE no\nENDIF\n";
        ASSERT_EQ(Run(script), 9);
        const auto log = Log();
        // Both branches are looked up, because a malformed condition has to run the ELSE part and
        // not skip the whole block.
        const bool yes = std::find(log.begin(), log.end(), "Command executed : VERBOSE yes") != log.end();
        const bool no = std::find(log.begin(), log.end(), "Command executed : VERBOSE no") != log.end();
        EXPECT_EQ(yes, c.holds) << c.condition;
        EXPECT_EQ(no, !c.holds) << c.condition;
        // Without this, the "VERBOSE yes" or "VERBOSE no" of an earlier case would still be found
        // for the next one.
        std::filesystem::remove(tmp.path() / "Log" / "Day.log");
    }
    Run("IF (B1 % 0A)\nENDIF\n");
    EXPECT_TRUE(Logged("Default IF Condition : FALSE"));
}

TEST_F(ScriptTest, DiscardedBlocksAndLoneElseEndif) {
    // The test owns the engine so that its depths can be read after the run; -1 in both means that
    // no block is open.
    CQsxScript engine;
    engine.UseLinks({&link, &link});
    // A block opened inside a discarded part changes only the nesting depth; the outer block resumes after
    // it.
    EXPECT_EQ(Run("IF (B9 = 01)\nIF (B9 = 00)\nSEND *A\nELSE\nSEND *B\nENDIF\nSEND *C\nELSE\nSEND *D\nENDIF\n"
                  "IFERROR\nSEND *E\nENDIF\nELSE\nSEND *F\nENDIF\nSEND *G\n",
                  &engine),
              9);
    // D comes from the outer ELSE. E is skipped because no error preceded IFERROR, and F because
    // an ELSE without an IF discards up to its ENDIF. G shows that execution then resumes.
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{L"send *D", L"send *G"}));
    EXPECT_EQ(engine.ActiveIfDepth(), -1);
    EXPECT_EQ(engine.IfNestingDepth(), -1);
    EXPECT_TRUE(Logged("Command executed : IFERROR"));
    EXPECT_TRUE(Logged("IFERROR Condition : FALSE"));
}

// B1 goes 1, 2, 3, and JUMP LOOP is taken for 1 and 2. At 3 the spellings "Loop" and ":LOOP" match
// no label, so both fall through; a match would push B1 past 3. JUMP DONE then lands inside an
// ELSE part, and the depth set by the jump makes the next ELSE discard *NEVER.
TEST_F(ScriptTest, JumpsFindLabelsAndSetTheDepths) {
    // A loop counts B1 up to 3 through CALC; the JUMP from inside the block leaves no open block behind.
    EXPECT_EQ(Run("SET (B2,1)\n"
                  ":LOOP\n"
                  "CALC (B1,+,B2,B1)\n"
                  "IF (B1 < 03)\n"
                  "JUMP LOOP\n"
                  "ENDIF\n"
                  "JUMP Loop\n"
                  "JUMP :LOOP\n"
                  "IF (B1 = 03)\n"
                  "JUMP DONE\n"
                  "SEND *SKIPPED\n"
                  "ELSE\n"
                  ":DONE\n"
                  "SEND *AFTER\n"
                  "ELSE\n"
                  "SEND *NEVER\n"
                  "ENDIF\n"),
              9);
    EXPECT_EQ(CQsxScript::Variables().varB[1], 3);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"send *AFTER"});
    EXPECT_TRUE(Logged("Command executed : JUMP  Loop"));
    EXPECT_EQ(Lines(Log(), "Command executed : JUMP  LOOP").size(), 2u);
}

TEST_F(ScriptTest, MorvenLabelsKeepBlanksAndComments) {
    CQsxScript_Morven morven;
    morven.UseLinks({&link, &link});
    EXPECT_EQ(Run(": LOOP\n:DONE # x\nSET (B7,1)\nJUMP LOOP\nJUMP DONE\n", &morven), 9);
    EXPECT_TRUE(Logged("JUMP STRING VALUE  FOUND\n Value : LOOP\nLine Number :1"));
    EXPECT_TRUE(Logged("Total no of line in run.qsx : 5"));
    EXPECT_EQ(Lines(Log(), "Line EXECUTED 3").size(), 1u) << "neither label is found";
    CQsxScript serial;
    serial.UseLinks({&link, &link});
    std::filesystem::remove(tmp.path() / "Log" / "Day.log");
    SetEquipment([](EquipmentRecord& r) { r.E_FamilyID = L"50"; });
    // Here the blank and the comment are stripped, so the jump succeeds: B6 becomes 1, the loop
    // repeats, and it ends with B6 at 2. A missed label would leave it at 1.
    EXPECT_EQ(Run("SET (B7,1)\n: LOOP # again\nCALC (B6,+,B7,B6)\nIF (B6 < 2)\nJUMP LOOP\nENDIF\n", &serial),
              9);
    EXPECT_EQ(CQsxScript::Variables().varB[6], 2);
}

TEST_F(ScriptTest, StopFlagEndsAJumpLoop) {
    int shown = 0;
    // The script has no exit of its own. The fortieth position update clears g_bRun, and the
    // engine has to notice that between lines and return 10.
    page.onPosition = [&](int) {
        if (++shown == 40) g_bRun = false;
    };
    EXPECT_EQ(Run(":LOOP\nVERBOSE round\nJUMP LOOP\n"), 10);
    EXPECT_TRUE(Logged("User abort in Update process"));
    EXPECT_GT(CQsxScript::Variables().progressCount, 0) << "the count stays as the stopped run left it";
    EXPECT_EQ(page.Matching(L"pos=0"), std::vector<std::wstring>{})
        << "a stopped run does not reset the page";
}

TEST_F(ScriptTest, RunnerResultCodes) {
    // 284: no script.
    CQsxScript engine;
    EXPECT_EQ(engine.RunQsxFile(Folder(), L"missing.qsx", L""), 284);
    EXPECT_TRUE(page.calls.empty());
    // 116: a HEX statement without a file name (and without a record prefix: the pre-pass's narrow rule).
    EXPECT_EQ(Run("SENDHEX\n"), 116);
    EXPECT_EQ(Run("SENDHEX fw.hex\n"), 116);
    EXPECT_TRUE(
        Logged(".HEX not specified in the (.QSX) file while getting the total no. of lines in HEX file"));
    // 283: the last HEX file is missing, or names a place outside the script folder.
    EXPECT_EQ(Run("SENDHEX fw.hex :P\n"), 283);
    WriteFile("fw.hex", ":00000001FF\n");
    // This file really exists, so the 283 that follows is due to its place outside the folder and
    // not to a missing file.
    WriteFile("../outside.hex", ":00000001FF\n");
    EXPECT_EQ(Run("SENDHEX ../outside.hex :P\n"), 283);
    EXPECT_TRUE(Logged("Error reading HEX file in counting the no. of lines in the HEX file"));
    EXPECT_TRUE(page.calls.empty()) << "pre-pass failures touch no page control";
    // The range: script lines plus the HEX file's lines; the family "50" skips the HEX statements.
    g_strMode = L"AutomaticUpdate";
    WriteFile("FW2.HEX", ":00000001FF\n:00000001FF\n");
    // Five script lines plus the two lines of FW2.HEX make 7; the one line of fw.hex is not added,
    // as only the last HEX file counts. The pre-pass counts it although the statement sits in an
    // IF block, and finds it despite the different case of its name.
    EXPECT_EQ(Run("# x\nIF (B1 = 01)\nSENDHEX fw.hex :P\nSENDHEX fw2.hex :P\nENDIF\n"), 9);
    EXPECT_EQ(page.Matching(L"range"), std::vector<std::wstring>{L"auto range=7"});
    EXPECT_EQ(CQsxScript::Variables().lineTotal, L"") << "emptied by the page reset at the end";
    SetEquipment([](EquipmentRecord& r) { r.E_FamilyID = L"50"; });
    EXPECT_EQ(Run("SENDHEX\n"), 4) << "the statement itself refuses the empty argument";
    // -1: the mode names no update page.
    g_strMode = L"Availability";
    // Earlier runs in this test logged executed lines, which would spoil the zero count below.
    std::filesystem::remove(tmp.path() / "Log" / "Day.log");
    EXPECT_EQ(Run("VERBOSE x\n"), -1);
    EXPECT_TRUE(Logged("Error while setting progressbar range"));
    EXPECT_EQ(Lines(Log(), "Line EXECUTED").size(), 0u);
}

TEST_F(ScriptTest, ModeWordIsTakenOnceAtTheStart) {
    page.onPosition = [](int position) {
        if (position == 1) g_strMode = L"OK"; // another subsystem writes the shared string mid-run
    };
    EXPECT_EQ(Run("VERBOSE a\nDISPLAY shown\n"), 9);
    EXPECT_EQ(page.Matching(L"status=shown"), std::vector<std::wstring>{L"manual status=shown"});
}

TEST_F(ScriptTest, FailingStatementEndsTheRunWithItsCode) {
    link.replies[L"*BAD"] = L"NAK";
    CQsxScript::Variables().progressCount = 0;
    EXPECT_EQ(Run("SEND *A\n\n\n\n\n\nSEND *BAD\nSEND *NOT\n"), 5);
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{L"send *A", L"send *BAD"}));
    EXPECT_EQ(CQsxScript::Variables().lastResult, 5);
    EXPECT_EQ(CQsxScript::Variables().progressCount, 7);
    // The next run of the same form counts on from there.
    EXPECT_EQ(Run("VERBOSE x\n"), 9);
    EXPECT_EQ(page.Matching(L"pos=8").size(), 1u);
}

TEST_F(ScriptTest, AccessCodesNeverReachTheLog) {
    // Only the second code is registered here; the first has to be masked without that. The
    // searches below use the bare digits, so masking just the surrounding signs would not pass.
    AddLogSecret(L"*77777&");
    EXPECT_EQ(Run("SEND *1234&\nSEND '*77777&'\n"), 9);
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{L"send *1234&", L"send *77777&"}))
        << "the wire keeps them";
    const std::string log = LogText();
    EXPECT_EQ(log.find("1234"), std::string::npos) << log;
    EXPECT_EQ(log.find("77777"), std::string::npos) << log;
    EXPECT_TRUE(Logged("Line EXECUTED 1 : SEND ****&"));
}

TEST_F(ScriptTest, CharTicksIsAStatementOfTheMorvenFormOnly) {
    // An unknown command is logged but does not fail the run, hence 9 here as well.
    EXPECT_EQ(Run("CHARTICKS 2500\n"), 9);
    EXPECT_TRUE(Logged("Parse error in the command :CHARTICKS"));
    CQsxScript_Morven morven;
    morven.UseLinks({&link, &link});
    page.onPosition = [](int) { EXPECT_EQ(CArdelux40DlgShared::CommonFlag, 0); };
    page.onPosition = nullptr;
    EXPECT_EQ(Run("CHARTICKS 2500\nCHARTICKS -1500\n", &morven), 9);
    // Milliseconds become whole seconds by cutting toward zero: 2500 gives 2, and -1500 gives -1,
    // not -2.
    EXPECT_TRUE(Logged("Result for CHARTICKS in seconds :2"));
    EXPECT_TRUE(Logged("Result for CHARTICKS in seconds :-1"));
    EXPECT_EQ(CArdelux40DlgShared::CommonFlag, 0) << "the Morven page reset clears the count at the end";
}

namespace {
// Makes every later read of the open file `file` fail, as a failing disk or a vanished network share
// would: its descriptor is pointed at a folder.
void BreakReadsOf(const std::filesystem::path& file) {
    // The links under /proc/self/fd hold resolved paths, so the name has to be resolved too before
    // they can compare equal.
    const auto target = std::filesystem::canonical(file);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A link that cannot be read gives an empty path, which never equals the target, so that
        // entry is passed over.
        if (std::filesystem::read_symlink(entry.path(), error) != target) continue;
        // dup2 puts the folder under the same descriptor number, so the stream holding it notices
        // nothing until its next read fails. The extra descriptor can then be closed.
        const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::dup2(folder, std::stoi(entry.path().filename().string()));
        ::close(folder);
    }
}
} // namespace

TEST_F(ScriptTest, AReadErrorEndsTheRunAsAFailure) {
    // In the pre-pass: a script that cannot be read at all.
    std::filesystem::create_directory(scripts / "folder.qsx");
    CQsxScript engine;
    EXPECT_EQ(engine.RunQsxFile(Folder(), L"folder.qsx", L""), 284);
    EXPECT_TRUE(Logged("Error while reading the file : " + scripts.string() + "/folder.qsx")) << LogText();
    EXPECT_TRUE(page.calls.empty());

    // Part-way through the line pass: the lines after the error never run.
    std::string script;
    // About 22,900 bytes in all, meant to exceed what is buffered when the first SEND breaks the
    // file.
    for (int i = 0; i < 2000; ++i)
        script += "SEND *A" + std::to_string(i) + "\n";
    link.onCall = [&](const std::wstring&) {
        link.onCall = nullptr;
        BreakReadsOf(scripts / "run.qsx");
    };
    EXPECT_EQ(Run(script), 284);
    EXPECT_LT(link.calls.size(), 2000u);
    EXPECT_TRUE(Logged("Error while reading the file : " + scripts.string() + "/run.qsx"));
    EXPECT_EQ(page.Matching(L"pos=0"), std::vector<std::wstring>{}) << "a failed run does not reset the page";

    // Part-way through a HEX file: the records after the error never reached the equipment.
    std::string hex;
    for (int i = 0; i < 2000; ++i)
        hex += ":00000001FF\n";
    WriteFile("fw.hex", hex);
    // The count below must cover the HEX run alone, without the SEND calls recorded before.
    link.calls.clear();
    // The first link call comes after the pre-pass has counted the HEX lines, so the error strikes
    // while records are being sent.
    link.onCall = [&](const std::wstring&) {
        link.onCall = nullptr;
        BreakReadsOf(scripts / "fw.hex");
    };
    EXPECT_EQ(Run("SENDHEX fw.hex :P\n"), 283);
    EXPECT_LT(link.calls.size(), 2000u);
    EXPECT_TRUE(Logged("Error while reading the file : " + scripts.string() + "/fw.hex"));
}
