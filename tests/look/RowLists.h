#pragma once
// Drop-down lists that stand beside a list's rows in a window that scrolls (the installation report's branch and
// type panel, the certificate's flat-type lists), driven with the pointer and the keys.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Text.h"
#include "ui/Controls.h"

#include <chrono>
#include <functional>
#include <string>

namespace look {

inline bool InView(const ax::ui::Rect& view, const ax::ui::Rect& r) {
    return r.top >= view.top && r.bottom <= view.bottom;
}

// The scroll bar `bar` pressed near its top and dragged down a few pixels at a time to `fraction` of its
// length (past its end above 1); `step` checks the window after each move. The first fault, or empty. The
// press and a first move past the toolkit's drag threshold (8 pixels) go in one command: a thumb held still
// half a second after its press turns to fine tuning, a pixel of content for a pixel of the pointer, and a
// busy machine holds it that long between two commands.
inline std::string DragThumbDown(const ax::ui::Window& bar, double fraction, int start, int stride,
                                 const std::function<std::string()>& step) {
    const ax::ui::Rect place = bar.GetWindowRect();
    const int x = (place.left + place.right) / 2, end = place.top + int(place.Height() * fraction);
    const int pulled = place.top + start + 10;
    if (!MoveTo({x, place.top + start}) ||
        !Xdotool({"mousedown", "1", "mousemove", std::to_string(x), std::to_string(pulled)}))
        return "xdotool failed";
    std::string fault = step();
    for (int y = pulled + stride; y <= end && fault.empty(); y += stride) {
        if (!MoveTo({x, y})) return "xdotool failed";
        fault = step();
    }
    if (!Release(1)) return "xdotool failed";
    return fault;
}

// Waits until `list` has the keys: it is its window's focus, that window has the X server's keys and no
// drop-down holds them.
inline bool ListHasKeys(const ax::ui::ComboBox& list) {
    return WaitUntil([&] { return list.HasFocus() && !DropDownShown(); }, std::chrono::seconds(20)) &&
           WindowHasKeys(list);
}

// `list` given the keys as a user gives them: a click on its field, near its start, which opens no drop-down.
// The fault, or empty.
inline std::string ClickForKeys(const ax::ui::ComboBox& list, const std::string& name) {
    const ax::ui::Rect place = list.GetWindowRect();
    if (!ClickOn(list, {place.left + 8, (place.top + place.bottom) / 2}))
        return name + " did not see the pointer";
    if (!ListHasKeys(list)) return name + " clicked took no keys";
    return "";
}

// `list`, given the keys with a click, taken out of `view()` by `scrollAway`, then End and Home: the list changes
// only where the screen shows it. The first fault, or empty.
inline std::string KeysOutOfView(const ax::ui::ComboBox& list, const std::string& name,
                                 const std::function<ax::ui::Rect()>& view,
                                 const std::function<std::string()>& scrollAway) {
    if (std::string fault = ClickForKeys(list, name); !fault.empty()) return fault;
    for (const char* key : {"End", "Home"}) {
        if (std::string fault = scrollAway(); !fault.empty()) return fault;
        if (InView(view(), list.GetWindowRect())) return "the scroll bar left " + name + " in view";
        if (!ListHasKeys(list)) return name + " had lost the keys before " + key;
        const std::wstring before = list.GetWindowText();
        if (!Xdotool({"key", key})) return "xdotool failed";
        if (!WaitUntil([&] { return list.GetWindowText() != before; }, std::chrono::seconds(10)))
            return std::string(key) + " did not reach " + name;
        if (!InView(view(), list.GetWindowRect()))
            return std::string(key) + " changed " + name + " to \"" + ax::WideToUtf8(list.GetWindowText()) +
                   "\" out of view";
    }
    return "";
}

} // namespace look
