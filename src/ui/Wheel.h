#pragma once
// The mouse wheel's turns as the controls and pages that scroll by them count them.
#include "ui/Types.h"

namespace ax::ui {

// What the wheel scrolls moves three lines a notch; smaller turns (a touchpad's) add up in `pending`, a line
// for each third of a notch. Adds `onward` (positive down or to the right) and takes the whole lines out.
inline int TakeWheelLines(int& pending, int onward) {
    constexpr int kLineTurn = WHEEL_DELTA / 3;
    pending += onward;
    const int lines = pending / kLineTurn;
    pending -= lines * kLineTurn;
    return lines;
}

} // namespace ax::ui
