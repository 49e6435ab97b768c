// The installation report host, its report dialog and its branch and type panel, driven headless as the user
// would: files and sets, the panel's rows, the preview grid, and "Generate Report" for every report type with
// the outputs checked by pdfinfo, pdftotext, qpdf and xmllint.
#include <thread>

#include "datalogger/ReportLaunch.h"
#include "reports/InstallationFile.h"
#include "reports/ReportsTestEnv.h"
#include "reports/ict/InstallationReportLaunch.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ObservationDlg.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/Controls.h"

using namespace ax;
using namespace ax::ui;
using D = CTdt2006Dlg;

namespace {

struct Host : ReportsTestEnv {
    Host() {
        WriteFile(L"ter.dl", InstallationFile(7));
        WriteFile(L"sat.dl", InstallationFile(5));
        for (const char* name : {"two_sets.xml", "attenuation.xml"})
            std::filesystem::copy_file(std::filesystem::path(ARDELUX_FIXTURES) / "datalogger" / name,
                                       ToPath(Temp()) / name);
        const auto config = ToPath(g_strDataFolder.Get()) / "ConfigFiles";
        std::filesystem::create_directories(config);
        for (const char* name : {"ICT_Config.xml", "TDT_Config.xml"})
            std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "ConfigFiles" / name, config / name);
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "Client.xml",
                                   ToPath(g_strDataFolder.Get()) / "Client.xml");
    }
    ~Host() override {
        if (host && host->IsValid()) driver_.Close(*host);
        if (run.valid()) run.get();
    }
    D& Open(int type, const std::wstring& files) {
        report = std::make_unique<D>(nullptr);
        report->ReportType = type;
        report->DataFolder = Temp();
        report->FileListText = files;
        host = std::make_unique<ReportHolder>(nullptr, report.get(), type);
        run = driver_.StartModal(*host);
        EXPECT_EQ(host->ReportDialog(), report.get());
        EXPECT_NE(host->Panel(), nullptr);
        return *report;
    }
    BranchType& Panel() { return *host->Panel(); }
    ComboBox List(int id) { return report->Item<ComboBox>(id); }
    ListCtrl Grid() { return report->Item<ListCtrl>(D::kGrid); }
    // Row r's place in a list, in screen coordinates.
    static Rect RowPlace(const ListCtrl& list, int r) {
        Rect row;
        EXPECT_TRUE(list.GetItemRect(r, row, LVIR_BOUNDS)) << r;
        list.ClientToScreen(row);
        return row;
    }
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> cells;
        for (int row = 0; row < Grid().GetItemCount(); ++row)
            cells.push_back(Grid().GetItemText(row, column));
        return cells;
    }
    // Types the panel's rows: for each row its branch ("" none) and its type position (0 none to 4 output).
    void Classify(const std::vector<std::pair<const wchar_t*, int>>& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            driver_.Select(Panel().TypeList(int(r)), rows[r].second);
            if (*rows[r].first) driver_.SelectText(Panel().BranchList(int(r)), rows[r].first);
        }
    }
    // Presses "Generate Report", answers the save dialog with `path` and `observations` questions with Done
    // and a text; the outcome box's text.
    std::wstring Generate(const std::wstring& path, int observations = 0) {
        const size_t boxes = MessageBoxes().size();
        driver_.AnswerNextFileDialog(std::vector<std::wstring>{path});
        std::thread press([this] { driver_.Click(report->GetDlgItem(D::kGenerate)); });
        for (int q = 0; q < observations; ++q) {
            EXPECT_TRUE(driver_.WaitFor([&] {
                return driver_.FindDialog(CObservationDlg::kTemplate).IsWindowVisible() &&
                       driver_.Backend().LoopRunning();
            }));
            const Window dialog = driver_.FindDialog(CObservationDlg::kTemplate);
            driver_.Type(dialog.GetDlgItem(CObservationDlg::kText), L"Nota " + std::to_wstring(q + 1));
            driver_.Click(dialog.GetDlgItem(IDOK));
            EXPECT_TRUE(driver_.WaitFor([&] { return !dialog.IsWindowVisible(); }));
        }
        press.join();
        const auto all = MessageBoxes();
        return all.size() > boxes ? all.back().text : L"<no box>";
    }
    bool Exists(const std::wstring& path) { return std::filesystem::exists(ToPath(path)); }

    std::unique_ptr<D> report;
    std::unique_ptr<ReportHolder> host;
    std::future<int> run;
};

