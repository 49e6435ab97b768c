// The notification-area icon, its menu, and the log commands.
#include "app/Ardelux40Dlg.h"

#include "app/MenuResources.h"
#include "app/Splash.h"
#include "app/WindowPosition.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"

using namespace ax::ui;
using namespace menu_ids;

namespace {
constexpr wchar_t kTrayTip[] = L"Ardelux4";
}

void CArdelux40Dlg::CreateTrayIcon() {
    m_tray = std::make_unique<CTrayNot>(*this, kTrayMessage, kTrayTip, m_icons);
}

LRESULT CArdelux40Dlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    switch (unsigned(lParam)) {
    case WM_RBUTTONDOWN: {
        auto menu = LoadMenuResource(kTrayMenu);
        Menu* tray = menu->GetSubMenu(0);
        const std::pair<int, int> entries[] = {{kTrayHelp, 98}, {kTrayNews, 159}, {kLogOn, 154},
                                               {kLogOff, 155},  {kLogOpen, 156},  {kTrayExit, 29}};
        for (auto [id, text] : entries)
            tray->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, Text(text));
        tray->ModifyMenu(2, MF_BYPOSITION | MF_POPUP | MF_STRING, -1, Text(145));
        tray->EnableMenuItem(kLogOn, MF_BYCOMMAND | (m_bLogOff ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
        tray->EnableMenuItem(kLogOff, MF_BYCOMMAND | (m_bLogOff ? MF_DISABLED | MF_GRAYED : MF_ENABLED));
        if (!RestoreShownPage()) SetForegroundWindow();
        tray->TrackPopupMenu(0, 0, 0, *this);
        break;
    }
    case WM_LBUTTONDBLCLK:
        if (g_bHiddenInTray) {
            g_bHiddenInTray = 0;
            ShowWindowNotified(*this);
            SetForegroundWindow();
            if (m_tray) m_tray->Modify(*this, kTrayTip, kTrayMessage, m_icons);
            ShowWindow(SW_RESTORE);
            UpdateWindow();
            Invalidate(true);
            RestoreModalWindows();
        } else {
            RestoreShownPage();
        }
        break;
    case WM_MOUSEMOVE:
        if (g_bHiddenInTray && m_tray) m_tray->Modify(*this, Text(495), kTrayMessage, m_icons);
        break;
    default:
        break;
    }
    return 0;
}

// The icon's tip says how to bring the window back from the moment it hides: a desktop that shows the tip by
// itself tells the program of no pointer over the icon, and the tip it shows is the one set beforehand.
void CArdelux40Dlg::HideIntoTray() {
    g_bHiddenInTray = 1;
    ShowWindow(SW_HIDE);
    if (m_tray) m_tray->Modify(*this, Text(495), kTrayMessage, m_icons);
}

bool CArdelux40Dlg::RestoreShownPage() {
    bool shown = false;
    for (Window* page :
         {&m_automaticPage, &m_bootPage, &m_manualPage, &m_resourcePage, &m_toolsPage, &m_profilePage})
        if (page->IsWindowVisible()) {
            if (page->IsIconic()) page->ShowWindow(SW_RESTORE);
            page->SetForegroundWindow();
            shown = true;
            break;
        }
    return RestoreModalWindows() || shown;
}

bool RestoreModalWindows() {
    std::vector<Window> modal = ModalWindows();
    for (Window& window : modal)
        if (window.IsIconic()) window.ShowWindow(SW_RESTORE);
    if (!modal.empty()) modal.back().SetForegroundWindow();
    return !modal.empty();
}

void CArdelux40Dlg::OnDestroy() {
    m_tray.reset();
}

void CArdelux40Dlg::OnLogOn() {
    g_bLogOn = true;
    WriteLog(L"Log File is ON");
    m_bLogOff = false;
}

void CArdelux40Dlg::OnLogOff() {
    WriteLog(L"Log File is OFF");
    g_bLogOn = false;
    m_bLogOff = true;
}

void CArdelux40Dlg::OnLogOpen() {
    m_services->OpenTextEditor(*this, g_strDataFolder.Get() + L"/Log/Day.log");
}

void CArdelux40Dlg::OnTrayExit() {
    // The program ends at once, once nothing the user would lose stands in the way.
    if (!MayEndProgram()) return;
    ShowWindow(SW_HIDE);
    {
        ax::app::Splash1 splash(this);
        splash.DoModal();
    }
    m_tray.reset();
    DestroyWindow();
    EndProcess(0);
}

void CArdelux40Dlg::OnEmailLog() {
    // The message comes only from this dialog's OK: a text left by an earlier operation is never mailed.
    g_strMode = L"";
    m_services->RunEmailDialog(*this);
    if (!g_strMode.IsEmpty()) StartEmailLogThread();
}
