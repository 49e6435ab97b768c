#pragma once
// Waits until what a look program acts on answers, in place of a fixed time: the window under the pointer on
// the screen and taking its input, as the toolkit saw it; a list's drop-down or a menu shown.
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Text.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace look {

// The top-level window `control` lies in (itself when it is one).
inline ax::ui::Window TopLevelOf(ax::ui::Window control) {
    while ((control.GetStyle() & ax::ui::WS_CHILD) && control.GetParent().IsValid())
        control = control.GetParent();
    return control;
}

// The middle of `control` on the screen.
inline ax::ui::Point Centre(const ax::ui::Window& control) {
    const ax::ui::Rect r = control.GetWindowRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A spot of `control` that its dialog `dialog` shows, `inset` pixels into the part of it in view: a control
// larger than its scrolled dialog has its middle out of sight.
inline ax::ui::Point SpotInView(const ax::ui::Window& control, const ax::ui::Window& dialog, int inset = 40) {
    const ax::ui::Rect r = control.GetWindowRect();
    ax::ui::Rect view = dialog.GetClientRect();
    dialog.ClientToScreen(view);
    return {std::max(r.left, view.left) + inset, std::max(r.top, view.top) + inset};
}

// Waits until the toolkit has handed a window a pointer event, after the `before`-th it counted, that
// `accepts` takes.
inline bool PointerSeenSince(long before, const std::function<bool(const ax::ui::wx::PointerSeen&)>& accepts,
                             std::chrono::seconds bound) {
    return WaitUntil(
        [&] {
            const ax::ui::wx::PointerSeen seen = ax::ui::wx::LastPointerSeen();
            return seen.count > before && accepts(seen);
        },
        bound);
}

// Moves the pointer to `screen` from a pixel beside it, so that the toolkit sees a move even when it already
// stood there, and waits until the toolkit has handed a window a pointer event that `accepts` takes. A spot
// off the screen fails at once: the pointer stops at the screen's edge, where the window is not, and an event
// that the window told before of the pointer's last place would pass for it.
inline bool PointUntilSeen(ax::ui::Point screen,
                           const std::function<bool(const ax::ui::wx::PointerSeen&)>& accepts,
                           std::chrono::seconds bound) {
    const long before = ax::ui::wx::LastPointerSeen().count;
    if (!MoveTo({screen.x - 2, screen.y}) || !MoveTo(screen)) return false;
    if (const ax::ui::Point at = PointerPlace(); at.x != screen.x || at.y != screen.y) {
        std::fprintf(stderr, "the pointer went to %d,%d for %d,%d, off the screen\n", at.x, at.y, screen.x,
                     screen.y);
        return false;
    }
    return PointerSeenSince(before, accepts, bound);
}

// Moves the pointer to `screen`, a spot of `control`, and waits until the toolkit has handed the control's
// window a pointer event: that window is on the screen and takes the pointer's input, so that a press or a
// turn of the wheel that follows reaches it.
inline bool PointAt(const ax::ui::Window& control, ax::ui::Point screen,
                    std::chrono::seconds bound = std::chrono::seconds(20)) {
    const std::wstring top = TopLevelOf(control).GetWindowText();
    return PointUntilSeen(screen, [&](const ax::ui::wx::PointerSeen& seen) { return seen.topLevel == top; }, bound);
}

// A click (two: a double click) at `screen` on `control`, once its window has seen the pointer there.
inline bool ClickOn(const ax::ui::Window& control, ax::ui::Point screen, bool twice = false) {
    if (!PointAt(control, screen)) return false;
    return twice ? Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}) : Xdotool({"click", "1"});
}

// A click at `screen` on a part of a window that tells no pointer events of its own (the window's own scroll
// bars), once the window has seen the pointer over `control` at `seen`, a spot of it that does.
inline bool ClickAfterSeen(const ax::ui::Window& control, ax::ui::Point seen, ax::ui::Point screen) {
    return PointAt(control, seen) && Click(screen);
}

