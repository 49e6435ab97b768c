// Technician login, program self-update and reminder files, driven against the servlet double.
#include "ServerFixture.h"

#include <sys/stat.h>

#include "platform/Text.h"
#include "platform/Time.h"
#include "server/Reminder.h"
#include "server/SelfUpdate.h"
#include "server/ServiceLogin.h"

namespace fs = std::filesystem;

namespace {

// Each check here leaves three traces that the tests compare: the returned LoginCheckResult, the
// global g_bServiceUser and the lines of the day log. Replies come from the double that Serve
// starts.
class Login : public ServerFixture {};

// Table-driven: every row is served as the only reply, one check is made, and its message number,
// icon, caption, flag and log line must agree. A reply that fits several rules shows which one
// wins.
TEST_F(Login, EachReplyWordGivesItsMessageAndOnlyAcceptanceSetsTheFlag) {
    Serve("{}");
    struct Case {
        std::string reply;
        bool accepted;
        int text;
        std::string log;
    };
    // The first row finds its word inside a longer reply. The second holds two words and expects
    // 162, so the disabled account wins over the unknown one. USER_UNKNOWN alone gives 622, but
    // with "error" in the text it gives 623. ServerError contains that word too and still gives
    // 65, so it has to be told apart before the general error rule applies.
    const Case cases[] = {
        {"welcome USER_AVAILABLE", true, 164, "Service user check successfully "},
        {"USER_DISABLE USER_NOTAVAILABLE", false, 162, "Username disable in KORVAN database"},
        {"USER_NOTAVAILABLE", false, 158, "User not found in KORVAN database"},
        {"Servlet Could not answer", false, 623,
         "Problem in retrieving details from the Server : Servlet Could not answer"},
        {"JDBC Driver not loaded", false, 623,
         "Problem in retrieving details from the ServerJDBC Driver not loaded"},
        // A server's stack trace stays on the one line, its line breaks escaped (the reply is JSON here, and
        // the log's escapes read the same).
        {"Servlet Could not answer\\n\\tat Login.check(Login.java:12)", false, 623,
         "Problem in retrieving details from the Server : Servlet Could not answer\\n\\tat "
         "Login.check(Login.java:12)"},
        {"JDBC Driver not loaded\\r\\nCaused by: x", false, 623,
         "Problem in retrieving details from the ServerJDBC Driver not loaded\\r\\nCaused by: x"},
        {"MysqlError", false, 623, "Problem in retrieving details from the Server"},
        {"ServerError", false, 65, "Problem in retrieving details from the Server"},
        // The log says what the box says: a reply not understood, the server's own failure.
        {"USER_UNKNOWN", false, 622, "Reply from the Server not understood"},
        {"USER_UNKNOWN after an error", false, 623, "Problem in retrieving details from the Server"},
        {"", false, 65, "Internet down or Server unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The accepted first row leaves the flag set, so it is cleared in each round; otherwise a
        // later refusal would be judged by an older success.
        g_bServiceUser = false;
        // LogLines must return exactly one line per row, which holds only if the previous row's
        // log is gone.
        fs::remove(data / "Log" / "Day.log");
        // The reply is pasted into the JSON text as it stands, so a backslash followed by n in the
        // table becomes a real line break when the double parses it. A bare quote in a row would
        // break the JSON.
        server->SetTable(R"({"/servlet/TechnicianLogin": ")" + c.reply + R"("})");
        const LoginCheckResult result = CheckServiceUserLogin(L"tech", L"s3cret&=");
        EXPECT_EQ(result.accepted, c.accepted);
        EXPECT_EQ(g_bServiceUser.load(), c.accepted);
        EXPECT_EQ(result.messageText, c.text);
        // The server's refusals inform; its failures, and no server, are errors.
        const bool failure = c.text == 65 || c.text >= 622;
        // Numbers 65, 622 and 623 expect the error icon with caption 99; 158, 162 and 164 expect
        // the information icon with caption 101.
        EXPECT_EQ(result.icon, failure ? BoxIcon::Error : BoxIcon::Information);
        EXPECT_EQ(result.captionText, failure ? 99 : 101);
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
    }
    // SetTable swaps the replies but keeps the recorded requests, so twelve rows must add up to
    // twelve; a hidden retry would show as a thirteenth.
    EXPECT_EQ(server->Requests().size(), std::size(cases)); // one request per check
}

// Without a call to Serve there is nobody to answer. The outcome must equal that of the
// ServerError row, message 65 with the same log line, and not that of an empty reply, which logs a
// different text.
TEST_F(Login, NoServerIsAServerProblem) {
    EXPECT_EQ(CheckServiceUserLogin(L"tech", L"pw").messageText, 65);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Problem in retrieving details from the Server"});
}

// The password holds an ampersand and a space so that its three spellings differ: as typed, with
// %26 and %20, and with %26 and a plus sign. Masking only the typed form would let the other two
// through.
TEST_F(Login, ThePasswordNeverReachesTheLog) {
    // A server that echoes what it was sent, as typed or in the form of a form's fields.
    Serve(R"({"/servlet/TechnicianLogin": ["Servlet Could not use Tech&Pass 9",
              "JDBC Driver not: password=Tech%26Pass%209 form=Tech%26Pass+9"]})");
    // The replies form a list and are given out one per request, so the first check receives the
    // typed spelling and the second the two encoded ones.
    CheckServiceUserLogin(L"tech", L"Tech&Pass 9");
    CheckServiceUserLogin(L"tech", L"Tech&Pass 9");
    const std::string log = Log();
    // "Pass" is the piece common to all three spellings, so a password masked only in part is
    // caught as well. The two searches after it prove that the replies were logged at all, since
    // an empty log would pass this line.
    EXPECT_EQ(log.find("Pass"), std::string::npos) << log;
    EXPECT_NE(log.find("Servlet Could not use ****"), std::string::npos) << log;
    EXPECT_NE(log.find("password=**** form=****"), std::string::npos) << log;
}

