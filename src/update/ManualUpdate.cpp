/*
 * Builds the manual update page, binds its buttons and carries out the update. Browse clears the
 * last choice and opens the file dialog, and Update passes the chosen file to ManualUpdateWorker.
 * The worker checks the file in steps, from extension to version, and each refusal returns before
 * the page or the script state has been touched. Only after the user's Yes does it disable the
 * page, mark a script run, call one of two engines and report the result. Progress reaches the
 * page through the controls bound in OnInitDialog, which the destructor must unbind.
 */
#include "update/ManualUpdate.h"

#include "app/FamilyCatalogue.h"
#include "app/FolderTree.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/WinVersion.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Reminder.h"
#include "update/FirmwarePicker.h"
#include "update/UpdateFolderIni.h"

#include <cerrno>
#include <cstring>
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
} // namespace

Manual_Update::Manual_Update(Window* parent)
    : ScriptFilePage(kTemplate, L"IDD_MANUAL", kManualTitle, L"Automatic Update invoked from Manual Update",
                     {kFileName, kBrowse, kUpdate, kExit, kStatus,
                      {kAutomatic, kHome, kRunQsx, kResource, kTools, kDownload}},
                     parent) {}

// The engine's status object keeps its own handles to this page's controls. Emptying the slot
// makes later reports for the page go nowhere instead of to controls that are gone.
Manual_Update::~Manual_Update() {
    UnbindEngineControls(qsx::UpdatePage::Manual);
}

bool Manual_Update::OnInitDialog() {
    ScriptFilePage::OnInitDialog();
    BindEngineControls(qsx::UpdatePage::Manual, *this, kBar, kStatus, kLineText);
    HandleCommand(kBrowse, [this] {
        // The previous choice is dropped before the dialog opens, so nothing from an earlier
        // Browse is still held while the new one is running.
        m_fileName.clear();
        m_filePath.clear();
        m_fileFolder.clear();
        // The file dialog carries the server panel, which can fetch an update folder before it is picked. It
        // opens in the family's firmware folder, made first if need be, where the panel unpacks its archives.
        const std::wstring family = Record().E_FamilyName;
        CreateFirmwareFolder(family);
        MyFileDialog dialog(L"Korvan", L"Korvan INI(*.INI)|*.INI||", this);
        Browse(L"Browse button clicked in Manual Update", dialog,
               g_strDataFolder.Get() + L"/Firmware/" + family + L"/", L"Select firmware  file");
    });
    HandleCommand(kDownload, [] {
        MyFileDialogWin7 picker(nullptr);
        picker.DoModal();
    });
    HandleCommand(kUpdate, [this] { StartWorker([this](const ChosenFile& file) { ManualUpdateWorker(file); }); });
    HandleCommand(kAutomatic, [this] { m_availability.Start(); });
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
    // Update starts disabled because no file has been chosen at this point.
    GetDlgItem(kUpdate).EnableWindow(false);
    GetDlgItem(kDownload).ShowWindow(WinVersionInfo().GetVersionCode() == 200 ? SW_SHOW : SW_HIDE);
    return true;
}

// Runs at start and again on each show or hide, so the texts, the model name and the tooltips
// follow the current language and equipment record.
void Manual_Update::ApplyStylesAndTexts() {
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 255));
    for (int id : {kModelCaption, kIniCaption, kProgressCaption, kStatusCaption})
        StyleCaption(Item<Label>(id), 14, RGB(0, 0, 0));
    StyleCaption(Item<Label>(kModel), 14, RGB(15, 33, 145));
    StyleEngineLabel(Item<Label>(kStatus), 15);
    StyleEngineLabel(Item<Label>(kLineText), 14);
    SetTexts({{kTitle, 42},
              {kModelCaption, 20},
              {kIniCaption, 43},
              {kBrowse, 44},
              {kProgressCaption, 39},
              {kStatusCaption, 161},
              {kUpdate, 28},
              {kExit, 29},
              {kAutomatic, 25},
              {kRunQsx, 464},
              {kResource, 27},
              {kTools, 503},
              {kHome, 8}});
    SetDlgItemText(kModel, Record().E_Name);
    SetTooltips({{kAutomatic, Text(456)},
                 {kResource, Text(452)},
                 {kTools, Text(453)},
                 {kUpdate, Text(454)},
                 {kExit, Text(455)},
                 {kRunQsx, Text(464)}});
}

