// The certificate dialog driven headless as the installer uses it: the file lists, both grids with their
// colours, services, block mode, row drag and coupled scrolling, the offsets, the certificate and the CSV
// saves, and file changes that fail.
#include <thread>

#include "certificate/CertificateTestEnv.h"
#include "foundation/Globals.h"
#include "datalogger/ReportLaunch.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/certificate/CertificateLaunch.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"

using namespace ax;
using namespace ax::ui;
using P = CDataLoggerParser;
using D = CAX4ZellDlg;

namespace {

// Terrestrial: E5 (analogue: LEVEL, CN), C21 and C22 (COFDM: POWER, CN, VBER); test points HEAD, AMP, F1..F3.
dltest::DlFile TerrestrialFile() {
    using namespace dltest;
    DlFile file;
    file.kind = 7;
    file.info = InfoBlock("TER123", 14, 12, 2026, 9, 5);
    DlChannel e5;
    e5.name = "E5";
    e5.frequency = e5.tune = 175250;
    e5.params = {{2, 3, 0, 0, 0}};
    e5.numbers = {0, 2};
    DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}};
    c21.numbers = {3, 2, 6};
    DlChannel c22 = c21;
    c22.name = "C22";
    c22.tune = c22.frequency = 482000;
    file.channels = {e5, c21, c22};
    const char* names[] = {"HEAD", "AMP", "F1", "F2", "F3"};
    for (int p = 0; p < 5; ++p) {
        DlPoint point;
        point.name = names[p];
        // E5: LEVEL 60.0 + p, CN 50.0; C21: POWER 44.0 + p, CN 30.0, VBER; C22: POWER 80.0, CN 20.0, VBER.
        point.values = {Tenths(600 + 10 * p), Tenths(500), Tenths(440 + 10 * p), Tenths(300), Tenths(10),
                        Tenths(800),          Tenths(200), Tenths(10)};
        file.points.push_back(point);
    }
    return file;
}

// Satellite: S1 (low band), S2 (high band), both QPSK with POWER and CN; test points P1..P3.
dltest::DlFile SatelliteFile() {
    using namespace dltest;
    DlFile file;
    file.kind = 5;
    file.info = InfoBlock("SAT9", 2, 3, 2027, 10, 30);
    for (auto [name, band] : {std::pair{"S1", 1}, {"S2", 3}}) {
        DlChannel channel;
        channel.name = name;
        channel.tune = channel.frequency = 1200000;
        channel.params = {{2, 2, 0, 0, 0}};
        channel.numbers = {3, 2};
        channel.band = uint8_t(band);
        file.channels.push_back(channel);
    }
    for (const char* name : {"P1", "P2", "P3"}) {
        DlPoint point;
        point.name = name;
        point.values = {Tenths(500), Tenths(100), Tenths(800), Tenths(150)};
        file.points.push_back(point);
    }
    return file;
}

struct Dialog : CertificateTestEnv {
    Dialog() {
        WriteFile(L"ter.dl", TerrestrialFile().Bytes());
        WriteFile(L"ter2.dl", TerrestrialFile().Bytes());
        WriteFile(L"sat.dl", SatelliteFile().Bytes());
        dltest::DlFile other = TerrestrialFile();
        other.kind = 3;
        WriteFile(L"other.dl", other.Bytes());
        WriteFile(L"bad.dl", "not a logger file");
    }
    ~Dialog() override {
        if (dialog && dialog->IsValid()) driver_.Close(*dialog);
        if (run.valid()) run.get();
    }
    D& Open(const std::wstring& files) {
        dialog = std::make_unique<D>(nullptr);
        dialog->SourceFolder = Temp();
        dialog->FileList = files;
        run = driver_.StartModal(*dialog);
        return *dialog;
    }
    Window Control(int id) { return dialog->GetDlgItem(id); }
    ComboBox List(int id) { return dialog->Item<ComboBox>(id); }
    std::vector<std::wstring> Cells(const CertificateGrid& grid, int column) {
        std::vector<std::wstring> cells;
        for (int row = 0; row < grid.GridList.GetItemCount(); ++row)
            cells.push_back(grid.GridList.GetItemText(row, column));
        return cells;
    }
    // Types row k of the flat panel: 0 none, 1 flat, 2 Off Air, 3 Launch.
    void TypeRow(int k, int type) { driver_.Select(*dialog->FlatPanel()->FlatTypeLists[size_t(k)], type); }
    // Presses a button whose action asks for a file (answered with `path`, or cancelled) and, for the
    // certificate, the information dialog (answered `info`); returns the last box's text.
    std::wstring Save(int button, std::optional<std::wstring> path, int info = 0) {
        driver_.AnswerNextFileDialog(path ? std::optional(std::vector<std::wstring>{*path}) : std::nullopt);
        return Press(button, info);
    }
    // Presses a button that is refused or answered before any file dialog.
    std::wstring Press(int button, int info = 0) {
        const size_t boxes = MessageBoxes().size();
        std::thread press([this, button] { driver_.Click(Control(button)); });
        if (info) {
            EXPECT_TRUE(driver_.WaitFor([this] {
                return driver_.FindDialog(CReportInfoDlg::kTemplate).IsWindowVisible() &&
                       driver_.Backend().LoopRunning();
            })) << WideToUtf8(MessageBoxes().empty() ? L"" : MessageBoxes().back().text);
            Window infoDialog = driver_.FindDialog(CReportInfoDlg::kTemplate);
            if (info == IDOK)
                driver_.Click(infoDialog.GetDlgItem(IDOK));
            else
                driver_.Close(infoDialog);
        }
        press.join();
        const auto all = MessageBoxes();
        return all.size() > boxes ? all.back().text : L"<no box>";
    }

