#include "ui/wx/WxListSelection.h"

#include <wx/listctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ax::ui::wx {

void ListSelection::Noticed(long row) {
    if (showing_ || row < 0) return;
    from_ = std::min(from_, row);
    to_ = std::max(to_, row);
}

void ListSelection::Focused(long row) {
    if (showing_ || row < 0) return;
    Noticed(row);
    if (focus_ >= 0) Noticed(focus_);
    focus_ = row;
}

bool ListSelection::Selected(long row) const {
    return (list_->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0;
}

void ListSelection::ReadBack(long first, long last) {
    last = std::min(last, long(list_->GetItemCount()) - 1);
    if (first > last) return;
    long run = first;
    bool in = Selected(first);
    for (long row = first + 1; row <= last + 1; ++row) {
        const bool now = row <= last && Selected(row);
        if (row <= last && now == in) continue;
        shown_.Set(int(run), int(row - 1), in);
        run = row;
        in = now;
    }
}

const RowSet& ListSelection::CatchUp() {
    const long count = list_->GetItemCount();
    shown_.Set(int(count), INT_MAX - 1, false);
    ReadBack(std::max(from_, 0L), to_);
    from_ = LONG_MAX;
    to_ = -1;
    // The toolkit also clears rows it does not name (a plain click or arrow key selects one row alone): of those
    // it showed selected; failing that (it extended a range from a row kept apart), all of them.
    if (shown_.Count() != list_->GetSelectedItemCount()) {
        std::vector<std::pair<int, int>> ranges;
        shown_.ForEachRange([&](int first, int last) { ranges.emplace_back(first, last); });
        for (const auto& [first, last] : ranges)
            ReadBack(first, last);
    }
    if (shown_.Count() != list_->GetSelectedItemCount()) ReadBack(0, count - 1);
    return shown_;
}

void ListSelection::Show(const RowSet& rows) {
    const long count = list_->GetItemCount();
    RowSet want = rows;
    want.Set(int(count), INT_MAX - 1, false);
    shown_.Set(int(count), INT_MAX - 1, false);
    int changed = 0;
    RowSet::Differences(shown_, want, [&](int first, int last, bool) { changed += last - first + 1; });
    if (changed == 0) return;
    showing_ = true;
    const auto set = [this](int first, int last, bool in) {
        for (int row = first; row <= last; ++row)
            list_->SetItemState(row, in ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    };
    // The toolkit keeps the rows that differ from its default in a sorted array: a row put in the middle moves
    // all after it, one put at the end nothing. A few rows are changed where they are; more, the list is set
    // to the state most of `want`'s rows share in one step, leaving the array empty, and the others are put in
    // from the first.
    const bool most = want.Count() > count / 2;
    const int others = most ? int(count) - want.Count() : want.Count();
    if (changed <= 64 || changed * 32 <= others) {
        RowSet::Differences(shown_, want, set);
    } else {
        list_->SetItemState(-1, most ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        if (!most) {
            want.ForEachRange([&](int first, int last) { set(first, last, true); });
        } else {
            int next = 0;
            want.ForEachRange([&](int first, int last) {
                set(next, first - 1, false);
                next = last + 1;
            });
            set(next, int(count) - 1, false);
        }
    }
    shown_ = std::move(want);
    showing_ = false;
}

void ListSelection::Counted(long before, long count) {
    if (count < before) {
        shown_.Set(int(count), INT_MAX - 1, false);
        if (focus_ >= count) focus_ = count - 1;
    } else if (count > before && shown_.Count() != list_->GetSelectedItemCount()) {
        // The toolkit shows new rows in its default state, which a range selection may have turned.
        ReadBack(before, count - 1);
    }
}

} // namespace ax::ui::wx
