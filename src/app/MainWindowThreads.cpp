// The main window's worker threads, the flashing status label, and the close.
#include "app/Ardelux40Dlg.h"

#include "app/EquipmentDetails.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"

#include <algorithm>
#include <thread>

using namespace ax::ui;
using namespace main_ids;

namespace {

// Sleeps up to `ms`, ending early when `stop` becomes true.
void SleepUnless(int ms, const std::function<bool()>& stop) {
    // Sleeps in steps of 20 ms and tests `stop` before each one, so 500 ms is 25 steps and a stop
    // is noticed after about one step. Zero or less returns at once.
    for (int slept = 0; slept < ms && !stop(); slept += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

// The requests run one after another on a single worker. The close flag is tested before each one
// but the first, so a close lets the running request finish and skips the rest.
void CArdelux40Dlg::StartCatalogueThread() {
    m_catalogueThread.Start([this] {
        m_services->LoadFamilyCatalogue(*this);
        if (!g_bCloseRequested) m_services->GetMorvenResources(*this, L"MORVEN");
        if (!g_bCloseRequested) m_services->GetFamilyUsbIds(*this);
        if (!g_bCloseRequested) m_services->StartupVersionCheck(*this);
    });
}

// Callers set g_strMode and b_flash beforehand. If the label is already flashing, the call does
// nothing: the old text goes on and g_strMode is not consumed.
void CArdelux40Dlg::CallTh_Flash() {
    if (m_flashThread.IsRunning()) return;
    WriteLog(L"CallTh_Flash() method start");
    m_flashThread.Start([this] { FlashThread(); });
}

// Shows the text for half a second, then blanks the label for half a second, until b_flash is
// cleared or the program closes.
void CArdelux40Dlg::FlashThread() {
    const std::wstring mode = g_strMode.Get();
    const std::wstring text = Text(mode == L"Detect" ? 152 : mode == L"Automatic" ? 189 : 167);
    // The mode is used up once the text is chosen, so a later flash does not inherit it. A caller
    // that needs "Detect" or "Automatic" again has to set it again.
    g_strMode = L"";
    Window status = GetDlgItem(kStatusLine);
    const auto stopped = [this] { return !b_flash || g_bCloseRequested; };
    while (!stopped()) {
        status.SetWindowText(text);
        status.UpdateWindow();
        SleepUnless(500, stopped);
        // The stop may have come during the sleep, so it is tested again before the window is
        // touched.
        if (stopped()) break;
        status.SetWindowText(L"");
        status.UpdateWindow();
        SleepUnless(500, stopped);
    }
    // On a stop by b_flash the label may still show the text, so it is blanked. On a close the
    // window is left alone.
    if (!g_bCloseRequested) status.SetWindowText(L"");
}

// Clears b_flash and waits at most one second, far longer than the steps of about 20 ms in which
// FlashThread notices it. When no flash is running, b_flash stays as it is.
void CArdelux40Dlg::CloseTh_Flash() {
    WriteLog(L"CloseTh_Flash() Start");
    if (m_flashThread.IsRunning()) {
        b_flash = false;
        m_flashThread.Wait(std::chrono::milliseconds(1000));
    }
    WriteLog(L"CloseTh_Flash() end");
}

void CArdelux40Dlg::StartPortCheckThread() {
    if (m_portCheckThread.IsRunning()) return;
    WriteLog(L"Worker thread created to check for available ports");
    m_portCheckThread.Start([this] { PortCheckThread(); });
}

// Locks the controls that could start other work while the ports are enumerated. Automatic and
// Manual are not in the list, because they depend on a detected equipment and not on this check.
void CArdelux40Dlg::PortCheckThread() {
    const int buttons[] = {kDetect, kRunQsxFile, kResourceUpdate, kAdvancedUtilities};
    m_portCombo.EnableWindow(false);
    DisableMenuBar();
    for (int id : buttons)
        GetDlgItem(id).EnableWindow(false);
    if (!g_bCloseRequested) m_services->EnumerateEquipmentPorts(*this);
    // On a close the controls stay disabled: the window is going away and must not be touched from
    // here any more.
    if (g_bCloseRequested) return;
    CloseTh_Flash();
    SetDlgItemText(kStatusLine, L"");
    m_portCombo.EnableWindow(true);
    EnableMenuBar();
    for (int id : buttons)
        GetDlgItem(id).EnableWindow(true);
}

// The reminder check runs on the same worker, only after a successful detection and only if no
// close was asked for meanwhile.
void CArdelux40Dlg::StartDetectionThread() {
    m_detectionThread.Start([this] {
        if (m_services->Call_DetectMethod(*this) && !g_bCloseRequested) m_services->CheckReminderFile(*this);
    });
}

void CArdelux40Dlg::StartVersionCheckThread() {
    m_versionCheckThread.Start([this] {
        // The mode is read when the worker gets to run, not when it is started, so "MENU" has to
        // stay in g_strMode until then.
        if (g_strMode.Get() == L"MENU")
            m_services->CheckSoftwareVersion(*this);
        else
            m_services->StartupVersionCheck(*this);
    });
}

// A second request while a mail is still being sent is ignored, not queued.
void CArdelux40Dlg::StartEmailLogThread() {
    if (m_emailThread.IsRunning()) return;
    WriteLog(L"Worker thread created to send the log file through e-mail");
    m_emailThread.Start([this] { m_services->SendLogByEmail(*this); });
}

void CArdelux40Dlg::StartStolenCheckThread() {
    m_stolenThread.Start([this] { m_services->StolenCheck(*this); });
}

void CArdelux40Dlg::StartAvailabilityCheckThread() {
    m_availabilityThread.Start([this] { m_services->AvailabilityCheck(*this); });
}

void CArdelux40Dlg::DisableModeButtons() {
    for (int id : {kAutomaticUpdate, kManualUpdate, kRunQsxFile, kResourceUpdate, kAdvancedUtilities})
        GetDlgItem(id).EnableWindow(false);
}

void CArdelux40Dlg::EnableModeButtons() {
    for (int id : {kAutomaticUpdate, kManualUpdate, kRunQsxFile, kResourceUpdate, kAdvancedUtilities})
        GetDlgItem(id).EnableWindow(true);
}

// Takes the window back to its state with no equipment. The record is cleared before PortCaption
// is called, since that reads the record and would otherwise still return "Ip Address:" for
// Ethernet equipment.
void CArdelux40Dlg::ClearEquipmentRecord() {
    GetDlgItem(kAutomaticUpdate).EnableWindow(false);
    GetDlgItem(kManualUpdate).EnableWindow(false);
    for (int id : {kModelValue, kVersionValue, kPortValue, kSerialValue})
        SetDlgItemText(id, L"");
    g_pXmlGlobalObj->ClearEquipmentRecord();
    // With nothing detected the port list shows "USB/RS232" again: the label names a port, not an address.
    SetDlgItemText(kPortCaption, PortCaption());
    m_services->CloseEthernetLink(*this);
    m_pleaseWait.SetWindowText(L"");
    m_pleaseWait.UpdateWindow();
}

void CArdelux40Dlg::ResetAndEnumeratePorts() {
    ClearEquipmentRecord();
    m_services->EnumerateEquipmentPorts(*this);
}

// A click is ignored while the detection worker runs. The firmware reminder after an Ethernet
// detection uses the same worker, so it blocks a new detection too.
void CArdelux40Dlg::OnDetect() {
    if (m_detectionThread.IsRunning()) return;
    const int selected = m_portCombo.GetCurSel();
    if (selected >= 0 && m_portCombo.GetLBText(selected) == L"Ethernet") {
        DetectOnEthernet();
        return;
    }
    // Only this entry sets the mode. With another port chosen and an empty mode, FlashThread shows
    // text 167 instead of 152.
    if (selected >= 0 && m_portCombo.GetLBText(selected) == L"USB/RS232") g_strMode = L"Detect";
    WriteLog(L"b_flash flag is set to true");
    b_flash = true;
    CallTh_Flash();
    StartDetectionThread();
}

// The dialog hands back its outcome in g_strMode and the equipment in the global record, so the
// record is read only after the dialog has closed.
void CArdelux40Dlg::DetectOnEthernet() {
    WriteLog(L"Invoking TELNET Dialog");
    m_services->RunEthernetDialog(*this);
    WriteLog(L"Exit TELNET Dialog ->" + g_strMode.Get());
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    if (g_strMode.Get() == L"SUCCESS") {
        SetDlgItemText(kPortCaption, L"Ip Address:");
        SetDlgItemText(kModelValue, record.E_Name);
        // The port follows the address in brackets, so port 23 shows as "(23)" behind it.
        SetDlgItemText(kPortValue, record.E_TelnetIP + L"(" + std::to_wstring(record.TelnetPort) + L")");
        SetDlgItemText(kVersionValue, record.E_Version);
        SetDlgItemText(kSerialValue, record.E_SerialNo);
        GetDlgItem(kAutomaticUpdate).EnableWindow(true);
        GetDlgItem(kManualUpdate).EnableWindow(true);
        // The server is asked off the ui thread, like after a serial detection.
        m_detectionThread.Start([this] { m_services->CheckFirmwareReminder(*this); });
        m_services->GetMorvenResources(*this, record.E_FamilyName);
        GetDlgItem(kResourceUpdate).EnableWindow(record.E_FamilyName != L"ORVEX BOX");
        LogEquipmentDetails();
    } else {
        // The reset happens only when the record holds no Ethernet address or port. After a failed
        // try with an earlier Ethernet equipment on record, that record stays, but both update
        // buttons are disabled all the same.
        if (record.E_TelnetIP.empty() && record.TelnetPort == -1) ResetAndEnumeratePorts();
        GetDlgItem(kResourceUpdate).EnableWindow(true);
        GetDlgItem(kAutomaticUpdate).EnableWindow(false);
        GetDlgItem(kManualUpdate).EnableWindow(false);
    }
    // Cleared on both paths, so that "SUCCESS" is not taken for a mode by the next reader of
    // g_strMode.
    g_strMode = L"";
}

// Asks in rounds until no mail is being sent. If one is, the first round ends by waiting for it,
// and the second asks about unsaved work again. The download question is not repeated once
// answered with yes, but a download that started during the wait is still asked about.
bool CArdelux40Dlg::MayEndProgram() {
    bool downloadGivenUp = false;
    for (;;) {
        if (!SettleUnsavedWork()) return false;
        if (g_bSoftwareDownloadRunning && !downloadGivenUp) {
            if (MessageBox(this, Text(427), Text(101), MB_YESNO | MB_ICONQUESTION) == IDNO) return false;
            WriteLog(L"Ardelux4 latest software download aborted");
            downloadGivenUp = true;
        }
        if (!m_emailThread.IsRunning()) return true;
        // Before the stop request, which would end it between its steps: the mail goes out and its box tells
        // how. What the user did meanwhile (another mail written, a window opened) is asked about again.
        m_emailThread.Join();
    }
}

// Nothing is stopped until the user has agreed, so a refusal leaves all workers running. The close
// flag is then set before any waiting, because the workers only end early once they see it.
void CArdelux40Dlg::OnClose() {
    if (!MayEndProgram()) return;
    WriteLog(L"<--------->EXITING ARDELUX<-------->");
    g_bCloseRequested = true;
    WriteLog(L"b_flash flag is set to false");
    b_flash = false;
    CloseTh_Flash();
    // One deadline is shared by all workers, so the waits together stay within kCloseBound. If the
    // first thread uses up 3 of 5 seconds, the others have 2 left between them.
    const auto deadline = std::chrono::steady_clock::now() + kCloseBound;
    for (WorkerThread* thread : Workers()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Past the deadline the remaining time is negative; it is raised to 0, so the thread is
        // only checked, not waited for.
        thread->Wait(std::max(left, std::chrono::milliseconds(0)));
    }
    // A thread still in an exchange ends at its next step and touches the window no more; the window goes now
    // and the program ends once that thread has, since it runs on this object and its services.
    ShowWindow(SW_HIDE);
    m_tray.reset();
    JoinWorkers();
    EndDialog(IDCANCEL);
}

// Both the bounded waits in OnClose and JoinWorkers go through this list. A new worker that uses
// this object has to be added here, with the array size raised, or the dialog could end while it
// still runs.
std::array<WorkerThread*, 8> CArdelux40Dlg::Workers() {
    return {&m_detectionThread, &m_availabilityThread, &m_emailThread,       &m_stolenThread,
            &m_portCheckThread, &m_catalogueThread,    &m_versionCheckThread, &m_flashThread};
}

// Waits without a time limit, unlike the loop in OnClose; threads that have already ended cost
// nothing.
void CArdelux40Dlg::JoinWorkers() {
    for (WorkerThread* thread : Workers())
        thread->Join();
}
