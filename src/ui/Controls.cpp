/*
 * Gives the control classes their behaviour as light handles over a shared node, which holds the
 * text, entries, rows and colours. A typical setter returns early without a node, writes it under
 * UiLock, lets the lock go and then reports through Changed which aspect is different; getters
 * read under the same lock and give a neutral value without a node. Combo boxes, list boxes and
 * tab controls work on the same entry list, while list geometry asks the backend first and falls
 * back on its own arithmetic. ToolTipCtrl alone keeps its own table, of windows and texts.
 */
#include "ui/Controls.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Input.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <unordered_map>

namespace ax::ui {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The sort bit is tested together with the kind, because the same style bit means something else
// on another kind of control. A tab control's entries are therefore never sorted.
bool Sorted(const detail::Node& n) {
    return (n.kind == Kind::ComboBox && (n.style & CBS_SORT)) ||
           (n.kind == Kind::ListBox && (n.style & LBS_SORT));
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// Label

void Label::SetTextColor(Colour c) {
    // The inner block ends the lock before Changed, so that what Changed sets off does not run
    // under this call's hold of it. The other setters follow the same pattern.
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->textColour = c;
    }
    Changed(Aspect::Colours);
}

void Label::SetBkColor(Colour c, Colour second, bool gradient) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->bkColour = c;
        node_->bkColour2 = second;
        node_->gradient = gradient;
        // A background colour ends transparency, so a caller that wants both settings calls
        // SetTransparent(true) after this.
        node_->transparent = false;
    }
    Changed(Aspect::Colours);
}

void Label::SetTransparent(bool transparent) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->transparent = transparent;
    }
    Changed(Aspect::Colours);
}

void Label::SetFont(std::wstring_view face, int height, int weight) {
    Window::SetFont(Font{std::wstring(face), height, weight, false});
}

// vswprintf does not tell how much room it needed, only that it failed, so the buffer is doubled
// and the text formatted again until it fits.
void Label::Format(const wchar_t* format, ...) {
    std::wstring out(256, L'\0');
    for (;;) {
        // The argument list is used up by each attempt, so it is started afresh on every pass.
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(out.data(), out.size(), format, args);
        va_end(args);
        if (n >= 0 && std::size_t(n) < out.size()) {
            out.resize(std::size_t(n));
            break;
        }
        // A format that can never succeed must not loop for ever. The buffer goes from 256
        // characters up to 2,097,152, the last size tried; if that fails too, the label gets an
        // empty text.
        if (out.size() > (1u << 20)) {
            out.clear();
            break;
        }
        out.resize(out.size() * 2);
    }
    SetWindowText(out);
}

void Label::SetBitmap(int bitmapId) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->bitmap = bitmapId;
    }
    Changed(Aspect::Image);
}

Colour Label::GetTextColor() const {
    Lock lock(UiLock());
    return node_ ? node_->textColour : kNoColour;
}

Colour Label::GetBkColor() const {
    Lock lock(UiLock());
    return node_ ? node_->bkColour : kNoColour;
}

bool Label::IsTransparent() const {
    Lock lock(UiLock());
    return node_ && node_->transparent;
}

int Label::GetBitmap() const {
    Lock lock(UiLock());
    return node_ ? node_->bitmap : 0;
}

void Picture::SetImageFile(const std::wstring& file, Size size) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->imageFile = file;
        node_->imageSize = size;
    }
    Changed(Aspect::Image);
}

std::wstring Picture::GetImageFile() const {
    Lock lock(UiLock());
    return node_ ? node_->imageFile : std::wstring();
}

Size Picture::GetImageSize() const {
    Lock lock(UiLock());
    return node_ ? node_->imageSize : Size{};
}

std::optional<Size> ImageFileSize(const std::wstring& file) {
    return GetBackend().ImageFileSize(ToPath(file));
}

// Button

void Button::SetCheck(int state) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->check = state; // as with the classic control, the rest of a radio group is left as it is
    }
    Changed(Aspect::Value);
}

int Button::GetCheck() const {
    Lock lock(UiLock());
    return node_ ? node_->check : 0;
}

void Button::SetBitmap(int bitmapId) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->bitmap = bitmapId;
    }
    Changed(Aspect::Image);
}

// Only the type bits are exchanged. Other style bits passed in are masked off, and those the
// button already has stay.
void Button::SetButtonStyle(std::uint32_t style) {
    if (!node_) return;
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
}

// Edit

void Edit::LimitText(int maxChars) {
    // Stores the limit only; text already in the field is not shortened here. Paste is the method
    // below that cuts its input to the room left.
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->limit = maxChars;
    }
    Changed(Aspect::Limit);
}

int Edit::GetLimitText() const {
    Lock lock(UiLock());
    return node_ ? node_->limit : 0;
}

// Read-only is a style bit, not a field of its own. Cut and Paste refuse when it is set;
// ReplaceSel and Undo do not test it, so the program can still write to a read-only field.
void Edit::SetReadOnly(bool readOnly) {
    if (readOnly)
        ModifyStyle(0, ES_READONLY);
    else
        ModifyStyle(ES_READONLY, 0);
}

