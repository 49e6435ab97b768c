#pragma once
// Control handles: thin typed views over a control window. Get one with dialog.Item<ComboBox>(id), or bind a
// member with Dialog::SubclassDlgItem(id, member) when the member must receive the control's messages.
#include "ui/Window.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ax::ui {

// Static text with the colour-label look: text and background colours, a two-colour gradient, a font, a
// transparent background, an optional bitmap.
class Label : public Window {
public:
    void SetTextColor(Colour c);
    void SetBkColor(Colour c, Colour second = kNoColour, bool gradient = false);
    void SetTransparent(bool transparent = true);
    void SetFont(std::wstring_view face, int height, int weight = 400);
    using Window::SetFont;
    // printf-style text.
    void Format(const wchar_t* format, ...);
    void SetBitmap(int bitmapId);
    Colour GetTextColor() const;
    Colour GetBkColor() const;
    bool IsTransparent() const;
    int GetBitmap() const;
};

class Picture : public Label {
public:
    // Shows the picture of an image file (BMP, PNG, JPEG) at `size` (0 by 0: its own size).
    void SetImageFile(const std::wstring& file, Size size = {});
    std::wstring GetImageFile() const;
    Size GetImageSize() const;
};

// The size of the picture in an image file; nothing when it cannot be read as an image.
std::optional<Size> ImageFileSize(const std::wstring& file);

class Button : public Window {
public:
    void SetCheck(int state);
    int GetCheck() const;
    void SetBitmap(int bitmapId);
    void SetButtonStyle(std::uint32_t style);
};

class Edit : public Window {
public:
    // At most `maxChars` characters from the user: what is typed or pasted past them is refused, the first
    // ones kept. The program's own text is shown whole, however long.
    void LimitText(int maxChars);
    int GetLimitText() const;
    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const;
    void ReplaceSel(std::wstring_view text); // appends at the end (the caret of programmatic edits)
    int GetLineCount() const;
    // The width in pixels of the text's widest line in this edit's font, each character measured alone.
    long long WidestLine(std::wstring_view text) const;
    // Whether the end of every line of the text can be scrolled to and shown.
    bool ShowsEveryLineEnd(std::wstring_view text) const;
    bool CanUndo() const;
    bool Undo();
    void EmptyUndoBuffer();
    // The selection [start, end) in characters; the user's selection in the shown control. SetSel(n, n) puts
    // the caret before character n.
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end);
    // Clipboard commands on the selection; Paste replaces it, within the text limit. True when the text
    // changed.
    bool Cut();
    void Copy() const;
    bool Paste();
};

class RichEdit : public Edit {};

// Combo box and list box share the entry list.
class ComboBox : public Window {
public:
    int AddString(std::wstring_view text); // sorted position when the control sorts
    int InsertString(int index, std::wstring_view text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index); // -1 clears; returns the index or -1 when out of range
    std::wstring GetLBText(int index) const;
    int FindStringExact(int startAfter, std::wstring_view text) const; // without regard to case
    int SelectString(int startAfter, std::wstring_view text);          // by prefix, without regard to case
    void SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    // The closed list's field `height` pixels tall, in place of one line of its font with the toolkit's
    // margins: a list beside a row of another keeps within that row, where a click chooses for it alone.
    void SetFieldHeight(int height);
};

class ListBox : public ComboBox {
public:
    std::wstring GetText(int index) const { return GetLBText(index); }
    int GetSel(int index) const;
    void SetSel(int index, bool select = true);
    int GetSelCount() const;
};

class ImageList {
public:
    // `count` images standing side by side in one bitmap resource.
    ImageList(int bitmapId = 0, int count = 0) : bitmap(bitmapId), count(count) {}
    // One image per bitmap resource, in this order. Braces list bitmaps: ImageList({169, 332}) and
    // ImageList{169, 332} are two images of one bitmap each.
    explicit ImageList(std::vector<int> bitmapIds)
        : bitmap(0), count(int(bitmapIds.size())), bitmaps(std::move(bitmapIds)) {}
    ImageList(std::initializer_list<int> bitmapIds) : ImageList(std::vector<int>(bitmapIds)) {}
    int bitmap;
    int count;
    std::vector<int> bitmaps;
};

