/*
 * Drives a monitoring run from the start command to the closing of its measurement screen. A start
 * checks the equipment record, opens the serial port, grays the inputs and tunes the equipment.
 * Then a timer polls the automatic identification until it ends, or analog FM is set directly;
 * equipment with ZENTRO in its name skips both and is asked for its signal type at once. The type
 * selects the layout of the one screen held in m_screen. Failures after the port is set up go
 * through Fail, which returns the page to idle, and CloseScreens ends both a pending
 * identification and an open screen.
 */
#include "monitor/Monitor.h"

#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "monitor/MeasurementRules.h"
#include "monitor/ScreenLayouts.h"
#include "tools/HostControls.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

using namespace ax::ui;
using namespace monitor_ids;

namespace {

constexpr int kBackgroundBitmap = 354;
// The controls OnShow hides; the frame and the status label are not among them, so the notice
// stays visible.
constexpr int kPageControls[] = {kFrequency,        kAutoIdentify,        kAnalogFm, kAutoIdentifyCaption,
                                 kAnalogFmCaption,  kFrequencyCaption,    kStart,    kStop};

std::wstring Text(int n) { return g_pXmlGlobalObj->GetLanguageText(n); }

bool HasZentroName() { return g_pXmlGlobalObj->Equipment().E_Name.find(L"ZENTRO") != std::wstring::npos; }

// What the page opens for a signal type (the analog type 0 has two screens).
struct SignalScreen {
    const monitor::ScreenLayout& layout;
    int titleText; // 0: the layout's title
    const wchar_t* opened;
    const wchar_t* closed;
};

// Types 3 and 4 share one layout and differ in title and log lines. `satellite` matters for type 0
// only, and type 8 is served by the default case.
SignalScreen ScreenFor(int type, bool satellite) {
    using namespace monitor;
    switch (type) {
    case 0:
        if (satellite) return {kSatelliteScreen, 0, L"Satellite screen opened.", L"Satellite screen closed."};
        return {kTerrestrialScreen, 0, L"Terrestrial screen opened.", L"Terrestrial screen closed."};
    case 1: return {kDvbTHScreen, 0, L"DVBT/H screen opened.", L"DVBT/H screen closed."};
    case 2: return {kDvbCScreen, 0, L"DVBC screen opened.", L"DVBC screen closed."};
    case 3: return {kDvbSScreen, 480, L"DVBS screen opened.", L"DVBS screen closed."};
    case 4: return {kDvbSScreen, 424, L"DSS screen opened.", L"DSS screen closed."};
    case 5: return {kVsbScreen, 0, L"8VSB screen opened.", L"VSB screen closed."};
    case 6: return {kItuJ83Screen, 0, L"ITUJ.83B screen opened.", L"ITUJ.83 B screen closed."};
    case 7: return {kDvbS2Screen, 0, L"DVBS2 screen opened.", L"DVBS2 screen closed."};
    default: return {kAnalogFmScreen, 0, L"ANALOG FM screen opened.", L"Analog FM screen closed."};
    }
}

} // namespace

Monitor::Monitor() : Dialog(kTemplate) {}

Monitor::~Monitor() { CloseScreens(); }

bool Monitor::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_MONITOR"), *this, kTemplate, 96.0);
    SubclassDlgItem(kStart, m_start);
    SubclassDlgItem(kStop, m_stop);
    HandleCommand(kStart, [this] { OnStartMonitor(); });
    HandleCommand(kStop, [this] { OnStopMonitor(); });
    HandleCommand(kAnalogFm, [this] { OnAnalogFmRadio(); });
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return 0;
    });
    Item<Button>(kAutoIdentify).SetCheck(1);
    Item<Button>(kAnalogFm).SetCheck(0);
    for (int id : {kAutoIdentifyCaption, kAnalogFmCaption, kFrequencyCaption, kStatus})
        Item<Label>(id).SetTransparent(true);
    Item<Label>(kStatus).SetTextColor(RGB(0, 0, 225));
    Item<Label>(kStatus).SetFont(L"Arial", 14, 700);
    // Stop is enabled only while a run is on; SetRunningState and SetIdleState switch it from here
    // on.
    m_stop.EnableWindow(false);
    return true;
}

void Monitor::OnShow(bool shown) {
    if (shown) {
        // Captions are fetched at each showing, so they follow the language texts loaded at that
        // time.
        for (auto [id, text] : {std::pair{kStart, 434}, std::pair{kStop, 433}, std::pair{kAutoIdentifyCaption, 432},
                                std::pair{kAnalogFmCaption, 431}, std::pair{kFrequencyCaption, 430}})
            SetDlgItemText(id, Text(text));
    }
    // Done on hiding as well as on showing; only the captions depend on `shown`.
    SetDlgItemText(kStatus, L"It will be included soon");
    for (int id : kPageControls) GetDlgItem(id).ShowWindow(SW_HIDE);
}

bool Monitor::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    return true;
}

