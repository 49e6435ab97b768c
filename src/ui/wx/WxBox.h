#pragma once
// A message box without a Cancel button for the wx backend (internal to this folder): Escape and the window's
// close button leave it open until one of its buttons is pressed.
#include <gtk/gtk.h>
#include <string>

namespace ax::ui::wx {

// Runs the box (MB_YESNO or MB_ABORTRETRYIGNORE, an MB_ICON and MB_DEFBUTTON flag) modally over `parent`:
// the answer of the button pressed (IDYES, IDNO...); IDCANCEL only when the box went without one.
int RunUndismissableBox(GtkWindow* parent, const std::string& text, const std::string& title, unsigned flags);

} // namespace ax::ui::wx
