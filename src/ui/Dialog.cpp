/*
 * Builds a dialog's window tree from its template and runs it, modal or modeless. Create and
 * DoModal share the same order: CreateFromTemplate builds the nodes, OnInitDialog fills them, and
 * CentreIfUnplaced then places the window unless the initialisation moved it. DoModal goes on to
 * loop until the node is marked ended or destroyed, while EndDialog only sets that mark and the
 * result, hides the window and wakes the loop. The two meet in the shared node under the ui lock,
 * which DoModal lets go before it runs the loop.
 */
#include "ui/Dialog.h"

#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/DialogFontScaler.h"
#include "ui/DialogTemplate.h"
#include "ui/Input.h"
#include "ui/Resources.h"
#include "ui/UnsavedWork.h"

#include <algorithm>

namespace ax::ui {
namespace detail {
void RegisterTopLevel(const std::shared_ptr<Node>& node);
} // namespace detail

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
using detail::Node;

// Climbs from a control or child dialog to the window holding it. Null gives null, and a node
// without a parent is its own answer.
Node* TopLevelOf(Node* n) {
    while (n && !n->topLevel && n->parent)
        n = n->parent;
    return n;
}

// The rectangle moved as little as it takes to lie on the screen, its top-left corner first.
Rect KeptOnScreen(Rect r) {
    const Size screen = GetBackend().ScreenSize();
    // The outer max wins when the window is larger than the screen: 900 pixels wide on 800 gives x
    // = 0, not -100, so the top-left corner stays in reach.
    const int x = std::max(0, std::min(r.left, screen.cx - r.Width()));
    const int y = std::max(0, std::min(r.top, screen.cy - r.Height()));
    r.Offset(x - r.left, y - r.top);
    return r;
}

// The rectangle centred on `over`.
Rect CentredOn(Rect r, const Rect& over) {
    r.Offset(over.left + (over.Width() - r.Width()) / 2 - r.left, over.top + (over.Height() - r.Height()) / 2 - r.top);
    return r;
}

Rect ScreenRect() {
    const Size screen = GetBackend().ScreenSize();
    return {0, 0, screen.cx, screen.cy};
}
} // namespace

