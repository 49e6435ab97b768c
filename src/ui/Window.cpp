/*
 * Keeps each window's state in a shared detail::Node, to which several Window objects may refer
 * while at most one is its handler. Children are owned by their parent's list, top-level windows
 * are only listed weakly. Most setters change the node under UiLock, leave the lock and then
 * report an Aspect to the backend through Changed. Messages go through PostMessage or SendMessage
 * to the input code, and WindowProc gives them to registered handlers or to the virtual On
 * methods. DestroyWindow marks a whole subtree, so that objects and queued calls still holding a
 * node can tell that it is gone.
 */
#include "ui/Window.h"

#include "ui/Backend.h"
#include "ui/DC.h"
#include "ui/Input.h"
#include "ui/Menu.h"

#include <algorithm>
#include <atomic>
#include <future>

namespace ax::ui {
namespace detail {
void ReleaseCaptureWithin(const Node* root);
}
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The weak entries keep no window alive, so each walk has to lock an entry and cope with one that
// has expired. Callers hold UiLock.
std::vector<std::weak_ptr<detail::Node>>& TopLevels() {
    static std::vector<std::weak_ptr<detail::Node>> list;
    return list;
}

std::wstring& AppTitleSlot() {
    static std::wstring title = L"Ardelux4";
    return title;
}

// One counter serves both the order of creation and the order of activation; a larger number is
// later. It is atomic because NextSerial takes no lock.
std::atomic<std::uint64_t> g_serial{0};

// A mouse message's point; negative coordinates (a captured pointer left of or above the window) keep their
// sign.
Point PointOf(LPARAM lParam) {
    // LOWORD gives 0 to 65535; the cast to short turns 0xFFFF back into -1.
    return {short(LOWORD(WPARAM(lParam))), short(HIWORD(WPARAM(lParam)))};
}

// The window rectangle's insets around the client area of a top-level window.
Rect FrameInsets(const detail::Node& n) {
    if (!HasBackend()) return n.decoration;
    // Adjusting an empty rectangle leaves just the frame, with left and top as negative distances
    // and right and bottom as positive ones, which is how MoveWindow and ClientToScreen use them.
    Rect in = GetBackend().AdjustWindowRect({0, 0, 0, 0}, n.style, n.exStyle, n.menu != nullptr);
    in.left += n.decoration.left, in.top += n.decoration.top;
    in.right += n.decoration.right, in.bottom += n.decoration.bottom;
    return in;
}

} // namespace

// Recursive because methods holding it call others that take it again: GetWindowRect goes through
// SharedFromNode and ClientToScreen, which comes back to GetWindowRect for a nested child.
std::recursive_mutex& UiLock() {
    static std::recursive_mutex m;
    return m;
}

void SetAppTitle(std::wstring_view title) {
    Lock lock(UiLock());
    AppTitleSlot() = title;
}

std::wstring AppTitle() {
    Lock lock(UiLock());
    return AppTitleSlot();
}

// Only the reference to the node is taken over: this object does not become the handler of the new
// node, and its own registered handlers stay. If it handled its former node, that node is left
// without a handler.
Window& Window::operator=(const Window& other) {
    if (this != &other) {
        if (node_ && node_->handler == this) {
            Lock lock(UiLock());
            node_->handler = nullptr;
        }
        node_ = other.node_;
    }
    return *this;
}

// The node can outlive this object, so its pointer back is cleared. The window itself is not
// destroyed by this.
Window::~Window() {
    if (node_ && node_->handler == this) {
        Lock lock(UiLock());
        node_->handler = nullptr;
    }
}

// Gives a plain reference to the node; whoever handles it keeps doing so. A null node gives an
// empty Window.
Window Window::FromNode(const std::shared_ptr<detail::Node>& node) {
    Window w;
    w.node_ = node;
    return w;
}

// Finds the owning pointer for a raw one, which must still point to a living node since its parent
// is read. A top-level window with an owner is not found among the owner's children and is looked
// up in the top-level list. A node already taken out of both gives null.
std::shared_ptr<detail::Node> Window::SharedFromNode(detail::Node* node) {
    if (!node) return nullptr;
    Lock lock(UiLock());
    if (node->parent) {
        for (auto& c : node->parent->children)
            if (c.get() == node) return c;
    }
    for (auto& w : TopLevels())
        if (auto p = w.lock(); p.get() == node) return p;
    return nullptr;
}

