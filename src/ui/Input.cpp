#include "ui/Input.h"

#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <deque>
#include <functional>
#include <map>

namespace ax::ui::input {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using detail::Node;

void Changed(Node* n, Aspect a) {
    if (HasBackend()) GetBackend().Changed(Window::SharedFromNode(n), a);
}

Node* TopOf(Node* n) {
    while (n && !n->topLevel && n->parent)
        n = n->parent;
    return n;
}

bool Usable(Node* n) {
    Lock lock(UiLock());
    if (n->destroyed) return false;
    for (Node* p = n; p; p = p->topLevel ? nullptr : p->parent)
        if (!p->enabled || !p->visible) return false;
    return true;
}

bool Focusable(Kind k) {
    switch (k) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Radio:
    case Kind::Edit:
    case Kind::RichEdit:
    case Kind::ComboBox:
    case Kind::ListBox:
    case Kind::ListView:
    case Kind::Tab:
    case Kind::IpAddress:
    case Kind::ScrollBar:
    case Kind::Custom:
        return true;
    default:
        return false;
    }
}

Point CentreOf(Node* n) {
    Lock lock(UiLock());
    return {n->rect.Width() / 2, n->rect.Height() / 2};
}

// The radio buttons of `n`'s group: siblings between WS_GROUP marks.
std::vector<Node*> RadioGroup(Node* n) {
    std::vector<Node*> group;
    if (!n->parent) return {n};
    auto& sibs = n->parent->children;
    auto it = std::find_if(sibs.begin(), sibs.end(), [&](auto& c) { return c.get() == n; });
    auto first = it;
    while (first != sibs.begin() && !((*first)->style & WS_GROUP))
        --first;
    for (auto i = first; i != sibs.end(); ++i) {
        if (i != first && ((*i)->style & WS_GROUP)) break;
        if ((*i)->kind == Kind::Radio) group.push_back(i->get());
    }
    return group;
}

// A text the user can write several lines in takes Ctrl+Return as a line break; a read-only one passes it on.
bool WritesLines(const Node& n) {
    return (n.kind == Kind::RichEdit || (n.kind == Kind::Edit && (n.style & ES_MULTILINE))) &&
           !(n.style & ES_READONLY);
}

} // namespace

bool KeepsTab(const Node& n) {
    return WritesLines(n) && (n.style & ES_WANTRETURN);
}

