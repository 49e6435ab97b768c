#pragma once
// What the X server shows, for benchmarks that time a real window until its text is on the screen.
#include "ui/Types.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bench {

class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Whether the part `r` of the screen shows dark pixels (text).
    bool ShowsText(const ax::ui::Rect& r) const {
        if (!display_) return false;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.left, r.top, unsigned(r.Width()),
                                  unsigned(r.Height()), AllPlanes, ZPixmap);
        if (!image) return false;
        bool dark = false;
        for (int y = 0; y < r.Height() && !dark; ++y)
            for (int x = 0; x < r.Width() && !dark; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                dark = ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) < 3 * 128;
            }
        XDestroyImage(image);
        return dark;
    }

private:
    Display* display_;
};

} // namespace bench
