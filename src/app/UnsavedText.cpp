/*
 * Keeps one list, in order of opening, of the objects whose text or work may need settling. Each
 * enters itself when built and leaves when destroyed, both under g_lock, and SettleUnsavedTexts
 * walks a copy of the list from its end.
 */
#include "app/UnsavedText.h"

#include "ui/Window.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex g_lock;
std::vector<const UnsavedText*> g_open;

bool StillOpen(const UnsavedText* text) {
    std::lock_guard lock(g_lock);
    return std::find(g_open.begin(), g_open.end(), text) != g_open.end();
}
} // namespace

UnsavedText::UnsavedText(std::function<bool()> settle) : m_settle(std::move(settle)) {
    std::lock_guard lock(g_lock);
    g_open.push_back(this);
}

UnsavedText::~UnsavedText() {
    std::lock_guard lock(g_lock);
    g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
}

bool SettleUnsavedTexts() {
    std::vector<const UnsavedText*> open;
    {
        std::lock_guard lock(g_lock);
        // Copied so that g_lock is free while the questions run: a window closed meanwhile takes
        // it in its destructor.
        open = g_open;
    }
    // A window may close while another's question is shown: each is looked for again before it is asked.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (StillOpen(*it) && !(*it)->m_settle()) return false;
    return true;
}

void BringForward(ax::ui::Window& window) {
    if (window.IsIconic()) window.ShowWindow(ax::ui::SW_RESTORE);
    window.SetForegroundWindow();
}
