#include "reports/ict/Tdt2006Dlg.h"

#include "datalogger/DataLoggerTexts.h"
#include "foundation/Globals.h"
#include "platform/Text.h"
#include "reports/generic/QZToolRepDlg.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/BranchTypeCheck.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr int kBackground = 354;
constexpr Colour kGrey204 = RGB(204, 204, 204), kGrey132 = RGB(132, 132, 132);
constexpr Colour kRadioBackground = RGB(231, 229, 230), kNameBoxBackground = RGB(255, 255, 255);
// The grid block: its title, a red rule, the broadcast name boxes and the measurement lists above the grid.
constexpr int kTitleTop = 86, kRuleTop = 104, kNameTop = 108, kListTop = 130;

bool IsWin7Or8() {
    const std::wstring os = g_strOsName.Get();
    return os == L"WIN7" || os == L"WIN8";
}

// The outcome texts of a report type: written, failed.
std::pair<int, int> OutcomeTexts(int reportType) {
    switch (reportType) {
    case 0:
        return {329, 333};
    case 1:
        return {323, 325};
    case 2:
        return {334, 332};
    default:
        return {335, 331};
    }
}

} // namespace

GridCover::GridCover(Window* parent) : Dialog(CTdt2006Dlg::kCoverTemplate, parent) {}

bool GridCover::OnEraseBkgnd(DC& dc) {
    Rect place = GetWindowRect();
    if (Window parent = GetParent()) parent.ScreenToClient(place);
    dc.DrawBitmap(kBackground, -place.left, -place.top);
    return true;
}

CTdt2006Dlg::CTdt2006Dlg(Window* parent) : Dialog(kTemplate, parent), m_report(std::make_unique<CTdtReports>()) {}

CTdt2006Dlg::~CTdt2006Dlg() = default;

bool CTdt2006Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_DLG_TDT"), *this, kTemplate, 96.0);
    m_files = Item<ComboBox>(kFiles);
    m_sets = Item<ComboBox>(kSets);
    SubclassDlgItem(kGenerate, m_generate);
    HandleCommand(kGenerate, [this] { OnGenerateReport(); });
    HandleCommand(kFiles, [this] { OnSelchangeFile(); }, CBN_SELCHANGE);
    HandleCommand(kSets, [this] { OnSelchangeSet(); }, CBN_SELCHANGE);
    // The two choices stand apart in the template (their labels between them), so each clears the other.
    for (auto [chosen, other] : {std::pair{kShown, kAll}, {kAll, kShown}})
        HandleCommand(chosen, [this, chosen = chosen, other = other] {
            Item<Button>(chosen).SetCheck(1);
            Item<Button>(other).SetCheck(0);
        });
    // The branch and type panel follows the grid up and down, so that its rows stay beside the test points. The
    // wheel moves both by the grid's rows (BuildGrid).
    m_scroller.Create(*this, kVerticalBar, kHorizontalBar, 0, [this](int dy) {
        if (m_panel) ScrollChildren(*m_panel, 0, dy);
        PlaceCover();
    });
    m_lastFileIndex = -1;
    m_currentSet.clear();
    // A file the panel cannot hold is left out with its box: the dialog opens on the first one that remains.
    std::vector<std::wstring> names = TakeFileNames(FileListText);
    for (std::wstring& name : names)
        if (!m_fileNames.empty() || LoadOpeningFile(name)) m_fileNames.push_back(std::move(name));
    for (size_t i = 0; i < m_fileNames.size(); ++i)
        m_files.InsertString(int(i), m_fileNames[i]);
    m_files.SetCurSel(0);
    m_loadRefused = !names.empty() && m_fileNames.empty();
    m_lastFileIndex = 0;
    if (m_loadRefused) return true;
    ShowTestKind();
    BuildGrid();
    m_scroller.Resize(GetClientRect().Width(), GetClientRect().Height());
    ApplyLabelLooks();
    Item<Button>(kAll).SetCheck(1);
    ShowTexts();
    Invalidate();
    return true;
}

bool CTdt2006Dlg::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