TEST_F(Host, OpensWithTheReportTitleTheFileGridAndOneRowPerTestPoint) {
    D& dialog = Open(0, L"ter.dl;sat.dl;");
    EXPECT_EQ(host->GetWindowText(), L"España: Actualizaciones ICT. Orden ITC/1644/2011, de 10 de junio.");
    EXPECT_EQ(ReportHolder::Title(1), L"España: Nuevas ICT. Orden ITC/1644/2011, de 10 de junio.");
    EXPECT_EQ(List(D::kFiles).GetCount(), 2);
    EXPECT_FALSE(dialog.GetDlgItem(D::kSets).IsWindowEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(D::kTestType), Text(52));
    EXPECT_EQ(dialog.GetDlgItemText(D::kSerial), L"S/N : SN4711");
    EXPECT_EQ(dialog.GetDlgItemText(D::kDate), L"Date : 3 February 2027 10:30");
    // Report type 0 writes a PDF: its box shows checked, the XML box is hidden; a terrestrial file offers no
    // IF test.
    EXPECT_TRUE(dialog.GetDlgItem(D::kPdf).IsWindowVisible());
    EXPECT_EQ(dialog.Item<Button>(D::kPdf).GetCheck(), 1);
    EXPECT_FALSE(dialog.GetDlgItem(D::kXml).IsWindowVisible());
    EXPECT_EQ(dialog.Item<Button>(D::kCsv).GetCheck(), 1);
    EXPECT_FALSE(dialog.GetDlgItem(D::kSatIf).IsWindowVisible());
    EXPECT_EQ(host->Item<Button>(ReportHolder::kBlock).GetCheck(), 1);

    ASSERT_TRUE(Grid());
    EXPECT_EQ(Grid().GetColumnCount(), 3);
    EXPECT_EQ(Grid().GetColumnText(1), L"C45");
    EXPECT_EQ(Grid().GetItemCount(), 5);
    EXPECT_EQ(List(D::kFirstChannelList).GetLBText(0), Text(314)); // power
    EXPECT_EQ(List(D::kFirstChannelList + 2).GetLBText(0), Text(315)); // level of the analog channel
    EXPECT_EQ(Column(1)[3].rfind(L"601.3", 0), 0u) << WideToUtf8(Column(1)[3]);
    EXPECT_EQ(dialog.GetDlgItem(D::kFirstNameBox + 2).GetKind(), Kind::Edit);
    // A grid of fewer than 8 test points is as tall as one of 8, as is the test point list beside it.
    const ListCtrl points = Panel().Item<ListCtrl>(BranchType::kPointList);
    const Rect first = RowPlace(Grid(), 0);
    EXPECT_EQ(Grid().GetWindowRect().bottom, first.top + first.Height() * 8 + 12);
    EXPECT_LE(std::abs(points.GetWindowRect().bottom - Grid().GetWindowRect().bottom), 1);

    // The panel: a branch list ("", 1 to 5) and a type list per test point, beside the test points' names.
    ASSERT_EQ(Panel().RowCount(), 5);
    ComboBox branch = Panel().BranchList(0);
    ASSERT_EQ(branch.GetCount(), 6);
    EXPECT_EQ(branch.GetLBText(5), L"5");
    EXPECT_EQ(Panel().TypeList(0).GetLBText(1), Text(409));
    EXPECT_EQ(Panel().TypeList(0).GetLBText(4), Text(371));
    EXPECT_EQ(Panel().Item<ListCtrl>(BranchType::kPointList).GetItemText(2, 0), L"Planta 1");
    EXPECT_EQ(Panel().GetDlgItemText(BranchType::kBranchLabel), Text(247));

    // Enter and Escape leave the host open.
    driver_.PressKey(*host, VK_RETURN);
    driver_.PressKey(*host, VK_ESCAPE);
    EXPECT_TRUE(host->IsWindowVisible());
}

TEST_F(Host, GridsAreGreenNameBoxesWhiteAndRadiosGreyForEveryFile) {
    D& dialog = Open(1, L"ter.dl;sat.dl;");
    const Colour green = RGB(0, 255, 100);
    for (int file : {0, 1}) {
        driver_.Select(List(D::kFiles), file);
        EXPECT_EQ(Grid().GetCtlBkColor(), green) << file;
        EXPECT_EQ(Panel().GetDlgItem(BranchType::kPointList).GetCtlBkColor(), green) << file;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(dialog.GetDlgItem(D::kFirstNameBox + c).GetCtlBkColor(), RGB(255, 255, 255)) << c;
    }
    for (int radio : {D::kAll, D::kShown})
        EXPECT_EQ(dialog.GetDlgItem(radio).GetCtlBkColor(), RGB(231, 229, 230));
    // Everything else keeps the toolkit's colours.
    EXPECT_EQ(dialog.GetDlgItem(D::kFiles).GetCtlBkColor(), kNoColour);
}

// "All Measurement" and "Shown Measurement" are one group: one Tab stop, at the ticked one, and the arrows move
// between them.
TEST_F(Host, TheMeasurementChoicesAreOneTabStopAndTheArrowsTickThem) {
    D& dialog = Open(1, L"ter.dl;");
    driver_.Run([&] { dialog.GetDlgItem(D::kAll).SetFocus(); });
    driver_.PressKey(*host, VK_TAB);
    EXPECT_FALSE(dialog.GetDlgItem(D::kShown).HasFocus()) << "Tab from the ticked choice stopped on the other one";
    driver_.Run([&] { dialog.GetDlgItem(D::kAll).SetFocus(); });
    driver_.PressKey(*host, VK_DOWN);
    EXPECT_TRUE(dialog.GetDlgItem(D::kShown).HasFocus());
    EXPECT_TRUE(dialog.Item<Button>(D::kShown).GetCheck());
    EXPECT_FALSE(dialog.Item<Button>(D::kAll).GetCheck());
}

