#pragma once
// GTK's own windows (native dialogs and boxes), read in the program's process.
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

// The tree views within `widget`, added to `found`.
inline void EachTreeView(GtkWidget* widget, std::vector<GtkTreeView*>& found) {
    if (GTK_IS_TREE_VIEW(widget)) found.push_back(GTK_TREE_VIEW(widget));
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                EachTreeView(child, *static_cast<std::vector<GtkTreeView*>*>(data));
            },
            &found);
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
        std::vector<GtkTreeView*> views;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                EachTreeView(GTK_WIDGET(w->data), views);
        g_list_free(windows);
        for (GtkTreeView* view : views) {
            GtkTreeModel* model = gtk_tree_view_get_model(view);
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

} // namespace look
