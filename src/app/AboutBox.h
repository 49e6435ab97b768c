#pragma once
// The about box (template 300, "IDD_ABOUTBOX1"): the program's picture with its version and an OK button.
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

namespace ax::app {

class CAbout : public ui::Dialog {
public:
    static constexpr int kBitmap = 357;
    explicit CAbout(ui::Window* parent = nullptr) : Dialog(300, parent) {}
    ui::Size BitmapSize() const { return bitmap_; }

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnDestroy() override { bitmap_ = {}; }

private:
    ui::CXPButton ok_;
    ui::Size bitmap_;
};

} // namespace ax::app
