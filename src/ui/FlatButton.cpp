/*
 * Paints an owner-drawn button whose look follows the mouse and the focus, and the edge of a
 * framed edit. CXPButton::WindowProc keeps the hover state and invalidates the button; DrawItem
 * then derives focus and pressed look from the item state before calling FillGradient and
 * DrawHoverFrame, which read those fields.
 */
#include "ui/FlatButton.h"

#include <algorithm>

namespace ax::ui {

CXPButton::CXPButton() {
    const int widths[4] = {3, 3, 2, 2}; // left, right, top, bottom
    for (int i = 0; i < 4; ++i) {
        hoverPens_[i] = Pen{RGB(240, 233, 87), widths[i]};
        focusPens_[i] = Pen{RGB(5, 182, 28), widths[i]};
    }
}

void CXPButton::PreSubclassWindow() {
    // The whole type field is cleared first, because it holds a number: BS_RADIOBUTTON (4) merged
    // with BS_OWNERDRAW (11) would give 15.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    regionCorner_ = {5, 5};
}

LRESULT CXPButton::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        // Asks once per visit of the mouse; a failed request leaves tracking_ at 0, so the next
        // move tries again, and WM_MOUSELEAVE re-arms it.
        if (!tracking_) tracking_ = TrackMouseEvent() ? 1 : 0;
        break;
    case WM_MOUSEHOVER:
        hovering_ = 1;
        Invalidate(true);
        return 0;
    case WM_MOUSELEAVE:
        hovering_ = 0;
        tracking_ = 0;
        Invalidate(false);
        return 0;
    default:
        break;
    }
    return Button::WindowProc(message, wParam, lParam);
}

bool CXPButton::OnEraseBkgnd(DC&) {
    // Reports the background as erased without painting it, which avoids a flash before DrawItem
    // covers it.
    return true;
}

void CXPButton::DrawItem(DC& dc, const DrawItemInfo& info) {
    const int saved = dc.SaveDC();
    const std::wstring text = GetWindowText().substr(0, 260);
    Rect r = info.rect;

    const Pen oldPen = dc.SelectPen(borderPen_);
    dc.RoundRect(r, {5, 5});
    dc.SelectPen(oldPen);

    focused_ = (info.state & ODS_FOCUS) ? 1 : 0;
    pressedLook_ = focused_ || (info.state & (ODS_SELECTED | ODS_DEFAULT)) ? 1 : 0;

    r.Deflate(kEdge, kEdge);

    const Brush oldBrush = dc.SelectBrush(hovering_ ? hoverBrush_ : normalBrush_);
    FillGradient(dc, r);
    if (hovering_ || focused_) DrawHoverFrame(dc, r);
    dc.SelectBrush(oldBrush);

    const Font oldFont = dc.SelectFont(GetFont());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Rect textRect = r;
    if (info.state & ODS_SELECTED) textRect.Offset(1, 1);
    dc.DrawStateText(text, textRect, (info.state & ODS_DISABLED) != 0);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);

    dc.RestoreDC(saved);
}

void CXPButton::FillGradient(DC& dc, const Rect& r) {
    const int w = r.Width(), h = r.Height();
    // An empty rectangle would make the row formula below divide by zero.
    if (h <= 0) return;
    Brush brushes[64];
    for (int i = 0; i < 64; ++i) {
        int rg, b;
        if (hovering_)
            rg = 255 - i / 4, b = pressedLook_ ? 255 - i / 3 : 255 - i / 5;
        else
            rg = 255 - i / 3, b = pressedLook_ ? 255 - i / 4 : 255 - i / 5;
        brushes[i] = Brush{RGB(rg, rg, b)};
    }
    // The 2 matches kEdge: the limits assume a rectangle that DrawItem inset from the origin to
    // (2, 2). With h = 20, row 2 takes brush 6 and row 20 brush 63; rows 21 and 22 are capped at
    // 63.
    for (int y = r.top; y <= h + 2; ++y)
        dc.FillRect({r.left, y, w + 2, y + 1}, brushes[std::min(63, y * 63 / h)]);
}

void CXPButton::DrawHoverFrame(DC& dc, const Rect& r) {
    // Hovering wins over focus, so a focused button under the mouse gets the hover pens and no
    // focus rectangle.
    const Pen* pens = (focused_ && !hovering_) ? focusPens_ : hoverPens_;
    const Pen oldPen = dc.GetPen();
    const Point oldPosition = dc.GetCurrentPosition();
    dc.SelectPen(pens[0]);
    dc.MoveTo({r.left, r.bottom - 1});
    dc.LineTo({r.left, r.top + 1});
    dc.SelectPen(pens[1]);
    dc.MoveTo({r.right - 1, r.bottom - 1});
    dc.LineTo({r.right - 1, r.top});
    dc.SelectPen(pens[2]);
    dc.MoveTo({r.left - 1, r.top});
    dc.LineTo({r.right - 1, r.top});
    dc.SelectPen(pens[3]);
    dc.MoveTo({r.left, r.bottom});
    dc.LineTo({r.right - 1, r.bottom});
    dc.SelectPen(oldPen);
    dc.MoveTo(oldPosition);
    if (focused_ && !hovering_) dc.DrawFocusRect(r);
}

void COwnerEdit::OnPaint(DC& dc) {
    // Only the size is used; the edge is drawn from (0, 0), whatever the window's position.
    const Rect r = GetWindowRect();
    dc.DrawEdge({0, 0, r.Width(), r.Height()}, true, true);
}

} // namespace ax::ui