    std::unique_ptr<D> dialog;
    std::future<int> run;
};

TEST_F(Dialog, OpensBothSidesWithTheirGridsPanelsAndDetails) {
    D& d = Open(L"ter.dl;bad.dl;other.dl;sat.dl;");
    EXPECT_EQ(d.GetWindowText(), Text(252));
    // A file that is no logger file gives its box; another kind is not listed.
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_EQ(MessageBoxes().front().text, L"bad.dl:" + Text(320));
    EXPECT_EQ(List(D::kTerFiles).GetCount(), 1);
    EXPECT_EQ(List(D::kSatFiles).GetCount(), 1);
    EXPECT_EQ(d.GetDlgItemText(D::kTerSerial), L"S/N : TER123");
    EXPECT_EQ(d.GetDlgItemText(D::kTerDate), L"Date : 14 December 2026 9:5");
    EXPECT_EQ(d.GetDlgItemText(D::kSatSerial), L"S/N : SAT9");

    CAX4ZellTerDlg& ter = *d.TerGrid();
    CAX4ZellSatDlg& sat = *d.SatGrid();
    EXPECT_EQ(ter.RowCount, 5);
    EXPECT_EQ(ter.GridList.GetColumnCount(), 3);
    EXPECT_EQ(ter.GridList.GetColumnText(1), L"C21");
    // Each column shows its first measurement: LEVEL for the analogue channel, POWER for the digital ones.
    EXPECT_EQ(ter.ShownMeasurement(0), L"LEVEL");
    EXPECT_EQ(ter.ShownMeasurement(1), L"POWER");
    EXPECT_EQ(Cells(ter, 0), (std::vector<std::wstring>{L"60.0", L"61.0", L"62.0", L"63.0", L"64.0"}));
    EXPECT_EQ(Cells(ter, 1), (std::vector<std::wstring>{L"44.0", L"45.0", L"46.0", L"47.0", L"48.0"}));
    EXPECT_EQ(d.FlatPanel()->FlatTypeLists.size(), 5u);
    EXPECT_EQ(d.FlatPanel()->RowList.GetItemText(2, 0), L"F1");
    EXPECT_EQ(d.FlatPanel()->BlockCheck().GetCheck(), 1);
    EXPECT_EQ(sat.RowCount, 3);
    EXPECT_EQ(d.TypePanel()->RowList.GetItemText(1, 0), L"P2");
    EXPECT_EQ(sat.TerGrid, &ter);
    // With files on both sides the flats come from the satellite grid until the user picks the terrestrial one.
    EXPECT_EQ(d.Item<Button>(D::kSatFlats).GetCheck(), 1);
    EXPECT_EQ(d.Item<Button>(D::kTerFlats).GetCheck(), 0);
    EXPECT_FALSE(d.Writer().FlatsFromTerrestrial);
    EXPECT_EQ(d.Writer().FlatRowCount, 3);
    driver_.Click(Control(D::kTerFlats));
    EXPECT_TRUE(d.Writer().FlatsFromTerrestrial);
    EXPECT_EQ(d.Writer().FlatRowCount, 5);
    EXPECT_EQ(d.Item<Button>(D::kSatFlats).GetCheck(), 0);
    // The grid's green and the radio buttons' brushes.
    EXPECT_EQ(ter.GridList.GetCtlBkColor(), CertificateGrid::kPassBackground);
    EXPECT_EQ(Control(D::kTerAll).GetCtlBkColor(), RGB(232, 232, 232));
    EXPECT_EQ(Control(D::kSatFlats).GetCtlBkColor(), RGB(246, 246, 246));
}

