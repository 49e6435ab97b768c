// The main window's server checks, branch by branch of the server's answer, with a window that records
// what it is asked to do.
#include "ServerFixture.h"

#include "platform/Text.h"
#include "platform/Time.h"
#include "server/ServerChecks.h"

namespace {

// Turns window calls into strings in one list, so a single comparison checks which calls were
// made, with what texts, and in what order. The software reply is the exception: it goes to
// latestReply and does not show in the expected lists.
class RecordingWindow : public ServerCheckWindow {
public:
    explicit RecordingWindow(Xml_GlobalObj& settings) : m_settings(settings) {}
    void ShowMessage(const std::wstring& text, const std::wstring& caption, BoxIcon icon) override {
        Record("box " + Name(text) + " / " + Name(caption) + (icon == BoxIcon::Error ? " error" : " info"));
    }
    void DisableControls() override { Record("disable"); }
    void StopFlashing() override { Record("stop flashing"); }
    void BlinkStatus(const std::wstring& text, int times) override {
        Record("blink " + Name(text) + " x" + std::to_string(times));
    }
    void SetPleaseWaitText(const std::wstring& text) override { Record("please wait " + Name(text)); }
    void ShowAutomaticPage() override { Record("automatic page"); }
    void RestoreControls() override { Record("restore"); }
    void EndProgramNow() override { Record("end now"); }
    void SetLatestSoftwareReply(const std::wstring& reply) override { latestReply = reply; }
    // The 15 is part of the recorded text; the method itself is given no number.
    void StartSoftwareUpdateTimer() override { Record("timer 15"); }
    void SetStatusTexts(const std::wstring& text) override { Record("status " + Name(text)); }
    void CloseProgram() override { Record("close"); }

    std::vector<std::string> calls;
    std::wstring latestReply;

private:
    void Record(const std::string& call) { calls.push_back(call); }
    // Language texts show as "LT<n>", so that the expectations do not depend on their wording.
    std::string Name(const std::wstring& text) {
        // The first number whose text matches wins. An empty text is kept out of the comparison,
        // so it shows as "" even if one of these language texts were empty too.
        for (int n : {7, 30, 65, 95, 99, 101, 163, 622, 623})
            if (!text.empty() && text == m_settings.GetLanguageText(n)) return "LT" + std::to_string(n);
        // The reminder check's box for stolen equipment joins a prefix and text 95, which no
        // single language number would match.
        const std::wstring stolen = L"AX4 " + m_settings.GetLanguageText(95);
        if (text == stolen) return "AX4 LT95";
        return "\"" + ax::WideToUtf8(text) + "\"";
    }
    // Held by reference, so the settings must outlive the window; the tests pass the fixture's own
    // object.
    Xml_GlobalObj& m_settings;
};

// One row of a test table: the servlet's reply, then the window calls and the log lines it must
// lead to. The reply is pasted into JSON, so it has to be written with JSON escapes.
struct Branch {
    std::string reply;
    std::vector<std::string> calls;
    std::vector<std::string> log;
};

class Checks : public ServerFixture {
protected:
    // Runs `check` with the servlet of key "3" answering `reply`; the window's calls and the log are
    // compared.
    void Expect(const Branch& branch, void (*check)(ServerCheckWindow&),
                const std::string& path = "FamilyCheck") {
        SCOPED_TRACE("reply: " + branch.reply);
        // Starts each branch with an empty log, so its expected lines stand alone. Removing a file
        // that does not exist is no error, which covers the first branch.
        std::filesystem::remove(data / "Log" / "Day.log");
        // Needs a double that is already running, so a test calls Serve("{}") before its first
        // Expect. With the default path and the reply STOLEN_USER the table becomes
        // {"/servlet/FamilyCheck": "STOLEN_USER"}.
        server->SetTable(R"({"/servlet/)" + path + R"(": ")" + branch.reply + R"("})");
        // A known starting value, so that a test can tell afterwards whether the check changed the
        // mode.
        g_strMode = L"Automatic";
        RecordingWindow window(*settings);
        check(window);
        EXPECT_EQ(window.calls, branch.calls);
        EXPECT_EQ(LogLines(), branch.log);
    }
};

TEST_F(Checks, AvailabilityCheckTakesTheBranchOfEachAnswer) {
    Serve("{}");
    // The family must be filled in: with an empty one the check passes over the server, as the
    // next test shows.
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    // The box says what became of the request: the server's own failure, a word nobody knows, no answer.
    const auto error = [](int text) {
        return std::vector<std::string>{"disable", "box LT" + std::to_string(text) + " / LT99 error", "restore"};
    };
    // The mixed replies fix the order of the tests and show that words are searched for inside the
    // answer. "FIRMWARE_NOTSUPPORT AVAILABLE" opens the automatic page although its first word
    // alone would blink a status. Three failures get three different boxes: 623 for the server's
    // own error, 622 for an unknown word and 65 for no answer.
    const Branch branches[] = {
        {"AVAILABLE<>new features<>2.0",
         {"disable", "stop flashing", "automatic page", "restore"},
         {"Automatic Update start : AVAILABLE<>new features<>2.0"}},
        {"FIRMWARE_NOTSUPPORT AVAILABLE",
         {"disable", "stop flashing", "automatic page", "restore"},
         {"Automatic Update start : FIRMWARE_NOTSUPPORT AVAILABLE"}},
        {"FIRMWARE_NOTSUPPORT",
         {"disable", "stop flashing", "blink \"No firmware available in the server\" x5", "please wait \"\"",
          "restore"},
         {"Firmware update is not supported by these families"}},
        {"AVAILABLE FIRMWARE_UPTODATE", // "AVAILABLE" is tested first
         {"disable", "stop flashing", "automatic page", "restore"},
         {"Automatic Update start : AVAILABLE FIRMWARE_UPTODATE"}},
        {"FIRMWARE_UPTODATE",
         {"disable", "stop flashing", "blink LT30 x10", "please wait LT30", "restore"},
         {"Server reports your equipment is up-to date"}},
        {"STOLEN_USER", {"disable", "box LT95 / \"KORVAN\" info", "end now"}, {}},
        {"MysqlError error", error(623), {"Problem in retrieving details from the Server"}},
        {"WRONG_FAMILYID and more", error(622), {"Reply from the Server not understood"}},
        {"", error(65), {"Internet down or Server unavailable"}},
    };
    for (const Branch& branch : branches)
        Expect(branch, CheckAutomaticUpdateAvailability);
    EXPECT_EQ(g_strMode.Get(), L"Automatic"); // the last answers leave it alone
    // Runs the first branch once more, because later passes of the loop set the mode back to
    // "Automatic" and hid what this answer does to it.
    Expect(branches[0], CheckAutomaticUpdateAvailability);
    EXPECT_EQ(g_strMode.Get(),
              L"ArdeluxAVAILABLE<>new features<>2.0"); // "Ardelux" directly followed by the answer
}

TEST_F(Checks, AvailabilityCheckWithoutServerOrFamily) {
    // Nothing listens where Server.xml points.
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    // SetUp's Server.xml is still in place here. A refused connection must end in the same box and
    // log line as the empty reply in the test above.
    RecordingWindow window(*settings);
    CheckAutomaticUpdateAvailability(window);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"disable", "box LT65 / LT99 error", "restore"}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Internet down or Server unavailable"});