TEST_F(Host, PanelKeepsOneInputAndOneOutputWithoutBranches) {
    Open(1, L"ter.dl;");
    driver_.SelectText(Panel().BranchList(1), L"2");
    driver_.Select(Panel().TypeList(1), 3); // input: the branch goes
    EXPECT_FALSE(Panel().BranchList(1).IsWindowEnabled());
    EXPECT_EQ(Panel().BranchList(1).GetWindowText(), L"");
    driver_.Select(Panel().TypeList(1), 1); // best again
    EXPECT_TRUE(Panel().BranchList(1).IsWindowEnabled());

    driver_.Select(Panel().TypeList(4), 3);
    driver_.Select(Panel().TypeList(0), 3); // an earlier row takes the input: the later one loses it
    EXPECT_EQ(MessageBoxes().back().text, Text(328));
    EXPECT_EQ(Panel().TypeList(0).GetWindowText(), Text(321));
    EXPECT_EQ(Panel().TypeList(4).GetWindowText(), L"");
    EXPECT_TRUE(Panel().BranchList(4).IsWindowEnabled());
}

// The keyboard alone: Tab walks the rows in reading order (a row's branch list, its type list, the next row's),
// Shift+Tab back; in a closed type list End chooses the output point, which takes the branch list out of the
// tab order as it takes its branch, and Home the empty type, which gives it back.
TEST_F(Host, PanelRowsTakeTabInReadingOrderAndHomeAndEndChoose) {
    Open(1, L"ter.dl;");
    // The id of the panel's list that has the focus.
    const auto focused = [&] {
        for (int r = 0; r < Panel().RowCount(); ++r)
            for (const ComboBox& list : {Panel().BranchList(r), Panel().TypeList(r)})
                if (list.HasFocus()) return list.GetDlgCtrlID();
        return 0;
    };
    driver_.Focus(Panel().BranchList(0));
    for (int id : {BranchType::kFirstTypeList, BranchType::kFirstBranchList + 1, BranchType::kFirstTypeList + 1}) {
        driver_.PressKey(*host, VK_TAB);
        EXPECT_EQ(focused(), id);
    }
    driver_.PressKey(*host, VK_TAB, true);
    EXPECT_EQ(focused(), BranchType::kFirstBranchList + 1);
    driver_.PressKey(*host, VK_TAB, true);
    EXPECT_EQ(focused(), BranchType::kFirstTypeList);

    driver_.SelectText(Panel().BranchList(1), L"2");
    driver_.Focus(Panel().TypeList(1));
    driver_.PressKey(*host, VK_END);
    EXPECT_EQ(Panel().TypeList(1).GetWindowText(), Text(371));
    EXPECT_FALSE(Panel().BranchList(1).IsWindowEnabled());
    EXPECT_EQ(Panel().BranchList(1).GetWindowText(), L"");
    driver_.Focus(Panel().TypeList(0));
    driver_.PressKey(*host, VK_TAB);
    EXPECT_EQ(focused(), BranchType::kFirstTypeList + 1) << "a disabled branch list takes no Tab";
    driver_.PressKey(*host, VK_HOME);
    EXPECT_EQ(Panel().TypeList(1).GetCurSel(), 0);
    EXPECT_TRUE(Panel().BranchList(1).IsWindowEnabled());
    driver_.PressKey(*host, VK_HOME); // already the first: nothing changes
    EXPECT_EQ(Panel().TypeList(1).GetCurSel(), 0);
}

// In Russian the panel offers the English type texts, and the check takes them.
TEST_F(Host, RussianUsesTheEnglishTypeTexts) {
    const std::wstring best = Text(409), input = Text(321);
    UseRussian();
    Open(1, L"ter.dl;");
    EXPECT_EQ(Panel().TypeList(0).GetLBText(1), best);
    EXPECT_EQ(Panel().TypeList(0).GetLBText(3), input);
    Classify({{L"", 3}, {L"", 4}, {L"1", 1}, {L"1", 2}});
    EXPECT_EQ(Generate(Out(L"ru"), 3), Text(323));
    EXPECT_EQ(Pages(Out(L"ru.pdf")), 3);
}

TEST_F(Host, BlockSwitchesEveryChannelThatCarriesTheMeasurement) {
    Open(0, L"ter.dl;");
    driver_.Select(List(D::kFirstChannelList), 1); // MER on C21
    EXPECT_EQ(List(D::kFirstChannelList + 1).GetWindowText(), L"MER");
    EXPECT_EQ(List(D::kFirstChannelList + 2).GetWindowText(), Text(315)); // E5 has no MER
    EXPECT_EQ(Column(1)[2].rfind(L"30.2", 0), 0u) << WideToUtf8(Column(1)[2]);
    driver_.Check(host->GetDlgItem(ReportHolder::kBlock), false);
    driver_.Select(List(D::kFirstChannelList), 0);
    EXPECT_EQ(List(D::kFirstChannelList + 1).GetWindowText(), L"MER");
}