TEST_F(Dialog, CellsAreColouredByMeasurementServiceAndStandard) {
    D& d = Open(L"ter.dl;");
    CAX4ZellTerDlg& ter = *d.TerGrid();
    // E5 is analogue: 57.0..77.0 passes. C21's POWER against the digital limits 45.0..70.0.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(ter.GridList.GetCellTextColor(r, 0), CertificateGrid::kPassText) << r;
    EXPECT_EQ(ter.GridList.GetCellTextColor(0, 1), CertificateGrid::kFailText); // 44.0
    EXPECT_EQ(ter.GridList.GetCellTextColor(1, 1), CertificateGrid::kPassText); // 45.0
    // As FM (50.0..70.0) the column is recoloured at once.
    driver_.SelectText(*ter.ServiceLists[1], L"FM");
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(ter.GridList.GetCellTextColor(r, 1), CertificateGrid::kFailText) << r; // 44.0 .. 48.0
    // A service already given to another column is refused and that column's service goes back to "".
    driver_.SelectText(*ter.ServiceLists[2], L"FM");
    EXPECT_EQ(MessageBoxes().back().text, Text(288));
    EXPECT_EQ(ter.ChosenService(2), L"");
    EXPECT_EQ(ter.ChosenService(1), L"FM");

    // Block mode (checked at opening): C/N chosen in one column is shown in every column that has it.
    driver_.SelectText(*ter.MeasurementLists[1], L"C/N");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(ter.ShownMeasurement(c), L"C/N") << c;
    EXPECT_EQ(Cells(ter, 2)[0], L"20.0");
    EXPECT_EQ(ter.GridList.GetCellTextColor(0, 2), CertificateGrid::kFailText); // below 25.0
    EXPECT_EQ(ter.GridList.GetCellTextColor(0, 0), CertificateGrid::kFailText); // analogue: below 57.0
    // Without block mode only the chosen column changes.
    driver_.Check(d.FlatPanel()->BlockCheck(), false);
    driver_.SelectText(*ter.MeasurementLists[2], L"VBER");
    EXPECT_EQ(ter.ShownMeasurement(1), L"C/N");
    EXPECT_EQ(Cells(ter, 2)[0], d.Writer().TerTable.Value(2, P::VBER, 0));
    EXPECT_EQ(ter.GridList.GetCellTextColor(0, 2), CertificateGrid::kPassText);
}

TEST_F(Dialog, GeneratesTheCertificateFromTheChosenRowsServicesAndOffsets) {
    D& d = Open(L"ter.dl;sat.dl;");
    // Nothing typed yet.
    EXPECT_EQ(Press(D::kGenerate), Text(277));
    driver_.Click(Control(D::kTerFlats));
    TypeRow(0, 2);
    TypeRow(1, 2);
    EXPECT_EQ(Press(D::kGenerate), Text(277)); // two Off Air rows
    TypeRow(1, 3);
    const std::wstring noFlat = Press(D::kGenerate);
    EXPECT_EQ(noFlat, Text(277));
    EXPECT_NE(noFlat.find(Text(560)), std::wstring::npos) << WideToUtf8(noFlat); // the box names what is missing
    TypeRow(2, 1);
    TypeRow(3, 1);
    CAX4ZellTerDlg& ter = *d.TerGrid();
    driver_.SelectText(*ter.ServiceLists[0], L"A1");
    driver_.SelectText(*ter.ServiceLists[1], L"Mux 1");
    // C22 has no service: the question; No stops.
    driver_.AnswerNextBox(IDNO);
    EXPECT_EQ(Press(D::kGenerate), Text(280));
    driver_.Type(Control(D::kTerOffAir), L"1.5");
    // Yes, then the information dialog cancelled: the certificate is still written, without information.
    driver_.AnswerNextBox(IDYES);
    const std::wstring chosen = Out(L"cert.PDF");
    EXPECT_EQ(Save(D::kGenerate, chosen, IDCANCEL), Text(282));
    const std::wstring pdf = Out(L"cert.pdf");
    ASSERT_TRUE(std::filesystem::exists(ToPath(pdf)));
    EXPECT_TRUE(QpdfCheck(pdf));
    EXPECT_EQ(d.Writer().FlatCount, 2);
    EXPECT_EQ(d.Writer().OffAirRow, 0);
    EXPECT_EQ(d.Writer().LaunchRow, 1);
    EXPECT_EQ(d.Writer().CertificateInfo[0], L"");
    EXPECT_EQ(d.Writer().TerOffAirOffset, L"1.5");
    const auto words = Words(pdf);
    // A1: E5's Off Air level 60.0 + 1.5; Mux 1: C21's 44.0 + 1.5 = 45.5; flats F1, F2 from the terrestrial file.
    EXPECT_TRUE(At(words, "61.5", 87, 417));
    EXPECT_TRUE(At(words, "45.5", 283, 417));
    EXPECT_TRUE(At(words, "61.0", 87, 387));
    EXPECT_TRUE(At(words, "F1", 52.5, 347) || Count(words, "F1") == 1);
    EXPECT_TRUE(At(words, "62.0", 87, 347));
    EXPECT_TRUE(At(words, "63.0", 87, 337));
    EXPECT_TRUE(At(words, "S1", 454, 433));
    EXPECT_TRUE(At(words, "S2", 636, 433));
}

