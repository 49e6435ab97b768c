/*
 * Exercises the controls and common dialogs that several windows share, with a headless driver in
 * the user's place. The fixture registers a template and creates one dialog from it, whose
 * initialisation attaches the control objects to the template's windows. Tests of the controls
 * then send mouse, focus or drop events and look at the recorded drawing calls or the list's rows.
 * Tests of the file and folder dialogs queue the user's answers first, call DoModal, and then
 * compare its result with the driver's log of requests and boxes. That log grows through a whole
 * test, so the longer tests compare counts taken before and after.
 */
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "TestTemplates.h"
#include "ui/CommonDialogs.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/FlatButton.h"
#include "ui/FolderDialog.h"
#include "ui/headless/Driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ax::ui;
using headless::DrawOp;
namespace fs = std::filesystem;

namespace {

enum { kFlat = 200, kEdit = 201, kList = 202, kOther = 203 };

class ControlsDialog : public Dialog {
public:
    ControlsDialog() : Dialog(61200) {}
    CXPButton flat;
    COwnerEdit edit;
    CFileDropListCtrl list;

protected:
    // Until this runs, the three members have no window, so nothing may be asked of them before
    // Create. The columns come after the list is attached because they go into its window. The
    // first column's width of 120 is what the x positions in the tip test count on.
    bool OnInitDialog() override {
        SubclassDlgItem(kFlat, flat);
        SubclassDlgItem(kEdit, edit);
        SubclassDlgItem(kList, list);
        list.InsertColumn(0, L"File", LVCFMT_LEFT, 120);
        list.InsertColumn(1, L"Size", LVCFMT_LEFT, 60);
        return true;
    }
};

class SharedControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate t = test::Template(260, 200);
        t.items = {test::Item(kFlat, kButtonClass, WS_TABSTOP, 10, 10, 60, 20, L"&Detect"),
                   test::Item(kEdit, kEditClass, WS_TABSTOP, 80, 10, 60, 14),
                   test::Item(kList, 0, LVS_REPORT, 10, 40, 200, 120),
                   test::Item(kOther, kButtonClass, WS_TABSTOP, 150, 10, 40, 14, L"Other")};
        // A list view is known by a class name, not by one of the predefined class numbers, so the
        // 0 given above is replaced here. The index follows the order of the items: put another
        // one before the list and this must change too.
        t.items[2].windowClass = {-1, kListViewClass};
        test::AddTemplates({{61200, t}});
        // dlg was constructed before SetUp with nothing but its id; the template has to be
        // registered before Create looks for it.
        dlg.Create();
        dlg.ShowWindow(SW_SHOW);
        driver.Focus(dlg.GetDlgItem(kOther)); // the flat button starts without the focus
    }
    // Picks the drawing calls of one kind and keeps them in the order they were made. The tests
    // rely on that order: the border is the first rectangle, and the frame's widths are read side
    // by side.
    std::vector<DrawOp> Ops(DrawOp::Type type, const std::vector<DrawOp>& ops) {
        std::vector<DrawOp> out;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                     [&](const DrawOp& o) { return o.type == type; });
        return out;
    }
    // Declared before dlg, so it is constructed first and destroyed last, and the dialog never
    // outlives the driver.
    headless::Driver driver;
    ControlsDialog dlg;
};