    // Without a family there is nothing to ask about: the controls are disabled and restored with
    // no box between, although the server is still unreachable.
    SetEquipment(L"", L"AX4", L"7", L"1.2");
    RecordingWindow silent(*settings);
    CheckAutomaticUpdateAvailability(silent);
    EXPECT_EQ(silent.calls, (std::vector<std::string>{"disable", "restore"}));
}

TEST_F(Checks, FirmwareReminderCheckTakesTheBranchOfEachAnswer) {
    Serve("{}");
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    // Logged first in each branch, since no reminder file exists for serial number 7 in this test.
    const std::string asking = "Checking Server for latest version to remind the user";
    // This check runs without the user asking, so failures reach the log and leave the window
    // alone. The log lines differ by wording: "Myerror" counts as a problem with the details,
    // while "ServerError" is logged like no answer. Stolen equipment closes the program through
    // CloseProgram here, not through EndProgramNow as in the automatic check.
    const Branch branches[] = {
        {"AVAILABLE<>x<>2.0",
         {"status LT163"},
         {asking, "Latest firmware version found for the equipment while checking for Reminder"}},
        {"FIRMWARE_UPTODATE", {"status LT30"}, {asking, "Server reports your equipment is up-to date"}},
        {"STOLEN_USER", {"box AX4 LT95 / \"KORVAN\" info", "close"}, {asking}},
        {"ServerError", {}, {asking, "Internet down or Server unavailable"}},
        {"Myerror", {}, {asking, "Problem in retrieving details from the Server"}},
        {"FIRMWARE_NOTSUPPORT", {}, {asking, "Internet down or Server unavailable"}},
        {"", {}, {asking, "Internet down or Server unavailable"}},
    };
    for (const Branch& branch : branches)
        Expect(branch, CheckReminderFile);
}

