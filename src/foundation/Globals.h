#pragma once
// Process-wide variables shared by the subsystems. Flags and numbers are atomic; texts are read and written
// under a lock (readers get a copy), so no thread sees a half-written value.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The program's own version, as the banner and the settings carry it.
inline constexpr wchar_t kProgramVersion[] = L"4.32";

// A text shared between threads.
class SharedText {
public:
    SharedText() = default;
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    std::wstring Get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }
    void Set(std::wstring text) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_text = std::move(text);
    }
    SharedText& operator=(std::wstring text) {
        Set(std::move(text));
        return *this;
    }
    operator std::wstring() const { return Get(); }
    bool IsEmpty() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text.empty();
    }

private:
    mutable std::mutex m_lock;
    std::wstring m_text;
};

class Xml_GlobalObj;
class CComboBox;
class CxStatic;
class CProgressCtrl;

// Texts.
inline SharedText g_strDataFolder;      // the data folder, no trailing "/"
inline SharedText g_strProgramFolder;   // folder of the running program, no trailing "/"
inline SharedText g_strOsName;          // Windows name ("WIN10")
inline SharedText g_strPortList;        // ports of the last enumeration: "name(kind)" joined by ","
inline SharedText g_strMode;            // current operation or last result word
inline SharedText g_strWindowPos;       // "%d,%d" position of the page hidden last
inline SharedText g_strFamilyUsbIds;    // "VID_xxxx&PID_xxxx$family#" entries
inline SharedText g_strMorvenResources; // "kind*path*tag*ext&" entries

// Flags and numbers.
inline std::atomic<bool> g_bLogOn{true};
inline std::atomic<bool> g_bRun{false};
inline std::atomic<bool> g_bStartHidden{false};
inline std::atomic<int> g_bHiddenInTray{0};
inline std::atomic<bool> g_bRedetectOnShow{false};
inline std::atomic<bool> g_bCloseRequested{false};
inline std::atomic<int> g_nXonTimeout{3000};  // milliseconds
inline std::atomic<int> g_nAckTimeout{15000}; // milliseconds
inline std::atomic<bool> g_bSoftwareDownloadRunning{false};
inline std::atomic<bool> g_bServiceUser{false};
inline std::atomic<int> g_nDownloadAbort{0}; // set with exchange(1) by the cancel actions
inline std::atomic<bool> g_bDataLoggerBusy{false};
inline std::atomic<bool> g_bPlanTransferBusy{false};
inline std::atomic<bool> g_bPlanModified{false};
inline std::atomic<bool> g_bMonitorBusy{false};
inline std::atomic<bool> g_bSendRunning{false};
inline std::atomic<bool> g_bReplyEndedCrXon{false};
inline std::atomic<bool> g_bReplyEndedCrXon2{false};

// The main dialog derives from this, so that `CArdelux40Dlg::CommonFlag` is reachable from the lower layers.
struct CArdelux40DlgShared {
    // Count of the counted "*RM"/"*RMV" waits and a few operation markers (99, 9, 1); 0 when unused.
    static inline std::atomic<int> CommonFlag{0};
};

// A control that other windows and worker threads reach. The window that owns it publishes a handle to it and
// withdraws the handle as it goes; a user takes its own copy of the handle (null when none is published),
// which stays safe to use after the window has gone: the control then ignores what it is told.
template <class Control> class SharedControl {
public:
    std::shared_ptr<Control> Get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_control;
    }
    void Publish(std::shared_ptr<Control> control) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_control = std::move(control);
    }
    // Withdraws the handle when it is one to `control` (another window may have published its own since).
    void Withdraw(const Control& control) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_control && *m_control == control) m_control.reset();
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<Control> m_control;
};

// Shared objects. The pointers are set once, by the object that owns the thing, before worker threads start.
inline Xml_GlobalObj* g_pXmlGlobalObj = nullptr;
inline SharedControl<CComboBox> g_PortCombo;      // main window's port selector (control 1015)
inline SharedControl<CComboBox> g_ToolsPortCombo; // Advanced utilities host's port selector (control 1014)
inline SharedControl<CxStatic> g_PleaseWaitLabel; // main window's "Please Wait..." label (control 3511)
inline CProgressCtrl* g_ResourceProgress = nullptr; // resource window's progress bar
