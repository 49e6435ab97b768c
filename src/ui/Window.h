#pragma once
// Windows of the ui layer. A Window is a handle to a window's state: copying it gives another handle to the
// same window. The one object attached as a window's handler (a dialog, or a control member bound with
// Dialog::SubclassDlgItem) receives its messages through the virtual functions below and the registered
// handlers. Every member may be called from any thread: state changes at once and the backend shows it on the
// ui thread.
#include "ui/Node.h"
#include "ui/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui {

class DC;
class Menu;

// A message as the pre-translation sees it.
struct Message {
    Window* target = nullptr; // handle of the window the message is for
    unsigned message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Details of a WM_NOTIFY notification (its lParam points to one).
struct Notify {
    int id = 0;
    int code = 0;
    int item = -1, subItem = -1;
    unsigned oldState = 0, newState = 0;
    Point point;
    int key = 0;
    int field = -1, value = 0; // IPN_FIELDCHANGED
};

// A tool tip area of a window (OnToolHitTest).
struct ToolInfo {
    int id = 0;
    Rect rect;
    std::wstring text;
};

// What DrawItem gets for an owner-drawn control.
struct DrawItemInfo {
    int id = 0;
    unsigned state = 0; // ODS_*
    Rect rect;
};

class Window {
public:
    Window() = default;
    Window(const Window& other) : node_(other.node_) {}
    Window& operator=(const Window& other);
    virtual ~Window();

    bool IsValid() const { return node_ && !node_->destroyed; }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const Window& o) const { return node_ == o.node_; }

    // Creates a control as a child of `parent` at `rect` (client pixels); the handle refers to it. A Window
    // object that creates a control becomes its handler.
    bool Create(Kind kind, std::wstring_view text, std::uint32_t style, const Rect& rect,
                const Window& parent, int id);