TEST_F(Dialog, FlatCountAboveTwentyFiveIsRefused) {
    dltest::DlFile file = TerrestrialFile();
    file.points.resize(28, file.points.back());
    WriteFile(L"many.dl", file.Bytes());
    Open(L"many.dl;");
    TypeRow(0, 2);
    TypeRow(1, 3);
    for (int k = 2; k < 28; ++k)
        TypeRow(k, 1);
    EXPECT_EQ(Press(D::kGenerate), Text(279));
    TypeRow(27, 0);
    driver_.AnswerNextBox(IDYES);
    EXPECT_EQ(Save(D::kGenerate, Out(L"many"), IDOK), Text(282));
    EXPECT_EQ(dialog->Writer().FlatCount, 25);
    EXPECT_TRUE(At(Words(Out(L"many.pdf")), "DATE", 43, 73));
}

TEST_F(Dialog, OnlySatelliteFilesGiveTheFlatPanelOneRowPerSatellitePoint) {
    D& d = Open(L"sat.dl;");
    EXPECT_FALSE(d.TerGrid()->HasData);
    EXPECT_EQ(d.FlatPanel()->FlatTypeLists.size(), 3u);
    EXPECT_FALSE(d.FlatPanel()->BlockCheck().IsWindowVisible());
    EXPECT_FALSE(Control(D::kTerFiles).IsWindowEnabled());
    EXPECT_FALSE(Control(D::kTerCsv).IsWindowEnabled());
    EXPECT_FALSE(Control(D::kTerFlats).IsWindowEnabled());
    TypeRow(0, 2);
    TypeRow(1, 3);
    TypeRow(2, 1);
    EXPECT_EQ(Save(D::kGenerate, Out(L"sat"), IDOK), Text(282));
    const auto words = Words(Out(L"sat.pdf"));
    EXPECT_TRUE(At(words, "Flat", 30, 347));
    EXPECT_TRUE(At(words, "50.0", 454, 347)); // S1's POWER at P3
    EXPECT_TRUE(At(words, "80.0", 636, 347)); // S2's, in the high band
}

TEST_F(Dialog, OnlyTerrestrialFilesLeaveTheSatelliteSideOff) {
    D& d = Open(L"ter.dl;");
    EXPECT_EQ(d.SatGrid(), nullptr);
    EXPECT_EQ(d.TypePanel(), nullptr);
    EXPECT_FALSE(Control(D::kSatFiles).IsWindowEnabled());
    EXPECT_FALSE(Control(D::kSatCsv).IsWindowEnabled());
    EXPECT_FALSE(Control(D::kSatFlats).IsWindowEnabled());
    EXPECT_TRUE(d.Writer().FlatsFromTerrestrial);
}

TEST_F(Dialog, NoReadableFileLeavesAnEmptyTerrestrialGrid) {
    D& d = Open(L"other.dl;");
    EXPECT_FALSE(d.TerGrid()->HasData);
    EXPECT_FALSE(d.TerGrid()->GridList);
    EXPECT_EQ(Press(D::kGenerate), Text(277));
}

TEST_F(Dialog, OffsetsTakeZeroToThirtyDecibels) {
    D& d = Open(L"ter.dl;");
    Window offAir = Control(D::kTerOffAir);
    EXPECT_EQ(offAir.GetWindowText(), L"0");
    driver_.Type(offAir, L"12.5");
    EXPECT_EQ(offAir.GetWindowText(), L"12.5");
    const size_t boxes = MessageBoxes().size();
    driver_.Type(offAir, L"31");
    EXPECT_EQ(MessageBoxes().back().text, Text(287));
    EXPECT_EQ(offAir.GetWindowText(), L"0");
    driver_.Type(offAir, L"1a");
    EXPECT_EQ(MessageBoxes().back().text, Text(310));
    EXPECT_EQ(offAir.GetWindowText(), L"0");
    EXPECT_EQ(MessageBoxes().size(), boxes + 2);
    EXPECT_EQ(d.Item<Edit>(D::kSatLaunch).GetLimitText(), 4);
}

