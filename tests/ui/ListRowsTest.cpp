// The rows a list keeps selected: the set of ranges behind it against a plain set of rows, and a list view's
// selection, hit test and notices in the headless backend.
#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/RowSet.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace ax::ui;

namespace {

// Unrolls the ranges, both ends included, into single rows. A plain set swallows repeats, so
// overlapping or touching ranges would not show here; the test checks that apart.
std::set<int> Rows(const RowSet& set) {
    std::set<int> rows;
    set.ForEachRange([&](int first, int last) {
        for (int row = first; row <= last; ++row)
            rows.insert(row);
    });
    return rows;
}

// Every operation, done at random on a set of ranges and on a plain set of rows, leaves both holding the same
// rows; the ranges stay apart (two touching ranges would be one), and what the differences name turns one set
// into the other.
TEST(RowSetTest, KeepsTheRowsAPlainSetKeepsThroughAnyOperation) {
    // The fixed seed repeats the same run of operations, so the round and step in a failure
    // message lead back to the same case.
    std::mt19937 random(7);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 200; ++round) {
        RowSet set, other;
        std::set<int> plain;
        for (int step = 0; step < 40; ++step) {
            // Rows start at 0 to 59 and a range holds 1 to 12 of them, so ranges often overlap,
            // join or split those already there.
            const int first = below(60), last = first + below(12);
            switch (below(4)) {
            case 0:
            case 1: {
                const bool in = below(2) == 0;
                set.Set(first, last, in);
                for (int row = first; row <= last; ++row)
                    in ? void(plain.insert(row)) : void(plain.erase(row));
                break;
            }
            // A row put in at first pushes that row and the later ones down by one and is itself
            // not in the set: {2, 3, 7} with 3 put in becomes {2, 4, 8}.
            case 2: {
                set.Insert(first);
                std::set<int> moved;
                for (int row : plain)
                    moved.insert(row >= first ? row + 1 : row);
                plain = moved;
                break;
            }
            default: {
                // The row taken out leaves the set and the later ones close up: {2, 4, 8} without
                // 2 becomes {3, 7}.
                set.Erase(first);
                std::set<int> moved;
                for (int row : plain)
                    if (row != first) moved.insert(row > first ? row - 1 : row);
                plain = moved;
                break;
            }
            }
            ASSERT_EQ(Rows(set), plain) << "round " << round << ", step " << step;
            ASSERT_EQ(set.Count(), int(plain.size()));
            // Starting at -2 lets a first range begin at row 0. After a range ending at 4 the next
            // must begin at 6 or later, since 5 would touch it.
            int previousEnd = -2;
            set.ForEachRange([&](int first, int last) {
                EXPECT_GT(first, previousEnd + 1) << "ranges touch";
                previousEnd = last;
            });
            const int probe = below(70);
            EXPECT_EQ(set.Contains(probe), plain.count(probe) == 1);
            // Next looks strictly after the probe, whether or not the probe itself is in the set,
            // hence upper_bound.
            const auto next = plain.upper_bound(probe);
            EXPECT_EQ(set.Next(probe), next == plain.end() ? -1 : *next);
            EXPECT_EQ(set.Last(), plain.empty() ? -1 : *plain.rbegin());
        }
        other.Set(below(30), 30 + below(30), true);
        other.Set(below(60), below(60), false);
        // The differences are applied to a copy, as set is still being compared while the callback
        // runs. The check inside catches a row named without need, the comparison after it a row
        // left out.
        RowSet turned = set;
        RowSet::Differences(set, other, [&](int first, int last, bool inTo) {
            for (int row = first; row <= last; ++row)
                EXPECT_NE(set.Contains(row), inTo);
            turned.Set(first, last, inTo);
        });
        EXPECT_EQ(Rows(turned), Rows(other));
    }
}

enum { kList = 301 };

class ListSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate t = test::Template(200, 120);
        t.items = {test::Item(kList, 0, LVS_REPORT, 10, 10, 180, 100)};
        t.items[0].windowClass = {-1, kListViewClass};
        test::AddTemplates({{61301, t}});
        dlg.Create();
        dlg.ShowWindow(SW_SHOW);
        list = dlg.Item<ListCtrl>(kList);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        for (int i = 0; i < 10; ++i)
            list.InsertItem(i, L"row " + std::to_wstring(i));
        // Added after the rows are in, so both vectors start empty. The exclusive or drops changes
        // of focus alone: 0x3>0x2 differs in 0x1 only and is not recorded, while 0x0>0x3 goes to
        // selected.
        dlg.HandleNotify(kList, LVN_ITEMCHANGED, [this](const Notify& n) {
            if ((n.oldState ^ n.newState) & LVIS_SELECTED)
                (n.newState & LVIS_SELECTED ? selected : cleared).push_back(n.item);
        });
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        // The search begins after the row given, so -1 takes in row 0, and the rows come out in
        // ascending order.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }
    headless::Driver driver;
    Dialog dlg{61301};
    ListCtrl list;
    std::vector<int> selected, cleared; // the rows whose selection LVN_ITEMCHANGED told of
};

TEST_F(ListSelectionTest, SelectedRowsMoveWithInsertedAndDeletedRowsAndGoWithAllRows) {
    // Row -1 stands for every row: ten selected, less row 4, leaves nine.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(4, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 9);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    for (int row : {2, 3, 7})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    list.InsertItem(3, L"new");
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 8}));
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), 0u);
    list.DeleteItem(2);
    EXPECT_EQ(Selected(), (std::vector<int>{3, 7}));
    EXPECT_EQ(list.GetSelectedCount(), 2);
    list.DeleteAllItems();
    list.InsertItem(0, L"again");
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
}

TEST_F(ListSelectionTest, TheUsersSelectionTellsOfTheRowsThatChangedOnly) {
    driver.SelectRows(list, {1, 2, 3, 4});
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 4}));
    selected.clear();
    // Rows 3 and 4 are in both selections, so no notice may name them. The vector cleared was not
    // emptied between the calls, so it also shows that the first selection cleared nothing.
    driver.SelectRows(list, {3, 4, 5, 9});
    EXPECT_EQ(selected, (std::vector<int>{5, 9}));
    EXPECT_EQ(cleared, (std::vector<int>{1, 2}));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5, 9}));
    // The row clicked alone holds the focus.
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), unsigned(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(list.GetItemState(1, LVIS_FOCUSED) | list.GetItemState(5, LVIS_FOCUSED), 0u);
}

// The row under a point, however far down a long list it is shown.
TEST_F(ListSelectionTest, HitTestFindsTheRowUnderThePointAnywhereInALongList) {
    for (int i = 10; i < 5000; ++i)
        list.InsertItem(i, L"row");
    for (int row : {0, 3, 2500, 4999}) {
        list.EnsureVisible(row);
        Rect place;
        ASSERT_TRUE(list.GetItemRect(row, place, LVIR_BOUNDS));
        // The bottom edge lies outside the rectangle, so these are the row's first and last pixel
        // lines, where a rounding slip would hit a neighbour.
        for (int y : {place.top, place.bottom - 1}) {
            unsigned flags = 0;
            EXPECT_EQ(list.HitTest({place.left + 40, y}, &flags), row) << "row " << row << " at " << y;
            EXPECT_EQ(flags, unsigned(LVHT_ONITEMLABEL));
        }
    }
    // Relies on the loop having ended at row 4999: the list is still scrolled to its end, and the
    // point just below the last row belongs to none.
    Rect last;
    list.GetItemRect(4999, last, LVIR_BOUNDS);
    unsigned flags = 0;
    EXPECT_EQ(list.HitTest({40, last.bottom + 2}, &flags), -1);
    EXPECT_EQ(flags, unsigned(LVHT_NOWHERE));
}

} // namespace
