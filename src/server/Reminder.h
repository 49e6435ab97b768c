#pragma once
// Firmware update reminder files: "Reminder/<serial number>.txt" in the data folder. The program only tests
// for the detected equipment's file and deletes it after a successful update. A serial number that is not one
// plain file name never names a file.
#include <string>

// True when the folder holds a file named exactly serialNo + ".txt" (letter case counts).
bool ReminderFileExists(const std::wstring& serialNo);
// Deletes the file; a missing file is no error.
void DeleteReminderFile(const std::wstring& serialNo);