// Lets `press` press a pointer button no sooner than 700 ms after the press made through here before, so that
// the two never make a double click; what `press` returned.
inline bool PressApart(const std::function<bool()>& press) {
    static std::chrono::steady_clock::time_point last;
    std::this_thread::sleep_until(last + std::chrono::milliseconds(700));
    const bool pressed = press();
    last = std::chrono::steady_clock::now();
    return pressed;
}

// A click at `screen` on `control`, once its window has seen the pointer there, with the keys `modifier`
// ("ctrl", "shift") held when given; kept apart from the click before (PressApart).
inline bool SingleClickOn(const ax::ui::Window& control, ax::ui::Point screen, const std::string& modifier = "") {
    return PointAt(control, screen) && PressApart([&] {
               return modifier.empty() ? Xdotool({"click", "1"})
                                       : Xdotool({"keydown", modifier, "click", "1", "keyup", modifier});
           });
}

// Waits until the toolkit has handled the pointer's and the keys' input sent before: a move of the pointer to
// `screen` on `control`, which comes after it, seen by the control's window, then a call on the ui thread,
// which comes after what handling it queued there.
inline bool InputHandled(const ax::ui::Window& control, ax::ui::Point screen) {
    if (!PointAt(control, screen)) return false;
    OnUi([] {});
    return true;
}

// A click in the middle of `control`, once its window has seen the pointer there.
inline bool ClickOn(const ax::ui::Window& control) {
    return ClickOn(control, Centre(control));
}

// A spot of the tab `index` in the tab row `tabs`, on the screen: the layer paints each tab from 2 pixels into
// the row, 16 pixels wider than its text.
inline ax::ui::Point TabSpot(const ax::ui::TabCtrl& tabs, int index) {
    const ax::ui::Rect row = tabs.GetWindowRect();
    int x = row.left + 2;
    for (int i = 0; i < index; ++i)
        x += ax::ui::GetBackend().MeasureText(tabs.GetFont(), tabs.GetItemText(i)).cx + 16;
    return {x + 8, row.top + 8};
}

// Types `text` into `field` (xdotool's `delayMs` between two keys) once a click near its start, seen by its
// window, has given it the keys.
inline bool ClickAndType(const ax::ui::Window& field, const std::string& text, int delayMs) {
    const ax::ui::Rect r = field.GetWindowRect();
    return ClickOn(field, {r.left + 8, r.top + 6}) &&
           WaitUntil([&] { return field.HasFocus(); }, std::chrono::seconds(20)) &&
           Xdotool({"type", "--delay", std::to_string(delayMs), text});
}

// Waits until the X server gives the keys to the titled window that holds `control`.
inline bool WindowHasKeys(const ax::ui::Window& control,
                          std::chrono::seconds bound = std::chrono::seconds(20)) {
    const std::string title =
        ax::WideToUtf8(OnUi<std::wstring>([&] { return TopLevelOf(control).GetWindowText(); }));
    return WaitUntil([&] { return HasKeys(title); }, bound);
}

// Whether a list's drop-down or a menu is shown: it has the keys.
inline bool DropDownShown() {
    return ShownWindowOfType("'COMBO\\|MENU'") != 0;
}

// --- Controls inside a native dialog ---

// Moves the pointer to `screen`, a spot of `control` that a native dialog holds (a file dialog's own panel),
// and waits until the toolkit has handed a window of this program a pointer event inside the control: it is
// on the screen and takes the pointer's input. Its top-level window is the native dialog, which the program
// does not name, so the event is known by where it came.
inline bool PointSeenOver(const ax::ui::Window& control, ax::ui::Point screen,
                          std::chrono::seconds bound = std::chrono::seconds(20)) {
    return PointUntilSeen(
        screen,
        [&](const ax::ui::wx::PointerSeen& seen) {
            const ax::ui::Rect place = control.GetWindowRect();
            return seen.screen.x >= place.left && seen.screen.x < place.right && seen.screen.y >= place.top &&
                   seen.screen.y < place.bottom;
        },
        bound);
}

// A click in the middle of `control` that a native dialog holds, once the toolkit has seen the pointer over it.
inline bool ClickInNativeDialog(const ax::ui::Window& control) {
    return PointSeenOver(control, Centre(control)) && Xdotool({"click", "1"});
}

} // namespace look
