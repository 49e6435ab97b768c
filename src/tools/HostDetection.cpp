// The Advanced utilities window's own detection: on every port, on the chosen one or over Ethernet, with the
// main window's identification steps, a boot-mode equipment counted as a failure, and the server's firmware
// reminder after a serial detection.
#include "app/Ardelux40Dlg.h"
#include "app/EquipmentIdentification.h"
#include "app/TelnetDlg.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/TelnetSocket.h"
#include "server/Servlets.h"
#include "tools/HostControls.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"

#include <chrono>

using namespace ax::ui;

namespace {

// Compared with the port list's entries to choose the kind of detection, so both words must match
// the list's text exactly.
constexpr wchar_t kSearchAllPorts[] = L"USB/RS232";
constexpr wchar_t kEthernet[] = L"Ethernet";
// How long a new detection waits for the one it replaces to see its stop request.
std::chrono::milliseconds s_detectionEndBound = std::chrono::seconds(60);

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Case counts: "ServerError" does not contain "error", which CheckReminder relies on to tell the
// two replies apart.
bool Contains(const std::wstring& text, const wchar_t* word) {
    return text.find(word) != std::wstring::npos;
}

// A main window object without a window that lends its operations, with the real window's services.
class BorrowedMainWindow : public CArdelux40Dlg {
public:
    // Only a pointer to the services is passed on, so the real window must outlive this object.
    explicit BorrowedMainWindow(CArdelux40Dlg& window) { SetServices(&window.Services()); }
};

} // namespace

void QzToolsGui::ShowError(int text) {
    MessageBox(this, Text(text), Text(99), MB_OK | MB_ICONERROR);
}

bool QzToolsGui::DetectionStopped() const {
    // The first flag ends one detection and is reset for the next; the second is the program's
    // close request, which is not reset here.
    return m_stopDetection || g_bCloseRequested;
}

void QzToolsGui::OnDetect() {
    if (g_bTerminalBusy) {
        ShowError(276);
        return;
    }
    WriteLog(L"Detection of models started");
    const int selected = m_portList.GetCurSel();
    const std::wstring entry = selected >= 0 ? m_portList.GetLBText(selected) : L"";
    // Ethernet is handled right here by the connection dialog, without the detection thread.
    if (entry == kEthernet) {
        TelnetDlg connect;
        connect.DoModal();
        if (g_strMode.Get() == L"SUCCESS") {
            BorrowedMainWindow borrowed(m_main);
            m_main.Services().GetMorvenResources(borrowed, g_pXmlGlobalObj->Equipment().E_FamilyName);
        }
        // The outcome word has been read; left behind it would read as a message for the log e-mail.
        g_strMode = L"";
        return;
    }
    if (entry == kSearchAllPorts) g_strMode = kSearchAllPorts;
    StartDetectionThread();
}

void QzToolsGui::StartDetectionThread() {
    // A thread that has finished stays joinable until joined, and assigning over a joinable
    // std::thread ends the program. So an earlier run is always joined first, even one that ended
    // long ago.
    if (m_detectionThread.joinable()) {
        StopDetectionThread();
        // The old thread works on this window's controls and may need its messages handled, so the
        // wait pumps them instead of blocking in join. If the time runs out, the old thread is
        // kept and no new one starts.
        if (!WaitPumping([this] { return !m_detecting; }, s_detectionEndBound)) {
            WriteLog(L"The previous detection has not ended; the new one was not started");
            ShowError(609);
            return;
        }
        m_detectionThread.join();
    }
    // A blinker left from a replaced detection goes on; a second one would write to the same
    // label.
    if (!m_flash) {
        m_flash = std::make_unique<Blinker>();
        m_flash->Start(m_equipment, Text(167));
    }
    // Both flags are set before the thread exists: it must not see the old stop request, and a
    // stop asked for right after the start must find m_detecting set.
    m_stopDetection = false;
    m_detecting = true;
    m_detectionThread = std::thread([this] {
        DetectionThread();
        m_detecting = false;
    });
}

void QzToolsGui::SetDetectionEndBound(std::chrono::milliseconds bound) {
    // The bound is shared by all windows of this class.
    s_detectionEndBound = bound;
}

void QzToolsGui::StopDetectionThread() {
    // Only asks for the stop and returns at once; the thread notices at its next DetectionStopped
    // test. With no detection running the request is ignored.
    if (m_detecting) m_stopDetection = true;
}

void QzToolsGui::StopFlashThread() {
    if (!m_flash) return;
    m_flash->Stop();
    // Destroying the blinker waits for its thread, so the label text written next stays.
    m_flash.reset();
}

// Runs on the detection thread. The server is asked about firmware only after an equipment was
// found and no stop was requested.
void QzToolsGui::DetectionThread() {
    m_closeRequest = false;
    if (RunDetection() && !DetectionStopped()) CheckReminder();
    // Posted rather than sent, so this thread can end without waiting for the window to handle the
    // close.
    if (m_closeRequest) PostMessage(WM_CLOSE);
}

