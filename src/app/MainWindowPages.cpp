// The mode buttons, the pages they switch to, the port list's first entries and the tooltips.
#include "app/Ardelux40Dlg.h"

#include "app/WindowPosition.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "ui/CommonDialogs.h"

#include <algorithm>

using namespace ax::ui;
using namespace main_ids;

namespace {
// PortAllowsUpdate compares the selected entry with this text. OnDetect and
// EnumerateEquipmentPorts spell out the same strings themselves, so a change to either constant
// has to be made there as well.
constexpr wchar_t kSearchAllPorts[] = L"USB/RS232";
constexpr wchar_t kEthernet[] = L"Ethernet";
} // namespace

// Lets only the four listed rates through; anything else becomes 115200. A recorded 19200 is kept,
// while 57600 or 0 gives 115200.
int SerialBaudRate(int recorded) {
    for (int rate : {9600, 19200, 115200, 230400})
        if (recorded == rate) return rate;
    return 115200;
}

// The titles given here are also the keys by which SwitchToPage and OnAdvancedUtilities find the
// pages, so both sides must use the same text. Automatic and Manual start disabled because nothing
// is detected yet.
void CArdelux40Dlg::CreatePages() {
    const std::pair<MainWindowPage*, const wchar_t*> pages[] = {{&m_automaticPage, L"Automatic"},
                                                             {&m_bootPage, L"Boot"},
                                                             {&m_manualPage, L"Manual"},
                                                             {&m_resourcePage, L"Resource"},
                                                             {&m_toolsPage, L"Advanced utilities"},
                                                             {&m_profilePage, L"Profile"}};
    for (auto [page, title] : pages)
        page->CreatePage(this, title);
    GetDlgItem(kAutomaticUpdate).EnableWindow(false);
    GetDlgItem(kManualUpdate).EnableWindow(false);
    m_portCombo.ResetContent();
    m_portCombo.AddString(kSearchAllPorts);
    m_portCombo.AddString(kEthernet);
    m_portCombo.SetCurSel(0);
    m_portCombo.Invalidate(true);
}

