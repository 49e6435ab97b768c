/*
 * Checks the text helpers of the script engine by value, with no engine, link or instrument behind
 * them. A script line is first split into keyword and argument, and number readers, field
 * splitting and version comparison then work on such texts. Access codes are masked in whatever
 * text contains them. The file name tests at the end need a real temporary folder, because names
 * are matched against its directory entries. No state passes from one test to the next.
 */
#include "script/ScriptText.h"
#include "script/StatementLine.h"
#include "script/VersionCompare.h"

#include <gtest/gtest.h>

using qsx::PrepareLine;

// The keyword ends at a space, a tab or an opening bracket and is turned to upper case; the
// bracket stays with the argument. A "#" cuts the line even inside quotes, so "Step #1" leaves
// Step. Quotes are stripped from both ends only, however many there are, and those inside the text
// remain. Blank lines and comment lines are ignored and leave both texts empty.
TEST(StatementLine, KeywordAndArgumentByTable) {
    struct Case {
        const wchar_t* line;
        bool ignored;
        const wchar_t* keyword;
        const wchar_t* argument;
    };
    const Case cases[] = {
        {L"set (B1,FF)", false, L"SET", L"(B1,FF)"},
        {L"SET(B1,FF)", false, L"SET", L"(B1,FF)"},
        {L"  SET (B1,FF)  ", false, L"SET", L"(B1,FF)"},
        {L"SET(B1, FF)", false, L"SET", L"(B1, FF)"},
        {L"SEND\t*X", false, L"SEND", L"*X"},
        {L"DISPLAY Step #1 done", false, L"DISPLAY", L"Step"},
        {L"DISPLAY \"Step #1\"", false, L"DISPLAY", L"Step"},
        {L"DISPLAY ''\"Hello \"world\"\"''", false, L"DISPLAY", L"Hello \"world"},
        {L"DISPLAY 'it''s'", false, L"DISPLAY", L"it''s"},
        {L"DISPLAY(Done)", false, L"DISPLAY", L"(Done)"},
        {L"(B1)", false, L"", L"(B1)"},
        {L":Loop", false, L":LOOP", L""},
        {L"OPENCOM", false, L"OPENCOM", L""},
        {L"SEND ''", false, L"SEND", L""},
        {L"", true, L"", L""},
        {L"   \t ", true, L"", L""},
        {L"# SEND *X", true, L"", L""},
        {L"  #", true, L"", L""},
    };
    for (const auto& c : cases) {
        const auto line = PrepareLine(c.line);
        EXPECT_EQ(line.ignored, c.ignored) << c.line;
        EXPECT_EQ(line.keyword, c.keyword) << c.line;
        EXPECT_EQ(line.argument, c.argument) << c.line;
    }
}

// LeadingInt skips spaces, stops at the first character that is no digit and stays within 32 bits.
// ReadHex accepts 0x and a sign, so "-1" wraps to all ones, and its second argument limits how
// many characters are read: two of "123" give 0x12. With no digit at all it returns no value,
// where LeadingInt returns 0.
TEST(ScriptText, NumberReadersFollowTheCConversions) {
    EXPECT_EQ(qsx::LeadingInt(L"  -15x"), -15);
    EXPECT_EQ(qsx::LeadingInt(L"X"), 0);
    EXPECT_EQ(qsx::LeadingInt(L"99999999999"), INT32_MAX);
    EXPECT_EQ(qsx::ReadHex(L"05)"), 5u);
    EXPECT_EQ(qsx::ReadHex(L" 0x1F"), 31u);
    EXPECT_EQ(qsx::ReadHex(L"-1"), 0xFFFFFFFFu);
    EXPECT_EQ(qsx::ReadHex(L"123", 2), 0x12u);
    EXPECT_FALSE(qsx::ReadHex(L"zz").has_value());
    // Empty fields are dropped, so a field's position does not tell how many separators stood
    // before it.
    EXPECT_EQ(qsx::SplitFields(L",(B1,,FF,)", L","), (std::vector<std::wstring>{L"(B1", L"FF", L")"}));
}

