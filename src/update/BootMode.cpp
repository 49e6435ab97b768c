#include "update/BootMode.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StopQuestion.h"
#include "platform/FileNames.h"
#include "ui/CommonDialogs.h"

using namespace ax::ui;

namespace ax::update {

namespace {
enum : int {
    kUpdate = 1,
    kWhat = 1020,
    kTitle = 1097,
    kProgressCaption = 1099,
    kBarCaption = 1100,
    kBar = 1101,
    kProgress = 1102,
    kStatus = 1282,
};
} // namespace

// The boot page does not use the shared position: it is shown centred and leaves without saving its own.
CBootMode::CBootMode(Window* parent) : PageWindow(kTemplate, L"IDD_BOOTMODE", kBootTitle, false, parent) {}

CBootMode::~CBootMode() {
    m_worker.Join();
    UnbindEngineControls(qsx::UpdatePage::Bootmode);
}

bool CBootMode::OnInitDialog() {
    PageWindow::OnInitDialog();
    BindEngineControls(qsx::UpdatePage::Bootmode, *this, kBar, kStatus, kProgress);
    SubclassButtons({kUpdate});
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 255));
    for (int id : {kProgressCaption, kBarCaption})
        StyleCaption(Item<Label>(id), 14, RGB(0, 0, 0), 400);
    StyleEngineLabel(Item<Label>(kProgress), 15);
    StyleEngineLabel(Item<Label>(kStatus), 15);
    GetDlgItem(kUpdate).EnableWindow(true);
    return true;
}

void CBootMode::OnShow(bool shown) {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    m_equipmentName = record.E_Name;
    m_bootFolder = record.E_SerialNo;
    m_bootScript = record.E_Version;
    SetDlgItemText(kTitle, Text(222));
    SetDlgItemText(kWhat, m_equipmentName + L" " + Text(70) + Text(71));
    SetDlgItemText(kProgressCaption, Text(39));
    SetDlgItemText(kBarCaption, Text(38));
    SetDlgItemText(kUpdate, Text(141));
    GetDlgItem(kUpdate).EnableWindow(true);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(222));
}

void CBootMode::OnUpdate() {
    // The worker takes its own copies: a hide during the run takes the members from the record again.
    m_worker.Start([this, folder = m_bootFolder, script = m_bootScript] { BootModeWorker(folder, script); });
}

void CBootMode::BootModeWorker(const std::wstring& folderName, const std::wstring& script) {
    EnterScriptRun(L"BootmodeUpdate");
    GetDlgItem(kUpdate).EnableWindow(false);
    qsx::ScriptResult code = 112;
    // The recovery folder's and script's names come from Equipment.xml or the server: one folder below the
    // program folder and one file in it.
    const std::wstring folder = g_strProgramFolder.Get() + L"/" + folderName + L"/";
    if (!ax::IsBareFileName(folderName)) {
        WriteLog(L"Recovery folder refused : " + LoggedName(folderName));
    } else if (script.empty()) {
        // The family names no recovery script: the folder has none to run, as its box says.
        WriteLog(L".QSX file not found in the directory :" + LoggedName(folder));
    } else if (!ax::IsBareFileName(script)) {
        WriteLog(L"Recovery script refused : " + LoggedName(script));
    } else {
        if (g_pXmlGlobalObj->Equipment().E_FileFormat == L"XML") {
            CQsxScript_Morven engine;
            code = engine.RunQsxFile(folder, script, L"");
        } else {
            CQsxScript engine;
            code = engine.RunQsxFile(folder, script, L"");
        }
    }
    LeaveScriptRun();

    ReportRun(
        *this, OutcomeOf(qsx::UpdatePage::Bootmode, code), code,
        [this] {
            InformationBox(*this, Text(46) + L"\n" + Text(47));
            WriteLog(L"BOOT mode update successfully completed");
        },
        [] { WriteLog(L"BOOT mode update process aborted due to user interruption"); },
        L"Unknown error found while updating", [this] { ResetBootPage(); });
    Leave();
}

void CBootMode::ResetBootPage() {
    Item<ProgressCtrl>(kBar).SetPos(0);
    SetDlgItemText(kProgress, L"");
    SetDlgItemText(kStatus, L"");
    g_bRedetectOnShow = true;
}

void CBootMode::Leave() {
    Go(kMainTitle, false);
}

void CBootMode::LeaveBootPage() {
    // The script waits at its next line while the user decides.
    if (StopQuestion question; g_bRun) {
        if (!AskStopScript(*this)) return;
        ResetBootPage();
        GetDlgItem(kUpdate).EnableWindow(true);
        Leave();
        return;
    }
    ResetBootPage();
    GetDlgItem(kUpdate).EnableWindow(true);
    Leave();
}

} // namespace ax::update
