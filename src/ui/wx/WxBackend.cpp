#include "ui/wx/WxBackend.h"

#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "ui/Input.h"
#include "ui/Menu.h"
#include "ui/Wheel.h"
#include "ui/wx/WxBox.h"
#include "ui/wx/WxDC.h"
#include "ui/wx/WxDrag.h"
#include "ui/wx/WxFileExtension.h"
#include "ui/wx/WxFonts.h"
#include "ui/wx/WxList.h"
#include "ui/wx/WxListSelection.h"
#include "ui/wx/WxPress.h"
#include "ui/wx/WxPrint.h"
#include "ui/wx/WxRows.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/cursor.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

namespace ax::ui::wx {
namespace {

// wx takes menu ids below 0x7FFF or in its range of automatic ids; the program's menu commands reach 0xFFFF,
// so those from 0x7FFF on travel in the automatic range.
int ToWxMenuId(int id) {
    return id < 0x7FFF ? id : wxID_AUTO_HIGHEST - (id - 0x7FFF);
}
int FromWxMenuId(int id) {
    return id >= 0 ? id : 0x7FFF + (wxID_AUTO_HIGHEST - id);
}

// The command of the pop-up menu's item the user chose, taken from the toolkit's own activation of the item:
// wx drops the menu event of a frame while any modal dialog or box runs, and the tray icon's menu opened over
// a box would lose its choice (the tray's Exit chosen while a box waits for its answer).
constexpr char kCommand[] = "ax-command";

void NoteChoice(GtkWidget* item, gpointer chosen) {
    *static_cast<int*>(chosen) = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommand));
}

void KeepChoice(wxMenu& menu, int& chosen) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            KeepChoice(*item->GetSubMenu(), chosen);
        } else if (!item->IsSeparator()) {
            GObject* native = G_OBJECT(item->GetMenuItem());
            g_object_set_data(native, kCommand, GINT_TO_POINTER(FromWxMenuId(item->GetId())));
            g_signal_connect(native, "activate", G_CALLBACK(NoteChoice), &chosen);
        }
    }
}

using detail::Node;
using NodePtr = std::shared_ptr<Node>;
using Lock = std::lock_guard<std::recursive_mutex>;

class WxBackend;
WxBackend* g_backend = nullptr;

// The part of a list cell's text handed to the toolkit to draw: no screen shows more of a row. The toolkit
// measures a cell's whole text at each paint, so a cell of a file's long line (300,000 characters) would hold
// the window for a second at each.
wxString ShownCellText(const std::wstring& text) {
    constexpr std::size_t kShownChars = 4096;
    return wxString(text.substr(0, kShownChars));
}

// The toolkit's list colours whole rows. A report list whose cells carry colours of their own (beyond its first
// column) has its rows painted here, cell by cell, from the node; any other list paints itself.
void PaintCellColours(wxListCtrl* list, const std::weak_ptr<Node>& weak, wxPaintEvent& event) {
    struct Cell {
        wxString text;
        Colour text_colour, background;
    };
    const auto node = weak.lock();
    const long count = list->GetItemCount();
    wxRect first;
    bool cellColours = false;
    std::uint32_t exStyle = 0;
    if (node && count > 0 && list->GetItemRect(0, first)) {
        Lock lock(UiLock());
        exStyle = node->listExStyle;
        for (const ListRow& row : node->rows)
            if (row.bkColours.size() > 1 || row.textColours.size() > 1) {
                cellColours = true;
                break;
            }
    }
    if (!cellColours || first.height <= 0) {
        event.Skip();
        return;
    }
    wxWindow* body = ListBody(list);
    wxPaintDC dc(body);
    // The list's item rectangles count from the control's top, above the header; the body starts below it.
    dc.SetDeviceOrigin(0, -body->GetPosition().y);
    wxRect box = body->GetUpdateRegion().GetBox();
    box.y += body->GetPosition().y;
    const wxColour listBackground = list->GetBackgroundColour(), listText = list->GetForegroundColour();
    dc.SetBrush(wxBrush(listBackground));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(box);
    dc.SetFont(list->GetFont());
    const long top = std::max(0L, long((box.GetTop() - first.y) / first.height));
    const long bottom = std::min(count - 1, long((box.GetBottom() - first.y) / first.height));
    const int columns = list->GetColumnCount();
    for (long r = top; r <= bottom; ++r) {
        std::vector<Cell> cells(size_t(std::max(columns, 0)));
        bool selected = false;
        {
            Lock lock(UiLock());
            if (size_t(r) >= node->rows.size()) break;
            const ListRow& row = node->rows[size_t(r)];
            selected = (row.state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
            for (size_t c = 0; c < cells.size(); ++c) {
                cells[c].text = c < row.cells.size() ? ShownCellText(row.cells[c]) : wxString();
                cells[c].text_colour = c < row.textColours.size() ? row.textColours[c] : kNoColour;
                cells[c].background = c < row.bkColours.size() ? row.bkColours[c] : kNoColour;
            }
        }
        for (int c = 0; c < columns; ++c) {
            wxRect cell;
            if (!list->GetSubItemRect(r, c, cell)) continue;
            const Cell& look = cells[size_t(c)];
            const wxColour background =
                selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                         : look.background != kNoColour ? wx::ToWx(look.background) : listBackground;
            dc.SetBrush(wxBrush(background));
            dc.SetPen(exStyle & LVS_EX_GRIDLINES ? wxPen(wxColour(192, 192, 192)) : *wxTRANSPARENT_PEN);
            dc.DrawRectangle(cell.x, cell.y, cell.width + 1, cell.height + 1);
            dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                 : look.text_colour != kNoColour ? wx::ToWx(look.text_colour)
                                                                  : listText);
            wxDCClipper clip(dc, cell);
            dc.DrawText(look.text, cell.x + 4, cell.y + (cell.height - dc.GetCharHeight()) / 2);
        }
    }
}

// The toolkit's list, showing its node's rows as it draws them: their cells, check boxes, images and the colours
// of their first cells (the toolkit colours whole rows). It holds no copy of them, so that a list of any size
// comes up at once: it is told only how many rows there are and which are selected.
class NodeList : public wxListCtrl {
public:
    NodeList(wxWindow* parent, const wxPoint& at, const wxSize& size, long style, std::weak_ptr<Node> node)
        : wxListCtrl(parent, wxID_ANY, at, size, style | wxLC_VIRTUAL), node_(std::move(node)) {}

    ListSelection selection{this};
    bool catchingUp = false; // a reading of the toolkit's selection is due
    // A click's selection, set once the toolkit has handled the press (and before the click is told).
    std::function<void()> pendingClick;
    void ApplyClick() {
        if (auto apply = std::exchange(pendingClick, {})) apply();
    }

private:
    // What `read` gives of a row, under the ui lock; `otherwise` for a row the node no longer has (the toolkit
    // may draw before it hears of the change).
    template <class T, class Read> T FromRow(long item, T otherwise, Read read) const {
        const NodePtr n = node_.lock();
        if (!n || item < 0) return otherwise;
        Lock lock(UiLock());
        return std::size_t(item) < n->rows.size() ? read(n->rows[std::size_t(item)]) : otherwise;
    }
    wxString OnGetItemText(long item, long column) const override {
        return FromRow(item, wxString(), [column](const ListRow& row) {
            return std::size_t(column) < row.cells.size() ? ShownCellText(row.cells[std::size_t(column)])
                                                          : wxString();
        });
    }
    // Only a list with images shows a row's image: one without would still leave room for it.
    int OnGetItemImage(long item) const override {
        if (!GetImageList(wxIMAGE_LIST_SMALL)) return -1;
        return FromRow(item, -1, [](const ListRow& row) { return row.image; });
    }
    bool OnGetItemIsChecked(long item) const override {
        return FromRow(item, false, [](const ListRow& row) { return row.checked; });
    }
    wxItemAttr* OnGetItemAttr(long item) const override {
        const auto [text, background] = FromRow(item, std::pair{kNoColour, kNoColour}, [](const ListRow& row) {
            return std::pair{row.textColours.empty() ? kNoColour : row.textColours[0],
                             row.bkColours.empty() ? kNoColour : row.bkColours[0]};
        });
        if (text == kNoColour && background == kNoColour) return nullptr;
        colours_ = wxItemAttr(text != kNoColour ? wx::ToWx(text) : wxNullColour,
                              background != kNoColour ? wx::ToWx(background) : wxNullColour, wxNullFont);
        return &colours_;
    }

    std::weak_ptr<Node> node_;
    mutable wxItemAttr colours_; // of the row asked for last, which the toolkit draws next
};

// The toolkit's list selects a range of rows (Shift with the pointer or the arrow keys) without a notice for each
// row: once it is done, the node takes the rows shown selected, when they differ from its own.
void CatchUpSelection(NodeList* list, const std::weak_ptr<Node>& weak) {
    const NodePtr n = weak.lock();
    if (!n || n->destroyed) return;
    if (list->pendingClick) return;
    const RowSet shown = list->selection.CatchUp();
    bool same;
    {
        Lock lock(UiLock());
        same = n->selected == shown;
    }
    const int focus = int(list->selection.Focus());
    if (!same) input::RowsSelected(n, shown, focus, shown.Count() == 1 ? std::optional(focus) : std::nullopt);
}

// Controls painted by their dialog rather than shown as native widgets.
bool IsLight(const Node& n) {
    switch (n.kind) {
    case Kind::Label:
    case Kind::Picture:
    case Kind::GroupBox:
    case Kind::Tab:
        return true;
    case Kind::Button:
        return (n.style & BS_TYPEMASK) == BS_OWNERDRAW;
    default:
        return false;
    }
}

// A list of several rows selects on a click as the system's list does: a plain click the clicked row alone,
// Shift the rows from the selection mark (the last row clicked or reached by a key without Shift) to this one,
// Ctrl toggles the row. The toolkit's own list may add a row after a Ctrl-click and extends from its focused
// row, so the rows are set here once it has handled the press, and its own notices of that press are not
// applied: the click is applied once, and what the page selects as it hears of it stays. A plain press on a
// selected row is left to the toolkit: it keeps the rows for a drag and selects that row alone at the release.
void SelectOnClick(NodeList* list, const std::weak_ptr<Node>& weak) {
    ListBody(list)->Bind(wxEVT_LEFT_DOWN, [list, weak](wxMouseEvent& e) {
        e.Skip();
        const NodePtr n = weak.lock();
        int flags = 0;
        const long row = list->HitTest(e.GetPosition(), flags);
        if (!n || n->destroyed || row < 0) return;
        int mark;
        {
            Lock lock(UiLock());
            mark = n->selectionMark;
            if (mark >= int(n->rows.size())) mark = -1;
        }
        const bool extend = e.ShiftDown() && !e.ControlDown() && mark >= 0;
        if (!extend) {
            mark = int(row);
            if (e.ControlDown() || list->GetItemState(row, wxLIST_STATE_SELECTED)) {
                Lock lock(UiLock());
                n->selectionMark = mark;
                return;
            }
        }
        const RowSet rows{int(std::min(long(mark), row)), int(std::max(long(mark), row))};
        list->pendingClick = [list, weak, rows, row, mark] {
            const NodePtr n = weak.lock();
            if (!n || n->destroyed) return;
            list->selection.CatchUp();
            list->selection.Show(rows);
            input::RowsSelected(n, rows, int(row), mark);
        };
        list->CallAfter([list] { list->ApplyClick(); });
    });
}

// The list's client point of a point of its rows' window.
Point ListPoint(wxListCtrl* list, wxPoint body) {
    const wxPoint at = list->ScreenToClient(ListBody(list)->ClientToScreen(body));
    return {at.x, at.y};
}

// A press on a row that the pointer carries past the system's drag distance begins a drag of that row, as the
// system's list does, wherever the pointer has got to by then; the toolkit's own list begins one only when
// its third move with the button down still lies on a row, which a quick hand or a press on the last row
// misses. The move that began the drag is the drag's first move for the window that took the capture, and a
// release the toolkit still gave the list (it came before the capture did) ends the drag there. A left press
// released before it began a drag is a click: the list tells its parent with the point of the release, after
// the press's own selection and before the toolkit's release handling.
void FollowPresses(wxListCtrl* list, const std::weak_ptr<Node>& weak) {
    struct Press {
        long row = -1;
        wxPoint at;
        bool right = false, dragging = false, clicking = false;
    };
    auto press = std::make_shared<Press>();
    wxWindow* body = ListBody(list);
    const auto down = [list, press](wxMouseEvent& e) {
        e.Skip();
        int flags = 0;
        *press = {list->HitTest(e.GetPosition(), flags), e.GetPosition(), e.RightDown(), false, e.LeftDown()};
    };
    body->Bind(wxEVT_LEFT_DOWN, down);
    body->Bind(wxEVT_RIGHT_DOWN, down);
    const auto up = [list, body, weak, press](wxMouseEvent& e) {
        e.Skip();
        press->row = -1;
        if (auto* rows = dynamic_cast<NodeList*>(list)) rows->ApplyClick();
        if (std::exchange(press->clicking, false) && !press->dragging && e.GetEventType() == wxEVT_LEFT_UP)
            if (const auto n = weak.lock(); n && !n->destroyed)
                input::ListClick(n, NM_CLICK, ListPoint(list, e.GetPosition()));
        if (!std::exchange(press->dragging, false) || !GetCapture().IsValid()) return;
        const wxPoint pointer = body->ClientToScreen(e.GetPosition());
        input::PointerEvent({pointer.x, pointer.y},
                            e.GetEventType() == wxEVT_LEFT_UP ? WM_LBUTTONUP : WM_RBUTTONUP);
    };
    body->Bind(wxEVT_LEFT_UP, up);
    body->Bind(wxEVT_RIGHT_UP, up);
    body->Bind(wxEVT_MOTION, [list, body, weak, press](wxMouseEvent& e) {
        e.Skip();
        if (press->row < 0 || !(press->right ? e.RightIsDown() : e.LeftIsDown())) return;
        const auto distance = [](wxSystemMetric metric) {
            return std::max(1, wxSystemSettings::GetMetric(metric));
        };
        const wxPoint moved = e.GetPosition() - press->at;
        if (std::abs(moved.x) < distance(wxSYS_DRAG_X) && std::abs(moved.y) < distance(wxSYS_DRAG_Y)) return;
        const long row = std::exchange(press->row, -1);
        const auto n = weak.lock();
        if (!n || n->destroyed) return;
        input::BeginDrag(n, int(row), ListPoint(list, press->at), press->right);
        press->dragging = true;
        const wxPoint pointer = body->ClientToScreen(e.GetPosition());
        if (GetCapture().IsValid()) input::PointerEvent({pointer.x, pointer.y}, WM_MOUSEMOVE);
    });
}

// A combo box's template height is its dropped-down list; closed it is one line of its font high, as an
// edit box, or as tall as the field its node asks for.
int ClosedComboHeight(const wxWindow* w, int fieldHeight) {
    return fieldHeight > 0 ? fieldHeight : w->GetCharHeight() + 9;
}

wxRect ToWx(const Rect& r) {
    return wxRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// Places a child window at `r` in its parent, `height` tall. A coordinate of -1 is a place like any other (a
// control scrolled a pixel past its page's edge), which the toolkit would take for "where it stands now".
void PlaceChild(wxWindow* w, const Rect& r, int height) {
    w->SetSize(r.left, r.top, std::max(0, r.Width()), std::max(0, height), wxSIZE_ALLOW_MINUS_ONE);
}

int FromWxKey(int key) {
    switch (key) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_ESCAPE:
        return VK_ESCAPE;
    case WXK_DELETE:
        return VK_DELETE;
    default:
        return (key >= WXK_F1 && key <= WXK_F12) ? VK_F1 + (key - WXK_F1) : 0;
    }
}

// Whether the toolkit offers this key press for the first time.
bool FirstOffer(const wxKeyEvent& e) {
    static struct {
        long time = -1;
        int code = 0;
        unsigned raw = 0;
    } last;
    const bool again = e.GetTimestamp() == last.time && e.GetKeyCode() == last.code && e.GetRawKeyCode() == last.raw;
    last = {e.GetTimestamp(), e.GetKeyCode(), e.GetRawKeyCode()};
    return !again;
}

// Words wrap at `width`, as static text does.
wxString WrapWords(const wxDC& dc, const std::wstring& text, int width) {
    wxArrayString lines;
    for (const std::wstring& line : ui::WrapWords(text, width, [&](std::wstring_view t) {
             return dc.GetTextExtent(wxString(t.data(), t.size())).x;
         }))
        lines.Add(line);
    return wxJoin(lines, '\n', 0);
}

// A window's title as its title bar shows it: one line, a blank for each line break (a title bar draws a line
// feed as a box).
wxString TitleOf(const std::wstring& text) {
    std::wstring title;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        title += text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    }
    return title;
}

