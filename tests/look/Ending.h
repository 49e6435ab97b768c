#pragma once
// The end of a look program at once, told, its temporary folder, window manager and servers with it: a step
// that went wrong leaves windows waiting for answers and a modal run that would wait on them. A look program
// whose way out is the program's own Exit also awaits that end here.
#include "look/Session.h"
#include "look/WindowManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace look {

struct EndState {
    const char* program = "look";
    std::unique_ptr<Child>* windowManager = nullptr;
    std::filesystem::path temp;
    std::vector<std::function<void()>> serverStops;
    std::atomic<bool> programEnding{false};
    std::mutex sessionLock;
    std::string session = "the program";
};
inline EndState g_endState;

// What EndNow also stops: a loopback server run as a process of its own, which shares the program's output
// and, left running, would hold it open until the test's time runs out.
inline void EndStopping(std::function<void()> stopServer) {
    g_endState.serverStops.push_back(std::move(stopServer));
}

// Tells `said` (on standard output for 0, else on standard error) and ends the process with `code`. Of two
// threads that end it, the first does.
[[noreturn]] inline void EndNow(int code, const std::string& said) {
    static std::mutex ending;
    ending.lock();
    std::fprintf(code ? stderr : stdout, "%s: %s\n", g_endState.program, said.c_str());
    std::fflush(nullptr);
    for (const std::function<void()>& stop : g_endState.serverStops)
        stop();
    if (g_endState.windowManager) g_endState.windowManager->reset();
    std::error_code ignored;
    if (!g_endState.temp.empty()) std::filesystem::remove_all(g_endState.temp, ignored);
    std::_Exit(code);
}

// The session under way, as Entering last named it.
inline std::string SessionUnderWay() {
    std::lock_guard lock(g_endState.sessionLock);
    return g_endState.session;
}

// A wait nothing here bounds (a call on the ui thread that a box nobody answers holds) would run into the
// time the test is given and end untold: told that time (LOOK_TEST_SECONDS), the program ends itself before
// it, naming the session it was in.
inline void WatchTheTime() {
    const char* given = std::getenv("LOOK_TEST_SECONDS");
    if (!given) return;
    const auto bound = std::chrono::seconds(std::atoi(given) - 20); // time to tell and tidy up
    std::thread([bound] {
        std::this_thread::sleep_for(bound);
        EndNow(1, SessionUnderWay() + " had not ended " + std::to_string(bound.count()) +
                      " s after the start (the steps after it not run)");
    }).detach();
}

// Names the session under way for the end WatchTheTime tells.
inline void Entering(const std::string& session) {
    std::lock_guard lock(g_endState.sessionLock);
    g_endState.session = session;
}

// What EndNow takes down with the process, named after `program`: the temporary folder, and the window
// manager where the program runs one. The program's time is watched from here on.
inline void EndWith(const char* program, const std::filesystem::path& temp) {
    g_endState.program = program;
    g_endState.temp = temp;
    WatchTheTime();
}
inline void EndWith(const char* program, std::unique_ptr<Child>& windowManager,
                    const std::filesystem::path& temp) {
    EndWith(program, temp);
    g_endState.windowManager = &windowManager;
}

// Called first where the program ends itself: its end is under way.
inline void ProgramEnding() {
    g_endState.programEnding = true;
}

// Waits, as long as `bound`, until the program ends itself; then the end under way leaves the process and this
// never returns. False when the program did not end.
inline bool AwaitProgramEnd(std::chrono::seconds bound = std::chrono::seconds(60)) {
    if (!WaitUntil([] { return g_endState.programEnding.load(); }, bound)) return false;
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace look