void CTdt2006Dlg::ApplyLabelLooks() {
    auto look = [this](int id, Colour background, bool gradient) {
        Label label = Item<Label>(id);
        label.SetBkColor(background, background, gradient);
        label.SetTransparent(true);
        return label;
    };
    Label type = look(kTestType, kGrey204, false);
    type.SetFont(L"Arial", 12, 100);
    type.SetTextColor(RGB(0, 0, 255));
    for (int id : {kCsvLabel, kPdfLabel, kXmlLabel, kBlockLabel, kBranchLabel, kTypeLabel, kSatIfLabel})
        look(id, kGrey204, false);
    Label broadcast = look(kBroadcastLabel, kGrey204, false);
    broadcast.SetFont(L"Arial", 12, 900);
    broadcast.SetTextColor(RGB(0, 0, 0));
    for (int id : {kAllLabel, kShownLabel})
        look(id, kGrey204, true);
    for (int id : {kAll, kShown})
        GetDlgItem(id).SetCtlColors(kNoColour, kRadioBackground);
    for (int id : {kSerial, kDate}) {
        Label label = look(id, kGrey204, true);
        label.SetFont(L"Arial", 15, 700);
        label.SetTextColor(kGrey132);
    }
}

void CTdt2006Dlg::ShowTexts() {
    static const std::pair<int, int> kTexts[] = {{kCsvLabel, 245},    {kPdfLabel, 246},       {kXmlLabel, 251},
                                                 {kGenerate, 241},    {kBranchLabel, 247},    {kTypeLabel, 214},
                                                 {kBroadcastLabel, 248}, {kBlockLabel, 249}, {kSatIfLabel, 372},
                                                 {kAllLabel, 469},    {kShownLabel, 468}};
    for (auto [id, text] : kTexts)
        SetDlgItemText(id, LanguageText(text));
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
    Invalidate();
}

// The report type's outputs: PDF for the regulations' documents, XML for the protocols; CSV always.
void CTdt2006Dlg::CheckOutputs() {
    const bool pdf = ReportType == 0 || ReportType == 1;
    for (int id : {kPdf, kPdfLabel})
        GetDlgItem(id).ShowWindow(pdf ? SW_SHOW : SW_HIDE);
    for (int id : {kXml, kXmlLabel})
        GetDlgItem(id).ShowWindow(pdf ? SW_HIDE : SW_SHOW);
    Item<Button>(kPdf).SetCheck(pdf);
    Item<Button>(kXml).SetCheck(!pdf);
    Item<Button>(kCsv).SetCheck(1);
}

// Satellite files offer the IF test box for the ICT report and the new installations' protocol.
void CTdt2006Dlg::ShowTestKind() {
    const int kind = m_report->Kind;
    if (kind != 5 && (kind < 7 || kind > 10)) return;
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(kind));
    Item<Button>(kSatIf).SetCheck(0);
    const bool offered = kind == 5 && (ReportType == 1 || ReportType == 2);
    for (int id : {kSatIf, kSatIfLabel})
        GetDlgItem(id).ShowWindow(offered ? SW_SHOW : SW_HIDE);
}

// A file of more test points than the panel has rows for is refused with its box, which names it.
bool CTdt2006Dlg::RefusesTestPoints(const CTdtReports& report, const std::wstring& file) {
    if (report.TestPointCount <= BranchType::kMaxRows) return false;
    MessageBox(IsWindowVisible() ? this : nullptr, file + L": " + LanguageText(kTooManyBranchPoints),
               LanguageText(99), MB_OK | MB_ICONERROR);
    return true;
}

// Loads `file` as the one the dialog opens on; false, after its box, when the panel cannot hold it.
bool CTdt2006Dlg::LoadOpeningFile(const std::wstring& file) {
    const bool xml = IsXmlFileName(file);
    m_currentFile = file;
    m_sets.EnableWindow(xml);
    if (xml) {
        m_merged = MergeChildFiles(file);
        ListSets(ReadSetEntries(DataFolder + L"/" + file, false));
        m_currentSet = SelectedTitle(m_sets);
        m_report = ReadChosenSet(file, m_merged);
    } else {
        m_report = std::make_unique<CTdtReports>();
        m_report->ReadBinaryDataLogger(DataFolder, file);
    }
    if (RefusesTestPoints(*m_report, file)) {
        m_report = std::make_unique<CTdtReports>();
        ListSets({});
        m_currentSet.clear();
        return false;
    }
    if (!xml) ShowSerialAndDate();
    return true;
}

void CTdt2006Dlg::ShowSerialAndDate() {
    std::wstring serial, date;
    if (!FileDetailTexts(*m_report, serial, date)) return;
    SetDlgItemText(kSerial, serial);
    SetDlgItemText(kDate, date);
}