// The picture of an image file at `size` (0 by 0: its own), read through the image handlers; not OK when the
// file cannot be read. Kept for the run: a logo is read once and painted often.
const wxBitmap& FileBitmap(const std::wstring& file, Size size) {
    static std::map<std::tuple<std::wstring, int, int>, wxBitmap> cache;
    const auto key = std::tuple{file, size.cx, size.cy};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    wxLogNull quiet; // a missing or broken file shows nothing, without a box
    wxImage image;
    wxBitmap bitmap;
    if (image.LoadFile(file, wxBITMAP_TYPE_ANY) && image.IsOk()) {
        if (size.cx > 0 && size.cy > 0) image.Rescale(size.cx, size.cy, wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(image);
    }
    return cache.emplace(key, bitmap).first->second;
}

class Canvas;

struct Peer {
    wxFrame* frame = nullptr;    // top-level windows
    Canvas* canvas = nullptr;    // dialogs: their client area
    wxWindow* control = nullptr; // native controls
    wxWindow* shownIn = nullptr; // a dialog's client area lent to another window (a file dialog's extension)
    std::vector<wxTextCtrl*> ipFields;
    std::vector<int> listImages; // list views: the image list shown (strip bitmap and count, or the bitmaps)
    bool applying = false;       // events caused by our own updates are ignored
    // Colours the node gave the native control, handed back to the toolkit when the node drops them.
    bool nodeText = false, nodeBackground = false;
    // A drop-down list holds only its choice until the user reaches it (pointer, wheel or keyboard focus):
    // the toolkit builds a menu entry for every entry of every list, and a dialog of hundreds of long lists
    // would otherwise take minutes to come up.
    bool entriesHeld = false;
    // A top-level window shown and not yet activated since.
    bool comingUp = false;
    // When a top-level window was last minimised.
    std::chrono::steady_clock::time_point minimisedAt;
};

Peer* PeerOf(const Node* n) {
    return n ? static_cast<Peer*>(n->peer) : nullptr;
}

// The node of a top-level window, kept on its toolkit window for the keys' emission hook.
constexpr char kKeyedTop[] = "ax-keyed-top";

// No key acts on a control the user cannot see. The toolkit hands each key to the top-level window before any
// of its controls, also a key that a drop-down list's arrow button then takes without the dialog hearing it (the
// list changes with nothing moved on the screen): so a key that acts on the focused control, any but Tab,
// Escape, a function key or a modifier alone, lets the layer bring that control into view first.
gboolean ShowKeyedControl(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* window = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    const auto* top = static_cast<std::weak_ptr<Node>*>(g_object_get_data(G_OBJECT(window), kKeyedTop));
    const auto* event = static_cast<const GdkEvent*>(g_value_get_boxed(&values[1]));
    if (!top || !event || event->type != GDK_KEY_PRESS || event->key.is_modifier) return TRUE;
    const guint key = event->key.keyval;
    if (key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab || key == GDK_KEY_KP_Tab || key == GDK_KEY_Escape ||
        (key >= GDK_KEY_F1 && key <= GDK_KEY_F35))
        return TRUE;
    NodePtr control;
    if (const NodePtr n = top->lock()) {
        Lock lock(UiLock());
        const Peer* peer = PeerOf(n->focus);
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        // The layer's focus, as long as the toolkit's keys go to it (a painted control has no widget of its own).
        if (peer && !n->focus->destroyed &&
            (!peer->control || (focus && (focus == peer->control->GetHandle() ||
                                          gtk_widget_is_ancestor(focus, peer->control->GetHandle())))))
            control = Window::SharedFromNode(n->focus);
    }
    if (control) input::ShowKeyed(control);
    return TRUE;
}

// The window a control's focus is kept by (call under the ui lock).
const Node* TopOf(const Node* n) {
    while (!n->topLevel && n->parent)
        n = n->parent;
    return n;
}

// The newest shown dialog of `owner` that runs modally or, with `tiedToo`, is kept over it; with
// `minimisedToo` also one the user minimised. Invalid when there is none.
Window NewestDialogOf(const Node* owner, bool tiedToo, bool minimisedToo) {
    const std::vector<Window> windows = TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Node* n = it->GetNode();
        Peer* p = PeerOf(n);
        bool modal;
        {
            Lock lock(UiLock());
            if (!n->visible || (n->iconic && !minimisedToo) || !n->parent || TopOf(n->parent) != owner ||
                !p || !p->frame)
                continue;
            modal = n->modalDepth > 0;
        }
        if (modal || (tiedToo && p->frame->HasFlag(wxFRAME_FLOAT_ON_PARENT))) return *it;
    }
    return {};
}

// The dialog that takes the input `owner` cannot: its newest dialog as above, held in turn by a dialog of its
// own, however deep, leads on to that one. Invalid when `owner` is held by none.
Window DialogOf(const Node* owner, bool tiedToo, bool minimisedToo) {
    Window innermost;
    for (Window next = NewestDialogOf(owner, tiedToo, minimisedToo); next.IsValid();
         next = NewestDialogOf(next.GetNode(), tiedToo, minimisedToo))
        innermost = next;
    return innermost;
}

// Paints the window now, as the system's UpdateWindow does: a long task on the ui thread (a send of plans to
// the instrument) shows each step while the loop waits for it. A list lays out the rows it was given only
// when the loop idles, and paints nothing before; each window inside does that idle work first.
// The toolkit places a scroll bar's thumb for a new position only when it next lays the window out, after a
// paint made at once (PaintNow, as a page that scrolls its children asks) has drawn the thumb at the position
// before, where it stays until something else draws the bar (the pointer crossing it). Laid out here, the thumb
// is drawn where its window is by whichever paint comes first.
void PlaceThumbNow(wxScrollBar* bar) {
    GtkWidget* widget = bar->GetHandle();
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    gtk_widget_queue_allocate(widget);
    gtk_widget_get_preferred_size(widget, nullptr, nullptr);
    gtk_widget_size_allocate(widget, &place);
    bar->Refresh();
}

void PaintNow(wxWindow* window) {
    window->Refresh();
    std::vector<wxWindow*> inside(window->GetChildren().begin(), window->GetChildren().end());
    while (!inside.empty()) {
        wxWindow* w = inside.back();
        inside.pop_back();
        w->OnInternalIdle();
        inside.insert(inside.end(), w->GetChildren().begin(), w->GetChildren().end());
    }
    window->Update();
}

// Brings the dialog back, restored when it was minimised, and in front, with the keys.
void BringBack(Window dialog) {
    if (dialog.IsIconic()) dialog.ShowWindow(SW_RESTORE);
    dialog.SetForegroundWindow();
}

// Hands the activation, and with it the keys, on to the dialog that takes the input for `owner` (DialogOf):
// a press on the owner's task list button brings it back. One minimised a moment ago stays so: the window
// manager activates the next window as it minimises one.
void ActivateDialogOf(const Node* owner, bool tiedToo) {
    const Window dialog = DialogOf(owner, tiedToo, true);
    if (!dialog.IsValid()) return;
    if (dialog.IsIconic() &&
        std::chrono::steady_clock::now() - PeerOf(dialog.GetNode())->minimisedAt < std::chrono::milliseconds(500))
        return;
    BringBack(dialog);
}

// A window held by a dialog of its own that runs modally takes no input: a press on it or on its title bar
// brings the dialog that takes it back, so that the program does not look hung.
void BringModalDialogOf(const Node* owner) {
    if (const Window dialog = DialogOf(owner, false, true); dialog.IsValid()) BringBack(dialog);
}

using Reached = std::function<void()>;

// Runs on the "event" signal, which a widget emits before the signal of the event's own kind: the drop-down
// list's arrow button opens its popup in its own press handler and stops the press there.
gboolean OnReached(GtkWidget*, GdkEvent* event, gpointer reached) {
    switch (event->type) {
    case GDK_ENTER_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
    case GDK_SCROLL:
    case GDK_KEY_PRESS:
    case GDK_FOCUS_CHANGE:
        (*static_cast<Reached*>(reached))();
        break;
    default:
        break;
    }
    return FALSE;
}

// The parts inside a drop-down list (its arrow button within a box, its text), however deep.
void ConnectPartsReached(GtkWidget* widget, Reached* held) {
    if (!GTK_IS_CONTAINER(widget)) return;
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* part, gpointer data) {
            g_signal_connect(part, "event", G_CALLBACK(OnReached), data);
            ConnectPartsReached(part, static_cast<Reached*>(data));
        },
        held);
}

// Calls `reached` (on the ui thread) when the user reaches a drop-down list: the pointer entering any of its
// parts, a press, the wheel or a key there, the keyboard focus coming to it, or its popup shown by any other
// way. It lives as long as the list.
void ConnectReached(wxComboBox* combo, Reached reached) {
    GtkWidget* widget = combo->GetHandle();
    auto* held = new Reached(std::move(reached));
    g_signal_connect_data(
        widget, "event", G_CALLBACK(OnReached), held,
        [](gpointer data, GClosure*) { delete static_cast<Reached*>(data); }, GConnectFlags(0));
    ConnectPartsReached(widget, held);
    g_signal_connect(
        widget, "notify::popup-shown",
        G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) { (*static_cast<Reached*>(data))(); }), held);
}

// A single-line entry holds its node's limit against what the user types or pastes: of an insertion that
// does not fit, the first characters that do. The toolkit's own maximum would refuse such an insertion
// whole, and refuse the program's text past the limit as well, which must show whole.
void InsertWhatFits(GtkEditable* editable, const gchar* text, gint bytes, gint* position, gpointer node) {
    const NodePtr n = static_cast<std::weak_ptr<Node>*>(node)->lock();
    const Peer* p = n ? PeerOf(n.get()) : nullptr;
    if (!p || p->applying) return;
    int limit;
    {
        Lock lock(UiLock());
        limit = n->limit;
    }
    const glong room = std::max<glong>(0, limit - gtk_entry_get_text_length(GTK_ENTRY(editable)));
    if (limit <= 0 || g_utf8_strlen(text, bytes) <= room) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (room == 0) return;
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(InsertWhatFits), node);
    gtk_editable_insert_text(editable, text, gint(g_utf8_offset_to_pointer(text, room) - text), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(InsertWhatFits), node);
}

void LimitWhatIsInserted(wxTextCtrl* entry, const std::weak_ptr<Node>& node) {
    g_signal_connect_data(
        entry->GetHandle(), "insert-text", G_CALLBACK(InsertWhatFits), new std::weak_ptr<Node>(node),
        [](gpointer held, GClosure*) { delete static_cast<std::weak_ptr<Node>*>(held); }, GConnectFlags(0));
}

// A wrapping multi-line edit wraps at words, and within a word too long for a row. The toolkit's layout of a
// word longer than a row costs time with the square of its length (a terminal's output of 30,000 characters
// without a blank held the window for seconds on each line), so a text holding such a run wraps at any
// character, in time with its length. A change of the characters from `from` to `to` (a key, appended output)
// looks only at the runs it can have made longer, so that a key costs its own size; a text set whole is
// looked at whole, and wraps at words again once it has no such run.
void WrapFor(wxTextCtrl* edit, std::wstring_view text, std::size_t from = 0,
             std::size_t to = std::wstring_view::npos) {
    if (!edit->IsMultiLine() || edit->HasFlag(wxTE_DONTWRAP)) return;
    constexpr std::size_t kLongestWord = 1000;
    const bool whole = from == 0 && to >= text.size();
    const std::size_t begin = std::min(text.size(), from > kLongestWord ? from - kLongestWord : 0);
    const std::size_t end = std::min(text.size(), std::max(from, std::min(to, text.size())) + kLongestWord);
    const std::wstring_view seen = text.substr(begin, end - begin);
    std::size_t run = 0, longest = 0;
    for (const wchar_t c : seen) {
        run = std::iswspace(wint_t(c)) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    if (!whole && longest <= kLongestWord) return;
    auto* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(edit->GetHandle())));
    const GtkWrapMode wanted = longest > kLongestWord ? GTK_WRAP_CHAR : GTK_WRAP_WORD_CHAR;
    if (gtk_text_view_get_wrap_mode(view) != wanted) gtk_text_view_set_wrap_mode(view, wanted);
}

GtkTextBuffer* BufferOf(wxTextCtrl* edit) {
    return gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(edit->GetHandle()))));
}

// The user's change to a multi-line edit, read from the toolkit's buffer as it is made, so that the layer takes
// the change alone and a key costs its own size: fetched and compared whole, an 8 MB text took seconds a key.
// The toolkit tells of each change of its buffer on its own; `changes` counts those since the last it told of.
struct BufferChange {
    std::size_t at = 0, removed = 0;
    std::wstring inserted;
    int changes = 0;
};

struct BufferWatch {
    std::weak_ptr<Node> node;
    BufferChange change;
    // Whether the program's own update (the layer's text shown) changes the buffer.
    bool Applying() const {
        const NodePtr n = node.lock();
        const Peer* p = n ? PeerOf(n.get()) : nullptr;
        return !p || p->applying;
    }
};

void BufferInserted(GtkTextBuffer*, GtkTextIter* at, gchar* text, gint bytes, gpointer held) {
    BufferWatch& watch = **static_cast<std::shared_ptr<BufferWatch>*>(held);
    if (watch.Applying()) return;
    watch.change = {std::size_t(gtk_text_iter_get_offset(at)), 0, wxString::FromUTF8(text, bytes).ToStdWstring(),
                    watch.change.changes + 1};
}

void BufferDeleted(GtkTextBuffer*, GtkTextIter* from, GtkTextIter* to, gpointer held) {
    BufferWatch& watch = **static_cast<std::shared_ptr<BufferWatch>*>(held);
    if (watch.Applying()) return;
    const std::size_t start = std::size_t(gtk_text_iter_get_offset(from));
    watch.change = {start, std::size_t(gtk_text_iter_get_offset(to)) - start, {}, watch.change.changes + 1};
}

std::shared_ptr<BufferWatch> WatchBuffer(wxTextCtrl* edit, const std::weak_ptr<Node>& node) {
    auto watch = std::make_shared<BufferWatch>();
    watch->node = node;
    const auto release = [](gpointer held, GClosure*) { delete static_cast<std::shared_ptr<BufferWatch>*>(held); };
    g_signal_connect_data(BufferOf(edit), "insert-text", G_CALLBACK(BufferInserted),
                          new std::shared_ptr<BufferWatch>(watch), release, GConnectFlags(0));
    g_signal_connect_data(BufferOf(edit), "delete-range", G_CALLBACK(BufferDeleted),
                          new std::shared_ptr<BufferWatch>(watch), release, GConnectFlags(0));
    return watch;
}

// Hands the layer the user's one change of the buffer; nothing when it does not fit the layer's text (the
// text is then read whole).
std::optional<input::TypedPart> TakeBufferChange(wxTextCtrl* edit, const NodePtr& n, const BufferChange& change) {
    if (change.changes != 1) return std::nullopt;
    {
        Lock lock(UiLock());
        const std::size_t length = n->text.size();
        if (change.at + change.removed > length ||
            length - change.removed + change.inserted.size() !=
                std::size_t(gtk_text_buffer_get_char_count(BufferOf(edit))))
            return std::nullopt;
    }
    return input::ReplaceTyped(n, change.at, change.removed, change.inserted);
}

// Whether the ui thread waits for the clipboard's owner. The toolkit waits in a loop of its own that still fires
// timers; a timer's handler that looked at the clipboard there (each open text editor does, every half second)
// would find it still open.
bool g_waitingForClipboard = false;

class ClipboardWait {
public:
    ClipboardWait() { g_waitingForClipboard = true; }
    ~ClipboardWait() { g_waitingForClipboard = false; }
    ClipboardWait(const ClipboardWait&) = delete;
    ClipboardWait& operator=(const ClipboardWait&) = delete;
};

class NodeTimer : public wxTimer {
public:
    NodeTimer(std::weak_ptr<Node> node, int id) : node_(std::move(node)), id_(id) {}
    // A tick that comes while the clipboard is in use reaches its window once the clipboard is free.
    void Notify() override {
        if (g_waitingForClipboard) {
            GetBackend().Post([node = node_, id = id_] {
                if (auto n = node.lock()) input::Timer(n, id);
            });
            return;
        }
        if (auto n = node_.lock()) input::Timer(n, id_);
    }

private:
    std::weak_ptr<Node> node_;
    int id_;
};

// The wheel's turn with Shift folded in: a turn with Shift held is a sideways one, and a turn towards the
// user then scrolls to the right.
wxMouseEvent Unshifted(const wxMouseEvent& e) {
    wxMouseEvent turn(e);
    if (e.ShiftDown() && e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
        turn.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
        turn.m_wheelRotation = -e.GetWheelRotation();
    }
    turn.SetShiftDown(false);
    return turn;
}

bool Sideways(const wxMouseEvent& turn) {
    return turn.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
}

