// A failed toolkit assertion in the program: one line in the daily log, no dialog on the screen, and the
// program goes on.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "look/Session.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "ui/CommonDialogs.h"
#include "ui/wx/WxBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <wx/clipbrd.h>

using namespace ax::ui;

namespace {

TEST(WxToolkitAssertions, GoToTheDailyLogAndTheProgramGoesOn) {
    TempFolder temp;
    std::filesystem::create_directories(temp.path() / "Log");
    g_strDataFolder = ax::FromPath(temp.path());
    g_bLogOn = true;
    wx::ReportToolkitAssertions(WriteLog); // as the program does

    // What the screen shows meanwhile, seen from another thread as a user sees it; a window that comes up is
    // answered with the pointer, so that the test goes on to tell of it.
    std::atomic<bool> done{false};
    std::string shown;
    std::thread screen([&] {
        while (!done) {
            for (const look::ShownWindow& window : look::ShownWindows()) {
                if (window.title.empty()) continue;
                const std::string& id = window.id;
                shown = window.title;
                // The last button, at the bottom right, goes on: the toolkit's dialog offers "Stop", "Continue".
                look::Output("eval $(xdotool getwindowgeometry --shell " + id +
                             "); xdotool mousemove $((X+WIDTH-40)) $((Y+HEIGHT-20)) click 1");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The toolkit's own check: the clipboard opened while it is open, as two editors once did.
    const bool opened = wxTheClipboard->Open();
    const bool openedTwice = wxTheClipboard->Open();
    wxTheClipboard->Close();
    wx::Settle(500);
    done = true;
    screen.join();

    EXPECT_TRUE(opened && !openedTwice);
    EXPECT_EQ(shown, "") << "a window came up: the toolkit asked the user";
    const std::string log = ax::ReadWholeFile(temp.path() / "Log" / "Day.log").value_or("");
    EXPECT_NE(log.find("toolkit assertion at "), std::string::npos) << log;
    EXPECT_NE(log.find("clipboard already open<-->"), std::string::npos) << log;
    // The program goes on with the clipboard.
    SetClipboardText(L"still here");
    EXPECT_EQ(GetClipboardText(), L"still here");
}

} // namespace
