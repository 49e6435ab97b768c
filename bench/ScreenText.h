#pragma once
// What the X server shows, for benchmarks that time a real window until its text is on the screen.
#include "look/ScreenPixels.h"
#include "ui/Types.h"

#include <algorithm>

namespace bench {

class Screen {
public:
    // Whether the part `r` of the screen shows dark pixels (text).
    bool ShowsText(const ax::ui::Rect& r) const {
        const std::vector<unsigned long> pixels = pixels_.Of(r);
        return std::any_of(pixels.begin(), pixels.end(), look::Dark);
    }

private:
    look::ScreenPixels pixels_;
};

} // namespace bench
