#pragma once
// The "Advanced utilities" window (template 261): the main window's second top-level window, created hidden
// at start-up and shown from its fifth mode button. It carries the plan editor, the data logger page and the
// terminal on its tab control, detects the equipment with its own port list and Detect button, and opens the
// daily log, the manual and the about box from its menu bar. Its exit hides it and brings the main window
// back; the two windows find each other by their titles.
#include "app/CaptionSkin.h"
#include "app/SharedControls.h"
#include "server/Blinker.h"
#include "tools/TabControl.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "ui/Menu.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CArdelux40Dlg;

class QzToolsGui : public ax::ui::Dialog {
public:
    // The title by which the main window finds the hidden window.
    static constexpr wchar_t kHiddenTitle[] = L"Advanced utilities";

    explicit QzToolsGui(CArdelux40Dlg& mainWindow);
    ~QzToolsGui() override;

    Ctab& Tabs() { return m_tabs; }

    // Detection.
    void OnDetect();
    void StartDetectionThread();
    // Asks a running detection to stop; it ends at its next step.
    void StopDetectionThread();
    bool IsDetecting() const { return m_detecting; }
    // How long a new detection waits for the one it replaces to end (60 s; tests shorten it).
    static void SetDetectionEndBound(std::chrono::milliseconds bound);
    bool RunDetection();
    bool Detection_Process();
    bool CommonEquipment_Detection(const std::wstring& port);
    void CheckReminder();
    void ClearEquipmentAndListPorts();
    void StopFlashThread();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    bool SettleBeforeEnd() override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    void OnMouseLeave() override;

private:
    void OnShow(bool shown);
    void SetUpMenu();
    void ShowLanguageFiller();
    void RefreshPortList();
    void CreateToolTips();
    void OnManual();
    void OnAbout();
    void OpenTextEditor(const std::wstring& file);
    // The plans' unsaved changes, asked about as the window's close does: false when the user stays to save
    // them.
    bool SettlePlans();
    void Leave();
    void DetectionThread();
    bool DetectionStopped() const;
    void ShowError(int text);

    CArdelux40Dlg& m_main;
    ax::app::CaptionSkin m_skin;
    std::unique_ptr<ax::ui::Menu> m_menu;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    Ctab m_tabs;
    CComboBox m_portList;
    ax::ui::CXPButton m_detect;
    CxStatic m_equipment, m_portCaption;

    std::thread m_detectionThread;
    std::atomic<bool> m_detecting{false};
    std::atomic<bool> m_stopDetection{false};
    std::unique_ptr<Blinker> m_flash;
    // Set by the reminder check when the server reports the equipment as stolen.
    std::atomic<bool> m_closeRequest{false};
};

// Makes the main window create this window in place of its pending "Advanced utilities" page.
void RegisterToolsHost();
