#include "update/FirmwarePicker.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Download.h"
#include "server/Servlets.h"
#include "server/Unzipper.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

using namespace ax::ui;

namespace ax::update {

namespace {
enum : int {
    kCheckServer = 1,
    kDownloadToPc = 2,
    kList = 502,
    kBusy = 503,
    kBar = 504,
    kCancel = 1000,
    kStatus = 1003,
    kTitle = 3883,
};
constexpr int kBackground = 393;
constexpr size_t kMaxNames = 100;

std::mutex g_pathLock;
std::wstring g_downloadPath;
void SetDownloadPath(std::wstring path) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    g_downloadPath = std::move(path);
}
} // namespace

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

std::wstring MyFileDialogWin7::DownloadPath() {
    std::lock_guard<std::mutex> lock(g_pathLock);
    return g_downloadPath;
}

MyFileDialogWin7::MyFileDialogWin7(Window* parent) : Dialog(kTemplate, parent) {}

MyFileDialogWin7::~MyFileDialogWin7() {
    g_nDownloadAbort = 1;
    m_download.Join();
}

bool MyFileDialogWin7::OnInitDialog() {
    Dialog::OnInitDialog();
    HandleCommand(kCancel, [this] { Leave(); });
    HandleCommand(kDownloadToPc, [this] { OnDownloadToPc(); });
    HandleCommand(kList, [this] { OnServerListSelChange(); }, LBN_SELCHANGE);
    SetDlgItemText(kCheckServer, Text(55));
    SetDlgItemText(kDownloadToPc, Text(87));
    SetDlgItemText(kCancel, Text(40));
    GetDlgItem(kDownloadToPc).EnableWindow(false);
    ProgressCtrl bar = Item<ProgressCtrl>(kBar);
    bar.ShowWindow(SW_SHOW);
    bar.SetRange(1, 10);
    Label status = Item<Label>(kStatus);
    status.SetWindowText(L"");
    status.SetTextColor(RGB(0, 0, 255));
    status.SetFont(L"Arial", 14, 700);
    status.SetTransparent();
    StyleCaption(Item<Label>(kTitle), 18, RGB(0, 0, 0xE1));
    SetDlgItemText(kTitle, L"KORVAN Server");
    m_downloadRunning = false;
    SetDownloadPath(L"");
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
    // A download still running stops at its next progress report, a finished one at its next step; the
    // destructor waits for the thread.
    g_nDownloadAbort = 1;
    m_download.RequestStop();
    EndDialog(IDCANCEL);
}

void MyFileDialogWin7::CheckFailed() {
    ProgressCtrl bar = Item<ProgressCtrl>(kBar);
    bar.SetPos(0);
    bar.ShowWindow(SW_HIDE);
    GetDlgItem(kCheckServer).EnableWindow(true);
    SetDlgItemText(kStatus, L"");
    GetDlgItem(kBusy).ShowWindow(SW_HIDE);
}

void MyFileDialogWin7::OnCheckServer() {
    WriteLog(L"Checking Server in Manual Update for firmware files");
    ProgressCtrl bar = Item<ProgressCtrl>(kBar);
    bar.ShowWindow(SW_SHOW);
    bar.SetRange(0, 10);
    GetDlgItem(kCheckServer).EnableWindow(false);
    GetDlgItem(kDownloadToPc).EnableWindow(false);
    SetDlgItemText(kStatus, Text(85));
    bar.SetPos(6);
    ListBox list = Item<ListBox>(kList);
    list.ResetContent();
    GetDlgItem(kBusy).ShowWindow(SW_SHOW);
    const std::wstring reply = ax::Trim(ServletEquipmentQuery(g_pXmlGlobalObj->GetServerValue(L"6")));
    bar.SetPos(10);
    const auto failed = [&](const wchar_t* line, int text, unsigned icon) {
        WriteLog(line);
        MessageBox(this, Text(text), Text(99), MB_OK | icon);
        CheckFailed();
    };
    if (reply.empty() || reply.find(L"ServerError") != std::wstring::npos)
        return failed(L"Internet down or Server not available", 65, MB_ICONERROR);
    for (const wchar_t* word : {L"error", L"Myerror", L"Servlet Could not", L"JDBC Driver not"})
        if (reply.find(word) != std::wstring::npos)
            return failed(L"Error while retrieving information from Server or problem in Server", 65,
                          MB_ICONERROR);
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
    GetDlgItem(kDownloadToPc).EnableWindow(true);
    SetDlgItemText(kStatus, L"");
    GetDlgItem(kBusy).ShowWindow(SW_HIDE);
}

void MyFileDialogWin7::OnServerListSelChange() {
    ListBox list = Item<ListBox>(kList);
    const int selected = list.GetCurSel();
    if (selected < 0) return;
    const std::wstring name = list.GetText(selected);
    if (name.empty()) return;
    m_serverFileName = name;
    const std::wstring separator = g_pXmlGlobalObj->GetServerValue(L"5");
    m_serverUrl = g_pXmlGlobalObj->GetServerValue(L"7") + L"upload" + separator +
                  g_pXmlGlobalObj->Equipment().E_FamilyName + separator + L"Firmware" + separator + name;
}

