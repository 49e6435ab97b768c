/*
 * Turns stored configuration values into the text of list rows and moves the selection in list
 * controls. The PLP and data slice forms share FormatEntries and differ just in the prefix, while
 * SelectAfterDelete builds on Select. No state is kept between calls.
 */
#include "planeditor/EditorLists.h"

#include "app/FamilyCatalogue.h"
#include "plans/PlanText.h"
#include "platform/Text.h"

#include <algorithm>

using namespace ax::ui;

namespace editor_lists {

namespace {

// Entries are split at "&" and id from list at ":". The first entry stays even without a list,
// later ones are skipped: "A:1&B:" with prefix "PROFILE " gives "PROFILE A : PLP 1". The "-" after
// the last entry is removed.
std::wstring FormatEntries(const std::wstring& value, const std::wstring& prefix) {
    std::wstring row;
    bool first = true;
    for (const std::wstring& piece : SplitPieces(value, L'&')) {
        const std::wstring entry = plans::Trim(piece);
        const std::size_t colon = entry.find(L':');
        const std::wstring id = entry.substr(0, colon);
        const std::wstring list = colon == std::wstring::npos ? L"" : plans::Trim(entry.substr(colon + 1));
        if (!first && list.empty()) continue;
        first = false;
        row += prefix + id + L" : PLP " + list + L"-";
    }
    if (!row.empty()) row.pop_back();
    return row;
}

} // namespace

int FirstSelected(const ListCtrl& list) {
    return list.GetNextItem(-1, LVNI_SELECTED);
}

void Select(ListCtrl& list, int row) {
    // Callers may pass -1 or an outdated row; nothing changes then.
    if (row < 0 || row >= list.GetItemCount()) return;
    // In a single-selection list the row selected before loses its selection in the same change.
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool AloneHighlightedAt(const ListCtrl& list, Point at) {
    const int row = list.HitTest(at);
    return row >= 0 && list.GetSelectedCount() == 1 && list.GetItemState(row, LVIS_SELECTED) != 0;
}

void SelectAfterDelete(ListCtrl& list, int deletedRow) {
    if (list.GetItemCount() == 0) return;
    const int row = std::min(deletedRow, list.GetItemCount() - 1);
    Select(list, row);
    list.EnsureVisible(row);
    list.SetFocus();
}

std::wstring BandwidthRow(const std::wstring& bandwidth) {
    if (plans::Contains(bandwidth, L".")) return bandwidth;
    const std::wstring unit = plans::Contains(bandwidth, L"kHz") ? L"kHz BW" : L"MHz BW";
    // The unit is removed before parsing and added again, so "200 kHz BW" reads "200.00 kHz BW";
    // without a kHz unit, MHz is used.
    const float value = plans::LeadingFloat(plans::Trim(plans::ReplaceAll(bandwidth, unit, L"")));
    return plans::Format(L"%.2f ", double(value)) + unit;
}

std::wstring FormatPlpList(const std::wstring& value) {
    return FormatEntries(value, L"PROFILE ");
}

std::wstring FormatDsliceList(const std::wstring& value) {
    return FormatEntries(value, L"DSLICE ");
}

} // namespace editor_lists
