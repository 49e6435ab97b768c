#pragma once
// The notification-area icon of the main window: the program icon, a tip and the callback message the window
// receives (lParam = the mouse message).
#include "ui/CommonDialogs.h"

#include <string>
#include <vector>

class CTrayNot {
public:
    // Adds the icon (the first of `icons`) when the system shows notification-area icons.
    CTrayNot(const ax::ui::Window& parent, unsigned callbackMessage, const std::wstring& tip,
             const std::vector<int>& icons);
    ~CTrayNot();
    CTrayNot(const CTrayNot&) = delete;
    CTrayNot& operator=(const CTrayNot&) = delete;

    void Modify(const ax::ui::Window& parent, const std::wstring& tip, unsigned callbackMessage,
                const std::vector<int>& icons);

private:
    // Tips longer than this are cut.
    static constexpr size_t kTipLimit = 127;
    bool m_enabled;
    ax::ui::TrayIcon m_icon;
};