// Without a selection the update is refused silently. "USB/RS232" stands for a search over all
// ports, not for one port, so it is refused with a message. Any other entry passes, "Ethernet"
// included.
bool CArdelux40Dlg::PortAllowsUpdate() {
    const int selected = m_portCombo.GetCurSel();
    if (selected < 0) return false;
    if (m_portCombo.GetLBText(selected) == kSearchAllPorts) {
        MessageBox(this, Text(466), Text(99), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CArdelux40Dlg::ReopenSerialPort() {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    // Either an IP address or a port other than -1 marks equipment reached over Ethernet, which
    // needs no serial port.
    if (!record.E_TelnetIP.empty() || record.TelnetPort != -1) return;
    // The outcome is the page's to report: it tells the port's error when it uses it.
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    // The port has to be open before it can be set up, and it is purged last, once the line
    // settings hold.
    g_SerialPort.Open(record.E_ComPort, 0, 0, true);
    g_SerialPort.Setup(SerialBaudRate(record.BaudRate), 8, 0, 0);
    g_SerialPort.Purge();
}

// Checks the port choice and the detected family first, so a refusal leaves the serial port, the
// status label and the mode untouched.
void CArdelux40Dlg::OnAutomaticUpdate() {
    if (!PortAllowsUpdate()) return;
    if (g_pXmlGlobalObj->Equipment().E_FamilyName.empty()) {
        MessageBox(this, Text(142), Text(99), MB_OK | MB_ICONERROR);
        WriteLog(L"Wrong family ID found");
        return;
    }
    WriteLog(L"Automatic Update window invoked from main window");
    ReopenSerialPort();
    // The mode and b_flash must both be set before CallTh_Flash: FlashThread picks its text from
    // g_strMode as it starts, and ends at once while b_flash is false.
    g_strMode = L"Automatic";
    m_pleaseWait.SetWindowText(L"");
    WriteLog(L"b_flash flag is set to true");
    b_flash = true;
    CallTh_Flash();
    StartAvailabilityCheckThread();
}

// The stolen-equipment check runs on its own worker, so the Manual page opens without waiting for
// its answer.
void CArdelux40Dlg::OnManualUpdate() {
    if (!PortAllowsUpdate()) return;
    m_bManualMode = true;
    WriteLog(L"Manual Update window invoked from main window");
    ReopenSerialPort();
    StartStolenCheckThread();
    SwitchToPage(L"Manual");
}

void CArdelux40Dlg::OnRunQsxFile() {
    m_bManualMode = false;
    WriteLog(L"QSX file Update window invoked from main window");
    SwitchToPage(L"Profile");
}

void CArdelux40Dlg::OnResourceUpdate() {
    WriteLog(L"Resource Update window invoked from main window");
    SwitchToPage(L"Resource");
}

// Pages are looked up by window title, so the titles are first put back to the ones from
// CreatePages; a page whose title had changed would not be found. The position is saved while the
// window is still showing.
void CArdelux40Dlg::SwitchToPage(const std::wstring& title) {
    m_profilePage.SetWindowText(L"Profile");
    m_resourcePage.SetWindowText(L"Resource");
    m_manualPage.SetWindowText(L"Manual");
    m_automaticPage.SetWindowText(L"Automatic");
    SaveWindowPosition();
    ShowWindow(SW_HIDE);
    if (Window page = FindWindow(title)) ShowWindowNotified(page);
}

void CArdelux40Dlg::OnAdvancedUtilities() {
    SaveWindowPosition();
    ShowWindow(SW_HIDE);
    Window page = FindWindow(L"Advanced utilities");
    if (page) ShowWindowNotified(page);
}

// The leading :: selects the free function; without it the name would find this member, which
// takes no argument.
void CArdelux40Dlg::SaveWindowPosition() {
    ::SaveWindowPosition(*this);
}

void CArdelux40Dlg::RestoreWindowPosition() {
    MoveToSavedPosition(*this);
}

// OnLanguage calls this again, so a new control replaces the old one and no tips stay in the
// former language.
void CArdelux40Dlg::InitTooltips() {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    const std::pair<int, int> tips[] = {
        {kDetect, 407},         {kPortList, 408},          {kAutomaticUpdate, 456}, {kManualUpdate, 451},
        {kResourceUpdate, 452}, {kAdvancedUtilities, 453}, {kRunQsxFile, 464}};
    for (auto [id, text] : tips) {
        const std::wstring tip = Text(text);
        m_toolTips->AddTool(GetDlgItem(id), tip);
        GetDlgItem(id).SetTipText(tip);
    }
    m_toolTips->Activate(true);
}

// Entries have the form port(family), separated by commas. With "COM3(ABC),COM4(DEF)" and port
// "COM4", the first entry ends at 9 and does not match; the search goes on at 10, finds the
// bracket at 4 of "COM4(DEF)" and returns "DEF". An unknown port gives an empty string.
std::wstring CArdelux40Dlg::GetFamilyPort(const std::wstring& port) const {
    const std::wstring list = g_strPortList.Get();
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring entry = list.substr(start, end - start);
        // An empty entry ends the search, so entries behind a doubled comma are not reached.
        if (entry.empty()) break;
        const size_t paren = entry.find(L'(');
        if (entry.substr(0, paren) == port) {
            std::wstring family;
            // Without a bracket `paren` is npos, and substr would throw on a start past the end;
            // the minimum turns that into an empty family. All brackets are dropped, so "(A(1))"
            // gives "A1".
            for (wchar_t c : entry.substr(std::min(paren, entry.size())))
                if (c != L'(' && c != L')') family += c;
            return family;
        }
        start = end + 1;
    }
    return L"";
}