// The wheel turned over a dialog, or over a control with nothing to scroll that way: WM_MOUSEWHEEL, or
// WM_MOUSEHWHEEL for a sideways turn, as the system sends them. The toolkit counts the turns as the system
// does.
void DeliverWheel(Node* dialog, const wxMouseEvent& e) {
    const wxMouseEvent turn = Unshifted(e);
    const wxPoint screen = wxGetMousePosition();
    input::Deliver(dialog, Sideways(turn) ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                   MAKEWPARAM(0, turn.GetWheelRotation()), MAKELPARAM(screen.x, screen.y));
}

// The client area of a dialog: paints the background, the labels, pictures, group boxes, tabs and owner-drawn
// buttons, and turns mouse input on them into the layer's input.
class Canvas : public wxPanel {
public:
    Canvas(wxWindow* parent, NodePtr node, const wxRect& r)
        : wxPanel(parent, wxID_ANY, r.GetPosition(), r.GetSize(), wxTAB_TRAVERSAL | wxBORDER_NONE),
          node_(node) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        gtk_style_context_add_class(gtk_widget_get_style_context(GetHandle()), "ax-dialog");
        Bind(wxEVT_PAINT, &Canvas::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &Canvas::OnLeftDown, this);
        Bind(wxEVT_LEFT_UP, &Canvas::OnLeftUp, this);
        Bind(wxEVT_LEFT_DCLICK, &Canvas::OnLeftDouble, this);
        Bind(wxEVT_MOTION, &Canvas::OnMotion, this);
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { Hover(nullptr, {}); });
        Bind(wxEVT_CHILD_FOCUS, &Canvas::OnChildFocus, this);
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
            if (auto n = node_.lock()) DeliverWheel(n.get(), e);
        });
    }
    // A painted control took the focus. A window out of sight holds the keyboard for it (the dialog itself
    // would hand the focus on to a native child); made when first needed, so that a dialog opens with the
    // focus on its native controls as before.
    void TakeKeys() {
        struct KeySink : wxWindow {
            using wxWindow::wxWindow;
            bool AcceptsFocusFromKeyboard() const override { return false; }
        };
        if (!keys_) keys_ = new KeySink(this, wxID_ANY, wxPoint(-4, -4), wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE);
        if (wxWindow::FindFocus() != keys_) keys_->SetFocus();
    }
    bool HoldsKeys(const wxWindow* w) const { return w && w == keys_; }
    NodePtr GetNode() const { return node_.lock(); }
    // A control left view under the pointer (or the dialog did): its tip goes with it, and no stale tip shows
    // when the dialog comes back.
    void ForgetHover() { Hover(nullptr, {}); }
    // Light child under a client point, topmost first.
    NodePtr LightAt(wxPoint p) const {
        auto n = node_.lock();
        if (!n) return nullptr;
        Lock lock(UiLock());
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
            const Node& c = **it;
            if (IsLight(c) && c.visible && !c.destroyed && c.kind != Kind::GroupBox &&
                c.rect.Contains({p.x, p.y}))
                return *it;
        }
        return nullptr;
    }

private:
    void OnPaint(wxPaintEvent&);
    void PaintLight(wxDC& dc, WxDC& ours, const NodePtr& c);
    void OnLeftDown(wxMouseEvent& e) {
        pressed_ = LightAt(e.GetPosition());
        if (pressed_) RefreshRect(ToWx(pressed_->rect));
        // A pressed control's tip goes and comes back only when the pointer rests on the control anew.
        if (!GetToolTipText().empty()) SetToolTip(wxString());
        if (auto n = node_.lock(); n && !pressed_)
            input::Deliver(n.get(), WM_LBUTTONDOWN, 0, MAKELPARAM(e.GetX(), e.GetY()));
        // A press on a painted button or tab takes the keys for it. One on a label, a picture or the window's
        // empty part leaves them with the control that has the window's focus, as on the system: the focus
        // is given to that control again, painted or native.
        NodePtr focus;
        if (auto n = node_.lock(); n && !(pressed_ && (pressed_->kind == Kind::Button || pressed_->kind == Kind::Tab))) {
            Lock lock(UiLock());
            const Node* top = TopOf(n.get());
            if (Node* f = top->focus; f && f != top && !f->destroyed) focus = Window::SharedFromNode(f);
        }
        if (focus)
            GetBackend().Changed(focus, Aspect::Focus);
        else
            TakeKeys();
        e.Skip();
    }
    void OnLeftUp(wxMouseEvent& e) {
        NodePtr target = LightAt(e.GetPosition());
        NodePtr pressed = std::exchange(pressed_, nullptr);
        if (pressed) RefreshRect(ToWx(pressed->rect));
        if (target && target == pressed) {
            if (target->kind == Kind::Tab) {
                SelectTab(target, e.GetPosition());
            } else {
                input::Click(target);
                // Static pictures and labels without notification let the click through to the dialog.
                if ((target->kind == Kind::Picture || target->kind == Kind::Label) &&
                    !(target->style & SS_NOTIFY))
                    if (auto n = node_.lock())
                        input::Deliver(n.get(), WM_LBUTTONUP, 0, MAKELPARAM(e.GetX(), e.GetY()));
            }
        } else if (!target) {
            if (auto n = node_.lock())
                input::Deliver(n.get(), WM_LBUTTONUP, 0, MAKELPARAM(e.GetX(), e.GetY()));
        }
    }
    void OnLeftDouble(wxMouseEvent& e) {
        if (NodePtr target = LightAt(e.GetPosition())) input::DoubleClick(target);
    }
    void OnMotion(wxMouseEvent& e) {
        NodePtr target = LightAt(e.GetPosition());
        Point p{e.GetX(), e.GetY()};
        if (target) p = {p.x - target->rect.left, p.y - target->rect.top};
        Hover(target, p);
    }
    void Hover(const NodePtr& target, Point p) {
        if (hovered_ != target) {
            if (hovered_) input::MouseLeave(hovered_);
            hovered_ = target;
            wxString tip;
            if (target) {
                Lock lock(UiLock());
                tip = target->tip;
            }
            if (tip != GetToolTipText()) SetToolTip(tip);
        }
        if (target) input::MouseMove(target, p);
    }
    void SelectTab(const NodePtr& tab, wxPoint p);
    // A native control took the keyboard focus (a click, the toolkit): the dialog's focus follows it, so
    // that a painted button loses its focus look and Tab goes on from there.
    void OnChildFocus(wxChildFocusEvent& e) {
        e.Skip();
        const auto n = node_.lock();
        if (!n) return;
        NodePtr control;
        {
            Lock lock(UiLock());
            for (const NodePtr& c : n->children)
                if (const Peer* p = PeerOf(c.get());
                    p && p->control && (p->control == e.GetWindow() || p->control->IsDescendant(e.GetWindow()))) {
                    control = c;
                    break;
                }
        }
        if (control) input::Focus(control);
    }

    std::weak_ptr<Node> node_;
    NodePtr pressed_, hovered_;
    wxWindow* keys_ = nullptr;
};

// The layer's place of a shown top-level window: its window manager frame as the X server shows it, and the
// decoration between that frame and the client area.
void FollowFrame(const NodePtr& n) {
    Peer* p = n ? PeerOf(n.get()) : nullptr;
    if (!p || !p->frame || !p->canvas || p->shownIn || p->applying || !p->frame->IsShown()) return;
    const wxRect frame = p->frame->GetRect(), client = p->canvas->GetScreenRect();
    input::Framed(n, {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height},
                 {frame.x - client.x, frame.y - client.y, frame.GetRight() - client.GetRight(),
                  frame.GetBottom() - client.GetBottom()});
}

class TrayIconPeer : public wxTaskBarIcon {
public:
    // The icon's messages come as the system's notification area sends them: a click is a press and its
    // release, a second click soon after is a double click and its release. GTK tells only that the button
    // went down, so each release follows its press, and the double click is told here from the time between
    // two presses (the toolkit would call every unhandled click a double click).
    explicit TrayIconPeer() {
        Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) { LeftDown(); });
        Bind(wxEVT_TASKBAR_LEFT_UP, [this](wxTaskBarIconEvent&) { Send({WM_LBUTTONUP}); });
        Bind(wxEVT_TASKBAR_RIGHT_DOWN, [this](wxTaskBarIconEvent&) {
            // Sent while the toolkit's press is current: a menu opened for it pops up at the pointer.
            if (window.IsValid()) window.SendMessage(message, 0, LPARAM(WM_RBUTTONDOWN));
            Send({WM_RBUTTONUP});
        });
        Bind(wxEVT_TASKBAR_RIGHT_UP, [this](wxTaskBarIconEvent&) { Send({WM_RBUTTONUP}); });
        Bind(wxEVT_TASKBAR_MOVE, [this](wxTaskBarIconEvent&) { Send({WM_MOUSEMOVE}); });
    }
    Window window;
    unsigned message = 0;

private:
    void LeftDown() {
        const auto now = std::chrono::steady_clock::now();
        const auto interval = std::chrono::milliseconds(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC));
        const bool second = lastPress_ && now - *lastPress_ <= interval;
        lastPress_ = second ? std::nullopt : std::optional(now);
        Send({second ? unsigned(WM_LBUTTONDBLCLK) : unsigned(WM_LBUTTONDOWN), WM_LBUTTONUP});
    }
    void Send(std::initializer_list<unsigned> mouse) {
        for (unsigned m : mouse)
            if (window.IsValid()) window.PostMessage(message, 0, LPARAM(m));
    }
    std::optional<std::chrono::steady_clock::time_point> lastPress_;
};

class WxBackend : public Backend {
public:
    WxBackend() : mainThread_(std::this_thread::get_id()) {}

    bool IsUiThread() const override { return std::this_thread::get_id() == mainThread_; }

