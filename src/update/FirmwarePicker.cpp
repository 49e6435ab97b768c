/*
 * Fetches firmware archives from the server, either in a dialog of its own or in a panel attached
 * to a file dialog; ServerPicker does the work for both. Checking the server fills the list, the
 * selected name gives the address, and the download thread stores the archive below the data
 * folder and unpacks it. The target path is handed out through a locked SharedDownloadPath, since
 * the thread writes it while others may read it. The global g_nDownloadAbort must be 0 before a
 * download starts; Stop sets it to 1.
 */
#include "update/FirmwarePicker.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Download.h"
#include "server/Servlets.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace ax::ui;

namespace ax::update {

namespace {
// ServerPicker uses the first two ids and kStatus alike in both dialogs, while the list, bar and
// busy ids differ and come in through Controls. kCancel and kTitle are used by MyFileDialogWin7
// alone.
enum : int {
    kCheckServer = 1,
    kDownloadToPc = 2,
    kCancel = 1000,
    kStatus = 1003,
    kTitle = 3883,
};
constexpr int kBackground = 393;
// Names after the hundredth are dropped from the list.
constexpr size_t kMaxNames = 100;

// One path for each kind of dialog, kept outside the objects so that it can still be read when the
// dialog is gone.
SharedDownloadPath g_pickerPath, g_panelPath;
} // namespace

void SharedDownloadPath::Set(std::wstring path) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_path = std::move(path);
}

// Returns a copy made under the lock, so the caller never holds a reference to a string that
// another thread may be replacing.
std::wstring SharedDownloadPath::Get() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

// Splits the reply at "<", "*" and ">", in any mix. The "<" added at the end closes the last
// piece: "a.zip*b.zip" yields "a.zip" at the "*" and "b.zip" at the added "<". Empty pieces
// between neighbouring separators are skipped, and repeated names are kept.
std::vector<std::wstring> FirmwareListNames(const std::wstring& reply) {
    std::vector<std::wstring> names;
    std::wstring piece;
    for (wchar_t c : reply + L"<") {
        if (c != L'<' && c != L'*' && c != L'>') {
            piece += c;
            continue;
        }
        if (!piece.empty() && names.size() < kMaxNames) names.push_back(piece);
        piece.clear();
    }
    return names;
}

ServerPicker::ServerPicker(Dialog& dialog, Controls controls, SharedDownloadPath& path, bool boxWhenDone)
    : m_dialog(dialog), m_ids(controls), m_path(path), m_boxWhenDone(boxWhenDone) {}

// The download thread uses this object and its dialog, so it must have ended before either goes
// away.
ServerPicker::~ServerPicker() {
    Stop();
    Join();
}

// Raises both stop signals, the global download flag and the thread's own request, and returns
// without waiting; Join does the waiting. The flag is global, so it is not confined to this
// picker.
void ServerPicker::Stop() {
    g_nDownloadAbort = 1;
    m_download.RequestStop();
}

void ServerPicker::Join() { m_download.Join(); }

// Needs the dialog's window and controls to exist, hence the calls from OnInitDialog. Download to
// PC starts disabled because there is no list to choose from yet, and the path is cleared so that
// a result from an earlier showing is not taken for a new one.
void ServerPicker::Init() {
    m_dialog.SubclassDlgItem(kCheckServer, m_checkServer);
    m_dialog.SubclassDlgItem(kDownloadToPc, m_downloadToPc);
    m_dialog.HandleCommand(kCheckServer, [this] { OnCheckServer(); });
    m_dialog.HandleCommand(kDownloadToPc, [this] { OnDownloadToPc(); });
    m_dialog.HandleCommand(m_ids.list, [this] { OnServerListSelChange(); }, LBN_SELCHANGE);
    m_dialog.SetDlgItemText(kCheckServer, Text(55));
    m_dialog.SetDlgItemText(kDownloadToPc, Text(87));
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(false);
    ProgressCtrl bar = m_dialog.Item<ProgressCtrl>(m_ids.bar);
    bar.ShowWindow(SW_SHOW);
    bar.SetRange(1, 10);
    Label status = m_dialog.Item<Label>(kStatus);
    status.SetWindowText(L"");
    status.SetTextColor(RGB(0, 0, 255));
    status.SetFont(L"Arial", 14, 700);
    status.SetTransparent();
    m_downloadRunning = false;
    m_path.Set(L"");
}