    int GetDlgCtrlID() const;
    Kind GetKind() const;
    void SetWindowText(std::wstring_view text);
    std::wstring GetWindowText() const;
    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    void ShowWindow(int command);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    void MoveWindow(const Rect& rect, bool repaint = true);
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true) {
        MoveWindow({x, y, x + cx, y + cy}, repaint);
    }
    Rect GetWindowRect() const; // screen coordinates
    // Moves a top-level window to the middle of the screen, keeping its size.
    void CenterWindow();
    Rect GetClientRect() const; // origin 0, 0
    void ClientToScreen(Point& p) const;
    void ClientToScreen(Rect& r) const;
    void ScreenToClient(Point& p) const;
    void ScreenToClient(Rect& r) const;
    void SetFont(const Font& font, bool redraw = true);
    Font GetFont() const;
    std::uint32_t GetStyle() const;
    std::uint32_t GetExStyle() const;
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    void ModifyStyleEx(std::uint32_t remove, std::uint32_t add);
    void Invalidate(bool erase = true);
    // Off: the shown window keeps its look while many changes are made; on again: it shows them all at once.
    void SetRedraw(bool redraw);
    void UpdateWindow();
    void SetFocus();
    bool HasFocus() const;
    void SetIcon(int iconId, bool big);
    void SetForegroundWindow();
    // Asks for one WM_MOUSEHOVER and one WM_MOUSELEAVE while the mouse is over the window.
    bool TrackMouseEvent();
    // From now until ReleaseCapture, mouse moves and button releases anywhere reach this window (WM_MOUSEMOVE,
    // WM_LBUTTONUP, WM_RBUTTONUP with the point in its client coordinates), not the window under the pointer.
    void SetCapture();
    void DestroyWindow();
    // Tool tip text shown over this window (the backend's own tip; see ToolTipCtrl for the kit form).
    void SetTipText(std::wstring_view text);
    std::wstring GetTipText() const;
    // The colours a control is drawn in, as its parent's control-colour answer (WM_CTLCOLOR) would give them:
    // the text colour and the background brush; kNoColour keeps the toolkit's own. A list's background is
    // also the background of its cells; an owner-drawn button's DrawItem gets the text colour in its DC.
    void SetCtlColors(Colour text, Colour background);
    Colour GetCtlTextColor() const;
    Colour GetCtlBkColor() const;

    Window GetParent() const;
    Window GetDlgItem(int id) const;
    template <class T> T Item(int id) const {
        T t;
        static_cast<Window&>(t) = GetDlgItem(id);
        return t;
    }
    std::vector<Window> GetChildren() const;
    void SetDlgItemText(int id, std::wstring_view text) { GetDlgItem(id).SetWindowText(text); }
    std::wstring GetDlgItemText(int id) const { return GetDlgItem(id).GetWindowText(); }

    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    // Queues the message for the window's handler on the ui thread (through the pre-translation).
    void PostMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Delivers at once on the ui thread; from another thread it waits until the ui thread has handled it.
    LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetMenu(Menu* menu);
    Menu* GetMenu() const;
    // The window's system menu (created on first use with Restore, Move, Minimize, Maximize, Close).
    Menu* GetSystemMenu();

    // Registered handlers, in the spirit of a message map. Later registrations for the same key win.
    void HandleCommand(int id, std::function<void()> fn, int code = BN_CLICKED);
    void HandleNotify(int id, int code, std::function<void(const Notify&)> fn);
    void HandleMessage(unsigned message, std::function<LRESULT(WPARAM, LPARAM)> fn);

    // Message handling of the attached object. WindowProc dispatches to the virtuals below and the registered
    // handlers; override it to see every message.
    virtual LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
    // Called for key and posted messages of this window and its children before they are dispatched; true
    // swallows the message.
    virtual bool PreTranslateMessage(Message& msg);
    virtual bool OnCommand(int id, int code);
    virtual bool OnNotify(const Notify& n);
    virtual void OnTimer(int id);
    virtual void OnClose();
    virtual void OnDestroy() {}
    virtual void OnSysCommand(unsigned id, LPARAM lParam);
    virtual bool OnEraseBkgnd(DC& dc);
    virtual void OnPaint(DC& dc);
    virtual void DrawItem(DC& dc, const DrawItemInfo& info);
    virtual void OnMouseMove(Point) {}
    virtual void OnMouseHover(Point) {}
    virtual void OnMouseLeave() {}
    virtual void OnLButtonDown(Point) {}
    virtual void OnLButtonUp(Point) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnDropFiles(const std::vector<std::wstring>&) {}
    // Called when the object becomes a control's handler (Dialog::SubclassDlgItem).
    virtual void PreSubclassWindow() {}
    // The tool tip under a client point: its id, or -1 for none.
    virtual int OnToolHitTest(Point, ToolInfo&) const { return -1; }

    // For backends and the control classes.
    detail::Node* GetNode() const { return node_.get(); }
    const std::shared_ptr<detail::Node>& GetNodePtr() const { return node_; }
    static Window FromNode(const std::shared_ptr<detail::Node>& node);
    static std::shared_ptr<detail::Node> SharedFromNode(detail::Node* node);
    // Makes this object the handler of `node`.
    void AttachNode(const std::shared_ptr<detail::Node>& node);

protected:
    void Changed(Aspect aspect) const;
    std::shared_ptr<detail::Node> node_;

private:
    struct Handler {
        unsigned message;
        int id;
        int code;
        std::function<void()> command;
        std::function<void(const Notify&)> notify;
        std::function<LRESULT(WPARAM, LPARAM)> raw;
    };
    std::vector<Handler> handlers_;
};

// The top-level window whose text equals `title` exactly; an invalid handle when none.
Window FindWindow(std::wstring_view title);
// Every live top-level window.
std::vector<Window> TopLevelWindows();
// The window the user works in: the shown, not minimised top-level window that came forward last; invalid
// when none is shown. What is shown without an owner belongs to it.
Window LastActiveWindow();
// The shown windows that run modally (Dialog::DoModal), the one whose run started first first.
std::vector<Window> ModalWindows();
// SM_CXSCREEN, SM_CYSCREEN: the screen's width and height in pixels.
int GetSystemMetrics(int index);

// Ends the mouse capture of Window::SetCapture (also when the window holding it is destroyed).
void ReleaseCapture();
// The window holding the mouse capture; invalid when none does.
Window GetCapture();
// The deepest visible child (enabled or not) or top-level window under a screen point; invalid when none.
// Group boxes, and labels and pictures without SS_NOTIFY, let the point through to what lies under them.
Window WindowFromPoint(Point screen);
// The pointer's position in screen coordinates (the last one the backend saw).
Point GetCursorPos();

// The title of boxes shown without a caption.
void SetAppTitle(std::wstring_view title);
std::wstring AppTitle();

} // namespace ax::ui
