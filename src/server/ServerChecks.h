#pragma once
// The main window's server checks: the availability check of its Automatic Update button, the program
// version checks, the firmware reminder check after a detection and the stolen-equipment check. The logic and
// its log lines live here; the main window carries out what each answer asks of it through ServerCheckWindow.
#include <ctime>
#include <string>

enum class BoxIcon { Information, Error, Question };

// What the checks ask of the main window.
class ServerCheckWindow {
public:
    virtual ~ServerCheckWindow() = default;
    virtual void ShowMessage(const std::wstring& text, const std::wstring& caption, BoxIcon icon) = 0;

    // Availability check.
    virtual void DisableControls() = 0; // mode buttons, "Detect", port list
    virtual void
    StopFlashing() = 0; // "b_flash flag is set to false", b_flash cleared, flashing thread closed
    virtual void BlinkStatus(const std::wstring& text, int times) = 0; // label 1283 in red, 500 ms on and off
    virtual void SetPleaseWaitText(const std::wstring& text) = 0;      // label 3511
    virtual void
    ShowAutomaticPage() = 0; // page captions, position saved, main window hidden, "Automatic" shown
    virtual void RestoreControls() = 0; // label 1283 blue and empty, controls enabled, flashing stopped
    virtual void EndProgramNow() = 0;   // exit code 0, nothing else

    // Version check.
    virtual void SetLatestSoftwareReply(const std::wstring& reply) = 0;
    virtual void StartSoftwareUpdateTimer() = 0; // timer 15, 100 ms: opens the program update dialog

    // Reminder check.
    virtual void SetStatusTexts(const std::wstring& text) = 0; // label 3511 and the Advanced utilities status
    virtual void CloseProgram() = 0;                           // WM_CLOSE to the main window
};

// What the server's answer about the detected equipment's firmware says, its words tested in this order:
// "AVAILABLE" (the rest of the answer is the automatic page's input), "FIRMWARE_NOTSUPPORT",
// "FIRMWARE_UPTODATE", "STOLEN_USER", "ServerError", "error"; anything else, the empty answer included, is
// Unreachable.
enum class FirmwareAnswer {
    Available,
    NotSupported,
    UpToDate,
    Stolen,
    ServerError,
    ServerProblem,
    Unreachable
};
FirmwareAnswer ReadFirmwareAnswer(const std::wstring& answer);

// The Automatic Update button's check (on its worker thread).
void CheckAutomaticUpdateAvailability(ServerCheckWindow& window);

// The program version check at start-up: offers the update only when "Rem_Date" is due; shows nothing else.
void StartupVersionCheck(ServerCheckWindow& window);
// The menu's "Check Software Updates": offers the update whatever "Rem_Date" says and reports every answer.
void CheckAX4_SoftwareVersion(ServerCheckWindow& window);
// True when the reminder date "DD-MM-YYYY" is today or earlier, or empty.
bool IsReminderDue(const std::wstring& reminderDate, const std::tm& today);

// After a detection: looks for the equipment's reminder file, then asks the server.
void CheckReminderFile(ServerCheckWindow& window);
void CheckFirmwareReminder(ServerCheckWindow& window);

// True when the server reports the detected equipment as stolen; no request without version or serial.
bool CheckStolenEquipment();
