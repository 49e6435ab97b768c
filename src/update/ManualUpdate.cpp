#include "update/ManualUpdate.h"

#include "app/FamilyCatalogue.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/WinVersion.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Reminder.h"
#include "ui/CommonDialogs.h"
#include "update/FirmwarePicker.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fstream>

using namespace ax::ui;

namespace ax::update {

namespace {
enum : int {
    kBrowse = 1000,
    kRunQsx = 1001,
    kTitle = 1008,
    kProgressCaption = 1009,
    kStatusCaption = 1011,
    kFileName = 1020,
    kBar = 1021,
    kIniCaption = 1024,
    kUpdate = 1055,
    kExit = 1056,
    kAutomatic = 1063,
    kHome = 1064,
    kResource = 1065,
    kTools = 1071,
    kLineText = 1088,
    kStatus = 1274,
    kModelCaption = 3949,
    kModel = 3950,
    kDownload = 4032,
};
constexpr int kAboutCommand = 16;

std::wstring Upper(const std::wstring& text) {
    std::wstring upper;
    for (wchar_t c : text)
        upper += static_cast<wchar_t>(std::towupper(c));
    return upper;
}
} // namespace

ManualIniCheck ReadManualIni(std::istream& ini, const std::wstring& equipmentName) {
    ManualIniCheck check;
    bool versionPending = true;
    for (std::string bytes; std::getline(ini, bytes);) {
        const std::wstring line = Upper(ax::AnsiToWide(bytes));
        const size_t id = line.find(L"ID=");
        const size_t name = line.find(L"NAME=");
        if (check.matched && id != std::wstring::npos) {
            std::wstring value = line;
            for (size_t at; (at = value.find(L"ID=")) != std::wstring::npos;)
                value.erase(at, 3);
            check.iniId = value;
            break;
        }
        if (versionPending && id != std::wstring::npos) {
            std::wstring rest = line.size() > 4 ? line.substr(4) : L"";
            for (size_t k = 0; k < rest.size(); ++k)
                if (rest[k] >= L'1' && rest[k] <= L'9') {
                    rest = rest.substr(k, k + 4);
                    break;
                }
            check.version = rest;
            WriteLog(L"Version in INI File :" + check.version);
            versionPending = false;
        }
        if (name != std::wstring::npos) {
            const std::wstring value = line.size() > 5 ? line.substr(5) : L"";
            WriteLog(L"EqName in INI File : " + value + L"\nXml_GlobalObj->E_Name : " + equipmentName);
            if (ax::EqualsNoCase(value, equipmentName)) {
                WriteLog(L"Both INI Eqname and Detected Eqname is same");
                check.matched = true;
            }
        }
    }
    return check;
}

Manual_Update::Manual_Update(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::Full),
      m_availability({*this, kManualTitle, L"Automatic Update invoked from Manual Update", kStatus, kExit,
                      [this](bool enable) {
                          EnableManualPage(enable);
                          GetDlgItem(kExit).EnableWindow(enable);
                          GetDlgItem(kUpdate).EnableWindow(false);
                      }}) {}

Manual_Update::~Manual_Update() {
    m_availability.Stop();
    m_worker.Join();
    UnbindEngineControls(qsx::UpdatePage::Manual);
}

bool Manual_Update::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_MANUAL");
    BindEngineControls(qsx::UpdatePage::Manual, *this, kBar, kLineText, kStatus);
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return LRESULT(0);
    });
    HandleMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        SaveWindowPosition(*this);
        return LRESULT(0);
    });
    HandleCommand(kBrowse, [this] { OnBrowse(); });
    HandleCommand(kDownload, [this] { OnDownload(); });
    HandleCommand(kUpdate, [this] { OnUpdate(); });
    HandleCommand(kAutomatic, [this] { m_availability.Start(); });
    HandleCommand(kExit, [this] { LeaveManualPage(); });
    HandleCommand(kHome, [this] { Go(kMainTitle); });
    HandleCommand(kRunQsx, [this] { Go(kProfileTitle); });
    HandleCommand(kResource, [this] {
        WriteLog(L"Resource Update invoked from Manual Update");
        Go(kResourceTitle);
    });
    HandleCommand(kTools, [this] {
        LogToolsStarted();
        Go(kToolsTitle);
    });
    ApplyStylesAndTexts();
    GetDlgItem(kUpdate).EnableWindow(false);
    m_returnToMain = false;
    GetDlgItem(kDownload).ShowWindow(WinVersionInfo().GetVersionCode() == 200 ? SW_SHOW : SW_HIDE);
    return true;
}