class SelfUpdate : public ServerFixture {};

// The reply is trimmed and then compared whole and with regard to case: " ALLOW" with a line end
// is accepted, while "ALLOWED", "allow" and an empty reply count as Unavailable.
TEST_F(SelfUpdate, PermissionWords) {
    Serve(R"({"/servlet/SoftwareUpdate": [" ALLOW\r\n", "PLEASE_WAIT", "ALLOWED", "allow", ""]})");
    EXPECT_EQ(AskDownloadPermission(), DownloadPermission::Allow);
    EXPECT_EQ(AskDownloadPermission(), DownloadPermission::PleaseWait);
    EXPECT_EQ(AskDownloadPermission(), DownloadPermission::Unavailable);
    EXPECT_EQ(AskDownloadPermission(), DownloadPermission::Unavailable);
    EXPECT_EQ(AskDownloadPermission(), DownloadPermission::Unavailable);
    EXPECT_EQ(server->Requests(), std::vector<std::string>(5, "/servlet/SoftwareUpdate?action=check"));
}

TEST(ReminderDates, EachPeriod) {
    // Builds a local date from ordinary numbers. A tm counts years from 1900 and months from 0, so
    // 2024 and 3 are stored as 124 and 2. Noon keeps the date clear of clock changes around
    // midnight, and -1 lets mktime work out daylight saving.
    auto day = [](int year, int month, int mday) {
        std::tm date{};
        date.tm_year = year - 1900, date.tm_mon = month - 1, date.tm_mday = mday, date.tm_hour = 12;
        date.tm_isdst = -1;
        std::mktime(&date); // fills the weekday
        return date;
    };
    // The three cases for Tomorrow are a plain day, the turn of the year and 28 February in a leap
    // year, where the next day is the 29th.
    EXPECT_EQ(ReminderDate(day(2024, 3, 9), ReminderPeriod::Tomorrow), L"10-03-2024");
    EXPECT_EQ(ReminderDate(day(2024, 12, 31), ReminderPeriod::Tomorrow), L"01-01-2025");
    EXPECT_EQ(ReminderDate(day(2024, 2, 28), ReminderPeriod::Tomorrow), L"29-02-2024");
    // On a Monday the next Monday is a full week away, 4 to 11 March, never the same day. Saturday
    // the 9th adds two days and Sunday the 10th adds one.
    EXPECT_EQ(ReminderDate(day(2024, 3, 4), ReminderPeriod::NextMonday), L"11-03-2024");  // a Monday
    EXPECT_EQ(ReminderDate(day(2024, 3, 9), ReminderPeriod::NextMonday), L"11-03-2024");  // a Saturday
    EXPECT_EQ(ReminderDate(day(2024, 3, 10), ReminderPeriod::NextMonday), L"11-03-2024"); // a Sunday
    EXPECT_EQ(ReminderDate(day(2024, 12, 31), ReminderPeriod::FirstOfNextMonth), L"01-01-2025");
    // Raising only the month of 31 January would give 31 February, which mktime turns into a day
    // in March; the day has to be set to 1 as well.
    EXPECT_EQ(ReminderDate(day(2024, 1, 31), ReminderPeriod::FirstOfNextMonth), L"01-02-2024");
}

TEST_F(SelfUpdate, ReminderDateIsStoredInTheSettings) {
    SaveReminderDate(ReminderPeriod::Tomorrow);
    EXPECT_EQ(settings->GetClientValue(L"Others", L"Rem_Date"),
              ReminderDate(ax::LocalTimeNow(), ReminderPeriod::Tomorrow));
}

// The name is what follows the last forward slash. If that part is empty, is ".." or contains
// backslashes, the result is empty; the third address is not shortened to x.exe.
TEST(InstallerName, LastPartOfTheAddressWhenItIsAPlainName) {
    EXPECT_EQ(ProposedInstallerName(L"https://h/dl/Ardelux4Setup.exe"), L"Ardelux4Setup.exe");
    EXPECT_EQ(ProposedInstallerName(L"https://h/dl/"), L"");
    EXPECT_EQ(ProposedInstallerName(L"https://h/dl/..\\..\\x.exe"), L"");
    EXPECT_EQ(ProposedInstallerName(L"https://h/dl/.."), L"");
}