bool Edit::IsReadOnly() const {
    return (GetStyle() & ES_READONLY) != 0;
}

void Edit::ReplaceSel(std::wstring_view text) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // The position is the end of the text and nothing is removed, so the new text is appended
        // and the selection is not consulted.
        node_->ChangeText(node_->text.size(), 0, text);
    }
    Changed(Aspect::Text);
}

int Edit::GetLineCount() const {
    Lock lock(UiLock());
    if (!node_) return 0;
    // Line feeds are counted, so "a\r\nb" has two lines, an empty text has one, and a text that
    // ends in a line feed has an empty last line.
    return 1 + int(std::count(node_->text.begin(), node_->text.end(), L'\n'));
}

long long Edit::WidestLine(std::wstring_view text) const {
    // A character's width in hundredths of a pixel, measured over a run of it: the toolkit places characters
    // at fractions of a pixel, and a whole pixel rounded off each would add up over a long line.
    constexpr int kRun = 100;
    const Font font = GetFont();
    // Each distinct character is measured once per call, since a measurement goes to the backend
    // and a long text repeats the same few.
    std::unordered_map<wchar_t, long long> widths;
    const auto width = [&](wchar_t c) {
        auto [at, added] = widths.try_emplace(c, 0);
        // A tab reaches at most the next stop, eight spaces on.
        if (added)
            at->second = c == L'\t' ? 8 * GetBackend().MeasureText(font, std::wstring(kRun, L' ')).cx
                                    : GetBackend().MeasureText(font, std::wstring(kRun, c)).cx;
        return at->second;
    };
    long long widest = 0, line = 0;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\u2029') {
            line = 0;
            continue;
        }
        line += width(c);
        widest = std::max(widest, line);
    }
    // Only the final sum is rounded, and upwards. Ten characters whose run of 100 measures 725
    // pixels add up to 7250, and (7250 + 99) / 100 gives 73 pixels for a true width of 72.5.
    return (widest + kRun - 1) / kRun;
}

// The base backend has no practical limit and returns the largest long long, so the answer can be
// false only with a backend that overrides WidestEditLine.
bool Edit::ShowsEveryLineEnd(std::wstring_view text) const {
    return WidestLine(text) <= GetBackend().WidestEditLine();
}

bool Edit::CanUndo() const {
    Lock lock(UiLock());
    return node_ && node_->canUndo;
}

bool Edit::Undo() {
    if (!node_) return false;
    {
        Lock lock(UiLock());
        if (!node_->canUndo) return false;
        // The record is moved out of the node first, so that the text handed to ChangeText does
        // not live in the node being changed. The step then runs in reverse: after "abc" was
        // inserted at 5, three characters are removed at 5 and the earlier text, here none, is put
        // back.
        const detail::Node::TextChange undo = std::move(node_->undo);
        node_->ChangeText(undo.at, undo.added, undo.removed);
    }
    Changed(Aspect::Text);
    return true;
}

// CanUndo and Undo go by the flag; the record is cleared as well so that the removed text is not
// kept.
void Edit::EmptyUndoBuffer() {
    if (!node_) return;
    Lock lock(UiLock());
    node_->canUndo = false;
    node_->undo = {};
}

void Edit::GetSel(int& start, int& end) const {
    Lock lock(UiLock());
    start = end = 0;
    if (!node_) return;
    // SetSel stores its numbers unchecked and in either order, so they are put in order and fitted
    // to the text here. With ten characters, a stored 12 and 4 come back as 4 and 10. Cut, Copy
    // and Paste rely on this for valid positions.
    const int length = int(node_->text.size());
    start = std::clamp(std::min(node_->selStart, node_->selEnd), 0, length);
    end = std::clamp(std::max(node_->selStart, node_->selEnd), 0, length);
}

void Edit::SetSel(int start, int end) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->selStart = start;
        node_->selEnd = end;
    }
    Changed(Aspect::Selection);
}

void Edit::Copy() const {
    int start, end;
    GetSel(start, end);
    // Without a selection the clipboard keeps what it has.
    if (start == end) return;
    std::wstring selected;
    {
        Lock lock(UiLock());
        selected = node_->text.substr(std::size_t(start), std::size_t(end - start));
    }
    SetClipboardText(selected);
}

bool Edit::Cut() {
    int start, end;
    GetSel(start, end);
    // The read-only test comes before Copy, so a refused cut leaves the clipboard alone as well.
    if (start == end || IsReadOnly()) return false;
    Copy();
    {
        Lock lock(UiLock());
        node_->ChangeText(std::size_t(start), std::size_t(end - start), {});
        node_->selStart = node_->selEnd = start;
    }
    Changed(Aspect::Text);
    return true;
}

