// The generic report view and page, driven headless as the user would: files, sets, the preview grid, the
// measurement lists and "Generate report".
#include <thread>

#include "reports/ReportsTestEnv.h"
#include "reports/generic/GenericReportView.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/Controls.h"

using namespace ax;
using namespace ax::ui;
using P = CDataLoggerParser;

namespace {

struct Page : ReportsTestEnv {
    Page() {
        WriteFile(L"run.dl", ReportDlFile().Bytes());
        std::filesystem::copy_file(ReportFixtures() / "report.xml", ToPath(Temp()) / "report.xml");
    }
    ~Page() override {
        if (view && view->IsValid()) driver_.Close(*view);
        if (run.valid()) run.get();
    }
    CQZToolRepDlg& Open(const std::wstring& files) {
        view = std::make_unique<CGenericReportView>(nullptr, files, Temp());
        run = driver_.StartModal(*view);
        EXPECT_NE(view->Page(), nullptr);
        return *view->Page();
    }
    Window Control(int id) { return view->Page()->GetDlgItem(id); }
    ComboBox List(int id) { return view->Page()->Item<ComboBox>(id); }
    ListCtrl Grid() { return view->Page()->Item<ListCtrl>(CQZToolRepDlg::kGrid); }
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> cells;
        for (int row = 0; row < Grid().GetItemCount(); ++row)
            cells.push_back(Grid().GetItemText(row, column));
        return cells;
    }
    // Presses "Generate report", answers the save dialog with `path` and, when the outputs ask for it, the
    // certificate information dialog with "Done"; returns the outcome box's text.
    std::wstring Generate(const std::wstring& path, bool asksInfo) {
        const size_t boxes = MessageBoxes().size();
        driver_.AnswerNextFileDialog(std::vector<std::wstring>{path});
        std::thread press([this] { driver_.Click(Control(CQZToolRepDlg::kGenerate)); });
        if (asksInfo) {
            EXPECT_TRUE(driver_.WaitFor([this] {
                return driver_.FindDialog(CReportInfoDlg::kTemplate).IsWindowVisible() && driver_.Backend().LoopRunning();
            }));
            driver_.Click(driver_.FindDialog(CReportInfoDlg::kTemplate).GetDlgItem(IDOK));
        }
        press.join();
        const auto all = MessageBoxes();
        return all.size() > boxes ? all.back().text : L"<no box>";
    }

    std::unique_ptr<CGenericReportView> view;
    std::future<int> run;
};

TEST_F(Page, OpensOnTheFirstFileWithGridListsAndDetails) {
    CQZToolRepDlg& page = Open(L"run.dl;report.xml;");
    EXPECT_EQ(view->GetWindowText(), Text(500));
    EXPECT_EQ(List(CQZToolRepDlg::kFiles).GetCount(), 2);
    EXPECT_EQ(page.CurrentFile(), L"run.dl");
    EXPECT_FALSE(Control(CQZToolRepDlg::kSets).IsWindowEnabled());
    EXPECT_EQ(page.GetDlgItemText(CQZToolRepDlg::kTestType), Text(52));
    EXPECT_EQ(page.GetDlgItemText(CQZToolRepDlg::kSerial), L"S/N : SN0001");
    EXPECT_EQ(page.GetDlgItemText(CQZToolRepDlg::kDate), L"Date : 14 December 2026 9:5");
    EXPECT_EQ(page.Item<Button>(CQZToolRepDlg::kCsv).GetCheck(), 1);
    EXPECT_EQ(page.Item<Button>(CQZToolRepDlg::kAll).GetCheck(), 1);
    EXPECT_EQ(page.Item<Button>(CQZToolRepDlg::kBlock).GetCheck(), 1);
    // The grid's green and the grey brush of the two output choices.
    EXPECT_EQ(Grid().GetCtlBkColor(), RGB(0, 255, 100));
    EXPECT_EQ(Control(CQZToolRepDlg::kAll).GetCtlBkColor(), RGB(229, 229, 229));
    EXPECT_EQ(Control(CQZToolRepDlg::kShown).GetCtlBkColor(), RGB(229, 229, 229));

    ASSERT_TRUE(Grid());
    EXPECT_EQ(Grid().GetColumnCount(), 4);
    EXPECT_EQ(Grid().GetColumnText(0), Text(250));
    EXPECT_EQ(Grid().GetColumnText(1), L"C21");
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"Roof", L"Hall"}));
    // Each channel's list offers its measurements; the column shows the first, with its unit.
    ComboBox c21 = List(CQZToolRepDlg::kFirstChannelList);
    ASSERT_EQ(c21.GetCount(), 3);
    EXPECT_EQ(c21.GetLBText(0), L"LEVEL");
    EXPECT_EQ(c21.GetLBText(1), L"C/N");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"45.2 dB\u00B5V", L"50.0 dBm"}));
    EXPECT_EQ(List(CQZToolRepDlg::kFirstChannelList + 2).GetCount(), 0); // X9 carries nothing
    // 8 rows at least, plus two.
    EXPECT_EQ(Grid().GetWindowRect().Height(), 10 * CQZToolRepDlg::RowHeight());
}

