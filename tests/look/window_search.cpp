// A window search finds a shown window while other windows come and go: a window that goes while the X
// server's window tree is walked is no answer that the shown window is not there.
//   window_search_look
#include "look/Session.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

Window MapWindow(Display* display, Window parent, const char* name) {
    const Window window = XCreateSimpleWindow(display, parent, 0, 0, 40, 40, 0, 0, 0);
    XStoreName(display, window, name);
    XMapWindow(display, window);
    return window;
}

} // namespace

int main() {
    if (!look::WaitUntil(look::DisplayAnswers)) return 2;
    Display* steady = XOpenDisplay(nullptr);
    Display* churn = XOpenDisplay(nullptr);
    if (!steady || !churn) return 2;
    MapWindow(steady, DefaultRootWindow(steady), "Steady");
    XSync(steady, False);
    if (!look::WaitUntil([] { return !look::VisibleWindowId("Steady").empty(); })) {
        std::puts("window_search_look: the steady window never showed");
        return 1;
    }
    // Windows that come and go for as long as the searches run, as tooltips and closing dialogs do, each
    // holding a window of its own: a search may meet a window gone, or one whose windows went, at any depth.
    std::atomic<bool> searching{true};
    std::thread comings([&] {
        while (searching) {
            Window windows[20];
            for (Window& window : windows)
                MapWindow(churn, window = MapWindow(churn, DefaultRootWindow(churn), "Passing"), "Inside");
            XSync(churn, False);
            for (Window window : windows)
                XDestroyWindow(churn, window);
            XSync(churn, False);
        }
    });
    int missed = 0;
    constexpr int kSearches = 200;
    for (int search = 0; search < kSearches; ++search)
        if (look::VisibleWindowId("Steady").empty()) ++missed;
    searching = false;
    comings.join();
    if (missed) {
        std::printf("window_search_look: %d of %d searches missed the shown window\n", missed, kSearches);
        return 1;
    }
    std::puts("window_search_look: every search found the shown window");
    return 0;
}
