/*
 * Runs the utilities window, a tabbed dialog with its own port list and menu that is entered from
 * the main window and left back to it. OnInitDialog binds controls and handlers once; OnShow
 * renews texts, menu labels, port list and tooltips at each show, so a change of language or
 * equipment is picked up. OnClose and SettleBeforeEnd both check the global busy flags and settle
 * modified plans through SettlePlans.
 */
#include "tools/ToolsHost.h"

#include "app/AboutBox.h"
#include "app/Ardelux40Dlg.h"
#include "app/PageRegistry.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "tools/CsvViewer.h"
#include "tools/HostControls.h"
#include "tools/TextEditor.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"

using namespace ax::ui;
using namespace host_ids;

namespace {

constexpr int kMenu = 356;
constexpr unsigned kGrey = RGB(235, 235, 235);

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Works by position on the first four entries of the window's bar; a window without a menu is left
// alone.
void SetMenuBarEntries(Window& window, unsigned state) {
    Menu* bar = window.GetMenu();
    if (!bar) return;
    for (int position = 0; position < 4; ++position)
        bar->EnableMenuItem(position, MF_BYPOSITION | state);
    window.SetMenu(bar);
}

// The labels here last only until SetUpMenu replaces them. It finds the popups by position,
// Utilities 0 and Help 1, so a new order here needs the same change there.
std::unique_ptr<Menu> HostMenu() {
    auto utilities = std::make_shared<Menu>();
    utilities->AppendMenu(MF_STRING, kCsvViewer, L"CSV Viewer");
    utilities->AppendMenu(MF_STRING, kTextEditor, L"Text Editor");
    utilities->AppendMenu(MF_STRING, kLog, L"Log");
    auto help = std::make_shared<Menu>();
    help->AppendMenu(MF_STRING, kManual, L"Manual");
    help->AppendMenu(MF_STRING, kAboutUs, L"About Us");
    auto bar = std::make_unique<Menu>();
    bar->AppendPopup(L"Utilities", utilities);
    bar->AppendPopup(L"Help", help);
    return bar;
}

} // namespace

void DisableMenuBar(Window& window) {
    SetMenuBarEntries(window, MF_GRAYED);
}

void EnableMenuBar(Window& window) {
    SetMenuBarEntries(window, MF_ENABLED);
}

QzToolsGui::QzToolsGui(CArdelux40Dlg& mainWindow)
    : Dialog(kTemplate), m_main(mainWindow), m_skin(*this, ax::app::SkinVariant::Full) {}

QzToolsGui::~QzToolsGui() {
    // The flag goes up before the join, which waits for the detection thread to finish; a
    // std::thread still joinable when destroyed would end the program.
    m_stopDetection = true;
    if (m_detectionThread.joinable()) m_detectionThread.join();
    m_flash.reset();
    g_ToolsPortCombo.Withdraw(m_portList);
}

bool QzToolsGui::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDC_QZTOOL");
    SubclassDlgItem(kTabs, m_tabs);
    SubclassDlgItem(kPortList, m_portList);
    SubclassDlgItem(kDetect, m_detect);
    SubclassDlgItem(kEquipment, m_equipment);
    SubclassDlgItem(kPortCaption, m_portCaption);
    g_ToolsPortCombo.Publish(std::make_shared<CComboBox>(m_portList));
    HandleCommand(kDetect, [this] { OnDetect(); });
    HandleCommand(kCsvViewer, [this] {
        CCSVEditor viewer(this);
        viewer.DoModal();
    });
    HandleCommand(kTextEditor, [this] { OpenTextEditor(L""); });
    HandleCommand(kLog, [this] { OpenTextEditor(g_strDataFolder.Get() + L"/Log/Day.log"); });
    HandleCommand(kManual, [this] { m_main.OnHelpManual(); });
    HandleCommand(kAboutUs, [this] { OnAbout(); });
    HandleNotify(kTabs, TCN_SELCHANGE, [this](const Notify&) { m_tabs.OnSelChange(); });
    // Hiding sends the same message with a zero wParam, which must not rebuild the window's
    // contents.
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        if (shown) OnShow(true);
        return LRESULT(0);
    });
    m_portCaption.SetTransparent();
    m_tabs.CreatePages(*this);
    for (int text : {190, 191, 193})
        m_tabs.InsertItem(m_tabs.GetItemCount(), Text(text));
    m_tabs.SetCurSel(kPlanEditorTab);
    m_equipment.SetFont(L"Arial", 12, 700);
    m_equipment.SetTextColor(RGB(0, 0, 255));
    m_equipment.SetTransparent();
    m_portCaption.SetFont(L"Arial", 12, 700);
    m_portCaption.SetTextColor(RGB(0, 0, 0));
    return true;
}

