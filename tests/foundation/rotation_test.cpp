/*
 * Checks that RotateDailyLog renames the log of an earlier day after that day and records the new
 * day in LastLaunch. Today's date is an argument, so the tests use 13 March 2014 and don't depend
 * on the clock. The data folder and the settings object reach the function through globals. Each
 * rotation test therefore sets both before the call and clears the pointer before its local
 * settings object is destroyed.
 */
#include "foundation/Globals.h"
#include "foundation/LogRotation.h"
#include "foundation/Settings.h"
#include "platform/TempFolder.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <sys/time.h>

namespace fs = std::filesystem;

namespace {

// std::tm counts months from 0 and years from 1900, so 5 March 2014 is stored as 5, 2 and 114.
// Noon keeps the date the same if the hour shifts, and -1 lets mktime find out whether daylight
// saving time applies.
std::tm Date(int day, int month, int year) {
    std::tm date{};
    date.tm_mday = day;
    date.tm_mon = month - 1;
    date.tm_year = year - 1900;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    return date;
}

// The date is taken by value because mktime may adjust the structure it is given. Access and
// modification time are set alike.
void SetFileDate(const fs::path& file, std::tm date) {
    const timeval times[2] = {{std::mktime(&date), 0}, {std::mktime(&date), 0}};
    ::utimes(file.c_str(), times);
}

} // namespace

TEST(DateText, DayMonthYearWithoutLeadingZeros) {
    EXPECT_EQ(DateText(Date(5, 3, 2014)), L"5-3-2014");
    EXPECT_EQ(DateText(Date(31, 12, 2026)), L"31-12-2026");
}

// Each case: "LastLaunch", the log's own date, a dated log already there; then what the folder holds.
TEST(RotateDailyLog, MovesTheLogOfAnEarlierDayOnce) {
    struct Case {
        const char* what;
        std::wstring lastLaunch;
        std::tm logDate;
        bool datedLogExists;
        std::string movedTo; // empty: Day.log stays
        std::wstring lastLaunchAfter;
    } cases[] = {
        {"earlier day", L"12-3-2014", Date(12, 3, 2014), false, "12-3-2014.log", L"13-3-2014"},
        {"dated log exists", L"12-3-2014", Date(12, 3, 2014), true, "", L"13-3-2014"},
        {"same day", L"13-3-2014", Date(13, 3, 2014), false, "", L"13-3-2014"},
        {"empty: the log's date", L"", Date(10, 3, 2014), false, "10-3-2014.log", L"13-3-2014"},
        {"empty, log of today", L"", Date(13, 3, 2014), false, "", L"13-3-2014"},
        {"not a bare name", L"../../x", Date(11, 3, 2014), false, "11-3-2014.log", L"13-3-2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path log = tmp.path() / "Log";
        g_strDataFolder = tmp.path().wstring();
        WriteXmlFile(tmp.path() / "Client.xml", ClientXml(L"<LastLaunch>" + c.lastLaunch + L"</LastLaunch>"));
        Xml_GlobalObj settings;
        g_pXmlGlobalObj = &settings;
        fs::create_directories(log);
        ax::ReplaceFile(log / "Day.log", "old day\r\n");
        // Has to follow the write above, which would set the file's time to the present.
        SetFileDate(log / "Day.log", c.logDate);
        if (c.datedLogExists) ax::ReplaceFile(log / "12-3-2014.log", "older\r\n");

        // A usable LastLaunch names the moved log. If it is empty or "../../x", the file's own
        // date takes its place, as in "10-3-2014.log" and "11-3-2014.log", so a stored value
        // cannot lead out of the log folder.
        RotateDailyLog(Date(13, 3, 2014));

        if (c.movedTo.empty()) {
            // Only the beginning is compared, which leaves room for records added after the old
            // text.
            EXPECT_EQ(ax::ReadWholeFile(log / "Day.log").value_or("").rfind("old day\r\n", 0), 0u);
        } else {
            // ReadWholeFile returns an optional, so a file that could not be read compares unequal
            // to the text.
            EXPECT_EQ(ax::ReadWholeFile(log / c.movedTo), "old day\r\n");
            EXPECT_FALSE(fs::exists(log / "Day.log"));
        }
        if (c.datedLogExists) {
            EXPECT_EQ(ax::ReadWholeFile(log / "12-3-2014.log"), "older\r\n");
        }
        const size_t files = std::distance(fs::directory_iterator(log), fs::directory_iterator());
        // Counting the entries shows that no further file was made: two where a dated log was
        // already there, otherwise one.
        EXPECT_EQ(files, c.datedLogExists ? 2u : 1u);
        // The day is noted in every case, also when the log could not be moved because the dated
        // name was taken.
        EXPECT_EQ(settings.GetClientValue(L"Others", L"LastLaunch"), c.lastLaunchAfter);
        g_pXmlGlobalObj = nullptr;
    }
}

// LastLaunch keeps its old date here, unlike in the cases above, where a log exists.
TEST(RotateDailyLog, WithoutADayLogNothingChanges) {
    TempFolder tmp;
    g_strDataFolder = tmp.path().wstring();
    WriteXmlFile(tmp.path() / "Client.xml", ClientXml(L"<LastLaunch>1-1-2014</LastLaunch>"));
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    RotateDailyLog(Date(13, 3, 2014));
    EXPECT_EQ(settings.GetClientValue(L"Others", L"LastLaunch"), L"1-1-2014");
    EXPECT_FALSE(fs::exists(tmp.path() / "Log"));
    g_pXmlGlobalObj = nullptr;
}

TEST(RotateDailyLog, ARefusedRenameIsLoggedAndTheLogStays) {
    TempFolder tmp;
    const fs::path log = tmp.path() / "Log";
    g_strDataFolder = tmp.path().wstring();
    WriteXmlFile(tmp.path() / "Client.xml", ClientXml(L"<LastLaunch>12-3-2014</LastLaunch>"));
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    fs::create_directories(log);
    ax::ReplaceFile(log / "Day.log", "old day\r\n");
    // On POSIX a file cannot be renamed onto a folder, so this makes the rename fail without any
    // change of permissions.
    fs::create_directories(log / "12-3-2014.log" / "in the way"); // a folder: the rename is refused

    RotateDailyLog(Date(13, 3, 2014));

    const std::string text = ax::ReadWholeFile(log / "Day.log").value_or("");
    // The message is added to the log that could not be moved, after its old text.
    EXPECT_EQ(text.find("old day\r\nAccess denied while renaming the file<-->"), 0u) << text;
    EXPECT_EQ(settings.GetClientValue(L"Others", L"LastLaunch"), L"13-3-2014");
    g_pXmlGlobalObj = nullptr;
}
