/*
 * Runs one chosen update script on the detected equipment. The Update button's handler settles the
 * link first: an Ethernet record goes straight to the worker, while a serial one may take its port
 * from the port list and must answer a command. The worker then asks for confirmation, picks the
 * interpreter from the link, the file format and, failing those, the queried name, and reports the
 * result, after which the page is reset. Handler and worker share the equipment record and
 * m_equipmentName, which the serial path sets before the worker starts.
 */
#include "update/ProfileUpdate.h"

#include "app/Ardelux40Dlg.h"
#include "app/PortEnumeration.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"

#include <chrono>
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
constexpr wchar_t kSearchAllPorts[] = L"USB/RS232";
constexpr wchar_t kEthernet[] = L"Ethernet";

// Both an address and a port are needed. A TelnetPort of -1 counts as none, and the record is then
// handled as a serial one.
bool OnEthernet(const EquipmentRecord& r) {
    return !r.E_TelnetIP.empty() && r.TelnetPort != -1;
}
} // namespace

// The inner list holds the buttons EnablePage switches as a group; Browse, Update and Exit are
// named apart because the base class treats each in its own way.
ProfileUpdate::ProfileUpdate(Window* parent)
    : ScriptFilePage(kTemplate, L"IDD_PROFILE", kProfileTitle, L"Automatic Update invoked from QSX file Update",
                     {kFileName, kBrowse, kUpdate, kExit, kStatus, {kAutomatic, kManual, kHome, kResource, kTools}},
                     parent) {}

ProfileUpdate::~ProfileUpdate() {
    UnbindEngineControls(qsx::UpdatePage::Profile);
}

bool ProfileUpdate::OnInitDialog() {
    ScriptFilePage::OnInitDialog();
    BindEngineControls(qsx::UpdatePage::Profile, *this, kBar, kStatus, kProgress);
    HandleCommand(kBrowse, [this] {
        std::wstring folder = g_strDataFolder.Get() + L"/Firmware";
        // With a detected name the dialog starts in the family's subfolder, without one in the
        // common Firmware folder.
        if (!Record().E_Name.empty()) folder += L"/" + Record().E_FamilyName;
        // Emptied before the dialog opens, so that a cancel leaves no folder of an earlier choice
        // behind.
        m_fileFolder.clear();
        Browse(L"Browse button clicked in QSX file Update", folder + L"/", L"Korvan QSX(*.qsx)|*.qsx||",
               L"Select .QSX  file");
    });
    HandleCommand(kUpdate, [this] { OnUpdate(); });
    HandleCommand(kAutomatic, [this] { m_availability.Start(); });
    HandleCommand(kHome, [this] { Go(kMainTitle); });
    HandleCommand(kManual, [this] { Go(kManualTitle, false); });
    HandleCommand(kResource, [this] {
        WriteLog(L"Resource Update invoked from QSX file Update");
        Go(kResourceTitle);
    });
    HandleCommand(kTools, [this] { Go(kToolsTitle); });
    ApplyStylesAndTexts();
    return true;
}

// Runs at initialisation and again from OnShow, so each showing starts without a file in the field
// and with Update disabled until Browse succeeds.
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
    SetTexts({{kTitle, 463},
              {kFileCaption, 465},
              {kBrowse, 44},
              {kProgressCaption, 39},
              {kStatusCaption, 161},
              {kUpdate, 28},
              {kExit, 29},
              {kAutomatic, 25},
              {kManual, 26},
              {kResource, 27},
              {kTools, 503},
              {kHome, 8}});
    const std::wstring name = Record().E_Name;
    if (!name.empty()) SetDlgItemText(kModelCaption, Text(20));
    SetDlgItemText(kModel, name);
}

void ProfileUpdate::OnShow(bool shown) {
    const bool family = !Record().E_FamilyName.empty();
    GetDlgItem(kAutomatic).EnableWindow(family);
    GetDlgItem(kManual).EnableWindow(family);
    GetDlgItem(kResource).EnableWindow(true);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(463));
    SetTooltips({{kAutomatic, Text(456)},
                 {kResource, Text(452)},
                 {kTools, Text(453)},
                 {kUpdate, Text(454)},
                 {kExit, Text(29) + L" " + Text(464)},
                 {kManual, Text(451)}});
    ApplyStylesAndTexts();
    // Must come after the general enabling of Resource above, which it overrides for this one
    // family.
    if (Record().E_FamilyName == L"ORVEX BOX") GetDlgItem(kResource).EnableWindow(false);
}

