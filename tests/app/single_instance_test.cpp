/*
 * Checks the rule of one running program per folder, the choice of the window to raise, the
 * hidden-start argument and the autostart entry. Two SingleInstance objects on one folder play two
 * program starts: the first takes the lock and listens, and the second is refused and asks the
 * first to raise itself. Temporary folders keep the lock, the socket and the autostart entry away
 * from those of the real user.
 */
#include "app/Autostart.h"
#include "app/SingleInstance.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The raise callback may run later than the request that caused it, so its counter is polled. The
// condition is tested before the deadline, so one that already holds returns at once.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

TEST(SingleInstance, SecondHolderIsRefusedAndAsksTheFirstToRaise) {
    TempFolder folder;
    SingleInstance first(folder.path()), second(folder.path());
    ASSERT_TRUE(first.Acquire());
    // Both holders live in one process, so the lock must belong to the object. A lock owned by the
    // process, such as the fcntl kind, would let the second one in.
    EXPECT_FALSE(second.Acquire());
    // Nobody listens yet (the first is still starting): the later start reaches nobody and ends.
    EXPECT_FALSE(second.AskRunningInstanceToRaise());

    // Atomic because the callback can run on another thread while this one reads the count.
    std::atomic<int> raised{0};
    first.ListenForRaise([&] { ++raised; });
    EXPECT_TRUE(second.AskRunningInstanceToRaise());
    // The second request shows that the listener goes on serving after its first one.
    EXPECT_TRUE(second.AskRunningInstanceToRaise());
    EXPECT_TRUE(WaitUntil([&] { return raised == 2; }));
}

TEST(SingleInstance, LockEndsWithItsHolderAndAStaleSocketIsReplaced) {
    TempFolder folder;
    {
        // Leaving the inner scope destroys the holder, which must free the lock for the next one.
        SingleInstance gone(folder.path());
        ASSERT_TRUE(gone.Acquire());
        gone.ListenForRaise([] {});
    }
    // Binding a Unix socket fails when its path already exists, so the next listener has to clear
    // this leftover file before it can be reached.
    ax::ReplaceFile(folder.path() / "Ardelux4-OneInstance.sock", "left behind");
    SingleInstance next(folder.path());
    ASSERT_TRUE(next.Acquire());
    std::atomic<int> raised{0};
    next.ListenForRaise([&] { ++raised; });
    // The asking object never calls Acquire; a request needs only the folder.
    EXPECT_TRUE(SingleInstance(folder.path()).AskRunningInstanceToRaise());
    EXPECT_TRUE(WaitUntil([&] { return raised == 1; }));
}

TEST(SingleInstance, AnUnusableFolderLetsTheProgramRunAsTheFirst) {
    // No lock can be made in a missing folder. The result is true all the same, so a broken folder
    // does not stop the program from starting.
    SingleInstance instance("/nonexistent/folder");
    EXPECT_TRUE(instance.Acquire());
}

TEST(SingleInstance, WindowToRaise) {
    struct Case {
        std::vector<std::wstring> titles;
        std::wstring raised;
    };
    // The first title with "Ardelux 4" in it wins, otherwise the last title that is not empty, and
    // with no titles at all the main window's name. Splitting at a comma keeps the space after it,
    // hence " Terminal".
    const Case cases[] = {
        {{L"Automatic", L"Ardelux 4"}, L"Ardelux 4"}, // the main window wins wherever it is
        {{L"Ardelux 4", L"Resource"}, L"Ardelux 4"},
        {{L"Manual", L"Resource"}, L"Resource"},   // only pages: the last one
        {{}, L"Ardelux 4"},                        // hidden in the tray
        {{L"Tools, Terminal"}, L" Terminal"},      // a title with "," is split into pieces
        {{L"ardelux 4 viewer", L"Boot"}, L"Boot"}, // letter case counts
        {{L"", L"Profile", L""}, L"Profile"},      // empty titles are skipped
        {{L"Ardelux 4 - Update", L"Ardelux 4"}, L"Ardelux 4 - Update"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWindowToRaise(c.titles), c.raised);
}

// The word may stand anywhere in any argument, as in "/HideNow" given second, but its capital
// letter is required.
TEST(SingleInstance, HiddenStartAsksForHideInThatCase) {
    EXPECT_TRUE(CommandLineAsksHidden({"-Hide"}));
    EXPECT_TRUE(CommandLineAsksHidden({"Hide"}));
    EXPECT_TRUE(CommandLineAsksHidden({"--x", "/HideNow"}));
    EXPECT_FALSE(CommandLineAsksHidden({"-hide"}));
    EXPECT_FALSE(CommandLineAsksHidden({}));
}

TEST(Autostart, EntryStartsTheProgramHiddenAndQuotesItsPath) {
    EXPECT_EQ(AutostartEntryText("/opt/Ardelux 4/Ardelux4"),
              "[Desktop Entry]\nType=Application\nName=Ardelux 4\nExec=\"/opt/Ardelux 4/Ardelux4\" -Hide\n"
              "X-GNOME-Autostart-enabled=true\n");
    // Characters the entry format reserves cannot change the command.
    EXPECT_NE(AutostartEntryText("/home/a$b/100%/x\"y/Ardelux4")
                  .find("Exec=\"/home/a\\\\$b/100%%/x\\\\\"y/Ardelux4\" -Hide"),
              std::string::npos);
}

TEST(Autostart, SetAndRemoveTheEntry) {
    TempFolder folder;
    // Must come before the path is asked for, or the test would write to the user's own autostart
    // folder.
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    EXPECT_EQ(AutostartEntryPath(), folder.path() / "autostart" / "Ardelux4.desktop");
    // The "autostart" folder does not exist yet in the fresh temporary folder, so this call has to
    // create it.
    SetRunAtStartup();
    const auto text = ax::ReadWholeFile(AutostartEntryPath());
    ASSERT_TRUE(text);
    // Only the end of the command is checked, since the folder in front of it depends on the
    // machine.
    EXPECT_NE(text->find("Ardelux4\" -Hide\n"), std::string::npos);
    RemoveRunAtStartup();
    EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
}
