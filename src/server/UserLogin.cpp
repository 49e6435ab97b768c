/*
 * Lets a technician log in through a modal dialog and logs him out again on request.
 * ServiceUserLoginCommand is the way in: with g_bServiceUser set it only asks about logging out,
 * otherwise it runs the dialog. The button and the Enter key both lead to OnLogin, which rejects
 * empty fields and then hands over to RunLoginCheck for the server's verdict. m_checking keeps a
 * second login from starting meanwhile, and g_strMode tells OnCancelButton whether a login is
 * under way. Nothing here sets g_bServiceUser to true, so the command reads it once the dialog has
 * ended.
 */
#include "server/UserLogin.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "server/ServiceLogin.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

using namespace ax::ui;

namespace {

enum {
    kUserEdit = 1020,
    kPasswordEdit = 1077,
    kLogin = 3867,
    kCancel = 3858,
    kTitle = 3868,
    kUserCaption = 3869,
    kPasswordCaption = 3870,
    kPleaseWait = 3932,
    kUserWarning = 3934,
    kPasswordWarning = 3935
};

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Any icon other than Error shows as information.
unsigned IconFlag(BoxIcon icon) {
    return icon == BoxIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
}

} // namespace

UserLogin::UserLogin(Window* parent) : Dialog(363, parent) {
    // An empty mode lets Cancel leave without a question until OnLogin sets "Start".
    g_strMode = L"";
}

bool UserLogin::OnInitDialog() {
    Dialog::OnInitDialog();
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(L"IDD_USERLOGIN"), *this, 363, 96.0);
    }
    SetIcon(128, true);
    SetIcon(128, false);
    SubclassDlgItem(kUserEdit, m_user);
    SubclassDlgItem(kPasswordEdit, m_password);
    SubclassDlgItem(kPleaseWait, m_pleaseWait);
    SubclassDlgItem(kUserWarning, m_userWarning);
    SubclassDlgItem(kPasswordWarning, m_passwordWarning);
    SubclassDlgItem(kLogin, m_login);
    SubclassDlgItem(kCancel, m_cancel);
    SetDlgItemText(kLogin, Text(138));
    SetDlgItemText(kCancel, Text(40));
    // A negative text number leaves the label empty at first; those labels are filled later by the
    // blinker or the warnings.
    struct Style {
        int id, text, height;
        Colour colour;
    };
    const Style styles[] = {
        {kTitle, 132, 18, RGB(0, 0, 225)},         {kUserCaption, 133, 14, RGB(0, 0, 0)},
        {kPasswordCaption, 135, 14, RGB(0, 0, 0)}, {kPleaseWait, -1, 16, RGB(0, 0, 225)},
        {kUserWarning, -1, 12, RGB(176, 23, 31)},  {kPasswordWarning, -1, 12, RGB(176, 23, 31)}};
    for (const Style& style : styles) {
        Label label = Item<Label>(style.id);
        label.SetFont(L"Arial", style.height, 700);
        label.SetTextColor(style.colour);
        label.SetTransparent(style.id != kTitle);
        label.SetWindowText(style.text < 0 ? std::wstring() : Text(style.text));
    }
    HandleCommand(kLogin, [this] { OnLogin(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    // Leaving a field updates its warning: shown when the field is empty, erased when it is
    // filled.
    HandleCommand(
        kUserEdit, [this] { ShowEmptyWarning(kUserEdit, kUserWarning, 166); }, EN_KILLFOCUS);
    HandleCommand(
        kPasswordEdit, [this] { ShowEmptyWarning(kPasswordEdit, kPasswordWarning, 169); }, EN_KILLFOCUS);
    return true;
}

bool UserLogin::OnEraseBkgnd(DC& dc) {
    Dialog::OnEraseBkgnd(dc);
    dc.DrawBitmap(370, 0, 0);
    return true;
}

bool UserLogin::PreTranslateMessage(Message& msg) {
    // The key is consumed even while a check runs, so it never reaches the base class.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        if (!m_checking) OnLogin();
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void UserLogin::ShowEmptyWarning(int editId, int warningId, int text) {
    SetDlgItemText(warningId, GetDlgItemText(editId).empty() ? Text(text) : std::wstring());
}

void UserLogin::OnLogin() {
    if (m_checking) return;
    // Both fields are tested before returning, so two empty fields show two warnings at once.
    const bool noUser = m_user.GetWindowText().empty(), noPassword = m_password.GetWindowText().empty();
    if (noUser) m_userWarning.SetWindowText(Text(537));
    if (noPassword) m_passwordWarning.SetWindowText(Text(538));
    if (noUser || noPassword) return;
    m_userWarning.SetWindowText(L"");
    m_passwordWarning.SetWindowText(L"");
    // From here until RunLoginCheck clears the mode, Cancel asks for confirmation first.
    g_strMode = L"Start";
    WriteLog(L"Checking UserLogin Servlet");
    m_blinker.Start(m_pleaseWait, Text(167));
    const bool accepted = RunLoginCheck();
    m_blinker.Stop();
    // A refused login leaves the dialog open for another try.
    if (accepted) EndDialog(IDCANCEL);
}

bool UserLogin::RunLoginCheck() {
    m_checking = true;
    const std::wstring user = m_user.GetWindowText(), password = m_password.GetWindowText();
    // Cancel is left out of the list and stays enabled during the check.
    for (int id : {kUserEdit, kPasswordEdit, kLogin})
        GetDlgItem(id).EnableWindow(false);
    const LoginCheckResult result = CheckServiceUserLogin(user, password);
    // Accepted and refused logins both report here; the result supplies the text, caption and
    // icon.
    MessageBox(this, Text(result.messageText), Text(result.captionText), MB_OK | IconFlag(result.icon));
    g_strMode = L"";
    for (int id : {kUserEdit, kPasswordEdit, kLogin})
        GetDlgItem(id).EnableWindow(true);
    m_pleaseWait.SetWindowText(L"");
    m_checking = false;
    return result.accepted;
}

void UserLogin::OnCancelButton() {
    if (g_strMode.Get() == L"Start") {
        if (MessageBox(this, Text(188), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        m_blinker.Stop();
        WriteLog(L"User abort UserLogin window");
    } else {
        m_blinker.Stop();
        WriteLog(L"User exited UserLogin window");
    }
    EndDialog(IDCANCEL);
}

bool ServiceUserLoginCommand(Window* owner) {
    if (g_bServiceUser) {
        // Yes clears the flag and returns false; No leaves the technician logged in and returns
        // true.
        if (MessageBox(owner, Text(4), Text(74), MB_YESNO | MB_ICONQUESTION) == IDYES) g_bServiceUser = false;
        return g_bServiceUser;
    }
    WriteLog(L"User Login window invoked");
    UserLogin dialog(owner);
    dialog.DoModal();
    return g_bServiceUser;
}