void Manual_Update::OnShow(bool shown) {
    // The visible title is set only when the page appears. Navigate restores the lookup title and
    // then hides the page, which also lands here; setting this title on a hide would overwrite the
    // lookup title, and FindWindow could no longer find the page.
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(42));
    ApplyStylesAndTexts();
    GetDlgItem(kResource).EnableWindow(Record().E_FamilyName != L"ORVEX BOX");
}

void Manual_Update::ManualUpdateWorker(const ChosenFile& file) {
    const std::wstring subfamilyId = GetSubFamilyId();
    // One copy of the record serves the whole run, so the checks, the engine and the final report
    // speak of the same equipment.
    const EquipmentRecord record = Record();
    // Folder and name are joined without a separator, so the folder has to end with one.
    const std::wstring path = file.folder + file.name;
    WriteLog(L"Manual Update started : URL :" + path);
    // Upper-casing makes the test ignore case: "korvan.ini" is accepted as well. A refusal here
    // goes to the log only, without a box.
    const std::wstring upper = UpperCase(file.path);
    if (upper.find(L".INI") == std::wstring::npos) {
        WriteLog(L"Unknown extension found : " + upper);
        return;
    }
    std::ifstream ini(ax::ToPath(path));
    if (!ini) {
        // The reason is taken from errno at once, because the box and the log calls below may
        // change it.
        const std::wstring reason = ax::AnsiToWide(std::strerror(errno)).substr(0, 1024);
        ErrorBox(*this, reason);
        WriteLog(reason + L" : " + path);
        return;
    }
    const UpdateIniCheck check = ReadUpdateFolderIni(ini, record.E_Name, IniReading::WithVersion);
    // Closed before the engine is given the same folder, so this stream does not hold the file
    // open during the update.
    ini.close();
    if (!check.matched) {
        WriteLog(L"Equipment model is not available in INI file : " + file.path);
        ErrorBox(*this, Text(142));
        return;
    }
    // A matching model name is not enough: the id read from the file must also equal the
    // equipment's subfamily id.
    if (subfamilyId != check.iniId) {
        LogSubFamilyRefused(record.E_Name);
        ErrorBox(*this, record.E_Name + L" equipment model is not allowed to be updated through Ardelux 4, "
                                        L"Please contact KORVAN ");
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
    EnablePage(false);
    EnterScriptRun(L"ManualUpdate");
    qsx::ScriptResult code;
    // An address with port 23 counts as ethernet; the same address with port -1 does not. The XML
    // format selects the Morven engine even when there is no address.
    const bool ethernet = !record.E_TelnetIP.empty() && record.TelnetPort != -1;
    if (ethernet || record.E_FileFormat == L"XML") {
        if (record.E_FileFormat != L"XML") WriteLog(L"Inside Telnet Firmware");
        CQsxScript_Morven engine;
        code = engine.ReadUpdateIni(file.folder, record.E_Name);
    } else {
        CQsxScript engine;
        code = engine.ReadUpdateIni(file.folder, record.E_Name);
    }
    // The run state is cleared before any result box opens, so the page does not count as running
    // a script while the user reads it.
    LeaveScriptRun();

    const RunOutcome outcome = OutcomeOf(qsx::UpdatePage::Manual, code);
    // Set before ReportRun, because ReportRun ends by calling ResetPage. Code 9 gives true here,
    // code 112 gives false.
    m_returnToMain = outcome.leave;
    ReportRun(
        *this, outcome, code,
        [&] {
            InformationBox(*this, Text(46) + L" " + version + L"." + L"\n" + Text(47));
            WriteLog(L"Manual Update successfully completed to the version : " + version);
            // Only a successful run deletes the reminder; a stopped or failed one leaves it in
            // place.
            DeleteReminderFile(record.E_SerialNo);
        },
        [&] { WriteLog(L"Manual Update process aborted due to user interruption for the version :" + version); },
        L"Unknown error found when updating", [this] { ResetPage(); });
}

} // namespace ax::update