void MyFileDialogWin7::OnDownloadToPc() {
    OnServerListSelChange();
    if (m_serverUrl.empty()) return;
    SetDownloadPath(L"");
    g_nDownloadAbort = 0;
    if (!m_download.Start([this] {
            const bool done = PickerDownloadWorker();
            Item<ProgressCtrl>(kBar).SetPos(0);
            // A failed download leaves no file behind (the download itself sees to that).
            if (!done && m_downloadRunning) WriteLog(L"Problem in downloading firmware file in Manual Update");
        })) {
        WriteLog(L"Couldn't create download thread!");
        return;
    }
    GetDlgItem(kCheckServer).EnableWindow(true);
    GetDlgItem(kDownloadToPc).EnableWindow(true);
}

bool MyFileDialogWin7::PickerDownloadWorker() {
    ProgressCtrl bar = Item<ProgressCtrl>(kBar);
    GetDlgItem(kBusy).ShowWindow(SW_SHOW);
    WriteLog(L"Downloading firmware file in Manual Update");
    SetDlgItemText(kStatus, Text(88));
    bar.SetRange(1, 10);
    bar.SetPos(2);
    m_download.Sleep(200);
    m_downloadRunning = true;
    const std::wstring family = g_pXmlGlobalObj->Equipment().E_FamilyName;
    const std::wstring folder = g_strDataFolder.Get() + L"/Firmware/" + family;
    GetDlgItem(kCheckServer).EnableWindow(false);
    GetDlgItem(kDownloadToPc).EnableWindow(false);
    bar.SetPos(5);
    m_download.Sleep(200);
    // Names from the server stand only as one folder in the firmware folder and one file name inside it.
    if (!ax::IsBareFileName(family) || !ax::IsBareFileName(m_serverFileName)) {
        WriteLog(ax::IsBareFileName(family) ? L"Firmware file name refused : " + m_serverFileName
                                            : L"Family name refused : " + family);
        ErrorBox(*this, Text(65));
        CheckFailed();
        Item<ListBox>(kList).ResetContent();
        m_downloadRunning = false;
        return false;
    }
    const std::wstring path = folder + L"/" + m_serverFileName;
    SetDownloadPath(path);
    std::filesystem::create_directories(ax::ToPath(folder));
    CCallback callback;
    const ax::DownloadResult result = URLDownloadToFile(m_serverUrl, path, &callback);
    bar.SetPos(10);
    if (!result.ok) {
        wchar_t code[16];
        std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result.code));
        const std::wstring description =
            result.text.empty() ? L"No message available." : ax::AnsiToWide(result.text);
        if (!result.aborted) {
            ErrorBox(*this, Text(65));
            GetDlgItem(kBusy).ShowWindow(SW_HIDE);
            SetDlgItemText(kStatus, L"");
            GetDlgItem(kCheckServer).EnableWindow(true);
            GetDlgItem(kDownloadToPc).EnableWindow(false);
            Item<ListBox>(kList).ResetContent();
        }
        WriteLog(L"Download failed.  Error = " + std::wstring(code) + L"\n\n" + description);
        return false;
    }
    WriteLog(L"Server Download Counters :" + ax::Trim(ServletDownloadCounter(L"firmware", m_serverFileName)));
    // Closed while the archive came in whole: no one waits for it any more, so it is not unpacked.
    if (m_download.StopRequested()) {
        std::error_code ignored;
        std::filesystem::remove(ax::ToPath(path), ignored);
        return false;
    }
    GetDlgItem(kBusy).ShowWindow(SW_HIDE);
    SetDlgItemText(kStatus, L"");
    m_downloadRunning = false;
    GetDlgItem(kCheckServer).EnableWindow(true);
    GetDlgItem(kDownloadToPc).EnableWindow(true);
    g_nDownloadAbort = 1;
    const std::wstring target =
        folder + L"/" + m_serverFileName.substr(0, m_serverFileName.size() >= 4 ? m_serverFileName.size() - 4 : 0);
    if (g_strOsName.Get() == L"WINXP") {
        CUnzipper unzipper;
        if (!unzipper.OpenFresh(path) || !unzipper.UnzipToBaseFolder()) {
            WriteLog(L"Unable to unzip the downloaded firmware file");
            return false;
        }
    } else {
        CUnzipper::CreateFolder(target);
        WriteLog(L"Unzipping the downloaded Manual firmware file\nZip file path :" + path + L"\nSource Path" +
                 target);
        if (!ShellUnzip(path, target)) {
            WriteLog(L"Error in Unzipping");
            return false;
        }
        WriteLog(L"Successfully Unzipped");
    }
    GetDlgItem(kBusy).ShowWindow(SW_HIDE);
    SetDlgItemText(kStatus, L"");
    WriteLog(L"Successfully downloaded firmware file in Manual Update");
    if (!m_download.StopRequested()) InformationBox(*this, Text(600));
    return true;
}

} // namespace ax::update
