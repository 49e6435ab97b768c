/*
 * Keeps a table of page makers by title and creates each page from it, falling back to the pending
 * page when no maker is found or the maker returns null.
 */
#include "app/PageRegistry.h"

#include <map>
#include <mutex>

using namespace ax::ui;

namespace {
std::mutex g_makersLock;
std::map<std::wstring, PageMaker>& Makers() {
    static std::map<std::wstring, PageMaker> makers;
    return makers;
}
} // namespace

void RegisterPage(const std::wstring& title, PageMaker maker) {
    std::lock_guard<std::mutex> lock(g_makersLock);
    Makers()[title] = std::move(maker);
}

void ClearRegisteredPages() {
    std::lock_guard<std::mutex> lock(g_makersLock);
    Makers().clear();
}

bool MainWindowPage::CreatePage(Window* parent, const std::wstring& title) {
    // The maker is copied out under the lock and run after its release, so it may itself use the
    // registry without deadlock.
    PageMaker maker;
    {
        std::lock_guard<std::mutex> lock(g_makersLock);
        if (auto it = Makers().find(title); it != Makers().end()) maker = it->second;
    }
    if (maker) m_page = maker(parent);
    if (!m_page && !m_pending.CreatePage(parent, title)) return false;
    Page().SetWindowText(title);
    Page().ShowWindow(SW_HIDE);
    static_cast<Window&>(*this) = Page();
    return true;
}
