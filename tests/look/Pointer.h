#pragma once
// The user's pointer on the virtual display of the real-window tests, moved and pressed by xdotool.
#include "look/Session.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/Types.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace look {

inline bool Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const auto code = ax::RunProgram(args);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return code && *code == 0;
}

// Types `utf8` with the keys, `delayMs` between two. A character beyond ASCII first gets a key of its own for the
// rest of the session, as on a keyboard made for the language: xdotool would lend it a spare key for the one press
// and take the key back at once, and a window busy at that moment reads the press after that and loses it.
inline bool TypeKeys(const std::string& utf8, int delayMs) {
    static std::set<wchar_t> bound;
    for (const wchar_t c : ax::Utf8ToWideLossy(utf8)) {
        if (c < 0x80 || !bound.insert(c).second) continue;
        char keysym[16];
        std::snprintf(keysym, sizeof keysym, "0x%x", c < 0x100 ? unsigned(c) : 0x1000000u | unsigned(c));
        const auto code = ax::RunProgram({"xmodmap", "-e", std::string("keycode any = ") + keysym});
        if (!code || *code != 0) return false;
    }
    return Xdotool({"type", "--delay", std::to_string(delayMs), utf8});
}

// Where the X server has the pointer.
inline ax::ui::Point PointerPlace() {
    const std::string place = Output("xdotool getmouselocation --shell");
    const std::size_t x = place.find("X="), y = place.find("Y=");
    if (x == std::string::npos || y == std::string::npos) return {-1, -1};
    return {std::atoi(place.c_str() + x + 2), std::atoi(place.c_str() + y + 2)};
}

inline bool MoveTo(ax::ui::Point screen) {
    return Xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
}

// Presses `button` (1 left, 3 right) at `from`, moves a few pixels as a hand starts a drag, then on to `to` in
// steps, the button still down.
inline bool PressAndDrag(ax::ui::Point from, ax::ui::Point to, int button) {
    if (!MoveTo(from) || !Xdotool({"mousedown", std::to_string(button)})) return false;
    for (int step = 1; step <= 3; ++step)
        MoveTo({from.x + 2 * step, from.y + step});
    for (int step = 1; step <= 10; ++step)
        MoveTo({from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
    return true;
}

// Presses `button` at `from` and moves on to `to` in `strides` long strides, as a quick hand does: the first
// move the window reads after the press has already left the pressed row.
inline bool PressAndSweep(ax::ui::Point from, ax::ui::Point to, int button, int strides = 3) {
    if (!MoveTo(from) || !Xdotool({"mousedown", std::to_string(button)})) return false;
    for (int stride = 1; stride <= strides; ++stride)
        if (!MoveTo(
                {from.x + (to.x - from.x) * stride / strides, from.y + (to.y - from.y) * stride / strides}))
            return false;
    return true;
}

inline bool Release(int button) {
    return Xdotool({"mouseup", std::to_string(button)});
}

// Waits, as long as 20 s, until the screen (pictured into `png`) shows dark (text) pixels just right of and
// around the pointer, where the dragged rows' picture hangs; the spot lies in an empty part of a list, so nothing
// else is drawn there. A busy display may show the picture a while after the drag began.
inline bool DragPictureAt(ax::ui::Point pointer, const std::filesystem::path& png) {
    const std::string darkestAround = "convert '" + png.string() + "' -crop 85x24+" + std::to_string(pointer.x - 25) +
                                      "+" + std::to_string(pointer.y - 12) +
                                      " -format '%[fx:minima.intensity]' info: 2>/dev/null";
    return WaitUntil(
        [&] {
            if (std::system(("import -window root '" + png.string() + "'").c_str()) != 0) return false;
            const std::string darkest = Output(darkestAround);
            return !darkest.empty() && std::atof(darkest.c_str()) < 0.4;
        },
        std::chrono::seconds(20));
}

inline bool Click(ax::ui::Point screen, bool twice = false) {
    if (!MoveTo(screen)) return false;
    return twice ? Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}) : Xdotool({"click", "1"});
}

// Waits for the shown window titled `title` (UTF-8) and gives it the keyboard.
inline bool FocusWindow(const std::string& title) {
    std::string id;
    if (!WaitUntil([&] { return !(id = VisibleWindowId(title)).empty(); })) return false;
    return GiveKeys(id);
}

} // namespace look
