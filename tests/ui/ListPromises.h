#pragma once
// What a list view promises its page, written once as a table and kept by every backend: ListPromisesTest
// runs the rows headless, list_look with real keys and pointer in a real window, so the two cannot drift
// apart. A row names the list (each with a page of a kind the program has), its rows' state before, what the
// user or the program does, and what the page hears and sees after. A new promise is a new row; a new kind of
// step is one more case in each runner's Do.
#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace ax::ui::test::promises {

constexpr int kDialog = 61420;
constexpr int kRowCount = 8;
constexpr int kSeveralRowCount = 12;
constexpr int kLongRowCount = 60;

// The lists, each with its page's own way with it. All but kLong show all their rows at once.
enum : int {
    kLeftAlone = 10,  // the page reads no key: the list moves by the keys itself (one row selected at a time)
    kSelfMoving = 11, // the page moves the selection at Up and Down itself, as the plan editor's lists do
    kTicking = 12,    // check boxes, and a click on a row's name ticks it, as the data logger's PC file list
    kLong = 13,       // as kTicking, with many pages of rows
    kSeveral = 14,    // several rows may be selected; the page reads no key
    kPairing = 15,    // several rows; a row of an even number selected, the page selects the row after it too
};

inline int RowCount(int list) {
    return list == kLong ? kLongRowCount : list == kSeveral ? kSeveralRowCount : kRowCount;
}

// Where a drag lets go: the dialog's client point left of the lists.
constexpr Point kDropPoint{4, 40};

// One thing the user or the program does.
struct Step {
    enum Kind { Key, ClickName, Program, Wheel, Drag } kind;
    int key = 0;                                 // Key: a VK_ key, or a capital letter; Wheel: notches down
    int row = -1;                                // ClickName, Drag: pressed on the row's name
    std::function<void(ListCtrl&)> program = {}; // Program: run on the ui thread
    bool shift = false, ctrl = false;            // Key: held down with it
};
inline Step Press(int key) {
    return {Step::Key, key};
}
inline Step ShiftPress(int key) {
    return {Step::Key, key, -1, {}, true, false};
}
inline Step CtrlPress(int key) {
    return {Step::Key, key, -1, {}, false, true};
}
inline Step ClickName(int row) {
    return {Step::ClickName, 0, row};
}
inline Step Program(std::function<void(ListCtrl&)> change) {
    return {Step::Program, 0, -1, std::move(change)};
}
inline Step Wheel(int notchesDown) {
    return {Step::Wheel, notchesDown};
}
// Pressed on the row's name, moved past the drag distance out of the lists, released.
inline Step Drag(int row) {
    return {Step::Drag, 0, row};
}
inline Step Show(int row, bool partialOK = false) {
    return Program([row, partialOK](ListCtrl& l) { l.EnsureVisible(row, partialOK); });
}

struct Promise {
    const char* what;
    int list;
    int selected = -1;       // the row selected and focused before (-1: none)
    std::vector<int> ticked; // the rows ticked before
    std::vector<Step> steps;
    std::vector<std::string> heard; // the page's notices, as Told() writes them
    std::vector<int> selectedAfter;
    // What else the list shows after (its top row, what lies under a point): a fault, or empty. Run on the ui
    // thread.
    std::function<std::string(const ListCtrl&)> shows = {};
};

// The notices the table writes down, for every list.
inline constexpr int kHeard[] = {int(LVN_KEYDOWN), int(LVN_ITEMCHANGED), int(LVN_BEGINDRAG)};

// A notice as the table writes it: "key 40" (LVN_KEYDOWN), "changed 2 0x1003>0x2003" (LVN_ITEMCHANGED: row,
// old and new state, a check as state image 1 or 2 in 0x1000s), "drag 3" (LVN_BEGINDRAG),
// "notice -2 row 3" for another.
inline std::string Told(const Notify& n) {
    char text[64];
    if (n.code == int(LVN_KEYDOWN))
        std::snprintf(text, sizeof text, "key %d", n.key);
    else if (n.code == int(LVN_ITEMCHANGED))
        std::snprintf(text, sizeof text, "changed %d 0x%x>0x%x", n.item, n.oldState, n.newState);
    else if (n.code == int(LVN_BEGINDRAG))
        std::snprintf(text, sizeof text, "drag %d", n.item);
    else
        std::snprintf(text, sizeof text, "notice %d row %d", n.code, n.item);
    return text;
}