void Manual_Update::OnSysCommand(unsigned id, LPARAM lParam) {
    if ((id & 0xFFF0) == kAboutCommand) return;
    Dialog::OnSysCommand(id, lParam);
}

bool Manual_Update::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void Manual_Update::Go(const std::wstring& target) {
    Navigate(*this, kManualTitle, target, true);
}

void Manual_Update::ApplyStylesAndTexts() {
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 255));
    for (int id : {kModelCaption, kIniCaption, kProgressCaption, kStatusCaption})
        StyleCaption(Item<Label>(id), 14, RGB(0, 0, 0));
    StyleCaption(Item<Label>(kModel), 14, RGB(15, 33, 145));
    StyleEngineLabel(Item<Label>(kStatus), 15);
    StyleEngineLabel(Item<Label>(kLineText), 14);
    const std::pair<int, int> texts[] = {{kTitle, 42},   {kModelCaption, 20}, {kIniCaption, 43},
                                         {kBrowse, 44},  {kProgressCaption, 39}, {kStatusCaption, 161},
                                         {kUpdate, 28},  {kExit, 29},         {kAutomatic, 25},
                                         {kRunQsx, 464}, {kResource, 27},     {kTools, 503},
                                         {kHome, 8}};
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
    SetDlgItemText(kModel, g_pXmlGlobalObj->Equipment().E_Name);
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    const std::pair<int, int> tips[] = {{kAutomatic, 456}, {kResource, 452}, {kTools, 453},
                                        {kUpdate, 454},    {kExit, 455},     {kRunQsx, 464}};
    for (auto [id, tip] : tips) {
        m_toolTips->AddTool(GetDlgItem(id), Text(tip));
        GetDlgItem(id).SetTipText(Text(tip));
    }
    m_toolTips->Activate(true);
}

void Manual_Update::OnShow(bool shown) {
    MoveToSavedPosition(*this);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(42));
    ApplyStylesAndTexts();
    GetDlgItem(kResource).EnableWindow(g_pXmlGlobalObj->Equipment().E_FamilyName != L"ORVEX BOX");
}

void Manual_Update::OnBrowse() {
    WriteLog(L"Browse button clicked in Manual Update");
    m_fileName.clear();
    m_filePath.clear();
    m_fileFolder.clear();
    // The dialog opens in the family's folder; the process's current folder stays as it is.
    const std::wstring folder =
        g_strDataFolder.Get() + L"/Firmware/" + g_pXmlGlobalObj->Equipment().E_FamilyName + L"/";
    FileDialog dialog(true, L"Korvan", L"", L"Korvan INI(*.INI)|*.INI||", this);
    dialog.SetTitle(L"Select firmware  file");
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() == IDOK) {
        m_filePath = dialog.GetPathName();
        WriteLog(L"File selected : " + m_filePath);
        m_fileName = dialog.GetFileName();
        m_fileFolder = m_filePath.substr(0, m_filePath.rfind(L'/') + 1);
        GetDlgItem(kUpdate).EnableWindow(true);
        SetDlgItemText(kFileName, m_fileName);
    } else {
        GetDlgItem(kUpdate).EnableWindow(false);
        SetDlgItemText(kFileName, L"");
        WriteLog(L"File not selected");
    }
}

void Manual_Update::OnDownload() {
    MyFileDialogWin7 picker(nullptr);
    picker.DoModal();
}

void Manual_Update::OnUpdate() {
    m_worker.Start([this] {
        WriteLog(L"Manual Update worker thread started");
        ManualUpdateWorker();
    });
}

