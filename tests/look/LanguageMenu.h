#pragma once
// The main window's Language menu as a user works it under the real window manager: the menu bar clicked
// open, the entry clicked or chosen with the keys, the switch awaited.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Text.h"
#include "ui/Menu.h"
#include "ui/Window.h"

#include <chrono>
#include <string>

namespace look {

// The Language menu of the main window, clicked open on the menu bar; then the entry of `language` in the
// pop-up clicked at its share of the pop-up's height, or reached with the arrow key and taken with Enter.
enum class Hand { Pointer, Keys };
inline std::string ChooseLanguage(ax::ui::Window& main, const std::wstring& language, Hand hand) {
    ax::ui::Menu* languages = main.GetMenu() ? main.GetMenu()->GetSubMenu(0) : nullptr;
    if (!languages) return "the main window has no Language menu";
    const int count = languages->GetMenuItemCount();
    int entry = 0;
    while (entry < count && languages->GetMenuString(entry, ax::ui::MF_BYPOSITION) != language)
        ++entry;
    if (entry == count) return "the Language menu offers no " + ax::WideToUtf8(language);

    const XPlace window = PlaceOf(AwaitedWindow("Ardelux 4", std::chrono::seconds(10)));
    // The menu bar runs along the top of the window, the Language menu first. It tells no pointer events of
    // its own: it is clicked once the window saw the pointer over its middle and takes its input.
    if (!ClickAfterSeen(main, Centre(main), {window.x + 20, window.y + 10}))
        return "the main window did not see the pointer, or its menu bar could not be clicked";
    unsigned long menu = 0;
    if (!WaitUntil([&] { return (menu = ShownMenu()) != 0; }, std::chrono::seconds(20)))
        return "a click on the menu bar opened no menu";
    const XPlace popup = PlaceOf(menu);
    if (hand == Hand::Keys) {
        for (int down = 0; down <= entry; ++down)
            Xdotool({"key", "Down"});
        Xdotool({"key", "Return"});
    } else if (!Click({popup.x + popup.width / 2, popup.y + popup.height * (2 * entry + 1) / (2 * count)})) {
        return "the menu entry could not be clicked";
    }
    const bool switched = WaitUntil([&] {
        return g_pXmlGlobalObj->GetClientValue(L"Others", L"Language") == language &&
               main.GetDlgItemText(1079) == g_pXmlGlobalObj->GetLanguageText(175);
    });
    if (!switched)
        return "choosing " + ax::WideToUtf8(language) + " in the Language menu did not switch to it";
    WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5));
    return "";
}

} // namespace look