// Makes this object the node's handler in place of any earlier one, after letting go of the node
// it handled before. A null node only detaches.
void Window::AttachNode(const std::shared_ptr<detail::Node>& node) {
    Lock lock(UiLock());
    if (node_ && node_->handler == this) node_->handler = nullptr;
    node_ = node;
    if (node_) node_->handler = this;
}

// The setters here end their own lock scope before calling this. Without a node or a backend the
// change stays in the node alone.
void Window::Changed(Aspect aspect) const {
    if (node_ && HasBackend()) GetBackend().Changed(node_, aspect);
}

bool Window::Create(Kind kind, std::wstring_view text, std::uint32_t style, const Rect& rect,
                    const Window& parent, int id) {
    if (!parent.IsValid()) return false;
    auto n = std::make_shared<detail::Node>();
    {
        Lock lock(UiLock());
        n->kind = kind;
        n->id = id;
        n->style = style;
        n->text = text;
        n->rect = rect;
        n->client = {rect.Width(), rect.Height()};
        // The style bits are read once, here. ShowWindow and EnableWindow later change only these
        // flags, so GetStyle does not tell the present state.
        n->visible = (style & WS_VISIBLE) != 0;
        n->enabled = (style & WS_DISABLED) == 0;
        n->parent = parent.node_.get();
        n->serial = ++g_serial;
        parent.node_->children.push_back(n);
    }
    // The handler is in place before the backend hears of the window, so whatever Created sets off
    // already finds it.
    AttachNode(n);
    if (HasBackend()) GetBackend().Created(n);
    return true;
}

int Window::GetDlgCtrlID() const {
    Lock lock(UiLock());
    return node_ ? node_->id : 0;
}

Kind Window::GetKind() const {
    Lock lock(UiLock());
    return node_ ? node_->kind : Kind::Custom;
}

void Window::SetWindowText(std::wstring_view text) {
    if (!node_) return;
    bool edit;
    {
        Lock lock(UiLock());
        // Setting the same text again reports nothing, which also ends the round when an EN_CHANGE
        // handler writes the text back.
        if (node_->text == text) return;
        edit = node_->kind == Kind::Edit || node_->kind == Kind::RichEdit;
        if (edit) {
            // The undo state belongs to the text being replaced, so it goes with it.
            node_->undo = {};
            node_->canUndo = false;
        }
        node_->text = text;
    }
    Changed(Aspect::Text);
    if (edit) {
        // The lambda shares the node, which keeps it alive until the call runs; by then the window
        // may have been destroyed, hence the check inside.
        auto self = node_;
        RunOnUiThread([self] {
            if (!self->destroyed) input::NotifyCommand(self.get(), EN_CHANGE);
        });
    }
}

std::wstring Window::GetWindowText() const {
    Lock lock(UiLock());
    return node_ ? node_->text : std::wstring();
}

void Window::EnableWindow(bool enable) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        if (node_->enabled == enable) return;
        node_->enabled = enable;
    }
    Changed(Aspect::Enabled);
}

bool Window::IsWindowEnabled() const {
    Lock lock(UiLock());
    return node_ && node_->enabled;
}

void Window::ShowWindow(int command) {
    if (!node_) return;
    bool becameIconic = false;
    {
        Lock lock(UiLock());
        // Every command but SW_HIDE counts as visible, a minimised window too, and SW_MAXIMIZE
        // does here what SW_SHOW does. Hiding also clears the iconic state.
        const bool visible = command != SW_HIDE;
        const bool iconic = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
        if (node_->visible == visible && node_->iconic == iconic) return;
        // Compared before the node's flag is overwritten below, so WM_SIZE goes out only on the
        // step into the iconic state.
        becameIconic = iconic && !node_->iconic;
        // The fresh serial makes this the window LastActiveWindow prefers. A command that changes
        // neither flag has returned above and leaves the order alone.
        if (visible && !iconic && node_->topLevel) node_->activated = detail::NextSerial();
        node_->visible = visible;
        node_->iconic = iconic;
    }
    Changed(Aspect::Visible);
    // Minimising tells the window its new size state, as the system does; the main window hides in the tray
    // then.
    if (becameIconic) SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
}

