/*
 * Runs a line terminal on two threads: the window's thread handles the buttons, while a listener
 * reads the link byte by byte and writes finished lines into the output. OnStart opens the link
 * before it starts the listener, and OnStop joins the listener before it closes the serial port.
 * The threads share the stop request, guarded by m_stopLock, and the atomic pause and listening
 * flags. When the link is lost, the listener posts a message and leaves the stopping to the
 * window's thread.
 */
#include "tools/Terminal.h"

#include "app/TelnetDlg.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/LinkText.h"
#include "link/TelnetSocket.h"
#include "platform/DeviceListing.h"
#include "platform/Text.h"
#include "tools/HostControls.h"
#include "tools/TerminalLine.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

#include <chrono>

using namespace ax::ui;
using namespace terminal_ids;

namespace {

constexpr wchar_t kEthernet[] = L"Ethernet";
constexpr int kBackgroundBitmap = 354;
// Posted by a listener whose link went away, so that the page stops as by the Stop button.
constexpr unsigned kListenerEnded = WM_USER + 264;
constexpr int kSettingsLists[] = {kPortList, kBaudList, kBitsList, kStopBitsList, kParityList};

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

} // namespace

Terminal::Terminal() : Dialog(kTemplate) {}

// Destroying a std::thread that is still joinable ends the program, so the listener is joined
// here; closing the socket first releases a receive it may be waiting in.
Terminal::~Terminal() {
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopRequest = true;
    }
    m_stopWake.notify_all();
    if (m_linkKind == kEthernet) g_TelnetSocket.Close();
    if (m_listener.joinable()) {
        m_listener.join();
        g_bTerminalBusy = false;
    }
}

bool Terminal::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_TERMINAL"), *this, kTemplate, 96.0);
    SubclassDlgItem(kStart, m_start);
    SubclassDlgItem(kStop, m_stop);
    SubclassDlgItem(kGo, m_go);
    SubclassDlgItem(kPortList, m_portList);
    HandleCommand(kStart, [this] { OnStart(); });
    HandleCommand(kStop, [this] { OnStop(); });
    HandleCommand(kGo, [this] { Send(); });
    // Each of these marks the command as typed, so that Enter sends it even when the combo box
    // does not report the focus.
    for (int code : {CBN_SETFOCUS, CBN_EDITCHANGE, CBN_SELCHANGE})
        HandleCommand(kCommand, [this] { m_commandTyped = true; }, code);
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return LRESULT(0);
    });
    HandleMessage(kListenerEnded, [this](WPARAM session, LPARAM) {
        // Only the running session's listener stops the page; it may still be on its way out.
        if (session == m_session && m_listener.joinable()) OnStop();
        return LRESULT(0);
    });
    // 16 points at the screen's 96 dots per inch.
    GetDlgItem(kOutput).SetFont(Font{L"Lucida Sans Unicode", -21, 100});
    for (int id : {kPortCaption, kBaudCaption, kBitsCaption, kStopBitsCaption, kParityCaption, kCommandCaption})
        Item<Label>(id).SetTransparent();
    m_stop.EnableWindow(false);
    m_go.EnableWindow(false);
    FillLists();
    return true;
}

bool Terminal::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    return true;
}

// Runs on hiding too, and LayOutPages sends both messages, so the lists are filled twice and the
// settings fall back to their defaults each time the page is laid out.
void Terminal::OnShow(bool shown) {
    FillLists();
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    if (shown) SetTexts();
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    for (auto [id, text] : {std::pair{kStart, 446}, std::pair{kStop, 447}, std::pair{kGo, 448}})
        m_toolTips->AddTool(GetDlgItem(id), Text(text));
    m_toolTips->Activate(true);
}

void Terminal::SetTexts() {
    const std::pair<int, int> texts[] = {{kPortCaption, 22},  {kBaudCaption, 266},    {kBitsCaption, 267},
                                         {kStopBitsCaption, 268}, {kParityCaption, 269}, {kStart, 136},
                                         {kStop, 137},        {kCommandCaption, 303}, {kGo, 271}};
    for (auto [id, text] : texts) {
        SetDlgItemText(id, Text(text));
        GetDlgItem(id).Invalidate();
    }
}

// OnStart passes stop bits and parity on by position, so the order of those entries matters. No
// port is selected afterwards; Ethernet comes last and is there even without a serial port.
void Terminal::FillLists() {
    for (int id : kSettingsLists)
        Item<ComboBox>(id).ResetContent();
    const auto fill = [this](int id, std::initializer_list<std::wstring> entries, int selected) {
        ComboBox list = Item<ComboBox>(id);
        for (const std::wstring& entry : entries)
            list.AddString(entry);
        list.SetCurSel(selected);
    };
    fill(kBaudList, {L"9600", L"19200", L"115200", L"230400"}, 2);
    fill(kStopBitsList, {L"1", L"1.5", L"2"}, 0);
    fill(kBitsList, {L"5", L"6", L"7", L"8"}, 3);
    fill(kParityList, {Text(555), Text(556), Text(557), Text(558), Text(559)}, 0);
    for (const ax::SerialPortDevice& device : ax::ListSerialPorts())
        m_portList.AddString(device.portName);
    m_portList.AddString(kEthernet);
}

