#pragma once
// The program's self-update: asking the server whether the installer may be downloaded now, the reminder
// date for later, and the download itself. The downloaded installer is saved where the user chose and shown;
// the program never runs it.
#include <ctime>
#include <functional>
#include <string>

enum class DownloadPermission { Allow, PleaseWait, Unavailable };

// "check2"/"check": exactly "ALLOW" (after trimming) allows, "PLEASE_WAIT" asks to wait; `reply`, when given,
// receives the trimmed reply.
DownloadPermission AskDownloadPermission(std::wstring* reply = nullptr);
DownloadPermission ReadDownloadPermission(const std::wstring& reply);

// The reminder period chosen in the dialog's list.
enum class ReminderPeriod { Tomorrow = 0, NextMonday = 1, FirstOfNextMonth = 2 };
// The date "DD-MM-YYYY" at which the update is offered again.
std::wstring ReminderDate(const std::tm& now, ReminderPeriod period);
// Writes that date, from today, into "Rem_Date" of the section "Others" of Client.xml.
void SaveReminderDate(ReminderPeriod period);

// The file name the save dialog proposes: the part of the address after its last "/"; empty when that is not
// a plain file name.
std::wstring ProposedInstallerName(const std::wstring& installerUrl);

struct InstallerDownloadResult {
    bool ok = false;
    std::wstring message; // the box's text
    int captionText = 0;
    bool error = false;
};

// Downloads the installer into `path` with the server's counters around it, while g_bSoftwareDownloadRunning
// is set; `started` runs once that flag is set (the dialog announces the download there).
InstallerDownloadResult DownloadInstaller(const std::wstring& installerUrl, const std::wstring& path,
                                          const std::function<void()>& started);
