/*
 * Checks, on the headless backend, that the cursor shape is shared between threads but not between
 * drivers, and that a report list makes room for icons only while it has an image list. The list
 * tests run on a fixture that builds a one-row dialog anew for each test.
 */
#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Dialog.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>
#include <thread>

using namespace ax::ui;

namespace {

TEST(CursorTest, EachBackendStartsWithTheArrowAndKeepsTheShapeSetLastFromAnyThread) {
    {
        headless::Driver driver;
        EXPECT_EQ(GetCursor(), Cursor::Arrow);
        SetCursor(Cursor::Wait);
        EXPECT_EQ(GetCursor(), Cursor::Wait);
        std::thread([] { SetCursor(Cursor::No); }).join();
        EXPECT_EQ(GetCursor(), Cursor::No);
    }
    // The first driver is gone with its block, so the No shape set last must not carry over to
    // this one.
    headless::Driver next;
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
}

enum { kList = 300 };

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate t = test::Template(200, 120);
        t.items = {test::Item(kList, 0, LVS_REPORT, 10, 10, 180, 100)};
        t.items[0].windowClass = {-1, kListViewClass};
        // The template has to be registered under the dialog's id before Create looks it up.
        test::AddTemplates({{61300, t}});
        dlg.Create();
        list = dlg.Item<ListCtrl>(kList);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        list.InsertItem(0, L"first", 1);
    }
    int IconWidth() {
        Rect icon;
        EXPECT_TRUE(list.GetItemRect(0, icon, LVIR_ICON));
        return icon.Width();
    }
    // Declared first, so the backend is built before the dialog and the list and destroyed after
    // them.
    headless::Driver driver;
    Dialog dlg{61300};
    ListCtrl list;
};

TEST_F(ImageListTest, SeveralBitmapsAreKeptInOrderAndPutTheIconBeforeTheRows) {
    EXPECT_TRUE(list.GetImageBitmaps().empty());
    EXPECT_EQ(IconWidth(), 0);
    list.SetImageList(ImageList({241, 163, 242}));
    EXPECT_EQ(list.GetImageBitmaps(), (std::vector<int>{241, 163, 242}));
    EXPECT_EQ(IconWidth(), 16);
    // The index given at insertion, before there was an image list, still holds.
    EXPECT_EQ(list.GetItemImage(0), 1);
    Rect label;
    ASSERT_TRUE(list.GetItemRect(0, label, LVIR_LABEL));
    EXPECT_EQ(label.left, 16);

    // A strip in one bitmap replaces them: no bitmaps of their own, the icon stays.
    list.SetImageList(ImageList(304, 10));
    EXPECT_TRUE(list.GetImageBitmaps().empty());
    EXPECT_EQ(IconWidth(), 16);
    list.SetImageList(ImageList());
    EXPECT_EQ(IconWidth(), 0);
}

} // namespace