TEST_F(SharedControlsTest, FlatButtonHoverAndFocusFrames) {
    // The template gives this button no style but WS_TABSTOP, so the owner-draw type is something
    // the control adds.
    EXPECT_EQ(dlg.flat.GetStyle() & BS_TYPEMASK, unsigned(BS_OWNERDRAW));
    EXPECT_EQ(dlg.flat.GetRegionCorner(), (Size{5, 5}));
    const Colour yellow = RGB(240, 233, 87), green = RGB(5, 182, 28);
    // The hover and focus frames are drawn as lines and the border as a rounded rectangle, so an
    // empty list means no frame even though the border is there.
    auto frame = [&](const std::vector<DrawOp>& ops) {
        std::vector<Colour> colours;
        for (auto& l : Ops(DrawOp::Line, ops))
            colours.push_back(l.pen.colour);
        return colours;
    };
    // Idle: no frame, no focus rectangle.
    auto idle = driver.Paint(dlg.flat);
    EXPECT_TRUE(frame(idle).empty());
    ASSERT_FALSE(Ops(DrawOp::Rectangle, idle).empty());
    EXPECT_EQ(Ops(DrawOp::Rectangle, idle)[0].pen.colour, RGB(0, 128, 0)); // the rounded green border
    EXPECT_EQ(Ops(DrawOp::Rectangle, idle)[0].corner, (Size{5, 5}));
    // The mouse arrives: a yellow frame with widths 3, 3, 2, 2; it leaves: no frame.
    driver.MouseMove(dlg.flat, {5, 5});
    EXPECT_TRUE(dlg.flat.IsHovering());
    auto hovered = driver.Paint(dlg.flat);
    EXPECT_EQ(frame(hovered), (std::vector<Colour>(4, yellow)));
    std::vector<int> widths;
    for (auto& l : Ops(DrawOp::Line, hovered))
        widths.push_back(l.pen.width);
    EXPECT_EQ(widths, (std::vector<int>{3, 3, 2, 2}));
    EXPECT_TRUE(Ops(DrawOp::FocusRect, hovered).empty());
    driver.MouseLeave(dlg.flat);
    EXPECT_FALSE(dlg.flat.IsHovering());
    EXPECT_TRUE(frame(driver.Paint(dlg.flat)).empty());
    // Focused and not hovered: the green frame and a focus rectangle.
    driver.Focus(dlg.flat);
    auto focused = driver.Paint(dlg.flat);
    EXPECT_EQ(frame(focused), (std::vector<Colour>(4, green)));
    ASSERT_EQ(Ops(DrawOp::FocusRect, focused).size(), 1u);
    // Focused and hovered: the hover frame wins, no focus rectangle.
    driver.MouseMove(dlg.flat, {5, 5});
    // The focus set above has not moved, so this paint sees both states at once.
    auto both = driver.Paint(dlg.flat);
    EXPECT_EQ(frame(both), (std::vector<Colour>(4, yellow)));
    EXPECT_TRUE(Ops(DrawOp::FocusRect, both).empty());
}

TEST_F(SharedControlsTest, FlatButtonTextAndGradient) {
    // 60 x 20 dialog units = 90 x 33 pixels; shrunk by the edge: (2, 2, 88, 31).
    auto normal = driver.Paint(dlg.flat);
    auto text = Ops(DrawOp::Text, normal);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, L"Detect");
    EXPECT_EQ(text[0].underline, 0); // the ampersand underlines the D
    EXPECT_FALSE(text[0].disabled);
    EXPECT_EQ(text[0].bkMode, TRANSPARENT);
    const Point centred = text[0].from;
    auto pressed = Ops(DrawOp::Text, driver.Paint(dlg.flat, ODS_SELECTED));
    EXPECT_EQ(pressed[0].from, (Point{centred.x + 1, centred.y + 1}));
    // The gradient checked below comes from the first paint, made before the button was disabled.
    dlg.flat.EnableWindow(false);
    EXPECT_TRUE(Ops(DrawOp::Text, driver.Paint(dlg.flat))[0].disabled);
    // Gradient rows: one per y from the top to h + 2, the lowest with brush 63.
    auto rows = Ops(DrawOp::Rectangle, normal);
    rows.erase(rows.begin()); // the border
    // The inner height is 31 - 2 = 29, and rows are drawn from y = 2 to y = 31 with both ends
    // included, which makes 30.
    ASSERT_EQ(rows.size(), std::size_t(29 + 2 - 2 + 1));
    EXPECT_EQ(rows.front().rect, (Rect{2, 2, 88, 3}));
    const int i = 63; // not hovering, not pressed: 255 - i / 3, blue 255 - i / 5
    // The divisions are whole-number ones: red and green are 255 - 21 = 234, blue is 255 - 12 =
    // 243.
    EXPECT_EQ(rows.back().brush.colour, RGB(255 - i / 3, 255 - i / 3, 255 - i / 5));
}

TEST_F(SharedControlsTest, FlatButtonTextWiderThanItselfTakesTwoCentredLines) {
    dlg.flat.SetWindowText(L"Automatic Update"); // wider than the 86 pixels inside the edge
    dlg.flat.EnableWindow(false);
    auto text = Ops(DrawOp::Text, driver.Paint(dlg.flat));
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, L"Automatic");
    EXPECT_EQ(text[1].text, L"Update");
    const int middle = (2 + 88) / 2;
    for (const DrawOp& line : text) {
        EXPECT_TRUE(line.disabled);
        // A line's middle is its left edge plus half its width, compared with (2 + 88) / 2 = 45.
        // The pixel of slack takes up what halving an odd width cuts off.
        EXPECT_NEAR(line.from.x + line.rect.Width() / 2, middle, 1) << ax::WideToUtf8(line.text);
    }
    EXPECT_GT(text[1].from.y, text[0].from.y);
    // Measured from the top of the first line to the bottom of the second, against 33 / 2 = 16
    // after cutting, hence the same slack.
    EXPECT_NEAR((text[0].from.y + text[1].rect.bottom) / 2, (2 + 31) / 2, 1); // the pair is centred
}

