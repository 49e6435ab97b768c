#pragma once
// Menus: a menu bar or pop-up of entries (text, command id, check and grey marks, sub-menus), changed by
// command id or by position. A window shows its bar with Window::SetMenu; TrackPopupMenu shows a pop-up.
#include "ui/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui {

class Window;

class Menu {
public:
    struct Entry {
        unsigned flags = 0; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
        int id = 0;
        std::wstring text;
        std::shared_ptr<Menu> popup;
    };

    bool CreateMenu() { return true; }
    bool CreatePopupMenu() { return true; }
    bool AppendMenu(unsigned flags, int id = 0, std::wstring_view text = {});
    bool AppendPopup(std::wstring_view text, std::shared_ptr<Menu> popup);
    bool InsertMenu(int position, unsigned flags, int id,
                    std::wstring_view text); // position by MF_BYPOSITION
    bool ModifyMenu(int item, unsigned flags, int newId, std::wstring_view text);
    bool RemoveMenu(int item, unsigned flags);
    bool DeleteMenu(int item, unsigned flags) { return RemoveMenu(item, flags); }
    // Return the previous state (MF_CHECKED / MF_GRAYED), or -1 when the item does not exist.
    int CheckMenuItem(int item, unsigned flags);
    int EnableMenuItem(int item, unsigned flags);
    int GetMenuItemCount() const;
    int GetMenuItemID(int position) const;                 // -1 for a sub-menu, 0 for a separator
    unsigned GetMenuState(int item, unsigned flags) const; // 0xFFFFFFFF when not found
    std::wstring GetMenuString(int item, unsigned flags) const;
    Menu* GetSubMenu(int position) const;
    // Shows the menu at a screen point; returns the chosen command with TPM_RETURNCMD, else posts it to the
    // owner as WM_COMMAND and returns whether one was chosen.
    int TrackPopupMenu(unsigned flags, int x, int y, Window& owner) const;
    std::vector<Entry> GetEntries() const;

private:
    // Finds an item by command (searching sub-menus) or by position.
    Entry* Find(int item, unsigned flags);
    const Entry* Find(int item, unsigned flags) const;
    std::vector<Entry> entries_;
};

} // namespace ax::ui
