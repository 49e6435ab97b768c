// A long list in a real window, each row in a colour of its own, read back from the screen's pixels (not part of
// the product):
// - the wheel (xdotool), down and up, draws every row that comes into view, and the top index is the first row
//   the screen shows;
// - after scrolling, a row pressed and dragged (xdotool) begins a drag of that row, with its picture, and the drop
//   reaches the dialog;
// - a row the program makes visible comes onto the screen: wholly, or left where it is while a part of it shows
//   when that is enough.
//   scroll_look <folder for the PNG files>
// Exit code 0 when all of it holds.
#include "TestTemplates.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using look::OnUi;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

enum { kRows = 10, kTarget = 11 };
constexpr int kRowCount = 300, kDialog = 61420;
constexpr int kWholeRows = 8; // the list shows this many rows and half of the next

Colour RowColour(int row) {
    return RGB(150 + row % 100, 255 - row / 100 * 30, 200);
}

// What the dialog saw of a drag.
struct Seen {
    int beginItem = -1;
    std::vector<int> pictured;
    bool shownWhileMoving = false;
    Window dropWindow;
};

class ListDialog : public Dialog {
public:
    ListDialog() : Dialog(kDialog) {}
    ListCtrl rows, target;
    std::mutex mutex;
    Seen seen;
    std::atomic<int> drops{0};

protected:
    bool OnInitDialog() override {
        rows.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, {10, 10, 250, 250},
                    *this, kRows);
        target.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, {300, 10, 500, 250}, *this, kTarget);
        for (ListCtrl* list : {&rows, &target}) {
            list->InsertColumn(0, L"Row", LVCFMT_LEFT, 100);
            list->InsertColumn(1, L"Text", LVCFMT_LEFT, 100);
        }
        for (int i = 0; i < kRowCount; ++i) {
            rows.InsertItem(i, L"ROW " + std::to_wstring(i));
            rows.SetItemText(i, 1, L"text");
            rows.SetCellColors(i, 0, RGB(0, 0, 0), RowColour(i));
        }
        HandleNotify(kRows, LVN_BEGINDRAG, [this](const Notify& n) {
            SetCapture();
            image_ = DragImage::OfSelectedRows(rows);
            const Rect bounds = image_.Bounds();
            image_.BeginDrag({n.point.x - bounds.left, n.point.y - bounds.top});
            image_.DragEnter(GetCursorPos());
            std::lock_guard lock(mutex);
            seen.beginItem = n.item;
            seen.pictured = image_.Rows();
        });
        return true;
    }
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
        if (GetCapture() == *this && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
            Point screen{short(LOWORD(WPARAM(lParam))), short(HIWORD(WPARAM(lParam)))};
            ClientToScreen(screen);
            std::lock_guard lock(mutex);
            if (message == WM_MOUSEMOVE) {
                image_.DragMove(screen);
                seen.shownWhileMoving = seen.shownWhileMoving || image_.IsShown();
            } else {
                ReleaseCapture();
                image_.EndDrag();
                seen.dropWindow = WindowFromPoint(screen);
                ++drops;
            }
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    DragImage image_;
};

// A rectangle of the list's client area in the dialog's client coordinates (those of its pictures).
Rect InDialog(const ListDialog& dlg, Rect r) {
    Point a{r.left, r.top}, b{r.right, r.bottom};
    dlg.rows.ClientToScreen(a);
    dlg.rows.ClientToScreen(b);
    dlg.ScreenToClient(a);
    dlg.ScreenToClient(b);
    return {a.x, a.y, b.x, b.y};
}

// What the screen shows of the list: how high each row's colour stands in its place, and which rows the toolkit
// places at least partly in the list's window.
struct Screen {
    fs::path png;
    Rect list; // the list in the picture
    int rowHeight = 0;

    int ShownHeight(const ListDialog& dlg, int row) const {
        Rect r;
        if (!dlg.rows.GetItemRect(row, r, LVIR_BOUNDS)) return 0;
        Rect place = InDialog(dlg, r);
        place = {std::max(place.left, list.left), std::max(place.top, list.top), std::min(place.right, list.right),
                 std::min(place.bottom, list.bottom)};
        if (place.bottom <= place.top) return 0;
        return ax::ui::wx::PictureColourBounds(png, RowColour(row), place).Height();
    }
    bool Anywhere(int row) const {
        return row >= 0 && ax::ui::wx::PictureColourBounds(png, RowColour(row), list).Height() > 0;
    }
};

