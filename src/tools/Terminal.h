#pragma once
// The terminal page of the Advanced utilities window (template 264): a line terminal to the equipment on a
// serial port of its own or on the program's Ethernet link. A listener thread shows what the equipment sends,
// line by line, with the protocol's control bytes made visible; sending a command pauses it. While it runs,
// g_bTerminalBusy keeps the user on this page.
#include "app/SharedControls.h"
#include "link/Serial.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace terminal_ids {
inline constexpr int kTemplate = 264;
inline constexpr int kPortCaption = 3491;
inline constexpr int kPortList = 1014;
inline constexpr int kBaudCaption = 1261;
inline constexpr int kBaudList = 1015;
inline constexpr int kBitsCaption = 1262;
inline constexpr int kBitsList = 1086;
inline constexpr int kStopBitsCaption = 1263;
inline constexpr int kStopBitsList = 1087;
inline constexpr int kParityCaption = 1264;
inline constexpr int kParityList = 1177;
inline constexpr int kStart = 1000;
inline constexpr int kStop = 1001;
inline constexpr int kCommandCaption = 1265;
inline constexpr int kCommand = 1198;
inline constexpr int kGo = 1002;
inline constexpr int kOutput = 1077;
// The output's limit, the edit control's default.
inline constexpr int kOutputLimit = 32767;
} // namespace terminal_ids

class Terminal : public ax::ui::Dialog {
public:
    Terminal();
    ~Terminal() override;

    void OnStart();
    void OnStop();
    // Sends the command box's text with a CR; nothing while no listener runs.
    void Send();
    bool IsListening() const { return m_listening; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    enum class LineEnd { Line, Stopped, LinkLost };

    void OnShow(bool shown);
    void SetTexts();
    void FillLists();
    void StartListener(bool ethernet);
    // Asks the listener to stop and waits for it (the caller closes the link it may be reading first).
    void StopListener();
    void Listen(bool ethernet, unsigned session);
    LineEnd ReadLine(bool ethernet, std::string& line);
    void ShowLine(const std::string& line);
    void SetRunningControls(bool running);
    // Waits up to `ms`; true when a stop was asked meanwhile.
    bool WaitForStop(int ms);
    void WaitWhilePaused();

    ax::ui::CXPButton m_start, m_stop, m_go;
    CComboBox m_portList;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    CSerial m_port;
    std::wstring m_linkKind; // "Ethernet" while the terminal runs on the Ethernet link
    bool m_commandTyped = false;
    bool m_sending = false; // a Send is in its wait; an Enter meanwhile must not send again

    std::thread m_listener;
    std::atomic<bool> m_listening{false};
    unsigned m_session = 0; // counts the listeners started, so that a late end message of an old one is ignored
    std::atomic<bool> m_pause{false};
    std::mutex m_stopLock;
    std::condition_variable m_stopWake;
    bool m_stopRequest = false;
};