std::wstring MyFileDialogWin7::DownloadPath() { return g_pickerPath.Get(); }

MyFileDialogWin7::MyFileDialogWin7(Window* parent)
    : Dialog(kTemplate, parent), m_picker(*this, {502, 503, 504}, g_pickerPath, true) {}

// Stopping and joining in the body ends the thread while all of the dialog's members are still
// alive.
MyFileDialogWin7::~MyFileDialogWin7() {
    m_picker.Stop();
    m_picker.Join();
}

bool MyFileDialogWin7::OnInitDialog() {
    Dialog::OnInitDialog();
    m_picker.Init();
    SubclassDlgItem(kCancel, m_cancel);
    HandleCommand(kCancel, [this] { Leave(); });
    SetDlgItemText(kCancel, Text(40));
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 0xE1));
    SetDlgItemText(kTitle, L"KORVAN Server");
    return true;
}

bool MyFileDialogWin7::OnEraseBkgnd(DC& dc) {
    Dialog::OnEraseBkgnd(dc);
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

bool MyFileDialogWin7::PreTranslateMessage(Message& msg) {
    // Escape would reach the Download to PC button, whose id is the one Escape sends.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true;
    return Dialog::PreTranslateMessage(msg);
}

void MyFileDialogWin7::Leave() {
    // The destructor waits for the thread.
    m_picker.Stop();
    // The dialog ends with IDCANCEL after a finished download too, so the result code does not
    // tell whether a file was fetched.
    EndDialog(IDCANCEL);
}

std::wstring MyFileDialogPanel::DownloadPath() { return g_panelPath.Get(); }

MyFileDialogPanel::MyFileDialogPanel() : Dialog(kTemplate), m_picker(*this, {1034, 1067, 1010}, g_panelPath, false) {}

MyFileDialogPanel::~MyFileDialogPanel() {
    m_picker.Stop();
    m_picker.Join();
}

bool MyFileDialogPanel::OnInitDialog() {
    Dialog::OnInitDialog();
    m_picker.Init();
    return true;
}

void MyFileDialogPanel::OnDestroy() {
    // The file dialog closed: a download still running stops; the destructor waits for the thread.
    m_picker.Stop();
}

// The panel is handed over by address and has to outlive the showing of the file dialog; as a
// member it does.
MyFileDialog::MyFileDialog(std::wstring_view defaultExt, std::wstring_view filter, const Window* parent)
    : FileDialog(true, defaultExt, L"", filter, parent) {
    SetExtension(&m_panel);
}

// Puts the controls back after a failed check or a refused name. Download to PC is left alone
// here: both callers have disabled it beforehand.
void ServerPicker::CheckFailed() {
    ProgressCtrl bar = m_dialog.Item<ProgressCtrl>(m_ids.bar);
    bar.SetPos(0);
    bar.ShowWindow(SW_HIDE);
    m_dialog.GetDlgItem(kCheckServer).EnableWindow(true);
    m_dialog.SetDlgItemText(kStatus, L"");
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_HIDE);
}