std::optional<Screen> Picture(ListDialog& dlg, const fs::path& png) {
    if (!look::SavePicture(dlg, png)) return std::nullopt;
    Screen s{png, dlg.rows.GetWindowRect(), 0};
    dlg.ScreenToClient(s.list);
    Rect a, b;
    dlg.rows.GetItemRect(0, a, LVIR_BOUNDS);
    dlg.rows.GetItemRect(1, b, LVIR_BOUNDS);
    s.rowHeight = b.top - a.top;
    return s;
}

// The first row the toolkit places in the list's window, below the header (`bodyTop` in the list's client area).
int FirstPlacedRow(const ListDialog& dlg, int bodyTop) {
    for (int row = 0; row < kRowCount; ++row)
        if (Rect r; dlg.rows.GetItemRect(row, r, LVIR_BOUNDS) && r.bottom > bodyTop) return row;
    return -1;
}

// Every row the list places in its window, from its first down to the one below the whole rows, is drawn there;
// the top index is the first of them, the first row the screen shows.
std::string CheckRowsDrawn(ListDialog& dlg, const Screen& s, int bodyTop, const std::string& after) {
    const int first = FirstPlacedRow(dlg, bodyTop);
    for (int row = first; row < first + kWholeRows; ++row)
        if (s.ShownHeight(dlg, row) < s.rowHeight - 4)
            return "row " + std::to_string(row) + " is not drawn in its place " + after + " (first row " +
                   std::to_string(first) + ", " + s.png.filename().string() + ")";
    const int top = dlg.rows.GetTopIndex();
    if (top != first || !s.Anywhere(top) || s.Anywhere(top - 1))
        return "the top index " + std::to_string(top) + " is not the first row the screen shows (" +
               std::to_string(first) + ") " + after;
    return "";
}

// Rows asked for far below, in part and wholly, then above; the way up is tried whatever the way down found.
std::string EnsureVisible(ListDialog& dlg, const fs::path& folder, int bodyTop) {
    const std::string down = [&]() -> std::string {
        // Row 200 is asked for wholly: it shows whole, the rows above it too.
        OnUi([&] { dlg.rows.EnsureVisible(200); });
        auto s = Picture(dlg, folder / "scroll_look_ensure.png");
        if (!s) return "no picture";
        if (s->ShownHeight(dlg, 200) < s->rowHeight - 4) return "row 200, asked for, is not on the screen";
        if (auto failure = CheckRowsDrawn(dlg, *s, bodyTop, "after row 200 was asked for"); !failure.empty())
            return failure + "; not run: the row shown in part";
        const int top = dlg.rows.GetTopIndex();
        // The row below the whole rows shows in part: enough when a part is asked for, scrolled up when not.
        const int partly = top + kWholeRows, shown = s->ShownHeight(dlg, partly);
        if (shown <= 0 || shown >= s->rowHeight - 4)
            return "the list does not show row " + std::to_string(partly) + " in part (" + std::to_string(shown) +
                   " of " + std::to_string(s->rowHeight) + " pixels); not run: the row shown in part";
        OnUi([&] { dlg.rows.EnsureVisible(partly, true); });
        s = Picture(dlg, folder / "scroll_look_partly.png");
        if (!s || s->ShownHeight(dlg, partly) != shown || dlg.rows.GetTopIndex() != top)
            return "row " + std::to_string(partly) + ", shown in part, was scrolled although a part was enough";
        OnUi([&] { dlg.rows.EnsureVisible(partly, false); });
        s = Picture(dlg, folder / "scroll_look_wholly.png");
        if (!s || s->ShownHeight(dlg, partly) < s->rowHeight - 4)
            return "row " + std::to_string(partly) + ", shown in part, was not brought wholly into view";
        return "";
    }();
    // And back up: a row above the shown ones comes to the top.
    OnUi([&] { dlg.rows.EnsureVisible(20); });
    const auto s = Picture(dlg, folder / "scroll_look_up.png");
    std::string faults = down;
    look::AddFault(faults, !s || s->ShownHeight(dlg, 20) < s->rowHeight - 4
                               ? "row 20, above the shown rows, did not come into view"
                               : CheckRowsDrawn(dlg, *s, bodyTop, "after row 20 was asked for"));
    return faults;
}

