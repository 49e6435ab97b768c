#include "ui/Dialog.h"
#include "TestTemplates.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"
#include "ui/Input.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace ax::ui;
using namespace std::chrono_literals;

namespace {

enum { kLabel = 100, kNext = 101, kEdit = 102, kCheck = 103, kCombo = 104, kProgress = 105, kLines = 106 };

class CounterDialog : public Dialog {
public:
    CounterDialog() : Dialog(61100) {}
    bool swallowEnter = false;
    bool closeFromWorkerEndsOk = false;
    int clicks = 0;
    std::wstring changedText;

protected:
    bool OnInitDialog() override {
        HandleCommand(kNext, [this] { GetDlgItem(kLabel).SetWindowText(std::to_wstring(++clicks)); });
        HandleCommand(
            kEdit, [this] { changedText = GetDlgItemText(kEdit); }, EN_CHANGE);
        return true;
    }
    bool PreTranslateMessage(Message& msg) override {
        if (closeFromWorkerEndsOk && msg.message == WM_CLOSE) {
            EndDialog(IDOK);
            return true;
        }
        return false;
    }
    void OnOK() override {
        if (!swallowEnter) Dialog::OnOK();
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate t = test::Template(200, 120);
        t.items = {test::Item(kLabel, kStaticClass, 0, 10, 10, 80, 10, L"0"),
                   test::Item(kNext, kButtonClass, WS_TABSTOP, 10, 30, 50, 14, L"Next"),
                   test::Item(kEdit, kEditClass, WS_TABSTOP | ES_NUMBER, 70, 30, 50, 14),
                   test::Item(kCheck, kButtonClass, BS_AUTOCHECKBOX, 10, 50, 50, 10, L"Check"),
                   test::Item(kCombo, kComboBoxClass, CBS_DROPDOWNLIST | CBS_SORT, 70, 50, 50, 60),
                   test::Item(kProgress, 0, 0, 10, 70, 100, 8),
                   test::Item(kLines, 0, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 130, 10, 60, 30),
                   test::Item(IDOK, kButtonClass, BS_DEFPUSHBUTTON, 80, 100, 50, 14, L"OK"),
                   test::Item(IDCANCEL, kButtonClass, 0, 140, 100, 50, 14, L"Cancel")};
        t.items[5].windowClass = {-1, kProgressClass};
        t.items[6].windowClass = {-1, kRichEditClass};
        test::AddTemplates({{61100, t}});
    }
    headless::Driver driver;
};

TEST_F(DialogTest, ClicksDriveAModalDialogToEndDialog) {
    CounterDialog dlg;
    auto run = driver.StartModal(dlg);
    driver.Click(dlg.GetDlgItem(kNext));
    driver.Click(dlg.GetDlgItem(kNext));
    EXPECT_EQ(dlg.GetDlgItemText(kLabel), L"2");
    driver.Type(dlg.GetDlgItem(kEdit), L"12ab3");
    EXPECT_EQ(dlg.changedText, L"123"); // a numeric edit keeps digits only
    driver.Check(dlg.GetDlgItem(kCheck), true);
    EXPECT_EQ(dlg.Item<Button>(kCheck).GetCheck(), 1);
    driver.Click(dlg.GetDlgItem(IDOK));
    EXPECT_EQ(run.get(), IDOK);
    EXPECT_FALSE(dlg.IsValid());
}

// An edit with a limit keeps what the user typed first, wherever the caret stood, and refuses the rest; the
// caret stays after the last character kept. The same whether the backend tells the whole text typed or the
// change alone (as the real window's multi-line edits do, so that a key costs its own size); an undo gives back
// the text before the change, a second one the change again.
TEST_F(DialogTest, AnEditWithALimitKeepsTheFirstCharactersPutInAndTheCaretAfterThem) {
    struct Case {
        const wchar_t* before;
        std::size_t at, count;
        const wchar_t* inserted;
        int limit;
        const wchar_t* kept;
        int caret;
    } cases[] = {
        {L"", 0, 0, L"abcdefgh", 5, L"abcde", 5},       // typed or pasted into an empty edit
        {L"abcd", 4, 0, L"ef", 5, L"abcde", 5},         // at the end
        {L"abc", 0, 0, L"xyz", 4, L"xabc", 1},          // in front: the text behind the caret stays
        {L"abcd", 2, 0, L"XYZ", 5, L"abXcd", 3},        // in the middle
        {L"abcde", 5, 0, L"f", 5, L"abcde", 5},         // a full edit takes nothing
        {L"abcde", 1, 3, L"XYZ", 5, L"aXYZe", 4},       // a selection replaced within the limit
        {L"abcde", 1, 3, L"1234567", 5, L"a123e", 4},   // a selection replaced past it
        {L"abc", 3, 0, L"defgh", 0, L"abcdefgh", 8},    // no limit
        {L"abcdef", 2, 1, L"", 5, L"abdef", 2},         // deleting is never refused
        {L"abcdefg", 7, 0, L"X", 5, L"abcdefg", 7},     // a text the program put in past the limit takes nothing
        {L"abcdefg", 6, 1, L"", 5, L"abcdef", 6},       // but loses nothing the user did not delete
    };
    for (const bool changeAlone : {false, true}) {
        for (const Case& c : cases) {
            const std::wstring typed = std::wstring(c.before).replace(c.at, c.count, c.inserted);
            const std::string label = ax::WideToUtf8(std::wstring(c.before) + L" -> " + typed) +
                                      (changeAlone ? " (the change alone)" : " (the whole text)");
            CounterDialog dlg;
            auto run = driver.StartModal(dlg);
            Edit edit = dlg.Item<Edit>(kLines);
            edit.SetWindowText(c.before);
            edit.LimitText(c.limit);
            int caret = -1;
            driver.Run([&] {
                const auto& node = edit.GetNodePtr();
                caret = changeAlone ? input::ReplaceTyped(node, c.at, c.count, c.inserted).caret
                                    : input::TypeText(node, typed);
            });
            EXPECT_EQ(edit.GetWindowText(), c.kept) << label;
            EXPECT_EQ(caret, c.caret) << label;
            if (edit.GetWindowText() != c.before) {
                EXPECT_TRUE(edit.Undo()) << label;
                EXPECT_EQ(edit.GetWindowText(), c.before) << label << ", undone";
                EXPECT_TRUE(edit.Undo()) << label;
                EXPECT_EQ(edit.GetWindowText(), c.kept) << label << ", undone twice";
            }
            driver.Close(dlg);
            run.get();
        }
    }
}

TEST_F(DialogTest, EnterAndEscapeGoToTheDefaultButtonAndCancel) {
    struct Case {
        bool swallowEnter;
        int focus; // not a push button, on which Enter would click that button
        int key;
        int expected; // 0: still open
    } cases[] = {{false, kEdit, VK_RETURN, IDOK},
                 {false, kEdit, VK_ESCAPE, IDCANCEL},
                 {true, kEdit, VK_RETURN, 0},
                 {false, kLines, VK_RETURN, 0}}; // a rich edit that wants Return keeps it for a line break
    for (const Case& c : cases) {
        CounterDialog dlg;
        dlg.swallowEnter = c.swallowEnter;
        auto run = driver.StartModal(dlg);
        driver.Focus(dlg.GetDlgItem(c.focus));
        driver.PressKey(dlg, c.key);
        if (c.expected) {
            EXPECT_EQ(run.get(), c.expected);
        } else {
            EXPECT_EQ(run.wait_for(50ms), std::future_status::timeout);
            driver.Close(dlg); // the title bar's close = Cancel
            EXPECT_EQ(run.get(), IDCANCEL);
        }
    }
}

TEST_F(DialogTest, DisabledControlsIgnoreClicks) {
    CounterDialog dlg;
    auto run = driver.StartModal(dlg);
    dlg.GetDlgItem(kNext).EnableWindow(false);
    driver.Click(dlg.GetDlgItem(kNext));
    EXPECT_EQ(dlg.clicks, 0);
    dlg.GetDlgItem(IDOK).EnableWindow(false);
    driver.PressKey(dlg, VK_RETURN); // a disabled default button does not end the dialog
    EXPECT_EQ(run.wait_for(30ms), std::future_status::timeout);
    driver.Click(dlg.GetDlgItem(IDCANCEL));
    EXPECT_EQ(run.get(), IDCANCEL);
}

TEST_F(DialogTest, WorkerWritesControlsWhileTheDialogRuns) {
    CounterDialog dlg;
    auto run = driver.StartModal(dlg);
    std::thread worker([&] {
        Label label = dlg.Item<Label>(kLabel);
        ProgressCtrl progress = dlg.Item<ProgressCtrl>(kProgress);
        progress.SetRange(0, 500);
        for (int i = 1; i <= 500; ++i) {
            label.SetWindowText(L"step " + std::to_wstring(i));
            progress.SetPos(i);
        }
        dlg.GetDlgItem(kNext).EnableWindow(false);
    });
    // The ui thread keeps handling clicks meanwhile.
    for (int i = 0; i < 20; ++i)
        driver.Click(dlg.GetDlgItem(kCombo));
    worker.join();
    EXPECT_EQ(dlg.GetDlgItemText(kLabel), L"step 500");
    EXPECT_EQ(dlg.Item<ProgressCtrl>(kProgress).GetPos(), 500);
    EXPECT_FALSE(dlg.GetDlgItem(kNext).IsWindowEnabled());
    driver.Click(dlg.GetDlgItem(IDCANCEL));
    EXPECT_EQ(run.get(), IDCANCEL);
}

TEST_F(DialogTest, PostedCloseFromAWorkerPassesPreTranslation) {
    CounterDialog dlg;
    dlg.closeFromWorkerEndsOk = true;
    auto run = driver.StartModal(dlg);
    std::thread([&] { dlg.PostMessage(WM_CLOSE); }).join();
    EXPECT_EQ(run.get(), IDOK);
}

TEST_F(DialogTest, MessageBoxFromAWorkerWaitsForTheAnswer) {
    CounterDialog dlg;
    auto run = driver.StartModal(dlg);
    driver.HoldBoxes(true);
    std::atomic<int> answer{0};
    std::thread worker(
        [&] { answer = MessageBox(&dlg, L"Abort the download?", L"", MB_YESNO | MB_ICONQUESTION); });
    ASSERT_TRUE(driver.WaitForBox());
    EXPECT_EQ(answer, 0);
    driver.Click(dlg.GetDlgItem(kNext)); // the dialog stays alive meanwhile
    EXPECT_TRUE(driver.AnswerBox(IDNO));
    worker.join();
    EXPECT_EQ(answer, IDNO);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Abort the download?");
    EXPECT_EQ(boxes[0].caption, AppTitle()); // no caption: the application title
    EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    // Unheld boxes take scripted answers first, then their default button.
    driver.HoldBoxes(false);
    driver.AnswerNextBox(IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"a", L"c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"b", L"c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"c", L"c", MB_OKCANCEL), IDOK);
    driver.Click(dlg.GetDlgItem(IDCANCEL));
    EXPECT_EQ(run.get(), IDCANCEL);
}

