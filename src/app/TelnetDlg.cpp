/*
 * Lets the user enter an IPv4 address and tries it on a worker thread. OnConnect copies the input,
 * the mode and the present equipment record into a fresh EthernetAttempt, which dialog and thread
 * share. ConnectionThread then connects only or runs the detection, according to the mode, and
 * reports back through the window handle. Stopping goes the other way: Cancel sets the attempt's
 * stop flag, which the thread looks at between its steps. A change made through Commit shares a
 * lock with Cancel, so it either comes before the record is put back or is refused.
 */
#include "app/TelnetDlg.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/LinkExchange.h"
#include "link/TelnetSocket.h"
#include "platform/Text.h"
#include "server/Blinker.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <thread>

using namespace ax::ui;

namespace {

enum {
    kTemplate = 353,
    kTitle = 3856,
    kAddressCaption = 3853,
    kAddress = 3872,
    kPortCaption = 3491,
    kPortEdit = 3855,
    kAddressHint = 3934,
    kPortHint = 3935,
    kPleaseWait = 3456,
    kOk = 3857,
    kCancel = 3858
};

constexpr int kBackgroundBitmap = 370;
constexpr int kProgramIcon = 128;

std::atomic<int> s_defaultPort{2222};

std::wstring LanguageText(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Sleeps up to `ms`, ending early when the attempt is stopped.
void SleepUnlessStopped(const EthernetAttempt& attempt, int ms) {
    // Sleeping in steps of 20 ms lets a stop take effect after about one step. A wait of 5000 ms
    // is 250 steps and lasts somewhat longer in real time, as each sleep may overshoot.
    for (int slept = 0; slept < ms && !attempt.Stopped(); slept += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The connection thread's body. It holds the attempt and the blinker itself and reaches the dialog only
// through its window handle, which stays harmless after the dialog is gone.
void ConnectionThread(std::shared_ptr<EthernetAttempt> attempt, std::shared_ptr<Blinker> blinker) {
    Window dialog = attempt->owner;
    blinker->Start(dialog.Item<Label>(kPleaseWait), LanguageText(167));
    // An attempt cancelled in the middle of a slow exchange may still be on g_TelnetSocket: the next one
    // waits for it to end.
    static std::mutex linkInUse;
    std::unique_lock<std::mutex> link(linkInUse);
    const eqlink::ThreadStopScope cancelStopsTheLink(attempt->stop);
    // The stop is tested again because the wait for the lock above may have been long: an attempt
    // cancelled during it goes no further and leaves the socket to the next one.
    const bool ok = !attempt->Stopped() &&
                    (attempt->mode == L"TERMINAL" ? ConnectEthernet(*attempt)
                                                  : TelnetDlg::CommonEquipment_Detection(*attempt));
    // Released before the dialog is updated, so that the next attempt waits for the link only and
    // not for this thread's last steps.
    link.unlock();
    blinker->Stop();
    if (attempt->Stopped()) return; // cancelled meanwhile: the outcome is not used
    if (ok) {
        // Posted rather than sent, so the thread does not wait for the ui thread.
        // PreTranslateMessage picks the message up and ends the dialog with IDOK.
        dialog.PostMessage(WM_CLOSE);
        return;
    }
    // OnConnect disabled Ok for the length of the attempt; after a failure the user can try again.
    dialog.GetDlgItem(kOk).EnableWindow(true);
    dialog.SetDlgItemText(kPleaseWait, L"");
}

} // namespace

// The test and the change stand under one lock, so no Cancel can slip in between them. `change`
// runs with the lock held and must not call Commit or Cancel on the same attempt: the mutex is not
// recursive.
bool EthernetAttempt::Commit(const std::function<void()>& change) {
    std::lock_guard<std::mutex> lock(m_commit);
    if (Stopped()) return false;
    change();
    return true;
}

// Once `stop` is set under the lock, each later Commit is refused, so the record put back here is
// not overwritten through one. `found` is empty in the attempt the dialog is built with, so a
// Cancel before the first Ok restores nothing.
void EthernetAttempt::Cancel() {
    std::lock_guard<std::mutex> lock(m_commit);
    stop = true;
    if (found) g_pXmlGlobalObj->SetEquipment(*found);
}

bool ConnectEthernet(EthernetAttempt& attempt) {
    SleepUnlessStopped(attempt, 5000);
    if (attempt.Stopped()) return false;
    g_TelnetSocket.Close();
    if (!g_TelnetSocket.Connect(attempt.address, attempt.port)) {
        // A stopped attempt shows no box, since the user has already turned away from it; the log
        // line is written in both cases.
        if (!attempt.Stopped()) MessageBox(&attempt.owner, L"Error in connecting Ethernet", {}, MB_OK);
        WriteLog(L"Error in connecting Telnet ...");
        return false;
    }
    // The instrument's greeting is read and dropped.
    for (int i = 0; i < 8 && !attempt.Stopped(); ++i) {
        // The result is not looked at, so an instrument that sends no greeting still counts as
        // connected. The eight pauses alone add 400 ms.
        g_TelnetSocket.Receive(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A stop during the greeting makes Commit refuse: the result is then false and g_strMode keeps
    // its value.
    return attempt.Commit([] { g_strMode = L"SUCCESS"; });
}

// An attempt exists from the start, so Address, Port and StopThreads have no null pointer to deal
// with before the first Ok.
TelnetDlg::TelnetDlg(Window* parent)
    : Dialog(kTemplate, parent), m_attempt(std::make_shared<EthernetAttempt>()),
      m_blinker(std::make_shared<Blinker>()) {}

// Sets the flag directly and not through Cancel, which would put the old record back and so undo
// what a successful attempt has found. The thread is not waited for here; it keeps its own shares
// of the attempt and the blinker.
TelnetDlg::~TelnetDlg() {
    m_attempt->stop = true;
    m_blinker->Stop();
}

void TelnetDlg::SetDefaultPort(int port) {
    s_defaultPort = port;
}

int TelnetDlg::DefaultPort() {
    return s_defaultPort;
}

std::wstring TelnetDlg::Address() const {
    return m_attempt->address;
}

int TelnetDlg::Port() const {
    return m_attempt->port;
}

bool TelnetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(L"IDD_TELNET"), *this, kTemplate, 96.0);
    }
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    SubclassDlgItem(kPortEdit, m_portEdit);
    HandleCommand(kOk, [this] { OnConnect(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    HandleNotify(kAddress, IPN_FIELDCHANGED, [this](const Notify&) { OnIpFieldChanged(); });
    HandleCommand(
        kPortEdit, [this] { OnPortKillFocus(); }, EN_KILLFOCUS);
    // Has to follow the subclassing above, because it hides and fills the port field through
    // m_portEdit.
    InitControls();
    SetTexts();
    return true;
}

void TelnetDlg::InitControls() {
    SetIcon(kProgramIcon, true);
    SetIcon(kProgramIcon, false);
    Invalidate();
    struct Style {
        int id, height;
        Colour colour;
    };
    const Style styles[] = {{kTitle, 20, RGB(0, 0, 225)},      {kAddressCaption, 14, RGB(0, 0, 0)},
                            {kPortCaption, 14, RGB(0, 0, 0)},  {kAddressHint, 12, RGB(176, 23, 31)},
                            {kPortHint, 12, RGB(176, 23, 31)}, {kPleaseWait, 16, RGB(0, 0, 225)}};
    for (const Style& style : styles) {
        Label label = Item<Label>(style.id);
        label.SetFont(L"Arial", style.height, 700);
        label.SetTextColor(style.colour);
        label.SetTransparent();
    }
    for (int id : {kPleaseWait, kAddressHint, kPortHint})
        SetDlgItemText(id, L"");

    // The address of an earlier Ethernet detection.
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    if (!record.E_TelnetIP.empty() && record.TelnetPort != -1) {
        int bytes[4] = {0, 0, 0, 0};
        size_t start = 0;
        for (int i = 0; i < 4 && start <= record.E_TelnetIP.size(); ++i) {
            const size_t dot = record.E_TelnetIP.find(L'.', start);
            bytes[i] = ax::LeadingInt(record.E_TelnetIP.substr(start, dot - start));
            if (dot == std::wstring::npos) break;
            start = dot + 1;
        }
        Item<IpAddressCtrl>(kAddress).SetAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    // The port is not the user's to choose.
    m_portEdit.ShowWindow(SW_HIDE);
    GetDlgItem(kPortCaption).ShowWindow(SW_HIDE);
    // Though hidden, the field still supplies the port: OnConnect reads its text.
    m_portEdit.SetWindowText(std::to_wstring(DefaultPort()));
}

void TelnetDlg::SetTexts() {
    SetDlgItemText(kOk, LanguageText(48));
    SetDlgItemText(kCancel, LanguageText(40));
    SetDlgItemText(kAddressCaption, LanguageText(149));
    SetDlgItemText(kPortCaption, LanguageText(150));
    SetDlgItemText(kPleaseWait, L"");
}

bool TelnetDlg::OnEraseBkgnd(DC& dc) {
    Dialog::OnEraseBkgnd(dc);
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    return true;
}

bool TelnetDlg::PreTranslateMessage(Message& msg) {
    constexpr LPARAM kRepeat = LPARAM(1) << 30; // the key was already down
    // Enter is consumed whichever control has the focus, so it connects even from the Cancel
    // button. It also gets through while Ok is disabled, which is why OnConnect itself checks for
    // a running attempt.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        if (!(msg.lParam & kRepeat)) OnConnect();
        return true;
    }
    if (msg.message == WM_CLOSE) {
        EndDialog(IDOK);
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void TelnetDlg::OnIpFieldChanged() {
    SetDlgItemText(kAddressHint,
                   Item<IpAddressCtrl>(kAddress).IsBlank() ? LanguageText(151) : std::wstring());
}

void TelnetDlg::OnPortKillFocus() {
    SetDlgItemText(kPortHint, m_portEdit.GetWindowText().empty() ? LanguageText(157) : std::wstring());
}

void TelnetDlg::OnConnect() {
    SetDlgItemText(kAddressHint, L"");
    SetDlgItemText(kPortHint, L"");
    std::wstring portText = m_portEdit.GetWindowText();
    const IpAddressCtrl addressControl = Item<IpAddressCtrl>(kAddress);
    std::uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    addressControl.GetAddress(b0, b1, b2, b3);
    wchar_t address[16];
    std::swprintf(address, 16, L"%d.%d.%d.%d", b0, b1, b2, b3);
    if (addressControl.IsBlank()) {
        SetDlgItemText(kAddressHint, LanguageText(151));
        return;
    }
    if (portText.empty())
        portText = std::to_wstring(DefaultPort());
    else
        SetDlgItemText(kPortHint, L"");
    WriteLog(LogText(L"***** Checking Telnet Connection **********\n IpAddress :") + std::wstring(address) +
             L"\nPort No :" + portText);
    // One attempt at a time: a press while one runs changes nothing.
    if (m_connectionThread.IsRunning()) return;
    // Each attempt gets an object of its own. A stop flag is never cleared, so an earlier thread
    // that is still ending stays stopped when the next attempt begins.
    auto attempt = std::make_shared<EthernetAttempt>();
    attempt->address = address;
    attempt->port = ax::LeadingInt(portText);
    attempt->mode = g_strMode.Get();
    attempt->owner = *this;
    attempt->found = g_pXmlGlobalObj->Equipment();
    m_attempt = attempt;
    m_ok.EnableWindow(false);
    m_connectionThread.Start([attempt, blinker = m_blinker] { ConnectionThread(attempt, blinker); });
}

void TelnetDlg::StopThreads() {
    m_attempt->Cancel();
    m_blinker->Stop();
    // The bound is the larger of the receive timeout and 5000 ms, plus one second: a timeout of
    // 3000 gives 6000 ms, one of 10000 gives 11000 ms. A thread still busy after that runs on
    // alone, with its commits refused.
    const int bound = std::max(g_TelnetSocket.ReceiveTimeout(), 5000) + 1000;
    m_connectionThread.Wait(std::chrono::milliseconds(bound));
}

void TelnetDlg::OnCancelButton() {
    // Only in the mode "Start" is the user asked first. Any answer but Yes leaves the dialog open,
    // and an attempt under way goes on, also while the question is shown.
    if (g_strMode.Get() == L"Start") {
        if (MessageBox(this, LanguageText(188), LanguageText(74), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        StopThreads();
        WriteLog(L"User Abort Telnet Window");
    } else {
        StopThreads();
        WriteLog(L"User Exited Telnet Window");
    }
    EndDialog(IDCANCEL);
}
