#include "app/Splash.h"

namespace ax::app {

bool Splash1::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTimer(1, 2000);
    return true;
}

void Splash1::OnTimer(int id) {
    if (id == 1) EndDialog(ui::IDCANCEL);
}

void Splash1::OnLButtonUp(ui::Point) {
    EndDialog(ui::IDCANCEL);
}

} // namespace ax::app
