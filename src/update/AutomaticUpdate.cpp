/*
 * Takes an equipment's firmware update from the server's offer to the finished script run. OnShow
 * reads the offered version and features out of g_strMode, and OnUpdate starts a worker that asks
 * the server for the archive's address, downloads and unpacks it, checks its INI file against the
 * equipment and runs the update script. The page and the worker share the stop request and
 * m_downloadRunning. The worker passes through AtStopStep between its stages, so a stop is decided
 * at known points. After a failure the worker sets the page back itself; after most stops
 * StopAutomaticUpdate has already done so.
 */
#include "update/AutomaticUpdate.h"

#include "app/DesktopOpener.h"
#include "app/FamilyCatalogue.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StopQuestion.h"
#include "plans/SignalTypeInfo.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Download.h"
#include "server/Reminder.h"
#include "server/Servlets.h"
#include "server/WebForm.h"
#include "ui/CommonDialogs.h"
#include "update/UpdateFolderIni.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace ax::ui;
using plans::SignalTypeInfo;

namespace ax::update {

namespace {
// HandleCommand, GetDlgItem and Item find the controls by these numbers, so they have to agree
// with the page's template.
enum : int {
    kUpdate = 1,
    kCancel = 2,
    kRunQsx = 1000,
    kTitle = 1008,
    kStatusCaption = 1009,
    kFeatures = 1020,
    kBar = 1021,
    kProgressCaption = 1023,
    kProgress = 1024,
    kFeaturesCaption = 1025,
    kVersionCaption = 1026,
    kHome = 1060,
    kManual = 1061,
    kResource = 1062,
    kTools = 1070,
    kVersion = 1089,
    kStatus = 1275,
    kModelCaption = 3946,
    kModel = 3948,
};
} // namespace

// Splits at either bracket, so a tag's name becomes a field like the text around it: "4.10<br>new"
// gives "4.10", "br" and "new". Empty pieces are dropped and don't count towards `limit`; pieces
// past the limit are dropped too. The "<" added at the end closes the last piece.
std::vector<std::wstring> AnswerFields(const std::wstring& answer, size_t limit) {
    std::vector<std::wstring> fields;
    std::wstring piece;
    for (wchar_t c : answer + L"<") {
        if (c != L'<' && c != L'>') {
            piece += c;
            continue;
        }
        if (!piece.empty() && fields.size() < limit) fields.push_back(piece);
        piece.clear();
    }
    return fields;
}

// Takes what follows the first capital E, at most three fields: "UPDATE<New menu>4.10" gives "New
// menu" and "4.10", which OnShow reads as the features and the version. An answer without a
// capital E gives no fields.
std::vector<std::wstring> AvailabilityFields(std::wstring answer) {
    std::wstring clean;
    for (wchar_t c : answer)
        if (c != L'\r' && c != L'\n') clean += c;
    const size_t e = clean.find(L'E');
    if (e == std::wstring::npos) return {};
    return AnswerFields(clean.substr(e + 1), 3);
}

AutomaticUpdate::AutomaticUpdate(Window* parent)
    : PageWindow(kTemplate, L"IDD_AUTOMATIC", kAutomaticTitle, true, parent) {}

AutomaticUpdate::~AutomaticUpdate() {
    // Raised before the join, so that a transfer under way can be told to end. The worker uses
    // this object and its controls, so it is joined before the controls are unbound and the
    // members go.
    g_nDownloadAbort = 1;
    m_worker.Join();
    UnbindEngineControls(qsx::UpdatePage::Automatic);
}

bool AutomaticUpdate::OnInitDialog() {
    PageWindow::OnInitDialog();
    BindEngineControls(qsx::UpdatePage::Automatic, *this, kBar, kStatus, kProgress);
    SubclassButtons({kUpdate, kCancel, kHome, kManual, kResource, kRunQsx, kTools});
    HandleCommand(kHome, [this] { Go(kMainTitle); });
    HandleCommand(kManual, [this] {
        WriteLog(L"Manual Update invoked from Automatic Update");
        // Only asks the worker to end and doesn't wait for it; OnUpdate joins a stopped worker
        // before it starts another.
        m_worker.RequestStop();
        Go(kManualTitle);
    });
    HandleCommand(kResource, [this] {
        WriteLog(L"Resource Update invoked from Automatic Update");
        m_worker.RequestStop();
        Go(kResourceTitle);
    });
    HandleCommand(kRunQsx, [this] { Go(kProfileTitle); });
    HandleCommand(kTools, [this] {
        LogToolsStarted();
        Go(kToolsTitle);
    });
    ApplyStyles();
    ApplyTexts();
    return true;
}

void AutomaticUpdate::ApplyStyles() {
    // Update stays disabled until OnShow has filled in the offered version and enables it again.
    GetDlgItem(kUpdate).EnableWindow(false);
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 255));
    for (int id : {kModelCaption, kVersionCaption, kFeaturesCaption, kProgressCaption, kStatusCaption})
        StyleCaption(Item<Label>(id), 14, RGB(0, 0, 0));
    StyleCaption(Item<Label>(kModel), 14, RGB(15, 33, 145));
    StyleCaption(Item<Label>(kVersion), 16, RGB(255, 0, 0), 400);
    StyleEngineLabel(Item<Label>(kStatus), 15);
    StyleEngineLabel(Item<Label>(kProgress), 14);
    SetDlgItemText(kProgress, L"");
    Item<ProgressCtrl>(kBar).SetPos(0);
    m_downloadRunning = false;
}