// A star followed by exactly four or five digits becomes four stars, which also hides how long the
// code was. Three or six digits, and digits after letters, are left as they are.
TEST(ScriptText, AccessCodesAreMaskedWhereverTheyStand) {
    EXPECT_EQ(qsx::MaskAccessCodes(L"Line EXECUTED 3 : SEND *1234&").Raw(), L"Line EXECUTED 3 : SEND ****&");
    EXPECT_EQ(qsx::MaskAccessCodes(L"SEND *54321").Raw(), L"SEND ****");
    EXPECT_EQ(qsx::MaskAccessCodes(L"SEND *123 *?VE *SB115200 *123456").Raw(),
              L"SEND *123 *?VE *SB115200 *123456");
}

// Up to four parts are compared as numbers, so 2.0 is below 10.0 and 1.02 equals 1.2. Missing
// parts count as 0, empty ones are skipped and a fifth is ignored. A leading V is dropped from the
// equipment's version only: in the script's "V1.2" the first part reads as 0, which equals 0.2. An
// operator other than the four single characters never holds.
TEST(VersionCompare, FourPartRule) {
    struct Case {
        const wchar_t* equipment;
        const wchar_t* script;
        const wchar_t* op;
        bool holds;
    };
    const Case cases[] = {
        {L"1.2", L"1.2.0.0", L"=", true},     {L"1.2", L"1.2.0.0", L"!", false},
        {L"1.2", L"1.2.0.0", L"<", false},    {L"1.2", L"1.2.0.0", L">", false},
        {L"V1.23.4", L"1.2", L">", true},     {L"V1.23.4", L"1.23", L"=", false},
        {L"v1.23", L"1.23", L"=", true},      {L"1.02", L"1.2", L"=", true},
        {L"2a.1", L"2.1", L"=", true},        {L"a2.1", L"0.1", L"=", true},
        {L"0.2", L"V1.2", L"=", true},        {L"1.2.3.4.5", L"1.2.3.4", L"=", true},
        {L"1.2.3.4", L"1.2.3.5", L"<", true}, {L"2.0", L"10.0", L"<", true},
        {L"1..2", L"1.2", L"=", true},        {L"1.2", L"1.2", L"<=", false},
        {L"1.2", L"1.2", L"==", false},       {L"1.2", L"1.3", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qsx::IsVersionCheck(c.equipment, c.script, c.op), c.holds)
            << c.equipment << " " << c.op << " " << c.script;
}

#include "platform/TempFolder.h"
#include "script/ScriptFiles.h"

#include <fstream>

// The file is stored in mixed case and asked for in other spellings; the result must carry the
// spelling on disk, which a case-sensitive file system needs to open it. Both slashes separate
// folders. Parent steps, absolute paths, drive and server names, an empty name and a name ending
// in a slash all give no path.
TEST(ScriptFiles, NamesStayInsideTheScriptFolder) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp.path() / "sub");
    std::ofstream(tmp.path() / "sub" / "Fw.Hex") << "x";
    const std::wstring folder = tmp.path().wstring() + L"/";
    EXPECT_EQ(qsx::ConfinedScriptFile(folder, L"sub\\fw.hex"), tmp.path() / "sub" / "Fw.Hex");
    EXPECT_EQ(qsx::ConfinedScriptFile(folder, L"sub/FW.HEX"), tmp.path() / "sub" / "Fw.Hex");
    for (const wchar_t* name : {L"../fw.hex", L"..\\fw.hex", L"sub/../../fw.hex", L"/etc/passwd", L"C:fw.hex",
                                L"\\\\server\\x", L"", L"sub/"})
        EXPECT_FALSE(qsx::ConfinedScriptFile(folder, name).has_value()) << name;
}

TEST(ScriptFiles, NamesBeyondAsciiAreLookedUpWithoutRegardToCase) {
    TempFolder tmp;
    const std::filesystem::path file = tmp.path() / u8"Se\u00f1al.hex";
    std::ofstream(file) << "x";
    const std::wstring folder = tmp.path().wstring() + L"/";
    EXPECT_EQ(qsx::ConfinedScriptFile(folder, L"SE\u00d1AL.HEX"), file);
    EXPECT_EQ(qsx::ConfinedScriptFile(folder, L"se\u00f1al.hex"), file);
    // Unlike a confined lookup, this one returns a path for a file that is not there, so a result
    // does not mean that the file exists.
    EXPECT_EQ(qsx::ScriptFolderFile(folder, L"\u00e9t\u00e9.hex"), tmp.path() / u8"\u00e9t\u00e9.hex")
        << "a missing file keeps its name";
}