namespace {

// The controls Tab visits, in template order: the shown and enabled tab stops of the dialog and of the child
// dialogs shown in it; of a group of radio buttons only the ticked one, when one is ticked.
void CollectTabStops(Node* dialog, std::vector<Node*>& out) {
    for (const auto& c : dialog->children) {
        Node* n = c.get();
        if (n->destroyed || !n->visible || !n->enabled) continue;
        if (n->kind == Kind::Dialog) {
            if (!n->topLevel) CollectTabStops(n, out);
            continue;
        }
        if (!(n->style & WS_TABSTOP) || !Focusable(n->kind)) continue;
        if (n->kind == Kind::Radio && !n->check) {
            const auto group = RadioGroup(n);
            if (std::any_of(group.begin(), group.end(), [](const Node* r) { return r->check != 0; })) continue;
        }
        out.push_back(n);
    }
}

// Moves the focus to the next tab stop of `top` after the focused control (the one before it, backwards).
void MoveToNextTabStop(const NodePtr& top, bool backwards) {
    NodePtr next;
    {
        Lock lock(UiLock());
        std::vector<Node*> stops;
        CollectTabStops(top.get(), stops);
        if (stops.empty()) return;
        const auto at = std::find(stops.begin(), stops.end(), top->focus);
        std::size_t i;
        if (at == stops.end())
            i = backwards ? stops.size() - 1 : 0;
        else
            i = (std::size_t(at - stops.begin()) + (backwards ? stops.size() - 1 : 1)) % stops.size();
        next = Window::SharedFromNode(stops[i]);
    }
    Focus(next);
}

Notify Note(int code, int item = -1) {
    Notify n;
    n.code = code;
    n.item = item;
    return n;
}

ListCtrl AsList(const NodePtr& node) {
    ListCtrl list;
    static_cast<Window&>(list) = Window::FromNode(node);
    return list;
}

Notify Change(int item, unsigned oldState, unsigned newState) {
    Notify n = Note(LVN_ITEMCHANGED, item);
    n.oldState = oldState;
    n.newState = newState;
    return n;
}

// The state a row's LVN_ITEMCHANGED tells: its LVIS_ bits and, in a list with check boxes, its check as state
// image 1 (clear) or 2 (ticked).
unsigned ToldState(const Node& list, const ListRow& row) {
    if (!(list.listExStyle & LVS_EX_CHECKBOXES)) return row.state;
    return row.state | (row.checked ? 0x2000u : 0x1000u);
}

// Changes a list's parent has still to hear of, kept per list while it hears of an earlier one (ui thread).
std::map<Node*, std::deque<Notify>>& Untold() {
    static std::map<Node*, std::deque<Notify>> untold;
    return untold;
}

// Tells the list's parent of its rows' changes, in order; one made while the parent hears of an earlier one
// waits for that notice to return, so a page that changes rows from the notice never runs into itself.
void TellChanges(const NodePtr& list, std::vector<Notify> changes) {
    if (changes.empty()) return;
    std::function<void()> tell = [list, changes = std::move(changes)] {
        auto& untold = Untold();
        const bool telling = untold.contains(list.get());
        std::deque<Notify>& queue = untold[list.get()];
        queue.insert(queue.end(), changes.begin(), changes.end());
        if (telling) return;
        while (!queue.empty()) {
            const Notify n = queue.front();
            queue.pop_front();
            NotifyParent(list.get(), n);
        }
        untold.erase(list.get());
    };
    if (HasBackend())
        RunOnUiThread(std::move(tell));
    else
        tell();
}

// The list's focused row; -1 when none.
int FocusedRow(const Node& list) {
    const int row = list.focusedRow;
    return row >= 0 && std::size_t(row) < list.rows.size() && (list.rows[std::size_t(row)].state & LVIS_FOCUSED)
               ? row
               : -1;
}

// Applies `change` to the list's rows from `first` up to `last` (-1: every row; under the ui lock) and tells
// the rows whose state or check it changed.
template <class Edit> void ChangeRowRange(const NodePtr& list, int first, int last, Edit change) {
    std::vector<Notify> changes;
    {
        Lock lock(UiLock());
        const std::size_t end = last < 0 ? list->rows.size() : std::min(list->rows.size(), std::size_t(last) + 1);
        for (std::size_t i = std::size_t(std::max(0, first)); i < end; ++i) {
            ListRow& row = list->rows[i];
            const unsigned old = ToldState(*list, row);
            const unsigned state = row.state;
            const bool checked = row.checked;
            change(int(i), row);
            if ((row.state ^ state) & LVIS_SELECTED) list->selected.Set(int(i), int(i), row.state & LVIS_SELECTED);
            if ((row.state & ~state) & LVIS_FOCUSED) list->focusedRow = int(i);
            if (row.state != state || row.checked != checked)
                changes.push_back(Change(int(i), old, ToldState(*list, row)));
        }
    }
    Changed(list.get(), Aspect::Items);
    TellChanges(list, std::move(changes));
}

// Gives the list the selection `want` and, when `focus` is a row, the focus on that row alone, and turns over
// the check of row `toggle` (when one); only the rows that change are visited, and they are told in order.
void SetRows(const NodePtr& list, RowSet want, std::optional<int> focus, int toggle = -1) {
    std::vector<Notify> changes;
    {
        Lock lock(UiLock());
        const int count = int(list->rows.size());
        want.Set(count, INT_MAX - 1, false);
        RowSet visit;
        RowSet::Differences(list->selected, want, [&](int first, int last, bool) { visit.Set(first, last, true); });
        if (focus) {
            if (const int old = FocusedRow(*list); old >= 0) visit.Set(old, old, true);
            if (*focus >= 0 && *focus < count) visit.Set(*focus, *focus, true);
            list->focusedRow = *focus;
        }
        if (toggle >= 0 && toggle < count) visit.Set(toggle, toggle, true);
        visit.ForEachRange([&](int first, int last) {
            for (int i = first; i <= last && i < count; ++i) {
                ListRow& row = list->rows[std::size_t(i)];
                const unsigned old = ToldState(*list, row);
                const unsigned state = row.state;
                row.state = want.Contains(i) ? (row.state | LVIS_SELECTED) : (row.state & ~LVIS_SELECTED);
                if (focus) row.state = i == *focus ? (row.state | LVIS_FOCUSED) : (row.state & ~LVIS_FOCUSED);
                if (i == toggle) row.checked = !row.checked;
                if (row.state != state || i == toggle) changes.push_back(Change(i, old, ToldState(*list, row)));
            }
        });
        list->selected = std::move(want);
    }
    Changed(list.get(), Aspect::Items);
    TellChanges(list, std::move(changes));
}

// The rows' LVIS_ bits.
std::vector<unsigned> RowStates(const Node& list) {
    Lock lock(UiLock());
    std::vector<unsigned> states;
    states.reserve(list.rows.size());
    for (const ListRow& row : list.rows)
        states.push_back(row.state);
    return states;
}

// The row after `from` (round to the top) whose text begins with the letter or digit `key`, whatever its case;
// -1 when none does (under the ui lock).
int RowStartingWith(const Node& list, int from, int key) {
    const int count = int(list.rows.size());
    for (int step = 1; step <= count; ++step) {
        const ListRow& row = list.rows[std::size_t((from + step + count) % count)];
        if (!row.cells.empty() && !row.cells[0].empty() && std::towupper(row.cells[0][0]) == wint_t(key))
            return (from + step + count) % count;
    }
    return -1;
}

// A key that the page left to its list, answered as the system's list answers it: the arrows up and down,
// Home, End, Page Up and Page Down (to the page's last row shown, or a page on from there) go from the focused
// row (or the first selected), and with no row there Home and End still go to the first and the last row, Page
// Up and Page Down to the first and the last row shown, the arrows to the first row; a letter or a digit goes
// to the next row whose text begins with it, round to the top; alone they select the row reached and make it
// the selection mark, with Shift they select from the mark to it, with Ctrl they move the focus alone (Ctrl
// with a letter is no search); Space takes the focused row, turning over its selection with Ctrl and its check
// in a list with check boxes. The row reached is shown. False for a key the list does not answer.
bool AnswerListKey(const NodePtr& list, int key, bool shift, bool ctrl) {
    const bool character = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (key != VK_UP && key != VK_DOWN && key != VK_HOME && key != VK_END && key != VK_PRIOR && key != VK_NEXT &&
        key != VK_SPACE && !(character && !ctrl))
        return false;
    const ListCtrl view = AsList(list);
    const int top = view.GetTopIndex(), page = std::max(1, view.GetCountPerPage());
    RowSet want;
    int to, toggle = -1;
    {
        Lock lock(UiLock());
        const int count = int(list->rows.size());
        int from = FocusedRow(*list);
        if (from < 0) from = list->selected.Next(-1);
        switch (key) {
        case VK_UP:
            to = from - 1;
            break;
        case VK_DOWN:
            to = from + 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count - 1;
            break;
        case VK_PRIOR:
            to = from == top ? from - page + 1 : top;
            break;
        case VK_NEXT:
            to = from == top + page - 1 ? from + page - 1 : top + page - 1;
            break;
        case VK_SPACE:
            to = from;
            break;
        default:
            to = RowStartingWith(*list, from, key);
            break;
        }
        if (from < 0 && (key == VK_UP || key == VK_DOWN)) to = 0;
        if (count == 0 || (to < 0 && (key == VK_SPACE || character))) return true;
        to = std::clamp(to, 0, count - 1);
        const bool several = !(list->style & LVS_SINGLESEL);
        int mark = list->selectionMark;
        if (several && shift) {
            if (mark < 0 || mark >= count) mark = from >= 0 ? from : to;
            want = RowSet(std::min(mark, to), std::max(mark, to));
        } else if (several && ctrl) {
            want = list->selected;
            if (key == VK_SPACE) want.Set(to, to, !want.Contains(to));
        } else {
            want = RowSet(to, to);
            mark = to;
        }
        // A key whose row is the focused one still highlights it as for any other row; when the rows are
        // already as the key would leave them, it does nothing.
        if (to == from && key != VK_SPACE && want == list->selected) return true;
        list->selectionMark = mark;
        if (key == VK_SPACE && (list->listExStyle & LVS_EX_CHECKBOXES)) toggle = to;
    }
    SetRows(list, std::move(want), to, toggle);
    AsList(list).EnsureVisible(to);
    return true;
}

// A key on a closed drop-down list, answered as the system's list answers it: the arrows up and down choose
// the entry before or after (Down the first when none is chosen), Home and Page Up the first entry, End and
// Page Down the last. The layer answers them on both backends, so that the page hears each before the choice
// changes. False for another kind of combo box.
bool AnswerDropDownKey(const NodePtr& target, int key) {
    int entry;
    {
        Lock lock(UiLock());
        if ((target->style & 0x3) != CBS_DROPDOWNLIST) return false;
        const int count = int(target->entries.size()), chosen = target->curSel;
        switch (key) {
        case VK_UP:
            entry = chosen > 0 ? chosen - 1 : chosen;
            break;
        case VK_DOWN:
            entry = std::min(chosen + 1, count - 1);
            break;
        case VK_HOME:
        case VK_PRIOR:
            entry = 0;
            break;
        default:
            entry = count - 1;
            break;
        }
        if (count == 0 || entry < 0 || entry == chosen) return true;
    }
    Select(target, entry);
    return true;
}

} // namespace