TEST_F(Host, XmlFileListsItsSetsSortedAndLoadsTheFirst) {
    D& dialog = Open(3, L"two_sets.xml;ter.dl;");
    EXPECT_TRUE(dialog.GetDlgItem(D::kSets).IsWindowEnabled());
    ASSERT_EQ(List(D::kSets).GetCount(), 2);
    EXPECT_EQ(List(D::kSets).GetLBText(0), L"Dish(SAT)");
    EXPECT_EQ(List(D::kSets).GetWindowText(), L"Dish(SAT)");
    // Protocol types write XML: only that box shows.
    EXPECT_TRUE(dialog.GetDlgItem(D::kXml).IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(D::kPdf).IsWindowVisible());
    driver_.Select(List(D::kSets), 1);
    EXPECT_EQ(List(D::kSets).GetWindowText(), L"Roof TER(TER)");
    EXPECT_EQ(Grid().GetColumnCount(), dialog.Report().ChannelCount);
    EXPECT_EQ(Grid().GetColumnText(0), L"C21");
    EXPECT_EQ(Panel().RowCount(), dialog.Report().TestPointCount);
    // The binary file reloads the grid and the panel; choosing it again reloads nothing.
    driver_.Select(List(D::kFiles), 1);
    EXPECT_EQ(Grid().GetColumnCount(), 3);
    EXPECT_EQ(Panel().RowCount(), 5);
    const CTdtReports* loaded = &dialog.Report();
    driver_.Select(List(D::kFiles), 1);
    EXPECT_EQ(&dialog.Report(), loaded);
}

// Extensions count without regard to case: "Sets.Xml" opens as an XML file, "ter.Dl" as a binary one.
TEST_F(Host, FilesOpenWhateverTheCaseOfTheirExtension) {
    std::filesystem::copy_file(ToPath(Temp()) / "two_sets.xml", ToPath(Temp()) / "Sets.Xml");
    WriteFile(L"ter.Dl", InstallationFile(7));
    D& dialog = Open(1, L"Sets.Xml;ter.Dl;");
    EXPECT_TRUE(dialog.GetDlgItem(D::kSets).IsWindowEnabled());
    EXPECT_EQ(List(D::kSets).GetCount(), 2);
    EXPECT_GT(dialog.Report().ChannelCount, 0);
    EXPECT_EQ(Grid().GetColumnCount(), dialog.Report().ChannelCount);
    driver_.Select(List(D::kFiles), 1);
    EXPECT_EQ(dialog.CurrentFile(), L"ter.Dl");
    EXPECT_FALSE(dialog.GetDlgItem(D::kSets).IsWindowEnabled());
    EXPECT_EQ(Grid().GetColumnCount(), 3);
    EXPECT_EQ(Panel().RowCount(), 5);
}

// The panel's rows follow the grid down; a new file brings both back to the top.
TEST_F(Host, PanelScrollsWithTheGridAndANewFileScrollsBack) {
    D& dialog = Open(0, L"ter.dl;sat.dl;");
    auto top = [](const Window& w) {
        Rect r = w.GetWindowRect();
        w.GetParent().ScreenToClient(r);
        return r.top;
    };
    const int grid = top(Grid()), row = top(Panel().TypeList(0)), files = top(dialog.GetDlgItem(D::kFiles));
    // Within the bar's range: the content never scrolls past its end.
    driver_.Scroll(dialog.GetDlgItem(D::kVerticalBar), 30);
    EXPECT_EQ(dialog.ScrollOffset().y, 30);
    EXPECT_EQ(top(Grid()), grid - 30);
    EXPECT_EQ(top(Panel().TypeList(0)), row - 30);
    driver_.Select(List(D::kFiles), 1);
    EXPECT_EQ(dialog.ScrollOffset().y, 0);
    EXPECT_EQ(top(Grid()), grid);
    EXPECT_EQ(top(dialog.GetDlgItem(D::kFiles)), files);
    EXPECT_EQ(top(Panel().TypeList(0)), row);
}

