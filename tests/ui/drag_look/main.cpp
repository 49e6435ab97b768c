// A row drag in a real window: xdotool presses a button on a row of one list, moves the pointer onto another
// list (in small steps, and in one quick move that leaves the row at once) and lets go. The dialog takes the
// capture at the list's begin-drag notice, moves the drag picture with the pointer and reads the window under
// the drop (not part of the product).
//   drag_look <folder for the PNG file>
// Exit code 0 when both buttons' drags and the quick one came through and the picture shows the dragged rows
// over the target.
#include "TestTemplates.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace ax::ui;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

enum { kSource = 10, kTarget = 11 };
constexpr Colour kRowsBackground = RGB(255, 255, 160);

// What the dialog saw of one drag.
struct Seen {
    int beginCode = 0, beginItem = -1, selected = -1;
    Point beginPoint;
    int moves = 0;
    bool shownWhileMoving = false;
    unsigned upMessage = 0;
    Point drop;
    Window dropWindow;
    bool captureAfter = true, shownAfter = true;
};

class DragDialog : public Dialog {
public:
    DragDialog() : Dialog(61400) {}
    ListCtrl source, target;
    std::mutex mutex;
    Seen seen;
    std::atomic<int> drops{0};

    Seen Take() {
        std::lock_guard lock(mutex);
        return std::exchange(seen, Seen{});
    }

protected:
    bool OnInitDialog() override {
        source.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, {10, 10, 230, 230},
                      *this, kSource);
        target.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, {280, 10, 500, 230}, *this, kTarget);
        source.SetCtlColors(kNoColour, kRowsBackground);
        for (ListCtrl* list : {&source, &target}) {
            list->InsertColumn(0, L"File", LVCFMT_LEFT, 130);
            list->InsertColumn(1, L"Size", LVCFMT_LEFT, 80);
        }
        for (int i = 0; i < 8; ++i) {
            source.InsertItem(i, L"CHANNEL_PLAN_" + std::to_wstring(i) + L".PLN");
            source.SetItemText(i, 1, std::to_wstring(1024 * (i + 1)));
        }
        for (int code : {int(LVN_BEGINDRAG), int(LVN_BEGINRDRAG)})
            HandleNotify(kSource, code, [this](const Notify& n) { OnBeginDrag(n); });
        return true;
    }
    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
        const Point p{short(LOWORD(WPARAM(lParam))), short(HIWORD(WPARAM(lParam)))};
        if (GetCapture() == *this) {
            Point screen = p;
            ClientToScreen(screen);
            if (message == WM_MOUSEMOVE) {
                image_.DragMove(screen);
                std::lock_guard lock(mutex);
                ++seen.moves;
                seen.shownWhileMoving = seen.shownWhileMoving || image_.IsShown();
            } else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
                ReleaseCapture();
                image_.EndDrag();
                std::lock_guard lock(mutex);
                seen.upMessage = message;
                seen.drop = p;
                seen.dropWindow = WindowFromPoint(screen);
                seen.captureAfter = GetCapture().IsValid();
                seen.shownAfter = image_.IsShown();
                ++drops;
            }
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    void OnBeginDrag(const Notify& n) {
        SetCapture();
        image_ = DragImage::OfSelectedRows(source);
        const Rect bounds = image_.Bounds();
        image_.BeginDrag({n.point.x - bounds.left, n.point.y - bounds.top});
        image_.DragEnter(GetCursorPos());
        std::lock_guard lock(mutex);
        seen.beginCode = n.code;
        seen.beginItem = n.item;
        seen.beginPoint = n.point;
        seen.selected = source.GetNextItem(-1, LVNI_SELECTED);
    }
    DragImage image_;
};

Point ScreenOf(const Window& w, Point client) {
    w.ClientToScreen(client);
    return client;
}

