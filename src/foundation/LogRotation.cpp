/*
 * Renames Day.log after the day it belongs to, at most once per calendar day, so that the next
 * record starts a new file. "LastLaunch" in the settings carries that day from one run to the
 * next. g_strDataFolder and g_pXmlGlobalObj must be set first.
 */
#include "foundation/LogRotation.h"

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Time.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A "LastLaunch" value is used as a file name: anything but a bare name counts as no value.
bool IsBareName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"/\\") == std::wstring::npos && name.find(L'\0') == std::wstring::npos;
}

std::wstring FileDateText(const fs::path& file) {
    struct stat st {};
    // An empty result makes the caller leave Day.log where it is.
    if (::stat(file.c_str(), &st) != 0) return {};
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    return DateText(local);
}

} // namespace

std::wstring DateText(const std::tm& date) {
    // tm_mon counts from 0, tm_year from 1900, and nothing is padded: 5 March 2024 gives
    // "5-3-2024".
    return std::to_wstring(date.tm_mday) + L"-" + std::to_wstring(date.tm_mon + 1) + L"-" +
           std::to_wstring(date.tm_year + 1900);
}

void RotateDailyLog() {
    RotateDailyLog(ax::LocalTimeNow());
}

void RotateDailyLog(const std::tm& today) {
    const fs::path logFolder = ax::ToPath(g_strDataFolder.Get()) / "Log";
    if (!FileExistsInFolder(ax::FromPath(logFolder), L"Day.log")) return;
    const std::wstring todayText = DateText(today);
    const std::wstring lastLaunch = g_pXmlGlobalObj->GetClientValue(L"Others", L"LastLaunch");
    if (lastLaunch == todayText) return;

    // Without a usable "LastLaunch" the log is named after its own last change.
    const std::wstring logDay = IsBareName(lastLaunch) ? lastLaunch : FileDateText(logFolder / "Day.log");
    // A log already kept under that name is not replaced; Day.log then stays and goes on growing.
    if (!logDay.empty() && logDay != todayText &&
        !FileExistsInFolder(ax::FromPath(logFolder), logDay + L".log")) {
        if (!ax::RenameFile(logFolder / "Day.log", logFolder / ax::ToPath(logDay + L".log")))
            WriteLog(L"Access denied while renaming the file");
    }
    // Stored even when nothing was renamed, so later calls today return at the comparison above.
    g_pXmlGlobalObj->SetClientValue(L"Others", todayText, L"LastLaunch");
}
