#pragma once
// Which rows the toolkit's list shows, and bringing rows into view, for the wx backend (internal to this folder).
#include <wx/listctrl.h>

namespace ax::ui::wx {

// The window of a generic list control that shows its rows: the control makes it first, before its header.
wxWindow* ListBody(wxListCtrl* list);
// The first row the list shows (in part or wholly) and how many rows fit wholly in it.
void ShownRows(wxListCtrl* list, int& top, int& perPage);
// Scrolls the list until `row` is in view: wholly, or, when `partly`, not at all while a part of it shows.
void BringIntoView(wxListCtrl* list, long row, bool partly);

// Scrolls the list `lines` steps of its scroll bar (`orientation`: wxVERTICAL, wxHORIZONTAL; up or left when
// negative) and draws every row that came into view.
void ScrollLines(wxListCtrl* list, int lines, int orientation);

// Scrolls the list back to its first column.
void ShowFirstColumn(wxListCtrl* list);

} // namespace ax::ui::wx