bool QzToolsGui::SettleBeforeEnd() {
    // A data logger or plan transfer under way cannot be broken off: the end waits for it, as this window's own
    // close does.
    if (g_bDataLoggerBusy || g_bPlanTransferBusy) {
        BringForward(*this);
        MessageBox(this, Text(345), Text(101), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!g_bPlanModified) return true;
    BringForward(*this);
    return SettlePlans();
}

bool QzToolsGui::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

// The position is stored whenever the pointer leaves the window, and OnShow moves the window back
// to it.
void QzToolsGui::OnMouseLeave() {
    SaveWindowPosition(*this);
}

void QzToolsGui::OnShow(bool shown) {
    MoveToSavedPosition(*this);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(503));
    SetUpMenu();
    ShowLanguageFiller();
    // Relabelling deletes the tabs and their selection with them, so the index is kept and set
    // again afterwards.
    const int selected = m_tabs.GetCurSel();
    m_tabs.DeleteAllItems();
    for (int text : {190, 191, 193})
        m_tabs.InsertItem(m_tabs.GetItemCount(), Text(text));
    m_tabs.SetCurSel(selected);
    // This equipment family starts on the terminal tab, whatever was selected; OnSelChange is
    // called directly, the same step the TCN_SELCHANGE notification takes.
    if (g_pXmlGlobalObj->Equipment().E_FamilyName == L"ORVEX BOX") {
        m_tabs.SetCurSel(kTerminalTab);
        m_tabs.OnSelChange();
    }
    m_portCaption.SetWindowText(Text(174));
    m_detect.SetWindowText(Text(175));
    RefreshPortList();
    CreateToolTips();
    m_tabs.LayOutPages();
}

// The menu is built at the first show and owned by m_menu, as the window gets only a plain
// pointer; later shows just relabel it.
void QzToolsGui::SetUpMenu() {
    if (!m_menu) m_menu = HostMenu();
    const std::pair<int, int> popups[] = {{0, 237}, {1, 98}};
    for (auto [position, text] : popups)
        m_menu->ModifyMenu(position, MF_BYPOSITION | MF_POPUP, -1, Text(text));
    const std::pair<int, std::wstring> entries[] = {
        {kCsvViewer, Text(238)}, {kTextEditor, Text(239)}, {kLog, L"Log"}, {kManual, Text(102)},
        {kAboutUs, Text(103)}};
    for (const auto& [id, text] : entries)
        m_menu->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, text);
    SetMenu(m_menu.get());
}

void QzToolsGui::ShowLanguageFiller() {
    // One grey strip fills the tab row; its shade follows the language.
    const std::pair<const wchar_t*, int> strips[] = {
        {L"Français", 421}, {L"Castellano", 420}, {L"Norsk", 422}, {L"Russian", 419}};
    const std::wstring language = g_pXmlGlobalObj->LanguageName();
    // Stays 399 for a language the table does not list; Norsk, for example, gives 422.
    int bitmap = 399;
    for (auto [name, strip] : strips)
        if (language == name) bitmap = strip;
    Item<Picture>(kTabRowFiller).SetBitmap(bitmap);
}

