// A user's pointer on a list and a flat button in a real window (not part of the product):
// - a list that allows several rows: a plain click selects the clicked row alone, Ctrl-click toggles a row,
//   Shift-click extends from the last clicked row, Shift and the arrow keys from the focused row;
// - the flat button's tool tip goes when the button is pressed, when the pointer leaves it and when another
//   window comes up (the tip windows read from the X server);
// - keys typed and text pasted into a single-line and a multi-line edit that hold five characters: the first
//   characters that fit stay, the rest are refused, and the caret stays where the user put it; a longer text
//   the program puts in shows whole, refuses more and can be shortened.
//   input_look
// Exit code 0 when all of it holds.
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Text.h"
#include "TestTemplates.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using look::TipShown;
using look::WaitUntil;
using look::Xdotool;
using namespace std::chrono_literals;

namespace {

enum { kRows = 10, kDetect = 11, kLine = 12, kLines = 13 };
constexpr int kLimit = 5;
constexpr int kDialog = 61410, kSecond = 61411;
constexpr unsigned kOpenSecond = WM_USER + 7;

// The window that comes up over the first: opened modally by the button's click or by a posted message.
class SecondDialog : public Dialog {
public:
    SecondDialog(Window* owner, Window& shown) : Dialog(kSecond, owner), shown_(shown) {}

protected:
    bool OnInitDialog() override {
        shown_ = *this;
        return true;
    }

private:
    Window& shown_;
};

class InputDialog : public Dialog {
public:
    InputDialog() : Dialog(kDialog) {}
    CXPButton detect;
    std::atomic<bool> secondShown{false};
    Window second;

protected:
    bool OnInitDialog() override {
        ListCtrl rows = Item<ListCtrl>(kRows);
        rows.InsertColumn(0, L"Channel", LVCFMT_LEFT, 150);
        for (int i = 0; i < 8; ++i)
            rows.InsertItem(i, L"Channel " + std::to_wstring(i));
        for (int id : {kLine, kLines})
            Item<Edit>(id).LimitText(kLimit);
        SubclassDlgItem(kDetect, detect);
        GetDlgItem(kDetect).SetTipText(L"Detects the connected equipment");
        HandleCommand(kDetect, [this] { OpenSecond(); });
        HandleMessage(kOpenSecond, [this](WPARAM, LPARAM) {
            OpenSecond();
            return 0;
        });
        return true;
    }

private:
    void OpenSecond() {
        SecondDialog dlg(this, second);
        secondShown = true;
        dlg.DoModal();
        secondShown = false;
    }
};

// The row selection the list reports.
std::set<int> Selected(const ListCtrl& list) {
    std::set<int> rows;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        rows.insert(i);
    return rows;
}

std::string Describe(const std::set<int>& rows) {
    std::string text = "{";
    for (int r : rows)
        text += (text.size() > 1 ? "," : "") + std::to_string(r);
    return text + "}";
}

// One click on `row` with the keys `modifier` ("", "ctrl", "shift") held, once the list has seen the pointer
// there; never the second half of a double click.
bool ClickRow(const ListCtrl& list, int row, const std::string& modifier) {
    Rect place;
    if (!list.GetItemRect(row, place, LVIR_BOUNDS)) return false;
    Point at{place.left + 30, (place.top + place.bottom) / 2};
    list.ClientToScreen(at);
    return look::SingleClickOn(list, at, modifier);
}

// Keys pressed one after the other (xdotool's names, separated by blanks).
bool PressKeys(const std::string& keys) {
    std::vector<std::string> args = {"key"};
    for (std::size_t from = 0; from < keys.size();) {
        const std::size_t blank = std::min(keys.find(' ', from), keys.size());
        args.push_back(keys.substr(from, blank - from));
        from = blank + 1;
    }
    return Xdotool(args);
}

std::string ClickTable(InputDialog& dlg) {
    const ListCtrl list = dlg.Item<ListCtrl>(kRows);
    struct Step {
        int row; // -1: the keys `modifier` are pressed on the list instead
        const char* modifier;
        std::set<int> after;
    };
    const Step table[] = {
        {1, "", {1}},           {3, "", {3}},                // a plain click selects the row alone
        {5, "ctrl", {3, 5}},    {3, "ctrl", {5}},            // Ctrl-click toggles one row
        {2, "", {2}},           {5, "shift", {2, 3, 4, 5}},  // Shift-click extends from the last clicked row
        {4, "", {4}},                                        // a plain click on a selected row keeps it alone
        {-1, "shift+Down shift+Down", {4, 5, 6}},            // Shift and the arrows extend from the focused row
    };
    // Each step goes on from the selection the step before left.
    for (const Step& step : table) {
        const std::string what = step.row < 0 ? std::string(step.modifier)
                                              : std::string(*step.modifier ? step.modifier : "plain") +
                                                    "-click on row " + std::to_string(step.row);
        const std::string notRun = &step == std::end(table) - 1 ? "" : "; not run: the list's steps after it";
        const bool done = step.row >= 0 ? ClickRow(list, step.row, step.modifier) : PressKeys(step.modifier);
        if (!done) return "xdotool could not make the " + what + ", or the list did not see the pointer" + notRun;
        std::set<int> seen;
        WaitUntil([&] { return (seen = Selected(list)) == step.after; }, 10s);
        if (seen != step.after) return what + " left " + Describe(seen) + ", not " + Describe(step.after) + notRun;
    }
    return "";
}

// Rests the pointer on the button until its tip shows.
bool HoverUntilTip(const Window& button) {
    Point centre{button.GetClientRect().Width() / 2, button.GetClientRect().Height() / 2};
    button.ClientToScreen(centre);
    for (int attempt = 0; attempt < 3; ++attempt) {
        look::MoveTo({centre.x - 40, centre.y - 40});
        look::PointAt(button, centre);
        if (WaitUntil(TipShown, 5s)) return true;
    }
    return false;
}

// The tip stays away for a while, the pointer still moving on the window.
bool TipStaysAway(const Window& button) {
    Point centre{button.GetClientRect().Width() / 2, button.GetClientRect().Height() / 2};
    button.ClientToScreen(centre);
    if (!WaitUntil([] { return !TipShown(); }, 3s)) return false;
    for (int i = 0; i < 6; ++i) {
        look::MoveTo({centre.x + (i % 2), centre.y + 1});
        std::this_thread::sleep_for(300ms); // a tip that must not come comes meanwhile
        if (TipShown()) return false;
    }
    return true;
}

void CloseSecond(InputDialog& dlg) {
    if (dlg.secondShown) look::Press(dlg.second, IDCANCEL);
    WaitUntil([&] { return !dlg.secondShown.load(); }, 10s);
}

// Each way the tip goes is tried, whatever the one before found; what went wrong, "; " between two.
std::string Tips(InputDialog& dlg) {
    const Window button = dlg.GetDlgItem(kDetect);
    std::string failures;
    const auto fail = [&](const std::string& fault) { look::AddFault(failures, fault); };
    // Pressed: the tip goes at once, and stays away while the click's window is up.
    if (!HoverUntilTip(button)) {
        fail("the button's tip never showed; not run: the tip at a press");
    } else if (!Xdotool({"mousedown", "1"})) {
        fail("xdotool could not press");
    } else {
        if (!WaitUntil([] { return !TipShown(); }, 10s)) fail("the tip stayed while the button was pressed");
        Xdotool({"mouseup", "1"});
        if (!WaitUntil([&] { return dlg.secondShown && dlg.second.IsWindowVisible(); }, 10s))
            fail("the click did not open the second window");
        else if (!TipStaysAway(button))
            fail("the tip came back over the window the click opened");
        CloseSecond(dlg);
    }

    // The pointer leaves: the tip goes.
    if (!HoverUntilTip(button)) {
        fail("the button's tip did not show again; not run: the tip as the pointer leaves");
    } else {
        Point away{10, 10};
        dlg.ClientToScreen(away);
        look::MoveTo(away);
        if (!WaitUntil([] { return !TipShown(); }, 10s)) fail("the tip stayed after the pointer left the button");
    }

    // Another window comes up while the tip shows: the tip goes.
    if (!HoverUntilTip(button)) {
        fail("the button's tip did not show a third time; not run: the tip as another window comes up");
    } else {
        dlg.PostMessage(kOpenSecond);
        if (!WaitUntil([&] { return dlg.secondShown && dlg.second.IsWindowVisible(); }, 10s))
            fail("the second window did not come up");
        else if (!TipStaysAway(button))
            fail("the tip stayed over the window that came up");
        CloseSecond(dlg);
    }
    return failures;
}

// Keys typed into each edit with a limit, and what it holds after each step.
std::string TypeIntoLimitedEdits(InputDialog& dlg) {
    struct Step {
        std::vector<std::string> keys;
        std::wstring after;
        const wchar_t* programSets = nullptr; // the text the program puts in before the keys
    };
    const Step steps[] = {
        {{"type", "--delay", "40", "abcdefgh"}, L"abcde"}, // the first five stay
        {{"key", "BackSpace", "BackSpace"}, L"abc"},
        {{"key", "Home"}, L"abc"},
        {{"type", "--delay", "40", "XYZ"}, L"XYabc"}, // typed in front, as far as the limit
        {{"key", "BackSpace"}, L"Xabc"},              // the caret stood after the Y
        {{"key", "ctrl+v"}, L"X1abc"},                // of a paste, what fits
        {{"key", "ctrl+a", "ctrl+v"}, L"12345"},      // over the whole text
        // The program's longer text is shown whole and takes no more keys, but is shortened at its end.
        {{"key", "End", "x"}, L"1234567", L"1234567"},
        {{"key", "BackSpace"}, L"123456"},
        {{"key", "Home", "Delete"}, L"23456"}, // Delete reaches the edit, past the dialog's keys
    };
    look::OnUi([] { SetClipboardText(L"12345678"); });
    if (!look::FocusWindow("Input")) return "the dialog cannot be focused; not run: the edits with a limit";
    // Each edit is tried whatever the other found; its steps go on from the text the step before left.
    std::string failures;
    for (int id : {kLine, kLines}) {
        const Window edit = dlg.GetDlgItem(id);
        const std::string name = id == kLine ? "single-line" : "multi-line";
        const std::string fault = [&]() -> std::string {
            Point centre{edit.GetClientRect().Width() / 2, edit.GetClientRect().Height() / 2};
            edit.ClientToScreen(centre);
            if (!look::SingleClickOn(edit, centre) || !WaitUntil([&] { return edit.HasFocus(); }, 10s))
                return "the " + name + " edit took no keys at a click; not run: the keys typed into it";
            for (const Step& step : steps) {
                // The program's text comes before a limit as well as after one.
                if (step.programSets)
                    look::OnUi([&] {
                        Edit field = dlg.Item<Edit>(id);
                        field.SetWindowText(step.programSets);
                        field.LimitText(kLimit);
                    });
                if (!Xdotool(step.keys)) return "xdotool could not type";
                std::wstring seen;
                WaitUntil([&] { return (seen = edit.GetWindowText()) == step.after; }, 10s);
                if (seen != step.after)
                    return "the " + name + " edit holds \"" + ax::WideToUtf8(seen) + "\", not \"" +
                           ax::WideToUtf8(step.after) + "\"" +
                           (&step == std::end(steps) - 1 ? "" : "; not run: the later steps in it");
            }
            return "";
        }();
        look::AddFault(failures, fault);
    }
    return failures;
}

std::string Session(InputDialog& dlg) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); })) return "the dialog did not come up";
    // Each part runs whatever the one before found.
    std::string failures;
    for (const std::string& failure : {ClickTable(dlg), Tips(dlg), TypeIntoLimitedEdits(dlg)})
        look::AddFault(failures, failure);
    look::Press(dlg, IDCANCEL);
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    if (!look::StartDisplay(argc, argv, "input_look")) return 1;
    using test::Item;
    DialogTemplate first = test::Template(260, 170);
    first.style |= WS_CAPTION | WS_SYSMENU;
    first.title = L"Input";
    TemplateItem rows = Item(kRows, 0, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 10, 10, 120, 150);
    rows.windowClass = {-1, kListViewClass};
    first.items = {rows, Item(kDetect, kButtonClass, BS_OWNERDRAW, 160, 20, 80, 20, L"Detect"),
                   Item(kLine, kEditClass, WS_TABSTOP | ES_AUTOHSCROLL, 140, 60, 100, 14),
                   Item(kLines, kEditClass, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 140, 84, 100, 40)};
    DialogTemplate second = test::Template(200, 80);
    second.style |= WS_CAPTION | WS_SYSMENU;
    second.title = L"TCP/IP";
    test::AddTemplates({{kDialog, first}, {kSecond, second}});
    std::string failure;
    {
        InputDialog dlg;
        std::thread user([&] { failure = Session(dlg); });
        dlg.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "input_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("input_look: list clicks, tool tips and edits with a limit hold\n");
    return 0;
}