TEST_F(Checks, ReminderFileOfTheSerialNumberSkipsTheFirstLogLine) {
    Serve(R"({"/servlet/FamilyCheck": "FIRMWARE_UPTODATE"})");
    SetEquipment(L"TALISKA", L"AX4", L"SN7", L"1.2");
    std::filesystem::create_directories(data / "Reminder");
    // On a file system that tells letter case apart, this is a different file from SN7.txt, so the
    // first run must still log the asking line.
    std::ofstream(data / "Reminder" / "sn7.txt") << "x"; // another letter case does not count
    RecordingWindow first(*settings);
    CheckReminderFile(first);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Checking Server for latest version to remind the user",
                                                    "Server reports your equipment is up-to date"}));
    // Clears the first run's lines, so that the second list proves the asking line is missing.
    std::filesystem::remove(data / "Log" / "Day.log");
    std::ofstream(data / "Reminder" / "SN7.txt") << "x";
    RecordingWindow second(*settings);
    CheckReminderFile(second);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Server reports your equipment is up-to date"});
    EXPECT_EQ(server->Requests().size(), 2u); // the server is asked either way
}

TEST_F(Checks, MenuVersionCheckReportsEveryAnswer) {
    Serve("{}");
    const std::string asking = "Checking latest Ardelux4 software available in Server";
    const std::vector<std::string> error = {"box LT623 / LT99 error"}; // the server's own failure
    // No equipment is set, as this check concerns the program itself. The expected log texts are
    // exact, down to the joins: a "Servlet Could not" reply follows " : ", a JDBC reply follows
    // the word "Server" directly, and a MysqlError reply is not quoted.
    const Branch branches[] = {
        {"http://127.0.0.1/Ardelux4Setup.exe",
         {"timer 15"},
         {asking, "AX4 software available : http://127.0.0.1/Ardelux4Setup.exe"}},
        {"SOFTWARE_UPTODATE", {"box LT7 / LT101 info"}, {asking, "AX4 software available is upto date"}},
        {"Servlet Could not run",
         error,
         {asking, "Problem in retrieving details from the Server : Servlet Could not run"}},
        {"JDBC Driver not found",
         error,
         {asking, "Problem in retrieving details from the ServerJDBC Driver not found"}},
        {"CheckAX4_SoftwareVersion() -> MysqlError",
         error,
         {asking, "Problem in retrieving details from the Server"}},
        {"MysqlError", error, {asking, "Problem in retrieving details from the Server"}},
        {"", {"box LT65 / LT99 error"}, {asking, "Internet down or Server unavailable"}},
    };
    // The path must be named, since Expect would otherwise place the reply under FamilyCheck and
    // leave VersionCheck without an entry.
    for (const Branch& branch : branches)
        Expect(branch, CheckAX4_SoftwareVersion, "VersionCheck");
}

// A reply with line breaks (a servlet's error with its trace among them) stays on the log line that quotes
// it: the server cannot write lines that look like the program's own.
TEST_F(Checks, ARepliesLineBreaksStayOnItsLogLine) {
    Serve("{}");
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    const std::string asking = "Checking latest Ardelux4 software available in Server";
    const std::vector<std::string> error = {"box LT623 / LT99 error"};
    // Two layers of escapes are at work. "\\n" in the source is \n in the JSON table, which the
    // double decodes to a real line break. The expected raw strings hold a backslash and an "n" as
    // two characters, the form the log must show. Had the break gone through, LogLines would
    // return an extra line and the comparison would fail.
    const struct {
        const char* servlet;
        void (*check)(ServerCheckWindow&);
        Branch branch;
    } cases[] = {
        {"VersionCheck",
         CheckAX4_SoftwareVersion,
         {"Servlet Could not run\\nInternet down or Server unavailable",
          error,
          {asking,
           R"(Problem in retrieving details from the Server : Servlet Could not run\nInternet down or )"
           R"(Server unavailable)"}}},
        {"VersionCheck",
         CheckAX4_SoftwareVersion,
         {"JDBC Driver not found\\r\\n\\tat Db.open\\r\\n\\tat Db.get",
          error,
          {asking, R"(Problem in retrieving details from the ServerJDBC Driver not found\r\n\tat Db.open\r\n)"
                   R"(\tat Db.get)"}}},
        {"VersionCheck",
         CheckAX4_SoftwareVersion,
         {"http://127.0.0.1/Setup.exe\\nAX4 software available is upto date",
          {"timer 15"},
          {asking,
           R"(AX4 software available : http://127.0.0.1/Setup.exe\nAX4 software available is upto date)"}}},
        {"FamilyCheck",
         CheckAutomaticUpdateAvailability,
         {"AVAILABLE<>notes\\rServer reports your equipment is up-to date",
          {"disable", "stop flashing", "automatic page", "restore"},
          {R"(Automatic Update start : AVAILABLE<>notes\rServer reports your equipment is up-to date)"}}},
    };
    for (const auto& c : cases)
        Expect(c.branch, c.check, c.servlet);
}

