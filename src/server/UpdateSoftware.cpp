/*
 * Runs the dialog that offers a new program version: download the installer now or be reminded
 * later. OnOkButton either saves a reminder date and closes, or asks the server for permission,
 * hides the dialog and starts DownloadInstallerThread, which asks for a file name, downloads and
 * reports the result. That thread works on this object, so the object must outlive it;
 * WaitForDownload ensures this in the destructor and before a new thread is started.
 */
#include "server/UpdateSoftware.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "server/SelfUpdate.h"
#include "server/Servlets.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

using namespace ax::ui;

namespace {

enum {
    kOk = 1001,
    kCancel = 3858,
    kPeriod = 1015,
    kDownloadNow = 1027,
    kRemindLater = 1028,
    kTitle = 3933,
    kMessage = 3488,
    kDownloadLabel = 3492,
    kRemindLabel = 3493,
    kSelectLabel = 1003
};

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

} // namespace

UpdateSoftware::UpdateSoftware(Window* parent, std::wstring installerUrl)
    : Dialog(277, parent), m_installerUrl(std::move(installerUrl)) {}

UpdateSoftware::~UpdateSoftware() {
    // The thread uses m_installerUrl and this window as parent, and destroying a std::thread that
    // is still joinable would end the program.
    WaitForDownload();
}

void UpdateSoftware::WaitForDownload() {
    // Not joinable before the first download or after an earlier join, so repeated calls do
    // nothing.
    if (m_download.joinable()) m_download.join();
}

bool UpdateSoftware::OnInitDialog() {
    Dialog::OnInitDialog();
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(L"IDD_SOFTWAREREM"), *this, 277, 96.0);
    }
    SetIcon(128, true);
    SetIcon(128, false);
    // The members must be tied to their controls before the period list is filled and disabled
    // below.
    SubclassDlgItem(kPeriod, m_period);
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    struct Style {
        int id, text, height, weight;
        Colour colour;
    };
    const Style styles[] = {{kTitle, 32, 16, 700, RGB(0, 0, 225)},
                            {kMessage, 376, 14, 700, RGB(0, 0, 0)},
                            {kDownloadLabel, 375, 14, 400, RGB(0, 0, 0)},
                            {kRemindLabel, 377, 14, 400, RGB(0, 0, 0)},
                            {kSelectLabel, 374, 14, 400, RGB(0, 0, 0)}};
    for (const Style& style : styles) {
        Label label = Item<Label>(style.id);
        label.SetFont(L"Arial", style.height, style.weight);
        label.SetTextColor(style.colour);
        label.SetTransparent(true);
        label.SetWindowText(Text(style.text));
    }
    SetDlgItemText(kOk, Text(48));
    // The order is part of the logic: OnOkButton casts the selected index straight to
    // ReminderPeriod, so these texts must follow the order of that enum.
    for (int text : {459, 460, 461})
        m_period.AddString(Text(text));
    m_period.SetCurSel(0);
    // The period matters only for a reminder, so it starts disabled to match "download now" being
    // checked. The two handlers below clear each other's button and switch the list accordingly.
    m_period.EnableWindow(false);
    Item<Button>(kDownloadNow).SetCheck(1);
    Item<Button>(kRemindLater).SetCheck(0);

    HandleCommand(kOk, [this] { OnOkButton(); });
    HandleCommand(kCancel, [this] { EndDialog(IDCANCEL); });
    HandleCommand(kDownloadNow, [this] {
        Item<Button>(kRemindLater).SetCheck(0);
        m_period.EnableWindow(false);
    });
    HandleCommand(kRemindLater, [this] {
        Item<Button>(kDownloadNow).SetCheck(0);
        m_period.EnableWindow(true);
    });
    return true;
}

bool UpdateSoftware::OnEraseBkgnd(DC& dc) {
    Dialog::OnEraseBkgnd(dc);
    // Drawn after the base class has erased the background, which would otherwise cover the
    // bitmap.
    dc.DrawBitmap(370, 0, 0);
    return true;
}

void UpdateSoftware::OnOkButton() {
    if (Item<Button>(kDownloadNow).GetCheck() != 1) {
        // GetCurSel gives -1 when nothing is selected; max turns that into 0, the first period.
        SaveReminderDate(static_cast<ReminderPeriod>(std::max(0, m_period.GetCurSel())));
        // The caller gets the same result as for the Cancel button; the saved date is the only
        // difference.
        EndDialog(IDCANCEL);
        return;
    }
    std::wstring reply;
    switch (AskDownloadPermission(&reply)) {
    case DownloadPermission::Allow:
        // Assigning to a thread that is still joinable ends the program, even if its function has
        // already returned.
        WaitForDownload(); // an earlier download has ended by the time the dialog is shown again
        m_download = std::thread(&UpdateSoftware::DownloadInstallerThread, this);
        ShowWindow(SW_HIDE);
        break;
    // This answer and the next leave the dialog open, so the user can press OK again.
    case DownloadPermission::PleaseWait:
        MessageBox(this, Text(173), Text(101), MB_OK | MB_ICONINFORMATION);
        break;
    case DownloadPermission::Unavailable: // the box says what became of the request
        MessageBox(this, Text(UnusableReplyText(reply)), Text(101), MB_OK | MB_ICONINFORMATION);
        break;
    }
}

void UpdateSoftware::DownloadInstallerThread() {
    FileDialog save(false, L"All File", ProposedInstallerName(m_installerUrl), L"All File(*.exe)|*.exe||",
                    this);
    // Cancelling the file dialog ends the thread without a message and without a download.
    if (save.DoModal() != IDOK || save.GetPathName().empty()) return;
    const std::wstring path = save.GetPathName();
    const InstallerDownloadResult result = DownloadInstaller(m_installerUrl, path, [this] {
        MessageBox(this, Text(17), L"Ardelux 4", MB_OK | MB_ICONINFORMATION);
    });
    MessageBox(this, result.message, Text(result.captionText),
               MB_OK | (result.error ? MB_ICONERROR : MB_ICONINFORMATION));
    // Shown, never started: the user decides what to do with the installer.
    if (result.ok)
        ax::StartProgram({"xdg-open", ax::WideToUtf8(ax::FromPath(ax::ToPath(path).parent_path()))});
}