bool Window::IsWindowVisible() const {
    Lock lock(UiLock());
    if (!node_ || node_->destroyed) return false;
    // The climb ends at the nearest top-level window, so a hidden owner does not make its dialogs
    // count as hidden.
    for (const detail::Node* n = node_.get(); n; n = n->topLevel ? nullptr : n->parent)
        if (!n->visible) return false;
    return true;
}

bool Window::IsIconic() const {
    Lock lock(UiLock());
    return node_ && node_->iconic;
}

void Window::MoveWindow(const Rect& rect, bool) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->rect = rect;
        if (node_->topLevel) {
            // With insets {-4, -24, 4, 4} a window of 200 by 100 gets a client area of 192 by 72.
            // Children have no frame and take their whole rectangle.
            const Rect in = FrameInsets(*node_);
            node_->client = {rect.Width() - in.Width(), rect.Height() - in.Height()};
        } else {
            node_->client = {rect.Width(), rect.Height()};
        }
    }
    Changed(Aspect::Geometry);
}

void Window::CenterWindow() {
    const Rect r = GetWindowRect();
    const Size screen = GetBackend().ScreenSize();
    // On a screen 1920 wide a window 400 wide goes to x = 760; one wider than the screen gets a
    // negative x and hangs over both sides equally.
    const int x = (screen.cx - r.Width()) / 2, y = (screen.cy - r.Height()) / 2;
    MoveWindow(x, y, r.Width(), r.Height());
}

Rect Window::GetWindowRect() const {
    Lock lock(UiLock());
    if (!node_) return {};
    Rect r = node_->rect;
    if (!node_->topLevel && node_->parent) {
        Point origin{0, 0};
        // A child's rectangle is relative to its parent's client area. The parent's origin is
        // found through the same two methods, level by level, until a top-level window, whose
        // rectangle is already in screen coordinates.
        FromNode(SharedFromNode(node_->parent)).ClientToScreen(origin);
        r.Offset(origin.x, origin.y);
    }
    return r;
}

Rect Window::GetClientRect() const {
    Lock lock(UiLock());
    if (!node_) return {};
    return {0, 0, node_->client.cx, node_->client.cy};
}

void Window::ClientToScreen(Point& p) const {
    Lock lock(UiLock());
    if (!node_) return;
    if (node_->topLevel) {
        const Rect in = FrameInsets(*node_);
        // The insets at the left and top are negative, so subtracting them moves inward: left 100
        // with inset -4 puts the client area at 104, and a child at 10 in it at 114.
        p.x += node_->rect.left - in.left;
        p.y += node_->rect.top - in.top;
    } else {
        const Rect r = GetWindowRect();
        p.x += r.left;
        p.y += r.top;
    }
}

void Window::ClientToScreen(Rect& r) const {
    Point o{0, 0};
    ClientToScreen(o);
    r.Offset(o.x, o.y);
}

// Takes the screen position of the client origin off the point, which undoes ClientToScreen.
// Without a node the origin stays 0, 0 and the point is unchanged.
void Window::ScreenToClient(Point& p) const {
    Point o{0, 0};
    ClientToScreen(o);
    p.x -= o.x, p.y -= o.y;
}

void Window::ScreenToClient(Rect& r) const {
    Point o{0, 0};
    ClientToScreen(o);
    r.Offset(-o.x, -o.y);
}

void Window::SetFont(const Font& font, bool) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->font = font;
        node_->hasFont = true;
    }
    Changed(Aspect::Font);
}

Font Window::GetFont() const {
    Lock lock(UiLock());
    // The nearest window with a font of its own decides. Unlike the climb in IsWindowVisible this
    // one goes on past a top-level window, so a dialog without a font takes its owner's.
    for (const detail::Node* n = node_.get(); n; n = n->parent)
        if (n->hasFont) return n->font;
    return Font{};
}

std::uint32_t Window::GetStyle() const {
    Lock lock(UiLock());
    return node_ ? node_->style : 0;
}

std::uint32_t Window::GetExStyle() const {
    Lock lock(UiLock());
    return node_ ? node_->exStyle : 0;
}

void Window::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // Bits are cleared before the new ones are set, so a bit in both stays on. Replacing
        // BS_TYPEMASK by BS_AUTOCHECKBOX turns a type of 0x9 into 0x3.
        node_->style = (node_->style & ~remove) | add;
    }
    Changed(Aspect::Style);
}

