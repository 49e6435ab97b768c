/*
 * Keeps one process-wide set of log mail callbacks behind a mutex; registering replaces it,
 * reading returns a copy.
 */
#include "app/LogMailTools.h"

#include <mutex>

namespace {
std::mutex g_lock;
LogMailTools g_tools;
} // namespace

void RegisterLogMailTools(LogMailTools tools) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_tools = std::move(tools);
}

LogMailTools RegisteredLogMailTools() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_tools;
}
