#pragma once
// The main window: the start-up order, the set-up chain, its worker threads and timers, its menus and
// language switching, the notification-area icon, the mode buttons that switch to the pages, and the close.
// Building and destroying an object has no effect beyond memory, so other code may build one without a window
// only to call its operations.
#include "app/CaptionSkin.h"
#include "app/MainWindowServices.h"
#include "app/PageRegistry.h"
#include "app/SharedControls.h"
#include "app/TrayNot.h"
#include "app/WorkerThread.h"
#include "foundation/Globals.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "ui/Menu.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Controls of the main window's template.
namespace main_ids {
inline constexpr int kTemplate = 102;
inline constexpr int kRunQsxFile = 1000;
inline constexpr int kFamily = 1001;
inline constexpr int kTitle = 1003;
inline constexpr int kDetailsCaption = 1007;
inline constexpr int kModelCaption = 1008;
inline constexpr int kSerialCaption = 1009;
inline constexpr int kVersionCaption = 1011;
inline constexpr int kPortList = 1015;
inline constexpr int kPortCaption = 1023;
inline constexpr int kModelValue = 1024;
inline constexpr int kSerialValue = 1025;
inline constexpr int kVersionValue = 1026;
inline constexpr int kPortValue = 1032;
inline constexpr int kAutomaticUpdate = 1057;
inline constexpr int kManualUpdate = 1058;
inline constexpr int kResourceUpdate = 1059;
inline constexpr int kSelectPortCaption = 1068;
inline constexpr int kAdvancedUtilities = 1069;
inline constexpr int kDetect = 1079;
inline constexpr int kStatusLine = 1283;
inline constexpr int kPleaseWait = 3511;
inline constexpr int kLogo = 3516;
inline constexpr int kDetectionCaption = 3871;
} // namespace main_ids

// Timers and the notification-area callback.
inline constexpr int kHideTimer = 1;
inline constexpr int kSoftwareUpdateTimer = 15;
inline constexpr unsigned kTrayMessage = ax::ui::WM_APP + 1000;
// The total wait for the worker threads at close.
inline constexpr std::chrono::milliseconds kCloseBound{3000};

// The baud rate the update buttons re-open a serial port at: the recorded rate when it is one the equipment
// speaks, else 115200.
int SerialBaudRate(int recorded);

// Ends the process at once (the tray's Exit), as CArdelux40Dlg::SetProcessEnd chose.
void EndProcess(int code);

// The shown windows running modally come back whole where the user minimised them, and the one whose run
// started last comes to the front (a text editor opened from the tray over a hidden main window, and its main
// window stays hidden); false when none is shown.
bool RestoreModalWindows();

class CArdelux40Dlg : public ax::ui::Dialog, public CArdelux40DlgShared {
public:
    explicit CArdelux40Dlg(ax::ui::Window* parent = nullptr);
    ~CArdelux40Dlg() override;

    // The subsystems' services; null gives back the base (no server, no detection). Set before the dialog
    // runs.
    void SetServices(MainWindowServices* services);
    MainWindowServices& Services() { return *m_services; }
    // How the tray's Exit ends the process (tests replace it); the default ends it at once with code 0.
    static void SetProcessEnd(void (*end)(int code));

    // Start-up.
    void InitMainWindow();
    void InitLabelStyles();
    void OnShowWindow(bool shown);

    // Worker threads, timers and the close.
    void StartCatalogueThread();
    void StartPortCheckThread();
    void StartDetectionThread();
    void StartVersionCheckThread();
    void StartEmailLogThread();
    void StartAvailabilityCheckThread();
    void CallTh_Flash();
    void CloseTh_Flash();
    void DisableModeButtons();
    void EnableModeButtons();
    void ClearEquipmentRecord();
    // Forgets the detected equipment and enumerates the ports again.
    void ResetAndEnumeratePorts();

    // Menus and languages.
    void OnLanguage(int position);
    void ApplyMenuLanguage();
    void ApplyControlTexts();
    // The port label's caption: "Ip Address:" while the equipment shown is reached over Ethernet, whatever
    // the language; else the language's "Port:".
    std::wstring PortCaption() const;
    void CheckLanguageEntry(int position);
    void DisableMenuBar();
    void EnableMenuBar();