void AutomaticUpdate::ApplyTexts() {
    SetTexts({{kTitle, 31},
              {kModelCaption, 20},
              {kVersionCaption, 35},
              {kFeaturesCaption, 36},
              {kProgressCaption, 39},
              {kStatusCaption, 161},
              {kUpdate, 28},
              {kCancel, 29},
              {kHome, 8},
              {kManual, 26},
              {kResource, 27},
              {kRunQsx, 464},
              {kTools, 503}});
    // The model comes from the current record, which is why the texts are set again at each call
    // of OnShow and not only when the dialog is made.
    SetDlgItemText(kModel, Record().E_Name);
}

void AutomaticUpdate::OnShow(bool shown) {
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(31));
    ApplyStyles();
    ApplyTexts();
    m_availableVersion.clear();
    // The mode carries the server's answer behind a word of 7 or 6 letters: "ManualUPDATE<New
    // menu>4.10" leaves "UPDATE<New menu>4.10". With neither word the answer stays empty, and so
    // do the version and the features.
    const std::wstring mode = g_strMode.Get();
    std::wstring answer;
    if (mode.find(L"Ardelux") != std::wstring::npos)
        answer = mode.substr(std::min(mode.size(), std::wstring(L"Ardelux").size()));
    else if (mode.find(L"Manual") != std::wstring::npos)
        answer = mode.substr(std::min(mode.size(), size_t(6)));
    // The answer is used up here, so a later call doesn't take it for a new offer.
    g_strMode = L"";
    const auto fields = AvailabilityFields(answer);
    m_availableVersion = fields.size() > 1 ? fields[1] : L"";
    SetDlgItemText(kVersion, m_availableVersion);
    SetDlgItemText(kFeatures, fields.empty() ? L"" : fields[0]);
    SetDlgItemText(kStatus, Text(82));
    GetDlgItem(kUpdate).EnableWindow(true);
    SetTooltips({{kManual, Text(451)},
                 {kResource, Text(452)},
                 {kTools, Text(453)},
                 {kUpdate, Text(454)},
                 {kCancel, Text(457)},
                 {kRunQsx, Text(464)}});
    GetDlgItem(kResource).EnableWindow(Record().E_FamilyName != L"ORVEX BOX");
}