    void Post(std::function<void()> task) override {
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(std::move(task));
        }
        wxWakeUpIdle();
    }

    void RunPosted() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(queueMutex_);
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    void RunLoopUntil(const std::function<bool()>& done) override {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        while (!done()) {
            RunPosted();
            if (done()) break;
            loop.DispatchTimeout(10);
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
        }
    }

    void Wake() override { wxWakeUpIdle(); }

    // Runs `fn` on the ui thread and waits for its result.
    template <class F> auto OnUi(F&& fn) -> decltype(fn()) {
        if (IsUiThread()) return fn();
        auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::forward<F>(fn));
        auto result = task->get_future();
        Post([task] { (*task)(); });
        return result.get();
    }

    void Created(const NodePtr& node) override {
        if (!IsUiThread()) {
            Post([this, node] { Created(node); });
            return;
        }
        if (node->destroyed || PeerOf(node.get())) return;
        Build(node);
    }

    void Changed(const NodePtr& node, Aspect aspect) override {
        if (!node) return;
        bool held;
        {
            Lock lock(UiLock());
            held = node->redrawOff;
        }
        {
            std::lock_guard lock(pendingMutex_);
            if (held) {
                held_[node.get()].insert(aspect);
                return;
            }
            auto& aspects = pending_[node.get()];
            const bool queued = !aspects.empty();
            aspects.insert(aspect);
            if (auto h = held_.find(node.get()); h != held_.end()) {
                aspects.insert(h->second.begin(), h->second.end());
                held_.erase(h);
            }
            if (queued) return;
        }
        auto apply = [this, node] {
            std::set<Aspect> aspects;
            {
                std::lock_guard lock(pendingMutex_);
                aspects = std::move(pending_[node.get()]);
                pending_.erase(node.get());
            }
            if (node->destroyed) return;
            for (Aspect a : aspects)
                Apply(node, a);
        };
        if (IsUiThread())
            apply();
        else
            Post(apply);
    }

    void Destroying(const NodePtr& node) override {
        if (!IsUiThread()) {
            OnUi([&] {
                Destroying(node);
                return 0;
            });
            return;
        }
        KillTimers(node.get());
        {
            std::lock_guard lock(pendingMutex_);
            held_.erase(node.get());
        }
        Peer* p = PeerOf(node.get());
        if (!p) return;
        if (p->frame) {
            // The toolkit would take the windows it owns with it; they outlive it, as the layer has them.
            std::vector<wxWindow*> owned;
            for (wxWindow* child : p->frame->GetChildren())
                if (child->IsTopLevel()) owned.push_back(child);
            for (wxWindow* window : owned)
                p->frame->RemoveChild(window);
            p->frame->Hide();
            p->frame->Destroy();
        } else if (p->canvas) {
            p->canvas->Destroy();
        } else if (p->control) {
            p->control->Destroy();
        } else if (Node* parent = node->parent; parent && PeerOf(parent) && PeerOf(parent)->canvas) {
            PeerOf(parent)->canvas->Refresh();
        }
        Forget(node.get());
    }

    void Modal(const NodePtr& node, bool on) override {
        if (!IsUiThread()) return;
        if (on) HideTips();
        // The owner takes no input while the dialog runs; the activation it gets goes on to the dialog, which
        // keeps its own taskbar entry when it can be minimised.
        wxWindow* owner = FrameOf(node->parent);
        if (owner) owner->Enable(!on);
        if (!on) return;
        if (Peer* p = PeerOf(node.get()); p && p->frame) p->frame->Raise();
    }

    void SetTimer(const NodePtr& node, int id, int periodMs) override {
        OnUi([&] {
            auto& t = timers_[{node.get(), id}];
            t = std::make_unique<NodeTimer>(node, id);
            t->Start(std::max(1, periodMs));
            return 0;
        });
    }

    void KillTimer(const NodePtr& node, int id) override {
        OnUi([&] {
            timers_.erase({node.get(), id});
            return 0;
        });
    }

    Size MeasureText(const Font& font, std::wstring_view text) override {
        const std::wstring t(text);
        return OnUi([&] {
            wxMemoryDC dc;
            dc.SetFont(wx::ToWx(font));
            wxCoord w = 0, h = 0;
            dc.GetMultiLineTextExtent(t, &w, &h);
            return Size{w, h};
        });
    }

    TextMetrics FontMetrics(const Font& font) override {
        return OnUi([&] {
            wxMemoryDC dc;
            dc.SetFont(wx::ToWx(font));
            const wxFontMetrics m = dc.GetFontMetrics();
            return TextMetrics{m.height, m.ascent, m.averageWidth};
        });
    }

    // The text view measures a line in 1/1024 pixel in an int, which overflows at 2,097,152 pixels: past it
    // the view's width ends and the line's end can never be scrolled to. A margin keeps clear of the
    // characters' kerning.
    long long WidestEditLine() const override { return 2'000'000; }

    // The window manager draws the frame; the layer's window rectangle is the client rectangle.
    Rect AdjustWindowRect(const Rect& client, std::uint32_t, std::uint32_t, bool) override { return client; }

    int MessageBox(const Window* owner, const std::wstring& text, const std::wstring& caption,
                   unsigned flags) override {
        return OnUi([&]() -> int {
            // The owner's window is looked up here, on the ui thread, since it may go while the box waits.
            wxWindow* parent = FrameOf(BoxOwner(owner).GetNode());
            const std::optional<int> dismissed = DismissedBoxAnswer(flags);
            // A box without Cancel is the toolkit's own, run here so that Escape and its close do nothing.
            if (!dismissed) {
                if (wxWindow* captured = wxWindow::GetCapture()) captured->GTKReleaseMouseAndNotify();
                GtkWindow* over = parent ? GTK_WINDOW(gtk_widget_get_toplevel(parent->GetHandle())) : nullptr;
                // A box never changes whether its owner is shown: a hidden owner (the main window in the
                // tray or behind a page) stays hidden, and the box stands on its own.
                if (over && !gtk_widget_get_visible(GTK_WIDGET(over))) over = nullptr;
                if (over) gtk_window_present(over);
                return RunUndismissableBox(over, WideToUtf8(text), TitleOf(caption).utf8_string(), flags);
            }
            long style = wxCENTRE;
            switch (flags & MB_TYPEMASK) {
            case MB_OKCANCEL:
                style |= wxOK | wxCANCEL;
                break;
            case MB_YESNOCANCEL:
                style |= wxYES_NO | wxCANCEL;
                break;
            case MB_RETRYCANCEL:
                style |= wxOK | wxCANCEL;
                break;
            default:
                style |= wxOK;
                break;
            }
            switch (flags & MB_ICONMASK) {
            case MB_ICONERROR:
                style |= wxICON_ERROR;
                break;
            case MB_ICONQUESTION:
                style |= wxICON_QUESTION;
                break;
            case MB_ICONWARNING:
                style |= wxICON_WARNING;
                break;
            case MB_ICONINFORMATION:
                style |= wxICON_INFORMATION;
                break;
            default:
                break;
            }
            if (flags & MB_DEFBUTTON2) style |= wxNO_DEFAULT;
            wxMessageDialog box(parent, text, TitleOf(caption), style);
            if ((flags & MB_TYPEMASK) == MB_RETRYCANCEL) box.SetOKCancelLabels("&Retry", "Cancel");
            const int r = box.ShowModal();
            if ((flags & MB_TYPEMASK) == MB_RETRYCANCEL) return r == wxID_OK ? IDRETRY : IDCANCEL;
            return r == wxID_YES ? IDYES : r == wxID_NO ? IDNO : r == wxID_CANCEL ? *dismissed : IDOK;
        });
    }

    std::optional<std::vector<std::wstring>> FileDialog(const Window* owner,
                                                        const FileDialogRequest& r) override {
        return OnUi([&]() -> std::optional<std::vector<std::wstring>> {
            wxWindow* parent = OwnerFrame(owner);
            std::wstring filter = r.filter;
            while (!filter.empty() && filter.back() == L'|')
                filter.pop_back();
            if (filter.empty()) filter = L"*.*|*";
            long style = r.open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
            if (r.multiSelect) style |= wxFD_MULTIPLE;
            // A name with wildcards ("*.txt") only filters the list in the Windows dialog; GTK would offer it as
            // the file's name and save under it.
            const std::wstring name = r.fileName.find_first_of(L"*?") == std::wstring::npos ? r.fileName : L"";
            wxFileDialog d(parent, r.title.empty() ? wxString(r.open ? "Open" : "Save As") : TitleOf(r.title),
                           r.initialFolder, name, filter, style);
            if (r.filterIndex && *r.filterIndex > 1) d.SetFilterIndex(*r.filterIndex - 1);
            // GTK matches a pattern letter for letter: each filter also gets its patterns in a case-blind
            // form, so that "*.INI" lists update.ini.
            if (GTK_IS_FILE_CHOOSER(d.GetHandle())) {
                const auto patterns = CaseBlindFilterPatterns(filter);
                GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(d.GetHandle()));
                std::size_t entry = 0;
                for (GSList* f = filters; f && entry < patterns.size(); f = f->next, ++entry)
                    for (const std::wstring& pattern : patterns[entry])
                        gtk_file_filter_add_pattern(GTK_FILE_FILTER(f->data), WideToUtf8(pattern).c_str());
                g_slist_free(filters);
            }
            // The extension's client area shows under the chooser's controls, its boxes over the chooser; what
            // threads post for it comes through while the chooser runs, and its place on the screen follows
            // the chooser's.
            std::optional<FileDialogExtension> extension;
            Peer* panel = r.extension ? PeerOf(r.extension->GetNode()) : nullptr;
            if (panel && panel->canvas) {
                // Inside the chooser the panel has no frame of its own.
                const auto placed = [node = r.extension->GetNodePtr()](wxRect at) {
                    input::Framed(node, {at.x, at.y, at.GetRight() + 1, at.GetBottom() + 1}, {});
                };
                extension.emplace(d, *panel->canvas, placed, [this] { RunPosted(); });
                panel->shownIn = &d;
                r.extension->ShowWindow(SW_SHOW);
            }
            const bool chosen = d.ShowModal() == wxID_OK;
            if (extension) {
                r.extension->ShowWindow(SW_HIDE);
                panel->shownIn = nullptr;
                extension.reset();
            }
            if (!chosen) return std::nullopt;
            if (r.filterIndex) *r.filterIndex = d.GetFilterIndex() + 1;
            wxArrayString paths;
            if (r.multiSelect)
                d.GetPaths(paths);
            else
                paths.Add(d.GetPath());
            std::vector<std::wstring> out;
            for (auto& p : paths)
                out.push_back(p.ToStdWstring());
            return out;
        });
    }

    FolderDialogResult FolderDialog(const Window* owner, const FolderDialogRequest& r) override {
        return OnUi([&] {
            wxWindow* parent = OwnerFrame(owner);
            wxDirDialog d(parent, r.title.empty() ? wxString("Choose a folder") : TitleOf(r.title),
                          r.initialFolder, wxDD_DEFAULT_STYLE);
            if (d.ShowModal() != wxID_OK) return FolderDialogResult{};
            return FolderDialogResult{true, d.GetPath().ToStdWstring()};
        });
    }

    int PrintDialog(const Window* owner, std::wstring& printerName) override {
        return OnUi([&] {
            wxWindow* parent = OwnerFrame(owner);
            const int answer =
                printer_.Choose(parent ? GTK_WINDOW(gtk_widget_get_toplevel(parent->GetHandle())) : nullptr);
            if (answer == IDOK) printerName = printer_.PrinterName();
            return answer;
        });
    }

    bool Print(const PrintJob& job) override {
        return OnUi([&] { return printer_.Print(job); });
    }

    int TrackPopupMenu(const Menu& menu, Point, const Window* owner) override {
        return OnUi([&] {
            wxWindow* parent = OwnerFrame(owner);
            if (!parent) return 0;
            int chosen = 0;
            wxMenu popup;
            FillMenu(popup, menu);
            KeepChoice(popup, chosen);
            parent->PopupMenu(&popup);
            return chosen;
        });
    }

    void TrayChanged(TrayIcon& tray, bool removed) override {
        const Window window = tray.GetWindow();
        const unsigned message = tray.GetCallbackMessage();
        const int icon = tray.GetIcon();
        const std::wstring tip = tray.GetTip();
        OnUi([&] {
            if (removed) {
                tray_.reset();
                return 0;
            }
            if (!wxTaskBarIcon::IsAvailable()) return 0;
            if (!tray_) tray_ = std::make_unique<TrayIconPeer>();
            tray_->window = window;
            tray_->message = message;
            wxIcon wxicon;
            wxicon.CopyFromBitmap(ResourceBitmap(icon));
            tray_->SetIcon(wxicon, tip);
            return 0;
        });
    }

    bool TrayAvailable() override {
        return OnUi([] { return wxTaskBarIcon::IsAvailable(); });
    }

    void SetCursor(Cursor cursor) override {
        Backend::SetCursor(cursor);
        if (IsUiThread())
            ShowCursor();
        else
            Post([this] { ShowCursor(); });
    }

    // The shape set last, over every top-level window; the arrow gives each window its own shape back.
    void ShowCursor() {
        switch (CurrentCursor()) {
        case Cursor::Arrow:
            wxSetCursor(wxNullCursor);
            break;
        case Cursor::Wait:
            wxSetCursor(wxCursor(wxCURSOR_WAIT));
            break;
        case Cursor::Hand:
            wxSetCursor(wxCursor(wxCURSOR_HAND));
            break;
        case Cursor::No:
            wxSetCursor(wxCursor(wxCURSOR_NO_ENTRY));
            break;
        }
    }

    void Beep() override {
        OnUi([] {
            wxBell();
            return 0;
        });
    }

    Size ScreenSize() override {
        return OnUi([] {
            const wxSize s = wxGetDisplaySize();
            return Size{s.x, s.y};
        });
    }

    std::optional<std::wstring> GetClipboardText() override {
        return OnUi([]() -> std::optional<std::wstring> {
            ClipboardWait wait;
            wxClipboardLocker locker;
            if (!locker) return std::nullopt;
            if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::wstring();
            wxTextDataObject data;
            wxTheClipboard->GetData(data);
            return data.GetText().ToStdWstring();
        });
    }

    void SetClipboardText(const std::wstring& text) override {
        OnUi([&] {
            ClipboardWait wait;
            wxClipboardLocker locker;
            if (!!locker) wxTheClipboard->SetData(new wxTextDataObject(text));
            return 0;
        });
    }

    std::optional<Size> ImageFileSize(const std::filesystem::path& file) override {
        return OnUi([&]() -> std::optional<Size> {
            const wxBitmap& b = FileBitmap(file.wstring(), {});
            if (!b.IsOk()) return std::nullopt;
            return Size{b.GetWidth(), b.GetHeight()};
        });
    }

    void CaptureChanged(const NodePtr& node) override {
        OnUi([&] {
            if (!node) {
                EndCapture();
                return 0;
            }
            Lock lock(UiLock());
            // A window painted by its dialog captures through the dialog's client area.
            Peer* p = PeerOf(node.get());
            if (p && (p->control || p->canvas))
                CaptureOn(p->control ? p->control : p->canvas, node, {0, 0});
            else if (Peer* host = PeerOf(node->parent); host && host->canvas)
                CaptureOn(host->canvas, node, {node->rect.left, node->rect.top});
            return 0;
        });
    }

    // From the frames' real places: the window manager may have moved them.
    NodePtr TopLevelAt(Point screen, Point& client) override {
        const std::vector<Window> tops = TopLevelWindows();
        return OnUi([&]() -> NodePtr {
            for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
                Peer* p = PeerOf(it->GetNode());
                if (!p || !p->frame || !p->frame->IsShown() || p->frame->IsIconized()) continue;
                if (!p->canvas->GetScreenRect().Contains(wxPoint(screen.x, screen.y))) continue;
                const wxPoint inside = p->canvas->ScreenToClient(wxPoint(screen.x, screen.y));
                client = {inside.x, inside.y};
                return it->GetNodePtr();
            }
            return nullptr;
        });
    }

    bool ListRowPlace(const NodePtr& list, int item, Rect& r) override {
        return OnUi([&] {
            auto* l = dynamic_cast<wxListCtrl*>(PeerOf(list.get()) ? PeerOf(list.get())->control : nullptr);
            wxRect rect;
            if (!l || item >= l->GetItemCount() || !l->GetItemRect(item, rect)) return false;
            r = {rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
            return true;
        });
    }

    bool ListPage(const NodePtr& list, int& top, int& perPage) override {
        return OnUi([&] {
            auto* l = dynamic_cast<wxListCtrl*>(PeerOf(list.get()) ? PeerOf(list.get())->control : nullptr);
            if (l) ShownRows(l, top, perPage);
            return l != nullptr;
        });
    }

    bool ListCheckBoxPlace(const NodePtr& list, int item, Rect& r) override {
        return OnUi([&] {
            auto* l = dynamic_cast<wxListCtrl*>(PeerOf(list.get()) ? PeerOf(list.get())->control : nullptr);
            wxRect row;
            if (!l || !l->HasCheckBoxes() || item >= l->GetItemCount() || !l->GetItemRect(item, row))
                return false;
            // The toolkit's list draws a row's box a few pixels in from its left edge, centred in its height.
            constexpr int kBoxMargin = 5;
            const wxSize box = wxRendererNative::Get().GetCheckBoxSize(ListBody(l));
            const int top = row.y + (row.height - box.y) / 2;
            r = {row.x + kBoxMargin, top, row.x + kBoxMargin + box.x, top + box.y};
            return true;
        });
    }

    std::optional<Point> PointerPosition() override {
        return OnUi([] {
            const wxPoint p = wxGetMousePosition();
            return std::optional<Point>(Point{p.x, p.y});
        });
    }

    void DragImageChanged(const void* key, const DragPicture* picture) override {
        OnUi([&] {
            wxWindow* owner = nullptr;
            wxImageList* icons = nullptr;
            if (picture)
                if (auto list = picture->list.lock()) {
                    owner = FrameOf(list.get());
                    if (auto* l = dynamic_cast<wxListCtrl*>(PeerOf(list.get()) ? PeerOf(list.get())->control : nullptr))
                        icons = l->GetImageList(wxIMAGE_LIST_SMALL);
                }
            ShowDragPicture(key, picture, owner, icons);
            return 0;
        });
    }

    wxWindow* FrameOf(Node* n) {
        Lock lock(UiLock());
        while (n && !n->topLevel)
            n = n->parent;
        Peer* p = PeerOf(n);
        return !p ? nullptr : p->shownIn ? p->shownIn : p->frame;
    }

    // The frame a common dialog or pop-up menu stands over. Called on the ui thread when the dialog is shown,
    // since the owner may go while a worker's request waits for it.
    wxWindow* OwnerFrame(const Window* owner) { return owner ? FrameOf(owner->GetNode()) : nullptr; }

    void Forget(Node* n) {
        for (auto& c : n->children)
            Forget(c.get());
        peers_.erase(n);
        n->peer = nullptr;
    }

    // Another window came up: no tip of a window under it stays over it.
    void HideTips() {
        for (auto& [node, peer] : peers_)
            if (peer->canvas) peer->canvas->CallAfter(&Canvas::ForgetHover);
    }

    void KillTimers(Node* n) {
        for (auto it = timers_.begin(); it != timers_.end();)
            it = it->first.first == n ? timers_.erase(it) : std::next(it);
    }

private:
    Peer& NewPeer(Node* n) {
        auto& p = peers_[n];
        p = std::make_unique<Peer>();
        n->peer = p.get();
        return *p;
    }

    void Build(const NodePtr& node);
    void BuildControl(const NodePtr& c, Canvas* canvas);
    void Apply(const NodePtr& node, Aspect aspect);
    void ApplyList(Node& n, wxListCtrl* list);
    void ApplyListImages(Node& n, wxListCtrl* list);
    void FillMenu(wxMenu& out, const Menu& menu);
    void ApplyMenuBar(const NodePtr& node);
    void ReleaseEntries(const std::weak_ptr<Node>& node);
    void TakeKeysBack(const NodePtr& control);
    void TakeKeysBackIn(const std::weak_ptr<Node>& window);

    std::thread::id mainThread_;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    std::mutex pendingMutex_;
    std::unordered_map<Node*, std::set<Aspect>> pending_;
    std::unordered_map<Node*, std::set<Aspect>> held_; // changes of windows whose redrawing is off
    std::unordered_map<Node*, std::unique_ptr<Peer>> peers_;
    std::map<std::pair<Node*, int>, std::unique_ptr<NodeTimer>> timers_;
    std::unique_ptr<TrayIconPeer> tray_;
    PrinterChoice printer_;
};

