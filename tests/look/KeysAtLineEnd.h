#pragma once
// What a user sees of the end of a long line in a shown multi-line field: Ctrl+End takes the caret to the end of
// the text, and keys typed there come onto the screen, read back from the X server.
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/ScreenPixels.h"
#include "look/Session.h"
#include "ui/Controls.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace look {

struct KeysAtLineEnd {
    bool reached = false; // the caret came to the end
    double keySeconds = 0; // from the keys sent until the text held them, a key's share
    bool shown = false; // the screen changed where they went
    std::size_t changedPixels = 0;
};

// The field inside its frame: its text, and its scroll bars, which a key typed at the end of its text moves
// no further than the text.
inline ax::ui::Rect TextArea(const ax::ui::Window& field) {
    const ax::ui::Rect r = field.GetWindowRect();
    return {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
}

// The part `r` of the screen once two readings a moment apart agree (at most 10 s).
inline std::vector<unsigned long> SteadyPixels(const ScreenPixels& screen, const ax::ui::Rect& r) {
    std::vector<unsigned long> last = screen.Of(r), now;
    WaitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            now = screen.Of(r);
            return std::exchange(last, now) == now;
        },
        std::chrono::seconds(10));
    return last;
}

// Gives the field, in the window titled `title` (UTF-8), the keys, presses Ctrl+End and types `keys` letters.
inline KeysAtLineEnd TypeAtLineEnd(ax::ui::Edit field, const std::string& title, int keys) {
    KeysAtLineEnd result;
    if (!FocusWindow(title)) return result;
    OnUi([&] { field.SetFocus(); });
    const int length = int(field.GetWindowText().size());
    int start = -1, end = -1;
    result.reached = Xdotool({"key", "ctrl+End"}) &&
                     WaitUntil([&] { return field.GetSel(start, end), start == length && end == length; },
                               std::chrono::seconds(60));
    if (!result.reached) return result;
    const ScreenPixels screen;
    const ax::ui::Rect area = TextArea(field);
    const std::vector<unsigned long> before = SteadyPixels(screen, area);
    std::vector<std::string> presses = {"key"};
    presses.insert(presses.end(), std::size_t(keys), "k");
    const auto typed = std::chrono::steady_clock::now();
    if (!Xdotool(presses) || !WaitUntil([&] { return int(field.GetWindowText().size()) == length + keys; },
                                        std::chrono::seconds(120)))
        return result;
    result.keySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count() / keys;
    // Each letter's ink, well beyond the caret's blink.
    WaitUntil([&] { return (result.changedPixels = DifferingPixels(before, screen.Of(area))) > std::size_t(10 * keys); },
              std::chrono::seconds(5));
    result.shown = result.changedPixels > std::size_t(10 * keys);
    return result;
}

} // namespace look