bool Edit::Paste() {
    const std::optional<std::wstring> clip = GetClipboardText();
    // A clipboard that cannot be opened and one without text end the same way: nothing changes and
    // the result is false.
    if (!clip || clip->empty() || IsReadOnly()) return false;
    int start, end;
    GetSel(start, end);
    {
        Lock lock(UiLock());
        std::wstring inserted = *clip;
        // What would pass the limit is not inserted.
        inserted.resize(std::min(inserted.size(), node_->RoomReplacing(std::size_t(end - start))));
        // When no character fits and nothing is selected there is no change to report. With a
        // selection the paste goes on even with nothing to insert, and the selected text is
        // removed.
        if (inserted.empty() && start == end) return false;
        node_->ChangeText(std::size_t(start), std::size_t(end - start), inserted);
        // The caret ends up behind the inserted text, counted by what was really inserted and not
        // by the clipboard's length.
        node_->selStart = node_->selEnd = start + int(inserted.size());
    }
    Changed(Aspect::Text);
    return true;
}

// ComboBox and ListBox

int ComboBox::AddString(std::wstring_view text) {
    if (!node_) return -1;
    int index;
    {
        Lock lock(UiLock());
        auto& e = node_->entries;
        index = int(e.size());
        // A sorted control places the text before the first entry greater than it, so equal texts
        // keep the order they were added in. The comparison goes by character codes, which puts
        // "Z" before "a", although the searches below ignore case.
        if (Sorted(*node_)) {
            index = 0;
            while (index < int(e.size()) && !(std::wstring_view(text) < e[std::size_t(index)].text))
                ++index;
        }
        e.insert(e.begin() + index, ComboEntry{std::wstring(text)});
        // Keeps the same entry selected when it moves down: with entry 2 selected, an insertion at
        // 1 makes it 3. No selection is -1, which is below every index and so stays.
        if (node_->curSel >= index) ++node_->curSel;
    }
    Changed(Aspect::Items);
    return index;
}

// Puts the entry exactly where it is asked to, even in a sorted control. An index out of range
// appends, and the returned index tells where the entry went.
int ComboBox::InsertString(int index, std::wstring_view text) {
    if (!node_) return -1;
    {
        Lock lock(UiLock());
        auto& e = node_->entries;
        if (index < 0 || index > int(e.size())) index = int(e.size());
        e.insert(e.begin() + index, ComboEntry{std::wstring(text)});
        if (node_->curSel >= index) ++node_->curSel;
    }
    Changed(Aspect::Items);
    return index;
}

// Returns how many entries are left, or -1 when the index names none, so 0 means that the last
// entry was deleted.
int ComboBox::DeleteString(int index) {
    if (!node_) return -1;
    int left;
    {
        Lock lock(UiLock());
        auto& e = node_->entries;
        if (index < 0 || index >= int(e.size())) return -1;
        e.erase(e.begin() + index);
        // Deleting the selected entry leaves none selected; deleting one above it moves the
        // selection up with its entry, so 3 becomes 2 after entry 1 goes.
        if (node_->curSel == index)
            node_->curSel = -1;
        else if (node_->curSel > index)
            --node_->curSel;
        left = int(e.size());
    }
    Changed(Aspect::Items);
    return left;
}

void ComboBox::ResetContent() {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->entries.clear();
        node_->curSel = -1;
        // Only a combo box shows the chosen entry as its own text. For a list box or a tab control
        // the node's text is left as it is.
        if (node_->kind == Kind::ComboBox) node_->text.clear();
    }
    Changed(Aspect::Items);
}

int ComboBox::GetCount() const {
    Lock lock(UiLock());
    return node_ ? int(node_->entries.size()) : 0;
}

int ComboBox::GetCurSel() const {
    Lock lock(UiLock());
    return node_ ? node_->curSel : -1;
}

int ComboBox::SetCurSel(int index) {
    if (!node_) return -1;
    {
        Lock lock(UiLock());
        // An index that names no entry clears the selection instead of failing. The return value
        // is the index really set, so a caller can tell by -1.
        if (index < -1 || index >= int(node_->entries.size())) index = -1;
        node_->curSel = index;
        // A combo box's text follows the selection and is emptied when the selection is cleared.
        if (node_->kind == Kind::ComboBox)
            node_->text = index >= 0 ? node_->entries[std::size_t(index)].text : std::wstring();
    }
    Changed(Aspect::Value);
    return index;
}

std::wstring ComboBox::GetLBText(int index) const {
    Lock lock(UiLock());
    if (!node_ || index < 0 || index >= int(node_->entries.size())) return {};
    return node_->entries[std::size_t(index)].text;
}

// Looks for the whole text without regard to case, starting behind startAfter and wrapping round,
// so startAfter itself is tried last. With three entries and startAfter 1 the order is 2, 0, 1;
// any negative start gives 0, 1, 2.
int ComboBox::FindStringExact(int startAfter, std::wstring_view text) const {
    Lock lock(UiLock());
    if (!node_) return -1;
    const int n = int(node_->entries.size());
    for (int k = 1; k <= n; ++k) {
        // With no entries the loop does not run, so the remainder is never taken by zero.
        const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
        if (EqualsNoCase(node_->entries[std::size_t(i)].text, text)) return i;
    }
    return -1;
}

