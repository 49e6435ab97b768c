/*
 * Builds the three tool pages and switches between them. The constructor reads the makers given to
 * RegisterToolsTab, so they must be registered before a Ctab is built; CreatePages then gives the
 * pages their windows. A choice by the user passes the busy and unsaved-plan checks of OnSelChange
 * in turn, and only one that gets through them reaches LayOutPages.
 */
#include "tools/TabControl.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "tools/HostControls.h"
#include "tools/PendingTabPage.h"
#include "ui/CommonDialogs.h"

#include <cstdlib>

using namespace ax::ui;

namespace {

constexpr int kPlanList = 1169;
constexpr wchar_t kTerminalOnlyFamily[] = L"ORVEX BOX";

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// The array is built on the first call, so registration works however early it comes; the index is
// not checked and must be 0 to 2.
TabPageMaker& RegisteredMaker(int tab) {
    static TabPageMaker makers[3];
    return makers[tab];
}

} // namespace

void RegisterToolsTab(int tab, TabPageMaker maker) {
    RegisteredMaker(tab) = std::move(maker);
}

void ShowNotified(Window& window, bool shown) {
    window.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    window.SendMessage(WM_SHOWWINDOW, shown ? 1 : 0, 0);
}

Ctab::Ctab() {
    m_pages[kDataLoggerTab] = RegisteredMaker(kDataLoggerTab) ? RegisteredMaker(kDataLoggerTab)()
                                                              : std::make_unique<PendingTabPage>(191);
    m_pages[kPlanEditorTab] = RegisteredMaker(kPlanEditorTab) ? RegisteredMaker(kPlanEditorTab)()
                                                              : std::make_unique<PendingTabPage>(190);
    // m_pages knows the page only as a Dialog, so the typed pointer is taken before ownership
    // moves there.
    auto terminal = std::make_unique<Terminal>();
    m_terminal = terminal.get();
    m_pages[kTerminalTab] = std::move(terminal);
}

Ctab::~Ctab() {
    // Left to itself the array would destroy its pages from last to first; this loop makes the
    // terminal go last.
    for (int tab : {kPlanEditorTab, kDataLoggerTab, kTerminalTab})
        m_pages[tab].reset();
}

void Ctab::CreatePages(Dialog& host) {
    for (auto& page : m_pages)
        page->Create(0, &host);
}

Rect Ctab::DisplayArea() const {
    // The client area below the tab row, in the parent's client coordinates.
    Rect area = GetWindowRect();
    GetParent().ScreenToClient(area);
    // A font height may be negative, hence abs: -16 gives 16 * 3 / 2 + 8 = 32.
    const int rowHeight = std::abs(GetFont().height) * 3 / 2 + 8;
    area.top += rowHeight;
    area.Deflate(2, 2);
    return area;
}

void Ctab::LayOutPages() {
    const int selected = GetCurSel();
    Rect area = DisplayArea();
    area.left -= 2;
    for (auto& page : m_pages) {
        page->MoveWindow(area);
        page->ShowWindow(SW_HIDE);
    }
    // With no tab selected the index is -1 and the pages stay hidden.
    if (selected < 0 || selected >= int(std::size(m_pages))) return;
    Dialog& page = *m_pages[selected];
    page.MoveWindow(area);
    // Hidden and shown again so that the page refreshes its lists and texts.
    ShowNotified(page, false);
    ShowNotified(page, true);
}

int Ctab::PlanCount() const {
    return m_pages[kPlanEditorTab]->Item<ListCtrl>(kPlanList).GetItemCount();
}

void Ctab::OnSelChange() {
    const int selected = GetCurSel();
    Window owner = GetParent();
    if (selected != kTerminalTab && g_pXmlGlobalObj->Equipment().E_FamilyName == kTerminalOnlyFamily) {
        MessageBox(&owner, L"This feature is not avaivalbe for the connected equipment", Text(99),
                   MB_OK | MB_ICONERROR);
        SetCurSel(kTerminalTab);
        return;
    }
    if (g_bTerminalBusy) {
        MessageBox(&owner, Text(276), Text(99), MB_OK | MB_ICONERROR);
        SetCurSel(kTerminalTab);
        return;
    }
    if (g_bMonitorBusy) return;
    if (g_bPlanTransferBusy) {
        SetCurSel(kPlanEditorTab);
        return;
    }
    if (g_bDataLoggerBusy) {
        SetCurSel(kDataLoggerTab);
        return;
    }
    // Any answer but Yes clears the mark of the changed plan and lets the switch go on; with an
    // empty list it is cleared unasked.
    if (g_bPlanModified) {
        if (PlanCount() > 0 &&
            MessageBox(&owner, Text(109), Text(74), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            SetCurSel(kPlanEditorTab);
            return;
        }
        g_bPlanModified = false;
    }
    LayOutPages();
    // In the order of the tab numbers, since the selected tab picks the text.
    const wchar_t* const invoked[] = {L"Channel Plan editor invoked", L"Datalogger invoked", L"Terminal invoked"};
    if (selected >= 0 && selected < 3) WriteLog(std::wstring(invoked[selected]));
}