void AutomaticUpdate::OnUpdate() {
    // The family names the folder the firmware is stored in, so without one there is no use in
    // starting the worker.
    if (Record().E_FamilyName.empty()) {
        ErrorBox(*this, Text(142));
        WriteLog(L"Wrong family ID found");
        return;
    }
    // A worker told to stop may still wait for the server; the new update starts once it has ended.
    if (m_worker.IsRunning() && m_worker.StopRequested()) {
        GetDlgItem(kUpdate).EnableWindow(false);
        m_worker.Join();
        GetDlgItem(kUpdate).EnableWindow(true);
        // The page may have been left while the join waited; no update is started on a hidden
        // page.
        if (!IsWindowVisible()) return;
    }
    m_worker.Start([this] {
        WriteLog(L"Automatic Update worker thread started");
        AutomaticUpdateWorker();
    });
}

void AutomaticUpdate::SetAutomaticControls(bool enable) {
    // Cancel is left out because it has to stay usable while the worker runs; only its text
    // changes.
    for (int id : {kUpdate, kHome, kManual, kRunQsx, kResource, kTools})
        GetDlgItem(id).EnableWindow(enable);
    SetDlgItemText(kCancel, Text(enable ? 29 : 40));
    Invalidate(true);
}

void AutomaticUpdate::LeaveAutomaticPage() {
    Go(kMainTitle);
}

// For a worker that fails by itself. Callers skip it where the user may have stopped the worker,
// since the stop has then set the page back already.
void AutomaticUpdate::GiveUp() {
    SetAutomaticControls(true);
    LeaveAutomaticPage();
}

void AutomaticUpdate::StopAutomaticUpdate() {
    {
        // The worker waits at its next step while the user decides.
        StopQuestion question;
        // What a stop does depends on how far the worker has come. A running script has its own
        // question, a download is asked about here, and at other times the worker is stopped and
        // the page left without a question.
        if (g_bRun) {
            AskStopScript(*this);
            return;
        }
        if (m_downloadRunning) {
            if (AskYesNo(*this, Text(348), Text(74))) {
                g_nDownloadAbort = 1;
                // This is what the worker looks at after the download: finding it false, it
                // deletes the archive and enables the controls. The page isn't left in this case.
                m_downloadRunning = false;
                // Stopped as any stopped worker: an Update once the page is idle again waits for its end.
                m_worker.RequestStop();
            }
            return;
        }
        // Requested while the question still holds the worker, so the worker finds the request as
        // soon as it goes on.
        m_worker.RequestStop();
    }
    // A stopped worker writes nothing more: the page is set back here.
    WriteLog(L"********Automatic Update exited************");
    SetAutomaticControls(true);
    LeaveAutomaticPage();
}

bool AutomaticUpdate::ParseServerError(const std::wstring& answer) {
    // The first rule that matches wins, and case doesn't count. "ServerError" and "MysqlError"
    // both contain "Error", so they have to stand before it: otherwise an unreachable server would
    // be logged as a problem in retrieving details.
    static const std::pair<const wchar_t*, const wchar_t*> rules[] = {
        {L"ServerError", L"Internet down or Server unavailable"},
        {L"MysqlError", L"Problem in retrieving details from the Server"},
        {L"Error", L"Problem in retrieving details from the Server"},
        {L"Servlet Could not", L"Problem in retrieving details from the Server"},
        {L"JDBC Driver not", L"Problem in retrieving details from the Server"}};
    for (auto [word, line] : rules)
        if (SignalTypeInfo::ContainsNoCase(answer, word)) {
            WriteLog(std::wstring(line));
            // The box's text is chosen from the whole answer; the rule decides only the line in
            // the log.
            ErrorBox(*this, Text(UnusableReplyText(answer)));
            return false;
        }
    return true;
}