void WxBackend::Build(const NodePtr& node) {
    Rect rect;
    std::vector<NodePtr> children;
    std::wstring title;
    std::uint32_t style;
    bool topLevel;
    Node* parent;
    {
        Lock lock(UiLock());
        rect = node->rect;
        children = node->children;
        title = node->text;
        style = node->style;
        topLevel = node->topLevel;
        parent = node->parent;
    }
    Peer& peer = NewPeer(node.get());
    if (node->kind != Kind::Dialog) {
        Peer* pp = PeerOf(parent);
        BuildControl(node, pp ? pp->canvas : nullptr);
        return;
    }
    if (topLevel) {
        long frameStyle = wxFRAME_NO_TASKBAR;
        if ((style & WS_CAPTION) == WS_CAPTION) {
            frameStyle |= wxCAPTION | wxCLOSE_BOX;
            if (style & WS_SYSMENU) frameStyle |= wxSYSTEM_MENU;
            if (style & WS_MINIMIZEBOX) frameStyle |= wxMINIMIZE_BOX;
        } else {
            frameStyle |= wxBORDER_NONE;
        }
        // A window the user can minimise is found again on the taskbar, as one without an owner always is; so
        // it is not tied over its owner either, since taskbars leave such windows out.
        const bool minimisable = style & WS_MINIMIZEBOX;
        if (!parent || minimisable) frameStyle &= ~wxFRAME_NO_TASKBAR;
        wxWindow* owner = FrameOf(parent);
        if (owner && !minimisable) frameStyle |= wxFRAME_FLOAT_ON_PARENT;
        peer.frame = new wxFrame(owner, wxID_ANY, TitleOf(title), wxPoint(rect.left, rect.top), wxDefaultSize,
                                 frameStyle);
        peer.frame->SetClientSize(rect.Width(), rect.Height());
        peer.canvas = new Canvas(peer.frame, node, wxRect(0, 0, rect.Width(), rect.Height()));
        std::weak_ptr<Node> weak = node;
        peer.frame->Bind(wxEVT_CLOSE_WINDOW, [weak](wxCloseEvent& e) {
            if (auto n = weak.lock(); n && !n->destroyed && e.CanVeto()) {
                e.Veto();
                input::Close(n);
            } else {
                e.Skip();
            }
        });
        static const gulong keyedHook = g_signal_add_emission_hook(
            g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), 0, ShowKeyedControl, nullptr, nullptr);
        (void)keyedHook;
        g_object_set_data_full(G_OBJECT(peer.frame->GetHandle()), kKeyedTop, new std::weak_ptr<Node>(weak),
                               [](gpointer top) { delete static_cast<std::weak_ptr<Node>*>(top); });
        peer.frame->Bind(wxEVT_CHAR_HOOK, [weak, frame = peer.frame](wxKeyEvent& e) {
            // The toolkit hands a key that a window left alone on to the window that owns it: the owner's
            // dialog must not take it (Return in an editor run over the main window would press the main
            // window's default button instead of reaching the edit).
            if (wxGetTopLevelParent(static_cast<wxWindow*>(e.GetEventObject())) != frame) {
                e.Skip();
                return;
            }
            // The toolkit offers a key that went on unused to each window it passes through on the way up,
            // anew after a modal run inside the handler (a question asked at Delete): the layer hears each
            // press once.
            // An open menu of the window's menu bar takes the keys: Escape closes it, as on every desktop.
            if (dynamic_cast<wxMenuBar*>(e.GetEventObject())) {
                e.Skip();
                return;
            }
            if (!FirstOffer(e)) {
                e.Skip();
                return;
            }
            int vk = FromWxKey(e.GetKeyCode());
            const wxWindow* focus = wxWindow::FindFocus();
            // Tab walks the tab stops of the dialog in the layer's order, painted flat buttons included, from
            // every control but a document's text, which takes it as a character (input::KeepsTab): the
            // toolkit's own order of the native controls is not the template's. Space presses the focused
            // painted button and the arrows step through a focused painted tab control; a native control
            // takes its own keys.
            if (e.GetKeyCode() == WXK_TAB && !e.ControlDown() && !e.AltDown()) vk = VK_TAB;
            if (const auto* canvas = focus ? dynamic_cast<const Canvas*>(focus->GetParent()) : nullptr;
                canvas && canvas->HoldsKeys(focus)) {
                if (e.GetKeyCode() == WXK_SPACE) vk = VK_SPACE;
                if (e.GetKeyCode() == WXK_LEFT) vk = VK_LEFT;
                if (e.GetKeyCode() == WXK_RIGHT) vk = VK_RIGHT;
            }
            // A closed drop-down list's keys go through the layer, which answers those that choose (its field
            // would only move its hidden caret at Home and End), so that the page hears each first: one that
            // scrolls brings the list into view before it changes. A key the layer leaves (a letter, the
            // arrows left and right) goes on to the toolkit's list.
            if (const auto* list = dynamic_cast<const wxComboBox*>(focus);
                list && list->HasFlag(wxCB_READONLY) && !e.HasAnyModifiers() && ListKey(e.GetKeyCode()))
                vk = ListKey(e.GetKeyCode());
            // A list's page hears every key, and the layer's list answers those that move through its rows; a
            // letter with Alt is left to the window's menu.
            wxListCtrl* keyed = KeyedList(wxWindow::FindFocus());
            const bool letter = e.GetKeyCode() < 128 && std::isalnum(e.GetKeyCode());
            if (keyed && ListKey(e.GetKeyCode()) && !(letter && e.AltDown())) vk = ListKey(e.GetKeyCode());
            // A key the dialog does not use goes on to the focused control (Return to an edit that wants it,
            // Ctrl+Return to any multi-line edit).
            auto n = weak.lock();
            if (!vk || !n || !input::KeyDown(n, vk, e.ShiftDown(), e.ControlDown())) {
                e.Skip();
            } else if (keyed) {
                Lock lock(UiLock());
                if (const Peer* list = PeerOf(n->focus); list && list->control == keyed)
                    FollowKeyedRow(keyed, *n->focus);
            }
        });
        // The window manager frames a window and moves it by its caption; the layer's place follows, so that
        // what is placed or remembered from it counts from where the user put it, and what the layer says is
        // on the screen is where the user sees it. Its notice of each move comes also when it frames the window
        // just where the program asked, which the toolkit tells as no move; a new size the toolkit takes in
        // after the notice.
        peer.frame->Bind(wxEVT_SIZE, [weak](wxSizeEvent& e) {
            e.Skip();
            FollowFrame(weak.lock());
        });
        g_signal_connect_data(
            peer.frame->GetHandle(), "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer node) {
                FollowFrame(static_cast<std::weak_ptr<Node>*>(node)->lock());
                return FALSE;
            }),
            new std::weak_ptr<Node>(weak),
            [](gpointer node, GClosure*) { delete static_cast<std::weak_ptr<Node>*>(node); }, GConnectFlags(0));
        peer.frame->Bind(wxEVT_ACTIVATE, [this, weak, frame = peer.frame](wxActivateEvent& e) {
            e.Skip();
            auto n = weak.lock();
            if (!n || !e.GetActive()) return;
            input::Activated(n);
            // A window held by a dialog of its own that runs modally, or one that the window manager made
            // active as it came up under a dialog of its own already shown (the update offer shown while the
            // main window starts): the keys are for the dialog.
            Peer* p = PeerOf(n.get());
            ActivateDialogOf(n.get(), p && std::exchange(p->comingUp, false));
            // Once the toolkit counts the window as active: a control enabled again meanwhile takes the keys.
            frame->CallAfter([this, weak] { TakeKeysBackIn(weak); });
        });
        // A key the toolkit hands out before that call (a busy machine reads the activation and the key at
        // once, and the toolkit serves the key first) would reach no control: Space after a box would not
        // press the flat button under it, Tab would start from the first control. The control takes the keys
        // back first, on the "event" signal, which comes before the toolkit's own handling of the key.
        struct KeysBack {
            WxBackend* backend;
            std::weak_ptr<Node> window;
        };
        g_signal_connect_data(
            peer.frame->GetHandle(), "event",
            G_CALLBACK(+[](GtkWidget* frame, GdkEvent* event, gpointer data) {
                if (event->type == GDK_KEY_PRESS && !gtk_window_get_focus(GTK_WINDOW(frame))) {
                    const auto* back = static_cast<KeysBack*>(data);
                    back->backend->TakeKeysBackIn(back->window);
                }
                return FALSE;
            }),
            new KeysBack{this, weak}, [](gpointer data, GClosure*) { delete static_cast<KeysBack*>(data); },
            GConnectFlags(0));
        OnEveryPress(peer.frame->GetHandle(), [weak, frame = peer.frame] {
            frame->CallAfter([weak] {
                if (auto n = weak.lock(); n && !n->destroyed) BringModalDialogOf(n.get());
            });
        });
        // A press on the title bar of a window the window manager had made active already (the held window,
        // as its dialog was minimised) activates it again, which the toolkit does not tell; a quick click is
        // over before the focus comes, which then tells of no press either.
        OnActivatedAgain(peer.frame->GetHandle(), [weak, frame = peer.frame] {
            frame->CallAfter([weak] {
                if (auto n = weak.lock(); n && !n->destroyed) ActivateDialogOf(n.get(), false);
            });
        });
        peer.frame->Bind(wxEVT_ICONIZE, [weak](wxIconizeEvent& e) {
            auto n = weak.lock();
            if (!n) return;
            bool minimised = false;
            {
                Lock lock(UiLock());
                // A hidden window's events are late ones of our own minimise or hide.
                if (!n->visible) return;
                // The user minimised: the minimise below sets the state and tells the window.
                minimised = e.IsIconized() && !n->iconic;
                if (!minimised) n->iconic = e.IsIconized();
            }
            if (e.IsIconized()) PeerOf(n.get())->minimisedAt = std::chrono::steady_clock::now();
            if (minimised) input::Minimize(n);
        });
    } else {
        Peer* pp = PeerOf(parent);
        wxWindow* host = pp ? static_cast<wxWindow*>(pp->canvas) : nullptr;
        peer.canvas = new Canvas(host, node, ToWx(rect));
        peer.canvas->Show(node->visible);
    }
    for (const NodePtr& c : children) {
        Peer& cp = NewPeer(c.get());
        (void)cp;
        if (c->kind == Kind::Dialog) {
            peers_.erase(c.get());
            c->peer = nullptr;
            Build(c);
        } else {
            BuildControl(c, peer.canvas);
        }
    }
    Apply(node, Aspect::Font);
    Apply(node, Aspect::Image);
    Apply(node, Aspect::Menu);
}

// A progress bar fills the height of its rectangle: the theme would draw a thin bar along its bottom edge.
void FillProgressHeight(wxGauge* gauge) {
    constexpr const char* kKey = "ax-height";
    GtkWidget* widget = gauge->GetHandle();
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    if (auto* previous = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(widget), kKey)))
        gtk_style_context_remove_provider(context, previous);
    const int height = gauge->GetSize().y;
    char css[128];
    std::snprintf(css, sizeof css, "trough { min-height: %dpx; } progress { min-height: %dpx; }",
                  std::max(0, height - 2), std::max(0, height - 4));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(widget), kKey, provider, g_object_unref);
}

// A drop-down list's field shows its choice without the text caret, which would stand over the first
// character of a narrow list.
void HideCaret(wxComboBox* list) {
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(list->GetHandle()));
    if (!entry) return;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, "entry { caret-color: transparent; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// A closed drop-down list or a scroll bar leaves the wheel to its dialog, which scrolls: the toolkit's list
// would move its choice under a pointer that only passes over it.
gboolean PassWheelOn(GtkWidget*, GdkEventScroll* event, gpointer canvas) {
    double dx = 0, dy = 0; // the toolkit's steps: down and right positive
    switch (event->direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_DOWN:
        dy = event->direction == GDK_SCROLL_UP ? -1 : 1;
        break;
    case GDK_SCROLL_LEFT:
    case GDK_SCROLL_RIGHT:
        dx = event->direction == GDK_SCROLL_LEFT ? -1 : 1;
        break;
    case GDK_SCROLL_SMOOTH:
        dx = event->delta_x;
        dy = event->delta_y;
        break;
    }
    const NodePtr dialog = static_cast<Canvas*>(canvas)->GetNode();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetShiftDown(event->state & GDK_SHIFT_MASK);
    for (const auto& [axis, turn] : {std::pair{wxMOUSE_WHEEL_VERTICAL, int(-120 * dy)},
                                    {wxMOUSE_WHEEL_HORIZONTAL, int(120 * dx)}}) {
        if (turn == 0 || !dialog) continue;
        wheel.m_wheelAxis = axis;
        wheel.m_wheelRotation = turn;
        DeliverWheel(dialog.get(), wheel);
    }
    return TRUE;
}

// Whether the list holds more than it shows that way: more rows than fit, or columns wider than its view.
bool ListScrolls(wxListCtrl* list, int orientation) {
    return list->GetScrollRange(orientation) > list->GetScrollThumb(orientation);
}

// The wheel over a list's rows or its column header scrolls the list by three lines a notch, as the system's
// lists do, smaller turns adding up in `pending` (down, sideways). A list with nothing to scroll that way
// leaves the wheel to its dialog.
void RouteListWheel(wxListCtrl* list, Canvas* canvas, std::array<int, 2>& pending, const wxMouseEvent& e) {
    const wxMouseEvent turn = Unshifted(e);
    const bool sideways = Sideways(turn);
    if (!ListScrolls(list, sideways ? wxHORIZONTAL : wxVERTICAL)) {
        if (const NodePtr dialog = canvas->GetNode()) DeliverWheel(dialog.get(), turn);
        return;
    }
    const int lines =
        TakeWheelLines(pending[sideways], sideways ? turn.GetWheelRotation() : -turn.GetWheelRotation());
    ScrollLines(list, lines, sideways ? wxHORIZONTAL : wxVERTICAL);
}

