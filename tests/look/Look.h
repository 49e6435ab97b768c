#pragma once
// What the look programs (the program's windows under a virtual display, pictured) share beyond the session:
// the display's start, work on the ui thread, pictures of windows and button presses.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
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
#include <future>
#include <thread>

namespace look {

// The program's text `n` in the language loaded, as a window shows it.
inline std::string ShownText(int n) {
    return ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(n));
}

// Starts the ui on the virtual display once it answers; false, told, when there is none.
inline bool StartDisplay(int& argc, char** argv, const char* program) {
    ax::ui::wx::EndOnToolkitAssertion(); // no one is there to answer its dialog
    if (WaitUntil(DisplayAnswers) && ax::ui::wx::Start(argc, argv)) return true;
    std::fprintf(stderr, "%s: no display\n", program);
    return false;
}

// Runs `fn` on the ui thread and waits for its result. The call, once queued, holds this frame's references:
// a ui thread that a busy machine keeps from it past any sensible time ends the program, told, since
// returning without the result would leave the call to run later on a frame that is gone.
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

// For a program that drives its windows from the ui thread: runs `user` (a pointer's or the keys' input,
// which waits until the windows answer) on a thread of its own while the toolkit here handles what comes, and
// returns what it returned.
template <class T> T AsUser(const std::function<T()>& user) {
    auto run = std::async(std::launch::async, user);
    ax::ui::GetBackend().RunLoopUntil(
        [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return run.get();
}

// Time for a window that must not come after what the program was told (a second question at the first's
// answer): a turn of the ui thread, by which the program has gone on from it and shown such a window, then a
// second for the window manager to put it on the screen.
inline void TimeForWhatMustNotCome() {
    OnUi([] {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A picture of the window, taken on the ui thread; false when it is missing or blank.
inline bool SavePicture(const ax::ui::Window& window, const std::filesystem::path& png) {
    return OnUi<bool>([&] { return ax::ui::wx::SaveScreenshot(window, png); }) &&
           !ax::ui::wx::PictureLooksBlank(png);
}

// Takes pictures with `take` into `png` until two in a row agree and are not blank: the last paint is on the
// screen. False when that does not come within 20 s.
inline bool SteadyPicture(const std::function<bool(const std::filesystem::path&)>& take,
                          const std::filesystem::path& png) {
    const std::filesystem::path earlier = png.string() + ".earlier.png";
    const bool steady =
        take(png) && WaitUntil(
                         [&] {
                             std::error_code moved;
                             std::filesystem::rename(png, earlier, moved);
                             if (!take(png)) return false;
                             const std::string differing = Output("compare -metric AE '" + earlier.string() +
                                                                  "' '" + png.string() + "' null: 2>&1");
                             return differing.rfind("0", 0) == 0 && !ax::ui::wx::PictureLooksBlank(png);
                         },
                         std::chrono::seconds(20));
    std::error_code removed;
    std::filesystem::remove(earlier, removed);
    return steady;
}

// A picture of the shown X window `id` once it is steady (see SteadyPicture).
inline bool SteadyPictureOf(const std::string& id, const std::filesystem::path& png) {
    return SteadyPicture(
        [&](const std::filesystem::path& to) {
            return std::system(("import -window " + id + " '" + to.string() + "'").c_str()) == 0;
        },
        png);
}

// For a program that drives its windows from the ui thread: a picture of `window` once it is not blank and
// shows what `shows` (when given) looks for in it, retaken while the toolkit draws what is pending (each
// picture lets it first), up to `bound`; false when none did, the last picture left in `png`.
inline bool PictureShowing(const ax::ui::Window& window, const std::filesystem::path& png,
                           const std::function<bool(const std::filesystem::path&)>& shows = {},
                           std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::filesystem::remove(png);
    for (;;) {
        if (ax::ui::wx::SaveScreenshot(window, png) && !ax::ui::wx::PictureLooksBlank(png) &&
            (!shows || shows(png)))
            return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        ax::ui::WaitPumping([] { return false; },
                            std::chrono::milliseconds(100)); // a window not shown takes none
    }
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
