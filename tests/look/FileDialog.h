#pragma once
// GTK's file dialog named with the keys as a user types a location: each key once the dialog can take it, and
// Return once the dialog would accept what was typed.
#include "look/Gtk.h"
#include "look/Pointer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace look {

// What the shown file dialog titled `title` offers the keys, read in GTK's main loop.
struct FileDialogState {
    bool shown = false;
    // Its window has the keys.
    bool active = false;
    // The keys are with a control inside the chooser, which then sees ctrl+l.
    bool keysInChooser = false;
    // The location field (the chooser's entry that completes file names) has the keys; its text, and whether
    // part of it is selected (a completion offered, which the next key would replace).
    bool locationHasKeys = false;
    std::string location;
    bool locationSelection = false;
    // Its default button (Open, Save) takes a press: Return in the field presses it, and is lost while the
    // button is disabled. The dialog disables it while nothing is chosen (its folder still being read, the
    // field just emptied) and sets it anew a while after the last key, from what the field then reads.
    bool accepts = false;
};

inline GtkWidget* FileChooserWidgetIn(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                auto* result = static_cast<GtkWidget**>(data);
                if (!*result) *result = FileChooserWidgetIn(child);
            },
            &found);
    return found;
}

inline FileDialogState ReadFileDialog(const std::string& title) {
    return InGtk<FileDialogState>([&] {
        FileDialogState state;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w && !state.shown; w = w->next) {
            GtkWindow* window = GTK_WINDOW(w->data);
            const char* shownTitle = gtk_window_get_title(window);
            if (!GTK_IS_FILE_CHOOSER(window) || !gtk_widget_get_mapped(GTK_WIDGET(window)) || !shownTitle ||
                title != shownTitle)
                continue;
            state.shown = true;
            state.active = gtk_window_is_active(window);
            GtkWidget* focus = gtk_window_get_focus(window);
            GtkWidget* chooser = FileChooserWidgetIn(GTK_WIDGET(window));
            state.keysInChooser = focus && chooser && gtk_widget_is_ancestor(focus, chooser);
            if (focus && GTK_IS_ENTRY(focus) && gtk_entry_get_completion(GTK_ENTRY(focus))) {
                state.locationHasKeys = gtk_widget_has_focus(focus);
                state.location = gtk_entry_get_text(GTK_ENTRY(focus));
                state.locationSelection =
                    gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), nullptr, nullptr);
            }
            GtkWidget* accept = gtk_window_get_default_widget(window);
            state.accepts = accept && gtk_widget_is_sensitive(accept);
        }
        g_list_free(windows);
        return state;
    });
}

// Names `path` in the shown file dialog titled `title` ("Open", "Save As") and accepts it, as a user types a
// location: ctrl+l once the dialog has the keys, the path once its location field has them, and Return once
// the field reads the whole path, no completion offered in it, and the dialog would accept it; then waits
// until the dialog is gone. False, told on standard error, when a step does not come.
inline bool ChooseFile(const std::string& title, const std::filesystem::path& path) {
    const auto bound = std::chrono::seconds(20);
    FileDialogState state;
    const auto failed = [&](const std::string& what) {
        std::fprintf(stderr, "the file dialog \"%s\", naming %s: %s (it reads \"%s\"%s%s)\n", title.c_str(),
                     path.c_str(), what.c_str(), state.location.c_str(),
                     state.locationSelection ? ", part selected" : "",
                     state.accepts ? "" : ", its default button disabled");
        return false;
    };
    if (!FocusWindow(title)) return failed("no such window took the keys");
    if (!WaitUntil(
            [&] {
                state = ReadFileDialog(title);
                return state.active && (state.keysInChooser || state.locationHasKeys);
            },
            bound))
        return failed("the chooser never had the keys");
    // ctrl+l would hide a location field that already has the keys.
    if (!state.locationHasKeys &&
        (!Xdotool({"key", "ctrl+l"}) ||
         !WaitUntil([&] { return (state = ReadFileDialog(title)).locationHasKeys; }, bound)))
        return failed("ctrl+l gave no location field the keys");
    if (!Xdotool({"key", "ctrl+a"}) || !TypeKeys(path.string(), 20)) return failed("xdotool could not type");
    if (!WaitUntil(
            [&] {
                state = ReadFileDialog(title);
                return state.locationHasKeys && state.location == path.string() && !state.locationSelection &&
                       state.accepts;
            },
            bound))
        return failed("the location field never read the whole path, ready to be accepted");
    if (!Xdotool({"key", "Return"})) return failed("xdotool could not press Return");
    if (!WaitUntil([&] { return !(state = ReadFileDialog(title)).shown; }, bound))
        return failed("Return did not accept it: the dialog is still shown");
    return true;
}

} // namespace look
