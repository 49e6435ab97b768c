// The program's shared look: the caption skin (painted only on "WINXP"), the splash screen and the about box.
#include "app/AboutBox.h"
#include "app/CaptionSkin.h"
#include "app/Splash.h"
#include "foundation/Globals.h"
#include "ui/headless/Driver.h"
#include "ui/Menu.h"
#include "ui/Resources.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ax;
using namespace ax::ui;
using namespace std::chrono_literals;
using headless::DrawOp;

namespace {

// A skinned window on the Ethernet dialog's template (it has a system menu).
class SkinnedDialog : public Dialog {
public:
    // The skin holds on to the dialog it decorates; the Dialog base is constructed first, so
    // handing over *this here is in order.
    explicit SkinnedDialog(app::SkinVariant variant) : Dialog(353), skin(*this, variant) {}
    app::CaptionSkin skin;
    int closes = 0;

protected:
    bool OnInitDialog() override {
        // Set-up waits for this point because the window and its system menu exist only once the
        // dialog has been created.
        skin.SetUp(353, L"IDD_TELNET");
        return true;
    }
    // Counts the request without calling the base, so the dialog stays open and the test can go on
    // using it after the close click.
    void OnClose() override { ++closes; }
};

class LookTest : public ::testing::Test {
protected:
    // The system name is a global that decides whether the skin paints, so each test's choice is
    // undone for the next one.
    void TearDown() override { g_strOsName = L"WIN10"; }
    headless::Driver driver;
};

TEST_F(LookTest, SkinPaintsTheCaptionOnXpOnly) {
    g_strOsName = L"WINXP";
    SkinnedDialog dlg(app::SkinVariant::Full);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.skin.PaintsAfter(WM_NCPAINT));
    EXPECT_FALSE(dlg.skin.PaintsAfter(WM_PAINT));
    headless::RecordingDC dc;
    dlg.skin.PaintCaption(dc);
    const Rect window = dlg.GetWindowRect();
    // The frame is 4 pixels wide and high here, so the first band is 18 + 4 = 22 pixels high, over
    // the full window width.
    const int W = window.Width(), FX = 4, FY = 4;
    // Grey bands, the icon at (FX, FY), close and minimise pictures, the white bold title, the edge five
    // times.
    ASSERT_FALSE(dc.ops.empty());
    EXPECT_EQ(dc.ops[0].rect, (Rect{0, 0, W, 18 + FY}));
    EXPECT_EQ(dc.ops[0].brush.colour, RGB(88, 88, 88));
    // Gives the first matching operation in paint order, or end() if there is none.
    auto find = [&](DrawOp::Type type, int id) {
        return std::find_if(dc.ops.begin(), dc.ops.end(),
                            [&](const DrawOp& o) { return o.type == type && o.id == id; });
    };
    ASSERT_NE(find(DrawOp::Icon, 128), dc.ops.end());
    EXPECT_EQ(find(DrawOp::Icon, 128)->rect, (Rect{FX, FY, FX + 16, FY + 16}));
    ASSERT_NE(find(DrawOp::Bitmap, 407), dc.ops.end());
    // Positions count back from the right edge: the close picture starts at W - 20, and the
    // minimise picture, a gap of 3 and a width of 16 further left, at W - 39. Both sit one pixel
    // above the icon's top.
    EXPECT_EQ(find(DrawOp::Bitmap, 407)->from, (Point{W - FX - 16, FY - 1}));
    EXPECT_EQ(find(DrawOp::Bitmap, 404)->from, (Point{W - FX - 16 - 3 - 16, FY - 1}));
    auto title =
        std::find_if(dc.ops.begin(), dc.ops.end(), [](const DrawOp& o) { return o.type == DrawOp::Text; });
    ASSERT_NE(title, dc.ops.end());
    EXPECT_EQ(title->text, L"Ethernet");
    EXPECT_EQ(title->textColour, RGB(255, 255, 255));
    EXPECT_EQ(title->font, (Font{L"Arial", 18, 700, false}));
    // The title starts after the frame, the icon and a gap: 4 + 16 + 3 = 23.
    EXPECT_EQ(title->from, (Point{FX + 16 + 3, FY}));
    // A rectangle with a null brush is an outline only, which tells the edge lines from the filled
    // bands.
    EXPECT_EQ(std::count_if(dc.ops.begin(), dc.ops.end(),
                            [](const DrawOp& o) { return o.type == DrawOp::Rectangle && o.brush.null; }),
              5);
    // The painted close button sends WM_CLOSE; the minimise button minimises; elsewhere: default handling.
    const Rect close = dlg.skin.CloseRect();
    EXPECT_EQ(close.Width(), 16);
    driver.Run([&] { EXPECT_TRUE(dlg.skin.OnNcLButtonDown({close.left + 2, close.top + 2})); });
    EXPECT_EQ(dlg.closes, 1);
    const Rect minimise = dlg.skin.MinimiseRect();
    driver.Run([&] { EXPECT_TRUE(dlg.skin.OnNcLButtonDown({minimise.left + 1, minimise.top + 1})); });
    EXPECT_TRUE(dlg.IsIconic());
    // At 40 pixels down the point lies below the 22-pixel band and misses both buttons; false
    // leaves the click to the default handling.
    driver.Run([&] { EXPECT_FALSE(dlg.skin.OnNcLButtonDown({window.left + 60, window.top + 40})); });
    // Hover swaps the pictures.
    headless::RecordingDC hover;
    dlg.skin.OnNcMouseMove({close.left + 1, close.top + 1}, hover);
    // With the mouse over the close button only its picture changes, from 407 to 406; the minimise
    // button keeps 404. The close picture is drawn first.
    EXPECT_EQ(hover.ops.at(0).id, 406);
    EXPECT_EQ(hover.ops.at(1).id, 404);
    // System menu: Close greyed on XP, Maximize greyed with the template number, the About entry.
    Menu* menu = dlg.GetSystemMenu();
    EXPECT_TRUE(menu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu->GetMenuString(353, MF_BYCOMMAND), L"&Maximize");
    EXPECT_TRUE(menu->GetMenuState(353, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu->GetMenuString(16, MF_BYCOMMAND), L"&About Ardelux4...");
    EXPECT_EQ(dlg.skin.BackgroundSize(), (Size{970, 598}));
}

TEST_F(LookTest, OtherSystemsKeepTheirCaption) {
    g_strOsName = L"WIN7";
    SkinnedDialog dlg(app::SkinVariant::CloseOnly);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.skin.PaintsAfter(WM_NCPAINT));
    EXPECT_TRUE(dlg.skin.CloseRect().IsEmpty());
    // The button rectangles are empty on this system, so even the corner point (0, 0) must not
    // count as a hit.
    driver.Run([&] { EXPECT_FALSE(dlg.skin.OnNcLButtonDown({0, 0})); });
    Menu* menu = dlg.GetSystemMenu();
    EXPECT_FALSE(menu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu->GetMenuString(353, MF_BYCOMMAND), L"&Maximize"); // this rule holds everywhere
    headless::RecordingDC dc;
    // Only the caption depends on the system: the background picture is still painted by the skin
    // here.
    EXPECT_TRUE(dlg.skin.EraseBackground(dc));
    EXPECT_EQ(dc.ops.at(0).id, 354);
}

