#pragma once
// The splash screen (template 293): the program's picture for two seconds, or until a click.
#include "ui/Dialog.h"

#include <functional>

namespace ax::app {

class Splash1 : public ui::Dialog {
public:
    explicit Splash1(ui::Window* parent = nullptr) : Dialog(293, parent) {}
    // Work that runs once the splash has been painted, inside its two seconds rather than after them.
    void RunWhileShown(std::function<void()> work) { work_ = std::move(work); }

protected:
    bool OnInitDialog() override;
    void OnPaint(ui::DC&) override;
    void OnTimer(int id) override;
    void OnLButtonUp(ui::Point) override;
    bool OnEraseBkgnd(ui::DC&) override { return true; } // the picture covers the window

private:
    std::function<void()> work_;
};

} // namespace ax::app
