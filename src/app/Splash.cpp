#include "app/Splash.h"

#include <utility>

namespace ax::app {

namespace {
constexpr int kCloseTimer = 1;
constexpr int kWorkTimer = 2;
} // namespace

bool Splash1::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTimer(kCloseTimer, 2000);
    return true;
}

// The work waits for a timer so that the picture is on the screen first.
void Splash1::OnPaint(ui::DC&) {
    if (work_) SetTimer(kWorkTimer, 1);
}

void Splash1::OnTimer(int id) {
    if (id == kCloseTimer) EndDialog(ui::IDCANCEL);
    if (id != kWorkTimer) return;
    KillTimer(kWorkTimer);
    if (auto work = std::exchange(work_, nullptr)) work();
}

void Splash1::OnLButtonUp(ui::Point) {
    EndDialog(ui::IDCANCEL);
}

} // namespace ax::app
