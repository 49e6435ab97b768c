#pragma once
// The main window's member pages. A subsystem above the main window registers the maker of its page under the
// page's lookup title before the main window starts (the program's main() does so); a page without a maker is
// a PendingPage.
#include "app/PendingPage.h"
#include "ui/Dialog.h"

#include <functional>
#include <memory>
#include <string>

// Builds the page and creates its window, hidden, owned by `parent`.
using PageMaker = std::function<std::unique_ptr<ax::ui::Dialog>(ax::ui::Window* parent)>;
void RegisterPage(const std::wstring& title, PageMaker maker);
// Forgets every maker (tests).
void ClearRegisteredPages();

// A handle of the page's window (the page object itself receives the window's messages).
class MainWindowPage : public ax::ui::Window {
public:
    // Creates the page of this title hidden, with the title as its window text.
    bool CreatePage(ax::ui::Window* parent, const std::wstring& title);
    ax::ui::Dialog& Page() { return m_page ? *m_page : m_pending; }

private:
    PendingPage m_pending;
    std::unique_ptr<ax::ui::Dialog> m_page;
};
