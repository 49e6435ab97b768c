#include "ui/wx/WxPress.h"

#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>

namespace ax::ui::wx {

namespace {

using Pressed = std::function<void()>;

// The X input extension's events carry its major opcode; GDK takes pointer input through it when it can.
int InputExtension(Display* display) {
    static const int opcode = [display] {
        int major = -1, event = 0, error = 0;
        return XQueryExtension(display, "XInputExtension", &major, &event, &error) ? major : -1;
    }();
    return opcode;
}

GdkFilterReturn OnEvent(GdkXEvent* native, GdkEvent*, gpointer pressed) {
    const auto* event = static_cast<const XEvent*>(native);
    const bool press = event->type == ButtonPress ||
                       (event->type == GenericEvent && event->xcookie.evtype == XI_ButtonPress &&
                        event->xcookie.extension == InputExtension(event->xany.display));
    if (press) (*static_cast<Pressed*>(pressed))();
    return GDK_FILTER_CONTINUE;
}

// The window's X window comes and goes with the widget's realisation; so does its filter.
void OnRealize(GtkWidget* window, gpointer pressed) {
    gdk_window_add_filter(gtk_widget_get_window(window), OnEvent, pressed);
}

void OnUnrealize(GtkWidget* window, gpointer pressed) {
    gdk_window_remove_filter(gtk_widget_get_window(window), OnEvent, pressed);
}

} // namespace

void OnEveryPress(GtkWidget* window, std::function<void()> pressed) {
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) return;
    auto* held = new Pressed(std::move(pressed));
    g_object_set_data_full(G_OBJECT(window), "ax-every-press", held,
                           [](gpointer data) { delete static_cast<Pressed*>(data); });
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize), held);
    g_signal_connect(window, "unrealize", G_CALLBACK(OnUnrealize), held);
    if (gtk_widget_get_realized(window)) OnRealize(window, held);
}

} // namespace ax::ui::wx