void WxBackend::BuildControl(const NodePtr& c, Canvas* canvas) {
    Peer* peer = PeerOf(c.get());
    if (!peer) peer = &NewPeer(c.get());
    if (!canvas || IsLight(*c)) {
        if (canvas) canvas->RefreshRect(ToWx(c->rect));
        return;
    }
    std::wstring text;
    Rect r;
    std::uint32_t style;
    int fieldHeight;
    {
        Lock lock(UiLock());
        text = c->text;
        r = c->rect;
        style = c->style;
        fieldHeight = c->fieldHeight;
    }
    const wxPoint at(r.left, r.top);
    const wxSize size(r.Width(), r.Height());
    std::weak_ptr<Node> weak = c;
    auto guard = [weak](auto&& fn) {
        return [weak, fn](auto& e) {
            e.Skip();
            auto n = weak.lock();
            if (!n || n->destroyed) return;
            Peer* p = PeerOf(n.get());
            if (p && p->applying) return;
            fn(n, e);
        };
    };
    wxWindow* w = nullptr;
    switch (c->kind) {
    case Kind::Button: {
        auto* b = new wxButton(canvas, wxID_ANY, text, at, size);
        b->Bind(wxEVT_BUTTON, guard([](const NodePtr& n, wxCommandEvent&) { input::Click(n); }));
        w = b;
        break;
    }
    case Kind::CheckBox: {
        auto* b = new wxCheckBox(canvas, wxID_ANY, text, at, size);
        b->Bind(wxEVT_CHECKBOX, guard([](const NodePtr& n, wxCommandEvent&) { input::Click(n); }));
        w = b;
        break;
    }
    case Kind::Radio: {
        auto* b = new wxRadioButton(canvas, wxID_ANY, text, at, size, (style & WS_GROUP) ? wxRB_GROUP : 0);
        b->Bind(wxEVT_RADIOBUTTON, guard([](const NodePtr& n, wxCommandEvent&) { input::Click(n); }));
        w = b;
        break;
    }
    case Kind::Edit:
    case Kind::RichEdit: {
        long s = 0;
        if (style & ES_MULTILINE || c->kind == Kind::RichEdit) s |= wxTE_MULTILINE;
        // A multi-line edit that scrolls sideways keeps each line on one row, as the system's does. Not
        // wrapping also spares the toolkit's word wrapping, whose time grows with the square of a line
        // without blanks (30,000 characters took a minute, a file's single line of 300,000 never showed):
        // unwrapped, a line is laid out in time with its length.
        if ((s & wxTE_MULTILINE) && (style & ES_AUTOHSCROLL)) s |= wxTE_DONTWRAP;
        if (style & ES_READONLY) s |= wxTE_READONLY;
        if (style & ES_PASSWORD) s |= wxTE_PASSWORD;
        if (style & ES_CENTER) s |= wxTE_CENTRE;
        if (style & ES_RIGHT) s |= wxTE_RIGHT;
        if (c->kind == Kind::RichEdit) s |= wxTE_RICH2;
        if (input::KeepsTab(*c)) s |= wxTE_PROCESS_TAB;
        auto* t = new wxTextCtrl(canvas, wxID_ANY, text, at, size, s);
        WrapFor(t, text);
        if (!t->IsMultiLine()) LimitWhatIsInserted(t, weak);
        std::shared_ptr<BufferWatch> watch = t->IsMultiLine() ? WatchBuffer(t, weak) : nullptr;
        t->Bind(wxEVT_TEXT, guard([t, watch](const NodePtr& n, wxCommandEvent&) {
                    const BufferChange change = watch ? std::exchange(watch->change, {}) : BufferChange{};
                    std::optional<input::TypedPart> typed =
                        watch ? TakeBufferChange(t, n, change) : std::nullopt;
                    const bool readWhole = !typed;
                    if (readWhole) {
                        const std::wstring shown = t->GetValue().ToStdWstring();
                        const int caret = input::TypeText(n, shown);
                        Lock lock(UiLock());
                        typed = {caret, n->text == shown};
                    }
                    Lock lock(UiLock());
                    if (readWhole)
                        WrapFor(t, n->text);
                    else
                        WrapFor(t, n->text, change.at, std::size_t(typed->caret));
                    // What the layer refused (past a multi-line edit's limit, which the toolkit does not
                    // keep) leaves the control, and the caret stays after the characters that were kept.
                    if (typed->whole) return;
                    t->ChangeValue(n->text);
                    t->SetInsertionPoint(typed->caret);
                    if (watch) watch->change = {}; // the layer's own change of the buffer
                }));
        t->Bind(wxEVT_SET_FOCUS, guard([](const NodePtr& n, wxFocusEvent&) { input::Focus(n); }));
        // The user's selection, for the dialogs' clipboard commands.
        const auto keepSelection = [t](const NodePtr& n) {
            long from = 0, to = 0;
            t->GetSelection(&from, &to);
            Lock lock(UiLock());
            n->selStart = int(from);
            n->selEnd = int(to);
        };
        t->Bind(wxEVT_KEY_UP, guard([keepSelection](const NodePtr& n, wxKeyEvent&) { keepSelection(n); }));
        t->Bind(wxEVT_LEFT_UP, guard([keepSelection](const NodePtr& n, wxMouseEvent&) { keepSelection(n); }));
        t->Bind(wxEVT_MOTION, guard([](const NodePtr& n, wxMouseEvent& e) {
                    input::MouseMove(n, {e.GetX(), e.GetY()});
                }));
        t->Bind(wxEVT_LEAVE_WINDOW, guard([](const NodePtr& n, wxMouseEvent&) { input::MouseLeave(n); }));
        w = t;
        break;
    }
    case Kind::ComboBox: {
        const bool list = (style & 0x3) == CBS_DROPDOWNLIST;
        auto* b =
            new wxComboBox(canvas, wxID_ANY, text, at, wxSize(size.x, ClosedComboHeight(canvas, fieldHeight)),
                           0, nullptr, list ? wxCB_READONLY : 0);
        // A list holding only its choice has nothing else to choose: its index there is not the node's.
        b->Bind(wxEVT_COMBOBOX, guard([b](const NodePtr& n, wxCommandEvent&) {
                    if (!PeerOf(n.get())->entriesHeld) input::Select(n, b->GetSelection());
                }));
        if (list) {
            peer->entriesHeld = true;
            // The toolkit makes the arrow of a list without entries insensitive, deaf to the pointer that
            // would bring them.
            gtk_combo_box_set_button_sensitivity(GTK_COMBO_BOX(b->GetHandle()), GTK_SENSITIVITY_ON);
            HideCaret(b);
            ConnectReached(b, [this, weak] { ReleaseEntries(weak); });
            g_signal_connect(b->GetHandle(), "scroll-event", G_CALLBACK(PassWheelOn), canvas);
        } else {
            b->Bind(wxEVT_TEXT, guard([b](const NodePtr& n, wxCommandEvent&) {
                        if (b->GetSelection() == wxNOT_FOUND)
                            input::TypeText(n, b->GetValue().ToStdWstring());
                    }));
        }
        w = b;
        break;
    }
    case Kind::ListBox: {
        auto* b = new wxListBox(canvas, wxID_ANY, at, size, 0, nullptr,
                                (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) ? wxLB_EXTENDED : wxLB_SINGLE);
        b->Bind(wxEVT_LISTBOX,
                guard([b](const NodePtr& n, wxCommandEvent&) { input::Select(n, b->GetSelection()); }));
        b->Bind(wxEVT_LISTBOX_DCLICK,
                guard([](const NodePtr& n, wxCommandEvent&) { input::DoubleClick(n); }));
        w = b;
        break;
    }
    case Kind::ListView: {
        // Every list shows its rows in columns, which is how the toolkit shows rows it does not hold.
        long s = wxLC_REPORT | wxBORDER_SUNKEN;
        if (style & LVS_SINGLESEL) s |= wxLC_SINGLE_SEL;
        if (style & LVS_NOCOLUMNHEADER) s |= wxLC_NO_HEADER;
        auto* l = new NodeList(canvas, at, size, s, weak);
        ListBody(l)->Bind(wxEVT_PAINT, [l, weak](wxPaintEvent& e) { PaintCellColours(l, weak, e); });
        auto selection = guard([l, weak](const NodePtr&, wxListEvent& e) {
            if (l->selection.Showing()) return;
            l->selection.Noticed(e.GetIndex());
            CatchUpSelection(l, weak);
        });
        l->Bind(wxEVT_LIST_ITEM_SELECTED, selection);
        l->Bind(wxEVT_LIST_ITEM_DESELECTED, selection);
        // Keys move the focused row before they select: the rows follow once the toolkit is done.
        l->Bind(wxEVT_LIST_ITEM_FOCUSED, [l, weak](wxListEvent& e) {
            e.Skip();
            l->selection.Focused(e.GetIndex());
            const auto n = weak.lock();
            if (!n || n->destroyed) return;
            if (Peer* p = PeerOf(n.get()); (p && p->applying) || std::exchange(l->catchingUp, true)) return;
            l->CallAfter([l, weak] {
                l->catchingUp = false;
                CatchUpSelection(l, weak);
            });
        });
        // A click focuses the list before its handlers run, as the system does; the toolkit focuses it again
        // after them. When a handler gave the focus to another control (an editor opened over the clicked
        // cell), that control keeps it: the keys typed right after the click are meant for it.
        auto clicking = std::make_shared<bool>(false);
        ListBody(l)->Bind(wxEVT_LEFT_DOWN, [weak, clicking](wxMouseEvent& e) {
            e.Skip();
            if (auto n = weak.lock(); n && !n->destroyed) input::Focus(n);
            *clicking = true;
        });
        ListBody(l)->Bind(wxEVT_LEFT_UP, [clicking](wxMouseEvent& e) {
            e.Skip();
            *clicking = false;
        });
        ListBody(l)->Bind(wxEVT_SET_FOCUS, [this, weak, clicking](wxFocusEvent& e) {
            e.Skip();
            const auto n = weak.lock();
            if (!std::exchange(*clicking, false) || !n) return;
            Node* now;
            {
                Lock lock(UiLock());
                now = TopOf(n.get())->focus;
            }
            if (Peer* p = PeerOf(now); now != n.get() && p && p->control && p->control->IsShownOnScreen()) {
                p->control->SetFocus();
                // The toolkit selects an entry's whole text as it takes the focus; the edit keeps its own.
                Apply(Window::SharedFromNode(now), Aspect::Selection);
            }
        });
        if (!(s & wxLC_SINGLE_SEL)) SelectOnClick(l, weak);
        // The wheel over the rows or the column header scrolls the list; a list with nothing to scroll that
        // way leaves it to its dialog, as the system's lists do.
        auto pending = std::make_shared<std::array<int, 2>>();
        for (wxWindow* part : l->GetChildren())
            part->Bind(wxEVT_MOUSEWHEEL,
                       [l, canvas, pending](wxMouseEvent& e) { RouteListWheel(l, canvas, *pending, e); });
        l->Bind(wxEVT_LIST_ITEM_CHECKED,
                guard([](const NodePtr& n, wxListEvent& e) { input::CheckRow(n, int(e.GetIndex()), true); }));
        l->Bind(wxEVT_LIST_ITEM_UNCHECKED, guard([](const NodePtr& n, wxListEvent& e) {
                    input::CheckRow(n, int(e.GetIndex()), false);
                }));
        l->Bind(wxEVT_LIST_ITEM_ACTIVATED, guard([l](const NodePtr& n, wxListEvent&) {
                    const wxPoint pointer = l->ScreenToClient(wxGetMousePosition());
                    input::DoubleClick(n, Point{pointer.x, pointer.y});
                }));
        l->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, guard([l](const NodePtr& n, wxListEvent& e) {
                    input::ListClick(n, NM_RCLICK, ListPoint(l, e.GetPoint()));
                }));
        FollowPresses(l, weak);
        l->Bind(wxEVT_LIST_COL_CLICK, guard([](const NodePtr& n, wxListEvent& e) {
                    Notify note;
                    note.code = LVN_COLUMNCLICK;
                    note.subItem = e.GetColumn();
                    input::NotifyParent(n.get(), note);
                }));
        // The rows' own window has the pointer; the layer's points are the list's client points.
        ListBody(l)->Bind(wxEVT_MOTION, [l, weak](wxMouseEvent& e) {
            e.Skip();
            auto n = weak.lock();
            if (!n || !n->handler) return;
            // A cell's own tip where the list gives one, the list's tip elsewhere.
            ToolInfo info;
            wxString tip;
            if (n->handler->OnToolHitTest(ListPoint(l, e.GetPosition()), info) > 0) {
                tip = info.text;
            } else {
                Lock lock(UiLock());
                tip = n->tip;
            }
            if (tip != l->GetToolTipText()) l->SetToolTip(tip);
        });
        w = l;
        break;
    }
    case Kind::Progress: {
        auto* g = new wxGauge(canvas, wxID_ANY, 100, at, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
        FillProgressHeight(g);
        g->Bind(wxEVT_SIZE, [g](wxSizeEvent& e) {
            e.Skip();
            FillProgressHeight(g);
        });
        w = g;
        break;
    }
    case Kind::ScrollBar: {
        auto* s =
            new wxScrollBar(canvas, wxID_ANY, at, size, (style & SBS_VERT) ? wxSB_VERTICAL : wxSB_HORIZONTAL);
        s->Bind(wxEVT_SCROLL_CHANGED, guard([s](const NodePtr& n, wxScrollEvent&) {
                    input::MoveScroll(n, s->GetThumbPosition());
                }));
        s->Bind(wxEVT_SCROLL_THUMBTRACK, guard([s](const NodePtr& n, wxScrollEvent&) {
                    input::MoveScroll(n, s->GetThumbPosition());
                }));
        // The wheel over a bar scrolls its dialog as over the dialog itself, by the dialog's rows: the toolkit
        // would move the bar by a few of its units. The toolkit tells every turn over a bar as a sideways one,
        // so the turn's way is read from the system's event.
        s->Bind(wxEVT_MOUSEWHEEL, [s, canvas](wxMouseEvent&) {
            GdkEvent* event = gtk_get_current_event();
            if (!event) return;
            if (event->type == GDK_SCROLL) PassWheelOn(s->GetHandle(), &event->scroll, canvas);
            gdk_event_free(event);
        });
        w = s;
        break;
    }
    case Kind::IpAddress: {
        auto* box = new wxPanel(canvas, wxID_ANY, at, size, wxBORDER_SUNKEN);
        box->SetBackgroundColour(*wxWHITE);
        const int inner = size.x - 4, field = inner / 4;
        for (int i = 0; i < 4; ++i) {
            auto* f = new wxTextCtrl(box, wxID_ANY, "", wxPoint(i * field + 1, 0),
                                     wxSize(field - 6, size.y - 4), wxTE_CENTRE | wxBORDER_NONE);
            f->SetMaxLength(3);
            f->Bind(wxEVT_TEXT, guard([f, i](const NodePtr& n, wxCommandEvent&) {
                        const wxString v = f->GetValue();
                        long value = -1;
                        if (!v.empty() && !v.ToLong(&value)) value = -1;
                        input::SetIpField(n, i, value < 0 ? -1 : int(std::min(value, 255L)));
                    }));
            // "." moves on to the next field, so that an address is typed in one go.
            f->Bind(wxEVT_KEY_DOWN, [peer, i](wxKeyEvent& e) {
                if (e.GetKeyCode() != '.' && e.GetKeyCode() != WXK_NUMPAD_DECIMAL) {
                    e.Skip();
                    return;
                }
                if (i < 3) {
                    wxTextCtrl* next = peer->ipFields[std::size_t(i + 1)];
                    next->SetFocus();
                    next->SelectAll();
                }
            });
            peer->ipFields.push_back(f);
            if (i < 3) new wxStaticText(box, wxID_ANY, ".", wxPoint((i + 1) * field - 5, 1));
        }
        w = box;
        break;
    }
    default:
        return;
    }
    peer->control = w;
    Apply(c, Aspect::Visible);
    Apply(c, Aspect::Enabled);
    Apply(c, Aspect::Font);
    Apply(c, Aspect::Colours);
    Apply(c, Aspect::Value);
    Apply(c, Aspect::Items);
    Apply(c, Aspect::Scroll);
    Apply(c, Aspect::Tip);
    Apply(c, Aspect::Limit);
}

void WxBackend::ApplyListImages(Node& n, wxListCtrl* l) {
    std::vector<int> want = n.imageBitmaps;
    if (want.empty() && n.imageBase && n.imageCount > 0) want = {-n.imageBase, n.imageCount};
    Peer* p = PeerOf(&n);
    if (!p || p->listImages == want) return;
    p->listImages = want;
    wxImageList* images = nullptr;
    if (!n.imageBitmaps.empty()) {
        // One bitmap per image, each shown 16 x 16 in front of its rows.
        images = new wxImageList(16, 16, true, int(n.imageBitmaps.size()));
        for (int id : n.imageBitmaps) {
            const wxBitmap& bitmap = ResourceBitmap(id);
            wxImage image(16, 16);
            if (bitmap.IsOk()) {
                image = bitmap.ConvertToImage();
                if (image.GetWidth() != 16 || image.GetHeight() != 16)
                    image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
            } else { // a missing bitmap keeps its place, showing nothing
                image.InitAlpha();
                std::fill_n(image.GetAlpha(), 16 * 16, 0);
            }
            images->Add(wxBitmap(image));
        }
    } else if (!want.empty()) {
        // The images stand side by side in one bitmap.
        const wxBitmap& strip = ResourceBitmap(n.imageBase);
        if (strip.IsOk()) {
            const int w = strip.GetWidth() / n.imageCount, h = strip.GetHeight();
            images = new wxImageList(w, h, true, n.imageCount);
            for (int i = 0; i < n.imageCount; ++i)
                images->Add(strip.GetSubBitmap(wxRect(i * w, 0, w, h)));
        }
    }
    l->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

// Whether a cell of the list begins with `text` (a cell's tip may be cut short).
bool ListShows(const Node& n, const std::wstring& text) {
    for (const ListRow& row : n.rows)
        for (const std::wstring& cell : row.cells)
            if (cell.starts_with(text)) return true;
    return false;
}

void WxBackend::ApplyList(Node& n, wxListCtrl* l) {
    if (n.listExStyle & LVS_EX_CHECKBOXES) l->EnableCheckBoxes(true);
    ApplyListImages(n, l);
    // Columns laid out anew show from the first, as the toolkit keeps its sideways scroll. A deleted column is
    // taken note of once, whether or not the count changed too: laying them out clears the toolkit's rows.
    const bool columnDeleted = std::exchange(n.columnDeleted, false);
    if (l->GetColumnCount() != int(n.columns.size()) || columnDeleted) {
        l->ClearAll();
        for (std::size_t c = 0; c < n.columns.size(); ++c)
            l->InsertColumn(long(c), n.columns[c].text,
                            n.columns[c].format == LVCFMT_RIGHT    ? wxLIST_FORMAT_RIGHT
                            : n.columns[c].format == LVCFMT_CENTER ? wxLIST_FORMAT_CENTRE
                                                                   : wxLIST_FORMAT_LEFT,
                            n.columns[c].width);
        ShowFirstColumn(l);
    }
    // The rows show from the node as they are drawn; a list without columns shows none, as the toolkit draws a
    // row by its columns.
    const long count = n.columns.empty() ? 0 : long(n.rows.size());
    auto* rows = dynamic_cast<NodeList*>(l);
    if (std::exchange(n.emptied, false) && rows && l->GetItemCount() > 0) {
        // A list emptied and filled again starts at its top, with nothing selected.
        rows->selection.Show({});
        rows->selection.Counted(l->GetItemCount(), 0);
        l->SetItemCount(0);
        l->Scroll(0, 0);
    }
    if (const long before = l->GetItemCount(); before != count) {
        l->SetItemCount(count);
        if (rows) rows->selection.Counted(before, count);
    }
    if (rows) rows->selection.Show(n.selected);
    ListBody(l)->Refresh();
}

// The ground of a check box or radio button (kNoColour: the theme's). wx would colour every part of the
// widget, the mark too, and a ticked mark would then look like an empty one; this colours the button's own
// ground only.
void SetMarkedButtonGround(GtkWidget* widget, Colour colour) {
    constexpr const char* kKey = "ax-ground";
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    if (auto* previous = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(widget), kKey))) {
        gtk_style_context_remove_provider(context, previous);
        g_object_set_data(G_OBJECT(widget), kKey, nullptr);
    }
    if (colour == kNoColour) return;
    char css[96];
    std::snprintf(css, sizeof css, "checkbutton, radiobutton { background-color: rgb(%d, %d, %d); }",
                  GetRValue(colour), GetGValue(colour), GetBValue(colour));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(widget), kKey, provider, g_object_unref);
}

