#include "update/ProfileUpdate.h"

#include "app/Ardelux40Dlg.h"
#include "app/PortEnumeration.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <cwctype>
#include <thread>

using namespace ax::ui;

namespace ax::update {

namespace {
enum : int {
    kTitle = 3495,
    kFileCaption = 3496,
    kFileName = 3497,
    kBrowse = 3498,
    kProgressCaption = 3499,
    kProgress = 3500,
    kStatusCaption = 3501,
    kBar = 3502,
    kStatus = 3503,
    kUpdate = 3504,
    kManual = 3505,
    kAutomatic = 3506,
    kHome = 3507,
    kResource = 3508,
    kTools = 3509,
    kExit = 3510,
    kModelCaption = 3946,
    kModel = 3947,
};
constexpr int kAboutCommand = 16;
constexpr wchar_t kSearchAllPorts[] = L"USB/RS232";
constexpr wchar_t kEthernet[] = L"Ethernet";

EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}
bool OnEthernet(const EquipmentRecord& r) {
    return !r.E_TelnetIP.empty() && r.TelnetPort != -1;
}
std::wstring Upper(const std::wstring& text) {
    std::wstring upper;
    for (wchar_t c : text)
        upper += static_cast<wchar_t>(std::towupper(c));
    return upper;
}
} // namespace

ProfileUpdate::ProfileUpdate(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::Full),
      m_availability({*this, kProfileTitle, L"Automatic Update invoked from QSX file Update", kStatus, kExit,
                      [this](bool enable) {
                          EnableProfilePage(enable);
                          GetDlgItem(kExit).EnableWindow(enable);
                          GetDlgItem(kUpdate).EnableWindow(false);
                      }}) {}

ProfileUpdate::~ProfileUpdate() {
    m_availability.Stop();
    m_worker.Join();
    UnbindEngineControls(qsx::UpdatePage::Profile);
}

bool ProfileUpdate::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_PROFILE");
    BindEngineControls(qsx::UpdatePage::Profile, *this, kBar, kStatus, kProgress);
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return LRESULT(0);
    });
    HandleMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        SaveWindowPosition(*this);
        return LRESULT(0);
    });
    HandleCommand(kBrowse, [this] { OnBrowse(); });
    HandleCommand(kUpdate, [this] { OnUpdate(); });
    HandleCommand(kAutomatic, [this] { m_availability.Start(); });
    HandleCommand(kExit, [this] { LeaveProfilePage(); });
    HandleCommand(kHome, [this] { Go(kMainTitle); });
    HandleCommand(kManual, [this] { Go(kManualTitle, false); });
    HandleCommand(kResource, [this] {
        WriteLog(L"Resource Update invoked from QSX file Update");
        Go(kResourceTitle);
    });
    HandleCommand(kTools, [this] { Go(kToolsTitle); });
    ApplyStylesAndTexts();
    m_returnToMain = false;
    return true;
}

void ProfileUpdate::OnSysCommand(unsigned id, LPARAM lParam) {
    if ((id & 0xFFF0) == kAboutCommand) return;
    Dialog::OnSysCommand(id, lParam);
}

bool ProfileUpdate::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void ProfileUpdate::Go(const std::wstring& target, bool savePosition) {
    Navigate(*this, kProfileTitle, target, savePosition);
}

void ProfileUpdate::ApplyStylesAndTexts() {
    GetDlgItem(kUpdate).EnableWindow(false);
    SetDlgItemText(kFileName, L"");
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 255));
    for (int id : {kModelCaption, kFileCaption, kProgressCaption, kStatusCaption})
        StyleCaption(Item<Label>(id), 14, RGB(0, 0, 0));
    StyleCaption(Item<Label>(kModel), 14, RGB(15, 33, 145));
    StyleEngineLabel(Item<Label>(kStatus), 15);
    StyleEngineLabel(Item<Label>(kProgress), 14);
    SetDlgItemText(kProgress, L"");
    Item<ProgressCtrl>(kBar).SetPos(0);
    const std::pair<int, int> texts[] = {{kTitle, 463},   {kFileCaption, 465}, {kBrowse, 44},
                                         {kProgressCaption, 39}, {kStatusCaption, 161}, {kUpdate, 28},
                                         {kExit, 29},     {kAutomatic, 25},    {kManual, 26},
                                         {kResource, 27}, {kTools, 503},       {kHome, 8}};
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
    const std::wstring name = Record().E_Name;
    if (!name.empty()) SetDlgItemText(kModelCaption, Text(20));
    SetDlgItemText(kModel, name);
}