void ProfileUpdate::OnUpdate() {
    const std::shared_ptr<CComboBox> ports = g_PortCombo.Get();
    // No combo box or no selected entry gives an empty string, and the record's E_ComPort then
    // stays as it is.
    const std::wstring selected = ports && ports->GetCurSel() >= 0 ? ports->GetLBText(ports->GetCurSel()) : L"";
    const auto startWorker = [this] {
        StartWorker([this](const ChosenFile& file) { ProfileUpdateWorker(file); });
    };
    // A Telnet link needs neither the port search nor the serial query. m_equipmentName is not
    // refreshed here, and the worker does not read it on Ethernet.
    if (OnEthernet(Record())) return startWorker();
    if (selected == kSearchAllPorts || selected == kEthernet) {
        SetDlgItemText(kStatus, Text(152));
        EnablePage(false);
        {
            // The block ends the temporary dialog's life before the page is enabled again.
            CArdelux40Dlg service;
            EnumerateEquipmentPorts(service);
        }
        EnablePage(true);
        SetDlgItemText(kStatus, L"");
        // With three entries, indexes 0 to 2, the one at index 1 becomes the port. Two or fewer
        // end the update here without a message.
        if (!ports || ports->GetCount() <= 2) return;
        const std::wstring port = ports->GetLBText(1);
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    } else if (!selected.empty()) {
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = selected; });
    }
    WriteLog(L"Checking the equipment with Version Command");
    WriteLog(L"issuing *?VER command to the equipment");
    g_SerialPort.Close();
    CEquipmentCommands commands;
    const std::wstring answer = commands.SendCommand(L"*?VER");
    const std::wstring port = Record().E_ComPort;
    if (answer == L"SUCCESS") {
        // Checked before CommandType changes and the port is reopened under a running script;
        // StartWorker would refuse a second run as well, but only after both.
        if (m_worker.IsRunning()) return;
        g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        commands.ClosePort();
        commands.OpenEquipmentPort(port);
        const std::wstring name = commands.QueryEquipmentValue(L"*?NAM");
        // An error is only logged and the update goes on. The worker looks at the name just for
        // formats other than XML and BINARY, where ERR, having no MORVEN in it, selects
        // CQsxScript.
        if (name == L"ERR")
            WriteLog(L"Error in getting Equipment Name ");
        else
            WriteLog(L"Equipment Name :" + LoggedName(name));
        m_equipmentName = UpperCase(name);
        startWorker();
    } else if (answer == L"NAK") {
        // The second command decides after a NAK: SUCCESS records CommandType 0 instead of 1, and
        // another reply ends in the error box.
        WriteLog(L"issuing *?VE command to the equipment");
        const std::wstring reply = commands.QueryEquipmentValue(L"*?VE");
        if (reply == L"SUCCESS" && !m_worker.IsRunning()) {
            g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 0; });
            m_equipmentName = UpperCase(reply);
            startWorker();
        } else if (reply != L"SUCCESS") {
            WriteLog(L"Not supported on this equipment model");
            ErrorBox(*this, Text(142));
        }
    } else {
        WriteLog(L"Not supported on this equipment model");
        ErrorBox(*this, Text(142));
    }
}

// Runs on the worker thread. A No to the question returns before any state has changed, so the
// page needs no reset then.
void ProfileUpdate::ProfileUpdateWorker(const ChosenFile& file) {
    if (!AskYesNo(*this, L"Do you want to update the " + file.name + L" patch file?", Text(74))) return;
    WriteLog(L"QSX file Update started");
    WriteLog(L"Update to the Patch file : " + LoggedName(file.name) + L" started.");
    EnablePage(false);
    EnterScriptRun(L"ProfileUpdate");
    // One copy serves the whole run, so the port that is opened and the interpreter that is chosen
    // rest on the same values even if the record changes meanwhile.
    const EquipmentRecord record = Record();
    if (!OnEthernet(record)) {
        CEquipmentCommands commands;
        if (g_SerialPort.IsOpen()) commands.ClosePort(record.E_ComPort);
        commands.OpenEquipmentPort(record.E_ComPort);
    }
    qsx::ScriptResult code;
    // Each interpreter is a temporary that lives until RunQsxFile returns; the generic parameter
    // accepts their different types.
    const auto run = [&](auto&& engine) { return engine.RunQsxFile(file.folder, file.name, L""); };
    // XML goes to CQsxScript_Morven on either link, so it is excluded from the Telnet case. A
    // BINARY record takes Telnet on Ethernet but CQsxScript on a serial port.
    if (OnEthernet(record) && record.E_FileFormat != L"XML") {
        WriteLog(L"Ethernet Function");
        code = run(CQsxScript_Telnet());
    } else if (record.E_FileFormat == L"XML") {
        WriteLog(L"MORVEN Equipment");
        code = run(CQsxScript_Morven());
    } else if (record.E_FileFormat == L"BINARY") {
        code = run(CQsxScript());
    } else {
        WriteLog(L"strEqname :" + LoggedName(m_equipmentName));
        // The name was stored in upper case, so this search does not depend on how the unit writes
        // it.
        code = m_equipmentName.find(L"MORVEN") != std::wstring::npos ? run(CQsxScript_Morven()) : run(CQsxScript());
    }
    SetDlgItemText(kStatus, L"");
    SetDlgItemText(kProgress, L"");
    Item<ProgressCtrl>(kBar).SetPos(0);
    LeaveScriptRun();

    const RunOutcome outcome = OutcomeOf(qsx::UpdatePage::Profile, code);
    // Must be set before ReportRun, whose finishing step, ResetPage, takes the flag and goes to
    // the main window when it is true.
    m_returnToMain = outcome.leave;
    ReportRun(
        *this, outcome, code,
        [&] {
            InformationBox(*this, file.name + L" " + Text(147) + L"\n" + Text(171));
            WriteLog(LoggedName(file.name) + L" patch file successfully executed ");
        },
        [&] {
            WriteLog(L"QSX file Update process aborted due to user interruption for the " +
                     LoggedName(file.name) + L" patch file");
        },
        L"Unknown error found while updating", [this] { ResetPage(); });
}

} // namespace ax::update
