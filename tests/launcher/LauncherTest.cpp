// Runs the built dravik beside stand-in installers and checks its console, its exit code and what it started.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test owns one fresh tree, removed on destruction. Declare a Folders before the Launcher
// that runs in it: locals go in reverse order, so the child is killed before its folders are
// deleted.
struct Folders {
    fs::path root;
    fs::path program; // holds the copy of dravik
    fs::path work;    // the current folder it runs in
    Folders() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "dravik.XXXXXX").string();
        root = mkdtemp(pattern.data());
        program = root / "program";
        work = root / "work";
        fs::create_directories(program);
        fs::create_directories(work);
        // Running a copy lets a test plant or omit installers beside the launcher without touching
        // the build folder.
        fs::copy_file(fs::path(ARDELUX_BIN) / "dravik", program / "dravik");
    }
    ~Folders() { fs::remove_all(root); }
};

// A stand-in installer: records that it ran (and from which folder) in ran.txt of the test's root, then
// exits.
void PlantInstaller(const fs::path& folder, const std::string& name, int exitCode, const fs::path& root) {
    const fs::path path = folder / name;
    // The shell's $0 is the path the script was started by, so ran.txt tells which planted copy
    // ran, and appending makes a second start show as a second line. The temporary stream closes
    // at the end of this statement, so the script is complete before it becomes executable.
    std::ofstream(path) << "#!/bin/sh\necho \"$0\" >> '" << (root / "ran.txt").string() << "'\nexit "
                        << exitCode << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// A file that does not exist reads as an empty string, so a missing ran.txt shows up as a failed
// comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A running dravik with its standard input and output on pipes.
class Launcher {
public:
    // The prefix words go in front of the launcher's path: {"setarch", "i686"} runs "setarch i686
    // <program>/dravik". PATH is replaced before execvp, so setarch itself is looked up on
    // searchPath, which therefore has to include the system folders.
    Launcher(const Folders& folders, const std::string& searchPath,
             const std::vector<std::string>& prefix = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // If the child kept its own copy of the write end, it would never see the end of its
            // input after Finish closes the parent's.
            close(in[1]);
            close(out[0]);
            // _exit leaves the child without running the test program's exit handlers or flushing
            // the buffers it inherited through fork. The code 127 matches none of the exit codes
            // the tests expect.
            if (chdir(folders.work.c_str()) != 0) _exit(127);
            setenv("PATH", searchPath.c_str(), 1);
            std::vector<std::string> words = prefix;
            words.push_back((folders.program / "dravik").string());
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            // The pointers refer into words, which must not change from here on; execvp needs the
            // null at the end.
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        // The parent drops the child's ends. With out[1] still open here, read would never report
        // the end of the output.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    // Finish sets input_ and pid_ to -1, which keeps this from closing the input twice or
    // signalling a process that has already been reaped. A test that stops early at an ASSERT
    // still has its child killed and collected here.
    ~Launcher() {
        if (input_ >= 0) close(input_);
        close(output_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Reads the console until it holds `text` or the output ends; false on the time bound.
    bool ReadUntil(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        // The deadline is fixed once, so output that trickles in cannot extend the bound.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // The search covers everything read so far, so text split across two reads is found, and
        // text already in console returns true without another read.
        while (console.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{output_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline decides.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(output_, buffer, sizeof buffer);
            // The end of the output before the text appears also gives false, without waiting out
            // the bound.
            if (n <= 0) return false;
            console.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // True when the console stays open and silent for the given time (the launcher waits for input).
    bool StaysOpen(std::chrono::milliseconds time) {
        // poll reports a hangup even though only POLLIN is asked for, so a launcher that has
        // exited fails this check just like one that printed more.
        pollfd p{output_, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(time.count())) == 0;
    }
    void Type(const std::string& text) {
        ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Closes the input, drains the output, then collects the exit code. Draining before waitpid
    // matters, since a child blocked on a full pipe would not exit. An end by signal gives -1.
    int Finish() {
        close(input_);
        input_ = -1;
        ReadUntil("\x01"); // to the end of the output
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string console;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

const std::string kSystemPath = "/usr/local/bin:/usr/bin:/bin";

// The bitness follows the machine's kernel; setarch shows the launcher a 32-bit machine.
struct BitnessCase {
    const char* name;
    std::vector<std::string> prefix;
    // Holds its own newline, as the expected console text is built by plain joining.
    const char* bitnessLine;
    const char* installer;
};

void PrintTo(const BitnessCase& bitness, std::ostream* out) {
    *out << bitness.name;
}

class LauncherRuns : public testing::TestWithParam<std::tuple<BitnessCase, int>> {};

TEST_P(LauncherRuns, StartsTheMatchingInstallerAndShowsItsExitCode) {
    // Both installers are planted, so a wrong choice would show as the other path in ran.txt and
    // not merely as a failed start.
    const auto& [bitness, installerCode] = GetParam();
    Folders folders;
    PlantInstaller(folders.program, "dpinstx64.exe", installerCode, folders.root);
    PlantInstaller(folders.program, "dpinstx86.exe", installerCode, folders.root);

    Launcher launcher(folders, kSystemPath, bitness.prefix);
    // The launcher itself returns 0 whatever the installer returned; the installer's code appears
    // only on the console.
    EXPECT_EQ(launcher.Finish(), 0);
    char codes[96];
    // The codes are shown in upper-case hex without padding: 200 becomes 0xC8.
    std::snprintf(codes, sizeof codes, "Process exit code = 0x%X\nThread exit code = 0x%X\n", installerCode,
                  installerCode);
    // The whole console is compared, so a prompt to hit Enter after a successful start would fail
    // the test.
    EXPECT_EQ(launcher.console, std::string("Running dpinst depending on the underlying platform\n") +
                                    bitness.bitnessLine + "  Using file " + bitness.installer +
                                    ".\nCreateProcess succeeded\nProcess finished.\n" + codes);
    EXPECT_EQ(ReadFile(folders.root / "ran.txt"), (folders.program / bitness.installer).string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    BitnessAndCode, LauncherRuns,
    testing::Combine(
        testing::Values(
            BitnessCase{"x64", {"setarch", "x86_64"}, "We are on a 64 bit OS.\n", "dpinstx64.exe"},
            BitnessCase{"x86", {"setarch", "i686"}, "We are on a 32 bit OS.\n", "dpinstx86.exe"}),
        testing::Values(0, 3, 200)),
    [](const auto& info) {
        // Gives names such as x64_exit200; test names may hold only letters, digits and
        // underscores.
        return std::string(std::get<0>(info.param).name) + "_exit" + std::to_string(std::get<1>(info.param));
    });

TEST(Launcher, MissingInstallerReportsTheErrorAndWaitsForEnter) {
    Folders folders;
    Launcher launcher(folders, kSystemPath, {"setarch", "x86_64"});
    // The prompt has to be awaited before Finish, which closes the input and would end the wait
    // that is being tested.
    ASSERT_TRUE(launcher.ReadUntil("\nHit enter to exit.\n")) << launcher.console;
    EXPECT_EQ(launcher.console, "Running dpinst depending on the underlying platform\n"
                                "We are on a 64 bit OS.\n"
                                "  Using file dpinstx64.exe.\n"
                                "ERROR: CreateProcess(): 0x2: No such file or directory\n"
                                "No process created\n"
                                "\nHit enter to exit.\n");
    EXPECT_TRUE(launcher.StaysOpen(std::chrono::milliseconds(300))) << "ended before Enter";
    launcher.Type("\n");
    EXPECT_EQ(launcher.Finish(), 2);
}

// An installer planted in the current folder, or reached through "." or a relative PATH entry, never runs.
TEST(Launcher, IgnoresAnInstallerInTheCurrentFolder) {
    // The second path starts with the current folder. The third starts with a relative folder and
    // ends with a colon, an empty entry that conventionally also means the current folder.
    for (const std::string& searchPath : {kSystemPath, ".:" + kSystemPath, "work:" + kSystemPath + ":"}) {
        SCOPED_TRACE(searchPath);
        Folders folders;
        PlantInstaller(folders.work, "dpinstx64.exe", 0, folders.root);
        PlantInstaller(folders.work, "dpinstx86.exe", 0, folders.root);
        // The relative entry "work" resolves against the launcher's current folder, hence
        // work/work.
        fs::create_directories(folders.work / "work");
        PlantInstaller(folders.work / "work", "dpinstx64.exe", 0, folders.root);
        PlantInstaller(folders.work / "work", "dpinstx86.exe", 0, folders.root);
        // No setarch prefix here: both installer names are planted, so the test holds on either
        // bitness.
        Launcher launcher(folders, searchPath);
        ASSERT_TRUE(launcher.ReadUntil("Hit enter to exit.\n")) << launcher.console;
        EXPECT_NE(launcher.console.find("ERROR: CreateProcess(): 0x2: "), std::string::npos);
        EXPECT_NE(launcher.console.find("No process created\n"), std::string::npos);
        launcher.Type("\n");
        EXPECT_EQ(launcher.Finish(), 2);
        EXPECT_FALSE(fs::exists(folders.root / "ran.txt"));
    }
}

// Beside the launcher it is found first; otherwise the absolute folders of the search path are searched.
TEST(Launcher, FindsTheInstallerOnTheSearchPath) {
    Folders folders;
    const fs::path tools = folders.root / "tools";
    fs::create_directories(tools);
    // Nothing is planted in the program folder, so the search has to go on to tools, given as an
    // absolute path.
    PlantInstaller(tools, "dpinstx64.exe", 5, folders.root);
    Launcher launcher(folders, tools.string() + ":" + kSystemPath, {"setarch", "x86_64"});
    EXPECT_EQ(launcher.Finish(), 0);
    EXPECT_NE(launcher.console.find("Process exit code = 0x5\n"), std::string::npos) << launcher.console;
    EXPECT_EQ(ReadFile(folders.root / "ran.txt"), (tools / "dpinstx64.exe").string() + "\n");
}

// An installer that is not a program the system can start fails at the start, with the system's reason.
TEST(Launcher, UnstartableInstallerIsAFailure) {
    Folders folders;
    // Created without execute permission, so the start fails with error 13, shown as 0xD, and not
    // with the 0x2 of a missing file.
    std::ofstream(folders.program / "dpinstx64.exe") << "not a program\n"; // not executable
    Launcher launcher(folders, kSystemPath, {"setarch", "x86_64"});
    ASSERT_TRUE(launcher.ReadUntil("Hit enter to exit.\n")) << launcher.console;
    EXPECT_NE(launcher.console.find("ERROR: CreateProcess(): 0xD: Permission denied\nNo process created\n"),
              std::string::npos)
        << launcher.console;
    launcher.Type("\n");
    EXPECT_EQ(launcher.Finish(), 2);
}

} // namespace