void Terminal::OnStart() {
    const int selected = m_portList.GetCurSel();
    const std::wstring entry = selected >= 0 ? m_portList.GetLBText(selected) : L"";
    if (entry == kEthernet) {
        m_linkKind = kEthernet;
        g_strMode = L"TERMINAL";
        TelnetDlg connect;
        connect.DoModal();
        if (g_strMode.Get() == L"SUCCESS") {
            SetRunningControls(true);
            StartListener(true);
        } else {
            m_linkKind.clear();
        }
        g_strMode = L"";
        return;
    }
    m_commandTyped = false;
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    if (m_port.IsOpen()) m_port.Close();
    if (entry.empty()) {
        WriteLog(L"Serial port not selected");
        MessageBox(this, Text(466), Text(99), MB_OK | MB_ICONERROR);
        return;
    }
    Window host = GetParent();
    DisableMenuBar(host);
    g_bTerminalBusy = true;
    const int baud = ax::LeadingInt(Item<ComboBox>(kBaudList).GetWindowText());
    const int dataBits = ax::LeadingInt(Item<ComboBox>(kBitsList).GetWindowText());
    // "1", "1.5" and "2" by position; the line has no 1.5 stop bits, so that choice gives 2.
    const int stopBits = Item<ComboBox>(kStopBitsList).GetCurSel();
    const int parity = Item<ComboBox>(kParityList).GetCurSel();
    // Open returns 0 on success. Setup comes before the listener starts, so its first read finds
    // the line settings in place; a failed open takes back the busy flag and the disabled menu.
    if (m_port.Open(entry) == 0) {
        SetRunningControls(true);
        m_port.Setup(baud, dataBits, parity, stopBits);
        StartListener(false);
    } else {
        WriteLog(L"Cannot open the specified port");
        MessageBox(this, Text(467), Text(99), MB_OK | MB_ICONERROR);
        g_bTerminalBusy = false;
        EnableMenuBar(host);
    }
    GetDlgItem(kCommand).SetFocus();
}

// The order matters. The stop is requested before the socket closes, so that ReadLine takes the
// ended receive for a stop and not for a lost link. The serial port closes only after the join,
// because the listener reads m_port. g_bTerminalBusy is also cleared after the join, as Listen
// sets it again on each round.
void Terminal::OnStop() {
    m_linkKind.clear();
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopRequest = true;
    }
    m_stopWake.notify_all();
    // Closing the link ends a receive the listener is waiting in.
    if (g_TelnetSocket.IsConnected()) g_TelnetSocket.Close();
    if (m_listener.joinable()) {
        StopListener();
        WriteLog(L"Stopped listening the serial port ");
    }
    if (m_port.IsOpen()) m_port.Close();
    // The menu comes back first: nobody may see a stopped terminal beside a dead menu bar.
    Window host = GetParent();
    EnableMenuBar(host);
    SetRunningControls(false);
    for (int id : kSettingsLists)
        GetDlgItem(id).EnableWindow(true);
    g_bTerminalBusy = false;
    // The socket was closed above, so the program's link is set up again when the record has an
    // address and a port.
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    if (!record.E_TelnetIP.empty() && record.TelnetPort != -1)
        g_TelnetSocket.Connect(record.E_TelnetIP, record.TelnetPort);
}

void Terminal::Send() {
    // Without a running terminal there is no link to send on; during a send's wait the command is on its way.
    if (!m_listening || m_sending) return;
    m_sending = true;
    // Messages are handled during the wait below, so OnStop and even a new OnStart may run before
    // it ends; the number tells whether this is still the same run.
    const unsigned session = m_session;
    g_bTerminalBusy = true;
    for (int id : {kStop, kGo, kStart})
        GetDlgItem(id).EnableWindow(false);
    // Holds the listener before its next byte; a read already under way still finishes.
    m_pause = true;
    ComboBox command = Item<ComboBox>(kCommand);
    const std::wstring typed = command.GetWindowText();
    if (!typed.empty()) command.AddString(typed);
    const std::wstring trimmed = ax::Trim(typed);
    WriteLog(LogText(L"Command executed in the Terminal : ") + eqlink::Shown(trimmed) + L"\r");
    const std::wstring line = trimmed + L"\r";
    if (m_linkKind == kEthernet) {
        g_TelnetSocket.Send(line);
    } else {
        const std::string bytes = ax::WideToAnsi(line);
        m_port.Write(bytes.data(), uint32_t(bytes.size()));
    }
    // The condition is never true, so the wait lasts the full 800 ms.
    WaitPumping([] { return false; }, std::chrono::milliseconds(800));
    m_sending = false;
    // The link may have gone during the wait, and the terminal stopped with it.
    if (session == m_session && m_listener.joinable()) SetRunningControls(true);
    m_pause = false;
    command.SetFocus();
}