namespace {
std::wstring AskServlet(const std::wstring& key) {
    // `key` picks the servlet's name from the server values: "1" for the first firmware query, "2"
    // for the one after a registration. The reply is trimmed and loses its line breaks, and
    // callers take an empty one as no connection.
    const std::wstring servlet = g_pXmlGlobalObj->GetServerValue(key);
    WriteLog(servlet + L"servlet called.");
    std::wstring answer;
    for (wchar_t c : ax::Trim(ServletEquipmentQuery(servlet)))
        if (c != L'\r' && c != L'\n') answer += c;
    return answer;
}

} // namespace

std::wstring RegistrationLink(const std::wstring& answer, const std::wstring& equipmentName) {
    std::wstring link = answer;
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (wchar_t c : answer + L"&") {
        if (c != L'&') {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    // The first piece, which holds the address and the first parameter, is passed over. For the
    // equipment "T5+", "page?a=1&model=X&b=2" becomes "page?a=1&model=T5PLUS&b=2". Without a model
    // parameter further on, the link is returned unchanged.
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].find(L"model=") == std::wstring::npos) continue;
        std::wstring name;
        // A plus sign in a query commonly stands for a space, so it is spelled out.
        for (wchar_t c : equipmentName)
            name += c == L'+' ? std::wstring(L"PLUS") : std::wstring(1, c);
        const std::wstring item = L"model=" + name;
        // The search goes on behind the inserted text. A new item that contains the old one, such
        // as "model=T5" for "model=T", would otherwise be found again without end.
        for (size_t at = 0; (at = link.find(pieces[i], at)) != std::wstring::npos; at += item.size())
            link.replace(at, pieces[i].size(), item);
        break;
    }
    return link;
}

// Steps 4 to 8: the firmware answer of the server, with the registration of a new equipment between. An answer
// that arrives after the user stopped the worker is dropped.
bool AutomaticUpdate::QueryFirmware() {
    std::wstring answer = AskServlet(L"1");
    if (Stopped()) return false;
    if (answer.empty()) {
        WriteLog(L"Internet down or Server unavailable");
        ErrorBox(*this, Text(65));
        return false;
    }
    if (SignalTypeInfo::ContainsNoCase(answer, L"Newuser")) {
        const std::wstring link = RegistrationLink(answer, Record().E_Name);
        WriteLog(L"New user found for this equipment");
        if (g_pXmlGlobalObj->GetClientValue(L"Others", L"Language").empty())
            g_pXmlGlobalObj->SetClientValue(L"Others", L"English", L"Language");
        // The stop is checked again after the box, which may have stood open for a while. The
        // second query follows whether or not the user chose to open the registration page.
        if (AskYesNo(*this, Text(5), Text(6)) && !Stopped()) OpenWebPage(m_browser, UrlEncode(link, false));
        answer = AskServlet(L"2");
        if (Stopped()) return false;
        if (answer.empty()) {
            WriteLog(L"Internet down or Server unavailable");
            ErrorBox(*this, Text(65));
            return false;
        }
        if (SignalTypeInfo::ContainsNoCase(answer, L"SOFTWARE_UPTODATE")) {
            WriteLog(L"Your Equipment is up to date");
            InformationBox(*this, Text(30)); // the server answered that there is nothing to update
            return false;
        }
    }
    if (!ParseServerError(answer)) return false;
    const auto fields = AnswerFields(answer, 5);
    // Of up to five fields only the first, the archive's address, is used; its part after the last
    // slash names the local file. An answer without fields leaves the address empty, which
    // StartFirmwareDownload refuses.
    m_firmwareUrl = fields.empty() ? L"" : fields[0];
    if (const size_t slash = m_firmwareUrl.rfind(L'/'); slash != std::wstring::npos)
        m_firmwareFileName = ax::Trim(m_firmwareUrl.substr(slash + 1));
    return true;
}

bool AutomaticUpdate::Stopped() const {
    return m_worker.StopRequested();
}