// Searches in the same order as FindStringExact but accepts an entry that only begins with the
// text. When nothing matches, the current selection stays.
int ComboBox::SelectString(int startAfter, std::wstring_view text) {
    int found = -1;
    {
        Lock lock(UiLock());
        if (!node_) return -1;
        const int n = int(node_->entries.size());
        for (int k = 1; k <= n && found < 0; ++k) {
            const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
            if (StartsWithNoCase(node_->entries[std::size_t(i)].text, text)) found = i;
        }
    }
    // The selection is made after the lock's block, since SetCurSel ends in Changed.
    if (found >= 0) SetCurSel(found);
    return found;
}

// The value belongs to the caller and is not reported through Changed. An index out of range is
// ignored.
void ComboBox::SetItemData(int index, std::uintptr_t data) {
    Lock lock(UiLock());
    if (node_ && index >= 0 && index < int(node_->entries.size()))
        node_->entries[std::size_t(index)].data = data;
}

void ComboBox::SetFieldHeight(int height) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->fieldHeight = height;
    }
    Changed(Aspect::Geometry);
}

std::uintptr_t ComboBox::GetItemData(int index) const {
    Lock lock(UiLock());
    if (!node_ || index < 0 || index >= int(node_->entries.size())) return 0;
    return node_->entries[std::size_t(index)].data;
}

int ListBox::GetSel(int index) const {
    Lock lock(UiLock());
    if (!node_ || index < 0 || index >= int(node_->entries.size())) return 0;
    // An entry counts as selected by its own flag, which SetSel writes, or by being the current
    // selection, which SetCurSel writes.
    return node_->entries[std::size_t(index)].selected || node_->curSel == index;
}

void ListBox::SetSel(int index, bool select) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        if (index < 0 || index >= int(node_->entries.size())) return;
        node_->entries[std::size_t(index)].selected = select;
    }
    Changed(Aspect::Value);
}

// Counts the entries' own flags only; unlike GetSel, it does not take the current selection into
// account.
int ListBox::GetSelCount() const {
    Lock lock(UiLock());
    if (!node_) return 0;
    return int(
        std::count_if(node_->entries.begin(), node_->entries.end(), [](auto& e) { return e.selected; }));
}

// ListCtrl

int ListCtrl::InsertColumn(int index, std::wstring_view heading, int format, int width) {
    if (!node_) return -1;
    {
        Lock lock(UiLock());
        auto& c = node_->columns;
        if (index < 0 || index > int(c.size())) index = int(c.size());
        c.insert(c.begin() + index, ListColumn{std::wstring(heading), format, width});
        // Cells behind the new column move right to stay under their headings; a row too short to
        // reach it needs no change, because a missing cell reads as empty. An insertion at 0 moves
        // no cells, so the first cell's text then stands under the new heading.
        for (auto& r : node_->rows)
            if (int(r.cells.size()) > index && index > 0)
                r.cells.insert(r.cells.begin() + index, std::wstring());
    }
    Changed(Aspect::Items);
    return index;
}

bool ListCtrl::DeleteColumn(int index) {
    if (!node_) return false;
    {
        Lock lock(UiLock());
        auto& c = node_->columns;
        if (index < 0 || index >= int(c.size())) return false;
        c.erase(c.begin() + index);
        node_->columnDeleted = true;
        // Each row that reaches the deleted column loses its cell there, so the later cells stay
        // under their own headings.
        for (auto& r : node_->rows)
            if (int(r.cells.size()) > index) r.cells.erase(r.cells.begin() + index);
    }
    Changed(Aspect::Items);
    return true;
}

int ListCtrl::GetColumnCount() const {
    Lock lock(UiLock());
    return node_ ? int(node_->columns.size()) : 0;
}

int ListCtrl::GetColumnWidth(int column) const {
    Lock lock(UiLock());
    if (!node_ || column < 0 || column >= int(node_->columns.size())) return 0;
    return node_->columns[std::size_t(column)].width;
}

void ListCtrl::SetColumnWidth(int column, int width) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        if (column < 0 || column >= int(node_->columns.size())) return;
        node_->columns[std::size_t(column)].width = width;
    }
    Changed(Aspect::Items);
}

std::wstring ListCtrl::GetColumnText(int column) const {
    Lock lock(UiLock());
    if (!node_ || column < 0 || column >= int(node_->columns.size())) return {};
    return node_->columns[std::size_t(column)].text;
}