LRESULT Deliver(Node* n, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!n) return 0;
    Window* handler;
    {
        Lock lock(UiLock());
        if (n->destroyed) return 0;
        handler = n->handler;
    }
    if (handler) return handler->WindowProc(message, wParam, lParam);
    if (message == WM_CLOSE) Window::FromNode(Window::SharedFromNode(n)).DestroyWindow();
    return 0;
}

void DeliverQueued(const NodePtr& node, unsigned message, WPARAM wParam, LPARAM lParam) {
    std::vector<Window*> chain;
    {
        Lock lock(UiLock());
        for (Node* p = node.get(); p; p = p->topLevel ? nullptr : p->parent)
            if (p->handler) chain.push_back(p->handler);
    }
    Window target = Window::FromNode(node);
    Message m{&target, message, wParam, lParam};
    for (Window* h : chain)
        if (h->PreTranslateMessage(m)) return;
    Deliver(node.get(), m.message, m.wParam, m.lParam);
}

void NotifyCommand(Node* control, int code) {
    Node* parent;
    int id;
    {
        Lock lock(UiLock());
        if (control->destroyed || control->topLevel) return;
        parent = control->parent;
        id = control->id;
    }
    Deliver(parent, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

void NotifyParent(Node* control, Notify n) {
    Node* parent;
    {
        Lock lock(UiLock());
        if (control->destroyed || control->topLevel) return;
        parent = control->parent;
        n.id = control->id;
    }
    Deliver(parent, WM_NOTIFY, WPARAM(n.id), reinterpret_cast<LPARAM>(&n));
}

void Focus(const NodePtr& node) {
    Node* old;
    {
        Lock lock(UiLock());
        Node* top = TopOf(node.get());
        old = top->focus;
        if (old == node.get()) return;
        top->focus = node.get();
    }
    if (old && !old->destroyed) {
        Deliver(old, WM_KILLFOCUS);
        switch (old->kind) {
        case Kind::Edit:
        case Kind::RichEdit:
            NotifyCommand(old, EN_KILLFOCUS);
            break;
        case Kind::ComboBox:
            NotifyCommand(old, CBN_KILLFOCUS);
            break;
        case Kind::ListView:
            NotifyParent(old, Note(NM_KILLFOCUS));
            break;
        default:
            break;
        }
        Changed(old, Aspect::Focus);
    }
    Deliver(node.get(), WM_SETFOCUS);
    switch (node->kind) {
    case Kind::Edit:
    case Kind::RichEdit:
        NotifyCommand(node.get(), EN_SETFOCUS);
        break;
    case Kind::ComboBox:
        NotifyCommand(node.get(), CBN_SETFOCUS);
        break;
    default:
        break;
    }
    Changed(node.get(), Aspect::Focus);
}

void Click(const NodePtr& node) {
    if (!Usable(node.get())) return;
    if (Focusable(node->kind)) Focus(node);
    const Point c = CentreOf(node.get());
    const LPARAM centre = MAKELPARAM(c.x, c.y);
    Deliver(node.get(), WM_LBUTTONDOWN, 0, centre);
    Deliver(node.get(), WM_LBUTTONUP, 0, centre);
    switch (node->kind) {
    case Kind::CheckBox:
        if ((node->style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
            {
                Lock lock(UiLock());
                node->check = node->check ? 0 : 1;
            }
            Changed(node.get(), Aspect::Value);
        }
        NotifyCommand(node.get(), BN_CLICKED);
        break;
    case Kind::Radio:
        if ((node->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            {
                Lock lock(UiLock());
                for (Node* r : RadioGroup(node.get())) {
                    r->check = r == node.get() ? 1 : 0;
                    Changed(r, Aspect::Value);
                }
            }
        }
        NotifyCommand(node.get(), BN_CLICKED);
        break;
    case Kind::Button:
        NotifyCommand(node.get(), BN_CLICKED);
        break;
    case Kind::Label:
    case Kind::Picture:
        if (node->style & SS_NOTIFY) NotifyCommand(node.get(), STN_CLICKED);
        break;
    case Kind::ListView:
        NotifyParent(node.get(), Note(NM_CLICK));
        break;
    default:
        break;
    }
}

void DoubleClick(const NodePtr& node, std::optional<Point> at) {
    if (!Usable(node.get())) return;
    const Point point = at.value_or(CentreOf(node.get()));
    Deliver(node.get(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(point.x, point.y));
    switch (node->kind) {
    case Kind::Button:
        NotifyCommand(node.get(), BN_DOUBLECLICKED);
        break;
    case Kind::ListBox:
        NotifyCommand(node.get(), LBN_DBLCLK);
        break;
    case Kind::ComboBox:
        NotifyCommand(node.get(), CBN_DBLCLK);
        break;
    case Kind::Label:
    case Kind::Picture:
        if (node->style & SS_NOTIFY) NotifyCommand(node.get(), STN_DBLCLK);
        break;
    case Kind::ListView: {
        Notify n;
        {
            Lock lock(UiLock());
            n = Note(NM_DBLCLK, node->selected.Last());
        }
        n.point = point;
        // Told without the lock: the page may run a dialog from it while other threads reach the windows.
        NotifyParent(node.get(), n);
        break;
    }
    default:
        break;
    }
}

void ShowKeyed(const NodePtr& control) {
    std::vector<NodePtr> holders;
    {
        Lock lock(UiLock());
        if (control->destroyed || control->topLevel) return;
        for (Node* p = control->parent; p; p = p->topLevel ? nullptr : p->parent)
            if (p->handler) holders.push_back(Window::SharedFromNode(p));
    }
    const Window shown = Window::FromNode(control);
    for (const NodePtr& holder : holders)
        if (Deliver(holder.get(), WM_SHOWKEYED, 0, reinterpret_cast<LPARAM>(&shown))) return;
}

bool KeyDown(const NodePtr& top, int key, bool shift, bool ctrl) {
    NodePtr target;
    {
        Lock lock(UiLock());
        target = top->focus ? Window::SharedFromNode(top->focus) : top;
    }
    if (!target) target = top;
    // Tab, Escape and the function keys are the dialog's; every other key acts on the control.
    if (target != top && key != VK_TAB && key != VK_ESCAPE && key != VK_SHIFT && key != VK_CONTROL &&
        (key < VK_F1 || key > VK_F1 + 23))
        ShowKeyed(target);
    // Pre-translation sees the key first, from the focused window up.
    std::vector<Window*> chain;
    {
        Lock lock(UiLock());
        for (Node* p = target.get(); p; p = p->topLevel ? nullptr : p->parent)
            if (p->handler) chain.push_back(p->handler);
    }
    Window targetHandle = Window::FromNode(target);
    Message m{&targetHandle, WM_KEYDOWN, WPARAM(key), 0};
    for (Window* h : chain)
        if (h->PreTranslateMessage(m)) return true;
    Dialog* dialog = dynamic_cast<Dialog*>(top->handler);
    const Kind focusKind = target->kind;
    const bool onButton = target != top && (focusKind == Kind::Button || focusKind == Kind::CheckBox ||
                                            focusKind == Kind::Radio);
    switch (key) {
    case VK_RETURN:
        // An edit that wants Return takes it for a line break, rich or plain; any text the user writes lines
        // in takes Ctrl+Return so.
        if (target != top && (focusKind == Kind::Edit || focusKind == Kind::RichEdit) &&
            ((target->style & ES_WANTRETURN) || (ctrl && WritesLines(*target))))
            break;
        if (onButton && focusKind == Kind::Button) {
            Click(target);
            return true;
        }
        if (dialog) {
            const int id = dialog->GetDefID();
            Window control = dialog->GetDlgItem(id);
            if (control.IsValid() && !control.IsWindowEnabled()) return true;
            Deliver(top.get(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            return true;
        }
        break;
    case VK_ESCAPE:
        if (dialog) {
            Deliver(top.get(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
        break;
    case VK_TAB:
        if (target != top && KeepsTab(*target)) break;
        MoveToNextTabStop(top, shift);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        if (focusKind == Kind::ComboBox && AnswerDropDownKey(target, key)) return true;
        if (key != VK_UP && key != VK_DOWN) break;
        [[fallthrough]];
    case VK_LEFT:
    case VK_RIGHT:
        // The arrows tick the next radio button of the focused one's group, or the one before, round.
        if (focusKind == Kind::Radio) {
            NodePtr next;
            {
                Lock lock(UiLock());
                std::vector<Node*> group = RadioGroup(target.get());
                std::erase_if(group, [](Node* r) { return !Usable(r); });
                const auto at = std::find(group.begin(), group.end(), target.get());
                if (group.size() < 2 || at == group.end()) return true;
                const std::size_t i = std::size_t(at - group.begin()),
                                  step = key == VK_UP || key == VK_LEFT ? group.size() - 1 : 1;
                next = Window::SharedFromNode(group[(i + step) % group.size()]);
            }
            Click(next);
            return true;
        }
        // The arrows left and right step through a focused tab control's tabs.
        if (key != VK_UP && key != VK_DOWN && focusKind == Kind::Tab) {
            int next;
            {
                Lock lock(UiLock());
                next = target->curSel + (key == VK_LEFT ? -1 : 1);
                if (next < 0 || next >= int(target->entries.size())) return true;
            }
            Select(target, next);
            return true;
        }
        break;
    case VK_SPACE:
        if (onButton) {
            Click(target);
            return true;
        }
        break;
    default:
        break;
    }
    if (focusKind != Kind::ListView) {
        Deliver(target.get(), WM_KEYDOWN, WPARAM(key), 0);
        return false;
    }
    // A list's page hears of every key; a page that moved the selection at it took the key, else the list
    // moves by it, so that its rows move once.
    const std::vector<unsigned> before = RowStates(*target);
    Deliver(target.get(), WM_KEYDOWN, WPARAM(key), 0);
    NotifyParent(target.get(), [&] {
        Notify n = Note(LVN_KEYDOWN);
        n.key = key;
        return n;
    }());
    if (RowStates(*target) != before) return true;
    return AnswerListKey(target, key, shift, ctrl);
}

namespace {

// What a user's change did to an edit's text, for the notices that follow it.
struct TextTyped {
    bool made = false, cut = false;
    int caret = 0, code = EN_CHANGE;
    std::size_t kept = 0; // of the characters put in
};

// The user replaced `count` characters from `at` by `inserted`: the kind's rules (read-only, digits only) and
// the limit keep what they allow of it, the first characters that fit. Call under the ui lock.
TextTyped ChangeTyped(Node& node, std::size_t at, std::size_t count, std::wstring_view inserted) {
    TextTyped typed;
    if (node.kind == Kind::ComboBox) {
        if ((node.style & 0x3) == CBS_DROPDOWNLIST) return typed;
        typed.code = CBN_EDITCHANGE;
    } else if (node.kind != Kind::Edit && node.kind != Kind::RichEdit) {
        return typed;
    } else if (node.style & ES_READONLY) {
        return typed;
    }
    std::wstring added(inserted);
    if (node.kind == Kind::Edit && (node.style & ES_NUMBER))
        std::erase_if(added, [](wchar_t c) { return c < L'0' || c > L'9'; });
    const std::size_t allowed = added.size();
    added.resize(std::min(allowed, node.RoomReplacing(count)));
    typed.cut = added.size() < allowed;
    typed.kept = added.size();
    typed.caret = int(at + added.size());
    if (count > 0 || !added.empty()) {
        node.ChangeText(at, count, added);
        TopOf(&node)->typed = true;
    }
    typed.made = true;
    return typed;
}

void TellTyped(Node* node, const TextTyped& typed) {
    if (typed.cut) NotifyCommand(node, EN_MAXTEXT);
    if (typed.code == EN_CHANGE) NotifyCommand(node, EN_UPDATE);
    NotifyCommand(node, typed.code);
}

} // namespace

int TypeText(const NodePtr& node, std::wstring_view text) {
    if (!Usable(node.get())) return 0;
    Focus(node);
    ShowKeyed(node);
    TextTyped typed;
    {
        Lock lock(UiLock());
        // The change replaced the text's middle: the parts before and after it stay.
        const std::wstring_view before = node->text;
        const std::size_t shortest = std::min(before.size(), text.size());
        std::size_t head = 0;
        while (head < shortest && before[head] == text[head])
            ++head;
        std::size_t tail = 0;
        while (tail < shortest - head && before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
            ++tail;
        typed = ChangeTyped(*node, head, before.size() - head - tail,
                            text.substr(head, text.size() - head - tail));
    }
    if (!typed.made) return 0;
    Changed(node.get(), Aspect::Text);
    TellTyped(node.get(), typed);
    return typed.caret;
}

TypedPart ReplaceTyped(const NodePtr& node, std::size_t at, std::size_t count, std::wstring_view inserted) {
    if (!Usable(node.get())) return {};
    Focus(node);
    TextTyped typed;
    {
        Lock lock(UiLock());
        if (at + count > node->text.size()) return {int(at), false};
        typed = ChangeTyped(*node, at, count, inserted);
    }
    if (!typed.made) return {int(at), false};
    TellTyped(node.get(), typed);
    return {typed.caret, typed.kept == inserted.size()};
}

void Select(const NodePtr& node, int index) {
    if (!Usable(node.get())) return;
    Focus(node);
    if (node->kind == Kind::Tab) NotifyParent(node.get(), Note(TCN_SELCHANGING));
    {
        Lock lock(UiLock());
        if (index < -1 || index >= int(node->entries.size())) return;
        node->curSel = index;
        if (node->kind == Kind::ComboBox && index >= 0) node->text = node->entries[std::size_t(index)].text;
    }
    Changed(node.get(), Aspect::Value);
    switch (node->kind) {
    case Kind::ComboBox:
        NotifyCommand(node.get(), CBN_SELCHANGE);
        NotifyCommand(node.get(), CBN_SELENDOK);
        break;
    case Kind::ListBox:
        NotifyCommand(node.get(), LBN_SELCHANGE);
        break;
    case Kind::Tab:
        NotifyParent(node.get(), Note(TCN_SELCHANGE));
        break;
    default:
        break;
    }
}

void CheckRow(const NodePtr& node, int row, bool checked) {
    if (!Usable(node.get())) return;
    ChangeRows(node, row, 0, 0, checked);
}

void ChangeRows(const NodePtr& list, int row, unsigned state, unsigned mask, std::optional<bool> checked) {
    int count;
    {
        Lock lock(UiLock());
        count = int(list->rows.size());
        if (row < -1 || row >= count) return;
    }
    // Every row's selection alone: only the rows whose selection changes are visited.
    if (row == -1 && mask == LVIS_SELECTED && !checked)
        return SetRows(list, (state & LVIS_SELECTED) && count > 0 ? RowSet(0, count - 1) : RowSet(), {});
    // One row holds the focus: a row the program focuses takes it from the row that had it. A row it selects
    // and focuses at once is where the keys with Shift select from, as a row the user picked.
    if (row >= 0 && (mask & state & LVIS_FOCUSED)) {
        int old;
        {
            Lock lock(UiLock());
            old = FocusedRow(*list);
            if (mask & state & LVIS_SELECTED) list->selectionMark = row;
        }
        if (old >= 0 && old != row) ChangeRowRange(list, old, old, [](int, ListRow& r) { r.state &= ~LVIS_FOCUSED; });
    }
    // In a single-selection list the row selected takes the selection from the row that had it, in the same
    // change: the page never hears of the list with two rows selected, or none, on the way.
    int from = row, to = row, left = -1;
    if (row >= 0 && (mask & state & LVIS_SELECTED)) {
        Lock lock(UiLock());
        if (list->style & LVS_SINGLESEL) {
            left = list->selected.Next(-1);
            if (left == row) left = list->selected.Next(row);
            if (left >= 0) from = std::min(row, left), to = std::max(row, left);
        }
    }
    ChangeRowRange(list, from, to, [&](int i, ListRow& r) {
        if (i == left) r.state &= ~LVIS_SELECTED;
        if (row >= 0 && i != row) return;
        r.state = (r.state & ~mask) | (state & mask);
        if (checked) r.checked = *checked;
    });
}

void SelectRows(const NodePtr& node, const std::vector<int>& rows) {
    if (!Usable(node.get())) return;
    RowSet selected;
    for (int row : rows)
        selected.Set(row, row, true);
    const int first = rows.empty() ? -1 : rows.front();
    RowsSelected(node, selected, first, first);
    Notify click = Note(NM_CLICK, rows.empty() ? -1 : rows.front());
    if (Rect row; click.item >= 0 && AsList(node).GetItemRect(click.item, row, LVIR_BOUNDS))
        click.point = {(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    NotifyParent(node.get(), click);
}

void ListClick(const NodePtr& list, int code, Point at) {
    if (!Usable(list.get())) return;
    const ListCtrl l = AsList(list);
    Notify click = Note(code, l.HitTest(at));
    click.point = at;
    // The notice names the column under the point too, as the system's does; the first column's rectangle may
    // span the whole row, so a later column that holds the point counts.
    for (int column = 0; click.item >= 0 && column < l.GetColumnCount(); ++column)
        if (Rect cell; l.GetSubItemRect(click.item, column, cell) && cell.Contains(at)) click.subItem = column;
    NotifyParent(list.get(), click);
}

void RowsSelected(const NodePtr& node, const RowSet& rows, int focus, std::optional<int> mark) {
    if (!Usable(node.get())) return;
    Focus(node);
    if (mark) {
        Lock lock(UiLock());
        node->selectionMark = *mark;
    }
    SetRows(node, rows, focus);
}

void SetIpField(const NodePtr& node, int field, int value) {
    if (!Usable(node.get()) || field < 0 || field > 3) return;
    Focus(node);
    {
        Lock lock(UiLock());
        node->ipFilled[field] = value >= 0;
        node->ip[field] = std::uint8_t(std::clamp(value, 0, 255));
    }
    Changed(node.get(), Aspect::Value);
    Notify n = Note(IPN_FIELDCHANGED);
    n.field = field;
    n.value = value;
    NotifyParent(node.get(), n);
}

void MoveScroll(const NodePtr& node, int pos) {
    if (!Usable(node.get())) return;
    {
        Lock lock(UiLock());
        node->pos = std::clamp(pos, node->low, node->high);
    }
    Changed(node.get(), Aspect::Value);
    const unsigned msg = (node->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    Deliver(node->parent, msg, MAKEWPARAM(5 /* thumb position */, pos), LPARAM(node->id));
}

void ChooseMenu(const NodePtr& window, int command, bool systemMenu) {
    if (systemMenu)
        Deliver(window.get(), WM_SYSCOMMAND, WPARAM(command), 0);
    else
        Deliver(window.get(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void Timer(const NodePtr& node, int id) {
    {
        Lock lock(UiLock());
        if (node->destroyed || !node->timers.count(id)) return;
    }
    DeliverQueued(node, WM_TIMER, WPARAM(id), 0);
}

void MouseMove(const NodePtr& node, Point p) {
    Deliver(node.get(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    bool hover;
    {
        Lock lock(UiLock());
        hover = node->trackHover;
        node->trackHover = false;
    }
    if (hover) Deliver(node.get(), WM_MOUSEHOVER, 0, MAKELPARAM(p.x, p.y));
}

void Wheel(const NodePtr& node, int notchesDown) {
    if (node->kind == Kind::ListView) {
        const ListCtrl list = AsList(node);
        const int count = list.GetItemCount(), page = list.GetCountPerPage();
        if (count > page) {
            {
                Lock lock(UiLock());
                node->topIndex = std::clamp(node->topIndex + 3 * notchesDown, 0, count - page);
            }
            Changed(node.get(), Aspect::Scroll);
            return;
        }
    }
    Node* dialog = node->kind == Kind::Dialog ? node.get() : node->parent;
    Deliver(dialog, WM_MOUSEWHEEL, WPARAM(MAKEWPARAM(0, -notchesDown * WHEEL_DELTA)), 0);
}

void MouseLeave(const NodePtr& node) {
    bool leave;
    {
        Lock lock(UiLock());
        leave = node->trackLeave;
        node->trackLeave = node->trackHover = false;
    }
    if (leave) Deliver(node.get(), WM_MOUSELEAVE);
}

void DropFiles(const NodePtr& node, const std::vector<std::wstring>& paths) {
    Deliver(node.get(), WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&paths));
}

void Close(const NodePtr& node) {
    Deliver(node.get(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Minimize(const NodePtr& node) {
    Deliver(node.get(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void Activated(const NodePtr& node) {
    Lock lock(UiLock());
    node->activated = detail::NextSerial();
}

void Framed(const NodePtr& node, const Rect& frame, const Rect& decoration) {
    Lock lock(UiLock());
    node->rect = frame;
    node->decoration = decoration;
}

} // namespace ax::ui::input