// The host's "Block:" box; the dialog's own hidden one when it stands without a host.
Button CTdt2006Dlg::BlockBox() {
    Window host = GetParent();
    if (host && host.GetDlgItem(kHostBlock)) return host.Item<Button>(kHostBlock);
    return Item<Button>(kOwnBlock);
}

// ---- Files and sets ------------------------------------------------------------------------------------------

// Whether the XML file's child files were joined into Files/TEMP (false when it has none).
bool CTdt2006Dlg::MergeChildFiles(const std::wstring& file) const {
    return CDataLoggerParser::HasChildFiles(DataFolder, file) && CDataLoggerParser::MergeChildFiles(DataFolder, file);
}

// The sets of an XML file, sorted; the alphabetically first is chosen.
void CTdt2006Dlg::ListSets(std::vector<SetEntry> entries) {
    m_sets.ResetContent();
    m_setEntries = std::move(entries);
    for (size_t i = 0; i < m_setEntries.size(); ++i)
        m_sets.SetItemData(m_sets.AddString(SetEntryText(m_setEntries[i])), i);
    m_sets.SetCurSel(0);
}

// A fresh writer holding the chosen set of an XML file (nothing when the list is empty or the file's child
// files could not be joined).
std::unique_ptr<CTdtReports> CTdt2006Dlg::ReadChosenSet(const std::wstring& file, bool merged) const {
    auto report = std::make_unique<CTdtReports>();
    const int selected = m_sets.GetCurSel();
    if (selected < 0 || m_sets.GetItemData(selected) >= m_setEntries.size()) return report;
    const SetEntry& entry = m_setEntries[m_sets.GetItemData(selected)];
    if (!CDataLoggerParser::HasChildFiles(DataFolder, file))
        report->ReadXmlDataLogger(DataFolder, file, entry.name, entry.band, 0);
    else if (merged)
        report->ReadXmlDataLogger(DataFolderPath() + L"/Files/TEMP", file, entry.name, entry.band, 0);
    return report;
}

// The writer of the chosen file or set takes the place of the loaded one, with its grid and panel rows.
void CTdt2006Dlg::ShowLoaded(std::unique_ptr<CTdtReports> report) {
    DestroyGrid();
    m_report = std::move(report);
    ShowTestKind();
    BuildGrid();
    AttachBranchPanel();
    PlaceOverHost();
}

// A missing or refused file leaves the loaded one chosen, under its own name, with its sets.
void CTdt2006Dlg::OnSelchangeFile() {
    const int selected = m_files.GetCurSel();
    if (selected == m_lastFileIndex || selected < 0) return;
    const std::wstring chosen = m_files.GetLBText(selected);
    const bool xml = IsXmlFileName(chosen);
    if (!FindDataLoggerFile(DataFolder, chosen, xml ? L"XML" : L"DL")) {
        MessageBox(this, chosen + L": " + LanguageText(91), LanguageText(99), MB_OK | MB_ICONERROR);
        m_files.SetCurSel(m_lastFileIndex);
        return;
    }
    std::unique_ptr<CTdtReports> report;
    if (xml) {
        const bool merged = MergeChildFiles(chosen);
        std::vector<SetEntry> loadedSets = m_setEntries;
        ListSets(ReadSetEntries(DataFolder + L"/" + chosen, false));
        report = ReadChosenSet(chosen, merged);
        if (RefusesTestPoints(*report, chosen)) {
            ListSets(std::move(loadedSets));
            m_sets.SetCurSel(m_sets.FindStringExact(-1, m_currentSet));
            m_files.SetCurSel(m_lastFileIndex);
            return;
        }
        m_merged = merged;
        m_currentSet = SelectedTitle(m_sets);
    } else {
        report = std::make_unique<CTdtReports>();
        const bool read = report->ReadBinaryDataLogger(DataFolder, chosen);
        if (read && RefusesTestPoints(*report, chosen)) {
            m_files.SetCurSel(m_lastFileIndex);
            return;
        }
        m_scroller.Home();
        m_currentSet.clear();
        if (!read) {
            DestroyGrid();
            m_report = std::move(report);
            ShowSerialAndDate();
            DestroyWindow();
            return;
        }
    }
    m_currentFile = chosen;
    m_lastFileIndex = selected;
    m_sets.EnableWindow(xml);
    ShowLoaded(std::move(report));
    if (!xml) ShowSerialAndDate();
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
}

