/*
 * Links the main window to the server checks in both directions. The window calls the service
 * methods, which pass this object on to the check functions; those call back through the
 * ServerCheckWindow methods, which act on m_window. Closing is either posted to the window's queue
 * or, in EndProgramNow, immediate.
 */
#include "app/ServerServices.h"

#include "app/Ardelux40Dlg.h"
#include "app/LogMailTools.h"
#include "app/WindowPosition.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "server/UserLogin.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <thread>

using namespace ax::ui;
using namespace main_ids;

namespace {
constexpr Colour kBlinkColour = RGB(255, 0, 0);
constexpr Colour kStatusColour = RGB(0, 0, 255);
} // namespace

// The leading :: selects the free function; without it the name would resolve to this method.
void ServerServices::StartupVersionCheck(CArdelux40Dlg&) {
    ::StartupVersionCheck(*this);
}

void ServerServices::CheckSoftwareVersion(CArdelux40Dlg&) {
    CheckAX4_SoftwareVersion(*this);
}

void ServerServices::CheckReminderFile(CArdelux40Dlg&) {
    ::CheckReminderFile(*this);
}

void ServerServices::AvailabilityCheck(CArdelux40Dlg&) {
    CheckAutomaticUpdateAvailability(*this);
}

// A close requested while the check ran wins over its answer: no message is shown then. Otherwise
// the message box must be dismissed before the page is hidden, and WM_CLOSE is posted, so this
// method returns before the window handles it.
void ServerServices::StolenCheck(CArdelux40Dlg& window) {
    if (!CheckStolenEquipment() || g_bCloseRequested) return;
    window.m_bStolen = true;
    Window& page = window.m_bManualMode ? window.m_manualPage : window.m_profilePage;
    MessageBox(&page, g_pXmlGlobalObj->GetLanguageText(95), L"KORVAN", MB_OK | MB_ICONINFORMATION);
    page.ShowWindow(SW_HIDE);
    window.PostMessage(WM_CLOSE);
}

void ServerServices::OpenSoftwareUpdate(CArdelux40Dlg& window, const std::wstring& reply) {
    // The vector owns the dialog through a pointer, so the dialog stays at its address when later
    // windows make the vector grow.
    auto& dialog = *m_updateWindows.emplace_back(std::make_unique<UpdateSoftware>(&window, reply));
    dialog.Create();
    dialog.ShowWindow(SW_SHOW);
}

bool ServerServices::ServiceUserLogin(CArdelux40Dlg& window) { return ServiceUserLoginCommand(&window); }

void ServerServices::RunEmailDialog(CArdelux40Dlg& window) {
    // Cleared before anything else, so that without a registered dialog the caller finds an empty
    // mode and starts no mailing.
    g_strMode = L"";
    if (const LogMailTools tools = RegisteredLogMailTools(); tools.runDialog) {
        tools.runDialog(window);
        return;
    }
    MessageBox(&window, g_pXmlGlobalObj->GetLanguageText(605), g_pXmlGlobalObj->GetLanguageText(101),
               MB_OK | MB_ICONINFORMATION);
}

void ServerServices::SendLogByEmail(CArdelux40Dlg& window) {
    // Without a registered sender this does nothing, silently.
    if (const LogMailTools tools = RegisteredLogMailTools(); tools.send) tools.send(window);
}

void ServerServices::ShowMessage(const std::wstring& text, const std::wstring& caption, BoxIcon icon) {
    const unsigned flags = icon == BoxIcon::Error      ? MB_ICONERROR
                           : icon == BoxIcon::Question ? MB_ICONQUESTION
                                                       : MB_ICONINFORMATION;
    MessageBox(&m_window, text, caption, MB_OK | flags);
}

void ServerServices::DisableControls() {
    m_window.DisableModeButtons();
    m_window.GetDlgItem(kDetect).EnableWindow(false);
    m_window.GetDlgItem(kPortList).EnableWindow(false);
}

void ServerServices::StopFlashing() {
    WriteLog(L"b_flash flag is set to false");
    m_window.b_flash = false;
    m_window.CloseTh_Flash();
}

// Blocks the calling thread for one second per round, so times = 3 takes about three seconds. A
// close request is noticed only between rounds. The line ends blank but keeps the blink colour
// until RestoreControls resets it.
void ServerServices::BlinkStatus(const std::wstring& text, int times) {
    Label status = m_window.Item<Label>(kStatusLine);
    status.SetTextColor(kBlinkColour);
    for (int i = 0; i < times && !g_bCloseRequested; ++i) {
        status.SetWindowText(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        status.SetWindowText(L"");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

void ServerServices::SetPleaseWaitText(const std::wstring& text) {
    m_window.SetDlgItemText(kPleaseWait, text);
}

// The title is set first because the page is then looked up by it. The position is saved before
// the main window hides, so that the page can open in the same place.
void ServerServices::ShowAutomaticPage() {
    m_window.m_automaticPage.SetWindowText(L"Automatic");
    m_window.SaveWindowPosition();
    m_window.ShowWindow(SW_HIDE);
    if (Window page = FindWindow(L"Automatic")) ShowWindowNotified(page);
}

// Undoes DisableControls and the colour left by BlinkStatus, then stops the flashing as well.
void ServerServices::RestoreControls() {
    Label status = m_window.Item<Label>(kStatusLine);
    status.SetTextColor(kStatusColour);
    status.SetWindowText(L"");
    m_window.EnableModeButtons();
    m_window.GetDlgItem(kDetect).EnableWindow(true);
    m_window.GetDlgItem(kPortList).EnableWindow(true);
    StopFlashing();
}

void ServerServices::EndProgramNow() {
    EndProcess(0);
}

void ServerServices::SetLatestSoftwareReply(const std::wstring& reply) {
    m_window.LatestSoftwareReply = reply;
}

void ServerServices::StartSoftwareUpdateTimer() {
    m_window.SetTimer(kSoftwareUpdateTimer, 100);
}

// Writes the same label as SetPleaseWaitText, so the later of the two calls is what the user sees.
void ServerServices::SetStatusTexts(const std::wstring& text) {
    m_window.SetDlgItemText(kPleaseWait, text);
}

void ServerServices::CloseProgram() {
    m_window.PostMessage(WM_CLOSE);
}