int ListCtrl::InsertItem(int index, std::wstring_view text, int image) {
    if (!node_) return -1;
    {
        Lock lock(UiLock());
        auto& rows = node_->rows;
        if (index < 0 || index > int(rows.size())) index = int(rows.size());
        ListRow row;
        row.cells.push_back(std::wstring(text));
        row.image = image;
        rows.insert(rows.begin() + index, std::move(row));
        // The selected set, the selection mark and the focused row hold row numbers, so all three
        // must shift with the rows: a focus on row 4 becomes 5 after an insertion at 2. The -1 for
        // none is left alone.
        node_->selected.Insert(index);
        for (int* row : {&node_->selectionMark, &node_->focusedRow})
            if (*row >= index) ++*row;
    }
    Changed(Aspect::Items);
    return index;
}

bool ListCtrl::SetItemText(int item, int subItem, std::wstring_view text) {
    if (!node_ || subItem < 0) return false;
    {
        Lock lock(UiLock());
        if (item < 0 || item >= int(node_->rows.size())) return false;
        auto& cells = node_->rows[std::size_t(item)].cells;
        // A row holds only as many cells as were written to it. Writing cell 3 of a row that has
        // one fills the gap with empty cells; subItem is not checked against the columns.
        if (int(cells.size()) <= subItem) cells.resize(std::size_t(subItem) + 1);
        cells[std::size_t(subItem)] = text;
    }
    Changed(Aspect::Items);
    return true;
}

std::wstring ListCtrl::GetItemText(int item, int subItem) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size()) || subItem < 0) return {};
    auto& cells = node_->rows[std::size_t(item)].cells;
    return subItem < int(cells.size()) ? cells[std::size_t(subItem)] : std::wstring();
}

bool ListCtrl::DeleteItem(int item) {
    if (!node_) return false;
    {
        Lock lock(UiLock());
        if (item < 0 || item >= int(node_->rows.size())) return false;
        node_->rows.erase(node_->rows.begin() + item);
        node_->selected.Erase(item);
        // A mark or focus on the deleted row becomes -1, one below it moves up, and one above it
        // stays. After row 3 is deleted, 3 gives -1, 5 gives 4 and 2 stays 2.
        for (int* row : {&node_->selectionMark, &node_->focusedRow})
            *row = *row == item ? -1 : *row > item ? *row - 1 : *row;
        if (node_->rows.empty()) node_->emptied = true;
    }
    Changed(Aspect::Items);
    return true;
}

void ListCtrl::DeleteAllItems() {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->rows.clear();
        // Everything that refers to rows by number is reset along with them, or it would point at
        // rows that no longer exist.
        node_->selected = {};
        node_->selectionMark = node_->focusedRow = -1;
        node_->emptied = true;
        node_->topIndex = 0;
    }
    Changed(Aspect::Items);
}

int ListCtrl::GetItemCount() const {
    Lock lock(UiLock());
    return node_ ? int(node_->rows.size()) : 0;
}

void ListCtrl::SetExtendedStyle(std::uint32_t style) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->listExStyle = style;
    }
    Changed(Aspect::Style);
}

std::uint32_t ListCtrl::GetExtendedStyle() const {
    Lock lock(UiLock());
    return node_ ? node_->listExStyle : 0;
}

void ListCtrl::SetCheck(int item, bool checked) {
    // The state and mask are both 0, so that only the check mark is meant to change. SetItemState
    // goes through the same function.
    if (node_ && item >= 0) input::ChangeRows(node_, item, 0, 0, checked);
}

bool ListCtrl::GetCheck(int item) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size())) return false;
    return node_->rows[std::size_t(item)].checked;
}

void ListCtrl::SetItemState(int item, unsigned state, unsigned mask) {
    if (node_) input::ChangeRows(node_, item, state, mask);
}

unsigned ListCtrl::GetItemState(int item, unsigned mask) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size())) return 0;
    return node_->rows[std::size_t(item)].state & mask;
}

int ListCtrl::GetSelectedCount() const {
    Lock lock(UiLock());
    return node_ ? node_->selected.Count() : 0;
}

// Returns the first matching row behind start, or -1, so a loop begins with -1 and passes each
// result back in.
int ListCtrl::GetNextItem(int start, unsigned flags) const {
    Lock lock(UiLock());
    if (!node_) return -1;
    // For selected rows alone the set of selected row numbers gives the answer without going
    // through the rows.
    if (flags == LVNI_SELECTED) return node_->selected.Next(std::max(start, -1));
    for (int i = start + 1; i < int(node_->rows.size()); ++i) {
        const unsigned s = node_->rows[std::size_t(i)].state;
        // When both flags are given, a row that is selected or focused matches; it need not be
        // both.
        if (flags == LVNI_ALL || ((flags & LVNI_SELECTED) && (s & LVIS_SELECTED)) ||
            ((flags & LVNI_FOCUSED) && (s & LVIS_FOCUSED)))
            return i;
    }
    return -1;
}

void ListCtrl::SetItemData(int item, std::uintptr_t data) {
    Lock lock(UiLock());
    if (node_ && item >= 0 && item < int(node_->rows.size())) node_->rows[std::size_t(item)].data = data;
}

std::uintptr_t ListCtrl::GetItemData(int item) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size())) return 0;
    return node_->rows[std::size_t(item)].data;
}

