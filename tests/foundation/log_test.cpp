/*
 * Checks what WriteLog and WriteLogBytes leave in Log/Day.log: the layout of a record, escaping,
 * masked secrets, whole records from many threads and the handling of failed writes. Tests write
 * through these calls and read the file back. As the time in a record varies, they match a pattern
 * or compare the text before it. The data folder and the logging switch are globals, which the
 * fixture sets before each test. Secrets added with AddLogSecret are not taken back by the
 * fixture, so the tests use different ones.
 */
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
protected:
    // Logging is switched on every time because one of the tests switches it off and leaves it so.
    void SetUp() override {
        g_strDataFolder = tmp.path().wstring();
        g_bLogOn = true;
    }
    void TearDown() override { g_strDataFolder = L""; }
    fs::path LogFile() const { return tmp.path() / "Log" / "Day.log"; }
    std::string Written() const { return ax::ReadWholeFile(LogFile()).value_or(""); }

    TempFolder tmp;
};

// asctime pads the day of the month to two columns with a space, so "[ 123]\d" has to accept " 5"
// as well as "25".
const std::string kTime =
    R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
    R"([ 123]\d \d\d:\d\d:\d\d \d{4})";

} // namespace

TEST_F(LogTest, RecordIsTextSeparatorAsctimeAndCrLf) {
    WriteLog(L"");
    EXPECT_FALSE(fs::exists(LogFile())) << "an empty text writes nothing, not even a time";

    WriteLog(L"Checking for XON");
    WriteLog(L"Block\n\tline\n");
    WriteLog(L"caf\u00e9 \u4e2d");
    // The program's own line feeds become CR LF inside a record. The accented letter is written as
    // the single byte E9, and the Chinese character, which has no such byte, becomes "?".
    const std::regex layout("Checking for XON<-->" + kTime + "\r\n" +    //
                            "Block\r\n\tline\r\n<-->" + kTime + "\r\n" + //
                            "caf\xE9 \\?<-->" + kTime + "\r\n");
    EXPECT_TRUE(std::regex_match(Written(), layout)) << Written();
}

// A unit's bytes keep to one record, every one of them, each control byte escaped; the program's words may
// lead.
TEST_F(LogTest, BytesAreOneRecordEveryByteKept) {
    // The array has no terminator and holds a zero byte in its middle, so the length must come
    // from sizeof and not from a string function.
    const char bytes[] = {'O', 'K', '\n', '\0', '\x11', '\r', '\x81', '\xE9'};
    WriteLogBytes(bytes, sizeof bytes);
    WriteLogBytes(bytes, 2, L"Reply :\t");
    // Zero bytes make no record: the pattern below ends after two, and regex_match has to cover
    // the whole file.
    WriteLogBytes(bytes, 0);
    // Four backslashes here are one in the file, as the C++ literal and the regular expression
    // each halve them. Line feed and carriage return show as letters, other escaped bytes as two
    // hex digits, and E9 goes through unchanged.
    const std::regex layout("OK\\\\n\\\\x00\\\\x11\\\\r\\\\x81\xE9<-->" + kTime + "\r\n" + //
                            "Reply :\tOK<-->" + kTime + "\r\n");
    EXPECT_TRUE(std::regex_match(Written(), layout)) << Written();
}

TEST_F(LogTest, NothingIsWrittenWhenLoggingIsOff) {
    g_bLogOn = false;
    WriteLog(L"hidden");
    WriteLogBytes("raw", 3);
    EXPECT_FALSE(fs::exists(tmp.path() / "Log")) << "no folder or file is created";
}

// A file handle simply kept open would follow the renamed file, and the second record would land
// in the old log.
TEST_F(LogTest, ARecordAfterTheLogWasMovedAwayStartsANewFile) {
    WriteLog(L"first");
    fs::rename(LogFile(), tmp.path() / "Log" / "1-1-2020.log");
    WriteLog(L"second");
    EXPECT_EQ(Written().rfind("second<-->", 0), 0u);
}

TEST_F(LogTest, RecordsOfManyThreadsStayWhole) {
    constexpr int kThreads = 8, kRecords = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                WriteLog(L"thread " + std::to_wstring(t) + L" record " + std::to_wstring(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::istringstream lines(Written());
    // One digit is enough for the thread number while kThreads is at most 10. getline removes the
    // line feed but leaves the carriage return, so the pattern ends with it.
    const std::regex record("thread (\\d) record (\\d+)<-->" + kTime + "\r");
    // Holds, for each thread, the record number expected next. Threads may interleave freely, but
    // each one's numbers have to run 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, record)) << "broken record: " << line;
        const int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++) << "records of one thread keep their order";
    }
    // The order check can't notice records lost at the end of a thread, so the total of 8 * 1000
    // is compared too.
    EXPECT_EQ(count, kThreads * kRecords);
}

TEST_F(LogTest, AFailedBytesWriteIsReportedOnceAndAFailedRecordIsSilent) {
    g_strDataFolder = (tmp.path() / "missing").wstring(); // "Log" cannot be created inside
    int reports = 0;
    SetLogBytesFailureHandler([&reports] { ++reports; });
    WriteLog(L"lost");
    // Three writes fail in a row, yet the handler may be called once.
    for (int i = 0; i < 3; ++i)
        WriteLogBytes("x", 1);
    EXPECT_EQ(reports, 1);
    // The handler refers to the local counter, so it has to be removed before the test returns.
    SetLogBytesFailureHandler(nullptr);
}