void Window::ModifyStyleEx(std::uint32_t remove, std::uint32_t add) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->exStyle = (node_->exStyle & ~remove) | add;
    }
    Changed(Aspect::Style);
}

void Window::Invalidate(bool) {
    Changed(Aspect::Paint);
}
void Window::SetRedraw(bool redraw) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->redrawOff = !redraw;
    }
    // Only turning drawing back on is reported, as a change of the items.
    if (redraw) Changed(Aspect::Items);
}

void Window::UpdateWindow() {
    Changed(Aspect::Paint);
}

void Window::SetFocus() {
    if (!node_) return;
    auto self = node_;
    RunOnUiThread([self] { input::Focus(self); });
}

bool Window::HasFocus() const {
    Lock lock(UiLock());
    if (!node_) return false;
    const detail::Node* top = node_.get();
    // The focus is remembered in the top-level node, one for each, so this can be true for a
    // control in several top-level windows at once, whichever of them is in front.
    while (top->parent && !top->topLevel)
        top = top->parent;
    return top->focus == node_.get();
}

void Window::SetIcon(int iconId, bool big) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        (big ? node_->iconBig : node_->iconSmall) = iconId;
    }
    Changed(Aspect::Image);
}

void Window::SetForegroundWindow() {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // Taken even when the window is in front already; LastActiveWindow goes by the highest
        // number.
        node_->activated = detail::NextSerial();
    }
    Changed(Aspect::Focus);
}

bool Window::TrackMouseEvent() {
    if (!node_) return false;
    Lock lock(UiLock());
    node_->trackHover = node_->trackLeave = true;
    return true;
}

void Window::SetTipText(std::wstring_view text) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->tip = text;
    }
    Changed(Aspect::Tip);
}

std::wstring Window::GetTipText() const {
    Lock lock(UiLock());
    return node_ ? node_->tip : std::wstring();
}

void Window::SetCtlColors(Colour text, Colour background) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->textColour = text;
        node_->bkColour = background;
    }
    Changed(Aspect::Colours);
}

Colour Window::GetCtlTextColor() const {
    Lock lock(UiLock());
    return node_ ? node_->textColour : kNoColour;
}

Colour Window::GetCtlBkColor() const {
    Lock lock(UiLock());
    return node_ ? node_->bkColour : kNoColour;
}

void Window::DestroyWindow() {
    if (!node_ || node_->destroyed) return;
    // Holds the node until the end, since taking it out of its parent's list below may drop
    // another reference to it.
    auto self = node_;
    // Runs first, while the node, its children and its place in the tree are still whole. The
    // children's handlers are not called here; their nodes are only marked.
    if (self->handler) self->handler->OnDestroy();
    detail::ReleaseCaptureWithin(self.get());
    if (HasBackend()) GetBackend().Destroying(self);
    Lock lock(UiLock());
    // The whole subtree gets the mark, since Window objects and posted calls may hold any node of
    // it after it has left the tree.
    std::function<void(detail::Node*)> mark = [&](detail::Node* n) {
        n->destroyed = true;
        n->timers.clear();
        for (auto& c : n->children)
            mark(c.get());
    };
    mark(self.get());
    // The windows it owned live on without an owner: none keeps a pointer to it once it is freed.
    for (auto& w : TopLevels())
        if (auto owned = w.lock())
            for (detail::Node* o = owned->parent; o; o = o->topLevel ? nullptr : o->parent)
                if (o == self.get()) {
                    // The owner may also be a control inside the destroyed window, which is why
                    // the loop climbs from it to its top-level window instead of comparing the
                    // direct parent only.
                    owned->parent = nullptr;
                    break;
                }
    if (self->topLevel) {
        auto& list = TopLevels();
        // Entries of windows already freed are cleared out on the same pass.
        std::erase_if(list, [&](const std::weak_ptr<detail::Node>& w) {
            auto p = w.lock();
            return !p || p == self;
        });
    } else if (self->parent) {
        std::erase_if(self->parent->children,
                      [&](const std::shared_ptr<detail::Node>& c) { return c == self; });
        if (self->parent->focus == self.get()) self->parent->focus = nullptr;
    }
}

