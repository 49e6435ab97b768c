/*
 * Mails the daily log with a description from the user. The dialog and the sender meet in shared
 * state, not in arguments: OnSend leaves the address in the client settings and the description in
 * g_strMode, and SendLogByEmail reads both. s_sending spans the time from a confirmed dialog to
 * the outcome and keeps a second dialog from confirming meanwhile. An attempt that ends in an
 * error box puts its texts into s_unsentAddress and s_unsentDescription, from which OnInitDialog
 * fills the next dialog. RegisterLogMail hands both halves to the main window's mail tools.
 */
#include "tools/SendEmail.h"

#include "app/Ardelux40Dlg.h"
#include "app/LogMailTools.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tools/SmtpClient.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

#include <atomic>
#include <filesystem>

using namespace ax::ui;

namespace {

enum {
    kHeading = 3861,
    kInstruction = 3524,
    kAddressCaption = 3521,
    kAddress = 1020,
    kAddressHint = 3934,
    kDescriptionCaption = 3523,
    kDescription = 1084,
    kDescriptionHint = 3935,
    kOk = 1000,
    kCancel = 1001
};

// Atomic because SetLogMailPort may run on another thread than the one that sends.
std::atomic<int> s_port{25};
// What the user wrote for a mail that could not be sent, for the next try; emptied as a mail goes out.
SharedText s_unsentAddress, s_unsentDescription;
// A mail is on its way: another one waits in its dialog until it has gone.
std::atomic<bool> s_sending{false};

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// The box of a mail session that did not open: it says what happened.
int SessionFailureText(CSMTPConnection::Failure failure) {
    using Failure = CSMTPConnection::Failure;
    // Failures without a case of their own share the default text, so a new Failure value needs a
    // case here to get its own message.
    switch (failure) {
    case Failure::Refused:
        return 625;
    case Failure::SentBeyondStartTls:
        return 624;
    case Failure::NoEncryption:
        return 607;
    case Failure::UntrustedCertificate:
        return 608;
    default:
        return 65; // the server could not be reached
    }
}

} // namespace

bool AcceptableSenderAddress(const std::wstring& address) {
    return address.find(L'.') != std::wstring::npos && address.find(L'@') != std::wstring::npos &&
           SafeHeaderText(address, true);
}

bool Send_Email::OnInitDialog() {
    Dialog::OnInitDialog();
    // Emptied before the user can do anything, so that only OnSend can leave a description behind;
    // closing by Cancel needs no cleanup.
    g_strMode = L"";
    DialogFontScaler().Attach(FindResourceModule(L"IDD_DIALOG_EMAIL"), *this, 321, 96.0);
    SetIcon(128, true);
    SetIcon(128, false);
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    SubclassDlgItem(kAddress, m_address);
    SubclassDlgItem(kDescription, m_description);
    HandleCommand(kOk, [this] { OnSend(); });
    HandleCommand(kCancel, [this] { EndDialog(IDCANCEL); });
    // The hints are refreshed as a field loses the focus, not at each key, so a half-typed address
    // is not complained about.
    HandleCommand(kAddress, [this] { CheckAddress(); }, EN_KILLFOCUS);
    HandleCommand(kDescription, [this] { CheckDescription(); }, EN_KILLFOCUS);
    Label heading = Item<Label>(kHeading);
    heading.SetFont(L"Arial", 18, 700);
    heading.SetTextColor(RGB(0, 0, 225));
    for (int id : {kHeading, kInstruction, kAddressCaption, kDescriptionCaption, kAddressHint, kDescriptionHint})
        Item<Label>(id).SetTransparent();
    for (int id : {kAddressHint, kDescriptionHint}) {
        Item<Label>(id).SetFont(L"Arial", 12, 700);
        Item<Label>(id).SetTextColor(RGB(176, 23, 31));
    }
    const std::pair<int, int> texts[] = {{kInstruction, 499}, {kAddressCaption, 498}, {kDescriptionCaption, 482},
                                         {kOk, 48},           {kCancel, 40}};
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
    SetDlgItemText(kAddress, s_unsentAddress.Get());
    SetDlgItemText(kDescription, s_unsentDescription.Get());
    return true;
}

bool Send_Email::SettleBeforeEnd() {
    // Once ended the dialog has nothing to ask, also while a modal run started above it keeps it from returning.
    if (IsEnded() || (GetDlgItemText(kAddress).empty() && GetDlgItemText(kDescription).empty())) return true;
    BringForward(*this);
    // Yes means the user stays, so it gives false and holds up the program's end; any other answer
    // gives true.
    return MessageBox(this, Text(695), Text(101), MB_YESNO | MB_ICONQUESTION) != IDYES;
}