class TimedDialog : public Dialog {
public:
    TimedDialog() : Dialog(61100) {}
    std::vector<int> fired;

protected:
    bool OnInitDialog() override {
        SetTimer(1, 2000);
        SetTimer(2, 500);
        return true;
    }
    void OnTimer(int id) override {
        fired.push_back(id);
        if (id == 1) EndDialog(IDCANCEL);
    }
};

TEST_F(DialogTest, TimersFireWhenTimeAdvances) {
    TimedDialog dlg;
    auto run = driver.StartModal(dlg);
    driver.AdvanceTime(1999ms);
    EXPECT_EQ(dlg.fired, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(run.wait_for(0ms), std::future_status::timeout);
    driver.AdvanceTime(1ms);
    EXPECT_EQ(run.get(), IDCANCEL);
    EXPECT_EQ(dlg.fired.back(), 1);
}

TEST_F(DialogTest, ListsKeepTheirEntriesSortedAndSelectable) {
    CounterDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    ComboBox combo = dlg.Item<ComboBox>(kCombo);
    combo.AddString(L"USB/RS232");
    combo.AddString(L"Ethernet");
    combo.AddString(L"ttyUSB0");
    EXPECT_EQ(combo.GetLBText(0), L"Ethernet");
    EXPECT_EQ(combo.FindStringExact(-1, L"ETHERNET"), 0);
    int changes = 0;
    dlg.HandleCommand(
        kCombo, [&] { ++changes; }, CBN_SELCHANGE);
    driver.SelectText(combo, L"ttyUSB0");
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(changes, 1);
    combo.SetCurSel(0); // a program's selection does not notify
    EXPECT_EQ(changes, 1);
    combo.DeleteString(0);
    EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST_F(DialogTest, CentredOnTheScreen) {
    CounterDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.MoveWindow(5, 7, 300, 200);
    dlg.CenterWindow();
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(dlg.GetWindowRect(),
              (Rect{(width - 300) / 2, (height - 200) / 2, (width + 300) / 2, (height + 200) / 2}));
}

TEST_F(DialogTest, ImageFileSizesFromTheirHeaders) {
    TempFolder folder;
    // The sizes in the headers of a BMP and a PNG file (a BMP stored top-down has a negative height).
    auto header = [](std::string start, std::size_t at, std::string size) {
        start.resize(at, '\0');
        return start + size + std::string(16, '\0');
    };
    const std::pair<std::string, std::optional<Size>> cases[] = {
        {header("BM", 18, std::string("\x90\x01\0\0\x9C\xFF\xFF\xFF", 8)), Size{400, 100}},
        {header(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), 16,
                std::string("\0\0\0\x64\0\0\0\x1e", 8)),
         Size{100, 30}},
        {header("GIF89a", 6, "\x01\x00\x01\x00"), std::nullopt},
        {"BM", std::nullopt}};
    int n = 0;
    for (const auto& [bytes, size] : cases) {
        const auto file = folder.path() / std::to_string(++n);
        ASSERT_TRUE(ax::ReplaceFile(file, bytes));
        EXPECT_EQ(ImageFileSize(ax::FromPath(file)), size) << n;
    }
    EXPECT_EQ(ImageFileSize(ax::FromPath(folder.path() / "missing.png")), std::nullopt);
}

} // namespace