void ProfileUpdate::OnShow(bool shown) {
    MoveToSavedPosition(*this);
    const bool family = !Record().E_FamilyName.empty();
    GetDlgItem(kAutomatic).EnableWindow(family);
    GetDlgItem(kManual).EnableWindow(family);
    GetDlgItem(kResource).EnableWindow(true);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(463));
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    const std::pair<int, std::wstring> tips[] = {{kAutomatic, Text(456)}, {kResource, Text(452)},
                                                 {kTools, Text(453)},     {kUpdate, Text(454)},
                                                 {kExit, Text(29) + L" " + Text(464)}, {kManual, Text(451)}};
    for (const auto& [id, tip] : tips) {
        m_toolTips->AddTool(GetDlgItem(id), tip);
        GetDlgItem(id).SetTipText(tip);
    }
    m_toolTips->Activate(true);
    ApplyStylesAndTexts();
    if (Record().E_FamilyName == L"ORVEX BOX") GetDlgItem(kResource).EnableWindow(false);
}

void ProfileUpdate::OnBrowse() {
    WriteLog(L"Browse button clicked in QSX file Update");
    const EquipmentRecord record = Record();
    std::wstring folder = g_strDataFolder.Get() + L"/Firmware";
    if (!record.E_Name.empty()) folder += L"/" + record.E_FamilyName;
    folder += L"/";
    m_fileFolder.clear();
    // The dialog opens in the folder; the process's current folder stays as it is.
    FileDialog dialog(true, L"Korvan", L"", L"Korvan QSX(*.qsx)|*.qsx||", this);
    dialog.SetTitle(L"Select .QSX  file");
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

void ProfileUpdate::StartWorker() {
    m_worker.Start([this] {
        WriteLog(L"Manual Update worker thread started");
        ProfileUpdateWorker();
    });
}

void ProfileUpdate::OnUpdate() {
    const std::wstring selected =
        g_PortCombo && g_PortCombo->GetCurSel() >= 0 ? g_PortCombo->GetLBText(g_PortCombo->GetCurSel()) : L"";
    if (OnEthernet(Record())) return StartWorker();
    if (selected == kSearchAllPorts || selected == kEthernet || selected.empty()) {
        SetDlgItemText(kStatus, Text(152));
        EnableProfilePage(false);
        {
            CArdelux40Dlg service;
            EnumerateEquipmentPorts(service);
        }
        EnableProfilePage(true);
        SetDlgItemText(kStatus, L"");
        if (!g_PortCombo || g_PortCombo->GetCount() <= 2) return;
        const std::wstring port = g_PortCombo->GetLBText(1);
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    } else {
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = selected; });
    }
    WriteLog(L"Checking the equipment with Version Command");
    WriteLog(L"issuing *?VER command to the equipment");
    g_SerialPort.Close();
    CEquipmentCommands commands;
    const std::wstring answer = commands.SendCommand(L"*?VER");
    const std::wstring port = Record().E_ComPort;
    if (answer == L"SUCCESS") {
        if (m_worker.IsRunning()) return;
        g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        commands.ClosePort();
        commands.OpenEquipmentPort(port);
        const std::wstring name = commands.QueryEquipmentValue(L"*?NAM");
        if (name == L"ERR")
            WriteLog(L"Error in getting Equipment Name ");
        else
            WriteLog(L"Equipment Name :" + name);
        m_equipmentName = Upper(name);
        StartWorker();
    } else if (answer == L"NAK") {
        WriteLog(L"issuing *?VE command to the equipment");
        const std::wstring reply = commands.QueryEquipmentValue(L"*?VE");
        if (reply == L"SUCCESS" && !m_worker.IsRunning()) {
            g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 0; });
            m_equipmentName = Upper(reply);
            StartWorker();
        } else if (reply != L"SUCCESS") {
            WriteLog(L"Not supported on this equipment model");
            ErrorBox(*this, Text(142));
        }
    } else {
        WriteLog(L"Not supported on this equipment model");
        ErrorBox(*this, Text(142));
    }
}