// Enter for the command box is used up here even when Send refuses it, and does not reach the
// dialog's own handling.
bool Terminal::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN &&
        (GetDlgItem(kCommand).HasFocus() || m_commandTyped)) {
        Send();
        m_commandTyped = false;
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void Terminal::SetRunningControls(bool running) {
    m_start.EnableWindow(!running);
    m_stop.EnableWindow(running);
    m_go.EnableWindow(running);
}

// A listener that ended by itself is still joinable, and assigning to a joinable std::thread ends
// the program, hence the join. The flags are set before the thread starts, so a stop that follows
// at once is not overwritten and StopListener really waits. The session goes in by value, since
// m_session may move on while the thread runs.
void Terminal::StartListener(bool ethernet) {
    if (m_listener.joinable()) m_listener.join();
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopRequest = false;
    }
    m_pause = false;
    m_listening = true;
    ++m_session;
    m_listener = std::thread([this, ethernet, session = m_session] {
        Listen(ethernet, session);
        m_listening = false;
    });
}

// ShowLine works on the controls from the listener thread, so messages are handled while it winds
// down instead of blocking in join at once. After 30 seconds join waits without handling them.
void Terminal::StopListener() {
    WaitPumping([this] { return !m_listening; }, std::chrono::seconds(30));
    if (m_listener.joinable()) m_listener.join();
}

// The condition is checked before waiting and after each wake, so an earlier request is not
// missed; 0 ms only asks.
bool Terminal::WaitForStop(int ms) {
    std::unique_lock<std::mutex> lock(m_stopLock);
    return m_stopWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopRequest; });
}

void Terminal::WaitWhilePaused() {
    while (m_pause && !WaitForStop(10)) {
    }
}

// Each round reads and shows one line, then rests 100 ms, which holds the output to about ten
// lines a second. A stop drops the line in progress, while a lost link still shows what had
// arrived.
void Terminal::Listen(bool ethernet, unsigned session) {
    WriteLog(L"Worker thread created to listen the Serial port");
    while (!WaitForStop(0)) {
        g_bTerminalBusy = true;
        std::string line;
        const LineEnd end = ReadLine(ethernet, line);
        if (end == LineEnd::Stopped) break;
        WaitWhilePaused();
        if (!line.empty()) ShowLine(line);
        if (end == LineEnd::LinkLost) {
            WriteLog(ethernet ? LogText(L"The equipment closed the Terminal's Ethernet connection")
                              : LogText(L"The Terminal's serial port is no longer available"));
            // Posted, not handled here: OnStop joins this thread, and a thread cannot join itself.
            PostMessage(kListenerEnded, session);
            break;
        }
        if (WaitForStop(100)) break;
    }
}

// The builder lives for the whole call, so a time-out keeps the bytes gathered so far. Text
// without a line end, such as a prompt, is returned only when a CR, LF or XON follows, the line
// outgrows its limit or the link is lost.
Terminal::LineEnd Terminal::ReadLine(bool ethernet, std::string& line) {
    TerminalLineBuilder builder;
    for (;;) {
        WaitWhilePaused();
        if (WaitForStop(0)) return LineEnd::Stopped;
        char byte = 0;
        bool got = false;
        if (ethernet) {
            const CTelnetSocket::Received received = g_TelnetSocket.ReceiveBuffer(1);
            got = received.status == CTelnetSocket::ReceiveStatus::Data && !received.bytes.empty();
            if (got) byte = received.bytes[0];
            if (received.status == CTelnetSocket::ReceiveStatus::Closed ||
                received.status == CTelnetSocket::ReceiveStatus::Error) {
                if (WaitForStop(0)) return LineEnd::Stopped;
                line = builder.Take();
                return LineEnd::LinkLost;
            }
        } else {
            uint32_t count = 0;
            const int32_t error = m_port.Read(&byte, 1, &count);
            // A time-out is normal on a quiet line and only leads to another try.
            if (error != 0 && error != ax::win32::kTimeout) {
                line = builder.Take();
                return LineEnd::LinkLost;
            }
            got = count == 1;
        }
        if (got && builder.Add(byte)) {
            line = builder.Take();
            return LineEnd::Line;
        }
    }
}

void Terminal::ShowLine(const std::string& line) {
    const std::wstring text = VisibleTerminalText(line);
    SetRunningControls(true);
    for (int id : kSettingsLists)
        GetDlgItem(id).EnableWindow(false);
    // With 32000 characters shown, a line of 800 would make 32800, over 32767, so the output is
    // emptied and then holds just that line.
    Edit output = Item<Edit>(kOutput);
    // A full output starts afresh, as the edit control empties itself at its limit.
    if (output.GetWindowText().size() + text.size() > size_t(kOutputLimit)) output.SetWindowText(L"");
    output.ReplaceSel(text);
}
