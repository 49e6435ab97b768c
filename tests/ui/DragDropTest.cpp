#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

using namespace ax::ui;

namespace {

enum { kSource = 300, kTarget = 301, kPlainLabel = 302, kNotifyLabel = 303, kGroup = 304 };

struct MouseMessage {
    unsigned message;
    Point point;
    bool operator==(const MouseMessage&) const = default;
};

Point PointOf(LPARAM l) {
    return {short(LOWORD(WPARAM(l))), short(HIWORD(WPARAM(l)))};
}

// A window that records the mouse messages reaching it.
template <class Base> class Recorder : public Base {
public:
    std::vector<MouseMessage> mouse;
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONUP)
            mouse.push_back({message, PointOf(lParam)});
        return Base::WindowProc(message, wParam, lParam);
    }
};

// A child page holding the list the rows are dragged from; it takes the capture at the begin-drag notice
// when asked to and gives it up at the button's release.
class Page : public Recorder<Dialog> {
public:
    ListCtrl list;
    std::vector<Notify> begins;
    bool captureOnBegin = true;

protected:
    bool OnInitDialog() override {
        list.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, {10, 10, 210, 110}, *this, kSource);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
        list.InsertColumn(1, L"Size", LVCFMT_LEFT, 150); // wider together than the list
        for (int i = 0; i < 12; ++i)
            list.InsertItem(i, L"row " + std::to_wstring(i));
        for (int code : {int(LVN_BEGINDRAG), int(LVN_BEGINRDRAG)})
            HandleNotify(kSource, code, [this](const Notify& n) {
                begins.push_back(n);
                if (captureOnBegin) SetCapture();
            });
        HandleMessage(WM_LBUTTONUP, [](WPARAM, LPARAM) {
            ReleaseCapture();
            return LRESULT(0);
        });
        return true;
    }
};

// The top-level window: a drop list at the left under a plain label and inside a group box, a notifying
// label, and the page at the right.
class Top : public Dialog {
public:
    Recorder<ListCtrl> target;
    Page page;

protected:
    bool OnInitDialog() override {
        Window group, plain, notify;
        group.Create(Kind::GroupBox, L"Drop", WS_CHILD | WS_VISIBLE, {0, 0, 180, 200}, *this, kGroup);
        target.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, {10, 20, 170, 180}, *this, kTarget);
        plain.Create(Kind::Label, L"over", WS_CHILD | WS_VISIBLE, {10, 20, 100, 40}, *this, kPlainLabel);
        notify.Create(Kind::Label, L"link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, {10, 185, 100, 198}, *this,
                      kNotifyLabel);
        page.Create(61311, this);
        page.MoveWindow(200, 10, 240, 150);
        page.ShowWindow(SW_SHOW);
        return true;
    }
};

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate child = test::Template(160, 100);
        child.style = WS_CHILD | DS_SETFONT;
        test::AddTemplates({{61310, test::Template(300, 140)}, {61311, child}});
        top.Create(61310);
        top.MoveWindow(100, 50, 460, 220);
        top.ShowWindow(SW_SHOW);
    }
    static Point Screen(const Window& w, Point client) {
        w.ClientToScreen(client);
        return client;
    }
    headless::Driver driver;
    Top top;
};

TEST_F(DragDropTest, WindowFromPointFindsTheDeepestShownWindow) {
    ListCtrl& source = top.page.list;
    EXPECT_EQ(WindowFromPoint(Screen(source, {5, 5})), source);            // list in a page in the window
    EXPECT_EQ(WindowFromPoint(Screen(top.page, {5, 5})), top.page);        // the page beside its list
    EXPECT_EQ(WindowFromPoint(Screen(top.target, {5, 5})), top.target);    // through the plain label
    EXPECT_EQ(WindowFromPoint(Screen(top, {20, 190})), top.GetDlgItem(kNotifyLabel));
    EXPECT_EQ(WindowFromPoint(Screen(top, {175, 100})), top);              // inside the group box only
    EXPECT_FALSE(WindowFromPoint({50, 40}).IsValid());                     // beside every window
    top.page.ShowWindow(SW_HIDE);
    EXPECT_EQ(WindowFromPoint(Screen(source, {5, 5})), top);
    top.page.ShowWindow(SW_SHOW);
    top.target.EnableWindow(false); // disabled windows are found too
    EXPECT_EQ(WindowFromPoint(Screen(top.target, {5, 5})), top.target);
}