// Runs on the worker's thread. A return before the controls are disabled leaves the page as it
// was; later ones set it back, unless a stop has done so.
void AutomaticUpdate::AutomaticUpdateWorker() {
    WriteLog(L"Automatic Update started to the version : " + m_availableVersion);
    if (!AskYesNo(*this, Text(73) + L" " + m_availableVersion + L"?", Text(74))) {
        WriteLog(L"User abort in Automatic Update");
        return;
    }
    // Once stopped, the worker ends at its next step and writes nothing more; the stop has set the page back.
    if (!AtStopStep([this] { return !Stopped(); })) return;
    SetDlgItemText(kStatus, L"");
    SetAutomaticControls(false);
    if (!QueryFirmware()) {
        if (!Stopped()) GiveUp();
        return;
    }
    m_firmwareFolder = CreateFirmwareFolders();

    if (!AtStopStep([this] {
            if (Stopped()) return false;
            // Checked and set within one step, so a stop comes either before it and ends the
            // worker, or after it and finds a download to ask about.
            m_downloadRunning = true;
            return true;
        }))
        return;
    m_statusBlinker.Start(Item<Label>(kProgress), Text(88));
    // The text for an error box, or empty both when the file has come in and when the user stopped
    // it. That is why the flag is looked at before the text.
    const std::wstring failure = StartFirmwareDownload();
    m_statusBlinker.Stop();
    // Unless the user stopped it meanwhile, the download ends here; a stop's question is answered first.
    if (!AtStopStep([this] { return m_downloadRunning.exchange(false); })) {
        WriteLog(L"Firmware file download stopped by the user");
        std::error_code ignored;
        // The error is ignored because the stop may have come before a file was written.
        std::filesystem::remove(ax::ToPath(m_zipPath), ignored);
        Item<ProgressCtrl>(kBar).SetPos(0);
        SetAutomaticControls(true);
        return;
    }
    if (!failure.empty()) {
        ErrorBox(*this, failure);
        return GiveUp();
    }
    if (!UnzipFirmware()) {
        ErrorBox(*this, Text(kUnzipFailedText));
        return GiveUp();
    }
    // The update folder is the archive's name without its ".zip" ending, beside it.
    if (m_zipPath.size() < 4 || !ax::EqualsNoCase(m_zipPath.substr(m_zipPath.size() - 4), L".zip")) {
        WriteLog(L"Error while getting path for update");
        ErrorBox(*this, Text(346));
        return GiveUp();
    }
    // "Firmware/MORVEN/fw.zip" gives "Firmware/MORVEN/fw/". The slash at the end matters:
    // CheckUpdateFolder appends the INI file's name directly.
    const std::wstring folder = ax::Trim(m_zipPath.substr(0, m_zipPath.size() - 4)) + L"/";
    if (!CheckUpdateFolder(folder)) {
        if (!Stopped()) GiveUp();
        return;
    }

    // Copied once, so that the choice of engine, the equipment's name and the serial number of the
    // reminder belong to the same record however long the script runs.
    const EquipmentRecord record = Record();
    if (!EnterScriptRun(L"AutomaticUpdate", [this] { return Stopped(); })) return;
    WriteLog(L"INI file reading started");
    qsx::ScriptResult code;
    // An equipment with a Telnet address and a port other than -1 gets the Morven engine, as does
    // one with the XML file format. An address with port -1 and another format gets the plain one.
    if ((!record.E_TelnetIP.empty() && record.TelnetPort != -1) || record.E_FileFormat == L"XML") {
        CQsxScript_Morven engine;
        code = engine.ReadUpdateIni(folder, record.E_Name);
    } else {
        CQsxScript engine;
        code = engine.ReadUpdateIni(folder, record.E_Name);
    }
    LeaveScriptRun();

    const RunOutcome outcome = OutcomeOf(qsx::UpdatePage::Automatic, code);
    // Set ahead of the report, whose last callback may leave this page and bring up another.
    if (outcome.redetect) g_bRedetectOnShow = true;
    ReportRun(
        *this, outcome, code,
        [&] {
            InformationBox(*this, Text(46) + L" " + m_availableVersion + L"." + L"\n" + Text(47));
            WriteLog(L"Automatic Update successfully completed to the version : " + m_availableVersion);
            // The reminder goes only in the callback for success, so an update that was
            // interrupted or failed keeps it.
            DeleteReminderFile(record.E_SerialNo);
        },
        [this] {
            WriteLog(L"Automatic Update process aborted due to user interruption for the version : " +
                     m_availableVersion);
        },
        L"Unknown error found while updating",
        [&] {
            SetAutomaticControls(true);
            SetDlgItemText(kFeatures, L"");
            SetDlgItemText(kVersion, L"");
            if (outcome.leave) LeaveAutomaticPage();
        });
}