void ProfileUpdate::ProfileUpdateWorker() {
    if (!AskYesNo(*this, L"Do you want to update the " + m_fileName + L" patch file?", Text(74))) return;
    WriteLog(L"QSX file Update started");
    WriteLog(L"Update to the Patch file : " + m_fileName + L" started.");
    EnableProfilePage(false);
    g_bRun = true;
    g_strMode = L"ProfileUpdate";
    const EquipmentRecord record = Record();
    if (!OnEthernet(record)) {
        CEquipmentCommands commands;
        if (g_SerialPort.IsOpen()) commands.ClosePort(record.E_ComPort);
        commands.OpenEquipmentPort(record.E_ComPort);
    }
    qsx::ScriptResult code;
    const auto run = [&](auto&& engine) { return engine.RunQsxFile(m_fileFolder, m_fileName, L""); };
    if (OnEthernet(record) && record.E_FileFormat != L"XML") {
        WriteLog(L"Ethernet Function");
        code = run(CQsxScript_Telnet());
    } else if (record.E_FileFormat == L"XML") {
        WriteLog(L"MORVEN Equipment");
        code = run(CQsxScript_Morven());
    } else if (record.E_FileFormat == L"BINARY") {
        code = run(CQsxScript());
    } else {
        WriteLog(L"strEqname :" + m_equipmentName);
        code = m_equipmentName.find(L"MORVEN") != std::wstring::npos ? run(CQsxScript_Morven()) : run(CQsxScript());
    }
    SetDlgItemText(kStatus, L"");
    SetDlgItemText(kProgress, L"");
    Item<ProgressCtrl>(kBar).SetPos(0);
    g_bRun = false;
    g_strMode = L"";

    const RunOutcome outcome = OutcomeOf(qsx::UpdatePage::Profile, code);
    m_returnToMain = outcome.leave;
    if (code == 9) {
        InformationBox(*this, m_fileName + L" " + Text(147) + L"\n" + Text(171));
        WriteLog(m_fileName + L" patch file successfully executed ");
    } else if (code == 10) {
        WriteLog(L"QSX file Update process aborted due to user interruption for the " + m_fileName +
                 L" patch file");
    } else if (!outcome.afterLeave) {
        ErrorBox(*this, Text(outcome.text));
        if (outcome.unknown) WriteLog(L"Unknown error found while updating");
    }
    ResetProfilePage();
    if (outcome.afterLeave) ErrorBox(*this, Text(outcome.text));
}

void ProfileUpdate::EnableProfilePage(bool enable) {
    for (int id : {kAutomatic, kManual, kHome, kResource, kTools, kBrowse})
        GetDlgItem(id).EnableWindow(enable);
    if (!enable) {
        GetDlgItem(kUpdate).EnableWindow(false);
        SetDlgItemText(kExit, Text(40));
    }
}

void ProfileUpdate::ResetProfilePage() {
    g_bRun = false;
    g_strMode = L"";
    EnableProfilePage(true);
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

void ProfileUpdate::LeaveProfilePage() {
    if (g_bRun) {
        AskStopScript(*this);
        return;
    }
    m_availability.Stop();
    ResetProfilePage();
    GetDlgItem(kUpdate).EnableWindow(false);
    Go(kMainTitle);
}

} // namespace ax::update