void Manual_Update::ManualUpdateWorker() {
    const std::wstring subfamilyId = GetSubFamilyId();
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    const std::wstring path = m_fileFolder + m_fileName;
    WriteLog(L"Manual Update started : URL :" + path);
    const std::wstring upper = Upper(m_filePath);
    if (upper.find(L".INI") == std::wstring::npos) {
        WriteLog(L"Unknown extension found : " + upper);
        return;
    }
    std::ifstream ini(ax::ToPath(path));
    if (!ini) {
        const std::wstring reason = ax::AnsiToWide(std::strerror(errno)).substr(0, 1024);
        ErrorBox(*this, reason);
        WriteLog(reason + L" : " + path);
        return;
    }
    const ManualIniCheck check = ReadManualIni(ini, record.E_Name);
    ini.close();
    if (!check.matched) {
        WriteLog(L"Equipment model is not available in INI file : " + m_filePath);
        ErrorBox(*this, Text(142));
        return;
    }
    if (subfamilyId != check.iniId) {
        WriteLog(record.E_Name + L" SubFamily equipment model is not allowed to be updated through Ardelux 4");
        ErrorBox(*this, record.E_Name +
                            L" equipment model is not allowed to be updated through Ardelux 4, Please contact KORVAN ");
        return;
    }
    WriteLog(L" Both IniFile ID and AX4_DB ID are same");
    if (check.version.empty()) {
        ErrorBox(*this, Text(350));
        WriteLog(L"Equipment version not specified in INI file");
        return;
    }
    const std::wstring version = ax::Trim(check.version);
    if (!AskYesNo(*this, Text(73) + L" " + version + L"?", Text(74))) {
        WriteLog(L"User abort in Manual Update");
        return;
    }
    WriteLog(L"Update to the version : " + version + L" started.");
    EnableManualPage(false);
    g_bRun = true;
    g_strMode = L"ManualUpdate";
    qsx::ScriptResult code;
    const bool ethernet = !record.E_TelnetIP.empty() && record.TelnetPort != -1;
    if ((ethernet && record.E_FileFormat != L"XML") || record.E_FileFormat == L"XML") {
        if (ethernet && record.E_FileFormat != L"XML") WriteLog(L"Inside Telnet Firmware");
        CQsxScript_Morven engine;
        code = engine.ReadUpdateIni(m_fileFolder, record.E_Name);
    } else {
        CQsxScript engine;
        code = engine.ReadUpdateIni(m_fileFolder, record.E_Name);
    }
    g_bRun = false;
    g_strMode = L"";

    const RunOutcome outcome = OutcomeOf(qsx::UpdatePage::Manual, code);
    m_returnToMain = outcome.leave;
    if (code == 9) {
        InformationBox(*this, Text(46) + L" " + version + L"." + L"\n" + Text(47));
        WriteLog(L"Manual Update successfully completed to the version : " + version);
        DeleteReminderFile(record.E_SerialNo);
    } else if (code == 10) {
        WriteLog(L"Manual Update process aborted due to user interruption for the version :" + version);
    } else if (!outcome.afterLeave) {
        ErrorBox(*this, Text(outcome.text));
        if (outcome.unknown) WriteLog(L"Unknown error found when updating");
    }
    ResetManualPage();
    if (outcome.afterLeave) ErrorBox(*this, Text(outcome.text));
}

void Manual_Update::EnableManualPage(bool enable) {
    for (int id : {kAutomatic, kHome, kRunQsx, kResource, kTools, kBrowse, kDownload})
        GetDlgItem(id).EnableWindow(enable);
    if (!enable) {
        GetDlgItem(kUpdate).EnableWindow(false);
        SetDlgItemText(kExit, Text(40));
    }
}

void Manual_Update::ResetManualPage() {
    g_bRun = false;
    g_strMode = L"";
    EnableManualPage(true);
    GetDlgItem(kExit).EnableWindow(true);
    GetDlgItem(kUpdate).EnableWindow(false);
    SetDlgItemText(kExit, Text(29));
    SetDlgItemText(kFileName, L"");
    SetDlgItemText(kStatus, L"");
    if (m_returnToMain.exchange(false)) {
        g_bRedetectOnShow = true;
        Go(kMainTitle);
    }
}

void Manual_Update::LeaveManualPage() {
    if (g_bRun) {
        AskStopScript(*this);
        return;
    }
    m_availability.Stop();
    ResetManualPage();
    GetDlgItem(kUpdate).EnableWindow(false);
    Go(kMainTitle);
}

} // namespace ax::update
