#pragma once
// What the X server shows in a part of the screen, read on a connection of its own: for programs that check
// that what the user typed or opened came onto the screen.
#include "ui/Types.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <vector>

namespace look {

class ScreenPixels {
public:
    ScreenPixels() : display_(XOpenDisplay(nullptr)) {}
    ~ScreenPixels() {
        if (display_) XCloseDisplay(display_);
    }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;

    // The pixels of the part `r` of the screen, row by row; empty when it cannot be read.
    std::vector<unsigned long> Of(const ax::ui::Rect& r) const {
        std::vector<unsigned long> pixels;
        if (!display_ || r.Width() <= 0 || r.Height() <= 0) return pixels;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.left, r.top, unsigned(r.Width()),
                                  unsigned(r.Height()), AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(std::size_t(r.Width()) * std::size_t(r.Height()));
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* display_;
};

// Whether a pixel is dark (text on a light ground).
inline bool Dark(unsigned long pixel) {
    return ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) < 3 * 128;
}

// How many pixels differ between two readings of one part of the screen.
inline std::size_t DifferingPixels(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

} // namespace look