void ListCtrl::SetItemImage(int item, int image) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        if (item < 0 || item >= int(node_->rows.size())) return;
        node_->rows[std::size_t(item)].image = image;
    }
    Changed(Aspect::Items);
}

int ListCtrl::GetItemImage(int item) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size())) return -1;
    return node_->rows[std::size_t(item)].image;
}

void ListCtrl::SetImageList(const ImageList& images) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // The node gets copies of these values, so a later change to the caller's image list needs
        // another call to show.
        node_->imageBase = images.bitmap;
        node_->imageCount = images.count;
        node_->imageBitmaps = images.bitmaps;
    }
    Changed(Aspect::Image);
}

std::vector<int> ListCtrl::GetImageBitmaps() const {
    Lock lock(UiLock());
    return node_ ? node_->imageBitmaps : std::vector<int>{};
}

void ListCtrl::SetCellColors(int item, int subItem, Colour text, Colour background) {
    if (!node_ || subItem < 0) return;
    {
        Lock lock(UiLock());
        if (item < 0 || item >= int(node_->rows.size())) return;
        auto& r = node_->rows[std::size_t(item)];
        // Both colour lists grow only as far as needed, with kNoColour in the gap: colouring cell
        // 2 of a fresh row leaves cells 0 and 1 without a colour of their own.
        if (int(r.textColours.size()) <= subItem) r.textColours.resize(std::size_t(subItem) + 1, kNoColour);
        if (int(r.bkColours.size()) <= subItem) r.bkColours.resize(std::size_t(subItem) + 1, kNoColour);
        r.textColours[std::size_t(subItem)] = text;
        r.bkColours[std::size_t(subItem)] = background;
    }
    Changed(Aspect::Items);
}

Colour ListCtrl::GetCellTextColor(int item, int subItem) const {
    Lock lock(UiLock());
    if (!node_ || item < 0 || item >= int(node_->rows.size()) || subItem < 0) return kNoColour;
    auto& r = node_->rows[std::size_t(item)];
    return subItem < int(r.textColours.size()) ? r.textColours[std::size_t(subItem)] : kNoColour;
}

int ListCtrl::FindItem(std::wstring_view text, int start) const {
    Lock lock(UiLock());
    if (!node_) return -1;
    // Compares the whole text of the first cell without regard to case. The search starts behind
    // start, with -1 for the top, and does not wrap round as the combo box's search does.
    for (int i = start + 1; i < int(node_->rows.size()); ++i)
        if (EqualsNoCase(node_->rows[std::size_t(i)].cells[0], text)) return i;
    return -1;
}

int ListCtrl::GetRowHeight() const {
    // The layer's own estimate, 20 for a font 16 high. GetItemRect replaces it when the backend
    // knows the real height.
    return GetBackend().FontMetrics(GetFont()).height + 4;
}

void ListCtrl::EnsureVisible(int item, bool partialOK) {
    if (!node_) return;
    const int page = GetCountPerPage();
    // The row below the whole rows shows in part when the height leaves room for one.
    const bool partlyBelow = partialOK && page > 0 && GetRowHeight() * page < RowsHeight();
    {
        Lock lock(UiLock());
        if (item < 0 || item >= int(node_->rows.size())) return;
        // Scrolls no further than needed. A row above the view becomes the top row, and one below
        // it the last whole row: with ten rows to a page and top 0, row 15 gives top 6, which
        // shows rows 6 to 15. When a partly shown row is enough and there is room for one, row 10
        // causes no scroll.
        if (item < node_->topIndex)
            node_->topIndex = item;
        else if (page > 0 && item >= node_->topIndex + page + (partlyBelow ? 1 : 0))
            node_->topIndex = item - page + 1;
        // The request is recorded and reported even when topIndex did not have to change.
        node_->rowToShow = item;
        node_->rowPartlyEnough = partialOK;
    }
    Changed(Aspect::Scroll);
}

int ListCtrl::GetTopIndex() const {
    // A backend that scrolls the list itself knows the real top row; topIndex is used only when it
    // does not answer.
    if (int top = 0, page = 0; node_ && GetBackend().ListPage(node_, top, page)) return top;
    Lock lock(UiLock());
    return node_ ? node_->topIndex : 0;
}

int ListCtrl::RowsHeight() const {
    const bool report = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    // A report list loses its header, taken to be one row and 4 pixels high. With rows of 20, a
    // client height of 224 leaves 200, room for ten rows.
    return GetClientRect().Height() - (report ? GetRowHeight() + 4 : 0);
}

int ListCtrl::GetCountPerPage() const {
    if (!node_) return 0;
    if (int top = 0, page = 0; GetBackend().ListPage(node_, top, page)) return page;
    // A list lower than its header would give a negative count, so the result stops at 0. The row
    // height includes 4 added pixels and keeps the division away from zero.
    return std::max(0, RowsHeight() / GetRowHeight());
}