TEST_F(LogTest, SecretsNeverReachTheLog) {
    AddLogSecret(L"*12345&");
    EXPECT_FALSE(AddLogSecret(L"*12345&")) << "a secret is kept once, however often it is added";
    EXPECT_TRUE(AddLogSecret(L"*999&"));
    WriteLog(L"Access command *12345& sent");
    // The length is 9: one control byte, the seven characters of the secret and the carriage
    // return. The hex escape ends at "*", which is no hex digit.
    WriteLogBytes("\x06*12345&\r", 9);
    const std::string text = Written();
    EXPECT_EQ(text.find("12345"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("Access command **** sent<-->", 0), 0u);
    // The mask is four asterisks although the secret has seven characters, so it does not give
    // away the length. The bytes around it are still escaped.
    EXPECT_NE(text.find("\\x06****\\r"), std::string::npos);
}

TEST_F(LogTest, NoEscapingAServerMayEchoLetsASecretThrough) {
    AddLogSecret(L"Tech&Pass 9");
    AddLogSecret(L"*4321&");
    AddLogSecret(L"Contrase\u00F1a");
    // Spellings of the three secrets as a reply might return them: percent and form encoding, HTML
    // entities and backslash escapes. "%2526" needs two rounds, first to "%26" and then to "&".
    // The n with tilde appears as UTF-8 (%C3%B1), as a single byte (%F1) and as an entity.
    const wchar_t* echoes[] = {
        L"Tech&Pass 9",          L"Tech%26Pass%209",           L"Tech%26Pass+9",
        L"%54ech%26Pass%209",     L"Tech%2526Pass%25209",       L"Tech&amp;Pass 9",
        L"Tech&#38;Pass&#x20;9", L"Tech\\u0026Pass\\u00209", L"Tech\\&Pass\\ 9",
        L"%2a4321%26",           L"%2A%34%33%32%31&",          L"Contrase%C3%B1a",
        L"Contrase%F1a",         L"Contrase&#241;a",
    };
    for (const wchar_t* echo : echoes) {
        SCOPED_TRACE(ax::WideToUtf8(echo));
        // Starting with no file lets the checks below look for this echo's record at the very
        // beginning.
        fs::remove(LogFile());
        WriteLog(std::wstring(L"reply: ") + echo + L" end");
        const std::string bytes = ax::WideToAnsi(std::wstring(L"sent ") + echo);
        WriteLogBytes(bytes.data(), bytes.size());
        EXPECT_EQ(Written().rfind("reply: **** end<-->", 0), 0u) << Written();
        EXPECT_NE(Written().find("sent ****"), std::string::npos) << Written();
    }
    // "%2B" stands for the plus sign in the secret and the bare "+" for its space, so both must be
    // decoded before they are compared. "Tech" is not part of this secret and stays.
    EXPECT_EQ(MaskSecret(L"user=Tech password=Pa%2Bss+1", L"Pa+ss 1"), L"user=Tech password=****");
    EXPECT_EQ(MaskSecret(L"Pass 9 and Tech", L"Tech&Pass 9"), L"Pass 9 and Tech") << "parts alone stay";
}

// Outside text keeps to its record's line, however the record is built: its control characters show escaped
// while the program's own line feeds and tabs stay, and a secret in it is still masked, also one that holds a
// control character.
TEST_F(LogTest, OutsideTextKeepsToItsLine) {
    AddLogSecret(L"*2468&");
    AddLogSecret(L"pa\tss");
    // Ends with a backslash and an "n" as two ordinary characters. They are not escaped again, so
    // in the log they look just like the escaped line feed after "TWO".
    const std::wstring name = L"TWO\nLINES\r\t\x1b\x7f \\n*2468&\u00e9";
    // The type of each piece decides: literals joined to a LogText keep their line feeds, tabs and
    // carriage returns, while a std::wstring counts as outside text. That is why the "\r\n" at the
    // end of the fourth case is escaped and the "\r" of the last one is not.
    const struct {
        LogText text;
        std::string record; // before "<-->"
    } cases[] = {
        {LogText(L"Block\n\tname : ") + name + L"\n",
         "Block\r\n\tname : TWO\\nLINES\\r\\t\\x1B\\x7F \\n****\xE9\r\n"},
        {L"Reply : " + name, "Reply : TWO\\nLINES\\r\\t\\x1B\\x7F \\n****\xE9"},
        {L"Reply : " + LoggedName(name), "Reply : TWO\\nLINES\\r\\t\\x1B\\x7F \\n****\xE9"},
        {std::wstring(L"password=pa\tss\r\n"), "password=****\\r\\n"},
        {LogText(L"command : ") + L"*2468&" + L"\r", "command : ****\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        fs::remove(LogFile());
        WriteLog(c.text);
        const std::string written = Written(), record = c.record + "<-->";
        EXPECT_EQ(written.substr(0, record.size()), record);
        // substr throws if it starts beyond the end, so the start is limited to the text's length
        // and a record that is too short fails the check instead.
        EXPECT_TRUE(std::regex_match(written.substr(std::min(record.size(), written.size())),
                                     std::regex(kTime + "\r\n")))
            << written;
    }
}