Window Window::GetParent() const {
    Lock lock(UiLock());
    if (!node_ || !node_->parent) return {};
    return FromNode(SharedFromNode(node_->parent));
}

// Looks at direct children only; when two share an id, the first in the list is returned. An empty
// Window means there is none.
Window Window::GetDlgItem(int id) const {
    Lock lock(UiLock());
    if (!node_) return {};
    for (auto& c : node_->children)
        if (c->id == id) return FromNode(c);
    return {};
}

std::vector<Window> Window::GetChildren() const {
    Lock lock(UiLock());
    std::vector<Window> out;
    if (node_)
        for (auto& c : node_->children)
            out.push_back(FromNode(c));
    return out;
}

void Window::SetTimer(int id, int periodMs) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // Setting a timer with an id in use replaces its period.
        node_->timers[id] = periodMs;
    }
    if (HasBackend()) GetBackend().SetTimer(node_, id, periodMs);
}

void Window::KillTimer(int id) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        node_->timers.erase(id);
    }
    if (HasBackend()) GetBackend().KillTimer(node_, id);
}

void Window::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!node_) return;
    // A weak reference, so a message in the queue does not keep its window alive; it is dropped
    // when the window is gone. Where lParam carries a pointer, only the pointer is stored, so what
    // it points to must last until delivery.
    std::weak_ptr<detail::Node> weak = node_;
    GetBackend().Post([weak, message, wParam, lParam] {
        if (auto n = weak.lock(); n && !n->destroyed) input::DeliverQueued(n, message, wParam, lParam);
    });
}

// On the ui thread the message is delivered at once. Another thread posts it and waits for the
// answer, so it must not hold UiLock meanwhile: delivery may need the lock, and both threads would
// then wait for each other.
LRESULT Window::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!node_) return 0;
    if (GetBackend().IsUiThread()) return input::Deliver(node_.get(), message, wParam, lParam);
    // Shared because a promise cannot be copied, while the posted call and its captures may have
    // to be.
    auto done = std::make_shared<std::promise<LRESULT>>();
    auto result = done->get_future();
    auto self = node_;
    GetBackend().Post([self, done, message, wParam, lParam] {
        done->set_value(self->destroyed ? 0 : input::Deliver(self.get(), message, wParam, lParam));
    });
    return result.get();
}

void Window::SetMenu(Menu* menu) {
    if (!node_) return;
    {
        Lock lock(UiLock());
        // Only the pointer is kept, so the caller owns the menu and must keep it alive as long as
        // it is set.
        node_->menu = menu;
    }
    Changed(Aspect::Menu);
}

Menu* Window::GetMenu() const {
    Lock lock(UiLock());
    return node_ ? node_->menu : nullptr;
}

Menu* Window::GetSystemMenu() {
    if (!node_) return nullptr;
    Lock lock(UiLock());
    // Built on the first call and owned by the node. Later calls return the same menu, so items a
    // caller adds to it stay.
    if (!node_->systemMenu) {
        node_->systemMenu = std::make_shared<Menu>();
        node_->systemMenu->CreatePopupMenu();
        node_->systemMenu->AppendMenu(MF_STRING, SC_RESTORE, L"&Restore");
        node_->systemMenu->AppendMenu(MF_STRING, SC_MOVE, L"&Move");
        node_->systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, L"Mi&nimize");
        node_->systemMenu->AppendMenu(MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
        node_->systemMenu->AppendMenu(MF_SEPARATOR, 0, L"");
        node_->systemMenu->AppendMenu(MF_STRING, SC_CLOSE, L"&Close");
    }
    return node_->systemMenu.get();
}

void Window::HandleCommand(int id, std::function<void()> fn, int code) {
    // All three kinds of handler share one list, and the function that is filled in tells them
    // apart. A later registration for the same id and code wins, as the list is searched from its
    // end.
    handlers_.push_back({WM_COMMAND, id, code, std::move(fn), {}, {}});
}

void Window::HandleNotify(int id, int code, std::function<void(const Notify&)> fn) {
    handlers_.push_back({WM_NOTIFY, id, code, {}, std::move(fn), {}});
}

void Window::HandleMessage(unsigned message, std::function<LRESULT(WPARAM, LPARAM)> fn) {
    handlers_.push_back({message, 0, 0, {}, {}, std::move(fn)});
}