TEST_F(Dialog, ChangingFilesRebuildsOneSideAndAFailedLoadLeavesNoGridBehind) {
    D& d = Open(L"ter.dl;ter2.dl;sat.dl;");
    CAX4ZellSatDlg* sat = d.SatGrid();
    // Re-selecting the loaded file reloads nothing.
    CAX4ZellTerDlg* first = d.TerGrid();
    driver_.Select(List(D::kTerFiles), 0);
    EXPECT_EQ(d.TerGrid(), first);
    // ter2.dl turns out unreadable when chosen: the old grid is gone, none is shown, and the satellite grid
    // names the new (empty) one, so scrolling it reaches no deleted grid.
    WriteFile(L"ter2.dl", "garbage");
    driver_.Select(List(D::kTerFiles), 1);
    EXPECT_NE(d.TerGrid(), first);
    EXPECT_FALSE(d.TerGrid()->IsValid());
    EXPECT_EQ(sat->TerGrid, d.TerGrid());
    EXPECT_EQ(d.Writer().TerTable.ChannelCount, 0);
    driver_.Run([&] { sat->OnVScroll(3, 0); });
    EXPECT_EQ(d.TerGrid()->ScrollOffset().y, 0);
    // Back to a good file: a new grid, linked both ways.
    WriteFile(L"ter2.dl", TerrestrialFile().Bytes());
    driver_.Select(List(D::kTerFiles), 0);
    ASSERT_TRUE(d.TerGrid()->IsValid());
    EXPECT_EQ(sat->TerGrid, d.TerGrid());
    EXPECT_EQ(d.TerGrid()->RowCount, 5);
    // A file that has gone: its box, and the selection returns.
    std::filesystem::remove(ToPath(Temp()) / "ter2.dl");
    driver_.Select(List(D::kTerFiles), 1);
    EXPECT_EQ(MessageBoxes().back().text, L"ter2.dl: " + Text(91));
    EXPECT_EQ(List(D::kTerFiles).GetCurSel(), 0);
}

TEST_F(Dialog, ScrollingOneGridScrollsTheOtherExceptOnWindows7And8) {
    dltest::DlFile file = TerrestrialFile();
    file.points.resize(60, file.points.back());
    WriteFile(L"long.dl", file.Bytes());
    dltest::DlFile satellite = SatelliteFile();
    satellite.points.resize(60, satellite.points.back());
    WriteFile(L"longsat.dl", satellite.Bytes());
    D& d = Open(L"long.dl;longsat.dl;");
    CAX4ZellTerDlg& ter = *d.TerGrid();
    CAX4ZellSatDlg& sat = *d.SatGrid();
    driver_.Run([&] { sat.OnVScroll(3, 0); }); // page down
    EXPECT_GT(sat.ScrollOffset().y, 0);
    EXPECT_GT(ter.ScrollOffset().y, 0);
    const int terBefore = ter.ScrollOffset().y;
    g_strOsName = L"WIN7";
    driver_.Run([&] { sat.OnVScroll(3, 0); });
    EXPECT_EQ(ter.ScrollOffset().y, terBefore);
    g_strOsName = L"WIN10";
}

// Each flat-type list stands level with its test point's row as the lists draw it, and the grid's row with it;
// the wheel over the panel, the grid or its scroll bars moves both three rows a notch; the thumb at the end
// shows the last rows; a key on a list the scroll bar took out of view brings it back before it changes it.
TEST_F(Dialog, FlatTypeListsStandBesideTheirRowsWhereverTheGridScrolls) {
    dltest::DlFile file = TerrestrialFile();
    file.points.resize(60, file.points.back());
    WriteFile(L"long.dl", file.Bytes());
    D& d = Open(L"long.dl;");
    CAX4ZellTerDlg& grid = *d.TerGrid();
    CAX4FlatType& panel = *d.FlatPanel();
    const auto row = [](const ListCtrl& list, int r) {
        Rect place;
        EXPECT_TRUE(list.GetItemRect(r, place, LVIR_BOUNDS)) << r;
        list.ClientToScreen(place);
        return place;
    };
    const auto level = [&] {
        for (int r = 0; r < 60; ++r) {
            const Rect name = row(panel.RowList, r), list = panel.FlatTypeLists[size_t(r)]->GetWindowRect();
            EXPECT_LE(std::abs(list.top + list.bottom - name.top - name.bottom), 1) << r;
            EXPECT_LE(std::abs(row(grid.GridList, r).top - name.top), 1) << r;
        }
    };
    level();
    const int pitch = row(grid.GridList, 1).top - row(grid.GridList, 0).top;
    // The wheel over either scroll bar scrolls the grid as over the grid; the thumb follows.
    const ScrollBar bar = grid.Item<ScrollBar>(CertificateGrid::kVerticalBar);
    for (auto [over, rows] : {std::pair{Window(panel), 3}, {Window(grid), 6}, {Window(bar), 9},
                              {grid.GetDlgItem(CertificateGrid::kHorizontalBar), 12}}) {
        driver_.TurnWheel(over, 1);
        EXPECT_EQ(grid.ScrollOffset().y, rows * pitch) << rows;
        EXPECT_EQ(bar.GetScrollPos(), rows * pitch) << rows;
        level();
    }
    Rect view = grid.GetClientRect();
    grid.ClientToScreen(view);
    view.bottom = grid.GetDlgItem(CertificateGrid::kHorizontalBar).GetWindowRect().top;
    const auto inView = [&](const Rect& r) { return r.top >= view.top && r.bottom <= view.bottom; };
    driver_.Run([&] { grid.OnVScroll(5, 100000); });
    EXPECT_TRUE(inView(row(panel.RowList, 59)));
    EXPECT_TRUE(inView(row(grid.GridList, 59)));
    level();
    ComboBox& first = *panel.FlatTypeLists[0];
    driver_.Focus(first);
    for (const int key : {VK_END, VK_HOME}) {
        driver_.Run([&] { grid.OnVScroll(5, 100000); });
        ASSERT_FALSE(inView(first.GetWindowRect()));
        driver_.PressKey(*dialog, key);
        EXPECT_EQ(first.GetCurSel(), key == VK_END ? 3 : 0);
        EXPECT_TRUE(inView(first.GetWindowRect())) << key;
        level();
    }
}

