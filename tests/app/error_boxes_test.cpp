// The program's box when a raw-byte log write cannot open the log: shown once, with the language's texts.
#include "app/Ardelux40App.h"
#include "foundation/Log.h"
#include "MainWindowFixture.h"

TEST_F(MainWindowTest, RawLogWriteFailureShowsOneBoxPerRun) {
    Start();
    WaitForWorkers();
    InstallErrorBoxes();
    const auto log = DataFolder() / "Log" / "Day.log";
    std::filesystem::remove(log);
    std::filesystem::create_directory(log); // the log can no longer be opened as a file

    WriteLogBytes("\x11", 1);
    WriteLogBytes("\x13", 1);

    std::vector<ui::headless::BoxRecord> boxes;
    for (const auto& box : drv.Boxes())
        if (box.caption == Text(99)) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(354));
    EXPECT_TRUE(boxes[0].flags & ui::MB_ICONERROR);
    SetLogBytesFailureHandler(nullptr);
}
