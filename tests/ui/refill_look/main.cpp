// A list emptied and filled again starts at its top (not part of the product): a list of 5,000 rows is taken
// to its last row with a click and End, then emptied and given 100 new rows as the CSV viewer opens a smaller
// file; the toolkit shows the first new row at the list's top, nothing selected, and a click there (xdotool)
// selects it.
//   refill_look
// Exit code 0 when all of it holds.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace ax::ui;
using look::WaitUntil;
using look::Xdotool;
using namespace std::chrono_literals;

namespace {

enum { kRows = 10 };
constexpr int kDialog = 61420, kLong = 5000, kShort = 100;

void Fill(ListCtrl& list, int rows, const std::wstring& name) {
    list.SetRedraw(false);
    list.DeleteAllItems();
    for (int i = 0; i < rows; ++i)
        list.InsertItem(i, name + L" " + std::to_wstring(i));
    list.SetRedraw(true);
}

class RefillDialog : public Dialog {
public:
    RefillDialog() : Dialog(kDialog) {}

protected:
    bool OnInitDialog() override {
        ListCtrl rows = Item<ListCtrl>(kRows);
        rows.InsertColumn(0, L"Channel", LVCFMT_LEFT, 150);
        Fill(rows, kLong, L"old");
        return true;
    }
};

// The only selected row, -1 for none, -2 for several.
int SelectedRow(const ListCtrl& list) {
    const int count = list.GetSelectedCount();
    return count == 0 ? -1 : count > 1 ? -2 : list.GetNextItem(-1, LVNI_SELECTED);
}

// A click a few pixels into the list's rows, at its top, once the list has seen the pointer there.
bool ClickTop(const ListCtrl& list) {
    Point at{30, 8};
    list.ClientToScreen(at);
    return look::SingleClickOn(list, at);
}

// Every check runs that the steps before it left meaningful; what went wrong, "; " between two.
std::string Session(RefillDialog& dlg) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); })) return "the dialog did not come up";
    ListCtrl list = dlg.Item<ListCtrl>(kRows);
    const std::string refilled = "the refilled list's selection, its first row's place and a click at its top";
    if (!ClickTop(list) || !WaitUntil([&] { return SelectedRow(list) == 0; }, 10s))
        return "a click at the top did not select the first row; not run: End, " + refilled;
    if (!Xdotool({"key", "End"}) || !WaitUntil([&] { return SelectedRow(list) == kLong - 1; }, 10s))
        return "End did not select the last row; not run: " + refilled;
    Rect last;
    if (!WaitUntil([&] { return list.GetItemRect(kLong - 1, last, LVIR_BOUNDS) && last.top > 0; }, 10s))
        return "End did not bring the last row into view; not run: " + refilled;
    look::OnUi([&] { Fill(list, kShort, L"new"); });
    std::string failures;
    const auto fail = [&](const std::string& fault) { look::AddFault(failures, fault); };
    Rect first;
    const auto atTop = [&] {
        return list.GetItemRect(0, first, LVIR_BOUNDS) && first.top >= 0 && first.top <= first.Height();
    };
    if (!WaitUntil(atTop, 10s))
        fail("the refilled list shows its first row at " + std::to_string(first.top) + ", not at its top");
    std::this_thread::sleep_for(500ms); // a selection that must not come comes meanwhile
    if (SelectedRow(list) != -1) {
        fail("the new rows came selected");
        look::OnUi([&] { list.SetItemState(-1, 0, LVIS_SELECTED); }); // the click below selects from none
    }
    if (!ClickTop(list) || !WaitUntil([&] { return SelectedRow(list) >= 0; }, 10s))
        fail("a click at the top of the refilled list selected nothing");
    else if (SelectedRow(list) != 0)
        fail("a click at the top of the refilled list selected row " + std::to_string(SelectedRow(list)));
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    if (!look::StartDisplay(argc, argv, "refill_look")) return 1;
    using test::Item;
    DialogTemplate t = test::Template(200, 170);
    t.style |= WS_CAPTION | WS_SYSMENU;
    t.title = L"Refill";
    TemplateItem rows = Item(kRows, 0, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 10, 10, 160, 150);
    rows.windowClass = {-1, kListViewClass};
    t.items = {rows};
    test::AddTemplates({{kDialog, t}});
    std::string failure;
    {
        RefillDialog dlg;
        std::thread user([&] {
            failure = Session(dlg);
            look::Press(dlg, IDCANCEL);
        });
        dlg.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "refill_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("refill_look: a refilled list starts at its top\n");
    return 0;
}