// The wheel turned over the list, `notches` clicks of xdotool's `button` (4 up, 5 down).
std::string Wheel(ListDialog& dlg, const fs::path& folder, int bodyTop, int button, int notches, const char* name) {
    Point middle{100, 100};
    dlg.rows.ClientToScreen(middle);
    const int before = FirstPlacedRow(dlg, bodyTop);
    if (!look::PointAt(dlg.rows, middle))
        return "the list did not see the pointer; not run: the wheel " + std::string(name);
    if (!look::Xdotool({"click", "--repeat", std::to_string(notches), "--delay", "150", std::to_string(button)}))
        return "xdotool could not turn the wheel";
    if (!look::InputHandled(dlg.rows, middle)) return "the list did not see the pointer after the wheel";
    auto s = Picture(dlg, folder / ("scroll_look_" + std::string(name) + ".png"));
    if (!s) return "no picture";
    if (FirstPlacedRow(dlg, bodyTop) == before) return "the wheel did not scroll the list " + std::string(name);
    return CheckRowsDrawn(dlg, *s, bodyTop, "after the wheel turned " + std::string(name));
}

// A press on a row below the first page, the list scrolled, dragged onto the other list.
std::string DragAfterScrolling(ListDialog& dlg, const fs::path& folder, int bodyTop) {
    const int top = FirstPlacedRow(dlg, bodyTop), row = top + 3;
    if (top < kWholeRows) return "the list is not scrolled past its first page";
    Rect r;
    dlg.rows.GetItemRect(row, r, LVIR_BOUNDS);
    Point press{50, (r.top + r.bottom) / 2}, drop{70, 90};
    dlg.rows.ClientToScreen(press);
    dlg.target.ClientToScreen(drop);
    if (!look::PointAt(dlg.rows, press)) return "the list did not see the pointer; not run: the drag";
    if (!look::PressAndDrag(press, drop, 1)) return "xdotool could not press";
    look::SavePicture(dlg, folder / "scroll_look_drag.png");
    if (!look::Release(1)) return "xdotool could not let go";
    if (!WaitUntil([&] { return dlg.drops > 0; }, std::chrono::seconds(10)))
        return "the drop of row " + std::to_string(row) + " did not reach the dialog";
    std::lock_guard lock(dlg.mutex);
    if (dlg.seen.beginItem != row)
        return "the drag names row " + std::to_string(dlg.seen.beginItem) + ", the press was on row " +
               std::to_string(row);
    if (dlg.seen.pictured != std::vector<int>{row} || !dlg.seen.shownWhileMoving)
        return "the drag of row " + std::to_string(row) + " shows no picture of it";
    if (!(dlg.seen.dropWindow == dlg.target)) return "the window under the drop is not the target list";
    return "";
}

std::string Session(ListDialog& dlg, const fs::path& folder) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); })) return "the dialog did not come up";
    // The list is made as high as its header, the whole rows and half a row.
    int height = 0;
    const int bodyTop = OnUi<int>([&] {
        Rect first, second;
        dlg.rows.GetItemRect(0, first, LVIR_BOUNDS);
        dlg.rows.GetItemRect(1, second, LVIR_BOUNDS);
        const int rowHeight = second.top - first.top;
        const Rect client = dlg.rows.GetClientRect();
        Rect outer = dlg.rows.GetWindowRect();
        dlg.ScreenToClient(outer);
        const int frame = outer.Height() - client.Height();
        height = frame + first.top + kWholeRows * rowHeight + rowHeight / 2;
        dlg.rows.MoveWindow(outer.left, outer.top, outer.Width(), height);
        return first.top;
    });
    if (!WaitUntil([&] { return OnUi<int>([&] { return dlg.rows.GetWindowRect().Height(); }) == height; },
                   std::chrono::seconds(20)))
        return "the list could not be made " + std::to_string(height) + " pixels high";
    // Each step tells what it found, whatever the one before it found.
    std::string failures;
    const auto step = [&](const std::string& failure) { look::AddFault(failures, failure); };
    step(Wheel(dlg, folder, bodyTop, 5, 5, "down"));
    step(Wheel(dlg, folder, bodyTop, 4, 2, "up"));
    step(DragAfterScrolling(dlg, folder, bodyTop));
    step(EnsureVisible(dlg, folder, bodyTop));
    look::Press(dlg, IDCANCEL);
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "scroll_look");
    if (!folder) return 2;
    if (!look::StartDisplay(argc, argv, "scroll_look")) return 1;
    DialogTemplate t = test::Template(360, 200);
    t.style |= WS_CAPTION | WS_SYSMENU;
    t.title = L"Lists";
    test::AddTemplates({{kDialog, t}});
    std::string failure;
    {
        ListDialog dlg;
        std::thread user([&] { failure = Session(dlg, *folder); });
        dlg.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "scroll_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("scroll_look: %s\n", folder->c_str());
    return 0;
}