// A file wider than the report: the last channel's name box, reached with the keyboard, comes whole into the
// part the scroll bars leave; the wheel scrolls back and down, the panel's rows following the grid.
TEST_F(Host, AWideFileScrollsToTheFocusedNameBoxAndWithTheWheel) {
    WriteFile(L"wide.dl", WideInstallationFile());
    D& dialog = Open(1, L"wide.dl;");
    auto place = [&](const Window& w) {
        Rect r = w.GetWindowRect();
        dialog.ScreenToClient(r);
        return r;
    };
    const Rect view{0, 0, place(dialog.GetDlgItem(D::kVerticalBar)).left,
                    place(dialog.GetDlgItem(D::kHorizontalBar)).top};
    auto inView = [&](const Window& w) {
        const Rect r = place(w);
        return r.left >= view.left && r.top >= view.top && r.right <= view.right && r.bottom <= view.bottom;
    };
    const Window last = dialog.GetDlgItem(D::kFirstNameBox + 17);
    ASSERT_FALSE(inView(last));
    driver_.Focus(last);
    EXPECT_GT(dialog.ScrollOffset().x, 0);
    EXPECT_TRUE(inView(last));

    const Point scrolled = dialog.ScrollOffset();
    const int row = place(Panel().TypeList(0)).top;
    dialog.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA));
    EXPECT_LT(dialog.ScrollOffset().x, scrolled.x);
    dialog.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA));
    EXPECT_GT(dialog.ScrollOffset().y, scrolled.y);
    EXPECT_EQ(place(Panel().TypeList(0)).top, row - (dialog.ScrollOffset().y - scrolled.y));
}

// The wheel turned over the branch and type panel scrolls the report, a notch by three rows, the panel's rows
// following the grid: on the most test points the panel holds, each row passes through the view.
TEST_F(Host, TheWheelOverThePanelScrollsThreeRowsANotch) {
    WriteFile(L"full.dl", InstallationFile(7, 255));
    D& dialog = Open(1, L"full.dl;");
    auto top = [](const Window& w) {
        Rect r = w.GetWindowRect();
        w.GetParent().ScreenToClient(r);
        return r.top;
    };
    const int grid = top(Grid()), row = top(Panel().TypeList(0));
    const int pitch = RowPlace(Grid(), 1).top - RowPlace(Grid(), 0).top;
    for (const auto& [turn, rows] : {std::pair{-WHEEL_DELTA, 3}, {-2 * WHEEL_DELTA, 9}, {WHEEL_DELTA, 6}}) {
        Panel().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, turn));
        EXPECT_EQ(dialog.ScrollOffset().y, rows * pitch) << turn;
        EXPECT_EQ(top(Grid()), grid - rows * pitch) << turn;
        EXPECT_EQ(top(Panel().TypeList(0)), row - rows * pitch) << turn;
    }
}

// On the most test points the panel holds, each row's lists stand in the middle of their test point's row as
// the list draws it, level with the grid's row; a list that takes the keys out of view comes into the part of
// the panel beside the report's view: Tab past its bottom edge, the program's focus far below, Shift+Tab above
// its top.
TEST_F(Host, PanelRowsStandBesideTheirTestPointsAndComeIntoViewWithTheKeys) {
    WriteFile(L"full.dl", InstallationFile(7, 255));
    D& dialog = Open(1, L"full.dl;");
    const ListCtrl points = Panel().Item<ListCtrl>(BranchType::kPointList);
    for (int r = 0; r < Panel().RowCount(); ++r) {
        const Rect row = RowPlace(points, r), type = Panel().TypeList(r).GetWindowRect();
        EXPECT_EQ(Panel().BranchList(r).GetWindowRect().top, type.top) << r;
        EXPECT_LE(std::abs(type.top + type.bottom - row.top - row.bottom), 1) << r;
        EXPECT_LE(std::abs(RowPlace(Grid(), r).top - row.top), 1) << r;
    }
    Rect view = Panel().GetClientRect();
    Panel().ClientToScreen(view);
    view.bottom = std::min(view.bottom, dialog.GetDlgItem(D::kHorizontalBar).GetWindowRect().top);
    const auto inView = [&](const ComboBox& list) {
        const Rect r = list.GetWindowRect();
        return r.top >= view.top && r.bottom <= view.bottom;
    };
    int last = 0;
    while (inView(Panel().BranchList(last + 1)))
        ++last;
    ASSERT_LT(last, 20);
    driver_.Focus(Panel().TypeList(last));
    EXPECT_EQ(dialog.ScrollOffset().y, 0);
    driver_.PressKey(*host, VK_TAB);
    ASSERT_TRUE(Panel().BranchList(last + 1).HasFocus());
    EXPECT_GT(dialog.ScrollOffset().y, 0);
    EXPECT_TRUE(inView(Panel().BranchList(last + 1)));
    EXPECT_TRUE(inView(Panel().BranchList(last))) << "scrolled by more than the list needs";
    driver_.Focus(Panel().TypeList(200));
    EXPECT_TRUE(inView(Panel().TypeList(200)));
    int first = 200;
    while (inView(Panel().BranchList(first - 1)))
        --first;
    driver_.Focus(Panel().BranchList(first));
    driver_.PressKey(*host, VK_TAB, true);
    ASSERT_TRUE(Panel().TypeList(first - 1).HasFocus());
    EXPECT_TRUE(inView(Panel().TypeList(first - 1)));
    // The scroll bar takes the focused list out of view: a key that changes it brings it back first.
    for (const int key : {VK_END, VK_HOME}) {
        dialog.SendMessage(WM_VSCROLL, MAKEWPARAM(5, 0));
        ASSERT_FALSE(inView(Panel().TypeList(first - 1)));
        driver_.PressKey(*host, key);
        EXPECT_EQ(Panel().TypeList(first - 1).GetCurSel(), key == VK_END ? 4 : 0);
        EXPECT_TRUE(inView(Panel().TypeList(first - 1))) << key;
    }
}

