#pragma once
// The toolkit's list views and the keys that move through their rows, for the wx backend (internal to this
// folder): the layer moves the rows (its page hears of each key first), the toolkit's list follows.
#include "ui/Node.h"

class wxListCtrl;
class wxWindow;

namespace ax::ui::wx {

// The list view whose rows hold the keyboard focus (its rows' window or the list itself); null for another.
wxListCtrl* KeyedList(wxWindow* focus);
// The layer's key for a toolkit key that moves through a list's rows or across it (the arrows, Home, End and
// the page keys, of the keypad too), Space, a letter or a digit; 0 for another key.
int ListKey(int wxKey);
// The toolkit's current row, which it draws focused and searches on from, is the layer's focused row (in a
// list of several rows; in another it is the row selected).
void FollowKeyedRow(wxListCtrl* list, const detail::Node& node);

} // namespace ax::ui::wx
