// The drop-down list key promises of DropDownKeys.h, kept headless; dropdown_keys_look keeps the same rows in
// a real window.
#include "DropDownKeys.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

using namespace ax::ui;
using namespace ax::ui::test::dropdown;

namespace {

TEST(DropDownKeys, EveryRowOfTheTableIsKept) {
    test::AddTemplates({{kDialog, KeysDialog::Layout()}});
    headless::Driver drv;
    KeysDialog dlg;
    auto run = drv.StartModal(dlg);
    ASSERT_TRUE(drv.WaitFor([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }));
    drv.Run([&] { dlg.GetDlgItem(kList).SetFocus(); });
    for (const Promise& p : Table()) {
        drv.Run([&] { dlg.Prepare(p.before); });
        drv.PressKey(dlg, p.key);
        int chosen = 0;
        drv.Run([&] { chosen = dlg.Chosen(); });
        EXPECT_EQ(KeysDialog::Broken(p, chosen, dlg.HeardWith()), "");
    }
    drv.Run([&] { dlg.EndDialog(IDCANCEL); });
    run.get();
}

} // namespace