TEST_F(LookTest, SkinVariantsAndLongTitles) {
    g_strOsName = L"WINXP";
    SkinnedDialog band(app::SkinVariant::BandOnly);
    ASSERT_TRUE(band.Create());
    // 200 wide letters are far longer than the caption, which forces the title to be cut.
    band.SetWindowText(std::wstring(200, L'W'));
    headless::RecordingDC dc;
    band.skin.PaintCaption(dc);
    EXPECT_TRUE(band.skin.IconRect().IsEmpty());
    auto title =
        std::find_if(dc.ops.begin(), dc.ops.end(), [](const DrawOp& o) { return o.type == DrawOp::Text; });
    ASSERT_NE(title, dc.ops.end());
    // This variant has no icon, so the title moves left to 4 + 3 = 7 instead of 23.
    EXPECT_EQ(title->from.x, 4 + 3);
    EXPECT_LE(title->rect.right, band.GetWindowRect().Width() - 4); // cut at the caption's right end
    SkinnedDialog closeOnly(app::SkinVariant::CloseOnly);
    ASSERT_TRUE(closeOnly.Create());
    headless::RecordingDC dc2;
    closeOnly.skin.PaintCaption(dc2);
    // An empty rectangle is how the skin reports a button that its variant lacks, so it can never
    // be hit.
    EXPECT_TRUE(closeOnly.skin.MinimiseRect().IsEmpty());
    EXPECT_FALSE(closeOnly.skin.CloseRect().IsEmpty());
}

TEST_F(LookTest, SplashClosesAfterTwoSecondsOrOnAClick) {
    {
        app::Splash1 splash;
        auto run = driver.StartModal(splash);
        // The time is the driver's own, so two seconds pass without waiting. One millisecond short
        // of them the splash must still be open, and the next millisecond closes it.
        driver.AdvanceTime(1999ms);
        EXPECT_EQ(run.wait_for(0ms), std::future_status::timeout);
        driver.AdvanceTime(1ms);
        EXPECT_EQ(run.get(), IDCANCEL);
    }
    {
        app::Splash1 splash;
        auto run = driver.StartModal(splash);
        // No time is advanced in this run, so the click alone must end the dialog.
        driver.Click(splash);
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}

TEST_F(LookTest, AboutBoxShowsItsPictureAndClosesWithOkOrEscape) {
    for (bool escape : {false, true}) {
        app::CAbout about;
        auto run = driver.StartModal(about);
        EXPECT_EQ(about.BitmapSize(), (Size{330, 251}));
        // This fits a dialog base unit of 6 x 13 pixels: 225 * 6 / 4 = 337.5, rounded up to 338,
        // and 160 * 13 / 8 = 260.
        EXPECT_EQ(about.GetClientRect(), (Rect{0, 0, 338, 260})); // 225 x 160 dialog units
        EXPECT_EQ(about.GetDlgItem(1000).GetWindowRect().left - about.GetWindowRect().left, 128);
        auto ops = driver.Paint(about);
        ASSERT_FALSE(ops.empty());
        // The picture has to be the first thing painted, or it would cover what is drawn before
        // it.
        EXPECT_EQ(ops[0].type, DrawOp::Bitmap);
        EXPECT_EQ(ops[0].id, 357);
        if (escape)
            driver.PressKey(about, VK_ESCAPE);
        else
            driver.Click(about.GetDlgItem(1000));
        // Both ways out give IDCANCEL, even the OK button, so a caller cannot tell them apart by
        // the result.
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}

} // namespace