std::wstring AutomaticUpdate::CreateFirmwareFolders() {
    namespace fs = std::filesystem;
    const std::wstring firmware = g_strDataFolder.Get() + L"/Firmware";
    std::error_code ignored;
    for (const wchar_t* family : {L"TALISKA", L"TALISKA-II", L"TALISKA-HD", L"MORVEN"})
        fs::create_directories(ax::ToPath(firmware + L"/" + family), ignored);
    // The family's name may come from the server: it stands only as one folder inside the firmware folder.
    const std::wstring family = Record().E_FamilyName;
    if (!ax::IsBareFileName(family)) {
        WriteLog(L"Family name refused : " + LoggedName(family));
        // The empty folder tells StartFirmwareDownload to refuse the update before anything is
        // fetched.
        return L"";
    }
    const std::wstring folder = firmware + L"/" + family;
    // A folder that exists already is no error, so this can run at each update.
    fs::create_directories(ax::ToPath(folder), ignored);
    return folder;
}

std::wstring AutomaticUpdate::StartFirmwareDownload() {
    if (m_firmwareFolder.empty()) return RefusedNameText(Record().E_FamilyName); // its refusal is logged
    if (m_firmwareUrl.empty()) { // the server's answer named no file
        WriteLog(UnusableReplyLogLine(kUnknownReplyText));
        return Text(kUnknownReplyText);
    }
    return DownloadFirmwareFile();
}

namespace {
// The download's share on the page's bar while it comes in.
class DownloadBar : public CCallback {
public:
    explicit DownloadBar(ProgressCtrl bar) : m_bar(bar) {
        // The bar counts in percent from here on, which is what OnProgress sets.
        m_bar.SetRange(0, 100);
        m_bar.SetPos(0);
    }
    bool OnProgress(uint64_t progress, uint64_t progressMax) override {
        if (progressMax > 0) {
            // Progress beyond the stated size is cut to it, so the result stays within 0 to 100;
            // 512 of 2048 bytes give 25. While the size is still unknown, and so 0, the bar isn't
            // touched.
            const int percent = static_cast<int>(std::min<uint64_t>(progress, progressMax) * 100 / progressMax);
            // The bar is set only when the whole percent changes, not at each block received.
            // m_shown starts at -1 so that 0 counts as a change too.
            if (percent != m_shown) m_bar.SetPos(m_shown = percent);
        }
        // The base class still answers whether the transfer goes on; this class only adds the bar.
        return CCallback::OnProgress(progress, progressMax);
    }

private:
    ProgressCtrl m_bar;
    int m_shown = -1;
};
} // namespace

