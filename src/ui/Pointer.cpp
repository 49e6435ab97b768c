// The pointer: mouse capture, the window under a screen point and where the pointer was last seen.
#include "ui/Backend.h"
#include "ui/Input.h"
#include "ui/Window.h"

namespace ax::ui {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using detail::Node;

// Read and written under the ui lock. The capture is a weak pointer, so holding the capture does
// not keep a window's node alive.
struct PointerState {
    std::weak_ptr<Node> capture;
    Point cursor;
};

PointerState& State() {
    static PointerState state;
    return state;
}

// Static texts, pictures and group boxes let a hit through to what lies under them, unless they notify.
bool TakesHits(const Node& n) {
    switch (n.kind) {
    case Kind::GroupBox:
        return false;
    case Kind::Label:
    case Kind::Picture:
        return (n.style & SS_NOTIFY) != 0;
    default:
        return true;
    }
}

// The deepest visible descendant of `n` holding `client` (n's client coordinates); later children lie on top.
Node* DeepestAt(Node* n, Point client) {
    // Goes from the last child back, as the last lies on top. The first child hit decides: if none
    // of its own children holds the point, it is the answer and the siblings below it are not
    // tried.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
        Node& c = **it;
        if (c.destroyed || !c.visible || !TakesHits(c) || !c.rect.Contains(client)) continue;
        // A child's rect is in its parent's client coordinates, so the point is shifted by its
        // corner: (15, 25) in a child at (10, 20) becomes (5, 5).
        return DeepestAt(&c, {client.x - c.rect.left, client.y - c.rect.top});
    }
    return n;
}

} // namespace

void Window::SetCapture() {
    if (!IsValid()) return;
    {
        Lock lock(UiLock());
        // Taking the capture again changes nothing, so the backend is not told twice.
        if (State().capture.lock() == node_) return;
        State().capture = node_;
    }
    // The backend is told after the lock is released; the same order holds in ReleaseCapture,
    // where a null node means that no window has the capture.
    if (HasBackend()) GetBackend().CaptureChanged(node_);
}

void ReleaseCapture() {
    {
        Lock lock(UiLock());
        if (State().capture.expired()) return;
        State().capture.reset();
    }
    if (HasBackend()) GetBackend().CaptureChanged(nullptr);
}

Window GetCapture() {
    Lock lock(UiLock());
    auto n = State().capture.lock();
    // A destroyed window may still have a live node while others hold it; it counts as no capture.
    return n && !n->destroyed ? Window::FromNode(n) : Window();
}

std::shared_ptr<Node> Backend::TopLevelAt(Point screen, Point& client) {
    const std::vector<Window> tops = TopLevelWindows();
    // From the last window back, so where two overlap the later one in the list wins. Hidden and
    // minimised ones are passed over, and only the client area counts, not the frame. `client` is
    // written only on a hit.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (!it->IsWindowVisible() || it->IsIconic()) continue;
        Point p = screen;
        it->ScreenToClient(p);
        if (it->GetClientRect().Contains(p)) {
            client = p;
            return it->GetNodePtr();
        }
    }
    return nullptr;
}

Window WindowFromPoint(Point screen) {
    if (!HasBackend()) return {};
    Point client;
    auto top = GetBackend().TopLevelAt(screen, client);
    if (!top) return {};
    Lock lock(UiLock());
    // The top-level window itself is the answer when no child takes the hit.
    return Window::FromNode(Window::SharedFromNode(DeepestAt(top.get(), client)));
}

Point GetCursorPos() {
    // The backend's own reading comes first; the point stored by PointerAt serves when there is
    // none, as without a backend.
    if (HasBackend())
        if (auto p = GetBackend().PointerPosition()) return *p;
    Lock lock(UiLock());
    return State().cursor;
}

namespace detail {
// The window holding the capture is going (with `root`): the capture ends.
void ReleaseCaptureWithin(const Node* root) {
    bool within = false;
    {
        Lock lock(UiLock());
        // Climbs from the capturing window to its top-level window and stops there, because a
        // top-level window's parent is its owner: an owner that goes does not end a capture held
        // in a window it owns.
        for (const Node* n = State().capture.lock().get(); n && !within; n = n->topLevel ? nullptr : n->parent)
            within = n == root;
    }
    // Outside the lock, as ReleaseCapture tells the backend.
    if (within) ReleaseCapture();
}
} // namespace detail

namespace input {

void PointerAt(Point screen) {
    Lock lock(UiLock());
    State().cursor = screen;
}

void CaptureLost() {
    Lock lock(UiLock());
    // The news comes from the system, so unlike ReleaseCapture this does not report back to the
    // backend.
    State().capture.reset();
}

void BeginDrag(const NodePtr& list, int item, Point client, bool rightButton) {
    Notify n;
    n.code = rightButton ? LVN_BEGINRDRAG : LVN_BEGINDRAG;
    n.item = item;
    n.point = client;
    NotifyParent(list.get(), n);
}

void ButtonUp(const NodePtr& node, Point client, unsigned message) {
    Deliver(node.get(), message, 0, MAKELPARAM(client.x, client.y));
}

void PointerEvent(Point screen, unsigned message) {
    // Stored before delivery, so a handler that asks for the stored cursor position gets this
    // point and not the one before.
    PointerAt(screen);
    Window target = GetCapture();
    if (!target) target = WindowFromPoint(screen);
    if (!target) return;
    // With a capture the point may lie outside the target, so its client coordinates can be
    // negative or beyond its size.
    Point client = screen;
    target.ScreenToClient(client);
    if (message == WM_MOUSEMOVE)
        MouseMove(target.GetNodePtr(), client);
    else
        ButtonUp(target.GetNodePtr(), client, message);
}

} // namespace input
} // namespace ax::ui