LRESULT Window::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    // A raw handler takes the message over completely: the virtual method below is not called, and
    // for WM_COMMAND or WM_NOTIFY neither are the handlers registered by id.
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
        if (it->raw && it->message == message) return it->raw(wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        // The id is in the low word and the code in the high one: 0x03000005 is EN_CHANGE from
        // control 5. The result is 0 when something handled it and 1 when nothing did.
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? 0 : 1;
    case WM_NOTIFY:
        // lParam is the address of the caller's Notify, which is only borrowed for the call.
        return OnNotify(*reinterpret_cast<const Notify*>(lParam)) ? 0 : 1;
    case WM_TIMER:
        OnTimer(int(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(unsigned(wParam), lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(PointOf(lParam));
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHover(PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(PointOf(lParam));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_DROPFILES:
        OnDropFiles(*reinterpret_cast<const std::vector<std::wstring>*>(lParam));
        return 0;
    default:
        return 0;
    }
}

bool Window::PreTranslateMessage(Message&) {
    return false;
}

// Id and code must both match. An override that wants the registered handlers to go on working has
// to call this one for what it does not handle.
bool Window::OnCommand(int id, int code) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
        if (it->command && it->id == id && it->code == code) {
            it->command();
            return true;
        }
    return false;
}

bool Window::OnNotify(const Notify& n) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
        if (it->notify && it->id == n.id && it->code == n.code) {
            it->notify(n);
            return true;
        }
    return false;
}

void Window::OnTimer(int) {}

// Closing destroys the window unless a derived class overrides this or a raw WM_CLOSE handler
// takes the message first.
void Window::OnClose() {
    DestroyWindow();
}

void Window::OnSysCommand(unsigned id, LPARAM) {
    // The low four bits of a system command are reserved for the system, so 0xF063 still counts as
    // SC_CLOSE.
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        // Goes by way of WM_CLOSE instead of destroying directly, so that a handler or an OnClose
        // override can still keep the window open.
        SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        ShowWindow(SW_MINIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(SW_RESTORE);
        break;
    default:
        break;
    }
}

bool Window::OnEraseBkgnd(DC&) {
    return false;
}
void Window::OnPaint(DC&) {}
void Window::DrawItem(DC&, const DrawItemInfo&) {}

// Registration of top-level windows (used by Dialog).
namespace detail {
// The list holds the node only weakly, so the caller has to keep it alive.
void RegisterTopLevel(const std::shared_ptr<Node>& node) {
    Lock lock(UiLock());
    node->serial = ++g_serial;
    TopLevels().push_back(node);
}
std::uint64_t NextSerial() {
    return ++g_serial;
}
} // namespace detail

int GetSystemMetrics(int index) {
    const Size screen = GetBackend().ScreenSize();
    return index == SM_CXSCREEN ? screen.cx : index == SM_CYSCREEN ? screen.cy : 0;
}

Window FindWindow(std::wstring_view title) {
    Lock lock(UiLock());
    // The title must match exactly; among equal titles the window registered first is returned.
    for (auto& w : TopLevels())
        if (auto n = w.lock(); n && !n->destroyed && n->text == title) return Window::FromNode(n);
    return {};
}

// Of the visible windows that are not minimised, picks the one with the highest activation number:
// of 5 and 9 the second, and the first once the second is minimised. With none left the result is
// an empty Window.
Window LastActiveWindow() {
    Lock lock(UiLock());
    std::shared_ptr<detail::Node> active;
    for (auto& w : TopLevels())
        if (auto n = w.lock();
            n && !n->destroyed && n->visible && !n->iconic && (!active || n->activated > active->activated))
            active = n;
    return Window::FromNode(active);
}

// Returns a copy of the list that holds the nodes, so a caller may close windows while going
// through it.
std::vector<Window> ModalWindows() {
    Lock lock(UiLock());
    std::vector<Window> out;
    for (auto& w : TopLevels())
        if (auto n = w.lock(); n && !n->destroyed && n->visible && n->modalDepth > 0)
            out.push_back(Window::FromNode(n));
    return out;
}

std::vector<Window> TopLevelWindows() {
    Lock lock(UiLock());
    std::vector<Window> out;
    for (auto& w : TopLevels())
        if (auto n = w.lock(); n && !n->destroyed) out.push_back(Window::FromNode(n));
    return out;
}

} // namespace ax::ui
