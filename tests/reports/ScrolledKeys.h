#pragma once
// A window made here that holds a scrolled area, with no key code of its own: a drop-down list, an edit and a
// button above content taller and wider than the window. Whatever scrolled a control out of view, a key that
// acts on it brings it whole into view first. The window tells of each change of its controls whether the
// control stood wholly in view as it changed. scrolled_keys_test runs the table headless, scrolled_keys_look
// with real keys, thumb and wheel, in each way a control can hold the keys.
#include "reports/generic/ReportGrid.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/TestTemplates.h"

#include <atomic>
#include <string>
#include <vector>

namespace ax::test::scrolled {

constexpr int kDialog = 61460, kList = 10, kEdit = 11, kButton = 12, kFarEnd = 13, kVerticalBar = 20,
              kHorizontalBar = 21, kBoxTimer = 1;
constexpr wchar_t kTitle[] = L"Scrolled keys", kBoxTitle[] = L"Scrolled keys box";

// A key on a control and what it does there: `chooses` the entry a drop-down list takes from its first (-1: the
// key may choose as the toolkit will), `types` the text an edit takes from an empty one, `presses` a button.
struct KeyCase {
    int control;
    int key;          // a VK_ key or a capital letter, headless
    bool shift, ctrl; // held with it
    const char* name; // as xdotool names it
    int chooses = -1;
    const wchar_t* types = nullptr;
    bool presses = false;
    bool alt = false; // held with it, opening the list's drop-down: the real window alone, as the layer hears no Alt
};

// The list holds four entries, its first chosen before each key.
inline const std::vector<KeyCase>& Keys() {
    using namespace ui;
    static const std::vector<KeyCase> keys = {
        {kList, VK_DOWN, false, false, "Down", 1},
        {kList, VK_END, false, false, "End", 3},
        {kList, VK_NEXT, false, false, "Next", 3},
        {kList, VK_UP, false, false, "Up", 0},
        {kList, VK_HOME, false, false, "Home", 0},
        {kList, VK_PRIOR, false, false, "Prior", 0},
        {kList, 'G', false, false, "g"},
        {kList, VK_DOWN, true, false, "shift+Down"},
        {kList, VK_RETURN, false, false, "Return"},
        {kList, VK_DOWN, false, false, "alt+Down", -1, nullptr, false, true},
        {kEdit, 'X', false, false, "x", -1, L"x"},
        {kEdit, VK_HOME, false, false, "Home"},
        {kEdit, VK_LEFT, false, true, "ctrl+Left"},
        {kButton, VK_SPACE, false, false, "space", -1, nullptr, true},
        {kButton, VK_RETURN, false, false, "Return", -1, nullptr, true},
    };
    return keys;
}

inline std::string ControlName(int control) {
    return control == kList ? "the drop-down list" : control == kEdit ? "the edit" : "the button";
}

class ScrolledDialog : public ui::Dialog {
public:
    ScrolledDialog() : Dialog(kDialog) {}

    static ui::DialogTemplate Layout() {
        using namespace ui;
        DialogTemplate t = ui::test::Template(200, 110);
        t.style |= WS_CAPTION | WS_SYSMENU;
        t.title = kTitle;
        t.items = {
            ui::test::Item(kList, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 80, 40),
            ui::test::Item(kEdit, kEditClass, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10, 56, 80, 12),
            ui::test::Item(kButton, kButtonClass, WS_TABSTOP, 10, 76, 60, 14, L"Press"),
            ui::test::Item(kFarEnd, kStaticClass, 0, 380, 420, 40, 10, L"The end"),
        };
        return t;
    }

    // The part of the window the scroll bars leave, on the screen.
    ui::Rect View() const {
        ui::Rect view = m_scroller.View();
        ClientToScreen(view);
        return view;
    }
    bool WhollyShown(int control) const {
        const ui::Rect view = View(), place = Shown(control);
        return place.left >= view.left && place.right <= view.right && place.top >= view.top &&
               place.bottom <= view.bottom;
    }
    // The control's place on the screen; a drop-down list's closed field alone.
    ui::Rect Shown(int control) const {
        ui::Rect place = GetDlgItem(control).GetWindowRect();
        if (control == kList) place.bottom = place.top + 25;
        return place;
    }
    // Before a key (ui thread): the list at its first entry, the edit empty, nothing heard.
    void Prepare() {
        Item<ui::ComboBox>(kList).SetCurSel(0);
        Item<ui::Edit>(kEdit).SetWindowText(L"");
        changes_ = 0;
        changedOutOfView_ = false;
    }
    // The user's changes since Prepare, and whether one came while its control was out of view.
    int Changes() const { return changes_; }
    bool ChangedOutOfView() const { return changedOutOfView_; }
    // A box shown over the window a moment later, from the ui thread's timer.
    void ShowBoxSoon() { SetTimer(kBoxTimer, 50); }
    const PageScroller& Scroller() const { return m_scroller; }
    PageScroller& Scroller() { return m_scroller; }

protected:
    bool OnInitDialog() override {
        using namespace ui;
        Dialog::OnInitDialog();
        ComboBox list = Item<ComboBox>(kList);
        for (const wchar_t* entry : {L"LEVEL", L"POWER", L"C/N", L"MER"})
            list.AddString(entry);
        m_scroller.Create(*this, kVerticalBar, kHorizontalBar, 20);
        Rect end = GetDlgItem(kFarEnd).GetWindowRect();
        ScreenToClient(end);
        m_scroller.Resize(GetClientRect().Width(), GetClientRect().Height());
        m_scroller.SetContent({0, 0, end.right + 10, end.bottom + 10});
        HandleCommand(kList, [this] { Heard(kList); }, CBN_SELCHANGE);
        HandleCommand(kEdit, [this] { Heard(kEdit); }, EN_CHANGE);
        HandleCommand(kButton, [this] { Heard(kButton); });
        return true;
    }
    void OnTimer(int id) override {
        KillTimer(id);
        ui::MessageBox(this, L"A box over the scrolled area.", kBoxTitle, ui::MB_OK);
    }
    void OnOK() override {}
    void OnCancel() override {}

private:
    void Heard(int control) {
        ++changes_;
        if (!WhollyShown(control)) changedOutOfView_ = true;
    }

    PageScroller m_scroller;
    std::atomic<int> changes_ = 0;
    std::atomic<bool> changedOutOfView_ = false;
};

} // namespace ax::test::scrolled
