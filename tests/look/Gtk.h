#pragma once
// GTK's own windows (native dialogs and boxes), read in the program's process.
#include "look/Session.h"

#include <atomic>
#include <functional>
#include <gtk/gtk.h>

namespace look {

// Runs `fn` in GTK's main loop, which also turns while a native dialog or box runs its own, and waits for it.
template <class T> T InGtk(const std::function<T()>& fn) {
    struct Call {
        const std::function<T()>& fn;
        T result{};
        std::atomic<bool> done{false};
    } call{fn};
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            c->result = c->fn();
            c->done = true;
            return G_SOURCE_REMOVE;
        },
        &call);
    WaitUntil([&] { return call.done.load(); });
    return call.result;
}

} // namespace look
