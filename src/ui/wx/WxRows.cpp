#include "ui/wx/WxRows.h"

#include <cstdlib>

namespace ax::ui::wx {

wxWindow* ListBody(wxListCtrl* list) {
    return list->GetChildren().GetFirst()->GetData();
}

void ShownRows(wxListCtrl* list, int& top, int& perPage) {
    top = list->GetItemCount() > 0 ? int(list->GetTopItem()) : 0;
    perPage = list->GetCountPerPage();
}

void BringIntoView(wxListCtrl* list, long row, bool partly) {
    if (row < 0 || row >= list->GetItemCount()) return;
    wxRect rect;
    const wxWindow* body = ListBody(list);
    // The rows' rectangles count from the control's top; the rows' window starts below the header.
    if (partly && list->GetItemRect(row, rect) && rect.Intersects(wxRect(body->GetPosition(), body->GetClientSize())))
        return;
    list->EnsureVisible(row);
}

namespace {
// Processes a scroll event of the list's scroll bars. The list reckons the rows it shows before the event has
// moved them, and draws only those: the rows it brings into view stay blank until the list reckons again, which
// a scroll event that moves nothing makes it do.
void Scroll(wxListCtrl* list, wxEventType type, int orientation) {
    wxScrollWinEvent step(type, 0, orientation);
    step.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(step);
}
void Redraw(wxListCtrl* list, int orientation) {
    wxScrollWinEvent settle(wxEVT_SCROLLWIN_THUMBRELEASE, list->GetScrollPos(orientation), orientation);
    settle.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(settle);
    ListBody(list)->Refresh();
}
} // namespace

void ScrollLines(wxListCtrl* list, int lines, int orientation) {
    // The steps of the list's own scroll bars, which keep its rows and its header in line.
    for (int line = 0; line < std::abs(lines); ++line)
        Scroll(list, lines > 0 ? wxEVT_SCROLLWIN_LINEDOWN : wxEVT_SCROLLWIN_LINEUP, orientation);
    Redraw(list, orientation);
}

void ShowFirstColumn(wxListCtrl* list) {
    if (list->GetScrollPos(wxHORIZONTAL) == 0) return;
    Scroll(list, wxEVT_SCROLLWIN_TOP, wxHORIZONTAL);
    Redraw(list, wxHORIZONTAL);
}

} // namespace ax::ui::wx
