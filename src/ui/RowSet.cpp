/*
 * Answers and edits by looking up the one range that can hold a row: the last whose first row is
 * not after it. Set is the only method that adds or takes out rows and changes count_; Insert and
 * Erase renumber through Shift, which keeps every length. Every public edit leaves the ranges
 * apart, and the lookups and the default comparison of two sets rely on that.
 */
#include "ui/RowSet.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace ax::ui {

bool RowSet::Contains(int row) const {
    auto it = ranges_.upper_bound(row);
    return it != ranges_.begin() && std::prev(it)->second > row;
}

int RowSet::Next(int row) const {
    auto it = ranges_.upper_bound(row);
    // With 3 to 5 held as 3 -> 6, Next(4) finds 6 > 5 and gives 5; Next(5) moves on to the
    // following range.
    if (it != ranges_.begin() && std::prev(it)->second > row + 1) return row + 1;
    return it == ranges_.end() ? -1 : it->first;
}

void RowSet::Set(int first, int last, bool in) {
    if (first > last) return;
    const int end = last + 1;
    auto it = ranges_.upper_bound(first);
    // The range before `first` counts when it reaches it (or, to be joined, touches it).
    if (it != ranges_.begin() && std::prev(it)->second >= first + (in ? 0 : 1)) --it;
    if (in) {
        int from = first, to = end;
        // Ranges that only touch are swallowed too: with 2 -> 5 and 7 -> 9, putting in 5 to 6
        // leaves the single range 2 -> 9 and count_ goes from 5 to 7.
        while (it != ranges_.end() && it->first <= to) {
            from = std::min(from, it->first);
            to = std::max(to, it->second);
            count_ -= it->second - it->first;
            it = ranges_.erase(it);
        }
        ranges_.emplace(from, to);
        count_ += to - from;
        return;
    }
    while (it != ranges_.end() && it->first < end) {
        // The bounds are copied because erase ends the entry. Taking 4 to 5 out of 2 -> 9 leaves 2
        // -> 4 and 6 -> 9.
        const auto [from, to] = *it;
        it = ranges_.erase(it);
        count_ -= to - from;
        if (from < first) {
            ranges_.emplace(from, first);
            count_ += first - from;
        }
        if (to > end) {
            ranges_.emplace(end, to);
            count_ += to - end;
        }
    }
}

// A range moves whole or not at all, by its first row, so none may reach across `from`; moving up
// by one also needs the row before `from` to be free.
void RowSet::Shift(int from, int by) {
    std::map<int, int> moved;
    for (const auto& [first, end] : ranges_)
        if (first >= from) moved.emplace_hint(moved.end(), first + by, end + by);
        else moved.emplace_hint(moved.end(), first, end);
    ranges_ = std::move(moved);
}

void RowSet::Insert(int row) {
    // A range the new row falls into is cut there.
    auto it = ranges_.upper_bound(row);
    if (it != ranges_.begin() && std::prev(it)->first < row && std::prev(it)->second > row) {
        const int end = std::prev(it)->second;
        std::prev(it)->second = row;
        ranges_.emplace(row, end);
    }
    // With 2 -> 6, Insert(4) has cut 2 -> 4 and 4 -> 6; the shift makes the second 5 -> 7 and row
    // 4 stays out.
    Shift(row, 1);
}

void RowSet::Erase(int row) {
    Set(row, row, false);
    Shift(row + 1, -1);
    // The ranges on either side of the row now touch.
    auto after = ranges_.find(row);
    // With 2 -> 4 and 5 -> 7, Erase(4) moves the second to 4 -> 6, and the two become 2 -> 6.
    if (after != ranges_.begin() && after != ranges_.end() && std::prev(after)->second == row) {
        std::prev(after)->second = after->second;
        ranges_.erase(after);
    }
}

void RowSet::ForEachRange(const std::function<void(int first, int last)>& fn) const {
    for (const auto& [first, end] : ranges_)
        fn(first, end - 1);
}

void RowSet::Differences(const RowSet& from, const RowSet& to,
                         const std::function<void(int first, int last, bool inTo)>& fn) {
    // Between two neighbouring range edges of either set both sets hold all the rows or none.
    std::vector<int> edges;
    edges.reserve(2 * (from.ranges_.size() + to.ranges_.size()));
    for (const RowSet* set : {&from, &to})
        for (const auto& [first, end] : set->ranges_) {
            edges.push_back(first);
            edges.push_back(end);
        }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto a = from.ranges_.begin(), b = to.ranges_.begin();
    // The end before the start means nothing is gathered yet, so the first difference reports
    // nothing ahead of it.
    int pendingFirst = 0, pendingEnd = -1; // the difference being gathered: [first, end)
    bool pendingIn = false;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int first = edges[i], end = edges[i + 1];
        while (a != from.ranges_.end() && a->second <= first)
            ++a;
        while (b != to.ranges_.end() && b->second <= first)
            ++b;
        const bool inFrom = a != from.ranges_.end() && a->first <= first;
        const bool inTo = b != to.ranges_.end() && b->first <= first;
        if (inFrom == inTo) continue;
        if (pendingEnd == first && pendingIn == inTo) {
            pendingEnd = end;
            continue;
        }
        if (pendingEnd > pendingFirst) fn(pendingFirst, pendingEnd - 1, pendingIn);
        pendingFirst = first;
        pendingEnd = end;
        pendingIn = inTo;
    }
    // A difference is reported when the next one starts, so the last is still waiting here. From 0
    // -> 5 to 3 -> 8 gives (0, 2, false), then (5, 7, true).
    if (pendingEnd > pendingFirst) fn(pendingFirst, pendingEnd - 1, pendingIn);
}

} // namespace ax::ui
