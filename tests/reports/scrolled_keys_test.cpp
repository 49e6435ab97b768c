// The keys of ScrolledKeys.h headless: each key on each control of a scrolled area, after the scroll bar or
// the wheel took the control out of view, brings it whole into view before it acts; scrolled_keys_look keeps
// the same rows in a real window.
#include "ScrolledKeys.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

using namespace ax;
using namespace ax::ui;
using namespace ax::test::scrolled;

namespace {

TEST(ScrolledKeys, EveryKeyBringsItsControlIntoViewBeforeItActs) {
    ui::test::AddTemplates({{kDialog, ScrolledDialog::Layout()}});
    headless::Driver drv;
    ScrolledDialog dlg;
    auto run = drv.StartModal(dlg);
    ASSERT_TRUE(drv.WaitFor([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }));
    const Window bar = dlg.GetDlgItem(kVerticalBar), sideBar = dlg.GetDlgItem(kHorizontalBar);
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"the bars", [&] { drv.Scroll(bar, 10000), drv.Scroll(sideBar, 10000); }},
        {"the wheel", [&] { drv.TurnWheel(dlg, 40); }},
    };
    for (const auto& [how, scrollAway] : ways) {
        for (const KeyCase& k : Keys()) {
            if (k.alt) continue;
            const std::string row = std::string(k.name) + " on " + ControlName(k.control) + " after " + how;
            drv.Run([&] { dlg.Prepare(); });
            drv.Focus(dlg.GetDlgItem(k.control));
            drv.Run([&] { dlg.Scroller().Home(); });
            scrollAway();
            bool shown = true;
            drv.Run([&] { shown = dlg.WhollyShown(k.control); });
            ASSERT_FALSE(shown) << row << ": the scroll left the control in view";
            if (k.types)
                drv.Type(dlg.GetDlgItem(k.control), k.types);
            else
                drv.PressKey(dlg, k.key, k.shift, k.ctrl);
            drv.Run([&] {
                EXPECT_TRUE(dlg.WhollyShown(k.control)) << row << ": the control stayed out of view";
                EXPECT_FALSE(dlg.ChangedOutOfView()) << row << ": the control changed out of view";
                if (k.chooses >= 0) EXPECT_EQ(dlg.Item<ComboBox>(kList).GetCurSel(), k.chooses) << row;
                if (k.types) EXPECT_EQ(dlg.GetDlgItem(kEdit).GetWindowText(), k.types) << row;
                if (k.presses) EXPECT_EQ(dlg.Changes(), 1) << row;
            });
        }
    }
    drv.Run([&] { dlg.EndDialog(IDCANCEL); });
    run.get();
}

} // namespace