TEST_F(SharedControlsTest, FlatButtonGradientEdgeHeights) {
    // The using-declaration makes FillGradient public in this local type, so the test can hand it
    // rectangles directly, without a window or a paint.
    struct Probe : CXPButton {
        using CXPButton::FillGradient;
    } probe;
    headless::RecordingDC dc;
    // A height of 0 is where a gradient that divides by its height would fail, so it has to be
    // caught before any row is worked out.
    probe.FillGradient(dc, {2, 2, 50, 2}); // shrunk height 0: nothing, no failure
    EXPECT_TRUE(dc.ops.empty());
    probe.FillGradient(dc, {2, 2, 50, 28}); // height 26: the lowest rows use brush 63
    ASSERT_FALSE(dc.ops.empty());
    const int i = 63;
    EXPECT_EQ(dc.ops.back().rect.top, 28);
    EXPECT_EQ(dc.ops.back().brush.colour, RGB(255 - i / 3, 255 - i / 3, 255 - i / 5));
    // The last row is y = 28, so the third from the end is y = 26, the height itself; from there
    // down the brush no longer changes.
    EXPECT_EQ(dc.ops[dc.ops.size() - 3].brush.colour, dc.ops.back().brush.colour); // row 26 is already 63
}

TEST_F(SharedControlsTest, FramedEditKeepsItsFlatBorder) {
    auto border = [&] { return Ops(DrawOp::Line, driver.Paint(dlg.edit)).size(); };
    const auto plain = border();
    EXPECT_EQ(plain, 4u);
    driver.MouseMove(dlg.edit, {3, 3});
    EXPECT_TRUE(dlg.edit.IsHovering());
    // Unlike the button, the edit notices the mouse but draws no extra lines for it. Only the
    // number of lines is compared here, not their colours.
    EXPECT_EQ(border(), plain);
    driver.MouseLeave(dlg.edit);
    EXPECT_FALSE(dlg.edit.IsHovering());
    EXPECT_EQ(dlg.edit.GetBrush().colour, RGB(187, 200, 143));
}

TEST_F(SharedControlsTest, DropListAddsPathsNewestOnTopWithoutDuplicates) {
    // The process id in the name keeps test runs that go on side by side out of each other's
    // folder.
    const fs::path root = fs::temp_directory_path() / ("drop-" + std::to_string(::getpid()));
    fs::create_directories(root / "folder");
    std::ofstream(root / "a.txt") << "a";
    std::ofstream(root / "b.txt") << "b";
    fs::create_symlink(root / "b.txt", root / "link-to-b");
    const std::wstring folder = ax::FromPath(root / "folder"), a = ax::FromPath(root / "a.txt"),
                       b = ax::FromPath(root / "b.txt");
    // The paths are taken in the order given and each goes in at row 0, so b, the last, ends on
    // top and the folder at the bottom.
    driver.DropFiles(dlg.list, {folder, a, b});
    ASSERT_EQ(dlg.list.GetItemCount(), 3);
    EXPECT_EQ(dlg.list.GetItemText(0, 0), b);
    EXPECT_EQ(dlg.list.GetItemText(2, 0), folder);
    // Already there (in other letter case, or through a link), missing: nothing added.
    std::wstring upper = a;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    // The link adds no row because it stands for its target, and b.txt is already listed.
    driver.DropFiles(dlg.list, {upper, ax::FromPath(root / "link-to-b"), ax::FromPath(root / "missing")});
    EXPECT_EQ(dlg.list.GetItemCount(), 3);
    // Two listed paths vanish from the disk before the next drop, so that drop has to work beside
    // rows whose files are gone. Only the top row is checked after it.
    fs::remove(root / "b.txt");
    fs::remove_all(root / "folder");
    std::ofstream(root / "c.txt") << "c";
    fs::create_symlink(root / "c.txt", root / "link-to-c");
    driver.DropFiles(dlg.list, {ax::FromPath(root / "link-to-c")});
    EXPECT_EQ(dlg.list.GetItemText(0, 0), ax::FromPath(root / "c.txt")); // the link's target
    fs::remove_all(root);
}

