#pragma once
// What the look programs (the program's windows under a virtual display, pictured) share beyond the session:
// the display's start, work on the ui thread, pictures of windows and button presses.
#include "look/Session.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace look {

// Starts the ui on the virtual display once it answers; false, told, when there is none.
inline bool StartDisplay(int& argc, char** argv, const char* program) {
    ax::ui::wx::EndOnToolkitAssertion(); // no one is there to answer its dialog
    if (WaitUntil(DisplayAnswers) && ax::ui::wx::Start(argc, argv)) return true;
    std::fprintf(stderr, "%s: no display\n", program);
    return false;
}

// Runs `fn` on the ui thread and waits for its result. The call, once queued, holds this frame's references: a
// ui thread that a busy machine keeps from it past any sensible time ends the program, told, since returning
// without the result would leave the call to run later on a frame that is gone.
template <class T> T OnUi(const std::function<T()>& fn) {
    std::atomic<bool> done{false};
    T result{};
    ax::ui::RunOnUiThread([&] {
        result = fn();
        done = true;
    });
    if (!WaitUntil([&] { return done.load(); }, std::chrono::minutes(10))) {
        std::fprintf(stderr, "the ui thread did not answer within ten minutes\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result;
}
inline void OnUi(const std::function<void()>& fn) {
    OnUi<bool>([&] {
        fn();
        return true;
    });
}

// A picture of the window, taken on the ui thread; false when it is missing or blank.
inline bool SavePicture(const ax::ui::Window& window, const std::filesystem::path& png) {
    return OnUi<bool>([&] { return ax::ui::wx::SaveScreenshot(window, png); }) &&
           !ax::ui::wx::PictureLooksBlank(png);
}

// Whether the window is shown whole, also as the X server has it: shown, not minimised, and viewable there
// under its title.
inline bool ShownOnScreen(const ax::ui::Window& window) {
    return window.IsWindowVisible() && !window.IsIconic() &&
           !VisibleWindowId(ax::WideToUtf8(window.GetWindowText())).empty();
}

// A click on the window's control `button` (or a command of that id), as a posted message.
inline void Press(const ax::ui::Window& window, int button) {
    ax::ui::Window target = window;
    target.PostMessage(ax::ui::WM_COMMAND, ax::ui::MAKEWPARAM(button, ax::ui::BN_CLICKED), 0);
}

} // namespace look
