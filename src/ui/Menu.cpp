/*
 * Edits and queries a tree of menu entries, in which a sub-menu is a shared Menu held by its
 * entry. Changes and queries of single items mostly go through Find, which the caller runs under
 * the ui lock; inserting and removing walk the list themselves because they need a place in it.
 * The edits alter the stored entries alone and send the backend nothing. Showing a pop-up hands
 * the whole menu to the backend and turns its answer into a return value or a posted WM_COMMAND.
 */
#include "ui/Menu.h"

#include "ui/Backend.h"
#include "ui/Window.h"

namespace ax::ui {
namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

// Shares the const search; the cast is defined because this object is not const here. The pointer
// leads into `entries_`, so it holds only until entries are added or removed.
Menu::Entry* Menu::Find(int item, unsigned flags) {
    return const_cast<Entry*>(static_cast<const Menu*>(this)->Find(item, flags));
}

const Menu::Entry* Menu::Find(int item, unsigned flags) const {
    if (flags & MF_BYPOSITION)
        return item >= 0 && item < int(entries_.size()) ? &entries_[std::size_t(item)] : nullptr;
    // Depth first in entry order: the first match wins, wherever it is nested. Sub-menu entries
    // and separators never match by id, so the -1 that AppendPopup stores is not found as a
    // command.
    for (const Entry& e : entries_) {
        if (!(e.flags & (MF_POPUP | MF_SEPARATOR)) && e.id == item) return &e;
        if (e.popup)
            if (const Entry* sub = e.popup->Find(item, flags)) return sub;
    }
    return nullptr;
}

bool Menu::AppendMenu(unsigned flags, int id, std::wstring_view text) {
    Lock lock(UiLock());
    entries_.push_back({flags, id, std::wstring(text), nullptr});
    return true;
}

bool Menu::AppendPopup(std::wstring_view text, std::shared_ptr<Menu> popup) {
    Lock lock(UiLock());
    entries_.push_back({MF_POPUP, -1, std::wstring(text), std::move(popup)});
    return true;
}

bool Menu::InsertMenu(int position, unsigned flags, int id, std::wstring_view text) {
    Lock lock(UiLock());
    // Starts at the end, so a position out of range or an id not in this menu appends. With three
    // entries, position 1 inserts before the second and position 7 adds a fourth.
    std::size_t at = entries_.size();
    if (flags & MF_BYPOSITION) {
        if (position >= 0 && position < int(entries_.size())) at = std::size_t(position);
    } else {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id == position) at = i;
    }
    entries_.insert(entries_.begin() + std::ptrdiff_t(at),
                    Entry{flags & ~MF_BYPOSITION, id, std::wstring(text), nullptr});
    return true;
}

bool Menu::ModifyMenu(int item, unsigned flags, int newId, std::wstring_view text) {
    Lock lock(UiLock());
    Entry* e = Find(item, flags);
    if (!e) return false;
    // The flags are replaced whole: a check or grey mark not in `flags` is gone. MF_BYPOSITION
    // only says how to look the item up and is not stored.
    e->flags = flags & ~MF_BYPOSITION;
    e->id = newId;
    e->text = text;
    return true;
}

bool Menu::RemoveMenu(int item, unsigned flags) {
    Lock lock(UiLock());
    if (flags & MF_BYPOSITION) {
        if (item < 0 || item >= int(entries_.size())) return false;
        entries_.erase(entries_.begin() + item);
        return true;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!(it->flags & (MF_POPUP | MF_SEPARATOR)) && it->id == item) {
            entries_.erase(it);
            return true;
        }
        // The sub-menu takes the ui lock again on the same thread, which works because the lock is
        // recursive.
        if (it->popup && it->popup->RemoveMenu(item, flags)) return true;
    }
    return false;
}

int Menu::CheckMenuItem(int item, unsigned flags) {
    Lock lock(UiLock());
    Entry* e = Find(item, flags);
    if (!e) return -1;
    const int old = int(e->flags & MF_CHECKED);
    // Only the check bit changes; grey marks and the entry's type stay.
    e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

int Menu::EnableMenuItem(int item, unsigned flags) {
    Lock lock(UiLock());
    Entry* e = Find(item, flags);
    if (!e) return -1;
    const int old = int(e->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are cleared first, so flags holding neither enable the item.
    e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

int Menu::GetMenuItemCount() const {
    Lock lock(UiLock());
    return int(entries_.size());
}

int Menu::GetMenuItemID(int position) const {
    Lock lock(UiLock());
    if (position < 0 || position >= int(entries_.size())) return -1;
    const Entry& e = entries_[std::size_t(position)];
    if (e.flags & MF_POPUP) return -1;
    if (e.flags & MF_SEPARATOR) return 0;
    return e.id;
}

unsigned Menu::GetMenuState(int item, unsigned flags) const {
    Lock lock(UiLock());
    const Entry* e = Find(item, flags);
    return e ? e->flags : 0xFFFFFFFF;
}

std::wstring Menu::GetMenuString(int item, unsigned flags) const {
    Lock lock(UiLock());
    const Entry* e = Find(item, flags);
    return e ? e->text : std::wstring();
}

Menu* Menu::GetSubMenu(int position) const {
    Lock lock(UiLock());
    if (position < 0 || position >= int(entries_.size())) return nullptr;
    return entries_[std::size_t(position)].popup.get();
}

int Menu::TrackPopupMenu(unsigned flags, int x, int y, Window& owner) const {
    // Called without the ui lock, since the user may take any time to choose. A command of 0 means
    // nothing was chosen.
    const int command = GetBackend().TrackPopupMenu(*this, {x, y}, &owner);
    if (flags & TPM_RETURNCMD) return command;
    if (command) owner.PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return command != 0;
}

std::vector<Menu::Entry> Menu::GetEntries() const {
    // The copy is shallow: sub-menus are still shared with this menu, so later changes to them
    // show through.
    Lock lock(UiLock());
    return entries_;
}

} // namespace ax::ui
