#pragma once
// The main window's services that ask the maker's server: the start-up and menu program version checks with
// the program update window, the firmware reminder check after a detection, the availability check of
// "Automatic Update", the stolen-equipment check of "Manual Update" and the technician login. The server's
// checks decide; this class carries out on the main window what their answers ask.
#include "app/MainWindowServices.h"
#include "server/ServerChecks.h"
#include "server/UpdateSoftware.h"

#include <memory>
#include <vector>

class ServerServices : public MainWindowServices, public ServerCheckWindow {
public:
    explicit ServerServices(CArdelux40Dlg& window) : m_window(window) {}

    void StartupVersionCheck(CArdelux40Dlg&) override;
    void CheckSoftwareVersion(CArdelux40Dlg&) override;
    void CheckReminderFile(CArdelux40Dlg&) override;
    void AvailabilityCheck(CArdelux40Dlg&) override;
    void StolenCheck(CArdelux40Dlg&) override;
    void OpenSoftwareUpdate(CArdelux40Dlg&, const std::wstring& reply) override;
    bool ServiceUserLogin(CArdelux40Dlg&) override;
    // The e-mail dialog is not part of the program yet: the entry says so and nothing is sent.
    void RunEmailDialog(CArdelux40Dlg&) override;
    void SendLogByEmail(CArdelux40Dlg&) override;

    void ShowMessage(const std::wstring& text, const std::wstring& caption, BoxIcon icon) override;
    void DisableControls() override;
    void StopFlashing() override;
    void BlinkStatus(const std::wstring& text, int times) override;
    void SetPleaseWaitText(const std::wstring& text) override;
    void ShowAutomaticPage() override;
    void RestoreControls() override;
    void EndProgramNow() override;
    void SetLatestSoftwareReply(const std::wstring& reply) override;
    void StartSoftwareUpdateTimer() override;
    void SetStatusTexts(const std::wstring& text) override;
    void CloseProgram() override;

private:
    CArdelux40Dlg& m_window;
    // Every update window opened in this run; each stays until the program ends, with its download.
    std::vector<std::unique_ptr<UpdateSoftware>> m_updateWindows;
};
