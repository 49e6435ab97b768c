// Dragging rows from one of the resource window's lists onto another. The pointer's shape tells the user
// whether the list under it takes the rows; the drop runs the transfer that the pair's button runs.
#include "resource/ResourceWindow.h"

#include "ui/Cursor.h"

#include <optional>

using namespace ax::ui;
using namespace resource_ids;

namespace {

// The pointer over `target` (0: no list) while rows of `source` are dragged; nothing keeps the shape it has.
std::optional<Cursor> DragCursor(int source, int target) {
    if (target == 0) return Cursor::No;
    if (source == kPcList) {
        if (target == kServerList) return std::nullopt;
        return target == kEquipmentList ? Cursor::Hand : Cursor::No;
    }
    return target == kPcList ? Cursor::Hand : Cursor::No;
}

} // namespace

void Resource_Update::BindDragHandlers() {
    for (int id : {kServerList, kPcList, kEquipmentList})
        HandleNotify(id, LVN_BEGINDRAG, [this, id](const Notify& n) { BeginListDrag(id, n.point); });
    // Only the EQUIPMENT list's rows may also be dragged with the right button; the left one drops them.
    HandleNotify(kEquipmentList, LVN_BEGINRDRAG, [this](const Notify& n) { BeginListDrag(kEquipmentList, n.point); });
}

void Resource_Update::BeginListDrag(int listId, Point point) {
    Dragging = true;
    DragSourceId = listId;
    const ListCtrl list = Item<ListCtrl>(listId);
    if (list.GetSelectedCount() == 0) return;
    m_dragImage = DragImage::OfSelectedRows(list);
    ax::ui::SetCursor(Cursor::Hand);
    m_dragImage.StartAt(point);
    SetCapture();
}

int Resource_Update::ListAt(Point point) const {
    ClientToScreen(point);
    const Window under = WindowFromPoint(point);
    for (int id : {kServerList, kPcList, kEquipmentList})
        if (under == GetDlgItem(id)) return id;
    return 0;
}

void Resource_Update::OnMouseMove(Point point) {
    if (!Dragging) {
        ax::ui::SetCursor(Cursor::Arrow);
        return;
    }
    Point screen = point;
    ClientToScreen(screen);
    m_dragImage.DragMove(screen);
    m_dragImage.DragShowNolock(false);
    if (const auto cursor = DragCursor(DragSourceId, ListAt(point))) ax::ui::SetCursor(*cursor);
    m_dragImage.DragShowNolock(true);
}

void Resource_Update::OnLButtonUp(Point point) {
    if (!Dragging) return;
    ReleaseCapture();
    m_dragImage = DragImage(); // hidden and gone
    Dragging = false;
    const int target = ListAt(point);
    if (target == 0) return;
    const int source = DragSourceId;
    bool taken = true;
    if (source == kServerList && target == kPcList)
        StartWorker(L"Server2Pc");
    else if (source == kPcList && target == kEquipmentList)
        OnPcToEquipment();
    else if (source == kEquipmentList && target == kPcList)
        OnEquipmentToPc();
    else
        taken = false;
    ax::ui::SetCursor(taken ? Cursor::Hand : Cursor::No);
}
