#pragma once
// The tab control of the Advanced utilities window: it owns the window's three pages (plan editor, data
// logger, terminal), places the selected one over its display area and decides whether the user may switch:
// not while the terminal, a plan send or the data logger is busy, not away from the terminal for an
// equipment that has only the terminal, and only after a question when a channel plan is not saved.
#include "tools/Terminal.h"
#include "ui/Controls.h"

#include <functional>
#include <memory>

inline constexpr int kPlanEditorTab = 0;
inline constexpr int kDataLoggerTab = 1;
inline constexpr int kTerminalTab = 2;

// A subsystem above the tools gives the maker of its page for a tab before the window is built (the program's
// main() does so); a tab without one shows a pending page.
using TabPageMaker = std::function<std::unique_ptr<ax::ui::Dialog>()>;
void RegisterToolsTab(int tab, TabPageMaker maker);

class Ctab : public ax::ui::TabCtrl {
public:
    Ctab();
    ~Ctab() override;

    // Creates the pages' windows as children of `host`.
    void CreatePages(ax::ui::Dialog& host);
    // Every page hidden at the display area, then the selected one shown (its show handler runs).
    void LayOutPages();
    // The user's choice of a tab (the tab row already shows it).
    void OnSelChange();

    ax::ui::Dialog& Page(int tab) { return *m_pages[tab]; }
    Terminal& TerminalPage() { return *m_terminal; }

private:
    ax::ui::Rect DisplayArea() const;
    int PlanCount() const;

    std::unique_ptr<ax::ui::Dialog> m_pages[3];
    Terminal* m_terminal = nullptr;
};

// Sends the window its show handler's message after showing or hiding it.
void ShowNotified(ax::ui::Window& window, bool shown);
