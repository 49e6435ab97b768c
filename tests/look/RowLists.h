#pragma once
// Drop-down lists that stand beside a list's rows in a window that scrolls (the installation report's branch and
// type panel, the certificate's flat-type lists), driven with the pointer and the keys.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Text.h"
#include "ui/Controls.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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

// `list` given the keys on its arrow, where a user leaves them: its drop-down opened with a click on the arrow
// and closed with Escape, choosing nothing. The fault, or empty.
inline std::string ArrowForKeys(const ax::ui::ComboBox& list, const std::string& name) {
    const ax::ui::Rect place = list.GetWindowRect();
    if (!ClickOn(list, {place.right - 8, place.top + 8})) return name + "'s arrow did not see the pointer";
    if (!WaitUntil(DropDownShown, std::chrono::seconds(10))) return name + "'s drop-down did not open at a click";
    if (!Xdotool({"key", "Escape"})) return "xdotool failed";
    return ListHasKeys(list) ? "" : name + " had not the keys after its drop-down closed";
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

// The part of the scrolled page `page` that the screen shows above its horizontal scroll bar `bar`.
inline ax::ui::Rect ViewAboveBar(const ax::ui::Window& page, const ax::ui::Window& bar) {
    ax::ui::Rect view = page.GetClientRect();
    page.ClientToScreen(view);
    view.bottom = std::min(view.bottom, bar.GetWindowRect().top);
    return view;
}

// A key on a closed drop-down list and the entry it chooses there from entry `chosen` of `count`: the arrows
// the entry before and after, Page Up and Home the first, Page Down and End the last; none for a letter,
// which the toolkit's list answers as it will. In this order each chooses another entry than the one before
// it, on a list of two entries or more whose first entry is chosen.
struct ListKey {
    const char* key;
    int (*chooses)(int chosen, int count);
};
inline constexpr ListKey kListKeys[] = {
    {"End", [](int, int count) { return count - 1; }},
    {"Up", [](int chosen, int) { return chosen - 1; }},
    {"Next", [](int, int count) { return count - 1; }},
    {"Prior", [](int, int) { return 0; }},
    {"Down", [](int chosen, int) { return chosen + 1; }},
    {"Home", [](int, int) { return 0; }},
    {"l", nullptr},
};

// The wheel turned down a few notches at a time, the pointer at `at` over `over`, until `list` leaves
// `view()`.
inline std::string WheelOutOfView(const ax::ui::Window& over, ax::ui::Point at, const ax::ui::ComboBox& list,
                                  const std::function<ax::ui::Rect()>& view) {
    if (!PointAt(over, at, std::chrono::seconds(120)))
        return "the window did not see the pointer for the wheel";
    for (int turn = 0; turn < 100; ++turn) {
        if (!InView(view(), list.GetWindowRect())) return "";
        if (!Xdotool({"click", "--repeat", "3", "--delay", "30", "5"})) return "xdotool failed";
        WaitUntil([&] { return !InView(view(), list.GetWindowRect()); }, std::chrono::seconds(1));
    }
    return "the wheel never took the list out of view";
}

// The scroll bar `bar`'s thumb pressed `start` pixels below the bar's top and dragged a little past its end
// in long strides, once `over`, which tells the bar's window of the pointer, saw the pointer at `at`.
inline std::string ThumbToEnd(const ax::ui::Window& bar, int start, const ax::ui::Window& over,
                              ax::ui::Point at) {
    if (!PointAt(over, at, std::chrono::seconds(120)))
        return "the window did not see the pointer for the scroll bar";
    return DragThumbDown(bar, 1.2, start, 24, [] { return std::string(); });
}

// A way to take a list out of view: its name ("the wheel") and the scroll, which tells its fault or empty.
struct ScrollAway {
    std::string how;
    std::function<std::string()> scroll;
};

// `list`, in view, its first entry chosen and given the keys with a click on its field (`onArrow`: on its
// arrow, ArrowForKeys), then each key of kListKeys after one of `ways` (each in turn) took the list out of
// `view()`: the key brings the list into view before it chooses, so that no choice changes out of view. The
// first fault, or empty.
inline std::string KeyTableOutOfView(ax::ui::ComboBox list, const std::string& name,
                                     const std::function<ax::ui::Rect()>& view,
                                     const std::vector<ScrollAway>& ways, bool onArrow = false) {
    const int count = OnUi<int>([&] {
        list.SetCurSel(0);
        return list.GetCount();
    });
    if (count < 2) return name + " holds " + std::to_string(count) + " entries, too few for the key table";
    if (!InView(view(), list.GetWindowRect())) return name + " is not in view to be clicked";
    if (std::string fault = onArrow ? ArrowForKeys(list, name) : ClickForKeys(list, name); !fault.empty())
        return fault;
    for (std::size_t k = 0; k < std::size(kListKeys); ++k) {
        const ListKey& key = kListKeys[k];
        const ScrollAway& way = ways[k % ways.size()];
        const std::string keyed = std::string(key.key) + " after " + way.how;
        if (std::string fault = way.scroll(); !fault.empty()) return fault;
        if (!WaitUntil([&] { return !InView(view(), list.GetWindowRect()); }, std::chrono::seconds(10)))
            return way.how + " left " + name + " in view";
        if (!ListHasKeys(list)) return name + " had lost the keys before " + keyed;
        const int chosen = list.GetCurSel();
        if (!Xdotool({"key", key.key})) return "xdotool failed";
        if (key.chooses) {
            const int expected = key.chooses(chosen, count);
            if (!WaitUntil([&] { return list.GetCurSel() == expected; }, std::chrono::seconds(10)))
                return keyed + " chose entry " + std::to_string(list.GetCurSel()) + " of " + name + ", not " +
                       std::to_string(expected);
            if (!InView(view(), list.GetWindowRect()))
                return keyed + " changed " + name + " to \"" + ax::WideToUtf8(list.GetWindowText()) +
                       "\" out of view";
        } else if (!WaitUntil([&] { return InView(view(), list.GetWindowRect()); },
                              std::chrono::seconds(10))) {
            return keyed + " left " + name + " out of view" +
                   (list.GetCurSel() == chosen
                        ? ""
                        : ", its choice changed to \"" + ax::WideToUtf8(list.GetWindowText()) + "\"");
        }
    }
    return "";
}

} // namespace look