Dialog::Dialog(int templateId, Window* parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() {
    // The ask holds a callback into this dialog, so it goes before the window and the members it
    // would use.
    endAsks_.reset();
    DestroyWindow();
}

std::wstring Dialog::GetTemplateName() const {
    for (const ResourceEntry& e : Resources().Entries())
        if (e.type == ResourceType::Dialog && e.id == templateId_) return e.name;
    return {};
}

bool Dialog::CreateFromTemplate(const DialogTemplate& t, Window* parent) {
    auto n = std::make_shared<detail::Node>();
    // The child style alone is not enough: without a valid parent the dialog becomes a top-level
    // window.
    const bool child = (t.style & WS_CHILD) && parent && parent->IsValid();
    Font font{L"Tahoma", TemplateFontHeight(8, 96.0), 400, false};
    if (t.style & DS_SETFONT) font = {t.face, TemplateFontHeight(t.pointSize, 96.0), t.weight, t.italic != 0};
    const Size units = DialogBaseUnits(font);
    {
        Lock lock(UiLock());
        n->kind = Kind::Dialog;
        n->style = t.style;
        n->exStyle = t.exStyle;
        n->text = t.title;
        n->templateId = templateId_;
        n->font = font;
        n->hasFont = true;
        n->topLevel = !child;
        // A top-level dialog given no valid parent is owned by the window active last.
        n->parent = parent && parent->IsValid() ? parent->GetNode()
                    : child                     ? nullptr
                                                : LastActiveWindow().GetNode();
        n->client = {DluToPixelsX(t.cx, units.cx), DluToPixelsY(t.cy, units.cy)};
        n->enabled = !(t.style & WS_DISABLED);
        n->handler = this;
        for (const TemplateItem& i : t.items) {
            auto c = std::make_shared<detail::Node>();
            c->kind = KindOfItem(i);
            c->id = i.id;
            c->style = i.style;
            c->exStyle = i.exStyle;
            // A title given as an ordinal names a bitmap; otherwise it is the control's text.
            if (i.title.ordinal >= 0)
                c->bitmap = i.title.ordinal;
            else
                c->text = i.title.text;
            // Place and size are rounded apart, so equal sizes in the template stay equal in
            // pixels wherever the control stands. At base 6, x = 1 and cx = 1 give 2 and 2, a
            // right edge of 4, though two units together would round to 3.
            c->rect = {DluToPixelsX(i.x, units.cx), DluToPixelsY(i.y, units.cy),
                       DluToPixelsX(i.x, units.cx) + DluToPixelsX(i.cx, units.cx),
                       DluToPixelsY(i.y, units.cy) + DluToPixelsY(i.cy, units.cy)};
            c->client = {c->rect.Width(), c->rect.Height()};
            c->visible = (i.style & WS_VISIBLE) != 0;
            c->enabled = !(i.style & WS_DISABLED);
            if (c->kind == Kind::CheckBox || c->kind == Kind::Radio) c->check = 0;
            if (c->kind == Kind::Progress) c->high = 100;
            c->parent = n.get();
            c->serial = detail::NextSerial();
            n->children.push_back(c);
            // The focus starts on the first item that is a visible, enabled tab stop; with none it
            // stays null.
            if (!n->focus && (i.style & WS_TABSTOP) && c->visible && c->enabled) n->focus = c.get();
        }
    }
    node_ = n;
    if (child) {
        Lock lock(UiLock());
        // A child's place is in its parent's client area and gets no frame added, so its rectangle
        // is just as large as its client area.
        n->rect = {DluToPixelsX(t.x, units.cx), DluToPixelsY(t.y, units.cy), 0, 0};
        n->rect.right = n->rect.left + n->client.cx;
        n->rect.bottom = n->rect.top + n->client.cy;
        n->serial = detail::NextSerial();
        parent->GetNode()->children.push_back(n);
    } else {
        // The template's place counts from the owner's client area (from the screen's corner without an
        // owner or with DS_ABSALIGN); DS_CENTER puts the dialog in the middle of the screen.
        Rect client{0, 0, n->client.cx, n->client.cy};
        Point origin{DluToPixelsX(t.x, units.cx), DluToPixelsY(t.y, units.cy)};
        if (n->parent && !(t.style & DS_ABSALIGN))
            Window::FromNode(Window::SharedFromNode(n->parent)).ClientToScreen(origin);
        client.Offset(origin.x, origin.y);
        // The place found so far is that of the client area; the frame, caption and menu grow
        // outwards from it.
        Rect frame = GetBackend().AdjustWindowRect(client, t.style, t.exStyle, !t.menu.IsEmpty());
        if (t.style & DS_CENTER) frame = CentredOn(frame, ScreenRect());
        {
            Lock lock(UiLock());
            n->rect = KeptOnScreen(frame);
        }
        detail::RegisterTopLevel(n);
        // Only a top-level dialog asks before the program ends; a child dialog registers nothing.
        endAsks_ = std::make_unique<UnsavedWork>([this] { return SettleBeforeEnd(); });
    }
    GetBackend().Created(n);
    return true;
}

bool Dialog::Create(int templateId, Window* parent) {
    // A nonzero id or a given parent replaces the stored one. If the window exists already, that
    // is all that happens: it is neither built nor initialised again.
    if (templateId) templateId_ = templateId;
    if (parent) parent_ = parent;
    if (IsValid()) return true;
    const ResourceEntry* e = Resources().Find(ResourceType::Dialog, templateId_);
    if (!e) return false;
    auto t = ReadTemplate(e->bytes);
    if (!t || !CreateFromTemplate(*t, parent_)) return false;
    // Taken before the initialisation, so that CentreIfUnplaced can tell whether it moved the
    // window.
    const Rect placed = GetWindowRect();
    OnInitDialog();
    CentreIfUnplaced(*t, placed);
    if (t->style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return true;
}

void Dialog::CentreIfUnplaced(const DialogTemplate& t, const Rect& placed) {
    Rect now = GetWindowRect();
    Node* owner;
    {
        Lock lock(UiLock());
        if (!node_ || !node_->topLevel || (t.style & WS_VISIBLE) || node_->visible) return;
        owner = TopLevelOf(node_->parent);
        // A modeless dialog with a shown owner the user can still work in keeps the template's place; an
        // owner not shown yet (the main window while the program starts) gives it no place.
        if (owner && owner->enabled && owner->visible && !owner->iconic && node_->modalDepth == 0) return;
        // Only the top-left corner is compared: a dialog that merely changed its size is still
        // centred, with the new size.
        if (now.left != placed.left || now.top != placed.top) return;
        if (owner && (!owner->visible || owner->iconic)) owner = nullptr;
    }
    const Rect over = owner ? Window::FromNode(Window::SharedFromNode(owner)).GetWindowRect() : ScreenRect();
    now = KeptOnScreen(CentredOn(now, over));
    MoveWindow(now);
}

int Dialog::DoModal() {
    const ResourceEntry* e = Resources().Find(ResourceType::Dialog, templateId_);
    if (!e) return -1;
    auto t = ReadTemplate(e->bytes);
    if (!t) return -1;
    // A window left from an earlier Create is replaced, so the run starts with fresh controls.
    if (IsValid()) DestroyWindow();
    if (!CreateFromTemplate(*t, parent_)) return -1;
    {
        Lock lock(UiLock());
        // Set before OnInitDialog, so that an EndDialog called in there counts as the end of this
        // run: the dialog is then not made visible and the loop's condition holds from the start.
        node_->ended = false;
        node_->modalDepth = 1;
    }
    // Keeps the node alive for the loop and the result even if the dialog lets go of its window
    // meanwhile.
    auto self = node_;
    const Rect placed = GetWindowRect();
    OnInitDialog();
    CentreIfUnplaced(*t, placed);
    {
        Lock lock(UiLock());
        if (!self->ended) {
            self->visible = true;
        }
    }
    GetBackend().Changed(self, Aspect::Visible);
    GetBackend().Modal(self, true);
    GetBackend().RunLoopUntil([self] {
        Lock lock(UiLock());
        return self->ended || self->destroyed;
    });
    GetBackend().Modal(self, false);
    int result;
    {
        Lock lock(UiLock());
        // A window destroyed without EndDialog counts as cancelled.
        result = self->ended ? self->result : IDCANCEL;
        self->modalDepth = 0;
    }
    endAsks_.reset();
    DestroyWindow();
    return result;
}

void Dialog::EndDialog(int result) {
    if (!node_) return;
    bool modal;
    {
        Lock lock(UiLock());
        // Nothing is destroyed here; DoModal does that once its loop returns. Until then a second
        // call replaces the result.
        node_->ended = true;
        node_->result = result;
        modal = node_->modalDepth > 0;
    }
    // The window leaves the screen and gives its owner back at once: a modal run started above this one keeps
    // this run's loop from returning until it ends.
    if (modal) GetBackend().Modal(node_, false);
    ShowWindow(SW_HIDE);
    if (modal) GetBackend().Wake();
}

bool Dialog::HoldsTypedText() const {
    Lock lock(UiLock());
    return node_ && !node_->destroyed && !node_->ended && node_->modalDepth > 0 && node_->typed;
}

bool Dialog::SettleBeforeEnd() {
    // True lets the program go on ending. The question is whether to stay, so only Yes gives
    // false.
    if (!HoldsTypedText()) return true;
    BringForward(*this);
    return MessageBox(this, LayerTextOf(LayerText::TypedTextQuestion), LayerTextOf(LayerText::TypedTextCaption),
                      MB_YESNO | MB_ICONQUESTION) != IDYES;
}

bool Dialog::IsEnded() const {
    Lock lock(UiLock());
    return node_ && node_->ended;
}

bool Dialog::SubclassDlgItem(int id, Window& control) {
    Window item = GetDlgItem(id);
    if (!item.IsValid()) return false;
    // Attached first, so that PreSubclassWindow already finds the control's window. An unknown id
    // leaves `control` untouched.
    control.AttachNode(item.GetNodePtr());
    control.PreSubclassWindow();
    return true;
}

int Dialog::GetDefID() const {
    // An id set by SetDefID wins, then the first default push button of the template, then IDOK.
    // Setting 0 gives the choice back to the template.
    if (defId_) return defId_;
    Lock lock(UiLock());
    if (node_)
        for (auto& c : node_->children)
            if (c->kind == Kind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c->id;
    return IDOK;
}

LRESULT Dialog::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    return Window::WindowProc(message, wParam, lParam);
}

bool Dialog::OnCommand(int id, int code) {
    // A command taken by the base class ends here, so a handler of its own for IDOK or IDCANCEL
    // keeps OnOK or OnCancel from running.
    if (Window::OnCommand(id, code)) return true;
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

} // namespace ax::ui