    // Notification-area icon and tray menu.
    void CreateTrayIcon();
    ax::ui::LRESULT OnTrayNotify(ax::ui::WPARAM wParam, ax::ui::LPARAM lParam);
    // Hides the window into the notification area (the start-up's hiding and the minimise).
    void HideIntoTray();
    // A shown page (minimised or not) comes forward whole, under what runs modally (RestoreModalWindows);
    // false when neither is shown.
    bool RestoreShownPage();
    void OnLogOn();
    void OnLogOff();
    void OnLogOpen();
    void OnTrayExit();
    void OnEmailLog();
    // Every way out of the program asks here first, wherever the end would drop work: what the open windows
    // hold unsaved or under way (as each window's own close asks), the download of the program's installer;
    // then a mail the user confirmed is let go out. False when the user keeps the program running.
    bool MayEndProgram();

    // Mode buttons and pages.
    void CreatePages();
    void OnAutomaticUpdate();
    void OnManualUpdate();
    void OnRunQsxFile();
    void OnResourceUpdate();
    void OnAdvancedUtilities();
    void OnDetect();
    // Identification on the detection thread: the first port the enumeration finds, or the one named.
    bool Detection_Process();
    bool CommonEquipment_Detection(const std::wstring& port);
    // "Detect" with "Ethernet" chosen: the Ethernet dialog, then the labels and buttons its outcome asks.
    void DetectOnEthernet();
    void SaveWindowPosition();
    void RestoreWindowPosition();
    void InitTooltips();
    void StartStolenCheckThread();
    std::wstring GetFamilyPort(const std::wstring& port) const;

    // Options, logo, help and news.
    void UpdateOptionsChecks();
    void OnServiceUserLogin();
    void OnStartAtStartup();
    void OnFtpPassiveMode();
    void LoadLogo();
    void OnHelpManual();
    void OnNews();

    // State the other subsystems read and write.
    std::atomic<bool> b_flash{false};
    std::atomic<bool> m_bLogOff{false};
    std::atomic<bool> m_bManualMode{false};
    std::atomic<bool> m_bStolen{false};
    SharedText LatestSoftwareReply;
    std::vector<std::wstring> FamilyList;
    std::vector<std::wstring> FamilyResourceList;
    std::atomic<bool> CatalogueFromServer{false};
    // Ports found by the last enumeration.
    std::atomic<int> DetectedPortCount{0};

    // The pages, created hidden by CreatePages with these titles.
    MainWindowPage m_automaticPage, m_bootPage, m_manualPage, m_resourcePage, m_toolsPage, m_profilePage;

    // The worker thread slots: the close stops their threads, or they end with the program; the end waits for
    // the log e-mail itself.
    WorkerThread m_catalogueThread{WorkerThread::kEndsWithProgram}, m_flashThread{WorkerThread::kEndsWithProgram},
        m_portCheckThread{WorkerThread::kEndsWithProgram}, m_detectionThread{WorkerThread::kEndsWithProgram},
        m_versionCheckThread{WorkerThread::kEndsWithProgram}, m_availabilityThread{WorkerThread::kEndsWithProgram},
        m_emailThread{WorkerThread::kEndsWithProgram}, m_stolenThread{WorkerThread::kEndsWithProgram},
        m_manualThread{WorkerThread::kEndsWithProgram}, m_newsThread{WorkerThread::kEndsWithProgram};

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void OnSysCommand(unsigned id, ax::ui::LPARAM lParam) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;

private:
    void BindHandlers();
    void OnAboutUs();
    void FlashThread();
    void PortCheckThread();
    // The threads that run on this window (the manual viewer's waiter touches nothing of it).
    std::array<WorkerThread*, 8> Workers();
    // Waits, without a bound, until every thread of Workers() has ended.
    void JoinWorkers();
    void SwitchToPage(const std::wstring& title);
    void ReopenSerialPort();
    // The port check of the update buttons: false (after its box, when one is due) when the mode cannot run.
    bool PortAllowsUpdate();
    std::wstring Text(int n) const;

    MainWindowServices m_noServices;
    MainWindowServices* m_services = &m_noServices;
    std::unique_ptr<ax::ui::Menu> m_mainMenu;
    std::unique_ptr<CTrayNot> m_tray;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    CComboBox m_portCombo;
    CxStatic m_pleaseWait;
    ax::ui::CXPButton m_flatButtons[6]; // the mode buttons and Detect
    ax::app::CaptionSkin m_skin;
    std::vector<int> m_icons{128, 128, 128};
};