// Where the list says its rows are shown, it shows them: the rows it tells as shown (GetTopIndex and
// GetCountPerPage) lie within its client area, the point amid each one's rectangle hits that row, and `row`
// is one of them (when given). A fault, or empty.
inline std::string RowsShownAsTold(const ListCtrl& l, int row = -1) {
    const int top = l.GetTopIndex(), page = l.GetCountPerPage();
    const std::string told = "rows " + std::to_string(top) + ".." + std::to_string(top + page - 1);
    if (page <= 0) return "no row shown";
    if (row >= 0 && (row < top || row >= top + page))
        return "row " + std::to_string(row) + " not in the " + told;
    const Rect client = l.GetClientRect();
    for (int shown = top; shown < top + page; ++shown) {
        Rect r;
        if (!l.GetItemRect(shown, r, LVIR_BOUNDS)) return "no rectangle of row " + std::to_string(shown);
        if (r.top < client.top || r.bottom > client.bottom)
            return "row " + std::to_string(shown) + " of the " + told + " lies outside the list";
        if (const int hit = l.HitTest({(r.left + r.right) / 2, (r.top + r.bottom) / 2}); hit != shown)
            return "the middle of row " + std::to_string(shown) + " hits row " + std::to_string(hit);
    }
    return "";
}

inline const std::vector<Promise>& Table() {
    constexpr int kUp = VK_UP, kDown = VK_DOWN, kPageUp = VK_PRIOR, kPageDown = VK_NEXT;
    constexpr unsigned kMarks = LVIS_SELECTED | LVIS_FOCUSED;
    // clang-format off
    static const std::vector<Promise> table = {
        // Keys reach the page as the list's key notice; the highlighted row is the one the page acts on.
        {"Down on a list whose page reads no key", kLeftAlone, 1, {}, {Press(kDown)},
         {"key 40", "changed 1 0x3>0x0", "changed 2 0x0>0x3"}, {2}},
        {"Up on a list whose page reads no key", kLeftAlone, 1, {}, {Press(kUp)},
         {"key 38", "changed 0 0x0>0x3", "changed 1 0x3>0x0"}, {0}},
        {"End, then Home", kLeftAlone, 2, {}, {Press(VK_END), Press(VK_HOME)},
         {"key 35", "changed 2 0x3>0x0", "changed 7 0x0>0x3", "key 36", "changed 0 0x0>0x3", "changed 7 0x3>0x0"},
         {0}},
        {"Down on the last row stays there", kLeftAlone, kRowCount - 1, {}, {Press(kDown)}, {"key 40"},
         {kRowCount - 1}},
        {"Down on a list whose page moves the selection: it moves once", kSelfMoving, 1, {}, {Press(kDown)},
         {"key 40", "changed 1 0x3>0x0", "changed 2 0x0>0x3"}, {2}},
        {"Down twice and Up on a list whose page moves the selection", kSelfMoving, 1, {},
         {Press(kDown), Press(kDown), Press(kUp)},
         {"key 40", "changed 1 0x3>0x0", "changed 2 0x0>0x3", "key 40", "changed 2 0x3>0x0", "changed 3 0x0>0x3",
          "key 38", "changed 3 0x3>0x0", "changed 2 0x0>0x3"},
         {2}},
        {"Page Down on a list whose page moves the selection at Up and Down alone", kSelfMoving, 1, {},
         {Press(kPageDown)}, {"key 34", "changed 1 0x3>0x0", "changed 7 0x0>0x3"}, {7}},
        // Every key reaches the page; the list answers the page keys, Space and the modifiers as the system's
        // list does, from the row focused last, whoever focused it, and Shift selects from the selection mark.
        {"Page Down: the last row shown", kLeftAlone, 1, {}, {Press(kPageDown)},
         {"key 34", "changed 1 0x3>0x0", "changed 7 0x0>0x3"}, {7}},
        {"Page Up: the first row shown", kLeftAlone, 6, {}, {Press(kPageUp)},
         {"key 33", "changed 0 0x0>0x3", "changed 6 0x3>0x0"}, {0}},
        {"A letter reaches the page; no row begins with it", kLeftAlone, 2, {}, {Press('X')}, {"key 88"}, {2}},
        {"A letter goes to the next row that begins with it", kLeftAlone, 2, {}, {Press('R')},
         {"key 82", "changed 2 0x3>0x0", "changed 3 0x0>0x3"}, {3}},
        {"A letter on the last row goes round to the first that begins with it", kLeftAlone, kRowCount - 1, {},
         {Press('R')}, {"key 82", "changed 0 0x0>0x3", "changed 7 0x3>0x0"}, {0}},
        {"End with no row selected or focused: the last row", kLeftAlone, -1, {}, {Press(VK_END)},
         {"key 35", "changed 7 0x0>0x3"}, {7}},
        {"Page Down with no row selected or focused: the last row shown", kLeftAlone, -1, {}, {Press(kPageDown)},
         {"key 34", "changed 7 0x0>0x3"}, {7}},
        {"A click on row 3 of a single-selection list, then Down", kLeftAlone, -1, {}, {ClickName(3), Press(kDown)},
         {"changed 3 0x0>0x3", "key 40", "changed 3 0x3>0x0", "changed 4 0x0>0x3"}, {4}},
        {"Shift+Down on a list of one row selected selects the next row alone", kLeftAlone, 2, {},
         {ShiftPress(kDown)}, {"key 40", "changed 2 0x3>0x0", "changed 3 0x0>0x3"}, {3}},
        {"After the program focused row 5, Page Down selects the last row shown alone", kSeveral, 5, {},
         {Press(kPageDown)}, {"key 34", "changed 5 0x3>0x0", "changed 11 0x0>0x3"}, {11}},
        {"After the program focused row 5, Shift+Down selects rows 5 and 6", kSeveral, 5, {}, {ShiftPress(kDown)},
         {"key 40", "changed 5 0x3>0x2", "changed 6 0x0>0x3"}, {5, 6}},
        {"A click on row 3, Down, Shift+Down twice: rows 4 to 6", kSeveral, -1, {},
         {ClickName(3), Press(kDown), ShiftPress(kDown), ShiftPress(kDown)},
         {"changed 3 0x0>0x3", "key 40", "changed 3 0x3>0x0", "changed 4 0x0>0x3", "key 40", "changed 4 0x3>0x2",
          "changed 5 0x0>0x3", "key 40", "changed 5 0x3>0x2", "changed 6 0x0>0x3"},
         {4, 5, 6}},
        {"A click on row 3, End, Shift+Up: the last two rows", kSeveral, -1, {},
         {ClickName(3), Press(VK_END), ShiftPress(kUp)},
         {"changed 3 0x0>0x3", "key 35", "changed 3 0x3>0x0", "changed 11 0x0>0x3", "key 38",
          "changed 10 0x0>0x3", "changed 11 0x3>0x2"},
         {10, 11}},
        {"Shift+End and Shift+Home select from the mark", kSeveral, 9, {}, {ShiftPress(VK_END), ShiftPress(VK_HOME)},
         {"key 35", "changed 9 0x3>0x2", "changed 10 0x0>0x2", "changed 11 0x0>0x3", "key 36",
          "changed 0 0x0>0x3", "changed 1 0x0>0x2", "changed 2 0x0>0x2", "changed 3 0x0>0x2", "changed 4 0x0>0x2",
          "changed 5 0x0>0x2", "changed 6 0x0>0x2", "changed 7 0x0>0x2", "changed 8 0x0>0x2", "changed 10 0x2>0x0",
          "changed 11 0x3>0x0"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"Shift+Page Up selects up to the first row shown", kSeveral, 2, {}, {ShiftPress(kPageUp)},
         {"key 33", "changed 0 0x0>0x3", "changed 1 0x0>0x2", "changed 2 0x3>0x2"}, {0, 1, 2}},
        {"Shift+Page Down selects down to the last row shown", kSeveral, 9, {}, {ShiftPress(kPageDown)},
         {"key 34", "changed 9 0x3>0x2", "changed 10 0x0>0x2", "changed 11 0x0>0x3"}, {9, 10, 11}},
        {"Ctrl+Down moves the focus alone; Space then selects that row alone", kSeveral, 2, {},
         {CtrlPress(kDown), Press(VK_SPACE)},
         {"key 40", "changed 2 0x3>0x2", "changed 3 0x0>0x1", "key 32", "changed 2 0x2>0x0", "changed 3 0x1>0x3"},
         {3}},
        {"Ctrl+Down, Ctrl+Space adds the focused row", kSeveral, 2, {}, {CtrlPress(kDown), CtrlPress(VK_SPACE)},
         {"key 40", "changed 2 0x3>0x2", "changed 3 0x0>0x1", "key 32", "changed 3 0x1>0x3"}, {2, 3}},
        {"Ctrl+End, Ctrl+Home and Ctrl+Page Down move the focus alone", kSeveral, 5, {},
         {CtrlPress(VK_END), CtrlPress(VK_HOME), CtrlPress(kPageDown)},
         {"key 35", "changed 5 0x3>0x2", "changed 11 0x0>0x1", "key 36", "changed 0 0x0>0x1", "changed 11 0x1>0x0",
          "key 34", "changed 0 0x1>0x0", "changed 11 0x0>0x1"},
         {5}},
        // A key whose row is the focused row that is not highlighted highlights it, as any other row.
        {"After Ctrl+Space took the last row's highlight, End highlights it again", kSeveral,
         kSeveralRowCount - 1, {}, {CtrlPress(VK_SPACE), Press(VK_END)},
         {"key 32", "changed 11 0x3>0x1", "key 35", "changed 11 0x1>0x3"}, {kSeveralRowCount - 1}},
        {"After Ctrl+Space took the first row's highlight, Home highlights it again", kSeveral, 0, {},
         {CtrlPress(VK_SPACE), Press(VK_HOME)},
         {"key 32", "changed 0 0x3>0x1", "key 36", "changed 0 0x1>0x3"}, {0}},
        {"After Ctrl+Space took the highlight of the last row shown, Page Down highlights it again", kSeveral,
         kSeveralRowCount - 1, {}, {CtrlPress(VK_SPACE), Press(kPageDown)},
         {"key 32", "changed 11 0x3>0x1", "key 34", "changed 11 0x1>0x3"}, {kSeveralRowCount - 1}},
        {"After the program took the last row's highlight, End highlights it again", kLeftAlone,
         kRowCount - 1, {},
         {Program([](ListCtrl& l) { l.SetItemState(-1, 0, LVIS_SELECTED); }), Press(VK_END)},
         {"changed 7 0x3>0x1", "key 35", "changed 7 0x1>0x3"}, {kRowCount - 1}},
        {"After the program focused row 8, Down goes on from row 8", kSeveral, 2, {},
         {Program([](ListCtrl& l) { l.SetItemState(8, LVIS_FOCUSED, LVIS_FOCUSED); }), Press(kDown)},
         {"changed 2 0x3>0x2", "changed 8 0x0>0x1", "key 40", "changed 2 0x2>0x0", "changed 8 0x1>0x0",
          "changed 9 0x0>0x3"},
         {9}},
        {"Space ticks the focused row", kTicking, 3, {}, {Press(VK_SPACE)}, {"key 32", "changed 3 0x1003>0x2003"},
         {3}},
        {"Down, then Space unticks the row reached", kTicking, 1, {2}, {Press(kDown), Press(VK_SPACE)},
         {"key 40", "changed 1 0x1003>0x1000", "changed 2 0x2000>0x2003", "key 32", "changed 2 0x2003>0x1003"},
         {2}},
        // A click is applied once: what the page selects as it hears of it stays selected.
        {"A click on a row whose page selects the next row too", kPairing, -1, {}, {ClickName(2)},
         {"changed 2 0x0>0x3", "changed 3 0x0>0x2"}, {2, 3}},
        // Every change of a row's state or check is told, the program's too.
        {"The program ticks a row", kTicking, -1, {}, {Program([](ListCtrl& l) { l.SetCheck(3, true); })},
         {"changed 3 0x1000>0x2000"}, {}},
        {"The program selects and focuses a row", kLeftAlone, -1, {},
         {Program([](ListCtrl& l) { l.SetItemState(4, kMarks, kMarks); })}, {"changed 4 0x0>0x3"}, {4}},
        {"The program selects a row of a single-selection list: the row selected loses it in the same change",
         kLeftAlone, 2, {}, {Program([](ListCtrl& l) { l.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED); })},
         {"changed 2 0x3>0x1", "changed 5 0x0>0x2"}, {5}},
        {"The program clears every row's selection", kLeftAlone, 5, {},
         {Program([](ListCtrl& l) { l.SetItemState(-1, 0, LVIS_SELECTED); })}, {"changed 5 0x3>0x1"}, {}},
        {"A click on a name ticks the first row ticked", kTicking, -1, {}, {ClickName(2)},
         {"changed 2 0x1000>0x1003", "changed 2 0x1003>0x2003"}, {2}},
        {"A click on a name unticks the last row ticked", kTicking, -1, {4}, {ClickName(4)},
         {"changed 4 0x2000>0x2003", "changed 4 0x2003>0x1003"}, {4}},
        // What the list tells of its rows shown, their places and the row under a point follow its scrolling.
        {"The program asks for a row far below: it comes wholly into view", kLong, -1, {}, {Show(40)}, {}, {},
         [](const ListCtrl& l) {
             return l.GetTopIndex() == 0 ? std::string("the list did not move") : RowsShownAsTold(l, 40);
         }},
        {"A row shown in part, asked for in part, leaves the list where it is", kLong, -1, {},
         {Show(40), Program([](ListCtrl& l) { l.EnsureVisible(l.GetTopIndex() + l.GetCountPerPage(), true); })},
         {}, {},
         [](const ListCtrl& l) {
             Rect below;
             const int top = l.GetTopIndex(), page = l.GetCountPerPage();
             if (!l.GetItemRect(40 + 1, below, LVIR_BOUNDS) || below.top >= l.GetClientRect().bottom)
                 return std::string("row 41 is not shown in part");
             return top + page - 1 != 40 ? "the list moved: rows " + std::to_string(top) + ".." +
                                               std::to_string(top + page - 1) + " shown, not ..40"
                                         : RowsShownAsTold(l, 40);
         }},
        {"The wheel turned down scrolls the list, and its rows are where it tells", kLong, -1, {}, {Wheel(4)}, {},
         {},
         [](const ListCtrl& l) {
             return l.GetTopIndex() == 0 ? std::string("the wheel did not scroll the list") : RowsShownAsTold(l);
         }},
        {"A click on the name of a row below the first page ticks that row", kLong, -1, {},
         {Show(40), ClickName(40)}, {"changed 40 0x1000>0x1003", "changed 40 0x1003>0x2003"}, {40}},
        {"A drag of a row below the first page starts with that row", kLong, 40, {}, {Show(40), Drag(40)},
         {"drag 40"}, {40}},
    };
    // clang-format on
    return table;
}