// Every key that may change a list (the arrows, the page keys, Home, End, a letter), on every kind of list of
// the scrolled report (a row's branch and type, a channel's measurement), finds the list the scroll
// bar took out of view brought back before it acts, the thumb where the report is scrolled.
TEST_F(Host, EveryKeyOnAListOutOfViewBringsItBackFirst) {
    WriteFile(L"full.dl", InstallationFile(7, 255));
    D& dialog = Open(1, L"full.dl;");
    Classify({{L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"", 0}, {L"1", 2}});
    Rect view = dialog.GetClientRect();
    dialog.ClientToScreen(view);
    view.bottom = dialog.GetDlgItem(D::kHorizontalBar).GetWindowRect().top;
    const auto inView = [&](const ComboBox& list) {
        const Rect r = list.GetWindowRect();
        return r.top >= view.top && r.bottom <= view.bottom;
    };
    const struct {
        const char* what;
        ComboBox list;
    } lists[] = {{"a row's branch", Panel().BranchList(5)},
                 {"a row's type", Panel().TypeList(5)},
                 {"a channel's measurement", List(D::kFirstChannelList)}};
    for (const auto& l : lists)
        for (const int key :
             {int(VK_UP), int(VK_DOWN), int(VK_PRIOR), int(VK_NEXT), int(VK_HOME), int(VK_END), int('A')}) {
            dialog.SendMessage(WM_VSCROLL, MAKEWPARAM(5, 30000));
            ASSERT_FALSE(inView(l.list)) << l.what;
            driver_.Focus(l.list);
            driver_.PressKey(*host, key);
            EXPECT_TRUE(inView(l.list)) << l.what << ", key " << key;
            EXPECT_EQ(dialog.Item<ScrollBar>(D::kVerticalBar).GetScrollPos(), dialog.ScrollOffset().y);
        }
}

// The data logger page's View opens the installation reports through the registry; the page keeps the
// report dialog after the host has closed.
TEST_F(Host, TheDataLoggerPageOpensItThroughTheRegistry) {
    RegisterInstallationReport();
    const ReportLauncher launch = FindReportLauncher(ReportKind::Installation);
    ASSERT_TRUE(launch);
    ReportRequest request;
    request.type = 2;
    request.fileList = L"sat.dl;ter.dl;";
    request.folder = Temp();
    std::shared_ptr<void> kept;
    std::thread view([&] { kept = launch(request); });
    Window shown;
    ASSERT_TRUE(driver_.WaitFor([&] {
        shown = driver_.FindDialog(ReportHolder::kTemplate);
        return shown.IsWindowVisible() && driver_.Backend().LoopRunning();
    }));
    EXPECT_EQ(shown.GetWindowText(), ReportHolder::Title(2));
    driver_.Close(shown);
    view.join();
    ClearReportLaunchers();
    ASSERT_TRUE(kept);
    const auto& report = *static_cast<const CTdt2006Dlg*>(kept.get());
    EXPECT_EQ(report.ReportType, 2);
    EXPECT_EQ(report.CurrentFile(), L"sat.dl");
    EXPECT_EQ(report.Report().ChannelCount, 3);
}

