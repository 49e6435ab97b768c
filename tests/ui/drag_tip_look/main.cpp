// Two file lists whose cells show their text as a tip, in a real window framed by jwm: the pointer rests on a
// row of each until its tip shows, then xdotool drags the row of the first onto the other's first row, the
// dialog holding the capture as the resource window does, and lets go there; the drag empties the first list
// and fills it with other rows, as the resource window's lists do when they go back to their first item (not
// part of the product).
//   drag_tip_look
// Exit code 0 when no tip is left shown at the drop.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "TestTemplates.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace std::chrono_literals;
using look::TipShown;
using look::WaitUntil;

namespace {

constexpr int kDialog = 61430, kFiles = 10, kTarget = 11;

class TipDialog : public Dialog {
public:
    TipDialog() : Dialog(kDialog) {}
    CFileDropListCtrl files, target;
    std::atomic<int> drops{0};

protected:
    bool OnInitDialog() override {
        SubclassDlgItem(kFiles, files);
        SubclassDlgItem(kTarget, target);
        files.InsertColumn(0, L"File", LVCFMT_LEFT, 150);
        target.InsertColumn(0, L"File", LVCFMT_LEFT, 150);
        Fill(L"CHANNEL_PLAN_");
        for (int i = 0; i < 6; ++i)
            target.InsertItem(i, L"UNIT_FILE_" + std::to_wstring(i) + L".XML");
        HandleNotify(kFiles, LVN_BEGINDRAG, [this](const Notify&) {
            SetCapture();
            Fill(L"OTHER_FOLDER_"); // back to the first item of another folder, as the drag starts
        });
        return true;
    }
    void OnLButtonUp(Point) override {
        if (GetCapture() != *this) return;
        ReleaseCapture();
        ++drops;
    }

private:
    void Fill(const std::wstring& stem) {
        files.DeleteAllItems();
        for (int i = 0; i < 6; ++i)
            files.InsertItem(i, stem + std::to_wstring(i) + L".XML");
    }
};

// The screen point amid the name of a list's row.
Point RowPoint(const ListCtrl& list, int row) {
    return look::OnUi<Point>([&] {
        Rect r;
        list.GetItemRect(row, r, LVIR_BOUNDS);
        Point p{r.left + 40, (r.top + r.bottom) / 2};
        list.ClientToScreen(p);
        return p;
    });
}

// Rests the pointer on a point of `list` until a tip shows there.
bool RestUntilTip(const ListCtrl& list, Point on) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        look::MoveTo({on.x - 30, on.y - 5});
        look::PointAt(list, on);
        if (WaitUntil(TipShown, 5s)) return true;
    }
    return false;
}

std::string Session(TipDialog& dlg) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }))
        return "the dialog did not come up";
    const std::string notRun = "; not run: the drag, and the tip at the drop";
    // Each list has named a row of its own.
    if (!RestUntilTip(dlg.target, RowPoint(dlg.target, 4)))
        return "the target's row tip never showed" + notRun;
    const Point on = RowPoint(dlg.files, 2);
    if (!RestUntilTip(dlg.files, on)) return "the row's tip never showed" + notRun;
    // The row dragged onto the other list's first row, where the drop rests: the dialog holds the capture and
    // has seen the pointer there.
    const Point drop = RowPoint(dlg.target, 0);
    const long movesBefore = ax::ui::wx::LastPointerSeen().count;
    if (!look::PressAndDrag(on, drop, 1)) return "xdotool could not drag";
    if (!look::PointerSeenSince(
            movesBefore,
            [&](const ax::ui::wx::PointerSeen& seen) {
                return seen.screen == drop && look::OnUi<bool>([&] { return GetCapture() == dlg; });
            },
            20s)) {
        look::Release(1);
        return "the drag did not begin, or the pointer was not seen at the drop; not run: the tip at the "
               "drop";
    }
    // The tip the target named before, which must not come back during the drag, comes meanwhile: its timer,
    // due by then, has run once the ui thread has taken a turn.
    std::this_thread::sleep_for(1500ms);
    look::OnUi([] {});
    if (!look::Release(1)) return "xdotool could not let go";
    if (!WaitUntil([&] { return dlg.drops > 0; }, 10s)) return "the drop did not reach the dialog";
    std::string failure;
    for (int i = 0; i < 8 && failure.empty(); ++i) {
        std::this_thread::sleep_for(300ms); // a tip that must not come comes meanwhile
        if (TipShown()) failure = "a tip is shown at the drop point after the drop";
    }
    look::Press(dlg, IDCANCEL);
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "drag_tip_look", argc, argv,
        [](const std::filesystem::path&) {
            DialogTemplate t = test::Template(300, 160);
            t.style |= WS_CAPTION | WS_SYSMENU;
            t.title = L"Drag tip";
            TemplateItem list =
                test::Item(kFiles, 0, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 120, 140);
            list.windowClass = {-1, kListViewClass};
            t.items.push_back(list);
            list.id = kTarget;
            list.x = 160;
            t.items.push_back(list);
            test::AddTemplates({{kDialog, t}});
            TipDialog dlg;
            const std::string failure = look::BesideModal(dlg, [&] { return Session(dlg); });
            return failure.empty() ? failure : failure + "\n";
        },
        "the drag's tip:", "the row's tip goes with the drag");
}