void ServerPicker::OnCheckServer() {
    WriteLog(L"Checking Server in Manual Update for firmware files");
    ProgressCtrl bar = m_dialog.Item<ProgressCtrl>(m_ids.bar);
    bar.ShowWindow(SW_SHOW);
    bar.SetRange(0, 10);
    m_dialog.GetDlgItem(kCheckServer).EnableWindow(false);
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(false);
    m_dialog.SetDlgItemText(kStatus, Text(85));
    // The bar does not measure anything during the request: it stands at 6 while waiting and goes
    // to 10 once the request is over.
    bar.SetPos(6);
    ListBox list = m_dialog.Item<ListBox>(m_ids.list);
    // Emptied before the request, so a failed check leaves no names from an earlier one to pick.
    list.ResetContent();
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_SHOW);
    // The request runs beside the window, which shows the text and the bar above while the server is silent.
    std::wstring reply;
    // Set after reply is written, and reply is read only after the join, so the two threads never
    // use the string at the same time.
    std::atomic<bool> answered = false;
    std::thread request([&] {
        reply = ax::Trim(ServletEquipmentQuery(g_pXmlGlobalObj->GetServerValue(L"6")));
        answered = true;
    });
    // Messages are still handled during the wait, which keeps the window painted. The join that
    // follows is needed in every case, even after the hour has run out, because the thread refers
    // to local variables of this method.
    WaitPumping([&] { return answered.load(); }, std::chrono::hours(1));
    request.join();
    bar.SetPos(10);
    // The box comes before CheckFailed, so the bar and the status text stay in place until the
    // user closes it.
    const auto failed = [&](const wchar_t* line, int text, unsigned icon) {
        WriteLog(std::wstring(line));
        MessageBox(&m_dialog, Text(text), Text(99), MB_OK | icon);
        CheckFailed();
    };
    if (reply.empty() || reply.find(L"ServerError") != std::wstring::npos)
        return failed(L"Internet down or Server not available", 65, MB_ICONERROR);
    // The search respects case and looks anywhere in the reply. "ServerError" does not contain
    // "error", which is why it has its own test above.
    for (const wchar_t* word : {L"error", L"Myerror", L"Servlet Could not", L"JDBC Driver not"})
        if (reply.find(word) != std::wstring::npos)
            return failed(L"Error while retrieving information from Server or problem in Server",
                          UnusableReplyText(reply), MB_ICONERROR);
    if (reply.find(L"NORECORDS") != std::wstring::npos)
        return failed(L"No records found in the serve", 170, MB_ICONINFORMATION);
    const auto names = FirmwareListNames(reply);
    for (size_t j = 0; j < names.size(); ++j) {
        bar.SetPos(static_cast<int>(j));
        list.AddString(names[j]);
    }
    list.SetCurSel(0);
    bar.SetPos(0);
    bar.ShowWindow(SW_SHOW);
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(true);
    m_dialog.SetDlgItemText(kStatus, L"");
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_HIDE);
}

// Sets the file name and the address together, so that they belong to the same list entry; without
// a selection both keep their former values. With separator "/", family "F1" and name "a.zip" the
// address is server value 7 followed by "upload/F1/Firmware/a.zip". Nothing is put between value 7
// and "upload", so that value must bring its own separator.
void ServerPicker::OnServerListSelChange() {
    ListBox list = m_dialog.Item<ListBox>(m_ids.list);
    const int selected = list.GetCurSel();
    if (selected < 0) return;
    const std::wstring name = list.GetText(selected);
    if (name.empty()) return;
    m_serverFileName = name;
    const std::wstring separator = g_pXmlGlobalObj->GetServerValue(L"5");
    m_serverUrl = g_pXmlGlobalObj->GetServerValue(L"7") + L"upload" + separator +
                  g_pXmlGlobalObj->Equipment().E_FamilyName + separator + L"Firmware" + separator + name;
}

void ServerPicker::OnDownloadToPc() {
    // Reads the selection again, so the entry preselected by the check can be downloaded without a
    // click in the list.
    OnServerListSelChange();
    if (m_serverUrl.empty()) return;
    m_path.Set(L"");
    // Has to come before the thread starts: an earlier Stop or a completed download leaves the
    // flag at 1.
    g_nDownloadAbort = 0;
    if (!m_download.Start([this] {
            const bool done = PickerDownloadWorker();
            m_dialog.Item<ProgressCtrl>(m_ids.bar).SetPos(0);
            // A failed download leaves no file behind (the download itself sees to that).
            if (!done && m_downloadRunning) WriteLog(L"Problem in downloading firmware file in Manual Update");
        })) {
        WriteLog(L"Couldn't create download thread!");
        return;
    }
    m_dialog.GetDlgItem(kCheckServer).EnableWindow(true);
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(true);
}

