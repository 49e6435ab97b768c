/*
 * Runs the server checks for firmware, program updates and stolen equipment, and hands the outcome
 * to the window as texts, boxes or a page change. The checks that take a window test
 * g_bCloseRequested once the reply is in and leave the window alone if the program is closing.
 * Apart from WRONG_FAMILYID, which must match exactly, replies are recognised by words they
 * contain, so the order of the tests matters.
 */
#include "server/ServerChecks.h"

#include <cstdlib>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "server/Reminder.h"
#include "server/Servlets.h"

namespace {

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

bool Contains(const std::wstring& text, const wchar_t* word) {
    return text.find(word) != std::wstring::npos;
}

// The box for a reply the check cannot use says what became of the request.
void ShowServerError(ServerCheckWindow& window, const std::wstring& reply) {
    window.ShowMessage(Text(UnusableReplyText(reply)), Text(99), BoxIcon::Error);
}

// The log line of a reply that no word of the check's explains: the same as its box.
void LogUnexplainedReply(const std::wstring& reply) {
    WriteLog(UnusableReplyLogLine(UnusableReplyText(reply)));
}

} // namespace

FirmwareAnswer ReadFirmwareAnswer(const std::wstring& answer) {
    // The first word found wins. "error" does not match inside "ServerError", because letter case
    // counts, and a reply with both means ServerError. An empty or unknown reply ends as
    // Unreachable.
    const std::pair<const wchar_t*, FirmwareAnswer> words[] = {
        {L"AVAILABLE", FirmwareAnswer::Available},
        {L"FIRMWARE_NOTSUPPORT", FirmwareAnswer::NotSupported},
        {L"FIRMWARE_UPTODATE", FirmwareAnswer::UpToDate},
        {L"STOLEN_USER", FirmwareAnswer::Stolen},
        {L"ServerError", FirmwareAnswer::ServerError},
        {L"error", FirmwareAnswer::ServerProblem}};
    for (const auto& [word, meaning] : words)
        if (Contains(answer, word)) return meaning;
    return FirmwareAnswer::Unreachable;
}

// The controls stay disabled while the request runs and come back at the end, except when the
// program is closing or the equipment is reported stolen. WRONG_FAMILYID brings no message here;
// the controls are just restored.
void CheckAutomaticUpdateAvailability(ServerCheckWindow& window) {
    window.DisableControls();
    const std::wstring answer = CheckWrongFamilyId();
    if (g_bCloseRequested) return;
    if (answer != L"WRONG_FAMILYID") {
        switch (ReadFirmwareAnswer(answer)) {
        case FirmwareAnswer::Available:
            window.StopFlashing();
            g_strMode = L"Ardelux";
            WriteLog(L"Automatic Update start : " + answer);
            // When the page is shown, the mode is "Ardelux" followed by the whole reply; the log
            // line before it is written under the short form.
            g_strMode = L"Ardelux" + answer;
            window.ShowAutomaticPage();
            break;
        case FirmwareAnswer::NotSupported:
            window.StopFlashing();
            WriteLog(L"Firmware update is not supported by these families");
            window.BlinkStatus(L"No firmware available in the server", 5);
            window.SetPleaseWaitText(L"");
            break;
        case FirmwareAnswer::UpToDate:
            window.StopFlashing();
            WriteLog(L"Server reports your equipment is up-to date");
            window.BlinkStatus(Text(30), 10);
            window.SetPleaseWaitText(Text(30));
            break;
        case FirmwareAnswer::Stolen:
            window.ShowMessage(Text(95), L"KORVAN", BoxIcon::Information);
            window.EndProgramNow();
            // Leaves at once, so that RestoreControls is not called while the program is ending.
            return;
        case FirmwareAnswer::ServerProblem:
            ShowServerError(window, answer);
            WriteLog(L"Problem in retrieving details from the Server");
            break;
        case FirmwareAnswer::ServerError:
        case FirmwareAnswer::Unreachable:
            ShowServerError(window, answer);
            LogUnexplainedReply(answer);
            break;
        }
    }
    if (g_bCloseRequested) return;
    window.RestoreControls();
}

// Compares year, then month, then day. With "05-03-2024", 4 March 2024 gives false, 5 March gives
// true, and 1 January 2025 gives true by its year alone. An empty date leaves all three numbers 0,
// so an update with no stored reminder date is due.
bool IsReminderDue(const std::wstring& reminderDate, const std::tm& today) {
    const std::string date = ax::WideToAnsi(reminderDate);
    const int day = std::atoi(date.substr(0, 2).c_str());
    const size_t firstDash = date.find('-');
    const int month = firstDash == std::string::npos ? 0 : std::atoi(date.substr(firstDash + 1, 2).c_str());
    const size_t lastDash = date.rfind('-');
    const int year = lastDash == std::string::npos ? 0 : std::atoi(date.substr(lastDash + 1).c_str());
    const int thisYear = today.tm_year + 1900, thisMonth = today.tm_mon + 1;
    if (thisYear != year) return thisYear > year;
    if (thisMonth != month) return thisMonth > month;
    return today.tm_mday >= day;
}

