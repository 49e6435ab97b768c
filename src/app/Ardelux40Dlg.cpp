/*
 * Builds the main window at start-up, routes its commands, and keeps its labels matched to the
 * recorded equipment. OnInitDialog attaches the controls and handlers first, then checks the
 * folders, and leaves the language-dependent rest to a step run under the splash, which ends in
 * InitMainWindow. From then on messages drive the window: BindHandlers ties ids to methods, and a
 * show event refills the labels from the equipment record. Settings, texts and that record all
 * come from g_pXmlGlobalObj, which has to exist before the dialog runs.
 */
#include "app/Ardelux40Dlg.h"

#include "app/AboutBox.h"
#include "app/MenuResources.h"
#include "app/Splash.h"
#include "app/StartUp.h"
#include "app/WindowPosition.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/LogRotation.h"
#include "foundation/Settings.h"
#include "foundation/WinVersion.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

#include <cstdlib>

using namespace ax::ui;
using namespace main_ids;

namespace {
constexpr wchar_t kTemplateName[] = L"IDD_ARDELUX4_MAIN";

// std::_Exit runs no destructors and no atexit handlers, so the worker threads are not joined on
// this way out and nothing buffered is sure to be written.
void EndAtOnce(int code) {
    std::_Exit(code);
}
// One pointer for the whole process, not one per window: a replacement stays in force until
// SetProcessEnd is called again.
void (*g_endProcess)(int) = EndAtOnce;
} // namespace

void EndProcess(int code) {
    g_endProcess(code);
}

CArdelux40Dlg::CArdelux40Dlg(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, ax::app::SkinVariant::Full) {}

CArdelux40Dlg::~CArdelux40Dlg() {
    // The workers run on this object and its services: none may outlive it.
    JoinWorkers();
    // The destructor's body runs before the members are destroyed, so the shared handles are taken
    // back while both controls still exist.
    g_PortCombo.Withdraw(m_portCombo);
    g_PleaseWaitLabel.Withdraw(m_pleaseWait);
}

// Null selects m_noServices, so m_services is never null and callers use it without a test. The
// window does not own the object it is given, which must outlive its use here.
void CArdelux40Dlg::SetServices(MainWindowServices* services) {
    m_services = services ? services : &m_noServices;
}

void CArdelux40Dlg::SetProcessEnd(void (*end)(int)) {
    g_endProcess = end ? end : EndAtOnce;
}

std::wstring CArdelux40Dlg::Text(int n) const {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

bool CArdelux40Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SubclassDlgItem(kPortList, m_portCombo);
    SubclassDlgItem(kPleaseWait, m_pleaseWait);
    const int flatButtons[] = {kAutomaticUpdate, kManualUpdate,      kRunQsxFile,
                               kResourceUpdate,  kAdvancedUtilities, kDetect};
    // The position in flatButtons is the index in m_flatButtons, which has six places; a further
    // id needs a larger array in the header too.
    for (std::size_t i = 0; i < std::size(flatButtons); ++i)
        SubclassDlgItem(flatButtons[i], m_flatButtons[i]);
    // Each shared pointer owns a copy of the control object, so a holder can keep it without
    // depending on the lifetime of the member.
    g_PortCombo.Publish(std::make_shared<CComboBox>(m_portCombo));
    g_PleaseWaitLabel.Publish(std::make_shared<CxStatic>(m_pleaseWait));
    BindHandlers();
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(kTemplateName), *this, kTemplate, 96.0);
    }
    if (!InitFolders()) {
        // No language is loaded yet, so the box cannot use the language table.
        MessageBox(this, kFolderErrorText, L"KORVAN", MB_OK | MB_ICONERROR);
        // Leaves before the splash, the language and the worker threads, so none of the later
        // set-up runs without its folders.
        EndDialog(IDCANCEL);
        return true;
    }
    GetWindowsName();
    ShowWindow(SW_HIDE);
    // The steps after the splash run, in their order, while it is on screen, so that the main window is ready
    // when the splash's two seconds end; a splash closed before they began runs them after.
    bool finished = false;
    // Captures "finished" by reference. The splash that receives this lambda goes out of scope at
    // the end of its own block, before "finished" does.
    auto finishStart = [this, &finished] {
        finished = true;
        // Comes before the start banner below, so the banner is written after the rotation and not
        // before it.
        RotateDailyLog();

        std::wstring language = g_pXmlGlobalObj->GetClientValue(L"Others", L"Language");
        if (language.empty()) {
            language = L"English";
            // SetClientValue takes the value second and the key last, while GetClientValue takes
            // the key second. Storing the default here keeps the settings in agreement with the
            // language loaded next.
            g_pXmlGlobalObj->SetClientValue(L"Others", language, L"Language");
        }
        g_pXmlGlobalObj->LoadLanguage(language);
        WriteLog(StartBanner(GetWindowsProductName()));

        // System menu, icons and background, by the rules every skinned window follows.
        m_skin.SetUp(kTemplate, kTemplateName);
        m_detectionThread.Forget();

        // Written only when it differs, so a start with an unchanged version does not touch the
        // setting.
        if (g_pXmlGlobalObj->GetClientValue(L"Others", L"Version") != kProgramVersion)
            g_pXmlGlobalObj->SetClientValue(L"Others", kProgramVersion, L"Version");
        InitMainWindow();
        // An empty "FtpMode" is filled in place; a missing one is appended (never a second element).
        g_pXmlGlobalObj->FillClientValue(L"Others", L"FtpMode", L"Active");
    };
    {
        ax::app::Splash1 splash(this);
        splash.RunWhileShown(finishStart);
        splash.DoModal();
    }
    if (!finished) finishStart();
    // Hidden 100 ms after the window first shows, which is after the splash.
    if (g_bStartHidden) {
        // One request hides the window once: the flag is used up here, and OnTimer kills the timer
        // at its first tick.
        g_bStartHidden = false;
        SetTimer(kHideTimer, 100);
    }
    return true;
}

