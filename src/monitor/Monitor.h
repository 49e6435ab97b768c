#pragma once
// The live signal monitor page (template 263): tunes the equipment to a typed frequency, lets it identify
// the signal standard (or sets analog FM) and opens the matching measurement screen on its frame. While it
// runs it grays its parent's menu bar and sets g_bMonitorBusy, which keeps the tab control on it. It works on
// the serial link only. No window of the program creates it yet: when shown it hides its controls and says
// so; its parent drives it with its buttons' commands.
#include "monitor/MeasurementScreen.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <memory>
#include <string>

// 1 when the DVB-S/DSS screen opens for DVB-S, 0 for DSS; the screen reads it when it sets up.
inline std::atomic<bool> g_bDvbSSignal{false};

namespace monitor_ids {
inline constexpr int kTemplate = 263;
inline constexpr int kFrame = 3546;
inline constexpr int kStart = 3629;
inline constexpr int kStop = 3628;
inline constexpr int kFrequencyCaption = 3795;
inline constexpr int kFrequency = 3630;
inline constexpr int kAutoIdentify = 3828;
inline constexpr int kAnalogFm = 3830;
inline constexpr int kAutoIdentifyCaption = 3829;
inline constexpr int kAnalogFmCaption = 3831;
inline constexpr int kStatus = 3835;
inline constexpr int kIdentificationTimer = 1;
inline constexpr int kNoScreen = 9;
} // namespace monitor_ids

class Monitor : public ax::ui::Dialog {
public:
    Monitor();
    ~Monitor() override;

    // The buttons' commands.
    void OnStartMonitor();
    void OnStopMonitor();
    void OnAnalogFmRadio();

    // The equipment record names a detected classic instrument of family 10, 20 or 60.
    static bool IsEquipmentSupported();
    // 0 to 8: the signal type of the open screen; 9: none.
    int SignalType() const { return m_signalType; }
    monitor::MeasurementScreen* Screen() { return m_screen.get(); }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ax::ui::Message&) override { return false; }
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(int id) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void OnShow(bool shown);
    bool SetFrequency();
    void StartAutoIdentification();
    void StartAnalogFm();
    void OpenSignalScreen();
    void OpenScreen(int type, bool satellite);
    void CloseScreens();
    void SetRunningState();
    void SetIdleState();
    // An error box with language text `text`, the log line when given, and the page back to idle.
    void Fail(int text, const std::wstring& logLine);

    ax::ui::CXPButton m_start, m_stop;
    int m_signalType = monitor_ids::kNoScreen;
    std::wstring m_closedLog;
    std::unique_ptr<monitor::MeasurementScreen> m_screen;
};