void WxBackend::Apply(const NodePtr& node, Aspect aspect) {
    Peer* p = PeerOf(node.get());
    if (!p) return;
    Lock lock(UiLock());
    Node& n = *node;
    p->applying = true;
    if (p->frame || (p->canvas && n.kind == Kind::Dialog)) {
        wxWindow* outer = p->frame ? static_cast<wxWindow*>(p->frame) : p->canvas;
        switch (aspect) {
        case Aspect::Text:
            if (p->frame) p->frame->SetTitle(TitleOf(n.text));
            break;
        case Aspect::Visible:
            if (p->frame && !p->shownIn) {
                if (n.visible && !p->frame->IsShown()) HideTips();
                p->comingUp = n.visible && !p->frame->IsShown();
                // A window hidden while minimised would come back minimised, and its state change would
                // read as the user's minimise.
                if (n.visible && !n.iconic) p->frame->Iconize(false);
                p->frame->Show(n.visible);
                if (n.visible) p->frame->Iconize(n.iconic);
            } else {
                p->canvas->Show(n.visible);
            }
            if (!n.visible) p->canvas->CallAfter(&Canvas::ForgetHover);
            break;
        case Aspect::Enabled:
            outer->Enable(n.enabled);
            break;
        case Aspect::Geometry:
            if (p->frame) {
                p->frame->SetPosition(wxPoint(n.rect.left, n.rect.top));
                p->frame->SetClientSize(n.client.cx, n.client.cy);
                p->canvas->SetSize(0, 0, n.client.cx, n.client.cy);
            } else {
                PlaceChild(p->canvas, n.rect, n.rect.Height());
            }
            p->canvas->Refresh();
            break;
        case Aspect::Font:
            if (n.hasFont) p->canvas->SetFont(wx::ToWx(n.font));
            p->canvas->Refresh();
            break;
        case Aspect::Image:
            if (p->frame && (n.iconBig || n.iconSmall)) {
                wxIcon icon;
                icon.CopyFromBitmap(ResourceBitmap(n.iconBig ? n.iconBig : n.iconSmall));
                if (icon.IsOk()) p->frame->SetIcon(icon);
            }
            p->canvas->Refresh();
            break;
        case Aspect::Focus:
            // Raising a hidden frame would map it behind the layer's back: a bare taskbar entry, later a window
            // without its contents.
            if (p->frame && p->frame->IsShown()) p->frame->Raise();
            break;
        case Aspect::Menu:
            ApplyMenuBar(node);
            break;
        case Aspect::Paint:
            PaintNow(outer);
            break;
        default:
            p->canvas->Refresh();
            break;
        }
        p->applying = false;
        return;
    }
    if (!p->control) {
        // A light control: its dialog paints it.
        if (Peer* pp = PeerOf(n.parent); pp && pp->canvas) {
            Rect r = n.rect;
            r.Deflate(-2, -2);
            pp->canvas->RefreshRect(ToWx(r));
            if (aspect == Aspect::Geometry) pp->canvas->Refresh();
            if (aspect == Aspect::Visible && !n.visible) pp->canvas->CallAfter(&Canvas::ForgetHover);
            // A painted control that takes the focus: its dialog holds the keyboard for it.
            if (aspect == Aspect::Focus && TopOf(&n)->focus == &n) pp->canvas->TakeKeys();
        }
        p->applying = false;
        return;
    }
    wxWindow* w = p->control;
    switch (aspect) {
    case Aspect::Text:
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
            const wxString shown = t->GetValue();
            // Text added at the end of a multi-line edit (a terminal's output) is appended, which keeps the
            // lines shown and scrolls the end into view; set anew, the text would show from its top.
            if (t->IsMultiLine() && !shown.empty() && n.text.size() > shown.size() &&
                n.text.compare(0, shown.size(), shown.ToStdWstring()) == 0) {
                WrapFor(t, n.text, shown.size());
                t->AppendText(n.text.substr(shown.size()));
                t->ShowPosition(t->GetLastPosition());
            } else if (shown != n.text) {
                WrapFor(t, n.text);
                t->ChangeValue(n.text);
            }
        } else if (auto* b = dynamic_cast<wxComboBox*>(w)) {
            if (b->GetValue() != n.text && !(b->GetWindowStyle() & wxCB_READONLY)) b->ChangeValue(n.text);
        } else {
            w->SetLabel(n.text);
        }
        break;
    case Aspect::Enabled:
        w->Enable(n.enabled);
        if (n.enabled) TakeKeysBack(node);
        break;
    case Aspect::Visible:
        w->Show(n.visible);
        break;
    case Aspect::Geometry:
        PlaceChild(w, n.rect,
                   dynamic_cast<wxComboBox*>(w) ? ClosedComboHeight(w, n.fieldHeight) : n.rect.Height());
        break;
    case Aspect::Font:
        for (const Node* f = &n; f; f = f->parent)
            if (f->hasFont) {
                w->SetFont(wx::ToWx(f->font));
                break;
            }
        break;
    case Aspect::Colours:
        if (n.textColour != kNoColour || p->nodeText)
            w->SetForegroundColour(n.textColour != kNoColour ? wx::ToWx(n.textColour) : wxNullColour);
        if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w))
            SetMarkedButtonGround(w->GetHandle(), n.bkColour);
        else if (n.bkColour != kNoColour || p->nodeBackground)
            w->SetBackgroundColour(n.bkColour != kNoColour ? wx::ToWx(n.bkColour) : wxNullColour);
        p->nodeText = n.textColour != kNoColour;
        p->nodeBackground = n.bkColour != kNoColour;
        w->Refresh();
        break;
    case Aspect::Value:
    case Aspect::Items:
        if (auto* b = dynamic_cast<wxCheckBox*>(w)) {
            b->SetValue(n.check != 0);
        } else if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
            r->SetValue(n.check != 0);
        } else if (auto* g = dynamic_cast<wxGauge*>(w)) {
            g->SetRange(std::max(1, n.high - n.low));
            g->SetValue(std::clamp(n.pos - n.low, 0, std::max(1, n.high - n.low)));
        } else if (auto* s = dynamic_cast<wxScrollBar*>(w)) {
            s->SetScrollbar(n.pos - n.low, 1, std::max(1, n.high - n.low + 1), 1);
            PlaceThumbNow(s);
        } else if (auto* b = dynamic_cast<wxComboBox*>(w); b && p->entriesHeld) {
            b->Clear();
            if (n.curSel >= 0 && n.curSel < int(n.entries.size())) {
                b->Append(n.entries[std::size_t(n.curSel)].text);
                b->SetSelection(0);
            }
        } else if (auto* b = dynamic_cast<wxComboBox*>(w)) {
            if (b->GetCount() != n.entries.size() || aspect == Aspect::Items) {
                b->Clear();
                for (auto& e : n.entries)
                    b->Append(e.text);
            }
            if (b->GetSelection() != n.curSel) b->SetSelection(n.curSel);
            // The toolkit's list left without a choice keeps showing the last one in its field.
            if (n.curSel < 0 && (b->GetWindowStyle() & wxCB_READONLY) && !b->GetValue().empty())
                b->ChangeValue(wxString());
        } else if (auto* l = dynamic_cast<wxListBox*>(w)) {
            if (l->GetCount() != n.entries.size() || aspect == Aspect::Items) {
                l->Clear();
                for (auto& e : n.entries)
                    l->Append(e.text);
            }
            if (n.curSel >= 0 && n.curSel < int(l->GetCount())) l->SetSelection(n.curSel);
        } else if (auto* lv = dynamic_cast<wxListCtrl*>(w)) {
            ApplyList(n, lv);
            // A cell's tip under a resting pointer would name a row that has gone: the list's own tip comes back.
            if (const wxString tip = lv->GetToolTipText(); tip != n.tip && !ListShows(n, tip.ToStdWstring()))
                lv->SetToolTip(n.tip);
        } else if (!p->ipFields.empty()) {
            for (int i = 0; i < 4; ++i) {
                const wxString want = n.ipFilled[i] ? wxString::Format("%d", n.ip[i]) : wxString();
                if (p->ipFields[std::size_t(i)]->GetValue() != want)
                    p->ipFields[std::size_t(i)]->ChangeValue(want);
            }
        }
        break;
    case Aspect::Limit:
        // Read as the user types: a single-line entry cuts an insertion as it comes, a multi-line edit's
        // typing is cut when it reaches the layer.
        break;
    case Aspect::Selection:
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
            const long length = t->GetLastPosition();
            t->SetSelection(std::clamp<long>(n.selStart, 0, length), std::clamp<long>(n.selEnd, 0, length));
        }
        break;
    case Aspect::Style:
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) t->SetEditable(!(n.style & ES_READONLY));
        if (auto* lv = dynamic_cast<wxListCtrl*>(w)) ApplyList(n, lv);
        break;
    case Aspect::Tip:
        w->SetToolTip(n.tip);
        break;
    case Aspect::Image:
        if (auto* lv = dynamic_cast<wxListCtrl*>(w)) ApplyList(n, lv);
        break;
    case Aspect::Scroll:
        if (auto* lv = dynamic_cast<wxListCtrl*>(w)) BringIntoView(lv, std::exchange(n.rowToShow, -1), n.rowPartlyEnough);
        break;
    case Aspect::Focus:
        if (n.parent && TopOf(&n)->focus == &n && !w->HasFocus() && !w->IsDescendant(wxWindow::FindFocus()))
            w->SetFocus();
        break;
    default:
        w->Refresh();
        break;
    }
    p->applying = false;
}

// The system leaves the keys with a control while it is disabled, the toolkit takes them from it and gives them
// to no one (from a painted control too, while a dialog run over its window disables that): enabled again, the
// control that still has its dialog's focus takes them back, its caret where it was, unless another control of
// the window took them meanwhile. In a window in the background it takes them when the window is next
// activated: the toolkit would bring the window to the front, away from the one the user types at (the update
// offer over the main window as it ends its start).
void WxBackend::TakeKeysBack(const NodePtr& node) {
    Peer* p = PeerOf(node.get());
    if (!p) return;
    // A painted control's keys are held by its dialog for it.
    Canvas* holder = nullptr;
    if (!p->control) {
        Lock lock(UiLock());
        const Peer* dialog = node->parent ? PeerOf(node->parent) : nullptr;
        holder = dialog ? dialog->canvas : nullptr;
    }
    wxWindow* w = p->control ? p->control : holder;
    if (!w) return;
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(w->GetHandle()));
    {
        Lock lock(UiLock());
        if (!node->enabled || !node->parent || node->destroyed || TopOf(node.get())->focus != node.get())
            return;
    }
    if (w->HasFocus() || gtk_window_get_focus(window) || !gtk_window_is_active(window)) return;
    if (holder) return holder->TakeKeys();
    w->SetFocus();
    Apply(node, Aspect::Selection);
}

// The control that has the focus of the top-level `window` takes the keys back (TakeKeysBack).
void WxBackend::TakeKeysBackIn(const std::weak_ptr<Node>& window) {
    NodePtr control;
    if (auto n = window.lock(); n && !n->destroyed) {
        Lock lock(UiLock());
        if (Node* focus = TopOf(n.get())->focus; focus && focus != n.get())
            control = Window::SharedFromNode(focus);
    }
    if (control) TakeKeysBack(control);
}

// The user reached a drop-down list that held only its choice: it takes all its entries now, before its popup
// opens or a key or the wheel moves its choice.
void WxBackend::ReleaseEntries(const std::weak_ptr<Node>& weak) {
    const NodePtr node = weak.lock();
    Peer* p = node && !node->destroyed ? PeerOf(node.get()) : nullptr;
    if (!p || !p->entriesHeld) return;
    p->entriesHeld = false;
    if (auto* b = dynamic_cast<wxComboBox*>(p->control))
        gtk_combo_box_set_button_sensitivity(GTK_COMBO_BOX(b->GetHandle()), GTK_SENSITIVITY_AUTO);
    Apply(node, Aspect::Items);
}

void WxBackend::FillMenu(wxMenu& out, const Menu& menu) {
    for (const Menu::Entry& e : menu.GetEntries()) {
        if (e.flags & MF_SEPARATOR) {
            out.AppendSeparator();
        } else if (e.popup) {
            auto* sub = new wxMenu;
            FillMenu(*sub, *e.popup);
            out.AppendSubMenu(sub, e.text);
        } else {
            wxMenuItem* item = out.Append(ToWxMenuId(e.id), e.text, wxEmptyString,
                                          (e.flags & MF_CHECKED) ? wxITEM_CHECK : wxITEM_NORMAL);
            if (e.flags & MF_CHECKED) item->Check(true);
            if (e.flags & (MF_GRAYED | MF_DISABLED)) item->Enable(false);
        }
    }
}

void WxBackend::ApplyMenuBar(const NodePtr& node) {
    Peer* p = PeerOf(node.get());
    if (!p || !p->frame || !node->menu) return;
    auto* bar = new wxMenuBar;
    std::weak_ptr<Node> weak = node;
    for (const Menu::Entry& e : node->menu->GetEntries()) {
        auto* sub = new wxMenu;
        if (e.popup) FillMenu(*sub, *e.popup);
        // Bound on the menus, which go with the bar they belong to: a rebuilt bar adds no second handler.
        sub->Bind(wxEVT_MENU, [weak](wxCommandEvent& event) {
            if (auto n = weak.lock()) input::ChooseMenu(n, FromWxMenuId(event.GetId()), false);
        });
        bar->Append(sub, e.text);
        if (e.flags & (MF_GRAYED | MF_DISABLED)) bar->EnableTop(bar->GetMenuCount() - 1, false);
    }
    // The frame lets go of its old bar before it is deleted.
    wxMenuBar* old = p->frame->GetMenuBar();
    p->frame->SetMenuBar(bar);
    delete old;
    // wxGTK forgets the client width when the bar changes; a frame that cannot be resized would then come
    // back at the bar's own width the next time it is shown. A real size change makes it take the width
    // again.
    p->frame->SetClientSize(node->client.cx + 1, node->client.cy);
    p->frame->SetClientSize(node->client.cx, node->client.cy);
}

void Canvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    auto n = node_.lock();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (!n || n->destroyed) return;
    WxDC ours(dc);
    ours.SelectFont(Window::FromNode(n).GetFont());
    if (n->handler) {
        n->handler->OnEraseBkgnd(ours);
        n->handler->OnPaint(ours);
    }
    std::vector<NodePtr> children;
    {
        Lock lock(UiLock());
        children = n->children;
    }
    for (const NodePtr& c : children)
        if (IsLight(*c) && c->visible && !c->destroyed) PaintLight(dc, ours, c);
}

void Canvas::PaintLight(wxDC& dc, WxDC& ours, const NodePtr& c) {
    Node copy;
    Window handle = Window::FromNode(c);
    const Font font = handle.GetFont();
    {
        Lock lock(UiLock());
        copy.kind = c->kind;
        copy.style = c->style;
        copy.text = c->text;
        copy.rect = c->rect;
        copy.enabled = c->enabled;
        copy.textColour = c->textColour;
        copy.bkColour = c->bkColour;
        copy.bkColour2 = c->bkColour2;
        copy.gradient = c->gradient;
        copy.transparent = c->transparent;
        copy.bitmap = c->bitmap;
        copy.imageFile = c->imageFile;
        copy.imageSize = c->imageSize;
        copy.entries = c->entries;
        copy.curSel = c->curSel;
    }
    const Rect& r = copy.rect;
    wxDCClipper clip(dc, ToWx(r));
    switch (copy.kind) {
    case Kind::Label: {
        const unsigned type = copy.style & SS_TYPEMASK;
        if (type == SS_BLACKFRAME) {
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(ToWx(r));
            break;
        }
        if (type == SS_ETCHEDHORZ) {
            dc.SetPen(wxPen(wxColour(160, 160, 160)));
            dc.DrawLine(r.left, r.top, r.right, r.top);
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawLine(r.left, r.top + 1, r.right, r.top + 1);
            break;
        }
        if (!copy.transparent && copy.bkColour != kNoColour) {
            if (copy.gradient && copy.bkColour2 != kNoColour)
                dc.GradientFillLinear(ToWx(r), wx::ToWx(copy.bkColour), wx::ToWx(copy.bkColour2), wxRIGHT);
            else {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wx::ToWx(copy.bkColour)));
                dc.DrawRectangle(ToWx(r));
            }
        }
        if (copy.bitmap) {
            const wxBitmap& b = ResourceBitmap(copy.bitmap);
            if (b.IsOk()) dc.DrawBitmap(b, r.left, r.top, true);
        }
        dc.SetFont(wx::ToWx(font));
        dc.SetTextForeground(!copy.enabled                  ? wxColour(128, 128, 128)
                             : copy.textColour != kNoColour ? wx::ToWx(copy.textColour)
                                                            : *wxBLACK);
        int align = wxALIGN_LEFT;
        if (type == SS_CENTER) align = wxALIGN_CENTER_HORIZONTAL;
        if (type == SS_RIGHT) align = wxALIGN_RIGHT;
        if (copy.style & SS_CENTERIMAGE) align |= wxALIGN_CENTER_VERTICAL;
        dc.DrawLabel(WrapWords(dc, copy.text, r.Width()), ToWx(r), align);
        break;
    }
    case Kind::Picture: {
        const wxBitmap& b =
            copy.imageFile.empty() ? ResourceBitmap(copy.bitmap) : FileBitmap(copy.imageFile, copy.imageSize);
        if (!b.IsOk()) break;
        if ((copy.style & SS_TYPEMASK) == SS_ICON) {
            ours.DrawIcon(copy.bitmap, {r.left, r.top, r.left + std::min(r.Width(), 32),
                                        r.top + std::min(r.Height(), 32)});
        } else if (copy.style & SS_CENTERIMAGE) {
            dc.DrawBitmap(b, r.left + (r.Width() - b.GetWidth()) / 2,
                          r.top + (r.Height() - b.GetHeight()) / 2, true);
        } else {
            dc.DrawBitmap(b, r.left, r.top, true);
        }
        break;
    }
    case Kind::GroupBox: {
        dc.SetFont(wx::ToWx(font));
        const wxSize t = dc.GetTextExtent(copy.text);
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(r.left, r.top + t.y / 2, r.Width(), r.Height() - t.y / 2, 3);
        dc.SetTextForeground(copy.textColour != kNoColour ? wx::ToWx(copy.textColour) : *wxBLACK);
        dc.SetTextBackground(GetBackgroundColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(copy.text, r.left + 8, r.top);
        break;
    }
    case Kind::Tab: {
        dc.SetFont(wx::ToWx(font));
        int x = r.left + 2;
        const int h = dc.GetCharHeight() + 8;
        for (std::size_t i = 0; i < copy.entries.size(); ++i) {
            const int w = dc.GetTextExtent(copy.entries[i].text).x + 16;
            const bool current = int(i) == copy.curSel;
            dc.SetPen(wxPen(wxColour(140, 140, 140)));
            dc.SetBrush(wxBrush(current ? *wxWHITE : wxColour(230, 230, 230)));
            dc.DrawRectangle(x, r.top + (current ? 0 : 2), w, h - (current ? 0 : 2));
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(copy.entries[i].text, x + 8, r.top + 4);
            if (current && handle.HasFocus()) {
                dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(x + 3, r.top + 3, w - 6, h - 6);
            }
            x += w;
        }
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r.left, r.top + h - 1, r.Width(), r.Height() - h + 1);
        break;
    }
    case Kind::Button: {
        // An owner-drawn button: its handler draws it, with the origin at its top-left corner.
        dc.SetDeviceOrigin(r.left, r.top);
        DrawItemInfo info{handle.GetDlgCtrlID(), 0, {0, 0, r.Width(), r.Height()}};
        if (handle.HasFocus()) info.state |= ODS_FOCUS;
        if (!copy.enabled) info.state |= ODS_DISABLED;
        if (pressed_ == c) info.state |= ODS_SELECTED;
        WxDC item(dc);
        item.SelectFont(font);
        if (copy.textColour != kNoColour) item.SetTextColor(copy.textColour);
        if (c->handler) {
            c->handler->DrawItem(item, info);
        } else {
            item.SelectBrush(Brush{RGB(235, 234, 216)});
            item.RoundRect(info.rect, {5, 5});
            item.SetBkMode(TRANSPARENT);
            // The text wraps inside the border, where the flat button draws its own.
            Rect room = info.rect;
            room.Deflate(CXPButton::kEdge, CXPButton::kEdge);
            item.DrawStateText(copy.text, room, !copy.enabled);
        }
        dc.SetDeviceOrigin(0, 0);
        break;
    }
    default:
        break;
    }
}