bool ListCtrl::GetItemRect(int item, Rect& r, int code) const {
    if (!node_ || item < 0 || item >= GetItemCount()) return false;
    int row = GetRowHeight();
    const bool report = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    // The place follows from the distance to the top row: in a report with rows of 20 and top row
    // 3, row 5 starts at 24 + 2 * 20 = 64. Rows scrolled out of view still get a rectangle, above
    // or below the client area.
    int top = (report ? row + 4 : 0) + (item - GetTopIndex()) * row;
    // Where the toolkit shows the row, when it says so (its header and row heights are its own).
    if (Rect shown; GetBackend().ListRowPlace(node_, item, shown)) {
        top = shown.top;
        row = shown.Height();
    }
    int width = 0;
    {
        Lock lock(UiLock());
        for (auto& c : node_->columns)
            width += c.width;
        // A row is as wide as all its columns together; outside report view, or without columns,
        // it takes the client width instead.
        if (!report || node_->columns.empty()) width = node_->client.cx;
    }
    int icon = 0;
    {
        Lock lock(UiLock());
        // Room for an icon is kept as soon as the list has images, whether or not this row shows
        // one.
        if (node_->imageBase || !node_->imageBitmaps.empty()) icon = 16;
    }
    switch (code) {
    case LVIR_ICON:
        r = {0, top, icon, top + row};
        break;
    case LVIR_LABEL:
        // The label starts behind the icon and ends with the first column, so that in a report it
        // leaves out the other cells.
        r = {icon, top, report && GetColumnCount() ? GetColumnWidth(0) : width, top + row};
        break;
    default:
        r = {0, top, width, top + row};
        break;
    }
    return true;
}

bool ListCtrl::GetSubItemRect(int item, int subItem, Rect& r) const {
    if (!GetItemRect(item, r, LVIR_BOUNDS) || subItem < 0 || subItem >= std::max(1, GetColumnCount()))
        return false;
    int left = 0;
    for (int c = 0; c < subItem; ++c)
        left += GetColumnWidth(c);
    // The columns before the cell give its left edge: with widths 50, 80 and 60, cell 2 runs from
    // 130 to 190. Cell 0 is the first column alone, not the whole row. A list without columns has
    // only cell 0, as wide as the row.
    r.left = left;
    r.right = left + (GetColumnCount() ? GetColumnWidth(subItem) : r.Width());
    return true;
}

int ListCtrl::HitTest(Point p, unsigned* flags) const {
    // Every row is as high as the top row: the row under the point follows from the top row's place.
    const int count = GetItemCount(), top = std::min(GetTopIndex(), count - 1);
    Rect r;
    int i = -1;
    if (top >= 0 && GetItemRect(top, r, LVIR_BOUNDS) && r.Height() > 0) {
        const int below = p.y - r.top;
        // Rounds down for points above the top row too, where plain division would round towards
        // zero. With rows of 20, one pixel above gives -1, as does 20 above, and 21 above gives
        // -2.
        i = top + (below >= 0 ? below / r.Height() : -((r.Height() - 1 - below) / r.Height()));
    }
    // The calculated row is checked against its own rectangle, which also rules out a point to the
    // right of the last column.
    if (i >= 0 && i < count && GetItemRect(i, r, LVIR_BOUNDS) && r.Contains(p)) {
        if (flags) {
            // The check box is taken to be the first 16 pixels of the row unless the backend gives
            // its real place. It is tested before the icon, because the two areas can overlap.
            Rect box{r.left, r.top, r.left + 16, r.bottom}, icon;
            const bool boxed = GetExtendedStyle() & LVS_EX_CHECKBOXES;
            if (boxed) GetBackend().ListCheckBoxPlace(node_, i, box);
            GetItemRect(i, icon, LVIR_ICON);
            *flags = boxed && box.Contains(p) ? LVHT_ONITEMSTATEICON
                     : icon.Contains(p)       ? LVHT_ONITEMICON
                                              : LVHT_ONITEMLABEL;
        }
        return i;
    }
    if (flags) *flags = LVHT_NOWHERE;
    return -1;
}

void ListCtrl::EnableToolTips(bool enable) {
    if (!node_) return;
    Lock lock(UiLock());
    node_->tipsEnabled = enable;
}

// TabCtrl

namespace {
// A tab control keeps its tabs in the same entries and selection as a combo box. This gives a
// temporary combo box handle on the tab control's node, so its methods serve here; the node's kind
// is unchanged, so their steps for combo boxes alone are skipped.
ComboBox Entries(const Window& w) {
    ComboBox c;
    static_cast<Window&>(c) = w;
    return c;
}
} // namespace

int TabCtrl::InsertItem(int index, std::wstring_view text) {
    return Entries(*this).InsertString(index, text);
}
int TabCtrl::GetItemCount() const {
    return Entries(*this).GetCount();
}
int TabCtrl::GetCurSel() const {
    return Entries(*this).GetCurSel();
}
// Returns the tab selected before, unlike ComboBox::SetCurSel, which returns the new one.
int TabCtrl::SetCurSel(int index) {
    const int old = GetCurSel();
    Entries(*this).SetCurSel(index);
    return old;
}
std::wstring TabCtrl::GetItemText(int index) const {
    return Entries(*this).GetLBText(index);
}
void TabCtrl::DeleteAllItems() {
    Entries(*this).ResetContent();
}

