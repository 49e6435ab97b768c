#pragma once
// The program's icon in jwm's tray, at the bottom left of the screen (not part of the product).
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/WindowManager.h"
#include "ui/Window.h"

#include <chrono>

namespace look {

// Chooses the tray menu's Exit (Help, News, Logging, Exit) with the keys.
inline bool ChooseTrayExit() {
    return MoveTo({16, ax::ui::GetSystemMetrics(ax::ui::SM_CYSCREEN) - 16}) && Xdotool({"click", "3"}) &&
           WaitUntil([] { return ShownMenu() != 0; }, std::chrono::seconds(20)) &&
           Xdotool({"key", "--delay", "150", "Down", "Down", "Down", "Down", "Return"});
}

} // namespace look