void Canvas::SelectTab(const NodePtr& tab, wxPoint p) {
    wxClientDC dc(this);
    dc.SetFont(wx::ToWx(Window::FromNode(tab).GetFont()));
    std::vector<std::wstring> texts;
    Rect r;
    {
        Lock lock(UiLock());
        for (auto& e : tab->entries)
            texts.push_back(e.text);
        r = tab->rect;
    }
    int x = r.left + 2;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int w = dc.GetTextExtent(texts[i]).x + 16;
        if (p.x >= x && p.x < x + w && p.y < r.top + dc.GetCharHeight() + 8) {
            input::Select(tab, int(i));
            Refresh();
            return;
        }
        x += w;
    }
}

// Native controls in dialogs keep their template heights: the theme's paddings and minimum heights would make
// combo boxes, edits and buttons taller than the templates and lay them over their neighbours. A combo box's
// arrow and margins take no more of its width than the system's do, so that its value has the room the
// template gives it.
void CompactNativeControls() {
    static const char css[] =
        ".ax-dialog button, .ax-dialog entry, .ax-dialog combobox box, .ax-dialog combobox button,"
        ".ax-dialog combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }"
        ".ax-dialog combobox entry { padding-left: 3px; padding-right: 1px; }"
        ".ax-dialog combobox button { min-width: 0; padding-left: 2px; padding-right: 2px; }"
        ".ax-dialog checkbutton, .ax-dialog radiobutton { min-height: 0; padding: 0; }"
        ".ax-dialog check, .ax-dialog radio { min-width: 12px; min-height: 12px; margin: 0 3px 0 0; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

class App : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

bool Start(int& argc, char** argv) {
    PinFontFamilies();
    wxApp::SetInstance(new App);
    // Nothing here draws with OpenGL, yet GDK probes it when it opens the display, loading the GL driver and
    // its compiler: a third of the start. GDK reads the switch only then; a GDK_GL of the user's is kept, and
    // programs started later do not inherit ours.
    const bool userGlChoice = std::getenv("GDK_GL") != nullptr;
    if (!userGlChoice) setenv("GDK_GL", "disable", 1);
    const bool started = wxEntryStart(argc, argv);
    if (!userGlChoice) unsetenv("GDK_GL");
    if (!started) return false;
    KeepInterfaceFont();
    if (!wxTheApp || !wxTheApp->CallOnInit()) return false;
    wxInitAllImageHandlers();
    CompactNativeControls();
    auto backend = std::make_shared<WxBackend>();
    g_backend = backend.get();
    SetBackend(backend);
    return true;
}

namespace {

// A failed toolkit assertion as one line: where, the condition and the toolkit's message.
std::wstring AssertionText(const wxString& file, int line, const wxString& condition, const wxString& message) {
    std::wstring text =
        wxString::Format("toolkit assertion at %s:%d: %s %s", file, line, condition, message).ToStdWstring();
    for (wchar_t& c : text)
        if (c < L' ') c = L' ';
    return text;
}

std::function<void(const std::wstring&)> g_assertionReport;

} // namespace

void EndOnToolkitAssertion() {
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& condition,
                          const wxString& message) {
        std::fprintf(stderr, "%s\n", WideToUtf8(AssertionText(file, line, condition, message)).c_str());
        std::_Exit(3);
    });
}

void ReportToolkitAssertions(std::function<void(const std::wstring&)> report) {
    g_assertionReport = std::move(report);
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& condition,
                          const wxString& message) {
        g_assertionReport(AssertionText(file, line, condition, message));
    });
}

namespace {

// Records each pointer event the toolkit hands a window, and lets it go on.
class PointerWatch : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if ((type != wxEVT_MOTION && type != wxEVT_ENTER_WINDOW) || !window) return Event_Skip;
        const wxPoint at = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        const wxWindow* top = wxGetTopLevelParent(window);
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_seen.count;
        m_seen.screen = {at.x, at.y};
        m_seen.topLevel = top ? top->GetLabel().ToStdWstring() : std::wstring();
        return Event_Skip;
    }
    PointerSeen Seen() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    PointerSeen m_seen;
};

std::unique_ptr<PointerWatch> g_pointerWatch;

} // namespace

PointerSeen LastPointerSeen() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::promise<void> added;
        RunOnUiThread([&] {
            g_pointerWatch = std::make_unique<PointerWatch>();
            wxEvtHandler::AddFilter(g_pointerWatch.get());
            added.set_value();
        });
        added.get_future().wait();
    });
    return g_pointerWatch->Seen();
}

void Stop() {
    if (!g_backend) return;
    g_backend->RunPosted();
    if (g_pointerWatch) wxEvtHandler::RemoveFilter(g_pointerWatch.get());
    SetBackend(nullptr);
    g_backend = nullptr;
    wxEntryCleanup();
}

void Settle(int ms) {
    if (!g_backend) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    g_backend->RunLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

bool PictureLooksBlank(const std::filesystem::path& png) {
    wxImage image;
    if (!image.LoadFile(png.string(), wxBITMAP_TYPE_PNG) || !image.IsOk()) return true;
    std::set<unsigned> colours;
    const unsigned char* p = image.GetData();
    const long pixels = long(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < pixels && colours.size() < 64; i += 7)
        colours.insert(unsigned(p[3 * i]) << 16 | unsigned(p[3 * i + 1]) << 8 | p[3 * i + 2]);
    return colours.size() < 16;
}

Rect PictureColourBounds(const std::filesystem::path& png, Colour colour, const Rect& within) {
    wxImage image;
    if (!image.LoadFile(png.string(), wxBITMAP_TYPE_PNG) || !image.IsOk()) return {};
    Rect area{0, 0, image.GetWidth(), image.GetHeight()};
    if (within.right > within.left)
        area = {std::max(0, within.left), std::max(0, within.top), std::min(area.right, within.right),
                std::min(area.bottom, within.bottom)};
    Rect bounds{image.GetWidth(), image.GetHeight(), 0, 0};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour)
                bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1),
                          std::max(bounds.bottom, y + 1)};
    return bounds.right > bounds.left ? bounds : Rect{};
}

bool HasPeer(const Window& control) {
    if (!g_backend || !control.IsValid()) return false;
    Lock lock(UiLock());
    const Node* n = control.GetNode();
    const Peer* p = PeerOf(n);
    if (!p) return false;
    if (IsLight(*n)) return PeerOf(n->parent) && PeerOf(n->parent)->canvas;
    return p->control || p->canvas;
}

namespace {

// A control's rectangle as the toolkit lays it out, in its dialog's client coordinates: a native widget's
// allocation (the toolkit gives no widget less than its minimum size); a painted control's template place.
Rect RealRect(const Node& n) {
    const Peer* p = PeerOf(&n);
    const Peer* pp = PeerOf(n.parent);
    if (!p || !p->control || !pp || !pp->canvas) return n.rect;
    GtkWidget* widget = p->control->GetHandle();
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = n.rect.left, y = n.rect.top;
    gtk_widget_translate_coordinates(widget, pp->canvas->GetHandle(), 0, 0, &x, &y);
    return {x, y, x + a.width, y + a.height};
}

// Group boxes, tabs and frames hold other controls; a page's scroll bar controls lie over the content they
// scroll (no template has a scroll bar control).
bool Encloses(const Node& outer, const Rect& o, const Rect& i) {
    if (outer.kind == Kind::ScrollBar) return true;
    const bool container = outer.kind == Kind::GroupBox || outer.kind == Kind::Tab ||
                           (outer.kind == Kind::Label && (outer.style & SS_TYPEMASK) == SS_BLACKFRAME);
    return container && o.left <= i.left && o.top <= i.top && i.right <= o.right && i.bottom <= o.bottom;
}

std::string Describe(const Node& n) {
    return "control " + std::to_string(n.id) + (n.text.empty() ? "" : " \"" + WideToUtf8(n.text) + "\"");
}

// The text a combo box shows and the room its box has for it, beside the arrow.
std::optional<std::pair<wxSize, wxSize>> ComboTextAndRoom(const Node& n) {
    const Peer* p = PeerOf(&n);
    auto* combo = p ? dynamic_cast<wxComboBox*>(p->control) : nullptr;
    if (!combo || combo->GetValue().empty()) return std::nullopt;
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo->GetHandle()));
    if (!entry || !GTK_IS_ENTRY(entry)) return std::nullopt;
    GdkRectangle area;
    gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
    wxMemoryDC dc;
    dc.SetFont(combo->GetFont());
    return std::pair{dc.GetTextExtent(combo->GetValue()), wxSize(area.width, area.height)};
}

// The space a control's text takes and the space it has, as its dialog or the toolkit draws it; nothing when
// the control shows no text of its own.
std::optional<std::pair<wxSize, wxSize>> TextAndRoom(const Node& n, const Font& font) {
    if (n.kind == Kind::ComboBox) return ComboTextAndRoom(n);
    if (n.text.empty()) return std::nullopt;
    wxMemoryDC dc;
    dc.SetFont(wx::ToWx(font));
    const wxSize box(n.rect.Width(), n.rect.Height());
    switch (n.kind) {
    case Kind::Label: {
        const unsigned type = n.style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return std::nullopt;
        return std::pair{dc.GetMultiLineTextExtent(WrapWords(dc, n.text, box.x)), box};
    }
    case Kind::GroupBox:
        return std::pair{dc.GetTextExtent(n.text) + wxSize(16, 0), box};
    case Kind::Button:
        if ((n.style & BS_TYPEMASK) == BS_OWNERDRAW) {
            const wxSize inner = box - wxSize(2 * CXPButton::kEdge, 2 * CXPButton::kEdge);
            return std::pair{dc.GetMultiLineTextExtent(WrapWords(dc, n.text, inner.x)), inner};
        }
        [[fallthrough]];
    case Kind::CheckBox:
    case Kind::Radio:
        if (const Peer* p = PeerOf(&n); p && p->control) return std::pair{p->control->GetBestSize(), box};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Where a control's text is drawn, in its dialog's client coordinates: a label's wrapped lines at their
// alignment; a native control's text within its box.
Rect TextPlace(const Node& n, const Rect& rect, const wxSize& text) {
    if (n.kind != Kind::Label) return rect;
    const unsigned type = n.style & SS_TYPEMASK;
    const int left = type == SS_CENTER ? rect.left + (rect.Width() - text.x) / 2
                     : type == SS_RIGHT ? rect.right - text.x
                                        : rect.left;
    const int top = (n.style & SS_CENTERIMAGE) ? rect.top + (rect.Height() - text.y) / 2 : rect.top;
    return {left, top, left + text.x, top + text.y};
}

// Checks the shown controls of one dialog, then those of its shown child dialogs; `visible` is the part of
// the dialog's client area that its own size and its parents leave to be seen, in its client coordinates.
// Overlaps are checked among a window's own controls only: the rows of combo boxes that panels make at run
// time stand at the pitch of the list beside them, which the toolkit's combo boxes exceed by a few pixels.
void CheckDialog(const Node& dialog, const Rect& visible, const std::string& where,
                 std::vector<std::string>& faults) {
    std::vector<std::pair<NodePtr, Rect>> shown;
    std::vector<std::pair<NodePtr, Rect>> panels;
    {
        Lock lock(UiLock());
        for (const NodePtr& c : dialog.children) {
            if (!c->visible || c->destroyed) continue;
            if (c->kind != Kind::Dialog) {
                shown.emplace_back(c, RealRect(*c));
            } else if (const Peer* p = PeerOf(c.get()); p && p->canvas) {
                const wxRect r = p->canvas->GetRect();
                panels.emplace_back(c, Rect{r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1});
            }
        }
    }
    // Where a control lies wholly past an edge, the window shows part of a larger content that scrolls: a
    // text cut at that edge is the part row a scrolled view shows. A text wholly out of view is not cut.
    struct {
        bool left = false, top = false, right = false, bottom = false;
    } beyond;
    for (const auto& [node, rect] : shown) {
        beyond.left = beyond.left || rect.right <= visible.left;
        beyond.top = beyond.top || rect.bottom <= visible.top;
        beyond.right = beyond.right || rect.left >= visible.right;
        beyond.bottom = beyond.bottom || rect.top >= visible.bottom;
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        const auto& [node, rect] = shown[a];
        for (std::size_t b = a + 1; where.empty() && b < shown.size(); ++b) {
            const auto& [other, otherRect] = shown[b];
            if (rect.Intersects(otherRect) && !Encloses(*node, rect, otherRect) &&
                !Encloses(*other, otherRect, rect))
                faults.push_back(where + Describe(*node) + " overlaps " + Describe(*other));
        }
        const Font font = Window::FromNode(node).GetFont();
        Lock lock(UiLock());
        if (const auto fit = TextAndRoom(*node, font)) {
            const auto& [text, room] = *fit;
            if (text.x > room.x || text.y > room.y)
                faults.push_back(where + Describe(*node) + ": its text takes " + std::to_string(text.x) + "x" +
                                 std::to_string(text.y) + " pixels, it has " + std::to_string(room.x) + "x" +
                                 std::to_string(room.y));
            Rect place = TextPlace(*node, rect, text);
            place = {std::max(place.left, rect.left), std::max(place.top, rect.top),
                     std::min(place.right, rect.right), std::min(place.bottom, rect.bottom)};
            if (place.Intersects(visible) &&
                ((place.left < visible.left && !beyond.left) || (place.top < visible.top && !beyond.top) ||
                 (place.right > visible.right && !beyond.right) ||
                 (place.bottom > visible.bottom && !beyond.bottom)))
                faults.push_back(where + Describe(*node) + ": its text at " + std::to_string(place.left) + "," +
                                 std::to_string(place.top) + "-" + std::to_string(place.right) + "," +
                                 std::to_string(place.bottom) + " is cut by its window's edge (" +
                                 std::to_string(visible.left) + "," + std::to_string(visible.top) + "-" +
                                 std::to_string(visible.right) + "," + std::to_string(visible.bottom) + ")");
        }
        if (node->kind == Kind::Picture && node->bitmap && !ResourceBitmap(node->bitmap).IsOk())
            faults.push_back(where + Describe(*node) + " cannot show picture " + std::to_string(node->bitmap));
        if (node->kind == Kind::Picture && !node->imageFile.empty() &&
            !FileBitmap(node->imageFile, node->imageSize).IsOk())
            faults.push_back(where + Describe(*node) + " cannot show " + WideToUtf8(node->imageFile));
    }
    for (const auto& [panel, r] : panels) {
        const Rect inside{std::max(0, visible.left - r.left), std::max(0, visible.top - r.top),
                          std::min(r.Width(), visible.right - r.left), std::min(r.Height(), visible.bottom - r.top)};
        CheckDialog(*panel, inside, where + "child dialog " + std::to_string(panel->templateId) + ": ", faults);
    }
}

} // namespace

std::vector<std::string> LayoutFaults(const Window& dialog) {
    if (!g_backend || !dialog.IsValid()) return {"no dialog"};
    return g_backend->OnUi([&] {
        std::vector<std::string> faults;
        wxSize size;
        {
            Lock lock(UiLock());
            const Peer* p = PeerOf(dialog.GetNode());
            if (!p || !p->canvas) return std::vector<std::string>{"no dialog"};
            size = p->canvas->GetClientSize();
        }
        CheckDialog(*dialog.GetNode(), {0, 0, size.x, size.y}, "", faults);
        return faults;
    });
}

bool SaveScreenshot(const Window& window, const std::filesystem::path& png) {
    if (!g_backend || !window.IsValid()) return false;
    wxWindow* frame = g_backend->FrameOf(window.GetNode());
    if (!frame || !frame->IsShown()) return false;
    Settle(300);
    // The display's own pixels, read by the image tool: what the user sees, native controls included.
    const wxPoint origin = frame->ClientToScreen(wxPoint(0, 0));
    const wxSize size = frame->GetClientSize();
    const std::string crop = std::to_string(size.x) + "x" + std::to_string(size.y) + "+" +
                             std::to_string(origin.x) + "+" + std::to_string(origin.y);
    const auto code = RunProgram({"import", "-window", "root", "-crop", crop, "+repage", png.string()});
    return code && *code == 0 && std::filesystem::exists(png);
}

} // namespace ax::ui::wx