TEST_F(Checks, StartupVersionCheckOffersOnlyWhenTheReminderDateIsDue) {
    // The spaces and the line break around the address are there to be trimmed; latestReply below
    // expects the bare address.
    Serve(R"({"/servlet/VersionCheck": " http://127.0.0.1/Setup.exe \r\n"})");
    // Read once, so that the dates built below share the same starting day.
    const std::tm today = ax::LocalTimeNow();
    // Works on a copy of today and lets mktime carry days over month ends: on 30 April, one day
    // more gives day 31, which becomes 1 May. A negative number of days works the same way. The -1
    // leaves daylight saving for mktime to determine.
    auto dateIn = [&](int days) {
        std::tm date = today;
        date.tm_mday += days;
        date.tm_isdst = -1;
        std::mktime(&date);
        wchar_t text[16];
        std::swprintf(text, 16, L"%02d-%02d-%d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
        return std::wstring(text);
    };
    for (const auto& [remDate, offered] : std::vector<std::pair<std::wstring, bool>>{
             {L"", true}, {dateIn(0), true}, {dateIn(-40), true}, {dateIn(1), false}, {dateIn(400), false}}) {
        SCOPED_TRACE(ax::WideToUtf8(remDate));
        // The value comes before the name here, while GetClientValue takes the section and then
        // the name.
        settings->SetClientValue(L"Others", remDate, L"Rem_Date");
        RecordingWindow window(*settings);
        StartupVersionCheck(window);
        // The reply is handed to the window even when the reminder date holds back the offer.
        EXPECT_EQ(window.latestReply, L"http://127.0.0.1/Setup.exe");
        EXPECT_EQ(window.calls, offered ? std::vector<std::string>{"timer 15"} : std::vector<std::string>{});
    }
    // A future date does not stop the menu's check.
    RecordingWindow menu(*settings);
    // The loop's last date, 400 days ahead, is still stored at this point.
    CheckAX4_SoftwareVersion(menu);
    EXPECT_EQ(menu.calls, std::vector<std::string>{"timer 15"});
    // Up to date or no server: nothing shown at start-up.
    server->SetTable(R"({"/servlet/VersionCheck": "SOFTWARE_UPTODATE"})");
    RecordingWindow quiet(*settings);
    StartupVersionCheck(quiet);
    EXPECT_TRUE(quiet.calls.empty());
}

// Uses a fixed day, so the expectations do not move with the calendar.
TEST(ReminderDate, DueDates) {
    std::tm today{};
    // tm_mon counts from 0, so 2 is March, and tm_year counts from 1900.
    today.tm_year = 2024 - 1900, today.tm_mon = 2, today.tm_mday = 5; // 05-03-2024
    // The pairs show that dates are compared as dates and not as text. 31-12-2023 is due although
    // 31 is greater than 05, and 01-04-2024 is not due although 01 is smaller. Single digits are
    // accepted. An empty or unreadable date counts as due, so a damaged setting cannot silence the
    // offer for good.
    for (const auto& [date, due] : std::vector<std::pair<std::wstring, bool>>{{L"05-03-2024", true},
                                                                              {L"06-03-2024", false},
                                                                              {L"31-12-2023", true},
                                                                              {L"01-04-2024", false},
                                                                              {L"4-3-2024", true},
                                                                              {L"", true},
                                                                              {L"junk", true}})
        EXPECT_EQ(IsReminderDue(date, today), due) << ax::WideToUtf8(date);
}

TEST_F(Checks, StolenCheckAsksOnlyWithVersionAndSerial) {
    // A list hands out one answer per request, in order. If one of the two incomplete checks below
    // did send a request, it would use up STOLEN_USER and the first complete check would fail.
    Serve(R"({"/servlet/FamilyCheck": ["STOLEN_USER", "FIRMWARE_UPTODATE"]})");
    SetEquipment(L"TALISKA", L"AX4", L"", L"1.2");
    EXPECT_FALSE(CheckStolenEquipment());
    SetEquipment(L"TALISKA", L"AX4", L"7", L"");
    EXPECT_FALSE(CheckStolenEquipment());
    // A false result alone could also come from an answer, so the empty request list is what
    // proves that nothing was asked.
    EXPECT_TRUE(server->Requests().empty());
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    // The same equipment gives true and then false, so the result follows the server's latest
    // answer and is not remembered.
    EXPECT_TRUE(CheckStolenEquipment());
    EXPECT_FALSE(CheckStolenEquipment());
}

} // namespace