TEST_F(SelfUpdate, InstallerIsSavedWithTheCountersAndNeverRun) {
    // An installer that would leave a mark if anything ran it.
    const fs::path served = temp.path() / "served.exe";
    std::ofstream(served) << "#!/bin/sh\ntouch '" << (temp.path() / "ran").string() << "'\n";
    // The script must be executable, or an attempt to run it would fail without leaving the mark
    // and the test would prove nothing.
    fs::permissions(served, fs::perms::owner_all);
    // The counter's reply has blanks around it and a line break inside, to show that the log gets
    // it trimmed and on one line.
    Serve(R"({"/dl/Setup.exe": {"file": ")" + served.string() + R"("},
              "/servlet/SoftwareDownloadCounter": " counted 1\nof 2 \r\n"})");
    const std::wstring url = ax::Utf8ToWideLossy(server->BaseUrl() + "/dl/Setup.exe");
    const fs::path saved = temp.path() / "saved" / "Setup.exe";
    fs::create_directories(saved.parent_path());
    bool runningWhenStarted = false;
    // The callback samples the running flag at the moment it is called. The flag must be set by
    // then and cleared again once DownloadInstaller has returned.
    const InstallerDownloadResult result =
        DownloadInstaller(url, ax::FromPath(saved), [&] { runningWhenStarted = g_bSoftwareDownloadRunning; });
    EXPECT_TRUE(runningWhenStarted);
    EXPECT_FALSE(g_bSoftwareDownloadRunning);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, settings->GetLanguageText(496) + L"\n\n" + ax::FromPath(saved));
    EXPECT_EQ(ax::ReadWholeFile(saved), ax::ReadWholeFile(served));
    EXPECT_FALSE(fs::exists(temp.path() / "ran"));
    // The order matters: the download is announced with add before the file is fetched, withdrawn
    // with delete after it, and counted last.
    EXPECT_EQ(
        server->Requests(),
        (std::vector<std::string>{
            "/servlet/SoftwareUpdate?action=add", "/dl/Setup.exe", "/servlet/SoftwareUpdate?action=delete",
            "/servlet/SoftwareDownloadCounter?exepath=" + server->BaseUrl() + "/dl/Setup.exe"}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Server Download Counters :counted 1\\nof 2"});
}

// The table is empty, so the double has no file to give. The callback is left empty too, which
// DownloadInstaller has to accept.
TEST_F(SelfUpdate, FailedDownloadShowsTheCodeAndLeavesNoFile) {
    Serve("{}");
    const fs::path saved = temp.path() / "Setup.exe";
    const InstallerDownloadResult result = DownloadInstaller(
        ax::Utf8ToWideLossy(server->BaseUrl() + "/dl/missing.exe"), ax::FromPath(saved), {});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(result.captionText, 99);
    // Only the start of the message is fixed: text 386, two spaces, text 99 and " = 0x". The code
    // that follows is left open, and a blank line must come somewhere in the message.
    const std::wstring head =
        settings->GetLanguageText(386) + L"  " + settings->GetLanguageText(99) + L" = 0x";
    EXPECT_EQ(result.message.substr(0, head.size()), head);
    EXPECT_NE(result.message.find(L"\n\n"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(g_bSoftwareDownloadRunning);
    // The delete request is sent after a failure as well, so the announced download does not stay
    // open, but a failed download is not counted.
    EXPECT_EQ(server->Requests(),
              (std::vector<std::string>{"/servlet/SoftwareUpdate?action=add", "/dl/missing.exe",
                                        "/servlet/SoftwareUpdate?action=delete"}));
}

class ReminderFiles : public ServerFixture {};

TEST_F(ReminderFiles, ExactNameOnlyAndNothingOutsideTheFolder) {
    EXPECT_FALSE(ReminderFileExists(L"123456")); // no folder yet
    // The folder's name ends in .txt, so it fits the name pattern exactly and only its being a
    // folder can rule it out.
    fs::create_directories(data / "Reminder" / "FOLDER.txt");
    std::ofstream(data / "Reminder" / "123456.txt") << "";
    std::ofstream(data / "outside.txt") << "keep";
    EXPECT_TRUE(ReminderFileExists(L"123456"));
    EXPECT_FALSE(ReminderFileExists(L"12345"));
    EXPECT_FALSE(ReminderFileExists(L"FOLDER")); // a folder is no reminder file
    EXPECT_FALSE(ReminderFileExists(L"../outside"));

    // With .txt added, this name would lead out of Reminder to data/outside.txt, the file created
    // above, which must survive.
    DeleteReminderFile(L"../outside");
    DeleteReminderFile(L"..");
    EXPECT_TRUE(fs::exists(data / "outside.txt"));
    DeleteReminderFile(L"123456");
    DeleteReminderFile(L"123456"); // missing: no error
    EXPECT_FALSE(ReminderFileExists(L"123456"));
}

} // namespace
