#include "ui/wx/WxList.h"

#include "ui/Types.h"

#include <mutex>
#include <wx/listctrl.h>

namespace ax::ui::wx {

wxListCtrl* KeyedList(wxWindow* focus) {
    if (auto* list = dynamic_cast<wxListCtrl*>(focus)) return list;
    return focus ? dynamic_cast<wxListCtrl*>(focus->GetParent()) : nullptr;
}

int ListKey(int wxKey) {
    switch (wxKey) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return VK_HOME;
    case WXK_END:
    case WXK_NUMPAD_END:
        return VK_END;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return VK_NEXT;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE:
        return VK_SPACE;
    default:
        // Letters and digits: the system's key is the character, letters in capitals.
        return (wxKey >= 'A' && wxKey <= 'Z') || (wxKey >= '0' && wxKey <= '9') ? wxKey : 0;
    }
}

void FollowKeyedRow(wxListCtrl* list, const detail::Node& node) {
    // A list of one row selected keeps its current row on that row itself, and would clear the row it left.
    if (list->HasFlag(wxLC_SINGLE_SEL)) return;
    long row;
    {
        std::lock_guard lock(UiLock());
        row = node.focusedRow;
    }
    if (row < 0 || row >= list->GetItemCount()) return;
    list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

} // namespace ax::ui::wx
