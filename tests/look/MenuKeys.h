#pragma once
// A menu of a window's menu bar as a keyboard user leaves it: opened with F10 or with a click on the bar, it
// closes at Escape, and the window, which refuses Escape itself, stays.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "ui/Window.h"

#include <chrono>
#include <functional>
#include <string>

namespace look {

// Chooses the `entry`th command (counted from 1) of the first menu of the window titled `title`, opened with
// F10.
inline bool ChooseMenuCommand(const std::wstring& title, int entry) {
    if (!FocusWindow(ax::WideToUtf8(title)) || !Xdotool({"key", "F10"}) ||
        !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return false;
    for (int step = 0; step < entry; ++step)
        if (!Xdotool({"key", "Down"})) return false;
    return Xdotool({"key", "Return"});
}

// The menu `open` opens (`how` names it) closes at Escape, and `window` stays on the screen. A fault, or empty.
inline std::string MenuClosesAtEscape(const ax::ui::Window& window, const std::string& how,
                                      const std::function<bool()>& open) {
    if (!open() || !WaitUntil([] { return ShownMenu() != 0; }, std::chrono::seconds(10)))
        return "\n  " + how + " opened no menu";
    if (!Xdotool({"key", "Escape"})) return "\n  xdotool could not press Escape";
    std::string fault;
    if (!WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5))) {
        fault = "\n  the menu " + how + " opened stayed at Escape";
        // A second F10 leaves the menu bar.
        Xdotool({"key", "F10"});
        WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5));
    }
    if (!ShownOnScreen(window)) fault += "\n  Escape on the menu " + how + " opened closed the window";
    return fault;
}

// Both ways into the window's menu bar, whose first menu's title lies 20 pixels into the bar: F10, and a
// click there once the window saw the pointer over its middle (the bar tells no pointer events of its own).
// Faults, one line each, or empty.
inline std::string MenusCloseAtEscape(const ax::ui::Window& window) {
    return MenuClosesAtEscape(window, "F10", [] { return Xdotool({"key", "F10"}); }) +
           MenuClosesAtEscape(window, "a click on the menu bar", [&] {
               const XPlace place = PlaceOf(std::stoul(VisibleWindowId(ax::WideToUtf8(window.GetWindowText()))));
               return ClickAfterSeen(window, Centre(window), {place.x + 20, place.y + 10});
           });
}

} // namespace look