// The dialog of the three lists and their pages; it writes down what the pages hear.
class PromiseDialog : public Dialog {
public:
    PromiseDialog() : Dialog(kDialog) {}

    // Puts `list` in the promise's state before, with the keys, and forgets what was heard (ui thread).
    void Prepare(const Promise& p) {
        ListCtrl list = Item<ListCtrl>(p.list);
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row = 0; row < RowCount(p.list); ++row)
            list.SetCheck(row, false);
        for (int row : p.ticked)
            list.SetCheck(row, true);
        if (p.selected >= 0)
            list.SetItemState(p.selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(0);
        list.SetFocus();
        std::lock_guard lock(mutex_);
        heard_.clear();
    }
    std::vector<std::string> Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::vector<int> Selected(int id) {
        std::vector<int> rows;
        const ListCtrl list = Item<ListCtrl>(id);
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }

    // What a promise failed of, given what was heard and selected and what its own check found; empty when it
    // was kept.
    static std::string Broken(const Promise& p, const std::vector<std::string>& heard,
                              const std::vector<int>& selected, const std::string& shown) {
        const auto join = [](const auto& items, auto text) {
            std::string joined;
            for (const auto& item : items)
                joined += (joined.empty() ? "" : ", ") + text(item);
            return "[" + joined + "]";
        };
        const auto same = [](const std::string& s) { return s; };
        const auto number = [](int i) { return std::to_string(i); };
        std::string broken;
        if (heard != p.heard) broken += " heard " + join(heard, same) + ", not " + join(p.heard, same) + ";";
        if (selected != p.selectedAfter)
            broken += " selected " + join(selected, number) + ", not " + join(p.selectedAfter, number) + ";";
        if (!shown.empty()) broken += " " + shown + ";";
        return broken.empty() ? "" : std::string(p.what) + ":" + broken;
    }

