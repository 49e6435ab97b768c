#pragma once
// GTK's own windows (native dialogs and boxes) and the native text fields, read in the program's process.
#include "look/Ending.h"
#include "look/Session.h"
#include "ui/Backend.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <thread>
#include <vector>

namespace look {

// The widgets of `type` within `widget`, added to `found`.
inline void EachWidgetOf(GType type, GtkWidget* widget, std::vector<GtkWidget*>& found) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found.push_back(widget);
    if (!GTK_IS_CONTAINER(widget)) return;
    struct Walk {
        GType type;
        std::vector<GtkWidget*>& found;
    } walk{type, found};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto* w = static_cast<Walk*>(data);
            EachWidgetOf(w->type, child, w->found);
        },
        &walk);
}

// Runs `fn` in GTK's main loop, which also turns while a native dialog or box runs its own, and waits for it.
// Called from another thread, the call is queued to the loop's own thread: GTK run on two threads at once
// reads widgets the ui thread is changing or destroying. The queued call holds this frame's references, so a
// loop that does not take it within a minute ends the program, told.
template <class T> T InGtk(const std::function<T()>& fn) {
    if (ax::ui::HasBackend() && ax::ui::GetBackend().IsUiThread()) return fn();
    struct Call {
        const std::function<T()>& fn;
        T result{};
        std::atomic<bool> done{false};
    } call{fn};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            c->result = c->fn();
            c->done = true;
            return G_SOURCE_REMOVE;
        },
        &call, nullptr);
    if (!WaitUntil([&] { return call.done.load(); }))
        EndNow(1, "GTK's main loop did not answer within a minute");
    return call.result;
}

// TimeForWhatMustNotCome while a box runs its own loop on the ui thread, which takes no call of the layer's:
// a turn of GTK's loop, by which the keys and clicks sent before are handled, then a second for the window
// manager.
inline void TimeForWhatMustNotComeUnderBox() {
    InGtk<bool>([] { return true; });
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The names of the files the shown file chooser lists (its file list's rows, its filter applied), read in
// GTK's main loop: empty until it has read its folder.
inline std::vector<std::string> FileChooserNames() {
    return InGtk<std::vector<std::string>>([] {
        std::vector<std::string> names;
        std::vector<GtkWidget*> views;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                EachWidgetOf(GTK_TYPE_TREE_VIEW, GTK_WIDGET(w->data), views);
        g_list_free(windows);
        for (GtkWidget* view : views) {
            GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
            // The file list's model holds each row's file in a column of its own.
            int column = 0;
            while (model && column < gtk_tree_model_get_n_columns(model) &&
                   gtk_tree_model_get_column_type(model, column) != G_TYPE_FILE)
                ++column;
            if (!model || column == gtk_tree_model_get_n_columns(model)) continue;
            GtkTreeIter row;
            for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
                 more = gtk_tree_model_iter_next(model, &row)) {
                GFile* file = nullptr;
                gtk_tree_model_get(model, &row, column, &file, -1);
                if (!file) continue;
                gchar* name = g_file_get_basename(file);
                names.push_back(name ? name : "");
                g_free(name);
                g_object_unref(file);
            }
        }
        return names;
    });
}

// Whether the shown multi-line text field of the program that holds `utf8` has its end in the part it
// scrolled into view, read in GTK's main loop.
inline bool EndInView(const std::string& utf8) {
    return InGtk<bool>([&] {
        std::vector<GtkWidget*> views;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                EachWidgetOf(GTK_TYPE_TEXT_VIEW, GTK_WIDGET(w->data), views);
        g_list_free(windows);
        for (GtkWidget* widget : views) {
            GtkTextView* view = GTK_TEXT_VIEW(widget);
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(gtk_text_view_get_buffer(view), &start, &end);
            if (!gtk_text_iter_forward_search(&start, utf8.c_str(), GTK_TEXT_SEARCH_TEXT_ONLY, nullptr,
                                              nullptr, nullptr))
                continue;
            GdkRectangle at, visible;
            gtk_text_view_get_iter_location(view, &end, &at);
            gtk_text_view_get_visible_rect(view, &visible);
            return at.y >= visible.y && at.y + at.height <= visible.y + visible.height;
        }
        return false;
    });
}

// The text of the shown message box titled `title` (UTF-8), read in GTK's main loop: its main text, and its
// second text after a line feed when it has one; empty while no such box is shown.
inline std::string MessageBoxText(const std::string& title) {
    return InGtk<std::string>([&] {
        std::string text;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_mapped(GTK_WIDGET(w->data))) continue;
            const gchar* shown = gtk_window_get_title(GTK_WINDOW(w->data));
            if (!shown || title != shown) continue;
            gchar *primary = nullptr, *secondary = nullptr;
            g_object_get(w->data, "text", &primary, "secondary-text", &secondary, nullptr);
            text = std::string(primary ? primary : "") +
                   (secondary && *secondary ? "\n" + std::string(secondary) : "");
            g_free(primary);
            g_free(secondary);
        }
        g_list_free(windows);
        return text;
    });
}

} // namespace look
