/*
 * Closes the box on button 1000, scales its layout when it opens, and paints the picture as
 * background, reporting the erase as done so that no default fill follows.
 */
#include "app/AboutBox.h"

#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax::app {

bool CAbout::OnInitDialog() {
    Dialog::OnInitDialog();
    SubclassDlgItem(1000, ok_);
    HandleCommand(1000, [this] { EndDialog(ui::IDCANCEL); });
    {
        ui::DialogFontScaler scaler;
        scaler.Attach(ui::FindResourceModule(L"IDD_ABOUTBOX1"), *this, 300, 96.0);
    }
    bitmap_ = ui::BitmapSize(kBitmap).value_or(ui::Size{});
    Invalidate();
    return true;
}

bool CAbout::OnEraseBkgnd(ui::DC& dc) {
    dc.DrawBitmap(kBitmap, 0, 0);
    return true;
}

} // namespace ax::app