// A set of more test points than the panel holds is refused: the loaded set stays chosen.
void CTdt2006Dlg::OnSelchangeSet() {
    const std::wstring text = SelectedTitle(m_sets);
    if (text == m_currentSet) return;
    std::unique_ptr<CTdtReports> report = ReadChosenSet(m_currentFile, m_merged);
    if (RefusesTestPoints(*report, m_currentFile)) {
        m_sets.SetCurSel(m_sets.FindStringExact(-1, m_currentSet));
        return;
    }
    m_currentSet = text;
    ShowLoaded(std::move(report));
}

void CTdt2006Dlg::SetBranchTypeDlg(BranchType* panel) {
    m_panel = panel;
    if (!m_panel) return;
    m_scroller.TakeWheel(*m_panel);
    // A list of its rows that takes the keys or a key comes within the part of the panel beside the report's view
    // first: Tab walks the rows down past the panel's edge, the scroll bar takes the focused list out of view.
    m_panel->SetListFocusHandler([this](const Window& list) { m_scroller.ShowBeside(*m_panel, list); });
}

void CTdt2006Dlg::AttachBranchPanel() {
    if (!m_panel) return;
    m_panel->SetReport(m_report.get());
    m_panel->CreateBranchControls();
    Window host = GetParent();
    Window area = host ? host.GetDlgItem(kHostPanelArea) : Window();
    if (!area) return;
    Rect rect = area.GetWindowRect();
    host.ScreenToClient(rect);
    m_panel->MoveWindow(rect);
    Invalidate();
}

void CTdt2006Dlg::PlaceOverHost() {
    Window host = GetParent();
    Window area = host ? host.GetDlgItem(kHostReportArea) : Window();
    if (!area) return;
    Rect rect = area.GetWindowRect();
    host.ScreenToClient(rect);
    MoveWindow(rect);
    m_scroller.Resize(rect.Width(), rect.Height());
    PlaceCover();
    Invalidate();
}

// The panel beside the grid shows its rows from its own top down: the grid's rows above that line, moved there
// by the scroll, are covered, so that every row shown has its test point's name and lists beside it. The cover
// is as wide as the grid, and a sideways scroll moves both alike.
void CTdt2006Dlg::PlaceCover() {
    Window host = GetParent();
    Window area = host ? host.GetDlgItem(kHostPanelArea) : Window();
    if (!m_cover || !m_grid || !area) return;
    Rect line = area.GetWindowRect(), grid = m_grid.GetWindowRect();
    ScreenToClient(line);
    ScreenToClient(grid);
    if (grid.top >= line.top) {
        m_cover->ShowWindow(SW_HIDE);
        return;
    }
    m_cover->MoveWindow({grid.left, std::max(m_scroller.View().top, grid.top), grid.right, line.top});
    m_cover->ShowWindow(SW_SHOW);
    m_cover->Invalidate();
}

// ---- The grid ------------------------------------------------------------------------------------------------

void CTdt2006Dlg::DestroyGrid() {
    for (Window* control : {static_cast<Window*>(&m_gridTitle), static_cast<Window*>(&m_gridRule),
                            static_cast<Window*>(&m_grid)})
        if (*control) control->DestroyWindow();
    for (auto& list : m_channelLists)
        list->DestroyWindow();
    m_channelLists.clear();
    for (auto& box : m_nameBoxes)
        box->DestroyWindow();
    m_nameBoxes.clear();
    if (m_cover) m_cover->DestroyWindow();
    m_cover.reset();
}

