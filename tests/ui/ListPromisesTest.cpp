// The list promises of ListPromises.h, kept headless; list_look keeps the same rows in a real window.
#include "ListPromises.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

using namespace ax::ui;
using namespace ax::ui::test::promises;

namespace {

class ListPromises : public ::testing::Test {
protected:
    void SetUp() override {
        test::AddTemplates({{kDialog, PromiseDialog::Layout()}});
        run_ = drv_.StartModal(dlg_);
        ASSERT_TRUE(drv_.WaitFor([&] { return dlg_.IsValid() && dlg_.IsWindowVisible(); }));
    }
    void TearDown() override {
        drv_.Close(dlg_);
        run_.get();
    }
    void Do(ListCtrl& list, const Step& step) {
        switch (step.kind) {
        case Step::Key:
            drv_.PressKey(dlg_, step.key, step.shift, step.ctrl);
            break;
        case Step::ClickName:
            drv_.SelectRows(list, {step.row});
            break;
        case Step::Program:
            drv_.Run([&] { step.program(list); });
            break;
        case Step::Wheel:
            drv_.TurnWheel(list, step.key);
            break;
        case Step::Drag:
            drv_.DragRows(list, {step.row}, dlg_, kDropPoint);
            break;
        }
    }

    headless::Driver drv_;
    PromiseDialog dlg_;
    std::future<int> run_;
};

TEST_F(ListPromises, EveryRowOfTheTableIsKept) {
    for (const Promise& p : Table()) {
        ListCtrl list = dlg_.Item<ListCtrl>(p.list);
        drv_.Run([&] { dlg_.Prepare(p); });
        for (const Step& step : p.steps)
            Do(list, step);
        std::vector<int> selected;
        std::string shown;
        drv_.Run([&] {
            selected = dlg_.Selected(p.list);
            if (p.shows) shown = p.shows(list);
        });
        EXPECT_EQ(PromiseDialog::Broken(p, dlg_.Heard(), selected, shown), "");
    }
}

// A page that changes rows while it hears of a change hears of its own change after that notice, not inside
// it, and the list does not run into itself.
TEST_F(ListPromises, ChangesMadeWhileAPageHearsOfOneFollowIt) {
    ListCtrl list = dlg_.Item<ListCtrl>(kLeftAlone);
    std::vector<std::string> heard;
    int depth = 0, deepest = 0;
    drv_.Run([&] {
        dlg_.HandleNotify(kLeftAlone, LVN_ITEMCHANGED, [&](const Notify& n) {
            deepest = std::max(deepest, ++depth);
            heard.push_back(Told(n));
            // Keeps a row selected: a row that loses its selection gives it to the row below.
            if ((n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED) && n.item + 1 < kRowCount)
                list.SetItemState(n.item + 1, LVIS_SELECTED, LVIS_SELECTED);
            --depth;
        });
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, 0, LVIS_SELECTED);
    });
    EXPECT_EQ(heard,
              (std::vector<std::string>{"changed 2 0x0>0x2", "changed 2 0x2>0x0", "changed 3 0x0>0x2"}));
    EXPECT_EQ(deepest, 1);
}

} // namespace