bool QzToolsGui::RunDetection() {
    const int selected = m_portList.GetCurSel();
    const std::wstring entry = selected >= 0 ? m_portList.GetLBText(selected) : L"";
    // The window takes no input until the detection is over; both branches below come back to the
    // line that enables it again.
    EnableWindow(false);
    // Any earlier Ethernet connection is dropped, and its address and port are wiped from the
    // record, before a serial equipment is looked for.
    g_TelnetSocket.Close();
    g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) {
        r.E_TelnetIP.clear();
        r.TelnetPort = -1;
    });
    bool found = false;
    if (!DetectionStopped()) {
        if (entry == kSearchAllPorts) {
            ClearEquipmentAndListPorts();
            WriteLog(L"Detection of models started");
            found = Detection_Process();
        } else {
            found = CommonEquipment_Detection(entry);
        }
    }
    EnableWindow(true);
    // The blinker must be gone before the name is written, or it could overwrite it.
    StopFlashThread();
    if (DetectionStopped()) return false;
    g_strMode = L"";
    // A failed detection empties the label, which still holds the blinking text's place.
    m_equipment.SetWindowText(found ? g_pXmlGlobalObj->Equipment().E_Name : L"");
    return found;
}

void QzToolsGui::ClearEquipmentAndListPorts() {
    g_pXmlGlobalObj->ClearEquipmentRecord();
    // The label may not exist, hence the test.
    if (const auto pleaseWait = g_PleaseWaitLabel.Get()) {
        pleaseWait->SetWindowText(L"");
        pleaseWait->UpdateWindow();
    }
    BorrowedMainWindow borrowed(m_main);
    m_main.Services().EnumerateEquipmentPorts(borrowed);
}

bool QzToolsGui::Detection_Process() {
    WriteLog(L"Detection_Process method start");
    m_portList.ResetContent();
    {
        BorrowedMainWindow borrowed(m_main);
        m_main.Services().EnumerateEquipmentPorts(borrowed);
    }
    if (DetectionStopped()) return false;
    // "USB/RS232" and "Ethernet" only: no port answered.
    if (m_portList.GetCount() <= 2) {
        WriteLog(L"No KORVAN equipment connected to the PC");
        MessageBox(this, Text(69) + L"\n" + Text(76), Text(101), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // More than two entries means index 1 exists. That one port is tried, and it is selected in
    // the list only if an equipment was identified on it.
    const bool found = CommonEquipment_Detection(m_portList.GetLBText(1));
    if (found) m_portList.SetCurSel(1);
    WriteLog(L"Detection_Process method end");
    return found;
}

// Identifies the equipment on one port step by step: port type, subfamily for RS232 only, family
// record, then details. A stop request is tested between the steps, so it takes effect when the
// current step returns.
bool QzToolsGui::CommonEquipment_Detection(const std::wstring& port) {
    WriteLog(L"CommonEquipment_Detection start");
    BorrowedMainWindow borrowed(m_main);
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    const std::wstring kind = borrowed.GetFamilyPort(port);
    WriteLog(L"Port : " + port + L" Type : " + kind);
    // Stays empty for port types other than RS232, and the family is then looked up by type alone.
    std::wstring subfamily;
    if (kind == L"RS232") {
        if (DetectionStopped()) return false;
        subfamily = QuerySubFamilyNameOnce();
        if (subfamily == L"ERR") {
            WriteLog(L"Error in geting subfamily name");
            ShowError(357);
            ClearEquipmentAndListPorts();
            return false;
        }
    }
    if (DetectionStopped()) return false;
    const FamilyRecord family = FindFamilyRecord(kind, subfamily);
    if (DetectionStopped()) return false;
    // The flag holds 9 only during the read and is put back before the result is examined, so no
    // return path can leave it set.
    CArdelux40Dlg::CommonFlag = 9;
    const std::optional<int> result = ReadFamilyDetails(borrowed, port, family);
    CArdelux40Dlg::CommonFlag = 0;
    // No result at all ends the detection without an error box and without clearing the record.
    if (!result) {
        WriteLog(L"-------CommonEquipment_Detection() end ----------");
        return false;
    }
    switch (*result) {
    case kDetailsRead:
        WriteLog(L"-------CommonEquipment_Detection() end 1----------");
        return true;
    case kDetailsBootMode:
    case kDetailsFailed:
        // Boot mode and a failed read differ only in the message; both wipe the record and list
        // the ports again.
        ShowError(*result == kDetailsBootMode ? 365 : 357);
        ClearEquipmentAndListPorts();
        WriteLog(L"--------CommonEquipment_Detection() end 0----------");
        return false;
    default:
        WriteLog(L"---------CommonEquipment_Detection() end else---------");
        return false;
    }
}

// Sorts the server's reply by the words it contains; the first match wins, so the order of the
// tests matters.
void QzToolsGui::CheckReminder() {
    const std::wstring reply = CheckWrongFamilyId();
    if (reply == L"WRONG_FAMILYID") return;
    const auto showStatus = [this](int text) {
        m_equipment.SetWindowText(Text(text));
        if (const auto pleaseWait = g_PleaseWaitLabel.Get()) pleaseWait->SetWindowText(Text(text));
    };
    if (Contains(reply, L"AVAILABLE") && reply != L"FIRMWARE_UPTODATE") {
        WriteLog(L"Latest version found for the equipment while checking for Reminder");
        showStatus(163);
    } else if (Contains(reply, L"FIRMWARE_UPTODATE")) {
        showStatus(30);
        WriteLog(L"Server reports your equipment is up-to date");
    } else if (Contains(reply, L"STOLEN_USER")) {
        // Only noted here; DetectionThread posts the close as its last step.
        m_closeRequest = true;
    } else if (Contains(reply, L"ServerError")) {
        WriteLog(L"Internet down or Server unavailable");
    } else if (Contains(reply, L"error")) {
        WriteLog(L"Problem in retrieving details from the Server");
    } else {
        // An unknown or empty reply is logged like an unreachable server, and the labels stay as
        // they are.
        WriteLog(L"Internet down or Server unavailable");
    }
}
