// Where the toolkit really puts a control the layer places, and how tall it shows a closed drop-down list:
// read from the toolkit's own widgets under the virtual display.
#include "look/Native.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <utility>
#include <wx/combobox.h>

using namespace ax::ui;

namespace {

enum { kList = 10 };
constexpr int kDialog = 61421;

class ListDialog : public Dialog {
public:
    ListDialog() : Dialog(kDialog) {}
    ComboBox list;

protected:
    bool OnInitDialog() override {
        SubclassDlgItem(kList, list);
        list.AddString(L"Launch");
        return true;
    }
};

// A list scrolled a pixel past its page's top or left edge stands there, as anywhere else; a list given a
// field height stands that tall whatever its font.
TEST(WxPlacement, AListStandsWhereItIsPlacedAsTallAsItsField) {
    DialogTemplate t = test::Template(200, 120);
    t.title = L"Placement";
    t.items.push_back(test::Item(kList, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 60, 80));
    test::AddTemplates({{kDialog, t}});
    ListDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    // Found by its rectangle's middle, which its closed field covers at that height.
    dlg.list.SetFieldHeight(16);
    dlg.list.MoveWindow(Rect{30, 40, 110, 56});
    wx::Settle(300);
    const wxComboBox* native = look::NativeAt<wxComboBox>(dlg.list);
    ASSERT_TRUE(native);
    const struct {
        Rect place;
        int field;
        int fontHeight;
    } cases[] = {
        {{30, 40, 110, 140}, 16, -10},
        {{-1, -1, 79, 99}, 16, -10},
        {{30, 40, 110, 140}, 30, -10},
        {{5, -1, 85, 99}, 16, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.place.left) + ", " + std::to_string(c.place.top) + ", field " +
                     std::to_string(c.field) + ", font " + std::to_string(c.fontHeight));
        dlg.list.SetFont(Font{L"MS Sans Serif", c.fontHeight});
        dlg.list.SetFieldHeight(c.field);
        dlg.list.MoveWindow(c.place);
        wx::Settle(100);
        EXPECT_EQ(std::make_pair(native->GetPosition().x, native->GetPosition().y),
                  std::make_pair(c.place.left, c.place.top));
        EXPECT_EQ(gtk_widget_get_allocated_height(native->GetHandle()), c.field);
    }
    dlg.DestroyWindow();
}

} // namespace