// ProgressCtrl

void ProgressCtrl::SetRange(int low, int high) {
    // The position is not fitted to the new range here; the next SetPos does that.
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->low = low;
        node_->high = high;
    }
    Changed(Aspect::Value);
}

void ProgressCtrl::GetRange(int& low, int& high) const {
    Lock lock(UiLock());
    low = node_ ? node_->low : 0;
    high = node_ ? node_->high : 0;
}

int ProgressCtrl::SetPos(int pos) {
    if (!node_) return 0;
    int old;
    {
        Lock lock(UiLock());
        old = node_->pos;
        // The ends are put in order first, because std::clamp needs its lower bound first: in a
        // range from 100 to 0, position 150 becomes 100.
        node_->pos = std::clamp(pos, std::min(node_->low, node_->high), std::max(node_->low, node_->high));
    }
    Changed(Aspect::Value);
    return old;
}

int ProgressCtrl::GetPos() const {
    Lock lock(UiLock());
    return node_ ? node_->pos : 0;
}

int ProgressCtrl::OffsetPos(int delta) {
    return SetPos(GetPos() + delta);
}

void ProgressCtrl::SetStep(int step) {
    Lock lock(UiLock());
    if (node_) node_->step = step;
}

// Moves by the stored step and, like SetPos, returns the position before the move. In a range from
// 0 to 100 with step 10, a bar at 95 stops at 100 and 95 is returned.
int ProgressCtrl::StepIt() {
    int step;
    {
        Lock lock(UiLock());
        step = node_ ? node_->step : 0;
    }
    return OffsetPos(step);
}

// IpAddressCtrl

void IpAddressCtrl::SetAddress(int b0, int b1, int b2, int b3) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        const int v[4] = {b0, b1, b2, b3};
        for (int i = 0; i < 4; ++i) {
            // Each part is held to one byte, so 300 becomes 255. Marking it filled is what tells a
            // 0 that was set from an empty field.
            node_->ip[i] = std::uint8_t(std::clamp(v[i], 0, 255));
            node_->ipFilled[i] = true;
        }
    }
    Changed(Aspect::Value);
}

// Returns how many of the four fields are filled. An empty field is given as 0, so only a result
// of 4 means a complete address. Without a node the outputs are not written.
int IpAddressCtrl::GetAddress(std::uint8_t& b0, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3) const {
    Lock lock(UiLock());
    if (!node_) return 0;
    std::uint8_t* out[4] = {&b0, &b1, &b2, &b3};
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        *out[i] = node_->ipFilled[i] ? node_->ip[i] : 0;
        filled += node_->ipFilled[i];
    }
    return filled;
}

bool IpAddressCtrl::IsBlank() const {
    Lock lock(UiLock());
    return !node_ ||
           std::none_of(std::begin(node_->ipFilled), std::end(node_->ipFilled), [](bool f) { return f; });
}

void IpAddressCtrl::ClearAddress() {
    if (!node_) return;
    {
        Lock lock(UiLock());
        for (int i = 0; i < 4; ++i)
            node_->ip[i] = 0, node_->ipFilled[i] = false;
    }
    Changed(Aspect::Value);
}

// ScrollBar

void ScrollBar::SetScrollRange(int low, int high) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->low = low;
        node_->high = high;
    }
    Changed(Aspect::Value);
}

int ScrollBar::SetScrollPos(int pos) {
    if (!node_) return 0;
    int old;
    {
        Lock lock(UiLock());
        old = node_->pos;
        // An upper end below the lower one counts as equal to it, so a range from 10 to 5 holds
        // the position at 10.
        node_->pos = std::clamp(pos, node_->low, std::max(node_->low, node_->high));
    }
    Changed(Aspect::Value);
    return old;
}

int ScrollBar::GetScrollPos() const {
    Lock lock(UiLock());
    return node_ ? node_->pos : 0;
}

// ToolTipCtrl

void ToolTipCtrl::AddTool(const Window& control, std::wstring_view text) {
    // A control has one entry: adding it again replaces its text. While the tips are off the
    // control gets an empty tip, but the text is kept in the table.
    for (auto& [w, t] : tools_)
        if (w == control) {
            t = text;
            Window(w).SetTipText(active_ ? t : std::wstring());
            return;
        }
    tools_.emplace_back(control, std::wstring(text));
    Window(control).SetTipText(active_ ? text : std::wstring_view());
}

// Switching off empties the tips on the controls only, so switching on again can restore each from
// the table.
void ToolTipCtrl::Activate(bool active) {
    active_ = active;
    for (auto& [w, t] : tools_)
        Window(w).SetTipText(active ? t : std::wstring());
}

} // namespace ax::ui
