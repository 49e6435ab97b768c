#pragma once
// What the toolkit shows of a control, read in its own widgets: a program that includes this is built with the
// toolkit's headers (ardelux_wx) and GTK's (look_gtk).
#include "look/Native.h"

#include <gtk/gtk.h>

namespace look {

// How tall the toolkit shows `control`, a `Widget`, which can be taller than the layer's rectangle; 0 when it is
// not on the screen. On the ui thread.
template <class Widget> int ShownHeight(const ax::ui::Window& control) {
    const Widget* shown = NativeAt<Widget>(control);
    return shown ? gtk_widget_get_allocated_height(shown->GetHandle()) : 0;
}

} // namespace look
