#pragma once
// What a list of the toolkit that holds no rows itself shows selected, kept beside it as ranges of rows. The
// toolkit selects a range (Shift with the pointer or the keys) in one step without a notice for each row, and
// asking it which rows are selected walks all of them: rows are read back only where its notices and its
// focus moves say it may have changed them, so a selection costs the rows it changes, not the list's length.
#include "ui/RowSet.h"

#include <climits>

class wxListCtrl;

namespace ax::ui::wx {

class ListSelection {
public:
    explicit ListSelection(wxListCtrl* list) : list_(list) {}

    // The toolkit told of a change of row `row`'s selection; -1: of rows it did not name.
    void Noticed(long row);
    // The toolkit's focus moved to `row`: with Shift it selects or clears the rows on the way.
    void Focused(long row);
    // What the toolkit shows selected, once read back where it may have changed since the last reading.
    const RowSet& CatchUp();
    // Makes the toolkit show `rows` selected, and only them. Its notices meanwhile come from here.
    void Show(const RowSet& rows);
    bool Showing() const { return showing_; }
    // The toolkit's focused row as it last told (-1: none).
    long Focus() const { return focus_; }
    // The toolkit's list was told it holds `count` rows, having held `before`.
    void Counted(long before, long count);

private:
    bool Selected(long row) const;
    // Takes the toolkit's selection of rows `first` to `last` as it is now.
    void ReadBack(long first, long last);

    wxListCtrl* list_;
    RowSet shown_;
    long focus_ = -1;             // the toolkit's focused row as it last told
    long from_ = LONG_MAX, to_ = -1; // rows the toolkit may have changed since the last reading (none: to_ < from_)
    bool showing_ = false;
};

} // namespace ax::ui::wx
