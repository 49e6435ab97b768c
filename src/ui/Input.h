#pragma once
// How user input reaches dialog code. The headless driver and the wx backend both call these on the ui
// thread, so a click or a key press behaves the same in tests and in real windows.
#include "ui/RowSet.h"
#include "ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui::input {

using NodePtr = std::shared_ptr<detail::Node>;

// Delivers a message to the window's handler (or the default handling when it has none).
LRESULT Deliver(detail::Node* node, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs the pre-translation chain from the window up to its top-level window; delivers when nobody swallowed
// it.
void DeliverQueued(const NodePtr& node, unsigned message, WPARAM wParam, LPARAM lParam);
// Sends a control's command notification to its parent.
void NotifyCommand(detail::Node* control, int code);
// Sends a WM_NOTIFY notification to the control's parent.
void NotifyParent(detail::Node* control, Notify n);

// A mouse click on a control: focus, button press and release, check and radio changes, the notification.
void Click(const NodePtr& node);
// A double click at the client point `at` (the control's centre when not given).
void DoubleClick(const NodePtr& node, std::optional<Point> at = std::nullopt);
// A key press on the focused window of `top` (or on `top` itself): pre-translation, then dialog keys
// (Enter = default button, Escape = Cancel, Space = click the focused button, Tab = the next tab stop, with
// Shift the one before; with Ctrl, Enter breaks the line in a multi-line edit). A focused list view tells its
// page of every key (LVN_KEYDOWN) and then answers the keys that move through its rows, unless the page moved
// them. False when the key only reached the focused window: its own control then takes it (an edit's line
// break, a list's search by the letters typed).
bool KeyDown(const NodePtr& top, int key, bool shift = false, bool ctrl = false);
// A key is about to act on `control` (the focused one: any key but Tab, Escape, a function key or a modifier
// alone; typed text too): first the windows holding it hear WM_SHOWKEYED, so that no key acts on a control a
// scrolled area holds out of the user's view. KeyDown and TypeText ask it; the real window asks it of every
// key the toolkit would hand its own controls.
void ShowKeyed(const NodePtr& control);
// A multi-line edit that can be edited and wants Return (a document, as the text editor's) takes Tab as a
// character; Tab leaves any other control, a form's multi-line field too, for the next tab stop.
bool KeepsTab(const detail::Node& n);
// The user replaced an edit's text (limit, numeric and read-only honoured); EN_CHANGE follows. Returns where
// the caret stands: after the last character the user put in that was kept.
int TypeText(const NodePtr& node, std::wstring_view text);
// The user replaced `count` characters of an edit's text from `at` by `inserted`, as TypeText with the change
// alone, in time with its size, not the text's: the backend's control shows it already and is not told; of
// `inserted` only the first characters that fit stay. `whole` when the text holds the change as the control
// shows it; else the control is to show the text again (the limit, an edit of digits or a read-only one refused
// part of it, or the range was not within the text), the caret at `caret`.
struct TypedPart {
    int caret = 0;
    bool whole = false;
};
TypedPart ReplaceTyped(const NodePtr& node, std::size_t at, std::size_t count, std::wstring_view inserted);
// Keyboard focus moves to the window (EN_KILLFOCUS / EN_SETFOCUS of edits).
void Focus(const NodePtr& node);
// The user picked an entry of a combo box, list box or tab control.
void Select(const NodePtr& node, int index);
// The user ticked or cleared the check box of a list view row.
void CheckRow(const NodePtr& node, int row, bool checked);
// Rows of a list view (`row`, or every row for -1) take `state` in the bits of `mask` and, when given, the
// check: each row that changed is told to the list's parent with LVN_ITEMCHANGED, its old and new state (in a
// list with check boxes the check as state image 1 or 2), whoever made the change, the user or the program. A
// change made while the parent hears of another is told after it, on the ui thread.
void ChangeRows(const NodePtr& list, int row, unsigned state, unsigned mask, std::optional<bool> checked = {});
// The user selected list view rows (only these) with a click at the centre of the first (none: off the rows):
// LVN_ITEMCHANGED for each row that changed, then NM_CLICK.
void SelectRows(const NodePtr& node, const std::vector<int>& rows);
// The user's press selected these rows (only these), `focus` the row focused and, when given, `mark` the row a
// later Shift selects from: LVN_ITEMCHANGED for each row that changed; the click notice comes with the release
// (ListClick).
void RowsSelected(const NodePtr& node, const RowSet& rows, int focus, std::optional<int> mark = std::nullopt);
// A list view's click notice (NM_CLICK, NM_DBLCLK, NM_RCLICK) for a button released at the client point `at`:
// the row there (-1 off the rows) and the point.
void ListClick(const NodePtr& list, int code, Point at);
// The user typed one field of an address control (-1 clears it).
void SetIpField(const NodePtr& node, int field, int value);
void MoveScroll(const NodePtr& node, int pos);
void ChooseMenu(const NodePtr& window, int command, bool systemMenu);
void Timer(const NodePtr& node, int id);
void MouseMove(const NodePtr& node, Point p);
// The wheel over a window turned `notchesDown` notches towards the user: a list view that holds more rows than
// it shows scrolls three rows a notch; otherwise its dialog hears WM_MOUSEWHEEL. (The real window's lists
// scroll by the toolkit.)
void Wheel(const NodePtr& node, int notchesDown);
void MouseLeave(const NodePtr& node);
// A button (WM_LBUTTONUP or WM_RBUTTONUP) released over the window at a client point.
void ButtonUp(const NodePtr& node, Point client, unsigned message);
// The pointer moved to a screen point (WM_MOUSEMOVE) or a button was released there: the window holding the
// capture gets the message, else the window under the point, with the point in its client coordinates.
void PointerEvent(Point screen, unsigned message);
// Where the pointer is now, for GetCursorPos.
void PointerAt(Point screen);
// The system took the mouse capture away.
void CaptureLost();
// A list view tells its parent that a drag of row `item` starts (LVN_BEGINDRAG, or LVN_BEGINRDRAG with the
// right button), the pointer at `client` in the list's coordinates.
void BeginDrag(const NodePtr& list, int item, Point client, bool rightButton);
void DropFiles(const NodePtr& node, const std::vector<std::wstring>& paths);
void Close(const NodePtr& node);
// The title bar's minimise button.
void Minimize(const NodePtr& node);
// The user came to a top-level window (the system activated it).
void Activated(const NodePtr& node);
// The window manager framed a top-level window: the frame is at `frame` on the screen, drawn `decoration` around
// the client area (insets as AdjustWindowRect gives them).
void Framed(const NodePtr& node, const Rect& frame, const Rect& decoration);

} // namespace ax::ui::input
