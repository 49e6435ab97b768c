/*
 * Passes a window's corner to the next window as text in g_strWindowPos. Leaving a page saves the
 * corner, hides the page and shows the main window, in that order, so the text is up to date
 * before another window is shown.
 */
#include "app/WindowPosition.h"

#include "foundation/Globals.h"

#include <cwchar>

using namespace ax::ui;

std::wstring FormatWindowPos(Point corner) {
    return std::to_wstring(corner.x) + L"," + std::to_wstring(corner.y);
}

Point ParseWindowPos(const std::wstring& text) {
    const size_t comma = text.find(L',');
    // "100,-20" gives {100, -20}. Without a comma the whole text is x and y is 0, so "12" gives
    // {12, 0}.
    const std::wstring x = text.substr(0, comma);
    const std::wstring y = comma == std::wstring::npos ? L"" : text.substr(comma + 1);
    return {int(std::wcstol(x.c_str(), nullptr, 10)), int(std::wcstol(y.c_str(), nullptr, 10))};
}

void SaveWindowPosition(const Window& window) {
    const Rect r = window.GetWindowRect();
    g_strWindowPos = FormatWindowPos({r.left, r.top});
}

void MoveToSavedPosition(Window& window) {
    const Point corner = ParseWindowPos(g_strWindowPos.Get());
    const Rect r = window.GetWindowRect();
    window.MoveWindow(corner.x, corner.y, r.Width(), r.Height(), false);
}

void ShowWindowNotified(Window& window) {
    window.ShowWindow(SW_SHOW);
    window.SendMessage(WM_SHOWWINDOW, 1, 0);
}

void ReturnToMainWindow(Window& page) {
    SaveWindowPosition(page);
    page.ShowWindow(SW_HIDE);
    Window main = FindWindow(kMainWindowTitle);
    if (main) ShowWindowNotified(main);
}