// Shows no box: a reply without ".exe" just ends the check, and an update is offered only from the
// reminder date on.
void StartupVersionCheck(ServerCheckWindow& window) {
    WriteLog(L"Checking latest Ardelux4 software available in Server");
    const std::wstring reply = ax::Trim(ServletVersionCheck(L"check1", L""));
    if (g_bCloseRequested) return;
    // Handed over before the tests, so the window has the reply even when the reminder date is
    // still ahead.
    window.SetLatestSoftwareReply(reply);
    if (!Contains(reply, L".exe")) return;
    if (!IsReminderDue(g_pXmlGlobalObj->GetClientValue(L"Others", L"Rem_Date"), ax::LocalTimeNow())) return;
    WriteLog(L"AX4 software available : " + reply);
    window.StartSoftwareUpdateTimer();
}

// Sends the same request as StartupVersionCheck, but ignores the reminder date and shows a box
// when there is no update to offer.
void CheckAX4_SoftwareVersion(ServerCheckWindow& window) {
    WriteLog(L"Checking latest Ardelux4 software available in Server");
    g_strMode = L"";
    const std::wstring reply = ax::Trim(ServletVersionCheck(L"check1", L""));
    if (g_bCloseRequested) return;
    window.SetLatestSoftwareReply(reply);
    if (Contains(reply, L".exe")) {
        WriteLog(L"AX4 software available : " + reply);
        window.StartSoftwareUpdateTimer();
        return;
    }
    if (Contains(reply, L"SOFTWARE_UPTODATE")) {
        WriteLog(L"AX4 software available is upto date");
        window.ShowMessage(Text(7), Text(101), BoxIcon::Information);
        return;
    }
    // These branches differ only in the log line; the box after them follows each one.
    if (Contains(reply, L"Servlet Could not"))
        WriteLog(L"Problem in retrieving details from the Server : " + reply);
    else if (Contains(reply, L"JDBC Driver not"))
        WriteLog(L"Problem in retrieving details from the Server" + reply);
    else if (Contains(reply, L"ServerError") || Contains(reply, L"CheckAX4_SoftwareVersion() -> MysqlError"))
        WriteLog(L"Problem in retrieving details from the Server");
    else
        LogUnexplainedReply(reply);
    ShowServerError(window, reply);
}

// The file decides only whether the line is logged; the firmware check runs either way.
void CheckReminderFile(ServerCheckWindow& window) {
    if (!ReminderFileExists(g_pXmlGlobalObj->Equipment().E_SerialNo))
        WriteLog(L"Checking Server for latest version to remind the user");
    CheckFirmwareReminder(window);
}

// Shows its result as status text, with a box only for stolen equipment; failures are just logged.
void CheckFirmwareReminder(ServerCheckWindow& window) {
    const std::wstring answer = CheckWrongFamilyId();
    if (answer == L"WRONG_FAMILYID" || g_bCloseRequested) return;
    if (Contains(answer, L"AVAILABLE")) {
        WriteLog(L"Latest firmware version found for the equipment while checking for Reminder");
        window.SetStatusTexts(Text(163));
    } else if (Contains(answer, L"FIRMWARE_UPTODATE")) {
        window.SetStatusTexts(Text(30));
        WriteLog(L"Server reports your equipment is up-to date");
    } else if (Contains(answer, L"STOLEN_USER")) {
        window.ShowMessage(g_pXmlGlobalObj->Equipment().E_Name + L" " + Text(95), L"KORVAN",
                           BoxIcon::Information);
        window.CloseProgram();
    } else if (!Contains(answer, L"ServerError") && Contains(answer, L"error")) {
        // A reply with both words goes to the last branch, in keeping with ReadFirmwareAnswer,
        // where ServerError also comes before error.
        WriteLog(L"Problem in retrieving details from the Server");
    } else {
        WriteLog(L"Internet down or Server unavailable");
    }
}

bool CheckStolenEquipment() {
    const EquipmentRecord equipment = g_pXmlGlobalObj->Equipment();
    // Without a version or a serial number no request is sent. False thus means "not reported
    // stolen", which includes a request that failed.
    if (equipment.E_Version.empty() || equipment.E_SerialNo.empty()) return false;
    return Contains(CheckWrongFamilyId(), L"STOLEN_USER");
}
