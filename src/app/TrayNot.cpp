/*
 * Keeps an icon in the notification area for as long as the object lives. Whether there is one is
 * decided once, in the constructor, from the system's major version; without it Modify and the
 * destructor do nothing.
 */
#include "app/TrayNot.h"

#include "foundation/WinVersion.h"

namespace {
std::wstring Cut(const std::wstring& tip, size_t limit) {
    return tip.substr(0, limit);
}
} // namespace

CTrayNot::CTrayNot(const ax::ui::Window& parent, unsigned callbackMessage, const std::wstring& tip,
                   const std::vector<int>& icons)
    : m_enabled(WinVersionInfo().Record().majorVersion >= 4) {
    if (m_enabled)
        m_icon.Add(parent, callbackMessage, icons.empty() ? 0 : icons.front(), Cut(tip, kTipLimit));
}

CTrayNot::~CTrayNot() {
    if (m_enabled) m_icon.Remove();
}

void CTrayNot::Modify(const ax::ui::Window& parent, const std::wstring& tip, unsigned callbackMessage,
                      const std::vector<int>& icons) {
    if (!m_enabled) return;
    // An empty `icons` passes 0 as the icon.
    m_icon.Add(parent, callbackMessage, icons.empty() ? 0 : icons.front(), Cut(tip, kTipLimit));
}
