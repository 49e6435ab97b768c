/*
 * Gives the program's windows their common look and paints the caption itself where IsXP holds.
 * SetUp prepares the layout, icons, system menu and logo once; after that the owning window passes
 * its messages on. PaintCaption records where it drew the buttons, and the hover and click methods
 * test the mouse against those rectangles, so they have nothing to hit before the first paint.
 */
#include "app/CaptionSkin.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "ui/Controls.h"
#include "ui/DialogFontScaler.h"
#include "ui/Menu.h"
#include "ui/Resources.h"

#include <cmath>

namespace ax::app {

using namespace ax::ui;

Size LogoDisplaySize(Size file, bool stretch, bool proportion) {
    // Proportion wins when both flags are set. A file of 100 by 30 gives 100 / 30 * 35 = 116.7, so
    // 117 by 35. The height must not be zero, as it is the divisor.
    if (proportion) return {int(std::ceil(double(file.cx) / double(file.cy) * 35.0)), 35};
    if (stretch) return {200, 35};
    return file;
}

void LoadCustomerLogo(Dialog& window, int pictureId) {
    const std::wstring logo = g_pXmlGlobalObj->GetClientValue(L"KorvanLogo", L"Logo");
    if (logo.empty()) return;
    const std::wstring file = g_strProgramFolder.Get() + L"/Image/" + logo;
    const auto size = ImageFileSize(file);
    if (!size) return;
    // Only the exact text "True" switches a flag on; an empty value or another spelling counts as
    // off.
    window.Item<Picture>(pictureId).SetImageFile(
        file, LogoDisplaySize(*size, g_pXmlGlobalObj->GetClientValue(L"KorvanLogo", L"Logo_Stretch") == L"True",
                              g_pXmlGlobalObj->GetClientValue(L"KorvanLogo", L"Logo_Proportion") == L"True"));
}

CaptionSkin::CaptionSkin(Dialog& window, SkinVariant variant, Size closeHit)
    : window_(window), variant_(variant), closeHit_(closeHit) {}

// Reads the name on each call, so the answer follows g_strOsName and is false while that is empty.
bool CaptionSkin::IsXP() {
    return g_strOsName.Get() == L"WINXP";
}

void CaptionSkin::SetUp(int templateId, std::wstring_view templateName, int logoPicture) {
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(templateName), window_, templateId, 96.0);
    }
    window_.SetIcon(kIcon, true);
    window_.SetIcon(kIcon, false);
    if (window_.GetStyle() & WS_SYSMENU) {
        Menu* menu = window_.GetSystemMenu();
        // ModifyMenu replaces the id along with the text, so the greyed entry afterwards answers
        // to templateId and no longer to SC_MAXIMIZE.
        menu->ModifyMenu(SC_MAXIMIZE, MF_BYCOMMAND | MF_STRING | MF_GRAYED, templateId, L"&Maximize");
        const std::wstring about = LoadString(101);
        if (!about.empty()) {
            menu->AppendMenu(MF_SEPARATOR);
            // The id 16 has its low four bits clear, so it survives the 0xFFF0 mask that a system
            // command handler applies.
            menu->AppendMenu(MF_STRING, 16, about);
        }
        if (IsXP()) {
            // Greying the entry does not disable the painted close button, because OnNcLButtonDown
            // sends WM_CLOSE directly and not SC_CLOSE.
            menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            window_.ModifyStyle(WS_MINIMIZEBOX, 0);
        } else {
            menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
        }
    }
    // A bitmap that cannot be measured leaves the size at 0 by 0.
    background_ = BitmapSize(kBackground).value_or(Size{});
    if (logoPicture != 0) LoadCustomerLogo(window_, logoPicture);
    window_.Invalidate();
}

// Default handling of these messages can draw the system's frame over the painted one or move the
// window. Painting afterwards restores the look and also refreshes the stored button rectangles.
bool CaptionSkin::PaintsAfter(unsigned message) const {
    return window_.IsValid() && IsXP() &&
           (message == WM_NCPAINT || message == WM_NCACTIVATE || message == WM_WINDOWPOSCHANGED);
}

