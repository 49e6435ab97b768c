#pragma once
// Pointer presses on a top-level window as the display server reports them, for the wx backend (internal to
// this folder): the toolkit drops those on a window that takes no input, such as one held by a dialog that
// runs modally.
#include <functional>
#include <gtk/gtk.h>

namespace ax::ui::wx {

// Calls `pressed` on the ui thread whenever a pointer button goes down on the top-level `window`, enabled or
// not, or on the frame the window manager draws around it (its title bar, its border) when that activates
// it, for as long as the window lives. Nothing on a display other than X.
void OnEveryPress(GtkWidget* window, std::function<void()> pressed);

} // namespace ax::ui::wx