// Copies the entries of the published main port combo; with none published the list stays empty.
void QzToolsGui::RefreshPortList() {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    m_portList.ResetContent();
    const std::shared_ptr<CComboBox> mainPorts = g_PortCombo.Get();
    if (mainPorts)
        for (int i = 0; i < mainPorts->GetCount(); ++i)
            m_portList.AddString(mainPorts->GetLBText(i));
    if (record.E_Name.empty()) {
        m_portList.SetCurSel(mainPorts ? mainPorts->GetCurSel() : -1);
        if (const auto pleaseWait = g_PleaseWaitLabel.Get()) pleaseWait->SetWindowText(L"");
        m_equipment.SetWindowText(L"");
        return;
    }
    // A Telnet address outranks the serial port: with one set the entry "Ethernet" is sought,
    // without one E_ComPort, say COM3. When no entry matches, nothing is selected here.
    const std::wstring wanted = record.E_TelnetIP.empty() ? record.E_ComPort : L"Ethernet";
    for (int i = 0; i < m_portList.GetCount(); ++i)
        if (m_portList.GetLBText(i) == wanted) m_portList.SetCurSel(i);
    m_equipment.SetWindowText(record.E_Name);
}

void QzToolsGui::CreateToolTips() {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    for (auto [id, text] : {std::pair{kDetect, 407}, std::pair{kPortList, 408}}) {
        const std::wstring tip = Text(text);
        m_toolTips->AddTool(GetDlgItem(id), tip);
        GetDlgItem(id).SetTipText(tip);
    }
    m_toolTips->Activate(true);
}

void QzToolsGui::OnAbout() {
    ax::app::CAbout about;
    about.DoModal();
}

// The editor belongs to this window and holds it while it runs, so that the window opens no second one meanwhile.
void QzToolsGui::OpenTextEditor(const std::wstring& file) {
    CTextEditor editor(this, file);
    editor.DoModal();
}

void QzToolsGui::OnClose() {
    // The main window is closed too: its WM_CLOSE is posted, not sent, so EndDialog runs here
    // before that message is handled.
    if (m_closeRequest) {
        MessageBox(this, Text(95), L"KORVAN", MB_OK | MB_ICONINFORMATION);
        if (g_SerialPort.IsOpen()) g_SerialPort.Close();
        WriteLog(L"Advanced utilities exited");
        m_main.PostMessage(WM_CLOSE);
        EndDialog(IDOK);
        return;
    }
    // A busy terminal refuses this close but has the detection thread stopped, so the user must
    // close again.
    if (g_bTerminalBusy) {
        MessageBox(this, Text(276), Text(99), MB_OK | MB_ICONERROR);
        StopDetectionThread();
        return;
    }
    if (g_bDataLoggerBusy || g_bPlanTransferBusy) return;
    if (SettlePlans()) Leave();
}

// True lets the window go. Yes calls the close off and leaves the flag set; any other answer
// clears it, so the changes are not asked about again.
bool QzToolsGui::SettlePlans() {
    if (!g_bPlanModified) return true;
    if (MessageBox(this, Text(109), Text(101), MB_YESNO | MB_ICONQUESTION) == IDYES) return false;
    g_bPlanModified = false;
    return true;
}

// The emptied port list and the title kHiddenTitle, under which the page is registered, last until
// OnShow sets both again.
void QzToolsGui::Leave() {
    m_portList.ResetContent();
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    WriteLog(L"Advanced utilities exited");
    m_tabs.Page(kDataLoggerTab).PostMessage(kHostLeft);
    SetWindowText(kHiddenTitle);
    ReturnToMainWindow(*this);
}

// The host keeps a reference to the main window, so a parent of another type yields nullptr, as
// does a failed Create.
void RegisterToolsHost() {
    RegisterPage(QzToolsGui::kHiddenTitle, [](Window* parent) -> std::unique_ptr<Dialog> {
        auto* mainWindow = dynamic_cast<CArdelux40Dlg*>(parent);
        if (!mainWindow) return nullptr;
        auto host = std::make_unique<QzToolsGui>(*mainWindow);
        if (!host->Create(0, parent)) return nullptr;
        return host;
    });
}
