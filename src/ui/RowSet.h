#pragma once
// A set of list rows kept as ranges of neighbouring rows: putting in or taking out any number of neighbouring
// rows is one step, and going through the set costs what it holds in ranges, not the length of the list.
#include <functional>
#include <map>

namespace ax::ui {

class RowSet {
public:
    RowSet() = default;
    // The rows `first` to `last`.
    RowSet(int first, int last) { Set(first, last, true); }

    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    bool Contains(int row) const;
    // The first row after `row` in the set; -1 when none.
    int Next(int row) const;
    // The last row of the set; -1 when empty.
    int Last() const { return ranges_.empty() ? -1 : ranges_.rbegin()->second - 1; }
    // Puts the rows `first` to `last` in the set, or takes them out.
    void Set(int first, int last, bool in);
    // A row comes in before `row`: the rows from there on move one down, and the new row is not in the set.
    void Insert(int row);
    // Row `row` goes: the rows after it move one up.
    void Erase(int row);
    // Calls `fn(first, last)` for each range of neighbouring rows, in order.
    void ForEachRange(const std::function<void(int first, int last)>& fn) const;
    // Calls `fn(first, last, inTo)` for each range of neighbouring rows that `from` and `to` disagree on, in
    // order; `inTo` tells whether `to` holds it.
    static void Differences(const RowSet& from, const RowSet& to,
                            const std::function<void(int first, int last, bool inTo)>& fn);
    bool operator==(const RowSet&) const = default;

private:
    void Shift(int from, int by);

    std::map<int, int> ranges_; // first row -> one past the last; ranges neither overlap nor touch
    int count_ = 0;
};

} // namespace ax::ui
