#include "ui/UnsavedWork.h"

#include "ui/Window.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ax::ui {
namespace {
std::mutex g_lock;
std::vector<const UnsavedWork*> g_open;
std::function<std::wstring(LayerText)> g_texts;
} // namespace

UnsavedWork::UnsavedWork(std::function<bool()> settle) : m_settle(std::move(settle)) {
    std::lock_guard lock(g_lock);
    g_open.push_back(this);
}

UnsavedWork::~UnsavedWork() {
    std::lock_guard lock(g_lock);
    g_open.erase(std::remove(g_open.begin(), g_open.end(), this), g_open.end());
}

bool SettleUnsavedWork() {
    std::vector<const UnsavedWork*> open;
    {
        std::lock_guard lock(g_lock);
        open = g_open;
    }
    // Work may end while another's question is shown: each is looked for again before it is asked, and what
    // is asked is a copy, since a worker thread ends its own work at any time.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        std::function<bool()> settle;
        {
            std::lock_guard lock(g_lock);
            if (std::find(g_open.begin(), g_open.end(), *it) != g_open.end()) settle = (*it)->m_settle;
        }
        if (settle && !settle()) return false;
    }
    return true;
}

void BringForward(Window& window) {
    if (window.IsIconic()) window.ShowWindow(SW_RESTORE);
    window.SetForegroundWindow();
}

void SetLayerTexts(std::function<std::wstring(LayerText)> texts) {
    std::lock_guard lock(g_lock);
    g_texts = std::move(texts);
}

std::wstring LayerTextOf(LayerText which) {
    std::function<std::wstring(LayerText)> texts;
    {
        std::lock_guard lock(g_lock);
        texts = g_texts;
    }
    if (texts) return texts(which);
    switch (which) {
    case LayerText::TypedTextQuestion:
        return L"The text typed in this window has not been confirmed yet. Do you want to stay and finish it?";
    case LayerText::TypedTextCaption:
        return L"Confirm";
    case LayerText::ReplaceQuestion:
        return L"already exists.\nDo you want to replace it?";
    case LayerText::ReplaceCaption:
        return L"Confirm Save As";
    }
    return {};
}

} // namespace ax::ui