// Presses `button` on the third row of the source, once the list has seen the pointer there, drags onto the
// target (in small steps, or in one quick `sweep`) and lets go there. Every check on what the dialog saw runs;
// what went wrong, "; " between two.
std::string Drag(DragDialog& dlg, int button, bool sweep, const fs::path* png) {
    const Point press = ScreenOf(dlg.source, {60, 60}), drop = ScreenOf(dlg.target, {70, 90});
    const std::string drag = "the drag of button " + std::to_string(button) + (sweep ? " in one sweep" : "");
    dlg.drops = 0;
    dlg.Take();
    if (!look::PointAt(dlg.source, press)) return "the source list did not see the pointer; not run: " + drag;
    if (!(sweep ? look::PressAndSweep(press, drop, button, 1) : look::PressAndDrag(press, drop, button)))
        return "xdotool could not press";
    std::string failures;
    const auto fail = [&](const std::string& fault) { look::AddFault(failures, fault); };
    if (png && !look::SavePicture(dlg, *png)) fail("no picture while dragging");
    if (!look::Release(button)) return "xdotool could not let go";
    if (!WaitUntil([&] { return dlg.drops > 0; }))
        return "the release did not reach the capturing dialog; not run: the checks on " + drag;
    const Seen seen = dlg.Take();
    Point inDialog = ScreenOf(dlg.target, {70, 90});
    dlg.ScreenToClient(inDialog);
    const int expected = button == 1 ? LVN_BEGINDRAG : LVN_BEGINRDRAG;
    if (seen.beginCode != expected) fail("no begin-drag notice of button " + std::to_string(button));
    // The row the layer finds under the press is the one the toolkit pressed and selected.
    const int pressed = dlg.source.HitTest({60, 60});
    if (seen.beginItem < 0 || seen.beginItem != seen.selected || seen.beginItem != pressed)
        fail("the notice names row " + std::to_string(seen.beginItem) + ", the press was on row " +
             std::to_string(pressed));
    if (std::abs(seen.beginPoint.x - 60) > 12 || std::abs(seen.beginPoint.y - 60) > 12)
        fail("the notice's point " + std::to_string(seen.beginPoint.x) + "," + std::to_string(seen.beginPoint.y) +
             " is not where the button went down");
    if (seen.moves == 0 || !seen.shownWhileMoving) fail("the moves did not reach the dialog with the picture shown");
    if (seen.upMessage != (button == 1 ? unsigned(WM_LBUTTONUP) : unsigned(WM_RBUTTONUP))) fail("wrong release");
    if (seen.drop != inDialog)
        fail("dropped at " + std::to_string(seen.drop.x) + "," + std::to_string(seen.drop.y) + ", not " +
             std::to_string(inDialog.x) + "," + std::to_string(inDialog.y));
    if (!(seen.dropWindow == dlg.target)) fail("the window under the drop is not the target list");
    if (seen.captureAfter || seen.shownAfter) fail("the capture or the picture outlived the drop");
    return failures.empty() ? "" : drag + ": " + failures;
}

// Each drag runs whatever the one before found; what went wrong, "; " between two.
std::string Session(DragDialog& dlg, const fs::path& folder) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); })) return "the dialog did not come up";
    const fs::path png = folder / "drag_look.png";
    std::string failures;
    const auto step = [&](const std::string& failure) { look::AddFault(failures, failure); };
    fs::remove(png);
    step(Drag(dlg, 1, false, &png));
    if (fs::exists(png)) {
        // The rows' picture sits over the target list, beside the (same-coloured) source.
        const Rect rows = ax::ui::wx::PictureColourBounds(png, kRowsBackground);
        Rect target = dlg.target.GetWindowRect();
        dlg.ScreenToClient(target);
        if (rows.right <= target.left + 20) step("the drag picture is not over the target list");
    } else {
        step("not run: where the drag picture stands");
    }
    step(Drag(dlg, 3, false, nullptr));
    step(Drag(dlg, 1, true, nullptr));
    look::Press(dlg, IDCANCEL);
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "drag_look");
    if (!folder) return 2;
    if (!look::StartDisplay(argc, argv, "drag_look")) return 1;
    DialogTemplate t = test::Template(360, 170);
    t.style |= WS_CAPTION | WS_SYSMENU;
    t.title = L"Drag";
    test::AddTemplates({{61400, t}});
    std::string failure;
    {
        DragDialog dlg;
        std::thread user([&] { failure = Session(dlg, *folder); });
        dlg.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "drag_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("drag_look: %s\n", (*folder / "drag_look.png").c_str());
    return 0;
}
