// The CSV viewer: how a line splits into fields, and the viewer's grid, prompts and log over real files.
#include "ToolFixture.h"

#include "tools/CsvViewer.h"
#include "ui/Controls.h"

namespace {

// These ids must match the viewer's dialog: the tests reach its buttons and its grid by number
// alone.
constexpr int kOpen = 1, kExit = 2, kGrid = 1034;

// The table pins exact results, irregular ones included: a closing separator adds no field to
// "a;b;" but an empty one to "x;bc;". A rewrite of SplitLine that evens these out fails here.
// Quotes do not protect a separator: "a;b" in quotes still splits in two, and the quote marks stay
// in the fields.
TEST(CsvSplit, SeparatorsStandForEmptyFieldsAndFieldsAreTrimmed) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;;b", {"a", "", "b"}},
        {"a;;;;b", {"a", "", "", "", "b"}},
        {";a", {"", "a"}},
        {";;;", {"", "", "", ""}},
        {"a;b;", {"a", "b"}},
        {"x;bc;", {"x", "bc", ""}},
        {"a;b;;", {"a", "b", ";"}},
        {"a;b;;;", {"a", "b", "", ""}},
        {"  a ; b ", {"a", "b"}},
        {"", {""}},
        {"\"a;b\";c", {"\"a", "b\"", "c"}},
    };
    for (const Case& c : cases) {
        // Puts the line being split into the failure message, since the cases share one
        // expectation.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CCSVEditor::SplitLine(c.line, ';'), c.fields);
    }
    // With the semicolon as separator a comma-separated line stays whole.
    EXPECT_EQ(CCSVEditor::SplitLine("a,b,c", ';'), std::vector<std::string>{"a,b,c"});
}

TEST(CsvSplit, ALineKeepsItsFirst2000Fields) {
    // The line holds 2500 fields, f0 and then 1 to 2499, so each field's number is its index. The
    // last one kept is "1999", the 2000th, which shows that the surplus is dropped from the end.
    std::string line = "f0";
    for (int i = 1; i < 2500; ++i)
        line += "," + std::to_string(i);
    const std::vector<std::string> fields = CCSVEditor::SplitLine(line, ',');
    ASSERT_EQ(fields.size(), CCSVEditor::kMaxFields);
    EXPECT_EQ(fields.back(), "1999");
    // A line of separators alone meets the same limit, so empty fields count towards it too.
    EXPECT_EQ(CCSVEditor::SplitLine(std::string(100000, ','), ',').size(), CCSVEditor::kMaxFields);
}

// Runs the viewer modally for the length of a test. `run` is the future of that modal run, and it
// becomes invalid once a test has called get() on it.
class CsvViewerTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        run = drv.StartModal(viewer);
    }
    void TearDown() override {
        // A test that closed the viewer and called run.get() itself leaves the future invalid and
        // skips this. Otherwise Exit is pressed first, because get() would wait for as long as the
        // viewer stays open.
        if (run.valid()) {
            if (!viewer.IsEnded()) drv.Click(viewer.GetDlgItem(kExit));
            run.get();
        }
        ToolTest::TearDown();
    }
    // The answer is queued before the click, because the click is what brings up the file dialog
    // that takes it. The tests read the grid straight after this returns.
    void Open(const std::wstring& path) {
        drv.AnswerNextFileDialog(std::vector<std::wstring>{path});
        drv.Click(viewer.GetDlgItem(kOpen));
    }
    ui::ListCtrl Grid() { return viewer.Item<ui::ListCtrl>(kGrid); }
    // Trailing empty cells are cut so that expected rows can be written without padding to the
    // grid's width. A row with empty last fields therefore compares equal to a shorter one; empty
    // cells in the middle stay.
    std::vector<std::wstring> Row(int row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < Grid().GetColumnCount(); ++column)
            cells.push_back(Grid().GetItemText(row, column));
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        return cells;
    }

    CCSVEditor viewer;
    std::future<int> run;
};