void CaptionSkin::PaintCaption(DC& dc) {
    const Rect window = window_.GetWindowRect();
    const int W = window.Width(), H = window.Height();
    const int FX = kFrameX, FY = kFrameY, CS = kCaptionButton;
    // Drawing uses window coordinates, while the stored rectangles are in screen coordinates like
    // the mouse points they are compared with. They go stale when the window moves, until the next
    // paint.
    auto toScreen = [&](Rect r) {
        r.Offset(window.left, window.top);
        return r;
    };
    const Brush grey{kGrey};
    dc.FillRect({0, 0, W, CS + FY}, grey);
    if (variant_ != SkinVariant::BandOnly) {
        dc.FillRect({0, 0, FX - 1, H - 1}, grey);
        dc.FillRect({0, H - FY, W, H}, grey);
        dc.FillRect({W - FX, 0, W, H}, grey);
        const Rect icon{FX, FY, FX + 16, FY + 16};
        dc.DrawIcon(kIcon, icon);
        icon_ = toScreen(icon);
    }
    // In a window 400 wide, close spans 380 to 396 and minimise, three pixels to its left, spans
    // 361 to 377.
    const Rect close{W - FX - 16, FY - 1, W - FX, FY - 1 + 16};
    dc.DrawBitmap(kClose, close.left, close.top);
    // The clickable area starts at the picture's corner but takes its size from closeHit_, so it
    // can differ from the 16 by 16 picture.
    close_ = toScreen({close.left, close.top, close.left + closeHit_.cx, close.top + closeHit_.cy});
    if (variant_ != SkinVariant::CloseOnly) {
        const Rect minimise{close.left - 3 - 16, close.top, close.left - 3, close.bottom};
        dc.DrawBitmap(kMinimise, minimise.left, minimise.top);
        minimise_ = toScreen(minimise);
    }
    const int titleLeft = variant_ == SkinVariant::BandOnly ? FX + 3 : FX + 16 + 3;
    const Font oldFont = dc.SelectFont(Font{L"Arial", 18, 700, false});
    const Colour oldColour = dc.SetTextColor(RGB(255, 255, 255));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // The title is cut at the caption's right end.
    std::wstring title = window_.GetWindowText();
    // Drops one character at a time until the text fits; in a very narrow window the title ends up
    // empty, which also ends the loop.
    while (!title.empty() && titleLeft + dc.GetTextExtent(title).cx > W - FX)
        title.pop_back();
    dc.DrawText(title, {titleLeft, FY, W - FX, FY + 30}, DT_LEFT | DT_TOP);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
    const Rect all{0, 0, W, H};
    // The shifted frames add up to a border three pixels thick: the positive shifts thicken the
    // left and top edges, the negative ones the right and bottom, and the rest falls outside the
    // window.
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 1}, {-1, -1}, {2, 2}, {-2, -2}}) {
        Rect r = all;
        r.Offset(dx, dy);
        dc.FrameRect(r, grey);
    }
}

void CaptionSkin::OnNcMouseMove(Point screen, DC& dc) {
    if (!IsXP()) return;
    const Rect window = window_.GetWindowRect();
    auto local = [&](const Rect& r) { return Point{r.left - window.left, r.top - window.top}; };
    // An empty rectangle means the button has not been painted, as minimise never is under
    // CloseOnly, so no picture is drawn for it.
    if (!close_.IsEmpty()) {
        const Point at = local(close_);
        dc.DrawBitmap(close_.Contains(screen) ? kCloseHover : kClose, at.x, at.y);
    }
    if (!minimise_.IsEmpty()) {
        const Point at = local(minimise_);
        dc.DrawBitmap(minimise_.Contains(screen) ? kMinimiseHover : kMinimise, at.x, at.y);
    }
}

bool CaptionSkin::OnNcLButtonDown(Point screen) {
    if (!IsXP()) return false;
    if (close_.Contains(screen)) {
        window_.SendMessage(WM_CLOSE);
        return true;
    }
    if (minimise_.Contains(screen)) {
        // Goes through the system command, so a window's own WM_SYSCOMMAND handling sees it like a
        // click on a system button.
        window_.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(screen.x, screen.y));
        return true;
    }
    return false;
}

// Has no IsXP test, unlike the caption methods: the background is drawn on every system.
bool CaptionSkin::EraseBackground(DC& dc) const {
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

} // namespace ax::app
