#pragma once
// The flat button of the program's dialogs (a rounded green border, a light gradient, a yellow frame while
// the mouse is over it, a green frame and focus rectangle while it has the focus) and the framed edit, an
// edit that draws its own flat sunken border. Bind them to template controls with Dialog::SubclassDlgItem.
#include "ui/Controls.h"
#include "ui/DC.h"

namespace ax::ui {

class CXPButton : public Button {
public:
    CXPButton();
    void PreSubclassWindow() override;
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
    bool OnEraseBkgnd(DC& dc) override;
    void DrawItem(DC& dc, const DrawItemInfo& info) override;
    virtual void FillGradient(DC& dc, const Rect& r);
    virtual void DrawHoverFrame(DC& dc, const Rect& r);

    bool IsHovering() const { return hovering_ != 0; }
    bool IsTracking() const { return tracking_ != 0; }
    bool IsFocused() const { return focused_ != 0; }
    bool IsPressedLook() const { return pressedLook_ != 0; }
    // The rounded corners of the button's region.
    Size GetRegionCorner() const { return regionCorner_; }

    static constexpr int kEdge = 2; // the system's edge width and height

private:
    Brush hoverBrush_{RGB(236, 233, 216)};
    Brush normalBrush_{RGB(235, 234, 216)};
    Pen borderPen_{RGB(0, 128, 0), 1};
    Pen hoverPens_[4];
    Pen focusPens_[4];
    int hovering_ = 0, tracking_ = 0, focused_ = 0, pressedLook_ = 0;
    Size regionCorner_{0, 0};
};

// Tells a control when the mouse starts and stops hovering over it.
template <class Base> class CTrackControl : public Base {
public:
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = Base::WindowProc(message, wParam, lParam);
        switch (message) {
        case WM_MOUSEMOVE:
            if (!tracking_) tracking_ = this->TrackMouseEvent() ? 1 : 0;
            break;
        case WM_MOUSEHOVER:
            hovering_ = 1;
            OnHoverStart();
            break;
        case WM_MOUSELEAVE:
            hovering_ = 0;
            tracking_ = 0;
            OnHoverEnd();
            break;
        default:
            break;
        }
        return result;
    }
    virtual void OnHoverStart() = 0;
    virtual void OnHoverEnd() = 0;
    bool IsHovering() const { return hovering_ != 0; }

protected:
    unsigned char tracking_ = 0, hovering_ = 0;
};

class COwnerEdit : public CTrackControl<Edit> {
public:
    // Draws the flat sunken edge over the whole window; nothing else of the frame.
    void OnPaint(DC& dc) override;
    void OnHoverStart() override { Invalidate(); }
    void OnHoverEnd() override { Invalidate(); }
    Brush GetBrush() const { return brush_; }

private:
    Brush brush_{RGB(187, 200, 143)};
};

} // namespace ax::ui
