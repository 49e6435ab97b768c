#include "ui/wx/WxDrag.h"

#include "ui/Controls.h"
#include "ui/Input.h"
#include "ui/wx/WxDC.h"

#include <map>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/app.h>
#include <wx/popupwin.h>

namespace ax::ui::wx {
namespace {

class CaptureHook;
CaptureHook* g_hook = nullptr;

// Sits first in the capturing window's handler chain and hands the pointer's moves and releases to the node.
class CaptureHook : public wxEvtHandler {
public:
    CaptureHook(wxWindow* host, const std::shared_ptr<detail::Node>& node, Point origin)
        : host_(host), node_(node), origin_(origin) {
        Bind(wxEVT_MOTION, &CaptureHook::OnMouse, this);
        Bind(wxEVT_LEFT_UP, &CaptureHook::OnMouse, this);
        Bind(wxEVT_RIGHT_UP, &CaptureHook::OnMouse, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            input::CaptureLost();
            // The hook goes once the toolkit is done with this event, unless a new capture replaced it.
            wxTheApp->CallAfter([serial = serial_] {
                if (g_hook && g_hook->serial_ == serial) EndCapture();
            });
        });
    }
    wxWindow* Host() const { return host_; }

private:
    void OnMouse(wxMouseEvent& e) {
        auto node = node_.lock();
        if (!node || node->destroyed) {
            e.Skip();
            return;
        }
        const wxPoint screen = host_->ClientToScreen(e.GetPosition());
        input::PointerAt({screen.x, screen.y});
        const Point client{e.GetX() - origin_.x, e.GetY() - origin_.y};
        if (e.GetEventType() == wxEVT_MOTION)
            input::MouseMove(node, client);
        else
            input::ButtonUp(node, client, e.GetEventType() == wxEVT_LEFT_UP ? WM_LBUTTONUP : WM_RBUTTONUP);
    }

    static inline int nextSerial_ = 0;
    const int serial_ = ++nextSerial_;
    wxWindow* host_;
    std::weak_ptr<detail::Node> node_;
    Point origin_;
};

// The rows of a drag image: each one's icon and cell texts, on the list's background.
class DragPopup : public wxPopupWindow {
public:
    explicit DragPopup(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_NONE) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &DragPopup::OnPaint, this);
    }
    void Show(const DragPicture& picture, wxImageList* icons) {
        picture_ = picture;
        icons_ = icons;
        SetSize(picture.screen.x - picture.hotSpot.x, picture.screen.y - picture.hotSpot.y,
                std::max(1, picture.bounds.Width()), std::max(1, picture.bounds.Height()));
        wxPopupWindow::Show(picture.shown);
        Refresh();
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        auto node = picture_.list.lock();
        ListCtrl list;
        static_cast<Window&>(list) = Window::FromNode(node);
        if (!list.IsValid()) return;
        const Colour bk = list.GetCtlBkColor(), text = list.GetCtlTextColor();
        dc.SetBackground(wxBrush(bk == kNoColour ? *wxWHITE : ToWx(bk)));
        dc.Clear();
        dc.SetFont(ToWx(list.GetFont()));
        dc.SetTextForeground(text == kNoColour ? *wxBLACK : ToWx(text));
        const Point at{-picture_.bounds.left, -picture_.bounds.top};
        for (int row : picture_.rows) {
            Rect icon;
            if (icons_ && list.GetItemImage(row) >= 0 && list.GetItemRect(row, icon, LVIR_ICON))
                icons_->Draw(list.GetItemImage(row), dc, icon.left + at.x, icon.top + at.y, wxIMAGELIST_DRAW_TRANSPARENT);
            for (int c = 0; c < std::max(1, list.GetColumnCount()); ++c) {
                Rect cell;
                if (!list.GetSubItemRect(row, c, cell)) continue;
                if (c == 0 && list.GetItemRect(row, icon, LVIR_LABEL)) cell.left = icon.left;
                cell.Offset(at.x, at.y);
                dc.DrawLabel(list.GetItemText(row, c), wxRect(cell.left + 2, cell.top, cell.Width() - 4, cell.Height()),
                             wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
            }
        }
    }
    DragPicture picture_;
    wxImageList* icons_ = nullptr;
};

std::map<const void*, DragPopup*>& Popups() {
    static std::map<const void*, DragPopup*> popups;
    return popups;
}

// While the mouse is captured the lists hear nothing of the pointer moving over them, and the toolkit would
// show a list's tip naming the row that was under the pointer before, also after the drop: the lists drop
// their tips, and each names its rows again as the pointer next moves over it.
void DropListTips(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* list = dynamic_cast<wxListCtrl*>(child)) list->UnsetToolTip();
        DropListTips(child);
    }
}

} // namespace

void CaptureOn(wxWindow* host, const std::shared_ptr<detail::Node>& node, Point origin) {
    EndCapture();
    DropListTips(wxGetTopLevelParent(host));
    g_hook = new CaptureHook(host, node, origin);
    host->PushEventHandler(g_hook);
    host->CaptureMouse();
}

void EndCapture() {
    CaptureHook* hook = std::exchange(g_hook, nullptr);
    if (!hook) return;
    wxWindow* host = hook->Host();
    host->RemoveEventHandler(hook);
    if (host->HasCapture()) host->ReleaseMouse();
    delete hook;
}

void ShowDragPicture(const void* key, const DragPicture* picture, wxWindow* owner, wxImageList* icons) {
    auto& popups = Popups();
    auto it = popups.find(key);
    if (!picture) {
        if (it != popups.end()) {
            it->second->Destroy();
            popups.erase(it);
        }
        return;
    }
    if (it == popups.end()) it = popups.emplace(key, new DragPopup(owner)).first;
    it->second->Show(*picture, icons);
}

} // namespace ax::ui::wx