std::wstring AutomaticUpdate::DownloadFirmwareFile() {
    // An earlier stop leaves the flag at 1, so it is cleared before a new transfer.
    g_nDownloadAbort = 0;
    DownloadBar progress(Item<ProgressCtrl>(kBar));
    m_zipPath = m_firmwareFolder + L"/" + m_firmwareFileName;
    // A name from the server stands only as one file name inside the firmware folder.
    const bool named = ax::IsBareFileName(m_firmwareFileName);
    if (named)
        WriteLog(L"Firmware file download started");
    else
        WriteLog(L"Firmware file name refused : " + LoggedName(m_firmwareFileName));
    // A refused name fetches nothing, yet the code goes on to the stop check below, so a stop
    // comes before the refusal's text.
    const ax::DownloadResult fetched =
        named ? URLDownloadToFile(m_firmwareUrl, m_zipPath, &progress) : ax::DownloadResult{};
    SetDlgItemText(kProgress, L"");
    // Once the user has stopped the download it counts for nothing, though it may have come in whole meanwhile;
    // the worker tells of the stop.
    if (!AtStopStep([this] { return m_downloadRunning.load(); })) return L"";
    if (!named) return RefusedNameText(m_firmwareFileName);
    if (!fetched.ok) {
        // What went wrong, as the box tells it: the server's error status, or why it could not be reached.
        std::wstring cause = DownloadFailureDescription(fetched);
        // Without a status from the server the code is 0 and only the description is logged;
        // otherwise a cause ends in, say, " (404)".
        if (fetched.httpCode != 0) cause += L" (" + std::to_wstring(fetched.httpCode) + L")";
        WriteLog(L"Error in downloading firmware file from Server to PC : " + cause);
        WriteLog(L"Error while downloading file from Server to PC :" + LoggedName(m_firmwareUrl));
        return Text(DownloadFailureText(fetched));
    }
    // Counted only once the file is in and the user hasn't stopped the download.
    CountDownload(L"firmware", m_firmwareFileName);
    return L"";
}

bool AutomaticUpdate::UnzipFirmware() {
    WriteLog(LogText(L"Unzipping the downloaded firmware file\nZip file path :") + m_zipPath +
             L"\nSource Path" + m_firmwareFolder);
    if (!UnpackFirmwareArchive(m_zipPath)) {
        WriteLog(L"Error in Unzipping");
        // The worker shows the box for this failure; here it is only logged.
        return false;
    }
    WriteLog(g_strOsName.Get() == L"WINXP" ? LogText(L"Unzipping successful") : LogText(L"Successfully Unzipped"));
    return true;
}

bool AutomaticUpdate::CheckUpdateFolder(const std::wstring& folder) {
    namespace fs = std::filesystem;
    const std::wstring subfamilyId = GetSubFamilyId();
    std::wstring ini;
    std::error_code error;
    // With the error code, a folder that is missing gives no entries instead of an exception, and
    // ends as an INI file not found.
    for (const auto& entry : fs::directory_iterator(ax::ToPath(folder), error)) {
        const std::wstring name = ax::FromPath(entry.path().filename());
        // Compared in capitals, so "Update.ini" matches too. The first match in the directory's
        // own order is taken.
        if (UpperCase(name).find(L".INI") != std::wstring::npos) {
            ini = name;
            break;
        }
    }
    if (ini.empty()) {
        WriteLog(L".INI file not found in the directory :" + folder);
        return false;
    }
    std::ifstream file(ax::ToPath(folder + ini));
    if (!file) {
        // Read at once, since a later call could change errno.
        const std::wstring reason = ax::AnsiToWide(std::strerror(errno));
        WriteLog(reason + L" : ");
        ErrorBox(*this, reason);
        return false;
    }
    const std::wstring equipmentName = Record().E_Name;
    // The id read from the INI file for this equipment has to equal its subfamily id. Otherwise
    // the update ends here, before the script engine has read anything from the folder.
    if (ReadUpdateFolderIni(file, equipmentName, IniReading::BlockOnly).iniId != subfamilyId) {
        LogSubFamilyRefused(equipmentName);
        ErrorBox(*this, equipmentName +
                            L" equipment model is not allowed to be updated through Ardelux 4, Please contact KORVAN ");
        return false;
    }
    WriteLog(L" Both IniFile ID and AX4_DB ID are same");
    return true;
}

} // namespace ax::update
