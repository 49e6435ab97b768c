#pragma once
// What any program that drives windows on a virtual display needs, the ui aside: the picture folder from the
// command line, a new user's empty home, waits, what a command prints and the shown windows as the X server
// has them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace look {

// The folder the pictures go to, the program's one argument, created; nothing (the usage told) without it.
inline std::optional<std::filesystem::path> PictureFolder(int argc, char** argv, const char* program) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", program);
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    return folder;
}

// A new user: an empty HOME and desktop folders of its own under `temp`, and no maker's server (requests go
// to a closed local port).
inline void SetUpEmptyHome(const std::filesystem::path& temp) {
    namespace fs = std::filesystem;
    fs::create_directories(temp / "home");
    fs::create_directories(temp / "run");
    fs::permissions(temp / "run", fs::perms::owner_all);
    setenv("HOME", (temp / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (temp / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (temp / "no-share").c_str(), 1);
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        setenv(proxy, "http://127.0.0.1:9", 1);
}

// Adds `fault`, when there is one, to the faults found so far, `between` the two.
inline void AddFault(std::string& faults, const std::string& fault, const char* between = "; ") {
    if (fault.empty()) return;
    if (!faults.empty()) faults += between;
    faults += fault;
}

// The faults found so far and `fault`, `between` the two, a step that the checks `notRun` need: they cannot
// be run after it.
inline std::string StoppedAt(std::string faults, const std::string& fault, const std::string& notRun,
                             const char* between = "; ") {
    AddFault(faults, fault + "; not run: " + notRun, between);
    return faults;
}

// The names of `steps` (each with a `name`) from the `first` on, as StoppedAt takes them.
template <class Steps> std::string NamesFrom(const Steps& steps, std::size_t first) {
    std::string names;
    for (std::size_t i = first; i < std::size(steps); ++i)
        AddFault(names, steps[i].name, ", ");
    return names;
}

inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether `done` holds within `bound` from now, however long each look at it took: a window that stalls
// answers a look at it late, and that is too late.
inline bool AnswersWithin(const std::function<bool()>& done, std::chrono::seconds bound) {
    const auto start = std::chrono::steady_clock::now();
    return WaitUntil(done, bound) && std::chrono::steady_clock::now() - start <= bound;
}

// Whether the display answers a client: a program started now can open it.
inline bool DisplayAnswers() {
    return std::system("xdpyinfo >/dev/null 2>&1") == 0;
}

// What a command prints.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A window the X server shows (mapped, and every window that holds it mapped): its X id and its title
// (UTF-8).
struct ShownWindow {
    std::string id;
    std::string title;
};

// The shown windows, each before the windows it holds, as the window lister built beside this program walks
// the X server's window tree. Windows that come and go meanwhile (a tooltip, a dialog closing) are left out
// and every other window is listed: the lister checks each request on its own, where xdotool's walk ended at
// the first window gone with nothing found.
inline std::vector<ShownWindow> ShownWindows() {
    static const std::filesystem::path lister =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "look_windows";
    if (!std::filesystem::exists(lister)) {
        std::fprintf(stderr, "the window lister %s is not built\n", lister.c_str());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::vector<ShownWindow> shown;
    std::istringstream lines(Output("'" + lister.string() + "'"));
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
            shown.push_back({line.substr(0, tab), line.substr(tab + 1)});
    return shown;
}

// The X ids of the shown windows titled exactly `title`.
inline std::vector<std::string> ShownWindowIds(const std::string& title) {
    std::vector<std::string> ids;
    for (const ShownWindow& window : ShownWindows())
        if (window.title == title) ids.push_back(window.id);
    return ids;
}

// The X id of the first shown window titled exactly `title`; empty when none.
inline std::string VisibleWindowId(const std::string& title) {
    const std::vector<std::string> ids = ShownWindowIds(title);
    return ids.empty() ? "" : ids.front();
}

// Whether the window titled exactly `title` is the one the window manager made active: the keys typed next
// reach it.
inline bool ActiveWindowIs(const std::string& title) {
    const std::string id = VisibleWindowId(title);
    return !id.empty() && Output("xdotool getactivewindow 2>/dev/null") == id + "\n";
}

// The X id of the shown window titled exactly `title`, awaited up to `bound`. A look step cannot go on
// without its window: when none comes up, the program says which window it waited for and ends at once, with
// no destructor left to wait on a window or a thread that is not there.
inline unsigned long AwaitedWindow(const std::string& title,
                                   std::chrono::seconds bound = std::chrono::seconds(20)) {
    std::string id;
    if (!WaitUntil([&] { return !(id = VisibleWindowId(title)).empty(); }, bound)) {
        std::fprintf(stderr, "no window titled \"%s\" came up within %lld s\n", title.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return std::strtoul(id.c_str(), nullptr, 10);
}

// The window manager's own window, named on the root as the standard asks, exists: it manages the display.
inline bool WindowManagerPresent() {
    const std::string check = Output("xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const std::size_t at = check.find("window id # ");
    if (at == std::string::npos) return false;
    const std::string id = check.substr(at + 12, check.find_first_of(", \n", at + 12) - at - 12);
    return Output("xprop -id " + id + " -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null").find(id) !=
           std::string::npos;
}

// Whether the window `id` has the X server's input focus: the keys typed next reach it.
inline bool FocusIs(const std::string& id) {
    return !id.empty() && Output("xdotool getwindowfocus 2>/dev/null") == id + "\n";
}

// Whether the shown window titled `title` (UTF-8) has the keys.
inline bool HasKeys(const std::string& title) {
    return FocusIs(VisibleWindowId(title));
}

// Gives the shown window `id` the keys and waits until it has them. Under a window manager it is asked to, as
// a user's click asks it: keys forced onto a window from outside (xdotool windowfocus) stamp the X server's
// focus later than the window manager's clock, so that the server then refuses the window manager's own focus
// changes (the window below a box that goes) and the keys typed next reach no window. With no window manager
// nothing else gives a window the keys.
inline bool GiveKeys(const std::string& id) {
    if (!WindowManagerPresent()) return std::system(("xdotool windowfocus --sync " + id).c_str()) == 0;
    return std::system(("timeout 20 xdotool windowactivate --sync " + id + " 2>/dev/null").c_str()) == 0 &&
           WaitUntil([&] { return FocusIs(id); }, std::chrono::seconds(20));
}

// Answers the shown box titled `title` (UTF-8) with Return, as a user at the display would; false when none
// is shown.
inline bool AnswerBox(const std::string& title) {
    const std::string id = VisibleWindowId(title);
    return !id.empty() && GiveKeys(id) && std::system("xdotool key Return") == 0;
}

// Answers the shown box titled `title` (UTF-8) with `key` ("alt+n" presses No), as a user at the display would,
// and waits until it is gone; false when none is shown or it stays.
inline bool AnswerBoxWith(const std::string& title, const std::string& key) {
    const std::string id = VisibleWindowId(title);
    return !id.empty() && GiveKeys(id) && std::system(("xdotool key " + key).c_str()) == 0 &&
           WaitUntil([&] { return VisibleWindowId(title).empty(); }, std::chrono::seconds(20));
}

} // namespace look
