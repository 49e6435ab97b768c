/*
 * Keeps one launcher per report kind in a single map guarded by one mutex. Registering a kind
 * again replaces its launcher, and a lookup returns a copy, so the caller runs the report after
 * the lock is released.
 */
#include "datalogger/ReportLaunch.h"

#include <map>
#include <mutex>

namespace ax {

namespace {

std::mutex g_launchersLock;

// Callers hold g_launchersLock; the map has no lock of its own.
std::map<ReportKind, ReportLauncher>& Launchers() {
    static std::map<ReportKind, ReportLauncher> launchers;
    return launchers;
}

} // namespace

ReportKind ReportKindOfEntry(int entry) {
    return entry == 4 ? ReportKind::Generic : entry == 5 ? ReportKind::Certificate : ReportKind::Installation;
}

void RegisterReportLauncher(ReportKind kind, ReportLauncher launcher) {
    std::lock_guard<std::mutex> lock(g_launchersLock);
    Launchers()[kind] = std::move(launcher);
}

ReportLauncher FindReportLauncher(ReportKind kind) {
    std::lock_guard<std::mutex> lock(g_launchersLock);
    const auto it = Launchers().find(kind);
    return it == Launchers().end() ? ReportLauncher() : it->second;
}

void ClearReportLaunchers() {
    std::lock_guard<std::mutex> lock(g_launchersLock);
    Launchers().clear();
}

} // namespace ax