// Expects the language to be loaded already. The catalogue worker starts first and runs alongside
// the remaining steps, so none of them may assume that the catalogue has arrived.
void CArdelux40Dlg::InitMainWindow() {
    StartCatalogueThread();
    LoadTimeouts();
    LoadResourceDefaults();
    m_services->CreateDataFolders(*this);
    InitLabelStyles();
    CreateTrayIcon();
    ApplyMenuLanguage();
    CreatePages();
    LoadLogo();
    WriteLog(L"b_flash flag is set to true");
    // Set before CallTh_Flash, so that a thread started there finds the flag true from its first
    // look.
    b_flash = true;
    CallTh_Flash();
    StartPortCheckThread();
    InitTooltips();
    ApplyControlTexts();
    UpdateOptionsChecks();
}

void CArdelux40Dlg::InitLabelStyles() {
    for (int id : {kTitle, kDetailsCaption, kDetectionCaption}) {
        Label label = Item<Label>(id);
        label.SetTransparent();
        label.SetTextColor(RGB(0, 51, 102));
        // In the Windows font convention a negative height is the character height without
        // internal leading: at 96 dpi, -20 is 15 points (20 * 72 / 96) and -13 is just under 10.
        label.SetFont(L"Tahoma", id == kTitle ? -20 : -13, 700);
    }
    for (int id : {kModelCaption, kSerialCaption, kVersionCaption, kPortCaption, kSelectPortCaption}) {
        Label label = Item<Label>(id);
        label.SetTransparent();
        label.SetTextColor(RGB(0, 0, 0));
    }
    for (int id : {kModelValue, kSerialValue, kVersionValue, kPortValue}) {
        Label label = Item<Label>(id);
        label.SetTransparent();
        label.SetTextColor(RGB(0, 0, 160));
    }
    Label status = Item<Label>(kStatusLine);
    status.SetTransparent();
    status.SetTextColor(RGB(0, 0, 255));
    m_pleaseWait.SetTransparent();
    m_pleaseWait.SetTextColor(RGB(160, 0, 0));
}

void CArdelux40Dlg::OnSysCommand(unsigned id, LPARAM lParam) {
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing. An id of 16 (0x10) passes unchanged while 17 would fold onto it, so the program's
    // own entries need multiples of 16.
    if ((id & 0xFFF0) == menu_ids::kSysAbout) {
        OnAboutUs();
        return;
    }
    Dialog::OnSysCommand(id, lParam);
}

void CArdelux40Dlg::OnAboutUs() {
    ax::app::CAbout about(this);
    about.DoModal();
}

bool CArdelux40Dlg::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