// Each report type writes its document from a checked panel, with the CSV file beside it.
TEST_F(Host, GeneratesEveryReportType) {
    const std::vector<std::pair<const wchar_t*, int>> classified = {
        {L"", 3}, {L"", 4}, {L"1", 1}, {L"1", 2}, {L"", 0}}; // input, output, best and worst of branch 1
    struct Case {
        const char* what;
        int type;
        const wchar_t* file;
        bool ifTest;
        int questions, success, pages;
        const char* title;
    } cases[] = {
        {"TDT terrestrial", 0, L"ter.dl", false, 3, 329, 3, "Tabla 3.4 (i)"},
        {"TDT satellite", 0, L"sat.dl", false, 2, 329, 2, "Tabla 4.2"},
        {"ICT terrestrial", 1, L"ter.dl", false, 3, 323, 3, "Tabla 3.3A"},
        {"ICT satellite", 1, L"sat.dl", false, 2, 323, 2, "Tabla 4.3"},
        {"ICT satellite IF test", 1, L"sat.dl", true, 2, 323, 2, "Tabla 3.3B-b"},
        {"protocol, new installations", 2, L"sat.dl", false, 0, 334, 0, "CAPTACION_Y_DISTRIBUCION_SATELITE"},
        {"protocol, updates", 3, L"ter.dl", false, 0, 335, 0, "CAPTACION_Y_DISTRIBUCION_TERRENAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D& dialog = Open(c.type, std::wstring(c.file) + L";");
        if (c.ifTest) {
            ASSERT_TRUE(dialog.GetDlgItem(D::kSatIf).IsWindowVisible());
            driver_.Check(dialog.GetDlgItem(D::kSatIf), true);
            Classify({{L"", 0}, {L"", 0}, {L"1", 1}, {L"1", 2}});
        } else {
            Classify(classified);
        }
        driver_.Type(dialog.GetDlgItem(D::kFirstNameBox), L"La 1");
        const std::wstring base = Out(L"out" + std::to_wstring(&c - cases));
        EXPECT_EQ(Generate(base + L".PDF", c.questions), Text(c.success));
        EXPECT_TRUE(Exists(base + L".csv"));
        if (c.pages > 0) {
            EXPECT_EQ(Pages(base + L".pdf"), c.pages);
            EXPECT_EQ(Run("qpdf --check '" + ToPath(base + L".pdf").string() + "' > /dev/null"), 0);
            const std::string text = PdfText(base + L".pdf");
            EXPECT_NE(text.find(c.title), std::string::npos) << text;
            EXPECT_NE(text.find("Nota 1"), std::string::npos);
            if (c.type == 1 && !c.ifTest && std::string(c.what).find("terrestrial") != std::string::npos) {
                EXPECT_NE(text.find("La 1"), std::string::npos); // the broadcast name typed
            }
        } else {
            EXPECT_EQ(Run("xmllint --noout '" + ToPath(base + L".xml").string() + "'"), 0);
            EXPECT_NE(Utf16File(base + L".xml").find(c.title), std::string::npos);
        }
        driver_.Close(*host);
        run.get();
    }
}

TEST_F(Host, AttenuationFileWritesTheOpticalTable) {
    D& dialog = Open(1, L"attenuation.xml;");
    ASSERT_TRUE(dialog.Report().AttenuationTest);
    Classify({{L"1", 1}, {L"1", 2}});
    const std::wstring base = Out(L"fibre");
    EXPECT_EQ(Generate(base, 1), Text(323));
    EXPECT_EQ(Pages(base + L".pdf"), 1);
    EXPECT_NE(PdfText(base + L".pdf").find("Tabla ICTOM"), std::string::npos);
}

// An XML data logger file of one terrestrial set per entry: its name and its number of test points, each
// point measuring the power of channel C21.
std::string XmlSetsFile(const std::vector<std::pair<std::string, int>>& sets) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n<CHANNEL-SETS>\n";
    for (const auto& [name, points] : sets)
        xml += "<CHANNEL-SET name=\"" + name + "\" band=\"TERRESTRIAL\"/>\n";
    xml += "</CHANNEL-SETS>\n<TEST>\n";
    for (const auto& [name, points] : sets)
        for (int p = 0; p < points; ++p)
            xml += "<TESTPOINT name=\"" + name + std::to_string(p) + "\"><CHANNEL-SET name=\"" + name +
                   "\" band=\"TERRESTRIAL\"><CHANNEL name=\"C21\"><MEASUREMENTS><DVB-T><MEASURES>"
                   "<POWER value=\"40.1\" units=\"dBm\"/></MEASURES></DVB-T></MEASUREMENTS></CHANNEL>"
                   "</CHANNEL-SET></TESTPOINT>\n";
    return xml + "</TEST>\n</DATALOGGER>\n";
}