// Every key that may change a list (the arrows, the page keys, Home, End, a letter), on every kind of list of
// the scrolled area (a row's flat type, a column's service and measurement, the satellite grid's
// measurement), finds the list the scroll bars took out of view brought back before it acts; each scroll
// bar's thumb stands where its grid is scrolled.
TEST_F(Dialog, EveryKeyOnAListOutOfViewBringsItBackFirst) {
    for (auto [name, kind] : {std::pair{L"long.dl", TerrestrialFile()}, {L"longsat.dl", SatelliteFile()}}) {
        kind.points.resize(60, kind.points.back());
        WriteFile(name, kind.Bytes());
    }
    D& d = Open(L"long.dl;longsat.dl;");
    CAX4ZellTerDlg& ter = *d.TerGrid();
    CAX4ZellSatDlg& sat = *d.SatGrid();
    const auto inView = [](const CertificateGrid& grid, const Window& list) {
        Rect view = grid.GetClientRect();
        grid.ClientToScreen(view);
        view.bottom = grid.GetDlgItem(CertificateGrid::kHorizontalBar).GetWindowRect().top;
        const Rect place = list.GetWindowRect();
        return place.top >= view.top && place.bottom <= view.bottom;
    };
    const auto thumbsFollow = [&] {
        for (const CertificateGrid* grid : std::initializer_list<const CertificateGrid*>{&ter, &sat})
            EXPECT_EQ(grid->Item<ScrollBar>(CertificateGrid::kVerticalBar).GetScrollPos(),
                      grid->ScrollOffset().y);
    };
    const struct {
        const char* what;
        const CertificateGrid& grid;
        ComboBox& list;
    } lists[] = {{"a row's flat type", ter, *d.FlatPanel()->FlatTypeLists[0]},
                 {"a column's service", ter, *ter.ServiceLists[0]},
                 {"a column's measurement", ter, *ter.MeasurementLists[0]},
                 {"a satellite column's measurement", sat, *sat.MeasurementLists[0]}};
    for (const auto& l : lists)
        for (const int key :
             {int(VK_UP), int(VK_DOWN), int(VK_PRIOR), int(VK_NEXT), int(VK_HOME), int(VK_END), int('A')}) {
            driver_.Run([&] {
                ter.OnVScroll(5, 100000);
                l.list.SetCurSel(1);
            });
            thumbsFollow();
            ASSERT_FALSE(inView(l.grid, l.list)) << l.what;
            driver_.Focus(l.list);
            driver_.PressKey(*dialog, key);
            EXPECT_TRUE(inView(l.grid, l.list)) << l.what << ", key " << key;
            thumbsFollow();
        }
}

// A new satellite file with no terrestrial one: one flat-type list for each of its test points, each level
// with its row, every grid at its top and its thumb with it; a new satellite file beside a terrestrial one
// starts both grids at their tops.
TEST_F(Dialog, ANewSatelliteFileAfterAScrollStandsEveryListBesideItsRow) {
    for (auto [name, kind] : {std::pair{L"long.dl", TerrestrialFile()}, {L"longsat.dl", SatelliteFile()}}) {
        kind.points.resize(60, kind.points.back());
        WriteFile(name, kind.Bytes());
    }
    const auto row = [](const ListCtrl& list, int r) {
        Rect place;
        EXPECT_TRUE(list.GetItemRect(r, place, LVIR_BOUNDS)) << r;
        list.ClientToScreen(place);
        return place;
    };
    for (const wchar_t* files : {L"longsat.dl;sat.dl;", L"long.dl;longsat.dl;sat.dl;"}) {
        D& d = Open(files);
        const bool alone = !d.TerGrid()->HasData;
        driver_.Run([&] { d.SatGrid()->OnVScroll(5, 100000); });
        ASSERT_GT(d.TerGrid()->ScrollOffset().y, 0) << WideToUtf8(files);
        driver_.Select(List(D::kSatFiles), 1);
        CAX4ZellTerDlg& ter = *d.TerGrid();
        CAX4ZellSatDlg& sat = *d.SatGrid();
        for (const CertificateGrid* grid : std::initializer_list<const CertificateGrid*>{&ter, &sat}) {
            EXPECT_EQ(grid->ScrollOffset().y, 0) << WideToUtf8(files);
            EXPECT_EQ(grid->Item<ScrollBar>(CertificateGrid::kVerticalBar).GetScrollPos(), 0)
                << WideToUtf8(files);
        }
        const auto& flats = d.FlatPanel()->FlatTypeLists;
        const ListCtrl& beside = alone ? d.TypePanel()->RowList : d.FlatPanel()->RowList;
        EXPECT_EQ(flats.size(), alone ? 3u : 60u) << WideToUtf8(files);
        if (alone) EXPECT_EQ(ter.RowCount, 3);
        for (size_t r = 0; r < flats.size() && r < 3; ++r) {
            const Rect list = flats[r]->GetWindowRect(), name = row(beside, int(r));
            EXPECT_LE(std::abs(list.top + list.bottom - name.top - name.bottom), 1) << WideToUtf8(files) << r;
        }
        driver_.Close(*dialog);
        run.get();
    }
}

