// The real program under a virtual display (the test runs under xvfb-run): its first start, a second start
// while it runs, the hidden start, and pictures of the main window in English and Castellano.
#include "look/Session.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace look;

namespace {

// Map states of the top-level windows titled exactly `title`: "IsViewable", "IsUnMapped"...
std::vector<std::string> WindowStates(const std::string& title) {
    std::vector<std::string> states;
    const std::string tree = Output("xwininfo -root -tree");
    const std::string quoted = "\"" + title + "\"";
    // The quotes on both sides make the match exact, so a window titled "Ardelux 4 - Update" does
    // not count as "Ardelux 4". The search resumes one character further on, so two windows with
    // the same title give two entries.
    for (size_t at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) {
        // On the first line of the output rfind finds no line break and returns npos; adding 1
        // wraps that to 0, the start of the text.
        const size_t start = tree.rfind('\n', at) + 1;
        // The piece runs from the line start to the first space after the indent, so the id keeps
        // its leading spaces. They only widen the gap after -id in the command.
        const std::string id = tree.substr(start, tree.find(' ', tree.find_first_not_of(' ', start)) - start);
        const std::string info = Output("xwininfo -id " + id);
        const size_t state = info.find("Map State: ");
        // A window that vanished between the two commands has no map state to report and is left
        // out. The 11 below is the length of "Map State: ".
        if (state != std::string::npos)
            states.push_back(info.substr(state + 11, info.find('\n', state) - state - 11));
    }
    return states;
}

// Runs the built program as a child process in a home folder of its own and judges it from
// outside, by its log, its windows and its exit code.
class Program : public ::testing::Test {
protected:
    // The variables are set in the test process because the children inherit its environment
    // through fork and execv. They must therefore be in place before the first Launch.
    void SetUp() override {
        home = tmp.path() / "home";
        fs::create_directories(home);
        fs::create_directories(tmp.path() / "run");
        // A runtime folder is expected to be open to its owner alone.
        fs::permissions(tmp.path() / "run", fs::perms::owner_all);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (tmp.path() / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (tmp.path() / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (tmp.path() / "no-share").c_str(), 1);
        // No server answers: requests go to a closed local port.
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            setenv(proxy, "http://127.0.0.1:9", 1);
        // The children inherit this working folder too, and the picture test reads "Client.xml"
        // relative to it.
        ASSERT_EQ(::chdir(ARDELUX_BIN), 0);
    }
    void TearDown() override {
        for (pid_t pid : started)
            Stop(pid);
    }

    pid_t Launch(const std::vector<std::string>& arguments = {}) {
        const std::string program = std::string(ARDELUX_BIN) + "/Ardelux4";
        const pid_t pid = fork();
        if (pid == 0) {
            // The pointers refer to strings owned by the caller and by this function. They stay
            // valid in the child's copy of the memory until execv replaces it.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it copied from the test process.
            _exit(127);
        }
        started.push_back(pid);
        return pid;
    }
    // waitpid gives 0 only while the child is alive. If the child has ended, this call collects
    // its status, and WaitForExit can no longer read it.
    static bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
    // The exit code, or -1 when the process did not end within the bound.
    int WaitForExit(pid_t pid, std::chrono::seconds bound) {
        int status = 0;
        // The status is filled by the one poll that collects the child, so the pid then leaves the
        // list and is not signalled later.
        bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound);
        if (!ended) return -1;
        std::erase(started, pid);
        // A process killed by a signal gives -2, which keeps a crash apart from a timeout and from
        // a real exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    // The wait blocks, so on return the process is gone. A following Launch then starts as the
    // first instance, and the log has its last lines.
    void Stop(pid_t pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::erase(started, pid);
    }
    // A log that does not exist yet reads as empty, so polling may begin before the program has
    // created it.
    std::string Log() const { return ax::ReadWholeFile(home / "Ardelux4" / "Log" / "Day.log").value_or(""); }
    bool LogHas(const std::string& line) const { return Log().find(line) != std::string::npos; }
    // Started up to its first idle: the set-up chain has run.
    bool SetUpDone() {
        // This matches the line anywhere in the log. After a second start on the same log the
        // first start's line would satisfy it at once, so such a test must compare positions
        // instead.
        return WaitUntil([&] { return LogHas("Worker thread created to check for available ports"); });
    }
    bool MainWindowShown() {
        // Comparing the whole list demands exactly one window of that title, and a mapped one; a
        // duplicate or a hidden window keeps the wait going.
        return WaitUntil([&] { return WindowStates("Ardelux 4") == std::vector<std::string>{"IsViewable"}; });
    }

    TempFolder tmp;
    fs::path home;
    std::vector<pid_t> started;
};

} // namespace

TEST_F(Program, FirstStartBuildsTheDataFolderAndALaterStartKeepsIt) {
    const char* const files[] = {"Client.xml",
                                 "Resource.xml",
                                 "ConfigFiles/Generic_Config.xml",
                                 "ConfigFiles/ICT_Config.xml",
                                 "ConfigFiles/Zell_Config.xml",
                                 "ConfigFiles/TDT_Config.xml"};
    const fs::path data = home / "Ardelux4";
    pid_t pid = Launch();
    ASSERT_TRUE(SetUpDone()) << Log();
    ASSERT_TRUE(MainWindowShown());
    for (const char* name : files)
        EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_NE(Log().find("Ardelux4 Started Version 4.32("), std::string::npos);
    EXPECT_TRUE(Running(pid));
    Stop(pid);

    // A later start on the same day copies nothing over the user's files and moves no log.
    ax::ReplaceFile(data / "ConfigFiles" / "ICT_Config.xml", "mine");
    pid = Launch();
    ASSERT_TRUE(WaitUntil([&] {
        // The inner find gives the first banner and the outer one starts a character later, so a
        // hit is the second start. The last worker line must also come after the last banner, or
        // the first run's set-up would pass for the second's.
        const std::string log = Log();
        return log.find("Ardelux4 Started", log.find("Ardelux4 Started") + 1) != std::string::npos &&
               log.rfind("Worker thread created to check for available ports") >
                   log.rfind("Ardelux4 Started");
    }));
    Stop(pid);
    EXPECT_EQ(ax::ReadWholeFile(data / "ConfigFiles" / "ICT_Config.xml").value_or(""), "mine");
    // One entry in the log folder means that the second start went on writing to Day.log and put
    // no older log beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(data / "Log"), fs::directory_iterator()), 1);
}

TEST_F(Program, ASecondStartRaisesTheFirstAndEnds) {
    const pid_t first = Launch();
    ASSERT_TRUE(SetUpDone());
    ASSERT_TRUE(MainWindowShown());
    const pid_t second = Launch();
    EXPECT_EQ(WaitForExit(second, 30s), 0);
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(WindowStates("Ardelux 4"), std::vector<std::string>{"IsViewable"});
    // The second start wrote nothing: it ended before its window would have.
    size_t banners = 0;
    // Both starts share one home and so one log, which makes a banner from the second start
    // visible here.
    const std::string log = Log();
    for (size_t at = log.find("Ardelux4 Started"); at != std::string::npos;
         at = log.find("Ardelux4 Started", at + 1))
        ++banners;
    EXPECT_EQ(banners, 1u);
}

TEST_F(Program, HiddenStartShowsNoWindow) {
    Launch({"-Hide"});
    ASSERT_TRUE(SetUpDone());
    // An "IsUnMapped" entry shows that the window exists but is hidden; before it is created the
    // list is empty and does not match.
    EXPECT_TRUE(
        WaitUntil([&] { return WindowStates("Ardelux 4") == std::vector<std::string>{"IsUnMapped"}; }));
    // The pause gives a window that is shown late the time to appear before the second look.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(WindowStates("Ardelux 4"), std::vector<std::string>{"IsUnMapped"});
}

// Pictures of the main window for the record, in each language; a picture that is one flat colour fails.
TEST_F(Program, MainWindowPicturesInEnglishAndCastellano) {
    // The pictures go beside the program's folder, not into the temporary one, so they outlast the
    // test.
    const fs::path pictures = fs::path(ARDELUX_BIN).parent_path() / "screenshots";
    fs::create_directories(pictures);
    for (const std::string language : {"English", "Castellano"}) {
        // The program has not run yet, so the folder is made here to have the chosen language in
        // place at its first start.
        fs::create_directories(home / "Ardelux4");
        std::string client = ax::ReadWholeFile("Client.xml").value_or("");
        // Drops the two bytes of the byte order mark, which are put back on writing. If the file
        // could not be read, substr throws on the empty string and the test fails.
        std::wstring text = ax::Utf16LeToWide(client.substr(2));
        const size_t at = text.find(L"<Language>");
        // The replaced range starts at the opening tag and stops before the closing one, so the
        // new text repeats the opening tag: <Language>English</Language> becomes
        // <Language>Castellano</Language>.
        text.replace(at, text.find(L"</Language>") - at, L"<Language>" + ax::AnsiToWide(language));
        ax::ReplaceFile(home / "Ardelux4" / "Client.xml", "\xFF\xFE" + ax::WideToUtf16Le(text));
        const pid_t pid = Launch();
        ASSERT_TRUE(SetUpDone());
        ASSERT_TRUE(MainWindowShown());
        // The port check ends with the status line blank: the window is at rest.
        std::this_thread::sleep_for(1500ms);
        const fs::path picture = pictures / ("main_window_" + language + ".png");
        ASSERT_EQ(std::system(("import -window \"Ardelux 4\" " + picture.string()).c_str()), 0);
        const std::string spread =
            Output("convert " + picture.string() + " -format '%[fx:standard_deviation]' info:");
        // A flat picture has a deviation of 0. Empty output from the command also reads as 0, so a
        // failed measurement fails the check.
        EXPECT_GT(std::atof(spread.c_str()), 0.01) << picture;
        Stop(pid);
        // Clears the log as well; otherwise the first language's lines would satisfy SetUpDone for
        // the second.
        fs::remove_all(home / "Ardelux4");
    }
}
