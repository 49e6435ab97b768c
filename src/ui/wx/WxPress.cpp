#include "ui/wx/WxPress.h"

#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>

namespace ax::ui::wx {

namespace {

struct Pressed {
    std::function<void()> call;
    GtkWidget* window;
};

// The X input extension's events carry its major opcode; GDK takes pointer input through it when it can.
int InputExtension(Display* display) {
    static const int opcode = [display] {
        int major = -1, event = 0, error = 0;
        return XQueryExtension(display, "XInputExtension", &major, &event, &error) ? major : -1;
    }();
    return opcode;
}

// Whether a pointer button was down, with the pointer over the window's frame, as the window got the focus:
// the window manager activates a window at a press on its title bar or border, which the window never sees.
// It activates a window by itself (another one minimised or closed) with no button down there.
bool FocusedByPress(const XIFocusInEvent& focus, GtkWidget* window) {
    bool down = false;
    for (int i = 0; i < focus.buttons.mask_len; ++i)
        down = down || focus.buttons.mask[i] != 0;
    if (!down) return false;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
    const GdkRectangle pointer{int(focus.root_x), int(focus.root_y), 1, 1};
    return gdk_rectangle_intersect(&frame, &pointer, nullptr);
}

GdkFilterReturn OnEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<const XEvent*>(native);
    const auto* pressed = static_cast<const Pressed*>(data);
    const bool input =
        event->type == GenericEvent && event->xcookie.extension == InputExtension(event->xany.display);
    const bool press =
        event->type == ButtonPress || (input && event->xcookie.evtype == XI_ButtonPress) ||
        (input && event->xcookie.evtype == XI_FocusIn && event->xcookie.data &&
         FocusedByPress(*static_cast<const XIFocusInEvent*>(event->xcookie.data), pressed->window));
    if (press) pressed->call();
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
    auto* held = new Pressed{std::move(pressed), window};
    g_object_set_data_full(G_OBJECT(window), "ax-every-press", held,
                           [](gpointer data) { delete static_cast<Pressed*>(data); });
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize), held);
    g_signal_connect(window, "unrealize", G_CALLBACK(OnUnrealize), held);
    if (gtk_widget_get_realized(window)) OnRealize(window, held);
}

} // namespace ax::ui::wx
