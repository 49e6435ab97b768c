// The key promises of KeyPromises.h, kept headless; keys_look keeps the same rows in a real window.
#include "KeyPromises.h"
#include "ui/headless/Driver.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ax::ui;
using namespace ax::ui::test::keys;

namespace {

TEST(KeyPromises, EveryRowOfTheTableIsKept) {
    test::AddTemplates({{kDialog, KeyDialog::Layout()}, {kDetection, DetectionDialog::Layout()}});
    headless::Driver drv;
    KeyDialog dlg;
    auto run = drv.StartModal(dlg);
    ASSERT_TRUE(drv.WaitFor([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }));
    for (const Promise& p : Table()) {
        drv.Run([&] { dlg.Prepare(); });
        // Each box the row answers is answered as it comes.
        for (long boxes = std::count_if(p.steps.begin(), p.steps.end(),
                                        [](const Step& s) { return s.kind == Step::AnswerBox; });
             boxes > 0; --boxes)
            drv.AnswerNextBox(IDOK);
        for (const Step& step : p.steps) {
            switch (step.kind) {
            case Step::Key:
                drv.PressKey(dlg, step.key, step.shift);
                break;
            case Step::Click:
                drv.Click(dlg.GetDlgItem(step.id));
                break;
            case Step::AnswerBox:
                break;
            case Step::Focus:
                drv.Run([&] { dlg.GetDlgItem(step.id).SetFocus(); });
                break;
            }
        }
        int focused = 0, ticked = 0;
        drv.Run([&] { focused = dlg.Focused(), ticked = dlg.Ticked(); });
        EXPECT_EQ(KeyDialog::Broken(p, focused, ticked, dlg.Presses()), "");
    }
    // It refuses Escape and its close box leads there: it ends as the program ends it.
    drv.Run([&] { dlg.EndDialog(IDCANCEL); });
    run.get();
}

} // namespace
