#pragma once
// The state behind every window handle. Dialog code never sees it; the backends read it (under UiLock) to
// show it.
#include "ui/RowSet.h"
#include "ui/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui {

class Window;
class Menu;

// What a window is; decides the native control the backend shows.
enum class Kind {
    Dialog,  // a dialog or page (top-level or child)
    Label,   // static text, frame or line
    Picture, // static bitmap or icon
    GroupBox,
    Button, // push button (owner-drawn when its style says so)
    CheckBox,
    Radio,
    Edit,
    RichEdit,
    ComboBox,
    ListBox,
    ListView,
    Tab,
    Progress,
    IpAddress,
    ScrollBar,
    Custom, // a window that paints itself
};

struct ListColumn {
    std::wstring text;
    int format = LVCFMT_LEFT;
    int width = 80;
};

struct ListRow {
    std::vector<std::wstring> cells; // cell 0 is the item text
    std::vector<Colour> textColours; // per cell, kNoColour = default
    std::vector<Colour> bkColours;
    bool checked = false;
    unsigned state = 0; // LVIS_*
    int image = -1;
    std::uintptr_t data = 0;
};

struct ComboEntry {
    std::wstring text;
    std::uintptr_t data = 0;
    bool selected = false; // multi-selection list boxes
};

// Aspects a backend is told about when they change.
enum class Aspect {
    Text,
    Enabled,
    Visible,
    Geometry,
    Font,
    Colours,
    Value,
    Items,
    Style,
    Focus,
    Image,
    Paint,
    Menu,
    Tip,
    Limit,     // edits: the most characters they hold
    Selection, // edits: the selection, or the caret when it is empty
    Scroll     // list views: the row asked for comes into view (after the rows themselves)
};

namespace detail {

struct Node {
    Kind kind = Kind::Custom;
    int id = 0;
    std::uint32_t style = 0, exStyle = 0;
    std::wstring text;
    Rect rect;   // in the parent's client coordinates; screen coordinates for a top-level window
    Size client; // client size (top-level windows: rect minus frame)
    Rect decoration; // top-level windows: what a window manager draws around the frame the backend knows of
    bool enabled = true, visible = false, iconic = false;
    int iconSmall = 0, iconBig = 0;
    bool hasFont = false;
    Font font;
    // Colour-label look.
    Colour textColour = kNoColour, bkColour = kNoColour, bkColour2 = kNoColour;
    bool gradient = false, transparent = false;
    int bitmap = 0;         // bitmap or icon resource shown (pictures, bitmap buttons, labels)
    std::wstring imageFile; // pictures: an image file shown in place of a resource
    Size imageSize;         // its shown size; 0 by 0 its own
    std::wstring tip;
    // Values.
    int check = 0;                               // buttons
    int pos = 0, low = 0, high = 100, step = 10; // progress and scroll bars
    int limit = 0;                               // edits: 0 = default limit
    // Edits: what undoes the last change (its `added` characters from `at` go back to `removed`); an undo is
    // itself a change, so a second one redoes. Kept as the change alone, a key costs its own size, not the text's.
    struct TextChange {
        std::size_t at = 0, added = 0;
        std::wstring removed;
    } undo;
    bool canUndo = false;
    int selStart = 0, selEnd = 0;                // edits: the selection, in characters
    int curSel = -1;                 // combo, list box, tab
    int fieldHeight = 0;             // combo: its closed field's height; 0 = one line of its font
    std::vector<ComboEntry> entries; // combo, list box, tab
    std::vector<ListColumn> columns; // list view
    std::vector<ListRow> rows;
    RowSet selected;      // list view: the rows whose state holds LVIS_SELECTED
    bool emptied = false; // list view: all its rows went since the backend last showed them
    int selectionMark = -1; // list view: where Shift selects from (-1: from the focused row)
    int focusedRow = -1;    // list view: the row that took LVIS_FOCUSED last (it may have lost it since)
    std::uint32_t listExStyle = 0;
    int imageBase = 0; // list view: bitmap resource of the image list; 0 = none
    int imageCount = 0;
    std::vector<int> imageBitmaps; // list view: an image list of one bitmap resource per image
    int topIndex = 0;              // list view: its first row shown, where the layer keeps the geometry
    bool columnDeleted = false;    // list view: a column went since the backend last laid out the columns
    int rowToShow = -1;            // list view: the row to bring into view, until the backend has
    bool rowPartlyEnough = false;  // and whether a part of it in view is enough
    std::uint8_t ip[4] = {0, 0, 0, 0};
    bool ipFilled[4] = {false, false, false, false};
    bool tipsEnabled = false;
    bool redrawOff = false; // SetRedraw(false): the backend holds the changes until redrawing is on again
    bool trackHover = false, trackLeave = false; // mouse tracking armed
    // Tree.
    Window* handler = nullptr; // the object that receives this window's messages
    Node* parent = nullptr;    // the parent or owner; for top-level windows the owner
    bool topLevel = false;
    std::vector<std::shared_ptr<Node>> children;
    Node* focus = nullptr; // dialogs: the control with the keyboard focus
    int templateId = 0;
    bool ended = false; // dialogs: EndDialog was called
    int result = 0;
    int modalDepth = 0;
    bool typed = false; // top-level windows: the user changed the text of one of its edits
    std::uint64_t activated = 0; // top-level windows: when the user last came to it (shown or activated)
    bool destroyed = false;
    Menu* menu = nullptr;
    std::shared_ptr<Menu> systemMenu;
    std::map<int, int> timers; // id -> period in ms
    void* peer = nullptr;      // the backend's object
    std::uint64_t serial = 0;

    // Edits: `count` characters from `at` replaced by `inserted`, undone by the next undo (call under the ui lock).
    void ChangeText(std::size_t at, std::size_t count, std::wstring_view inserted) {
        undo = {at, inserted.size(), text.substr(at, count)};
        canUndo = true;
        text.replace(at, count, inserted);
    }
    // Edits: the most characters that may replace `count` of the text within the limit (none set: any).
    std::size_t RoomReplacing(std::size_t count) const {
        if (limit <= 0) return std::wstring::npos;
        const std::size_t others = text.size() - count;
        return std::size_t(limit) > others ? std::size_t(limit) - others : 0;
    }
};

// A number that grows with each call: the order in which windows were made or came forward.
std::uint64_t NextSerial();

} // namespace detail

// The one lock of the ui state: every read and write of a window's state holds it briefly. Never held while a
// handler of dialog code runs.
std::recursive_mutex& UiLock();

} // namespace ax::ui
