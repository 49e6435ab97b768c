/*
 * Checks that DialogFontScaler lays out a dialog and its controls in pixels from the template's
 * font and dialog units, and hands back the earlier font when it is detached. The fixture
 * registers two templates; a test creates a Dialog from one of them, attaches a scaler at 96 dpi
 * and reads back fonts and rectangles. The last test needs no dialog and walks raw template bytes
 * instead.
 */
#include "TestTemplates.h"
#include "ui/Dialog.h"
#include "ui/DialogFontScaler.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

using namespace ax::ui;

namespace {

class ScalerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate withFont = test::Template(270, 180);
        withFont.items = {test::Item(11, kButtonClass, 0, 10, 20, 50, 14, L"A"),
                          test::Item(12, kStaticClass, 0, 10, 40, 50, 8, L"B"),
                          test::Item(13, kEditClass, 0, 10, 60, 50, 14)};
        DialogTemplate noFont = test::Template(100, 50, false);
        test::AddTemplates({{61001, withFont}, {61002, noFont}});
    }
    headless::Driver driver;
};

TEST_F(ScalerTest, LaysOutAtNinetySixDpiFromTheTemplateFont) {
    Dialog dlg(61001);
    ASSERT_TRUE(dlg.Create());
    // A wrong size at a known corner: the 405 by 293 below can then come only from the scaler (270
    // * 6 / 4 = 405, 180 * 13 / 8 = 292.5 -> 293).
    dlg.MoveWindow(100, 100, 10, 10);
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(L"IDD_TEST_61001"), dlg, 61001, 96.0);
        ASSERT_TRUE(scaler.GetScaledFont());
        // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11.
        EXPECT_EQ(scaler.GetScaledFont()->height, -11);
        EXPECT_EQ(scaler.GetScaledFont()->face, L"MS Shell Dlg");
        EXPECT_EQ(DialogBaseUnits(*scaler.GetScaledFont()), (Size{6, 13}));
        EXPECT_EQ(dlg.GetClientRect(), (Rect{0, 0, 405, 293}));
        EXPECT_EQ(dlg.GetWindowRect().left, 100); // the client area keeps its screen position
        // x = 10 * 6 / 4 = 15, y = 20 * 13 / 8 = 32.5 -> 33, 75 x 22.75 -> 23
        EXPECT_EQ(dlg.GetDlgItem(11).GetWindowRect(), (Rect{115, 133, 190, 156}));
        EXPECT_EQ(dlg.GetDlgItem(13).GetFont().height, -11);
    }
    // Other resolutions scale the font with it: 8 points at 120 dpi = 13.3 -> 13 pixels, 9 points 15.
    EXPECT_EQ(TemplateFontHeight(8, 120.0), -13);
    EXPECT_EQ(TemplateFontHeight(9, 120.0), -15);
}

TEST_F(ScalerTest, TemplateWithoutFontUsesTahomaEight) {
    Dialog dlg(61002);
    ASSERT_TRUE(dlg.Create());
    DialogFontScaler scaler;
    scaler.Attach(&Resources(), dlg, 61002, 96.0);
    EXPECT_EQ(*scaler.GetScaledFont(), (Font{L"Tahoma", -11, 400, false}));
}

TEST_F(ScalerTest, WalkStopsAtADestroyedControlAndDetachGivesBackThePreviousFont) {
    Dialog dlg(61001);
    ASSERT_TRUE(dlg.Create());
    const Font previous{L"Arial", -20, 700};
    dlg.SetFont(previous);
    // The template still lists 11, 12 and 13, so the walk finds no window for 12 and ends there:
    // 11 gets its 75 by 23, and 13 keeps the 3 by 4 set below.
    dlg.GetDlgItem(12).DestroyWindow();
    Window last = dlg.GetDlgItem(13);
    last.MoveWindow(1, 2, 3, 4);
    {
        DialogFontScaler scaler;
        scaler.Attach(&Resources(), dlg, 61001, 96.0);
        // Without that detach the scaler would remember its own -11 font as the previous one, and
        // Arial would not come back.
        scaler.Attach(&Resources(), dlg, 61001, 96.0); // attaching again detaches first
        EXPECT_EQ(dlg.GetDlgItem(11).GetClientRect(), (Rect{0, 0, 75, 23}));
        EXPECT_EQ(last.GetClientRect(), (Rect{0, 0, 3, 4}));
        EXPECT_EQ(dlg.GetFont().height, -11);
    }
    // Leaving the block destroyed the scaler, and that alone detached it.
    EXPECT_EQ(dlg.GetFont(), previous);
    EXPECT_EQ(dlg.GetDlgItem(11).GetFont(), previous);
    EXPECT_EQ(dlg.GetDlgItem(11).GetClientRect(), (Rect{0, 0, 75, 23})); // the layout stays
    DialogFontScaler idle;
    idle.Detach();
    EXPECT_FALSE(idle.IsAttached());
}

TEST_F(ScalerTest, UnknownTemplateLeavesTheDialogAlone) {
    Dialog dlg(61002);
    ASSERT_TRUE(dlg.Create());
    const Rect before = dlg.GetWindowRect();
    DialogFontScaler scaler;
    scaler.Attach(&Resources(), dlg, 4242, 96.0);
    EXPECT_FALSE(scaler.IsAttached());
    EXPECT_EQ(dlg.GetWindowRect(), before);
}

TEST_F(ScalerTest, WalksStandardAndExtendedItems) {
    // Extended: the three items of 61001 are found one after the other, each on a 4-byte boundary.
    const ResourceEntry* e = Resources().Find(ResourceType::Dialog, 61001);
    ASSERT_NE(e, nullptr);
    std::span<const std::uint8_t> t = e->bytes;
    int ids[3] = {};
    const std::uint8_t* item = DialogFontScaler::FirstTemplateItem(t);
    for (int n = 0; n < 3; ++n, item = DialogFontScaler::NextTemplateItem(t, item, true)) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ((item - t.data()) % 4, 0);
        // In an extended item the id follows 20 bytes of help id, styles and position, low byte
        // first.
        ids[n] = item[20] | (item[21] << 8);
    }
    EXPECT_EQ(ids[0], 11);
    EXPECT_EQ(ids[2], 13);
    // Standard layout: header of 18 bytes, no menu/class/title, font block, one item of 18 bytes + strings.
    std::vector<std::uint8_t> s = {0x40, 0,  0, 0x80, 0, 0, 0, 0, 1, 0, 0, 0,   0, 0, 10,
                                   0,    10, 0, 0,    0, 0, 0, 0, 0, 8, 0, 'A', 0, 0, 0};
    // 18 header bytes, three empty words for menu, class and title, 2 bytes of point size and 4 of
    // face name make 30, so two bytes of padding put the first item at 32.
    s.resize(32, 0); // to the 4-byte boundary
    const std::uint8_t* first = DialogFontScaler::FirstTemplateItem(s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first - s.data(), 32);
}

} // namespace
