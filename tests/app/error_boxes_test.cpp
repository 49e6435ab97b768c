// The program's box when a raw-byte log write cannot open the log: shown once, with the language's texts.
#include "app/Ardelux40App.h"
#include "foundation/Log.h"
#include "foundation/XmlDocument.h"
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

// Settings are read at every use: a missing settings file gives its box once per run, not once per read.
TEST_F(MainWindowTest, AMissingSettingsFileGivesOneBoxPerRun) {
    Start();
    WaitForWorkers();
    InstallErrorBoxes();
    std::filesystem::remove(DataFolder() / "Resource.xml");
    const size_t before = drv.Boxes().size();
    for (int i = 0; i < 3; ++i) {
        g_pXmlGlobalObj->GetResourceValue(L"1");
        g_pXmlGlobalObj->GetResourceValue(L"2");
    }
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_NE(boxes.back().text.find(L"Resource.xml'.\nError: File not found"), std::wstring::npos);
    SetXmlErrorBoxHandler(nullptr);
}