TEST_F(Page, BlockChoosesTheMeasurementOnEveryChannelThatCarriesIt) {
    Open(L"run.dl;");
    driver_.Select(List(CQZToolRepDlg::kFirstChannelList), 2); // MER on C21
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"!!", L"25.5 dB"}));
    EXPECT_EQ(List(CQZToolRepDlg::kFirstChannelList + 1).GetLBText(
                  List(CQZToolRepDlg::kFirstChannelList + 1).GetCurSel()),
              L"LEVEL"); // E5 has no MER and keeps its own
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"<-0.2 dB\u00B5V", L"61.0 dBm"}));

    driver_.Check(Control(CQZToolRepDlg::kBlock), false);
    driver_.Select(List(CQZToolRepDlg::kFirstChannelList), 1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"30.1 dB", L"28.0 dB"}));
}

TEST_F(Page, GeneratesCsvPdfAndXmlFromTheChosenFile) {
    CQZToolRepDlg& page = Open(L"run.dl;");
    driver_.Run([&] {
        page.GetDlgItem(CQZToolRepDlg::kXml).EnableWindow(true);
        page.GetDlgItem(CQZToolRepDlg::kXml).ShowWindow(SW_SHOW);
    });
    for (int id : {CQZToolRepDlg::kPdf, CQZToolRepDlg::kXml})
        driver_.Check(Control(id), true);
    driver_.Click(Control(CQZToolRepDlg::kShown));
    // A capitalised ".PDF" is cut off too; each output gets its own extension.
    EXPECT_EQ(Generate(Out(L"report.PDF"), true), Text(337));
    EXPECT_EQ(WithoutStamp(ReadFile(Out(L"report.csv"))), FixtureText("binary_shown.csv"));
    EXPECT_EQ(Utf16File(Out(L"report.xml")), FixtureText("binary.xml"));
    EXPECT_EQ(Run("pdfinfo '" + ToPath(Out(L"report.pdf")).string() + "' >/dev/null 2>&1"), 0);
}

TEST_F(Page, OutcomeBoxReportsAnyFailedOutput) {
    Open(L"run.dl;");
    driver_.Check(Control(CQZToolRepDlg::kPdf), true);
    // The CSV cannot be written (a folder stands in its place); the PDF after it can.
    std::filesystem::create_directories(ToPath(Out(L"out.csv")));
    EXPECT_EQ(Generate(Out(L"out"), true), Text(339));
    EXPECT_TRUE(std::filesystem::exists(ToPath(Out(L"out.pdf"))));
    // Only CSV: no certificate information is asked.
    driver_.Check(Control(CQZToolRepDlg::kPdf), false);
    EXPECT_EQ(Generate(Out(L"only"), false), Text(337));
    // Nothing to write.
    driver_.Check(Control(CQZToolRepDlg::kCsv), false);
    driver_.Click(Control(CQZToolRepDlg::kGenerate));
    EXPECT_EQ(MessageBoxes().back().text, Text(338));
}

TEST_F(Page, XmlFileOffersItsSetsAndReadsTheChosenOne) {
    // A set whose band has no short code keeps its whole band as the suffix; its name still reads right.
    WriteFile(L"bands.xml", ReadFile(FromPath(ReportFixtures() / "report.xml")));
    std::string bands = ReadFile(Out(L"bands.xml"));
    bands.replace(bands.find("<CHANNEL-SET name=\"Roof\" band=\"TERRESTRIAL\"/>"), 46,
                  "<CHANNEL-SET name=\"Roof\" band=\"CABLE-B\"/>\n\t\t<CHANNEL-SET name=\"Dish\" band=\"SATELLITE\"/>");
    WriteFile(L"bands.xml", bands);
    CQZToolRepDlg& page = Open(L"run.dl;bands.xml;");
    driver_.Select(Control(CQZToolRepDlg::kFiles), 1);
    ComboBox sets = List(CQZToolRepDlg::kSets);
    EXPECT_TRUE(sets.IsWindowEnabled());
    ASSERT_EQ(sets.GetCount(), 2);
    EXPECT_EQ(sets.GetLBText(0), L"RoofCABLE-B");
    EXPECT_EQ(sets.GetLBText(1), L"Dish(SAT)");
    EXPECT_EQ(page.Report().HeaderText, L"Roof");
    EXPECT_EQ(page.Report().ChannelCount, 3);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"Roof", L"2nd point"}));
    EXPECT_EQ(page.GetDlgItemText(CQZToolRepDlg::kSerial), L"S/N : SN0001"); // kept from the binary file

    driver_.Select(sets, 1);
    EXPECT_EQ(page.Report().HeaderText, L"Dish");
    EXPECT_EQ(page.Report().TestPointCount, 0);
    EXPECT_FALSE(Grid());
}

