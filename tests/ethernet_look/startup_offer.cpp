// The program update offered at start-up, in the real program under a real window manager (jwm): the maker's
// server (a servlet double named in a program folder of the test's own) offers a newer installer, so the
// offer comes up while the main window starts. With no click, the keys typed reach the offer: Down chooses
// "remind me later", Tab goes on to the period and to OK, Space presses it; the reminder date is then written
// and the offer goes away. Started again, the two choices are one Tab stop: Shift+Tab from "remind me later"
// goes past "download now" round to Cancel, which Space presses: the offer goes, no date written.
//   startup_offer_look
// Exit code 0 when all of it holds.
#include "look/Session.h"
#include "look/WindowManager.h"
#include "platform/TempFolder.h"
#include "servers/ServletDouble.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace look;
namespace fs = std::filesystem;

namespace {

// A program folder of its own: the installed files, the program itself (a link of its own, so that it finds
// this folder as its own) and a Server.xml that names the double.
fs::path ProgramFolder(const fs::path& temp, const ServletDouble& servlet) {
    const fs::path folder = temp / "program";
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(ARDELUX_BIN)) {
        const fs::path name = entry.path().filename();
        if (name == "Server.xml") continue;
        std::error_code linked;
        if (name == "Ardelux4") {
            fs::create_hard_link(entry.path(), folder / name, linked);
            if (linked) fs::copy_file(entry.path(), folder / name);
        } else {
            fs::create_symlink(entry.path(), folder / name);
        }
    }
    std::ofstream(folder / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << servlet.BaseUrl()
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n"
           "<8>VersionCheck</8>\n</Server>\n";
    return folder;
}

bool TransientWindow(const std::string& id) {
    return Output("xprop -id " + id + " WM_TRANSIENT_FOR 2>/dev/null").find("window id #") !=
           std::string::npos;
}

// The reminder date the user's settings hold (they are UTF-16: read as their ASCII characters).
std::string ReminderDate(const fs::path& home) {
    std::ifstream in(home / "Ardelux4" / "Client.xml", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::erase(text, '\0');
    const std::size_t at = text.find("<Rem_Date>");
    return at == std::string::npos ? "" : text.substr(at + 10, text.find('<', at + 10) - at - 10);
}

// The program started with a home of its own under `temp`, the offer typed at with `keys`; whether a reminder
// date is then written is `remindsLater`. What went wrong, or empty.
std::string Drive(const fs::path& temp, const std::string& keys, bool remindsLater) {
    ServletDouble servlet(temp, R"({"/servlet/VersionCheck": "http://127.0.0.1:9/Ardelux4Setup.exe"})");
    setenv("no_proxy", "127.0.0.1", 1);
    const fs::path program = ProgramFolder(temp, servlet);
    Child ardelux({(program / "Ardelux4").string()});
    if (!ardelux.Started()) return "the program did not start";

    // The main window and the offer kept over it, both titled as the program.
    std::string main, offer;
    if (!WaitUntil([&] {
            main.clear(), offer.clear();
            for (const std::string& id : ShownWindowIds("Ardelux 4"))
                (TransientWindow(id) ? offer : main) = id;
            return !main.empty() && !offer.empty();
        }))
        return "the main window and the update offer did not both come up";

    // The user types at once, as the offer is the window in front.
    std::string active;
    if (!WaitUntil([&] { return (active = Output("xdotool getactivewindow 2>/dev/null")) == offer + "\n"; },
                   std::chrono::seconds(10)))
        return "the offer is not the active window once the main window is up, but " +
               (active == main + "\n" ? "the main window" : "window " + active);
    std::system(("xdotool key --delay 150 " + keys).c_str());
    if (remindsLater && !WaitUntil([&] { return !ReminderDate(temp / "home").empty(); }, std::chrono::seconds(10)))
        return keys + " did not reach the offer: no reminder date was written";
    if (!WaitUntil([&] { return ShownWindowIds("Ardelux 4").size() == 1; }, std::chrono::seconds(10)))
        return keys + ": the offer stayed on the screen";
    if (!remindsLater && !ReminderDate(temp / "home").empty())
        return keys + " wrote a reminder date";
    return "";
}

} // namespace

int main() {
    std::string failures;
    for (const auto& [keys, remindsLater] : {std::pair{"Down Tab Tab space", true}, {"Down shift+Tab space", false}}) {
        TempFolder temp;
        SetUpEmptyHome(temp.path());
        std::unique_ptr<Child> wm;
        if (!StartWindowManager(wm, temp.path()))
            return std::fprintf(stderr, "startup_offer_look: the window manager did not start\n"), 1;
        if (const std::string failure = Drive(temp.path(), keys, remindsLater); !failure.empty())
            failures += "\n  " + failure;
    }
    if (!failures.empty()) std::fprintf(stderr, "startup_offer_look:%s\n", failures.c_str());
    return failures.empty() ? 0 : 1;
}