void CTdt2006Dlg::BuildGrid() {
    CheckOutputs();
    Item<Button>(kOwnBlock).SetCheck(1);
    BlockBox().SetCheck(1);
    const CTdtReports& r = *m_report;
    const int channels = std::min(r.ChannelCount, int(CDataLoggerParser::kMaxChannels));
    const int width = kColumnWidth * channels;
    // As tall as its rows once they are in (FitRows).
    m_grid.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SINGLESEL | LVS_REPORT,
                  {0, kGridTop, std::max(width, 1), kGridTop}, *this, kGrid);
    m_grid.SetExtendedStyle(LVS_EX_GRIDLINES);
    for (int c = 0; c < channels; ++c)
        m_grid.InsertColumn(c, r.Channels[c].Name, LVCFMT_LEFT, kColumnWidth);
    m_grid.SetFont(Font{L"Courier New", IsWin7Or8() ? -12 : -16});
    m_grid.SetCtlColors(kNoColour, kGridGreen);

    // The title is at least as wide as the dialog, so that it reads whole above a grid of one channel.
    const int titleWidth = std::max(width, GetClientRect().Width());
    m_gridTitle.Create(Kind::Label, LanguageText(577), WS_CHILD | WS_VISIBLE | SS_CENTER,
                       {0, kTitleTop, titleWidth, kRuleTop}, *this, kGridTitle);
    m_gridTitle.SetTextColor(RGB(0, 0, 255));
    m_gridTitle.SetFont(L"Arial", 15, 700);
    m_gridTitle.SetTransparent(true);
    m_gridRule.Create(Kind::Label, L"", WS_CHILD | WS_VISIBLE, {0, kRuleTop, std::max(width, 1), kRuleTop + 3}, *this,
                      kGridRule);
    m_gridRule.SetBkColor(RGB(255, 0, 0), RGB(255, 0, 0), true);
    for (int c = 0; c < channels; ++c) {
        auto box = std::make_unique<COwnerEdit>();
        box->Create(Kind::Edit, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                    {kColumnWidth * c, kNameTop, kColumnWidth * (c + 1), kNameTop + 20}, *this, kFirstNameBox + c);
        box->SetFont(Font{L"MS Sans Serif", -10});
        box->SetCtlColors(kNoColour, kNameBoxBackground);
        // Tab brings a box out of view into it, so that the user sees what is typed there.
        HandleCommand(kFirstNameBox + c, [this, c] { m_scroller.ShowChild(*m_nameBoxes[c]); }, EN_SETFOCUS);
        m_nameBoxes.push_back(std::move(box));
    }
    FillGrid();
    // Made after the grid, which it stands over, and before the scroll bars, which stand over it.
    m_cover = std::make_unique<GridCover>(this);
    if (m_cover->Create(kCoverTemplate, this))
        m_scroller.TakeWheel(*m_cover);
    else
        m_cover.reset();
    const ListRows rows = FitRows(m_grid, std::max(r.TestPointCount, int(kMinGridRows)));
    Rect grid = m_grid.GetWindowRect();
    ScreenToClient(grid);
    m_scroller.SetContent({0, 0, width + 10, grid.bottom + 10});
    m_scroller.SetRowHeight(rows.pitch);
}

void CTdt2006Dlg::FillGrid() {
    const CTdtReports& r = *m_report;
    for (int c = 0; c < int(m_nameBoxes.size()); ++c) {
        auto list = std::make_unique<ComboBox>();
        list->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL,
                     {kColumnWidth * c, kListTop, kColumnWidth * (c + 1), kListTop + 20}, *this, kFirstChannelList + c);
        FillMeasurementList(*list, r, c);
        HandleCommand(kFirstChannelList + c, [this, c] { OnSelchangeMeasurement(c); }, CBN_SELCHANGE);
        m_channelLists.push_back(std::move(list));
    }
    FillGridRows();
}

// One row per test point, each column showing the measurement its channel's list names; the grid's redrawing is
// held meanwhile, so that the toolkit takes the rows in one change, not one per cell.
void CTdt2006Dlg::FillGridRows() {
    m_grid.SetRedraw(false);
    m_grid.DeleteAllItems();
    for (int k = 0; k < m_report->TestPointCount; ++k)
        m_grid.InsertItem(k, L"");
    for (int c = 0; c < int(m_channelLists.size()); ++c)
        FillGridColumn(SelectedTitle(*m_channelLists[c]), c);
    m_grid.SetRedraw(true);
}

void CTdt2006Dlg::FillGridColumn(const std::wstring& title, int channel) {
    const int id = TitledMeasurement(*m_report, channel, title);
    if (id < 0) return;
    for (int row = 0; row < m_report->TestPointCount; ++row)
        m_grid.SetItemText(row, channel, MeasurementCellText(*m_report, id, row, channel));
}

void CTdt2006Dlg::OnSelchangeMeasurement(int channel) {
    FollowMeasurementChoice(m_channelLists, channel, BlockBox().GetCheck() == 1);
    FillGridRows();
}

// ---- Generate ------------------------------------------------------------------------------------------------