bool Send_Email::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(370, 0, 0);
    return true;
}

void Send_Email::CheckAddress() {
    const std::wstring address = GetDlgItemText(kAddress);
    SetDlgItemText(kAddressHint, address.empty() ? Text(506) : AcceptableSenderAddress(address) ? L"" : Text(507));
}

void Send_Email::CheckDescription() {
    SetDlgItemText(kDescriptionHint, GetDlgItemText(kDescription).empty() ? Text(504) : L"");
}

void Send_Email::OnSend() {
    const std::wstring address = GetDlgItemText(kAddress);
    const std::wstring description = GetDlgItemText(kDescription);
    // One problem is reported at a time, empty fields first. In these branches the dialog stays
    // open with its texts untouched.
    if (address.empty()) {
        SetDlgItemText(kAddressHint, Text(506));
    } else if (description.empty()) {
        SetDlgItemText(kDescriptionHint, Text(504));
    } else if (!AcceptableSenderAddress(address)) {
        SetDlgItemText(kAddressHint, Text(507));
    } else if (s_sending) {
        // The dialog stays open here too, so the user can press OK again once the earlier mail is
        // done.
        MessageBox(this, Text(698), Text(101), MB_OK | MB_ICONINFORMATION);
    } else {
        // Both texts are stored before EndDialog, because the sender takes them from there and not
        // from the dialog.
        g_pXmlGlobalObj->SetClientValue(L"SendEmail", address, L"From");
        g_strMode = description;
        s_sending = true; // from its confirmation: the thread that sends it may not have begun yet
        EndDialog(IDOK);
    }
}

void SetLogMailPort(int port) {
    s_port = port;
}

void SendLogByEmail(CArdelux40Dlg& window) {
    WriteLog(L"Started sending log file as e-mail");
    // Copies taken at the start: box needs them to restore the texts if the mail fails.
    const std::wstring address = g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"From"), body = g_strMode.Get();
    // Already set when OnSend confirmed the mail; set here as well for a call that did not come
    // through the dialog.
    s_sending = true;
    s_unsentAddress = L"";
    s_unsentDescription = L"";
    // The destructor clears the flag on every way out, including the returns on g_bCloseRequested,
    // which show no box. A flag left set would block OnSend from then on.
    struct Sending {
        ~Sending() { s_sending = false; }
    } sending;
    // The box tells how the mail went, once it is no longer on its way; a mail that did not go is offered
    // again by the next dialog.
    const auto box = [&](int text, int caption, unsigned icon) {
        // Stored before the message box opens, since that waits for the user, who may open the
        // mail dialog meanwhile.
        if (icon == MB_ICONERROR) {
            s_unsentAddress = address;
            s_unsentDescription = body;
        }
        s_sending = false;
        MessageBox(&window, Text(text), Text(caption), MB_OK | icon);
    };
    CSMTPConnection connection;
    if (!connection.OpenSession(g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"MailServer"), s_port)) {
        WriteLog(L"Problem in connecting with server");
        box(SessionFailureText(connection.LastFailure()), 99, MB_ICONERROR);
        return;
    }
    // The program is ending: leave without a box. The destructor of connection still closes the
    // session.
    if (g_bCloseRequested) return;
    CSMTPMessage message;
    message.AddAddressee(CSMTPAddress(g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"To")), 0);
    message.m_From = CSMTPAddress(g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"From"));
    message.m_sSubject = g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"Subject");
    message.SetBodyText(body);
    const std::filesystem::path log = ax::ToPath(g_strDataFolder.Get() + L"/Log/Day.log");
    std::error_code error;
    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(log, error)) {
        WriteLog(L"Log file not found");
        box(361, 99, MB_ICONERROR);
        return;
    }
    CSMTPAttachment attachment;
    if (!attachment.LoadFile(ax::FromPath(log))) {
        WriteLog(L"Failed to attach Log file");
        box(360, 99, MB_ICONERROR);
        return;
    }
    // The message keeps only the pointer, so attachment must live until TransmitMessage has
    // returned.
    message.AppendAttachment(&attachment);
    if (g_bCloseRequested) return;
    if (connection.TransmitMessage(message)) {
        WriteLog(L"Log file has been sent successfully");
        box(358, 101, MB_ICONINFORMATION);
    } else {
        WriteLog(L"Failed to send Log file");
        box(359, 99, MB_ICONERROR);
    }
}

void RegisterLogMail() {
    RegisterLogMailTools({[](CArdelux40Dlg& window) {
                              Send_Email dialog(&window);
                              dialog.DoModal();
                          },
                          SendLogByEmail});
}