TEST_F(Dialog, ADraggedRowMovesItsTestPointAndTheCertificateFollows) {
    D& d = Open(L"ter.dl;");
    CAX4ZellTerDlg& ter = *d.TerGrid();
    Rect row;
    ter.GridList.GetItemRect(1, row, LVIR_BOUNDS);
    driver_.DragRows(ter.GridList, {4}, ter.GridList, {row.left + 5, row.top + 2});
    EXPECT_EQ(std::vector<int>(ter.RowOrder.begin(), ter.RowOrder.begin() + 5), (std::vector<int>{0, 4, 1, 2, 3}));
    EXPECT_EQ(Cells(ter, 0), (std::vector<std::wstring>{L"60.0", L"64.0", L"61.0", L"62.0", L"63.0"}));
    EXPECT_EQ(d.FlatPanel()->RowList.GetItemText(1, 0), L"F3");
    EXPECT_EQ(ter.GridList.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_FALSE(ter.Dragging());
    EXPECT_FALSE(GetCapture().IsValid());
    // A drop outside every row changes nothing: on the list below its rows, on the names beside it, or beyond
    // every window.
    ASSERT_TRUE(ter.GridList.GetItemRect(4, row, LVIR_BOUNDS));
    ASSERT_GT(ter.GridList.GetClientRect().bottom, row.bottom + row.Height());
    for (auto [target, point] : {std::pair<Window, Point>{ter.GridList, {row.left + 5, row.bottom + row.Height()}},
                                 {d.FlatPanel()->RowList, {5, 30}},
                                 {ter, {-5000, -5000}}}) {
        driver_.DragRows(ter.GridList, {0}, target, point);
        EXPECT_EQ(std::vector<int>(ter.RowOrder.begin(), ter.RowOrder.begin() + 5), (std::vector<int>{0, 4, 1, 2, 3}));
        for (int r = 0; r < ter.GridList.GetItemCount(); ++r)
            EXPECT_EQ(ter.GridList.GetItemState(r, LVIS_DROPHILITED), 0u);
        EXPECT_FALSE(GetCapture().IsValid());
    }
    // While dragging: the arrow over a row, which shows as the drop target until the pointer leaves the list,
    // and the no-entry sign anywhere else; the arrow again at the release.
    const auto inGrid = [&](const Window& w, Point p) {
        w.ClientToScreen(p);
        ter.ScreenToClient(p);
        return p;
    };
    ter.GridList.GetItemRect(2, row, LVIR_BOUNDS);
    const Point overRow = inGrid(ter.GridList, {row.left + 5, row.top + 2});
    const Point below = inGrid(ter.GridList, {5, ter.GridList.GetClientRect().bottom + 3});
    driver_.Run([&] {
        ter.OnBeginDrag(0);
        ter.OnMouseMove(overRow);
    });
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
    EXPECT_EQ(ter.GridList.GetItemState(2, LVIS_DROPHILITED), unsigned(LVIS_DROPHILITED));
    driver_.Run([&] { ter.OnMouseMove(below); });
    EXPECT_EQ(GetCursor(), Cursor::No);
    EXPECT_EQ(ter.GridList.GetItemState(2, LVIS_DROPHILITED), 0u);
    driver_.Run([&] { ter.OnLButtonUp(below); });
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
    EXPECT_EQ(std::vector<int>(ter.RowOrder.begin(), ter.RowOrder.begin() + 5), (std::vector<int>{0, 4, 1, 2, 3}));
    EXPECT_FALSE(GetCapture().IsValid());
    // Row 1 (now F3) as Off Air: the certificate reads F3's value.
    driver_.SelectText(*ter.ServiceLists[0], L"A1");
    TypeRow(1, 2);
    TypeRow(2, 3);
    TypeRow(3, 1);
    driver_.AnswerNextBox(IDYES);
    EXPECT_EQ(Save(D::kGenerate, Out(L"order"), IDOK), Text(282));
    EXPECT_EQ(d.Writer().TerTable.RowOrder[1], 4);
    EXPECT_TRUE(At(Words(Out(L"order.pdf")), "64.0", 87, 417));
}

TEST_F(Dialog, CsvSavesWriteTheChosenSideWithoutTouchingTheGrids) {
    D& d = Open(L"ter.dl;sat.dl;");
    // Cancelled: nothing, no box.
    EXPECT_EQ(Save(D::kTerCsv, std::nullopt), L"<no box>");
    EXPECT_EQ(Save(D::kTerCsv, Out(L"all.CSV")), Text(284));
    const std::string all = ReadFile(Out(L"all.csv"));
    EXPECT_NE(all.find("E5"), std::string::npos);
    EXPECT_NE(all.find("VBER"), std::string::npos);
    // Shown measurement: each channel's column choice.
    driver_.Click(Control(D::kSatShown));
    driver_.Check(d.TypePanel()->BlockCheck(), false);
    driver_.SelectText(*d.SatGrid()->MeasurementLists[1], L"C/N");
    EXPECT_EQ(Save(D::kSatCsv, Out(L"shown")), Text(284));
    const std::string shown = ReadFile(Out(L"shown.csv"));
    EXPECT_NE(shown.find("POWER"), std::string::npos);
    EXPECT_NE(shown.find("CN"), std::string::npos);
    EXPECT_EQ(d.Writer().SatTable.ChannelCount, 2);
    EXPECT_EQ(d.Writer().TerTable.ChannelCount, 3);
    EXPECT_EQ(d.Writer().SerialNumber, L"SAT9"); // the dialog's store still holds the file it read last
    EXPECT_EQ(Save(D::kSatCsv, Out(L"no/such/folder/x")), Text(285));
}

TEST_F(Dialog, XmlFilesListEachSetOfEachBandAndLoadOnlyThatSet) {
    std::filesystem::copy_file(std::filesystem::path(ARDELUX_FIXTURES) / "datalogger" / "two_sets.xml",
                               ToPath(Temp()) / "two_sets.xml");
    D& d = Open(L"two_sets.xml;;ter.dl;");
    // The empty name ends the list: ter.dl is not read.
    ASSERT_EQ(d.Entries(true).size(), 1u);
    EXPECT_EQ(List(D::kTerFiles).GetLBText(0), L"Roof TER(two_sets.xml)");
    EXPECT_EQ(d.Entries(true)[0].set, L"Roof TER");
    EXPECT_EQ(List(D::kSatFiles).GetLBText(0), L"Dish(two_sets.xml)");
    EXPECT_TRUE(d.TerGrid()->HasData);
    EXPECT_EQ(d.TerGrid()->ColumnCount, d.Writer().TerTable.ChannelCount);
    EXPECT_GT(d.TerGrid()->ColumnCount, 0);
    // An XML file read by a store that never read a binary file leaves the details empty.
    EXPECT_EQ(d.GetDlgItemText(D::kTerSerial), L"");
}

TEST_F(Dialog, ASetNameWithAParenthesisStillNamesItsFile) {
    std::string xml = ReadFile(FixtureFolder() + L"/two_sets.xml");
    for (size_t at; (at = xml.find("Roof TER")) != std::string::npos;)
        xml.replace(at, 8, "Roof (A)");
    WriteFile(L"paren.xml", xml);
    D& d = Open(L"paren.xml;");
    ASSERT_EQ(d.Entries(true).size(), 1u);
    EXPECT_EQ(List(D::kTerFiles).GetLBText(0), L"Roof (A)(paren.xml)");
    EXPECT_EQ(d.Entries(true)[0].file, L"paren.xml");
    EXPECT_GT(d.TerGrid()->ColumnCount, 0);
}

TEST_F(Dialog, TheDataLoggerPageOpensTheCertificateThroughItsRegistry) {
    RegisterCertificateReport();
    const ReportLauncher launch = FindReportLauncher(ReportKind::Certificate);
    ASSERT_TRUE(launch);
    std::shared_ptr<void> kept;
    std::thread page([&] { kept = launch({nullptr, 5, L"ter.dl;sat.dl;", Temp(), Text(252)}); });
    ASSERT_TRUE(driver_.WaitFor([this] { return driver_.FindDialog(D::kTemplate).IsWindowVisible(); }));
    Window shown = driver_.FindDialog(D::kTemplate);
    EXPECT_EQ(shown.Item<ComboBox>(D::kTerFiles).GetLBText(0), L"ter.dl");
    EXPECT_EQ(shown.Item<ComboBox>(D::kSatFiles).GetLBText(0), L"sat.dl");
    driver_.Close(shown);
    page.join();
    EXPECT_NE(kept, nullptr); // the page keeps the dialog
    ClearReportLaunchers();
}

} // namespace