bool Monitor::IsEquipmentSupported() {
    const EquipmentRecord e = g_pXmlGlobalObj->Equipment();
    // All four fields must be filled, and an id of -1 is refused whatever the family says.
    if (e.E_Name.empty() || e.E_ComPort.empty() || e.E_Version.empty() || e.E_FamilyID.empty()) return false;
    if (e.EquipmentId == -1) return false;
    return e.E_FamilyID == L"10" || e.E_FamilyID == L"20" || e.E_FamilyID == L"60";
}

void Monitor::Fail(int text, const std::wstring& logLine) {
    // The box comes first, so the controls stay grayed until the user has closed it.
    MessageBox(this, Text(text), Text(99), MB_OK | MB_ICONERROR);
    if (!logLine.empty()) WriteLog(logLine);
    SetIdleState();
}

void Monitor::OnStartMonitor() {
    const EquipmentRecord e = g_pXmlGlobalObj->Equipment();
    if (!IsEquipmentSupported()) {
        // Tells a record with no equipment from one that is present but unsupported: a filled
        // record of family "30" gets text 142, an empty one text 69. The page isn't in its running
        // state yet, so Fail isn't needed.
        const bool none = e.E_FamilyID.empty() && e.E_Name.empty() && e.E_ComPort.empty();
        MessageBox(this, Text(none ? 69 : 142), Text(99), MB_OK | MB_ICONERROR);
        WriteLog(none ? LogText(L"Please check whether the equipment is connected to PC or not.")
                      : LogText(L"Wrong family ID found."));
        return;
    }
    // A port that is already open is closed first, so that the run uses the port named in the
    // current record.
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    g_SerialPort.Open(e.E_ComPort);
    g_SerialPort.Purge();
    g_SerialPort.Setup(115200, 8, 0, 0);
    // Set before the remaining checks, since each of their failures ends in Fail, which undoes it.
    SetRunningState();

    // Here the frequency field and the two radio buttons are ignored; the equipment's present
    // signal decides the screen.
    if (HasZentroName()) {
        OpenSignalScreen();
        return;
    }
    if (!monitor::IsFrequencyValid(GetDlgItemText(kFrequency))) {
        Fail(458, L"Frequency is out of range, enter frequency values between 0 to 15000.");
        return;
    }
    if (!SetFrequency()) {
        Fail(449, L"Frequency setting failed.");
        return;
    }
    if (Item<Button>(kAutoIdentify).GetCheck())
        StartAutoIdentification();
    else
        StartAnalogFm();
}

bool Monitor::SetFrequency() {
    const std::wstring text = GetDlgItemText(kFrequency);
    // An empty field is a valid choice: nothing is sent and the equipment keeps its tuning.
    // TuningCommand needs a non-empty text; "474.5" becomes "*FR0474500".
    if (text.empty()) return true;
    return CEquipmentCommands().SendCommand(monitor::TuningCommand(text)) == L"SUCCESS";
}

void Monitor::StartAutoIdentification() {
    CEquipmentCommands commands;
    const std::optional<std::wstring> access = ConfiguredAccessCommand(0);
    // Either a missing access command or a refused one ends the run; the empty log line means that
    // only the box reports it.
    if (!access || commands.SendCommand(*access) != L"SUCCESS") {
        Fail(59, L"");
        return;
    }
    if (commands.SendCommand(L"*EM5") != L"SUCCESS") {
        Fail(445, L"Auto identification failed.");
        return;
    }
    // The command only starts the identification. Its end is asked for in OnTimer every 3000 ms,
    // so the page stays responsive meanwhile.
    SetTimer(kIdentificationTimer, 3000);
    WriteLog(L"Auto identification success.");
}

void Monitor::OnTimer(int id) {
    if (id == kIdentificationTimer) {
        CEquipmentCommands commands;
        const std::wstring reply = commands.QueryShortReply(L"*?AI");
        if (monitor::IsFailedReply(reply)) {
            // The timer is killed before Fail, because the message box handles messages and
            // further ticks would bring up more boxes.
            KillTimer(kIdentificationTimer);
            Fail(440, L"Error while checking Auto Identification process. Check equipment connectivity.");
        } else if (reply.back() != L'0') {
            WriteLog(L"Auto Idenfication is in progress.");
        } else {
            WriteLog(L"Auto Identification process finished.");
            // Killed before the next commands, so that a finished identification opens its screen
            // once.
            KillTimer(kIdentificationTimer);
            if (commands.SendCommand(L"*EM2") == L"SUCCESS") {
                OpenSignalScreen();
                WriteLog(L"Signal Analyser screen set in the Equipment.");
            } else {
                Fail(442, L"Signal Analyser screen cannot be set in the Equipment.");
            }
        }
    }
    Dialog::OnTimer(id);
}