TEST_F(SharedControlsTest, DropListTipsShowTheCellText) {
    dlg.list.InsertItem(0, std::wstring(100, L'x'));
    dlg.list.SetItemText(0, 1, L"12 KB");
    const int row = dlg.list.GetRowHeight();
    ToolInfo info;
    // A point in the first row's second column: id = row * 1024 + column + 1.
    ASSERT_EQ(dlg.list.OnToolHitTest({130, row + 4 + 2}, info), 2);
    EXPECT_EQ(info.text, L"12 KB");
    EXPECT_EQ(info.rect.left, 120);
    ASSERT_EQ(dlg.list.OnToolHitTest({10, row + 4 + 2}, info), 1);
    // The cell holds 100 characters; its tip is cut to the first 79.
    EXPECT_EQ(info.text, std::wstring(79, L'x'));
    EXPECT_EQ(dlg.list.OnToolHitTest({10, row * 5}, info), -1); // below the last row
    // Ids start at 1, for row 0 and column 0, so 0 names no cell.
    EXPECT_EQ(dlg.list.GetToolTipText(0), L"");
}

TEST_F(SharedControlsTest, FolderDialogAnswers) {
    driver.AnswerNextFolderDialog({});
    CFolderDialog cancelled(L"Folder", L"/tmp", &dlg, 0x51);
    // 2 and 1 have the values of IDCANCEL and IDOK, but -1 is a third outcome: a caller has to
    // test for 1, not for anything other than 2.
    EXPECT_EQ(cancelled.DoModal(), 2);
    EXPECT_EQ(cancelled.GetFolderPath(), L"");
    driver.AnswerNextFolderDialog({true, L""});
    CFolderDialog virtualItem(L"Folder", nullptr, &dlg, 0x51);
    EXPECT_EQ(virtualItem.DoModal(), -1);
    driver.AnswerNextFolderDialog({true, L"/home/user/Logs"});
    CFolderDialog chosen(L"Folder", L"/no/such/folder", &dlg, 0x51);
    EXPECT_EQ(chosen.DoModal(), 1);
    EXPECT_EQ(chosen.GetFolderPath(), L"/home/user/Logs");
    const std::wstring tooLong(300, L'a');
    CFolderDialog longOne(L"Folder", tooLong.c_str(), &dlg, 0x51);
    longOne.DoModal();
    // Requests are logged in the order of the DoModal calls, the cancelled one included: 0 is
    // cancelled, 2 is chosen and 3 is longOne, which had no answer queued and whose result is not
    // looked at.
    const auto requests = driver.FolderDialogs();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].initialFolder, L"/tmp");
    EXPECT_EQ(requests[0].flags, 0x51u);
    EXPECT_EQ(requests[2].initialFolder, L"/no/such/folder"); // opens without a selection
    EXPECT_EQ(requests[3].initialFolder, L"");
}

TEST_F(SharedControlsTest, FileDialogNamesBeyondAscii) {
    // A u escape takes exactly four hex digits. An x escape would go on reading, and in the second
    // name it would swallow the a that follows.
    driver.AnswerNextFileDialog(std::vector<std::wstring>{L"/home/user/Pl\u00e4ne/Se\u00f1al"});
    FileDialog save(false, L"xml", {}, {}, &dlg);
    ASSERT_EQ(save.DoModal(), IDOK);
    // The name typed has no extension, so the default one is added, and the getters below answer
    // from the completed name.
    EXPECT_EQ(save.GetPathName(), L"/home/user/Pl\u00e4ne/Se\u00f1al.xml");
    EXPECT_EQ(save.GetFileName(), L"Se\u00f1al.xml");
    EXPECT_EQ(save.GetFileExt(), L"xml");
    EXPECT_EQ(save.GetFolderPath(), L"/home/user/Pl\u00e4ne");
}