bool CTdt2006Dlg::CheckBranchTypes() {
    const std::vector<BranchTypeRow> rows = m_panel ? m_panel->Rows() : std::vector<BranchTypeRow>{};
    const int refusal = ax::CheckBranchTypes(rows, ReportType, Item<Button>(kSatIf).GetCheck() == 1, *m_report);
    if (refusal == 0) return true;
    MessageBox(this, LanguageText(refusal), LanguageText(99), MB_OK | MB_ICONERROR);
    return false;
}

bool CTdt2006Dlg::WriteMainDocument(const std::wstring& path, int& result) {
    CTdtReports& r = *m_report;
    const int out = r.OutputPoint, in = r.InputPoint;
    if (ReportType == 1 && r.AttenuationTest) {
        result = r.WriteIctomPdf(out, in, path + L".pdf");
    } else if (r.Kind == 7) {
        result = ReportType == 0   ? r.WriteTdtTerrestrialPdf(out, in, path + L".pdf")
                 : ReportType == 1 ? r.WriteIctTerrestrialPdf(out, in, path + L".pdf")
                                   : r.WriteTerrestrialXml(path + L".xml");
    } else if (r.Kind == 5) {
        result = ReportType == 0   ? r.WriteTdtSatellitePdf(out, in, path + L".pdf")
                 : ReportType == 1 ? r.WriteIctSatellitePdf(out, in, path + L".pdf")
                                   : r.WriteSatelliteXml(path + L".xml");
    } else {
        return false;
    }
    return true;
}

void CTdt2006Dlg::OnGenerateReport() {
    const bool csv = Item<Button>(kCsv).GetCheck() == 1;
    const bool pdf = Item<Button>(kPdf).GetCheck() == 1;
    const bool xml = Item<Button>(kXml).GetCheck() == 1;
    if (!csv && !pdf && !xml) {
        MessageBox(this, LanguageText(326), LanguageText(99), MB_OK | MB_ICONERROR);
        return;
    }
    // A refused check has shown its box; the CSV file needs no check and is still written when ticked.
    const bool checked = (pdf || xml) && CheckBranchTypes();
    if (!csv && !checked) return;
    const auto base = [](const std::wstring& chosen) {
        return ReportBasePath(chosen, {L".csv", L".pdf", L".xml"});
    };
    const bool mainDocument = checked && (ReportType <= 1 ? pdf : xml);
    FileDialog dialog(false, L"", L"", L"All Files(*.*)|*.*||", nullptr);
    dialog.SetWrittenFiles([&](const std::wstring& chosen) {
        std::vector<std::wstring> files;
        if (csv) files.push_back(base(chosen) + L".csv");
        if (mainDocument) files.push_back(base(chosen) + (ReportType <= 1 ? L".pdf" : L".xml"));
        return files;
    });
    if (dialog.DoModal() != IDOK) return;
    const std::wstring path = base(dialog.GetPathName());
    CTdtReports& report = *m_report;
    // Every output is written; the box reports a failure when any of them failed or none was written.
    bool written = false, failed = false;
    if (csv) {
        const bool all = Item<Button>(kAll).GetCheck() == 1;
        if (!all)
            for (int c = 0; c < int(m_channelLists.size()); ++c)
                report.ShownMeasurements[c] = CDataLoggerParser::GetMeasurementId(SelectedTitle(*m_channelLists[c]));
        const int result = all ? report.ExportReportText(m_currentFile, path + L".csv")
                               : report.ExportReportCsv(m_currentFile, path + L".csv");
        written = true;
        failed |= result != 0;
    }
    if (checked) {
        report.SatIfTest = Item<Button>(kSatIf).GetCheck() == 1;
        for (int c = 0; c < int(m_nameBoxes.size()); ++c)
            report.ChannelNames[c] = m_nameBoxes[c]->GetWindowText();
        int result = 1;
        if (mainDocument && WriteMainDocument(path, result)) {
            written = true;
            failed |= result != 0;
        }
    }
    const auto [success, failure] = OutcomeTexts(ReportType);
    if (!written || failed)
        MessageBox(this, LanguageText(failure), LanguageText(99), MB_OK | MB_ICONERROR);
    else
        MessageBox(this, LanguageText(checked ? success : 317), LanguageText(100), MB_OK | MB_ICONINFORMATION);
}

} // namespace ax
