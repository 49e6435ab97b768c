#pragma once
// Pointer presses on a top-level window as the display server reports them, and the window manager's new
// activations of a window already active, for the wx backend (internal to this folder): the toolkit drops
// presses on a window that takes no input, such as one held by a dialog that runs modally, and tells no such
// activation.
#include <functional>
#include <gtk/gtk.h>

namespace ax::ui::wx {

// Calls `pressed` on the ui thread whenever a pointer button goes down on the top-level `window`, enabled or
// not, or on the frame the window manager draws around it (its title bar, its border) when that activates
// it, for as long as the window lives. Nothing on a display other than X.
void OnEveryPress(GtkWidget* window, std::function<void()> pressed);

// Calls `activated` on the ui thread whenever the window manager activates the top-level `window` again while
// it is active, which the toolkit does not tell: it does so at each press on the window's frame, however
// quickly released. Nothing on a display other than X.
void OnActivatedAgain(GtkWidget* window, std::function<void()> activated);

} // namespace ax::ui::wx
