#pragma once
// The Ethernet connection dialog (template 353): the user types the instrument's IPv4 address; the port stays
// 2222 in a hidden field. Ok runs a connection thread that either only connects (g_strMode "TERMINAL" when
// Ok is pressed) or identifies the instrument into the equipment record. The outcome reaches the caller
// through g_strMode: "SUCCESS", else unchanged or an error word. A failed attempt leaves the dialog open for
// another try; success closes it with IDOK, Cancel with IDCANCEL.
#include "app/EquipmentDetails.h"
#include "app/WorkerThread.h"
#include "foundation/Settings.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class Blinker;

// One attempt of the connection thread: what Ok took from the dialog, and the dialog's stop request. The
// thread shares it, so a thread that outlives its dialog after a Cancel touches nothing freed.
struct EthernetAttempt {
    std::wstring address; // dotted IPv4
    int port = -1;
    std::wstring mode;    // g_strMode when Ok was pressed
    ax::ui::Window owner; // owner of the boxes
    std::optional<EquipmentRecord> found; // the equipment record as Ok found it
    std::atomic<bool> stop{false};

    bool Stopped() const { return stop.load(); }
    // Makes `change` (to the equipment record or g_strMode) unless the attempt is stopped; false when
    // stopped. A Cancel waits for a change under way, so none lands after it.
    bool Commit(const std::function<void()>& change);
    // Stops the attempt and puts back the record as Ok found it: a cancelled attempt leaves no trace in it.
    void Cancel();

private:
    std::mutex m_commit;
};

// The connect-only run: waits 5 s, connects g_TelnetSocket afresh and drops the instrument's greeting;
// "SUCCESS" in g_strMode when connected, else a box. The equipment record is not touched.
bool ConnectEthernet(EthernetAttempt& attempt);

class TelnetDlg : public ax::ui::Dialog {
public:
    explicit TelnetDlg(ax::ui::Window* parent = nullptr);
    ~TelnetDlg() override;

    // The port the hidden field is given (2222). Tests point the dialog at their own instrument with it.
    static void SetDefaultPort(int port);
    static int DefaultPort();

    // What the last Ok took: the address and the port (empty and -1 until then).
    std::wstring Address() const;
    int Port() const;

    // Identification at the attempt's address (worker thread); true only when the details are complete.
    static bool CommonEquipment_Detection(EthernetAttempt& attempt);
    // The instrument's name when it answers in normal mode, else empty.
    static std::wstring CheckBootMode_Telnet(EthernetAttempt& attempt);
    // kDetailsRead, kDetailsBootMode or kDetailsFailed.
    static int GetBasicDetails_Telnet(EthernetAttempt& attempt, const FamilyRecord& family);
    // Empties the equipment record (texts empty, ids -1, baud rate 0) unless the attempt is stopped; no
    // socket, no label.
    static void ResetEquipmentRecord(EthernetAttempt& attempt);

protected:
    bool OnInitDialog() override;
    // Enter (one run per key press) acts as Ok; WM_CLOSE, posted by a successful attempt, ends with IDOK.
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void InitControls();
    void SetTexts();
    void OnIpFieldChanged();
    void OnPortKillFocus();
    void OnConnect();
    void OnCancelButton();
    // Asks the connection and blink threads to stop and waits a bounded time for the connection thread.
    void StopThreads();

    ax::ui::CXPButton m_ok, m_cancel;
    ax::ui::COwnerEdit m_portEdit;
    std::shared_ptr<EthernetAttempt> m_attempt;
    std::shared_ptr<Blinker> m_blinker;
    WorkerThread m_connectionThread{WorkerThread::kEndsWithProgram}; // a connection attempt, bounded
};
