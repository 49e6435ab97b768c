#pragma once
// List and text helpers of the plan editor page: row selection as the page makes it, and the display forms
// of configuration values in the configuration list.
#include "ui/Controls.h"

#include <string>

namespace editor_lists {

// The first selected row, -1 when none.
int FirstSelected(const ax::ui::ListCtrl& list);
// Selects a row and clears its focused state; in a single-selection list the other rows lose their selection.
void Select(ax::ui::ListCtrl& list, int row);
// True when the row at the list's client point `at` is the one row highlighted: a double click there acts on
// it as the edit button does; otherwise the double click does nothing, as the disabled button.
bool AloneHighlightedAt(const ax::ui::ListCtrl& list, ax::ui::Point at);
// After a row was deleted: the row now in its place (the last row when it was the last) is selected, brought
// into view and given the focus; nothing when the list is empty.
void SelectAfterDelete(ax::ui::ListCtrl& list, int deletedRow);

// The configuration list's row of a bandwidth: a value without "." gets two decimals ("8 MHz BW" reads
// "8.00 MHz BW"); a value with one is shown as it is.
std::wstring BandwidthRow(const std::wstring& bandwidth);
// "NONE:1,2&A:3" reads "PROFILE NONE : PLP 1,2-PROFILE A : PLP 3"; the data slice form uses "DSLICE ".
std::wstring FormatPlpList(const std::wstring& value);
std::wstring FormatDsliceList(const std::wstring& value);

} // namespace editor_lists