TEST_F(SharedControlsTest, ANameSavedWithoutAnExtensionGetsTheOneItsFilterLooksFor) {
    // The extension comes from the pattern of the chosen filter entry, not from its label. "Save"
    // with *.XML shows it: info becomes info.XML, where the default's first three characters would
    // give info.Sav. The blank after *.QSX is dropped. When the pattern is *.* the default steps
    // in, cut to three characters, so "QSX File" gives myset.QSX.
    struct Case {
        bool open;
        const wchar_t *defaultExt, *filter;
        int filterIndex;
        const wchar_t *typed, *saved;
    } cases[] = {
        {false, L"QSX File", L"Taliska Family(*.QSX)|*.QSX |MORVEN Family(*.QSX)|*.QSX ||", 2, L"/d/myset",
         L"/d/myset.QSX"},
        {false, L"Save", L"XML file(*. XML)|*.XML||", 1, L"/d/info", L"/d/info.XML"},
        {false, L"All File", L"All File(*.exe)|*.exe||", 1, L"/d/Setup", L"/d/Setup.exe"},
        {false, L"txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", 1, L"/d/notes", L"/d/notes.txt"},
        // No extension in the entry's pattern: the first three characters of the default one.
        {false, L"txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", 2, L"/d/notes", L"/d/notes.txt"},
        {false, L"QSX File", L"All Files(*.*)|*.*||", 1, L"/d/myset", L"/d/myset.QSX"},
        {false, L"xml", L"", 1, L"/d/plan", L"/d/plan.xml"},
        // A name with an extension, a dialog without a default extension, an open dialog: as typed.
        {false, L"QSX File", L"QSX File(*.QSX)|*.QSX||", 1, L"/d/my.set", L"/d/my.set"},
        {false, L"", L"PDF Files(*.pdf)|*.pdf||", 1, L"/d/report", L"/d/report"},
        {true, L"QSX File", L"QSX File(*.QSX)|*.QSX||", 1, L"/d/myset", L"/d/myset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.filter)) + " " + std::to_string(c.filterIndex));
        // The index counts the filter's entries from 1 and stands for the entry the user picked,
        // which decides the extension.
        driver.AnswerNextFileDialog(std::vector<std::wstring>{c.typed}, c.filterIndex);
        FileDialog dialog(c.open, c.defaultExt, {}, c.filter, &dlg);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), c.saved);
    }
}

