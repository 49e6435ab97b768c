// Windows that belong to another window in the real toolkit: they outlive it and stay usable.
#include "ui/Dialog.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/toplevel.h>

using namespace ax::ui;

namespace {

enum : int { kOwner = 61500, kTied = 61501, kMinimisable = 61502 };

// Whether the toolkit shows a top-level window titled `title`.
bool ToolkitShows(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && static_cast<wxTopLevelWindow*>(w)->GetTitle() == title) return true;
    return false;
}

// The owner goes first: a dialog kept over it and one with its own taskbar entry stay on the screen, and a
// change to them reaches their windows.
TEST(WxOwnedWindows, OutliveTheirOwnerAndStayUsable) {
    DialogTemplate plain = test::Template(100, 60);
    plain.style |= WS_CAPTION | WS_SYSMENU;
    DialogTemplate minimisable = plain;
    minimisable.style |= WS_MINIMIZEBOX;
    test::AddTemplates({{kOwner, plain}, {kTied, plain}, {kMinimisable, minimisable}});

    auto owner = std::make_unique<Dialog>(kOwner);
    ASSERT_TRUE(owner->Create());
    owner->ShowWindow(SW_SHOW);
    Dialog tied(kTied, owner.get()), free(kMinimisable, owner.get());
    for (Dialog* dialog : {&tied, &free}) {
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    wx::Settle(200);
    owner.reset();
    wx::Settle(300); // the toolkit frees what was the owner's
    tied.SetWindowText(L"tied, renamed");
    free.SetWindowText(L"free, renamed");
    wx::Settle(200);
    for (const wchar_t* title : {L"tied, renamed", L"free, renamed"})
        EXPECT_TRUE(ToolkitShows(title)) << title;
    EXPECT_TRUE(tied.IsWindowVisible() && free.IsWindowVisible());
}

} // namespace