void Monitor::StartAnalogFm() {
    CEquipmentCommands commands;
    if (commands.SendCommand(L"*EM2") != L"SUCCESS") {
        Fail(442, L"Signal Analyser screen cannot be set in the Equipment.");
        return;
    }
    WriteLog(L"Signal Analyser screen set in the Equipment.");
    // Unlike the other commands, this one needn't answer "SUCCESS"; any reply that isn't a failure
    // will do.
    if (monitor::IsFailedReply(commands.SendCommand(L"*SA8"))) {
        Fail(441, L"Error while setting the signal type ANALOG FM to the equipment.");
        return;
    }
    // The type was just set, so the equipment isn't asked for it.
    OpenScreen(8, false);
}

void Monitor::OpenSignalScreen() {
    CEquipmentCommands commands;
    const std::wstring reply = commands.QueryShortReply(L"*?SA");
    if (monitor::IsFailedReply(reply)) {
        Fail(439, L"Signal type cannot be identified, please check equipment connectivity.");
        return;
    }
    const int type = monitor::SignalTypeFromReply(reply);
    // Cleared before the checks that follow, so an early return reports no screen.
    m_signalType = kNoScreen;
    if (type >= kNoScreen) return;
    bool satellite = false;
    if (type == 0) {
        const std::wstring frequency = commands.QueryMeasurement(L"*?FR");
        if (monitor::IsFailedReply(frequency)) {
            Fail(438, L"Error while getting frequency of the equipment.");
            return;
        }
        switch (monitor::AnalogScreenFor(frequency)) {
        case monitor::AnalogScreen::Satellite: satellite = true; break;
        case monitor::AnalogScreen::Terrestrial: break;
        case monitor::AnalogScreen::Ask: {
            const std::wstring answer = commands.QueryShortReply(L"*?EM3");
            // IsFailedReply would not do here, since "NAK" is a proper answer: it means
            // terrestrial, as does anything else but "ACK".
            if (answer.empty() || answer == L"PROTXFF" || answer == L"PROTXON") {
                Fail(437, L"Spectrum analyser command failed.");
                return;
            }
            satellite = answer == L"ACK";
        }
        }
    }
    OpenScreen(type, satellite);
}

void Monitor::OpenScreen(int type, bool satellite) {
    const SignalScreen screen = ScreenFor(type, satellite);
    // Tells apart the two signals that share a layout; other types leave the flag as it was.
    if (type == 3 || type == 4) g_bDvbSSignal = type == 3;
    m_signalType = type;
    // Kept until CloseScreens, which writes it when the screen goes.
    m_closedLog = screen.closed;
    m_screen = std::make_unique<monitor::MeasurementScreen>(screen.layout, this, screen.titleText);
    if (!m_screen->Create(screen.layout.dialogId, this)) return;
    WriteLog(std::wstring(screen.opened));
    // The frame's rectangle comes in screen coordinates, while a child window is placed in its
    // parent's client coordinates.
    Rect frame = GetDlgItem(kFrame).GetWindowRect();
    ScreenToClient(frame);
    m_screen->MoveWindow(frame);
    Invalidate();
}

void Monitor::OnStopMonitor() {
    // With the field cleared, a new start without typing leaves the tuning alone.
    SetDlgItemText(kFrequency, L"");
    SetIdleState();
    CloseScreens();
}

void Monitor::CloseScreens() {
    // An identification under way ends with the run, so that no screen opens on an idle page.
    if (IsValid()) KillTimer(kIdentificationTimer);
    if (m_screen) {
        // The order is needed: the worker must have ended before its labels are destroyed, and the
        // object goes last. The window may already be gone, hence the check.
        m_screen->Stop();
        if (m_screen->IsValid()) m_screen->DestroyWindow();
        WriteLog(m_closedLog);
        m_screen.reset();
    }
    m_signalType = kNoScreen;
}

void Monitor::SetRunningState() {
    for (int id : {kFrequency, kAutoIdentify, kAnalogFm, kStart}) GetDlgItem(id).EnableWindow(false);
    g_bMonitorBusy = true;
    // The page may have no parent, in which case there is no menu bar to gray.
    if (Window parent = GetParent()) DisableMenuBar(parent);
    GetDlgItem(kStop).EnableWindow(true);
}

void Monitor::SetIdleState() {
    for (int id : {kFrequency, kAutoIdentify, kAnalogFm, kStart}) GetDlgItem(id).EnableWindow(true);
    g_bMonitorBusy = false;
    if (Window parent = GetParent()) EnableMenuBar(parent);
    GetDlgItem(kStop).EnableWindow(false);
    // Each run's end brings back automatic identification as the choice, so analog FM must be
    // picked anew.
    Item<Button>(kAutoIdentify).SetCheck(1);
    Item<Button>(kAnalogFm).SetCheck(0);
}

void Monitor::OnAnalogFmRadio() {
    // Analog FM stands only on supported equipment without the ZENTRO name. ZENTRO equipment gets
    // a message and the choice is reverted; unsupported equipment has it reverted silently.
    if (IsEquipmentSupported() && !HasZentroName()) return;
    if (IsEquipmentSupported()) MessageBox(this, Text(436), Text(99), MB_OK | MB_ICONERROR);
    Item<Button>(kAnalogFm).SetCheck(0);
    Item<Button>(kAutoIdentify).SetCheck(1);
}