// A report always carries the name of the file whose data it holds: a missing file leaves the loaded one
// chosen, and an XML file without a set empties the page.
TEST_F(Page, MissingFilesAreReportedAndTheGridStays) {
    Open(L"run.dl;gone.dl;");
    driver_.Select(Control(CQZToolRepDlg::kFiles), 1);
    EXPECT_EQ(MessageBoxes().back().text, L"gone.dl: " + Text(91));
    EXPECT_EQ(view->Page()->CurrentFile(), L"run.dl");
    EXPECT_EQ(List(CQZToolRepDlg::kFiles).GetCurSel(), 0);
    EXPECT_EQ(view->Page()->Report().ChannelCount, 3);
    EXPECT_TRUE(Grid());
}

TEST_F(Page, XmlFileWithoutASetLeavesNothingOfTheFileBefore) {
    WriteFile(L"noset.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n</DATALOGGER>\n");
    CQZToolRepDlg& page = Open(L"run.dl;noset.xml;");
    driver_.Select(Control(CQZToolRepDlg::kFiles), 1);
    EXPECT_EQ(page.CurrentFile(), L"noset.xml");
    EXPECT_EQ(List(CQZToolRepDlg::kSets).GetCount(), 0);
    EXPECT_EQ(page.Report().ChannelCount, 0);
    EXPECT_FALSE(Grid());
    EXPECT_EQ(Generate(Out(L"noset"), false), Text(337));
    const std::string csv = ReadFile(Out(L"noset.csv"));
    EXPECT_NE(csv.find("noset.xml"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("C21"), std::string::npos) << csv;
}

TEST_F(Page, EscapeOnThePageClosesTheView) {
    Open(L"run.dl;");
    driver_.Focus(List(CQZToolRepDlg::kFiles));
    driver_.PressKey(*view, VK_ESCAPE);
    EXPECT_EQ(run.get(), IDCANCEL);
}

TEST_F(Page, EmptyFileListShowsItsBoxAndAnEmptyPage) {
    Open(L";run.dl;");
    EXPECT_EQ(MessageBoxes().front().text, Text(91));
    EXPECT_EQ(List(CQZToolRepDlg::kFiles).GetCount(), 0);
}

// A notch of the wheel scrolls the page by three of the grid's rows, so that on a long file every row passes
// through the view; smaller turns (a touchpad's) add up, a row for each third of a notch.
TEST_F(Page, TheWheelScrollsThreeRowsANotch) {
    dltest::DlFile file = ReportDlFile();
    const std::vector<dltest::DlPoint> two = file.points;
    for (int copy = 0; copy < 60; ++copy)
        file.points.insert(file.points.end(), two.begin(), two.end());
    WriteFile(L"long.dl", file.Bytes());
    CQZToolRepDlg& page = Open(L"long.dl;");
    auto top = [&] {
        Rect r = Grid().GetWindowRect();
        page.ScreenToClient(r);
        return r.top;
    };
    const int first = top();
    // Each turn, and the rows scrolled after it: notches, then a touchpad's smaller turns.
    const std::pair<int, int> turns[] = {{-WHEEL_DELTA, 3}, {-2 * WHEEL_DELTA, 9},
                                         {WHEEL_DELTA, 6},  {-20, 6},
                                         {-20, 7},          {-60, 8},
                                         {-100, 11},        {30, 11},
                                         {30, 10}};
    for (const auto& [turn, rows] : turns) {
        page.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, turn));
        EXPECT_EQ(first - top(), rows * CQZToolRepDlg::RowHeight()) << turn;
    }
}

TEST(PageScrolling, StepsFollowTheRange) {
    struct Case {
        int range, line, page;
    } cases[] = {{150, 7, 15}, {60, 5, 6}, {40, 5, 5}, {1000, 50, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollLineStep(c.range), c.line) << c.range;
        EXPECT_EQ(ScrollPageStep(c.range), c.page) << c.range;
    }
}

} // namespace
