/*
 * Asks the server for leave to download the installer, works out when to offer it again, and
 * carries out the download. The "add" and "delete" calls around the transfer belong together, and
 * g_bSoftwareDownloadRunning stays set across both. g_pXmlGlobalObj must exist before a date is
 * saved or a download starts.
 */
#include "server/SelfUpdate.h"

#include <cstdio>
#include <cwchar>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/FileNames.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "server/Download.h"
#include "server/Servlets.h"

DownloadPermission AskDownloadPermission(std::wstring* answer) {
    const std::wstring reply = ServletVersionCheck(L"check2", L"check");
    if (answer) *answer = ax::Trim(reply);
    return ReadDownloadPermission(reply);
}

// The whole reply is compared, so an empty one or a longer text counts as Unavailable.
DownloadPermission ReadDownloadPermission(const std::wstring& answer) {
    const std::wstring reply = ax::Trim(answer);
    if (reply == L"ALLOW") return DownloadPermission::Allow;
    if (reply == L"PLEASE_WAIT") return DownloadPermission::PleaseWait;
    return DownloadPermission::Unavailable;
}

std::wstring ReminderDate(const std::tm& now, ReminderPeriod period) {
    std::tm date = now;
    switch (period) {
    case ReminderPeriod::Tomorrow:
        date.tm_mday += 1;
        break;
    // On a Monday this gives the Monday a week later (9 - 2 = 7 days); a Saturday gives 9 - 7 = 2.
    case ReminderPeriod::NextMonday:
        // Weekdays counted Sunday 1 to Saturday 7: a Sunday gives 1 day, any other day 9 minus its number.
        date.tm_mday += date.tm_wday == 0 ? 1 : 9 - (date.tm_wday + 1);
        break;
    case ReminderPeriod::FirstOfNextMonth:
        // A 31st kept in a shorter month would carry into the month after, hence day 1. In
        // December tm_mon becomes 12, which mktime turns into January of the next year.
        date.tm_mday = 1;
        date.tm_mon += 1;
        break;
    }
    // Lets mktime decide whether summer time holds on the new date; today's flag could shift the
    // time by an hour and so past midnight.
    date.tm_isdst = -1;
    std::mktime(&date); // carries days into months and months into years
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d-%02d-%d", date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
    return text;
}

void SaveReminderDate(ReminderPeriod period) {
    g_pXmlGlobalObj->SetClientValue(L"Others", ReminderDate(ax::LocalTimeNow(), period), L"Rem_Date");
}

std::wstring ProposedInstallerName(const std::wstring& installerUrl) {
    // Without a "/" rfind gives npos, and npos + 1 is 0, so the whole text is taken as the name.
    const std::wstring name = installerUrl.substr(installerUrl.rfind(L'/') + 1);
    return ax::IsBareFileName(name) ? name : std::wstring();
}

InstallerDownloadResult DownloadInstaller(const std::wstring& installerUrl, const std::wstring& path,
                                          const std::function<void()>& started) {
    Xml_GlobalObj& settings = *g_pXmlGlobalObj;
    g_bSoftwareDownloadRunning = true;
    if (started) started();
    ServletVersionCheck(L"check2", L"add");
    // The user's stop of a firmware download does not concern this one: no callback.
    const ax::DownloadResult download = URLDownloadToFile(installerUrl, path, nullptr);
    // Sent before the result is looked at, so a failed download is signed off too.
    ServletVersionCheck(L"check2", L"delete");
    InstallerDownloadResult result;
    if (!download.ok) {
        g_bSoftwareDownloadRunning = false;
        wchar_t code[16];
        std::swprintf(code, 16, L"0x%08X", download.code);
        result.message = settings.GetLanguageText(386) + L"  " + settings.GetLanguageText(99) + L" = " +
                         code + L"\n\n" + (download.text.empty() ? L"." : ax::Utf8ToWideLossy(download.text));
        result.captionText = 99;
        result.error = true;
        return result;
    }
    CountDownload(L"software", installerUrl);
    g_bSoftwareDownloadRunning = false;
    result.ok = true;
    result.message = settings.GetLanguageText(496) + L"\n\n" + path;
    result.captionText = 101;
    return result;
}