TEST_F(SharedControlsTest, ASaveAsksBeforeItReplacesAFileUnderTheNameItReallyWrites) {
    TempFolder folder;
    const std::wstring d = ax::FromPath(folder.path());
    for (const char* name :
         {"myset.QSX", "nota.txt", "info.XML", "Setup.exe", "plain", "report.csv", "report.pdf"})
        std::ofstream(folder.path() / name) << "earlier";
    // Each row names at most one file, and the loop reads only the front of the list. An empty
    // list expects no question at all: plain exists, but the save would write plain.QSX, which
    // does not.
    struct Case {
        const wchar_t *defaultExt, *filter;
        int filterIndex;
        const wchar_t* typed;
        std::vector<std::wstring> asked; // the files named in the questions, in turn
    } cases[] = {
        {L"QSX File",
         L"Taliska Family(*.QSX)|*.QSX |MORVEN Family(*.QSX)|*.QSX ||",
         2,
         L"myset",
         {L"myset.QSX"}},
        {L"txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", 1, L"nota", {L"nota.txt"}},
        {L"Save", L"XML file(*. XML)|*.XML||", 1, L"info", {L"info.XML"}},
        {L"All File", L"All File(*.exe)|*.exe||", 1, L"Setup", {L"Setup.exe"}},
        // The whole name typed, and a dialog that adds nothing: the name as typed.
        {L"txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", 1, L"nota.txt", {L"nota.txt"}},
        {L"", L"All Files(*.*)|*.*||", 1, L"plain", {L"plain"}},
        // A name that exists only without the extension the save gives it asks nothing.
        {L"QSX File", L"QSX File(*.QSX)|*.QSX||", 1, L"plain", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.typed)));
        // The driver's logs keep what earlier rows left in them, so each row counts from where it
        // started.
        const std::size_t boxesBefore = driver.Boxes().size(), requestsBefore = driver.FileDialogs().size();
        // No to each question brings the dialog back; then the same name again, and Yes.
        driver.AnswerNextFileDialog(std::vector<std::wstring>{d + L"/" + c.typed}, c.filterIndex);
        // File dialogs and boxes have separate queues, each taken in turn. For myset the run is:
        // myset chosen, No to myset.QSX, myset chosen again, Yes. The second pair is queued only
        // where a question is expected, so no answer is left over for the next row.
        if (!c.asked.empty()) {
            driver.AnswerNextBox(IDNO);
            driver.AnswerNextFileDialog(std::vector<std::wstring>{d + L"/" + c.typed}, c.filterIndex);
            driver.AnswerNextBox(IDYES);
        }
        FileDialog dialog(false, c.defaultExt, {}, c.filter, &dlg);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const auto boxes = driver.Boxes();
        // One box for each time the name was chosen: the No is not remembered, and the same name
        // is asked about again.
        ASSERT_EQ(boxes.size() - boxesBefore, c.asked.empty() ? 0u : 2u);
        for (std::size_t i = boxesBefore; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.asked.front() + L" already exists.\nDo you want to replace it?");
            // The mask leaves only the kind of buttons, so an icon or other flag in the box does
            // not matter here.
            EXPECT_EQ(boxes[i].flags & MB_TYPEMASK, unsigned(MB_YESNO));
        }
        const auto requests = driver.FileDialogs();
        ASSERT_EQ(requests.size() - requestsBefore, c.asked.empty() ? 1u : 2u);
        if (!c.asked.empty()) {
            // Back where it was: the folder, the name as typed, the filter entry chosen.
            EXPECT_EQ(requests.back().initialFolder, d);
            EXPECT_EQ(requests.back().fileName, c.typed);
            EXPECT_EQ(dialog.GetFilterIndex(), c.filterIndex);
        }
    }

    // A caller that gives the files their own extensions has each file it writes asked about.
    driver.AnswerNextFileDialog(std::vector<std::wstring>{d + L"/report.pdf"});
    driver.AnswerNextBox(IDYES);
    driver.AnswerNextBox(IDNO);
    const std::size_t boxesBefore = driver.Boxes().size();
    FileDialog reports(false, L"", {}, L"All Files(*.*)|*.*||", &dlg);
    // Cutting four characters takes off ".pdf", so this callback counts on a three-letter
    // extension. Of the three names it returns, report.xml is not on the disk and would raise no
    // question.
    reports.SetWrittenFiles([&](const std::wstring& chosen) {
        const std::wstring base = chosen.substr(0, chosen.size() - 4);
        return std::vector<std::wstring>{base + L".csv", base + L".pdf", base + L".xml"};
    });
    // One No is enough to refuse the whole save, even after the Yes to report.csv. No second file
    // answer is queued, so the dialog ends as cancelled.
    EXPECT_EQ(reports.DoModal(), IDCANCEL);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size() - boxesBefore, 2u);
    EXPECT_EQ(boxes[boxesBefore].text, L"report.csv already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes[boxesBefore + 1].text, L"report.pdf already exists.\nDo you want to replace it?");

    // A save that makes another name of the one chosen (a shorter one) writes only what is agreed: the name
    // the dialog asked about, a name no file has, or a file the user says to replace.
    driver.AnswerNextFileDialog(std::vector<std::wstring>{d + L"/report.pdf"});
    driver.AnswerNextBox(IDYES);
    FileDialog shortened(false, L"", {}, L"All Files(*.*)|*.*||", &dlg);
    ASSERT_EQ(shortened.DoModal(), IDOK);
    // Taken after DoModal, so the box about report.pdf is already counted and the two calls below
    // must add none.
    const std::size_t asked = driver.Boxes().size();
    EXPECT_TRUE(shortened.AgreedToWrite(d + L"/report.pdf"));
    EXPECT_TRUE(shortened.AgreedToWrite(d + L"/rep.none"));
    EXPECT_EQ(driver.Boxes().size(), asked);
    driver.AnswerNextBox(IDNO);
    // The Yes given to report.pdf covers that name alone; report.csv exists and needs its own
    // answer. The refusal does not stick either: the next call asks again and takes the Yes.
    EXPECT_FALSE(shortened.AgreedToWrite(d + L"/report.csv"));
    driver.AnswerNextBox(IDYES);
    EXPECT_TRUE(shortened.AgreedToWrite(d + L"/report.csv"));
    ASSERT_EQ(driver.Boxes().size(), asked + 2);
    EXPECT_EQ(driver.Boxes().back().text, L"report.csv already exists.\nDo you want to replace it?");

    // An open dialog asks nothing.
    driver.AnswerNextFileDialog(std::vector<std::wstring>{d + L"/nota.txt"});
    FileDialog open(true, L"txt", {}, L"Text Files (*.txt)|*.txt||", &dlg);
    EXPECT_EQ(open.DoModal(), IDOK);
    // nota.txt exists, so a save under that name would have raised the count.
    EXPECT_EQ(driver.Boxes().size(), asked + 2);
}

} // namespace
