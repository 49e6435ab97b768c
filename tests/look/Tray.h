#pragma once
// The program's icon in jwm's tray, at the bottom left of the screen (not part of the product).
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/WindowManager.h"
#include "ui/Window.h"

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace look {

// The screen's height as the X server tells it: the program's ui thread, which a box may hold, is not asked.
inline int ScreenHeight() {
    int width = 0, height = 0;
    std::istringstream(Output("xdotool getdisplaygeometry")) >> width >> height;
    return height;
}

// Opens the tray icon's menu with the right button and, once it shows, chooses in it with `keys` (xdotool's
// names). False when no menu opened.
inline bool ChooseFromTrayMenu(const std::vector<std::string>& keys) {
    std::vector<std::string> pressed = {"key", "--delay", "150"};
    pressed.insert(pressed.end(), keys.begin(), keys.end());
    return MoveTo({16, ScreenHeight() - 16}) && Xdotool({"click", "3"}) &&
           WaitUntil([] { return ShownMenu() != 0; }, std::chrono::seconds(20)) && Xdotool(pressed);
}

// Chooses the tray menu's Exit (Help, News, Logging, Exit) with the keys.
inline bool ChooseTrayExit() {
    return ChooseFromTrayMenu({"Down", "Down", "Down", "Down", "Return"});
}

} // namespace look