class ListCtrl : public Window {
public:
    int InsertColumn(int index, std::wstring_view heading, int format = LVCFMT_LEFT, int width = 80);
    bool DeleteColumn(int index);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    std::wstring GetColumnText(int column) const;
    int InsertItem(int index, std::wstring_view text, int image = -1);
    bool SetItemText(int item, int subItem, std::wstring_view text);
    std::wstring GetItemText(int item, int subItem) const;
    bool DeleteItem(int item);
    void DeleteAllItems();
    int GetItemCount() const;
    void SetExtendedStyle(std::uint32_t style);
    std::uint32_t GetExtendedStyle() const;
    void SetCheck(int item, bool checked = true);
    bool GetCheck(int item) const;
    void SetItemState(int item, unsigned state, unsigned mask);
    unsigned GetItemState(int item, unsigned mask) const;
    int GetSelectedCount() const;
    int GetNextItem(int start, unsigned flags) const; // LVNI_SELECTED / LVNI_ALL
    void SetItemData(int item, std::uintptr_t data);
    std::uintptr_t GetItemData(int item) const;
    void SetItemImage(int item, int image);
    int GetItemImage(int item) const;
    void SetImageList(const ImageList& images);
    // The bitmap resources of an image list of several bitmaps; empty when the list has none.
    std::vector<int> GetImageBitmaps() const;
    // Colours of one cell (kNoColour = the list's default).
    void SetCellColors(int item, int subItem, Colour text, Colour background = kNoColour);
    Colour GetCellTextColor(int item, int subItem) const;
    // Exact text of an item, without regard to case, searching from start + 1; -1 when none.
    int FindItem(std::wstring_view text, int start = -1) const;
    // Scrolls the list until the row is in view: wholly, or, with `partialOK`, partly.
    void EnsureVisible(int item, bool partialOK = false);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int GetRowHeight() const;
    // Rectangles of a row (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL) and of a cell, in client coordinates.
    bool GetItemRect(int item, Rect& r, int code) const;
    bool GetSubItemRect(int item, int subItem, Rect& r) const;
    // Row under a client point; -1 when none. `flags` tells where on the row: on its check box
    // (LVHT_ONITEMSTATEICON), its image or its text, or nowhere.
    int HitTest(Point p, unsigned* flags = nullptr) const;
    void EnableToolTips(bool enable = true);

private:
    int RowsHeight() const; // of the client area below the column header
};

class TabCtrl : public Window {
public:
    int InsertItem(int index, std::wstring_view text);
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    std::wstring GetItemText(int index) const;
    void DeleteAllItems();
};

class ProgressCtrl : public Window {
public:
    void SetRange(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int pos); // returns the previous position
    int GetPos() const;
    int OffsetPos(int delta);
    void SetStep(int step);
    int StepIt();
};

class IpAddressCtrl : public Window {
public:
    void SetAddress(int b0, int b1, int b2, int b3);
    // Returns the number of fields that are not blank; the bytes of blank fields are 0.
    int GetAddress(std::uint8_t& b0, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& b3) const;
    bool IsBlank() const;
    void ClearAddress();
};

class ScrollBar : public Window {
public:
    void SetScrollRange(int low, int high);
    int SetScrollPos(int pos);
    int GetScrollPos() const;
};

// The tool tip kit: one tip text per control.
class ToolTipCtrl {
public:
    void Create(const Window& owner) { owner_ = owner; }
    void AddTool(const Window& control, std::wstring_view text);
    void UpdateTipText(std::wstring_view text, const Window& control) { AddTool(control, text); }
    void Activate(bool active);
    bool IsActive() const { return active_; }
    // Mouse messages relayed from pre-translation; the backend shows tips itself, so nothing is needed here.
    void RelayEvent(const Message&) {}

private:
    Window owner_;
    std::vector<std::pair<Window, std::wstring>> tools_;
    bool active_ = true;
};

} // namespace ax::ui