// The panel has rows for 255 test points. A file of more is refused with a box that names it, before a row is
// built: as the host would open, it is left out and the host opens on the next file, and never shows when every
// file is refused; chosen later in the file list or as a set, the loaded file or set stays chosen and shown, and
// is what a report is written of.
TEST_F(Host, MoreTestPointsThanThePanelHoldsAreRefusedAndTheLoadedFileStays) {
    WriteFile(L"big.dl", InstallationFile(7, 256));
    WriteFile(L"full.dl", InstallationFile(7, 255));
    WriteFile(L"big.xml", XmlSetsFile({{"Roof", 256}}));
    WriteFile(L"sets.xml", XmlSetsFile({{"Attic", 2}, {"Roof", 256}}));
    report = std::make_unique<D>(nullptr);
    report->ReportType = 1;
    report->DataFolder = Temp();
    report->FileListText = L"big.dl;big.xml;";
    host = std::make_unique<ReportHolder>(nullptr, report.get(), 1);
    run = driver_.StartModal(*host);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the host opened";
    EXPECT_EQ(run.get(), IDCANCEL);
    ASSERT_GE(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[MessageBoxes().size() - 2].text, L"big.dl: " + Text(596));
    EXPECT_EQ(MessageBoxes().back().text, L"big.xml: " + Text(596));
    EXPECT_EQ(host->Panel(), nullptr);
    EXPECT_EQ(report->Report().TestPointCount, 0);

    // The refused file is left out: the host opens on the file after it, whose sets are listed.
    Open(1, L"big.xml;sets.xml;");
    EXPECT_EQ(MessageBoxes().back().text, L"big.xml: " + Text(596));
    EXPECT_EQ(List(D::kFiles).GetCount(), 1);
    EXPECT_EQ(report->CurrentFile(), L"sets.xml");
    EXPECT_EQ(List(D::kSets).GetWindowText(), L"Attic(TER)");
    EXPECT_EQ(Panel().RowCount(), 2);
    driver_.Close(*host);
    run.get();

    D& dialog = Open(1, L"full.dl;big.dl;big.xml;sets.xml;");
    for (int refused : {1, 2}) {
        const size_t boxes = MessageBoxes().size();
        driver_.Select(List(D::kFiles), refused);
        ASSERT_EQ(MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(MessageBoxes().back().text, List(D::kFiles).GetLBText(refused) + L": " + Text(596));
        EXPECT_EQ(List(D::kFiles).GetCurSel(), 0);
        EXPECT_EQ(dialog.CurrentFile(), L"full.dl");
        EXPECT_EQ(List(D::kSets).GetCount(), 0);
        EXPECT_EQ(Panel().RowCount(), 255);
        EXPECT_EQ(Grid().GetItemCount(), 255);
    }
    driver_.Check(dialog.GetDlgItem(D::kPdf), false);
    EXPECT_EQ(Generate(Out(L"kept")), Text(317));
    const std::string csv = ReadFile(Out(L"kept.csv"));
    EXPECT_NE(csv.find("full.dl"), std::string::npos) << csv;
    EXPECT_NE(csv.find("C21"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("big"), std::string::npos) << csv;

    // A set refused in a file whose first set was loaded: that set stays chosen with its rows.
    driver_.Select(List(D::kFiles), 3);
    ASSERT_EQ(Panel().RowCount(), 2);
    ASSERT_EQ(List(D::kSets).GetCount(), 2);
    const size_t boxes = MessageBoxes().size();
    driver_.Select(List(D::kSets), 1);
    ASSERT_EQ(MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(MessageBoxes().back().text, L"sets.xml: " + Text(596));
    EXPECT_EQ(List(D::kSets).GetWindowText(), L"Attic(TER)");
    EXPECT_EQ(Panel().RowCount(), 2);
    EXPECT_EQ(Grid().GetItemCount(), 2);
}

// An XML file without a set empties the dialog and the panel: its name never heads the data of the file before.
TEST_F(Host, XmlFileWithoutASetLeavesNothingOfTheFileBefore) {
    WriteFile(L"noset.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n</DATALOGGER>\n");
    D& dialog = Open(0, L"ter.dl;noset.xml;");
    driver_.Select(List(D::kFiles), 1);
    EXPECT_EQ(dialog.CurrentFile(), L"noset.xml");
    EXPECT_EQ(dialog.Report().ChannelCount, 0);
    EXPECT_EQ(Grid().GetColumnCount(), 0);
    EXPECT_EQ(Panel().RowCount(), 0);
    driver_.Check(dialog.GetDlgItem(D::kPdf), false);
    EXPECT_EQ(Generate(Out(L"noset")), Text(317));
    const std::string csv = ReadFile(Out(L"noset.csv"));
    EXPECT_NE(csv.find("noset.xml"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("C21"), std::string::npos) << csv;
}

TEST_F(Host, RefusalsAndFailuresTellTheUser) {
    D& dialog = Open(1, L"ter.dl;");
    // Nothing typed in the panel: the check refuses with its box. With CSV ticked the CSV file is still written
    // and reported (or its failure is), never the document.
    const std::wstring base = Out(L"refused");
    EXPECT_EQ(Generate(base), Text(317));
    EXPECT_EQ(MessageBoxes().at(MessageBoxes().size() - 2).text, Text(322));
    EXPECT_TRUE(Exists(base + L".csv"));
    EXPECT_FALSE(Exists(base + L".pdf"));
    EXPECT_EQ(Generate(Out(L"missing/refused")), Text(325));
    EXPECT_EQ(MessageBoxes().at(MessageBoxes().size() - 2).text, Text(322));
    // Without CSV the refusal ends it: no file is asked for.
    driver_.Check(dialog.GetDlgItem(D::kCsv), false);
    const size_t boxes = MessageBoxes().size(), asked = driver_.FileDialogs().size();
    driver_.Click(dialog.GetDlgItem(D::kGenerate));
    EXPECT_EQ(MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(MessageBoxes().back().text, Text(322));
    EXPECT_EQ(driver_.FileDialogs().size(), asked);
    // No output chosen.
    driver_.Check(dialog.GetDlgItem(D::kPdf), false);
    driver_.Click(dialog.GetDlgItem(D::kGenerate));
    EXPECT_EQ(MessageBoxes().back().text, Text(326));
    // CSV alone asks for no check.
    driver_.Check(dialog.GetDlgItem(D::kCsv), true);
    EXPECT_EQ(Generate(Out(L"plain")), Text(317));
    EXPECT_TRUE(Exists(Out(L"plain.csv")));
    // A document that cannot be written reports the report type's failure, even after a good CSV file.
    driver_.Check(dialog.GetDlgItem(D::kPdf), true);
    Classify({{L"", 3}, {L"", 4}, {L"1", 1}, {L"1", 2}});
    EXPECT_EQ(Generate(Out(L"missing/x"), 3), Text(325));
}

} // namespace