// The grid starts with ten columns. "a,b,c,d,e" is the first line with more than three fields and
// adds five, making fifteen; the fourteen-field line after it adds none.
TEST_F(CsvViewerTest, TheFirstLineWithMoreThanThreeFieldsAddsItsColumnsInFront) {
    EXPECT_EQ(viewer.GetWindowText(), L"Korvan - " + Text(238));
    EXPECT_EQ(Grid().GetColumnCount(), 10);
    std::string wide = "w0";
    for (int i = 1; i < 14; ++i)
        wide += ",w" + std::to_string(i);
    // One file covers several cases: an upper-case extension, CR LF and LF line ends mixed, and a
    // last line whose lone E9 bytes are not valid UTF-8 and must be read in the code page.
    Open(ax::FromPath(Write("plan.CSV", "Channel,Level\r\n21,,48.5\r\na,b,c,d,e\n" + wide + "\n\xe9t\xe9\n")));
    EXPECT_EQ(Grid().GetColumnCount(), 15);
    ASSERT_EQ(Grid().GetItemCount(), 5);
    // The rows written before the columns were added keep their first cell; the others moved with their
    // columns.
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"Channel", L"", L"", L"", L"", L"Level"}));
    // Five columns were added but the cells moved by four, as the first cell stayed in place:
    // "48.5" went from column 2 to column 6, and "Level" above from 1 to 5.
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{L"21", L"", L"", L"", L"", L"", L"48.5"}));
    EXPECT_EQ(Row(2), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
    // Fourteen fields in fifteen columns.
    EXPECT_EQ(Row(3).size(), 14u);
    EXPECT_EQ(Row(4), std::vector<std::wstring>{L"\u00e9t\u00e9"});
    const std::string log = Log();
    for (const char* line : {"CSV Viewer started", "CSV Viewer file selected", "CSV file successfully opened",
                             "CSV file loading finished"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // A second file rebuilds the columns from its own lines; a line wider than the grid loses its last cells.
    Open(ax::FromPath(Write("second.csv", "1,2,3,4\n" + wide + ",w14,w15,w16\n")));
    // Ten columns plus the four of "1,2,3,4". The second line has seventeen fields, so w14, w15
    // and w16 find no column and w13 is its last cell.
    EXPECT_EQ(Grid().GetColumnCount(), 14);
    ASSERT_EQ(Grid().GetItemCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"1", L"2", L"3", L"4"}));
    EXPECT_EQ(Row(1).size(), 14u);
    EXPECT_EQ(Row(1).back(), L"w13");
    EXPECT_TRUE(drv.Boxes().empty());
}

TEST_F(CsvViewerTest, AFileInUtf8ShowsItsCharacters) {
    // The literal is broken before "ez" because a hexadecimal escape takes every hex digit that
    // follows, and the "e" would become part of \xb1.
    Open(ax::FromPath(Write("names.csv", "Jos\xc3\xa9,N\xc3\xba\xc3\xb1" "ez\n")));
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"Jos\u00e9", L"N\u00fa\u00f1ez"}));
}

TEST_F(CsvViewerTest, ANameNotEndingInCsvOrAnUnreadableFileKeepsTheRows) {
    Open(ax::FromPath(Write("a.csv", "1,2,3,4,5\n")));
    ASSERT_EQ(Grid().GetItemCount(), 1);
    Open(ax::FromPath(Write("notes.txt", "x,y\n")));
    ASSERT_EQ(drv.Boxes().size(), 1u);
    EXPECT_EQ(drv.Boxes()[0].text, Text(544));
    EXPECT_EQ(drv.Boxes()[0].caption, Text(99));
    // The five-field file had widened the grid to fifteen columns. The refused name leaves the row
    // but the columns are back at ten.
    EXPECT_EQ(Grid().GetColumnCount(), 10);
    EXPECT_EQ(Grid().GetItemCount(), 1);

    const std::filesystem::path locked = Write("locked.csv", "p,q\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (!std::ifstream(locked)) { // (root reads it anyway)
        Open(ax::FromPath(locked));
        // Boxes() still holds the one from notes.txt, so the new box is the second.
        ASSERT_EQ(drv.Boxes().size(), 2u);
        EXPECT_EQ(drv.Boxes()[1].caption, Text(99));
        EXPECT_EQ(Grid().GetItemCount(), 1);
    }

    // An empty file counts as opened, unlike the two refused ones: it clears the rows.
    Open(ax::FromPath(Write("empty.csv", "")));
    EXPECT_EQ(Grid().GetItemCount(), 0);
    const std::string log = Log();
    EXPECT_NE(log.rfind("CSV file successfully opened"), std::string::npos);

    // Cancelling the file dialog changes nothing; Escape does not close the viewer, Exit does.
    drv.AnswerNextFileDialog(std::nullopt);
    drv.Click(viewer.GetDlgItem(kOpen));
    drv.PressKey(viewer, ui::VK_ESCAPE);
    EXPECT_FALSE(viewer.IsEnded());
    drv.Click(viewer.GetDlgItem(kExit));
    // Waits for the modal run to end before the log is read, and leaves the future invalid so that
    // TearDown does not press Exit again.
    run.get();
    EXPECT_NE(Log().find("CSV Viewer closed"), std::string::npos);
}

TEST_F(CsvViewerTest, ATenMegabyteFileShowsEveryLine) {
    std::string bytes;
    int lines = 0;
    // Lines are numbered from 0, so the last one carries lines - 1. Checking that row as well as
    // the count shows that the end of the file arrived in its place.
    while (bytes.size() < 10'000'000) {
        bytes += std::to_string(lines) + ",474.000,DVB-T,52.3,31.5,2.1E-05,OK,Lock\r\n";
        ++lines;
    }
    Open(ax::FromPath(Write("big.csv", bytes)));
    ASSERT_EQ(Grid().GetItemCount(), lines);
    // Ten columns plus the eight fields of the first line.
    EXPECT_EQ(Grid().GetColumnCount(), 18);
    EXPECT_EQ(Row(lines - 1), (std::vector<std::wstring>{std::to_wstring(lines - 1), L"474.000", L"DVB-T", L"52.3",
                                                         L"31.5", L"2.1E-05", L"OK", L"Lock"}));
}

} // namespace
