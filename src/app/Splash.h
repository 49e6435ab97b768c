#pragma once
// The splash screen (template 293): the program's picture for two seconds, or until a click.
#include "ui/Dialog.h"

namespace ax::app {

class Splash1 : public ui::Dialog {
public:
    explicit Splash1(ui::Window* parent = nullptr) : Dialog(293, parent) {}

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnLButtonUp(ui::Point) override;
    bool OnEraseBkgnd(ui::DC&) override { return true; } // the picture covers the window
};

} // namespace ax::app