// Runs on the download thread and returns true only when the archive has arrived and been
// unpacked. The names are checked before they become part of a path, and the buttons are disabled
// from then until the transfer ends.
bool ServerPicker::PickerDownloadWorker() {
    ProgressCtrl bar = m_dialog.Item<ProgressCtrl>(m_ids.bar);
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_SHOW);
    WriteLog(L"Downloading firmware file in Manual Update");
    m_dialog.SetDlgItemText(kStatus, Text(88));
    bar.SetRange(1, 10);
    bar.SetPos(2);
    m_download.Sleep(200);
    m_downloadRunning = true;
    const std::wstring family = g_pXmlGlobalObj->Equipment().E_FamilyName;
    const std::wstring folder = g_strDataFolder.Get() + L"/Firmware/" + family;
    m_dialog.GetDlgItem(kCheckServer).EnableWindow(false);
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(false);
    bar.SetPos(5);
    m_download.Sleep(200);
    // Names from the server stand only as one folder in the firmware folder and one file name inside it.
    if (!ax::IsBareFileName(family) || !ax::IsBareFileName(m_serverFileName)) {
        const bool familyRefused = !ax::IsBareFileName(family);
        WriteLog(familyRefused ? L"Family name refused : " + LoggedName(family)
                               : L"Firmware file name refused : " + LoggedName(m_serverFileName));
        ErrorBox(m_dialog, RefusedNameText(familyRefused ? family : m_serverFileName));
        CheckFailed();
        // With the list empty, the user has to check the server again before another download.
        m_dialog.Item<ListBox>(m_ids.list).ResetContent();
        m_downloadRunning = false;
        return false;
    }
    const std::wstring path = folder + L"/" + m_serverFileName;
    m_path.Set(path);
    // Creates each missing level of the path; folders that already exist are no error.
    std::filesystem::create_directories(ax::ToPath(folder));
    CCallback callback;
    const ax::DownloadResult result = URLDownloadToFile(m_serverUrl, path, &callback);
    bar.SetPos(10);
    if (!result.ok) {
        wchar_t code[16];
        std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result.code));
        const std::wstring description = DownloadFailureDescription(result);
        // A download stopped on purpose gets no box and no reset of the controls, just the log
        // entry below.
        if (!result.aborted) {
            ErrorBox(m_dialog, Text(DownloadFailureText(result)));
            m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_HIDE);
            m_dialog.SetDlgItemText(kStatus, L"");
            m_dialog.GetDlgItem(kCheckServer).EnableWindow(true);
            m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(false);
            m_dialog.Item<ListBox>(m_ids.list).ResetContent();
        }
        WriteLog(LogText(L"Download failed.  Error = ") + std::wstring(code) + L"\n\n" + description);
        return false;
    }
    // Counted as soon as the transfer has succeeded, thus also when the archive is removed just
    // below.
    CountDownload(L"firmware", m_serverFileName);
    // Closed while the archive came in whole: no one waits for it any more, so it is not unpacked.
    if (m_download.StopRequested()) {
        // With the error code passed in, a file that cannot be removed raises no exception.
        std::error_code ignored;
        std::filesystem::remove(ax::ToPath(path), ignored);
        return false;
    }
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_HIDE);
    m_dialog.SetDlgItemText(kStatus, L"");
    m_downloadRunning = false;
    m_dialog.GetDlgItem(kCheckServer).EnableWindow(true);
    m_dialog.GetDlgItem(kDownloadToPc).EnableWindow(true);
    g_nDownloadAbort = 1;
    // Decides only which log lines are written; the unpacking is the same call either way.
    const bool shell = g_strOsName.Get() != L"WINXP";
    if (shell)
        WriteLog(LogText(L"Unzipping the downloaded Manual firmware file\nZip file path :") + path +
                 L"\nSource Path" + UnpackedFolder(path));
    if (!UnpackFirmwareArchive(path)) {
        WriteLog(shell ? LogText(L"Error in Unzipping") : LogText(L"Unable to unzip the downloaded firmware file"));
        ErrorBox(m_dialog, Text(kUnzipFailedText));
        return false;
    }
    if (shell) WriteLog(L"Successfully Unzipped");
    m_dialog.GetDlgItem(m_ids.busy).ShowWindow(SW_HIDE);
    m_dialog.SetDlgItemText(kStatus, L"");
    WriteLog(L"Successfully downloaded firmware file in Manual Update");
    // The box appears for MyFileDialogWin7, which asks for it in its constructor, and not for the
    // panel. After a stop request it is left out, as the destructor waits for this thread and an
    // open box would hold it up.
    if (m_boxWhenDone && !m_download.StopRequested()) InformationBox(m_dialog, Text(600));
    return true;
}

} // namespace ax::update