// The argument is not looked at, so hiding the window refreshes the labels just as showing it
// does. A saved position is restored before they are filled.
void CArdelux40Dlg::OnShowWindow(bool) {
    if (!g_strWindowPos.IsEmpty()) RestoreWindowPosition();
    // A copy taken once, so that all the labels below describe the same equipment even if a worker
    // changes the record meanwhile.
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    SetDlgItemText(kPortCaption, PortCaption());
    if (!record.E_Name.empty()) {
        // Ethernet needs both an address and a port other than -1; with one missing, the serial
        // branch is taken. Port 23 is shown as the address followed by "(23)", and the last list
        // entry is selected as the Ethernet one.
        if (!record.E_TelnetIP.empty() && record.TelnetPort != -1) {
            SetDlgItemText(kPortValue, record.E_TelnetIP + L"(" + std::to_wstring(record.TelnetPort) + L")");
            m_portCombo.SetCurSel(m_portCombo.GetCount() - 1);
        } else {
            // The last matching entry wins. With no match the list keeps its selection, while the
            // label still shows the recorded port.
            int last = -1;
            for (int i = 0; i < m_portCombo.GetCount(); ++i)
                if (m_portCombo.GetLBText(i) == record.E_ComPort) last = i;
            if (last >= 0) m_portCombo.SetCurSel(last);
            SetDlgItemText(kPortValue, record.E_ComPort);
        }
        GetDlgItem(kAutomaticUpdate).EnableWindow(true);
        GetDlgItem(kManualUpdate).EnableWindow(true);
        SetDlgItemText(kVersionValue, record.E_Version);
        SetDlgItemText(kSerialValue, record.E_SerialNo);
        SetDlgItemText(kModelValue, record.E_Name);
        SetDlgItemText(kStatusLine, L"");
        GetDlgItem(kResourceUpdate).EnableWindow(record.E_FamilyName != L"ORVEX BOX");
    } else {
        for (int id : {kModelValue, kPortValue, kVersionValue, kSerialValue})
            SetDlgItemText(id, L"");
        GetDlgItem(kAutomaticUpdate).EnableWindow(false);
        GetDlgItem(kManualUpdate).EnableWindow(false);
        m_portCombo.SetCurSel(0);
    }
    // The equipment is forgotten at once; the ports are listed again behind the window, which is on screen
    // meanwhile, as at start-up.
    if (g_bRedetectOnShow) {
        // Cleared before the port check starts, so another show event does not start a second one.
        g_bRedetectOnShow = false;
        ClearEquipmentRecord();
        StartPortCheckThread();
    }
}

void CArdelux40Dlg::OnTimer(int id) {
    if (id == kHideTimer) {
        HideIntoTray();
        KillTimer(kHideTimer);
    } else if (id == kSoftwareUpdateTimer) {
        // Killed before the call: were the update window to run its own message loop, further
        // ticks would arrive there and open it again.
        KillTimer(kSoftwareUpdateTimer);
        m_services->OpenSoftwareUpdate(*this, LatestSoftwareReply.Get());
    }
}

bool CArdelux40Dlg::PreTranslateMessage(Message& msg) {
    // The tooltip control sees mouse moves before they are dispatched. It is null until
    // InitTooltips has run, hence the test; the base class gets the message in either case.
    if (msg.message == WM_MOUSEMOVE && m_toolTips) m_toolTips->RelayEvent(msg);
    return Dialog::PreTranslateMessage(msg);
}

// Called once from OnInitDialog, after the controls are attached. The lambdas hold a bare "this",
// so they are valid only as long as the window object.
void CArdelux40Dlg::BindHandlers() {
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShowWindow(shown != 0);
        return LRESULT(0);
    });
    HandleMessage(kTrayMessage, [this](WPARAM w, LPARAM l) { return OnTrayNotify(w, l); });
    HandleMessage(WM_SIZE, [this](WPARAM type, LPARAM) {
        if (type == SIZE_MINIMIZED) HideIntoTray();
        return LRESULT(0);
    });
    HandleCommand(kAutomaticUpdate, [this] { OnAutomaticUpdate(); });
    HandleCommand(kManualUpdate, [this] { OnManualUpdate(); });
    HandleCommand(kRunQsxFile, [this] { OnRunQsxFile(); });
    HandleCommand(kResourceUpdate, [this] { OnResourceUpdate(); });
    HandleCommand(kAdvancedUtilities, [this] { OnAdvancedUtilities(); });
    HandleCommand(kDetect, [this] { OnDetect(); });
    for (int k = 0; k < menu_ids::kLanguageSlots; ++k)
        HandleCommand(menu_ids::kFirstLanguage + k, [this, k] { OnLanguage(k); });
    HandleCommand(menu_ids::kStartAtStartup, [this] { OnStartAtStartup(); });
    HandleCommand(menu_ids::kServiceLogin, [this] { OnServiceUserLogin(); });
    HandleCommand(menu_ids::kCheckSoftwareUpdates, [this] {
        m_versionCheckThread.Forget();
        // Stored before the thread starts, so the worker cannot read the mode left by an earlier
        // check.
        g_strMode = L"MENU";
        StartVersionCheckThread();
    });
    HandleCommand(menu_ids::kFtpPassiveMode, [this] { OnFtpPassiveMode(); });
    HandleCommand(menu_ids::kEmailLog, [this] { OnEmailLog(); });
    HandleCommand(menu_ids::kManual, [this] { OnHelpManual(); });
    HandleCommand(menu_ids::kAboutUs, [this] { OnAboutUs(); });
    HandleCommand(menu_ids::kTrayHelp, [this] { OnHelpManual(); });
    HandleCommand(menu_ids::kTrayNews, [this] { OnNews(); });
    HandleCommand(menu_ids::kLogOn, [this] { OnLogOn(); });
    HandleCommand(menu_ids::kLogOff, [this] { OnLogOff(); });
    HandleCommand(menu_ids::kLogOpen, [this] { OnLogOpen(); });
    HandleCommand(menu_ids::kTrayExit, [this] { OnTrayExit(); });
}
