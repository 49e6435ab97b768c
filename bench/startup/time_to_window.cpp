// time_to_window <title> <program> [arguments...]: starts the program and prints the milliseconds from its
// start to the first mapping of a top-level window with that title ("*": any window), then ends the program.
// Exit code 1 when no such window appeared within 60 seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool HasTitle(Display* display, Window window, const char* title) {
    if (std::strcmp(title, "*") == 0) return true;
    // Toolkits map a frame's client window inside a wrapper at times: look at the window and its children.
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool same = std::strcmp(name, title) == 0;
        XFree(name);
        if (same) return true;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = HasTitle(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: time_to_window <title> <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "time_to_window: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && HasTitle(display, event.xmap.window, argv[1])) seen = true;
        }
        if (seen) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (!seen) return 1;
    std::printf("%.1f\n", ms);
    return 0;
}