TEST_F(DragDropTest, TheCaptureHolderGetsTheMoveAndReleaseInItsOwnCoordinates) {
    Page& page = top.page;
    driver.DragRows(page.list, {3, 1}, top.target, {20, 30});
    ASSERT_EQ(page.begins.size(), 1u);
    EXPECT_EQ(page.begins[0].code, LVN_BEGINDRAG);
    EXPECT_EQ(page.begins[0].id, kSource);
    EXPECT_EQ(page.begins[0].item, 3);
    Rect row;
    page.list.GetItemRect(3, row, LVIR_BOUNDS);
    EXPECT_TRUE(row.Contains(page.begins[0].point));
    EXPECT_EQ(page.list.GetSelectedCount(), 2);
    // The drop lies left of the page: its client coordinates there are negative, and keep their sign.
    const Point drop = Screen(top.target, {20, 30});
    Point inPage = drop;
    page.ScreenToClient(inPage);
    EXPECT_EQ(inPage, (Point{10 + 20 - 200, 20 + 30 - 10}));
    EXPECT_EQ(page.mouse, (std::vector<MouseMessage>{{WM_MOUSEMOVE, inPage}, {WM_LBUTTONUP, inPage}}));
    EXPECT_TRUE(top.target.mouse.empty());
    EXPECT_EQ(GetCursorPos(), drop);
    EXPECT_FALSE(GetCapture().IsValid()); // released at the button's release
}

TEST_F(DragDropTest, WithoutCaptureTheWindowUnderTheDropGetsIt) {
    Page& page = top.page;
    page.captureOnBegin = false;
    driver.DragRows(page.list, {2}, top.target, {20, 30}, true);
    ASSERT_EQ(page.begins.size(), 1u);
    EXPECT_EQ(page.begins[0].code, LVN_BEGINRDRAG);
    EXPECT_TRUE(page.mouse.empty());
    // Through the plain label over it; the left button's release, whichever button began.
    EXPECT_EQ(top.target.mouse, (std::vector<MouseMessage>{{WM_MOUSEMOVE, {20, 30}}, {WM_LBUTTONUP, {20, 30}}}));
}

TEST_F(DragDropTest, TheCaptureEndsWithItsWindow) {
    top.page.list.SetCapture();
    EXPECT_EQ(GetCapture(), top.page.list);
    top.page.DestroyWindow();
    EXPECT_FALSE(GetCapture().IsValid());
    // Then the window under the pointer gets the messages again.
    driver.DragRows(top.target, {0}, top.target, {30, 40});
    EXPECT_EQ(top.target.mouse.back(), (MouseMessage{WM_LBUTTONUP, {30, 40}}));
}

TEST_F(DragDropTest, DragImageOfTheVisibleSelectedRows) {
    ListCtrl& list = top.page.list;
    EXPECT_TRUE(DragImage::OfSelectedRows(list).Empty());
    driver.SelectRows(list, {1, 3});
    DragImage image = DragImage::OfSelectedRows(list);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.Rows(), (std::vector<int>{1, 3}));
    Rect first, last;
    list.GetItemRect(1, first, LVIR_BOUNDS);
    list.GetItemRect(3, last, LVIR_BOUNDS);
    // The columns are 300 pixels wide together; the picture ends at the list's 200.
    EXPECT_EQ(image.Bounds(), (Rect{0, first.top, 200, last.bottom}));
    // Rows scrolled out of view stay out of the picture.
    const int page = list.GetCountPerPage();
    ASSERT_LT(page, 10);
    driver.SelectRows(list, {0, 11});
    list.EnsureVisible(11);
    EXPECT_EQ(DragImage::OfSelectedRows(list).Rows(), (std::vector<int>{11}));
    // Shown from the drag's entry until it ends; hidden and shown again meanwhile.
    EXPECT_FALSE(image.IsShown());
    image.DragEnter({10, 10}); // before BeginDrag: nothing
    EXPECT_FALSE(image.IsShown());
    image.BeginDrag({5, 5});
    image.DragEnter({300, 200});
    EXPECT_TRUE(image.IsShown());
    image.DragShowNolock(false);
    image.DragMove({310, 210});
    EXPECT_FALSE(image.IsShown());
    image.DragShowNolock(true);
    EXPECT_TRUE(image.IsShown());
    image.EndDrag();
    EXPECT_FALSE(image.IsShown());
}

} // namespace
