// The tool tip of a list in the real window, the pointer moved by xdotool: a list keeps its own tip wherever
// no cell gives one and whatever its cells become; a cell's tip goes with the cell's text.
#include "look/Native.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/WindowManager.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <functional>
#include <gtest/gtest.h>
#include <wx/listctrl.h>

using namespace ax::ui;

namespace {

enum { kChannels = 10, kFiles = 11 };
constexpr int kDialog = 61420;

class ListsDialog : public Dialog {
public:
    ListsDialog() : Dialog(kDialog) {}
    ListCtrl channels;       // no tips of its cells, as the certificate grid
    CFileDropListCtrl files; // each cell's text as its tip

protected:
    bool OnInitDialog() override {
        SubclassDlgItem(kChannels, channels);
        SubclassDlgItem(kFiles, files);
        channels.InsertColumn(0, L"Channel", LVCFMT_LEFT, 120);
        files.InsertColumn(0, L"File", LVCFMT_LEFT, 120);
        for (int i = 0; i < 2; ++i) {
            channels.InsertItem(i, L"Channel " + std::to_wstring(21 + i));
            files.InsertItem(i, i == 0 ? L"alpha.dl" : L"beta.dl");
        }
        channels.SetTipText(L"Drag a channel onto a column");
        files.SetTipText(L"Drop files here");
        return true;
    }
};


// Points at the middle of a row's first cell, or below the last row for row -1: the pointer comes from the
// list's left in a few moves, as a hand brings it (a tip that changes as the pointer enters shows at its next
// move), the toolkit running meanwhile.
void PointAt(const ListCtrl& list, int row) {
    Rect place;
    list.GetItemRect(row < 0 ? list.GetItemCount() - 1 : row, place, LVIR_BOUNDS);
    Point at{place.left + 20, row < 0 ? place.bottom + 30 : (place.top + place.bottom) / 2};
    list.ClientToScreen(at);
    for (int x : {at.x - 40, at.x - 3, at.x}) {
        look::MoveTo({x, at.y});
        wx::Settle(100);
    }
}

// Lets the toolkit run until `done` holds, at most five seconds; whether it held.
bool SettleUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until)
        wx::Settle(50);
    return done();
}

// The native tip once it reads `want`, or what it read last.
std::wstring TipOnceItReads(wxListCtrl* native, const std::wstring& want) {
    std::wstring seen;
    SettleUntil([&] { return (seen = native->GetToolTipText().ToStdWstring()) == want; });
    return seen;
}

void AddListsTemplate() {
    using test::Item;
    DialogTemplate t = test::Template(300, 120);
    t.title = L"Lists";
    for (int id : {kChannels, kFiles}) {
        TemplateItem list = Item(id, 0, LVS_REPORT, id == kChannels ? 10 : 150, 10, 130, 100);
        list.windowClass = {-1, kListViewClass};
        t.items.push_back(list);
    }
    test::AddTemplates({{kDialog, t}});
}

TEST(WxListTips, AListKeepsItsTipAndOnlyAStaleCellTipGoes) {
    AddListsTemplate();
    ListsDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    wx::Settle(300);
    wxListCtrl* channels = look::NativeAt<wxListCtrl>(dlg.channels);
    wxListCtrl* files = look::NativeAt<wxListCtrl>(dlg.files);
    ASSERT_TRUE(channels && files && channels != files);
    struct Step {
        const char* what;
        std::function<void()> act;
        wxListCtrl* list;
        std::wstring tip;
        bool pointed = false; // the pointer came to rest on the list: the tip's window comes up
    };
    const std::wstring channelsTip = L"Drag a channel onto a column", filesTip = L"Drop files here";
    const Step steps[] = {
        {"pointer on a row of a list without cell tips", [&] { PointAt(dlg.channels, 0); }, channels,
         channelsTip, true},
        {"its cells change under the pointer", [&] { dlg.channels.SetItemText(0, 0, L"Channel 40"); },
         channels, channelsTip},
        {"all its rows go and come back",
         [&] {
             dlg.channels.DeleteAllItems();
             dlg.channels.InsertItem(0, L"Channel 60");
         },
         channels, channelsTip},
        {"pointer on a cell that gives its text", [&] { PointAt(dlg.files, 0); }, files, L"alpha.dl", true},
        {"another cell changes", [&] { dlg.files.SetItemText(1, 0, L"gamma.dl"); }, files, L"alpha.dl"},
        {"the pointed cell's text goes", [&] { dlg.files.SetItemText(0, 0, L"delta.dl"); }, files, filesTip},
        {"pointer on the next row", [&] { PointAt(dlg.files, 1); }, files, L"gamma.dl"},
        {"pointer below the last row", [&] { PointAt(dlg.files, -1); }, files, filesTip},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(TipOnceItReads(step.list, step.tip), step.tip);
        if (step.pointed) {
            EXPECT_TRUE(SettleUntil(look::TipShown)) << "no tip window came up";
        }
    }
    dlg.DestroyWindow();
}

// The list scrolled down with the wheel, a cell's tip names the cell under the pointer, on every row in view,
// and comes up where the pointer is, not where the tip of another row came up.
TEST(WxListTips, AfterScrollingATipNamesTheRowUnderThePointer) {
    AddListsTemplate();
    ListsDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.files.DeleteAllItems();
    for (int i = 0; i < 40; ++i)
        dlg.files.InsertItem(i, L"file " + std::to_wstring(i) + L".dl");
    dlg.ShowWindow(SW_SHOW);
    wx::Settle(300);
    wxListCtrl* files = look::NativeAt<wxListCtrl>(dlg.files);
    ASSERT_TRUE(files);
    Point middle{40, 40};
    dlg.files.ClientToScreen(middle);
    look::MoveTo(middle);
    look::Xdotool({"click", "--repeat", "4", "5"});
    ASSERT_TRUE(SettleUntil([&] { return files->GetTopItem() >= 10; })) << "the wheel did not scroll the list";
    const int top = int(files->GetTopItem());
    for (int row : {top + 1, top + 6}) {
        SCOPED_TRACE("row " + std::to_string(row));
        PointAt(dlg.files, row);
        const std::wstring text = L"file " + std::to_wstring(row) + L".dl";
        EXPECT_EQ(TipOnceItReads(files, text), text);
        ASSERT_TRUE(SettleUntil([] { return look::TipShown(); })) << "no tip window came up";
        Rect place;
        dlg.files.GetItemRect(row, place, LVIR_BOUNDS);
        dlg.files.ClientToScreen(place);
        const look::XPlace tip = look::PlaceOf(look::ShownWindowOfType("TOOLTIP"));
        EXPECT_LT(std::abs(tip.y - place.bottom), 2 * place.Height())
            << "the tip stands at " << tip.y << ", the row at " << place.top << ".." << place.bottom;
    }
    dlg.DestroyWindow();
}

} // namespace