    static DialogTemplate Layout() {
        DialogTemplate t = test::Template(645, 220);
        t.style |= WS_CAPTION | WS_SYSMENU;
        t.title = L"List promises";
        const struct {
            int id;
            std::uint32_t style;
            int x;
        } lists[] = {{kLeftAlone, LVS_SINGLESEL, 10}, {kSelfMoving, 0, 115}, {kTicking, 0, 220},
                     {kLong, 0, 325},                 {kSeveral, 0, 430},    {kPairing, 0, 535}};
        for (const auto& l : lists) {
            TemplateItem item = test::Item(
                l.id, 0, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | l.style, l.x, 10,
                100, 200);
            item.windowClass = {-1, kListViewClass};
            t.items.push_back(item);
        }
        return t;
    }

protected:
    bool OnInitDialog() override {
        for (int id : {kLeftAlone, kSelfMoving, kTicking, kLong, kSeveral, kPairing}) {
            ListCtrl list = Item<ListCtrl>(id);
            if (id == kTicking || id == kLong)
                list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
            list.InsertColumn(0, L"", LVCFMT_LEFT, 140);
            for (int row = 0; row < RowCount(id); ++row)
                list.InsertItem(row, L"Row " + std::to_wstring(row));
        }
        return true;
    }

    // Each notice is written down when the table asks for it, then handled by the list's page.
    bool OnNotify(const Notify& n) override {
        if (std::find(std::begin(kHeard), std::end(kHeard), n.code) != std::end(kHeard)) {
            std::lock_guard lock(mutex_);
            heard_.push_back(Told(n));
        }
        if (n.id == kSelfMoving && n.code == int(LVN_KEYDOWN)) MoveSelection(n.key);
        if ((n.id == kTicking || n.id == kLong) && n.code == int(NM_CLICK)) TickByName(n.id, n);
        if (n.id == kPairing && n.code == int(LVN_ITEMCHANGED)) SelectPair(n);
        Dialog::OnNotify(n); // and by the handlers a test adds
        return true;
    }

private:
    // The plan editor's way: the next row up or down is the one selected and shown.
    void MoveSelection(int key) {
        ListCtrl list = Item<ListCtrl>(kSelfMoving);
        const int from = list.GetNextItem(-1, LVNI_SELECTED);
        const int to = key == VK_DOWN ? from + 1 : key == VK_UP ? from - 1 : -1;
        if (from < 0 || to < 0 || to >= list.GetItemCount()) return;
        list.SetItemState(from, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(to);
    }
    // The data logger's way: a click beside the box turns the row's tick over, and the row is selected.
    void TickByName(int id, const Notify& n) {
        if (n.item < 0) return;
        ListCtrl list = Item<ListCtrl>(id);
        unsigned where = 0;
        list.HitTest(n.point, &where);
        if (!(where & LVHT_ONITEMSTATEICON)) list.SetCheck(n.item, !list.GetCheck(n.item));
        list.SetItemState(n.item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    // A row of an even number selected brings the row after it along.
    void SelectPair(const Notify& n) {
        if (n.item % 2 != 0 || !(n.newState & LVIS_SELECTED) || (n.oldState & LVIS_SELECTED)) return;
        Item<ListCtrl>(kPairing).SetItemState(n.item + 1, LVIS_SELECTED, LVIS_SELECTED);
    }

    std::mutex mutex_;
    std::vector<std::string> heard_;
};

} // namespace ax::ui::test::promises
