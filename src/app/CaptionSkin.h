#pragma once
// The program's shared window look: on "WINXP" the caption and frame are painted by the program (dark grey
// frame, icon, white bold title, picture buttons for minimise and close), on every other system the system's
// caption stays. Everywhere: layout at 96 dpi, the window icons, the system-menu rules and the background
// bitmap. A window holds one CaptionSkin and forwards its non-client messages and background erase to it.
#include "ui/DC.h"
#include "ui/Dialog.h"

#include <string_view>

namespace ax::app {

// The customer logo's shown size: 35 pixels high in proportion (rounded up), else 200 by 35 stretched, else
// the file's own size.
ui::Size LogoDisplaySize(ui::Size file, bool stretch, bool proportion);
// Shows the customer logo that Client.xml names ("KorvanLogo") from the program's Image folder in that picture
// control, at its display size; an empty name or a file that cannot be read leaves the picture empty.
void LoadCustomerLogo(ui::Dialog& window, int pictureId);

enum class SkinVariant {
    Full,      // frame, icon, title, minimise and close buttons
    CloseOnly, // frame, icon, title, close button
    BandOnly,  // caption band and outer frame, title, minimise and close; no side or bottom borders, no icon
};

class CaptionSkin {
public:
    static constexpr int kFrameX = 4, kFrameY = 4,
                         kCaptionButton = 18; // sizing frame and caption button sizes
    static constexpr ui::Colour kGrey = ui::RGB(88, 88, 88);
    static constexpr int kIcon = 128, kBackground = 354;
    static constexpr int kMinimise = 404, kMinimiseHover = 405, kCloseHover = 406, kClose = 407;

    CaptionSkin(ui::Dialog& window, SkinVariant variant, ui::Size closeHit = {16, 16});

    // The system counts as XP exactly when the Windows name is "WINXP".
    static bool IsXP();
    // The set-up at the start of the window's initialisation: layout at 96 dpi from the template, icons 128,
    // system-menu rules, background bitmap, and the customer logo in the logo picture when the window has one.
    void SetUp(int templateId, std::wstring_view templateName, int logoPicture = 0);
    // Whether the caption is repainted after the default handling of this message.
    bool PaintsAfter(unsigned message) const;
    // Paints the caption on a device context of the whole window (origin at the window's top-left corner).
    void PaintCaption(ui::DC& dc);
    // Hover over the painted buttons (point in screen coordinates).
    void OnNcMouseMove(ui::Point screen, ui::DC& dc);
    // A click on the painted buttons: close sends WM_CLOSE, minimise WM_SYSCOMMAND SC_MINIMIZE. False when
    // the click needs the default handling.
    bool OnNcLButtonDown(ui::Point screen);
    // Copies the background bitmap to (0, 0) at its own size; returns true (erased).
    bool EraseBackground(ui::DC& dc) const;

    const ui::Rect& IconRect() const { return icon_; }
    const ui::Rect& MinimiseRect() const { return minimise_; }
    const ui::Rect& CloseRect() const { return close_; }
    ui::Size BackgroundSize() const { return background_; }

private:
    ui::Dialog& window_;
    SkinVariant variant_;
    ui::Size closeHit_;
    ui::Rect icon_, minimise_, close_; // screen coordinates, empty until the first paint
    ui::Size background_;
};

} // namespace ax::app
