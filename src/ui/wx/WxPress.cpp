#include "ui/wx/WxPress.h"

#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>

namespace ax::ui::wx {

namespace {

// What a top-level window's filter of X events calls, and on which of them.
struct Watch {
    std::function<void()> call;
    GtkWidget* window;
    GdkFilterFunc filter;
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

GdkFilterReturn OnPress(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<const XEvent*>(native);
    const auto* pressed = static_cast<const Watch*>(data);
    const bool input =
        event->type == GenericEvent && event->xcookie.extension == InputExtension(event->xany.display);
    const bool press =
        event->type == ButtonPress || (input && event->xcookie.evtype == XI_ButtonPress) ||
        (input && event->xcookie.evtype == XI_FocusIn && event->xcookie.data &&
         FocusedByPress(*static_cast<const XIFocusInEvent*>(event->xcookie.data), pressed->window));
    if (press) pressed->call();
    return GDK_FILTER_CONTINUE;
}

// The window manager gives the focus to the window itself while the focus is inside it: the toolkit keeps it
// on an inner window of its own, which a new activation of a window already active takes it from.
GdkFilterReturn OnFocusedAgain(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<const XEvent*>(native);
    const auto* again = static_cast<const Watch*>(data);
    if (event->type != GenericEvent || event->xcookie.extension != InputExtension(event->xany.display) ||
        event->xcookie.evtype != XI_FocusIn || !event->xcookie.data)
        return GDK_FILTER_CONTINUE;
    const auto& focus = *static_cast<const XIFocusInEvent*>(event->xcookie.data);
    if (focus.detail == XINotifyInferior && focus.mode == XINotifyNormal &&
        focus.event == gdk_x11_window_get_xid(gtk_widget_get_window(again->window)))
        again->call();
    return GDK_FILTER_CONTINUE;
}

// The window's X window comes and goes with the widget's realisation; so does its filter.
void OnRealize(GtkWidget* window, gpointer data) {
    gdk_window_add_filter(gtk_widget_get_window(window), static_cast<Watch*>(data)->filter, data);
}

void OnUnrealize(GtkWidget* window, gpointer data) {
    gdk_window_remove_filter(gtk_widget_get_window(window), static_cast<Watch*>(data)->filter, data);
}

// Filters the window's X events with `filter` for as long as the window lives; `key` names the watch.
void WatchEvents(GtkWidget* window, const char* key, GdkFilterFunc filter, std::function<void()> call) {
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) return;
    auto* watch = new Watch{std::move(call), window, filter};
    g_object_set_data_full(G_OBJECT(window), key, watch,
                           [](gpointer data) { delete static_cast<Watch*>(data); });
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize), watch);
    g_signal_connect(window, "unrealize", G_CALLBACK(OnUnrealize), watch);
    if (gtk_widget_get_realized(window)) OnRealize(window, watch);
}

} // namespace

void OnEveryPress(GtkWidget* window, std::function<void()> pressed) {
    WatchEvents(window, "ax-every-press", OnPress, std::move(pressed));
}

void OnActivatedAgain(GtkWidget* window, std::function<void()> activated) {
    WatchEvents(window, "ax-activated-again", OnFocusedAgain, std::move(activated));
}

} // namespace ax::ui::wx
