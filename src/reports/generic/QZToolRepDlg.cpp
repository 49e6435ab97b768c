/*
 * Runs the report page: one logger file at a time is loaded into m_report, shown in a grid with a
 * measurement list above each channel, and written out as the chosen reports. A binary file is
 * read at once, while an XML file first fills the set list and is read for the chosen set. A
 * change of file or set removes the grid, replaces m_report and builds the grid again, since its
 * rows and columns are counted from the report. The owner must set FileListText and DataFolder and
 * call SplitFileList before the window is created.
 */
#include "reports/generic/QZToolRepDlg.h"

#include "reports/generic/ReportGrid.h"

#include "datalogger/DataLoggerTexts.h"
#include "foundation/Globals.h"
#include "foundation/XmlDocument.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr Colour kGrey204 = RGB(204, 204, 204);
constexpr int kBackground = 354;
} // namespace

// Removes one ending at most, the first in the list that matches without regard to case. With
// ".csv" and ".pdf", "a.PDF" becomes "a" and "a.csv.pdf" becomes "a.csv".
std::wstring ReportBasePath(const std::wstring& chosen, std::initializer_list<std::wstring_view> endings) {
    std::wstring path = Trim(chosen);
    for (std::wstring_view ending : endings)
        if (path.size() >= ending.size() && EqualsNoCase(path.substr(path.size() - ending.size()), ending)) {
            path.resize(path.size() - ending.size());
            break;
        }
    return path;
}

// `kind` comes without its dot. Both the extension and the file lookup ignore case, so "run.dl"
// passes for kind "DL" if the folder holds "RUN.DL".
bool FindDataLoggerFile(const std::wstring& folder, const std::wstring& name, const std::wstring& kind) {
    return HasExtensionNoCase(name, L"." + kind) && FindFileNoCase(ToPath(folder), name).has_value();
}

CQZToolRepDlg::CQZToolRepDlg(Window* parent)
    : Dialog(kTemplate, parent), m_report(std::make_unique<CQzToolReports>()) {}

CQZToolRepDlg::~CQZToolRepDlg() = default;

// The grid's height and the scroller both take this figure, so a change here affects the two
// together.
int CQZToolRepDlg::RowHeight() {
    const std::wstring os = g_strOsName.Get();
    return os == L"WIN7" || os == L"WIN8" ? 20 : 17;
}

bool CQZToolRepDlg::SplitFileList() {
    // Names are added to those already held, so a second call extends the list instead of
    // replacing it.
    for (std::wstring& name : TakeFileNames(FileListText))
        m_fileNames.push_back(std::move(name));
    if (!m_fileNames.empty()) return true;
    MessageBox(this, LanguageText(91), LanguageText(99), MB_OK | MB_ICONERROR);
    return false;
}

bool CQZToolRepDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_DLG_GENERIC"), *this, kTemplate, 96.0);
    m_files = Item<ComboBox>(kFiles);
    m_sets = Item<ComboBox>(kSets);
    SubclassDlgItem(kGenerate, m_generate);
    HandleCommand(kGenerate, [this] { GenerateReport(); });
    HandleCommand(kFiles, [this] { OnFileChange(); }, CBN_SELCHANGE);
    HandleCommand(kSets, [this] { OnSetChange(); }, CBN_SELCHANGE);
    // The two choices stand apart in the template (their labels between them), so each clears the other.
    for (auto [chosen, other] : {std::pair{kShown, kAll}, {kAll, kShown}})
        HandleCommand(chosen, [this, chosen = chosen, other = other] {
            Item<Button>(chosen).SetCheck(1);
            Item<Button>(other).SetCheck(0);
        });
    m_scroller.Create(*this, kVerticalBar, kHorizontalBar, RowHeight());
    m_lastFileIndex = -1;
    m_currentSet.clear();
    for (size_t i = 0; i < m_fileNames.size(); ++i)
        m_files.InsertString(int(i), m_fileNames[i]);
    m_files.SetCurSel(0);
    // Recorded so that OnFileChange ignores a choice of the file that is already loaded.
    m_lastFileIndex = 0;
    if (!m_fileNames.empty() && IsXmlFileName(m_fileNames[0])) {
        // "ONINIT" reads the first set without touching the grid, which does not exist yet;
        // BuildGrid below makes it from the result.
        ReadSetList(m_fileNames[0], L"ONINIT");
        m_sets.EnableWindow(true);
    } else {
        if (!m_fileNames.empty()) m_report->ReadBinaryDataLogger(DataFolder, m_fileNames[0]);
        m_sets.EnableWindow(false);
    }
    Item<Label>(kTestType).SetTextColor(RGB(0, 0, 255));
    if (m_files.GetCount() > 0) {
        m_files.SetCurSel(0);
        m_currentFile = m_files.GetLBText(0);
        SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
    }
    BuildGrid();
    // BuildGrid has given the scroller its content size when there are test points; this gives it
    // the visible size.
    m_scroller.Resize(GetClientRect().Width(), GetClientRect().Height());
    Item<Button>(kCsv).SetCheck(1);
    Item<Button>(kAll).SetCheck(1);
    for (int id : {kShown, kAll})
        GetDlgItem(id).SetCtlColors(kNoColour, RGB(229, 229, 229));
    ApplyLabelLooks();
    ShowFileInfo();
    ShowTexts();
    Invalidate();
    UpdateWindow();
    return true;
}

bool CQZToolRepDlg::PreTranslateMessage(Message& msg) {
    // Escape and Enter are left to the view, which closes on them.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) return false;
    return Dialog::PreTranslateMessage(msg);
}

bool CQZToolRepDlg::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

void CQZToolRepDlg::ApplyLabelLooks() {
    // Returns the label, so the callers below can go on to set its font and text colour.
    auto look = [this](int id, Colour background, bool gradient) {
        Label label = Item<Label>(id);
        label.SetBkColor(background, background, gradient);
        label.SetTransparent(true);
        return label;
    };
    Label type = look(kTestType, kGrey204, true);
    type.SetFont(L"Arial", 14, 700);
    type.SetTextColor(RGB(0, 0, 255));
    for (int id : {1268, 1278, 1280, 1269})
        look(id, kGrey204, false);
    for (int id : {3826, 3827})
        look(id, kGrey204, true);
    for (int id : {kSerial, kDate}) {
        Label label = look(id, kGrey204, true);
        label.SetFont(L"Arial", 15, 700);
        label.SetTextColor(RGB(132, 132, 132));
    }
    Label broadcast = look(1272, kGrey204, false);
    broadcast.SetFont(L"Arial", 14, 700);
    broadcast.SetTextColor(RGB(0, 0, 0));
}

void CQZToolRepDlg::ShowTexts() {
    AddToolTips();
    static const std::pair<int, int> kTexts[] = {{1278, 245}, {1268, 246}, {1269, 251}, {1280, 249},
                                                 {kGenerate, 241}, {3826, 469}, {3827, 468}, {1272, 248}};
    for (auto [id, text] : kTexts)
        SetDlgItemText(id, LanguageText(text));
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
    Invalidate();
}

void CQZToolRepDlg::AddToolTips() {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    static const std::pair<int, int> kTips[] = {{kFiles, 394}, {kGenerate, 393}, {kCsv, 405}, {kPdf, 406},
                                                {kBlock, 399}, {kXml, 462},      {kShown, 429}, {kAll, 429}};
    for (auto [id, text] : kTips)
        m_toolTips->AddTool(GetDlgItem(id), LanguageText(text));
    // The channel lists must exist by now, so OnInitDialog calls BuildGrid before ShowTexts.
    for (const auto& list : m_channelLists)
        m_toolTips->AddTool(*list, LanguageText(398));
    m_toolTips->Activate(true);
}

// ---- Files and sets ------------------------------------------------------------------------------------------

void CQZToolRepDlg::ReadSetList(const std::wstring& file, const std::wstring& mode) {
    m_sets.ResetContent();
    // The item data of the set list are indexes into this vector, so the two are always emptied
    // together.
    m_setEntries.clear();
    for (const SetEntry& entry : ReadSetEntries(DataFolder + L"/" + file, true))
        AddSetEntry(entry);
    m_sets.SetCurSel(0);
    if (mode == L"ONINIT") {
        m_currentSet = m_sets.GetCount() > 0 ? m_sets.GetLBText(0) : L"";
        ReadChosenSet();
    } else if (mode == L"COMBO") {
        // Reads the first set and also rebuilds the grid, which "ONINIT" leaves to its caller.
        OnSetChange();
    }
}

// The entry shows the name and a band suffix; the name and band themselves stay with the entry, so a band
// of any length reads back right.
void CQZToolRepDlg::AddSetEntry(const SetEntry& entry) {
    const int index = m_sets.InsertString(m_sets.GetCount(), SetEntryText(entry));
    // The size before the push is the index that the entry is about to get.
    m_sets.SetItemData(index, m_setEntries.size());
    m_setEntries.push_back(entry);
}

// Reads the set chosen in the set list into a fresh writer (which stays empty when the file lists no set).
void CQZToolRepDlg::ReadChosenSet() {
    const int selected = m_sets.GetCurSel();
    // BuildGrid places its controls at fixed positions counted from the unscrolled page, so the
    // page goes back to its origin first.
    m_scroller.Home();
    m_currentFile = m_files.GetCurSel() >= 0 ? m_files.GetLBText(m_files.GetCurSel()) : L"";
    m_report = std::make_unique<CQzToolReports>();
    // Both an empty selection and an index beyond the stored entries leave the new writer empty.
    if (selected >= 0 && m_sets.GetItemData(selected) < m_setEntries.size()) {
        const SetEntry& entry = m_setEntries[m_sets.GetItemData(selected)];
        // A file without child files is read where it lies. One with child files is merged first
        // and then read under the same name from Files/TEMP; if the merge fails, nothing is read.
        if (!CDataLoggerParser::HasChildFiles(DataFolder, m_currentFile))
            m_report->ReadXmlDataLogger(DataFolder, m_currentFile, entry.name, entry.band, 1);
        else if (CDataLoggerParser::MergeChildFiles(DataFolder, m_currentFile))
            m_report->ReadXmlDataLogger(DataFolderPath() + L"/Files/TEMP", m_currentFile, entry.name, entry.band, 1);
    }
    ShowFileInfo();
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
}

void CQZToolRepDlg::MoveOverViewArea() {
    Window view = GetParent();
    // 3953 is the kPageArea control of CGenericReportView. A parent without such a control leaves
    // the page where it is.
    Window area = view ? view.GetDlgItem(3953) : Window();
    if (!area) return;
    Rect rect = area.GetWindowRect();
    // The page is a child of the view, so the screen rectangle has to be turned into the view's
    // client coordinates.
    view.ScreenToClient(rect);
    PlaceOver(rect);
    UpdateWindow();
    Invalidate();
}

// Picking the set that is already loaded returns early and leaves the grid alone. That test relies
// on m_currentSet, which OnFileChange clears when the file changes.
void CQZToolRepDlg::OnSetChange() {
    m_currentFile = m_files.GetCurSel() >= 0 ? m_files.GetLBText(m_files.GetCurSel()) : L"";
    const int selected = m_sets.GetCurSel();
    const std::wstring text = selected >= 0 ? m_sets.GetLBText(selected) : L"";
    // A file without a set still replaces what was loaded, so that no report carries its name over another's data.
    if (text == m_currentSet && selected >= 0) return;
    m_currentSet = text;
    // The order matters: the old controls go while they still belong to the old report, then the
    // report is replaced, then the new grid takes its counts from it.
    DestroyGrid();
    ReadChosenSet();
    BuildGrid();
    MoveOverViewArea();
}

void CQZToolRepDlg::OnFileChange() {
    const int selected = m_files.GetCurSel();
    if (selected == m_lastFileIndex) return;
    const std::wstring chosen = m_files.GetLBText(selected);
    const bool xml = IsXmlFileName(chosen);
    // A missing file leaves the loaded one chosen, under its own name.
    if (!FindDataLoggerFile(DataFolder, chosen, xml ? L"XML" : L"DL")) {
        MessageBox(this, chosen + L": " + LanguageText(91), LanguageText(99), MB_OK | MB_ICONERROR);
        m_files.SetCurSel(m_lastFileIndex);
        return;
    }
    m_currentFile = chosen;
    // Without this, a set in the new file with the same text as the old one would look unchanged
    // to OnSetChange and would not be read.
    m_currentSet.clear();
    if (xml) {
        m_lastFileIndex = selected;
        // The set list does the rest for an XML file: "COMBO" ends in OnSetChange, which reads the
        // first set and rebuilds the grid.
        ReadSetList(m_currentFile, L"COMBO");
        m_sets.EnableWindow(true);
        return;
    }
    m_scroller.Home();
    m_lastFileIndex = selected;
    m_sets.EnableWindow(false);
    m_currentFile = m_files.GetLBText(m_files.GetCurSel());
    if (!m_report->CheckFileExists(DataFolder, m_currentFile)) {
        m_files.SetCurSel(0);
        return;
    }
    DestroyGrid();
    // A new writer is made for each file, so nothing of the previous file can remain in the
    // reports.
    m_report = std::make_unique<CQzToolReports>();
    const bool read = m_report->ReadBinaryDataLogger(DataFolder, m_currentFile);
    ShowFileInfo();
    if (!read) {
        // The old grid is already gone and there is no data for a new one, so the page closes. The
        // view checks that the window is still valid before it destroys it.
        DestroyWindow();
        return;
    }
    SetDlgItemText(kTestType, CDataLoggerParser::GetTestTypeName(m_report->Kind));
    BuildGrid();
    MoveOverViewArea();
}

// ---- The grid ------------------------------------------------------------------------------------------------

void CQZToolRepDlg::DestroyGrid() {
    // Each window is tested first, because BuildGrid creates none of them for a report without
    // test points.
    if (m_gridTitle) m_gridTitle.DestroyWindow();
    if (m_gridRule) m_gridRule.DestroyWindow();
    for (auto& list : m_channelLists)
        list->DestroyWindow();
    // The list objects are released after their windows are destroyed. FillChannelLists only
    // appends, so entries left here would shift the channel positions.
    m_channelLists.clear();
    if (m_grid) m_grid.DestroyWindow();
}

void CQZToolRepDlg::BuildGrid() {
    const CQzToolReports& r = *m_report;
    // A short file still gets a grid of kMinGridRows rows, and the rectangle below adds the height
    // of two more.
    const int rows = std::max(r.TestPointCount, kMinGridRows);
    // One column more than there are channels, for the point names: 3 channels give 4 column
    // widths.
    const int width = (r.ChannelCount + 1) * kColumnWidth;
    m_gridRect = {0, kGridTop, width, kGridTop + (rows + 2) * RowHeight()};
    // Leaves before any control is made, so a report without points has neither a grid nor channel
    // lists.
    if (r.TestPointCount == 0) return;
    m_grid.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SINGLESEL | LVS_REPORT, m_gridRect,
                  *this, kGrid);
    m_grid.SetExtendedStyle(LVS_EX_GRIDLINES);
    m_grid.SetCtlColors(kNoColour, kGridGreen);
    for (int c = 0; c < r.ChannelCount; ++c)
        m_grid.InsertColumn(c, r.Channels[c].Name, LVCFMT_LEFT, kColumnWidth);
    // Inserted at position 0 after the channel columns, which moves each of them one to the right.
    // With 3 channels they go from 0, 1, 2 to 1, 2, 3, which is why FillColumn writes to channel +
    // 1.
    m_grid.InsertColumn(0, LanguageText(250), LVCFMT_LEFT, kColumnWidth);
    m_grid.SetFont(Font{L"Courier New", 10});

    m_gridTitle.Create(Kind::Label, LanguageText(577), WS_CHILD | WS_VISIBLE | SS_CENTER, {120, kBlockTop, width, kBlockTop + 20},
                       *this, kGridTitle);
    m_gridTitle.SetTransparent(true);
    m_gridTitle.SetFont(L"Arial", 15, 700);
    m_gridTitle.SetTextColor(RGB(0, 0, 255));
    m_gridRule.Create(Kind::Label, L"", WS_CHILD | WS_VISIBLE, {120, kBlockTop + 25, width, kBlockTop + 28}, *this, kGridRule);
    m_gridRule.SetBkColor(RGB(255, 0, 0), RGB(255, 0, 0), true);
    // Needs m_grid to exist, because it also inserts the rows and fills the cells.
    FillChannelLists();

    m_scroller.SetContent({0, 0, m_gridRect.right + 10, m_gridRect.bottom + 10});
    // Checked again with each rebuild, so a choice made for the previous file or set does not
    // carry over.
    Item<Button>(kBlock).SetCheck(1);
}

void CQZToolRepDlg::FillChannelLists() {
    const CQzToolReports& r = *m_report;
    for (int c = 0; c < r.ChannelCount; ++c) {
        auto list = std::make_unique<ComboBox>();
        // Starts one column in, so the list stands over its channel's values and not over the
        // point names: channel 0 spans from one to two column widths.
        list->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_HSCROLL,
                     {kColumnWidth * (c + 1), kBlockTop + 35, kColumnWidth * (c + 2), kBlockTop + 55}, *this, kFirstChannelList + c);
        FillMeasurementList(*list, r, c);
        // The handler keeps its own copy of `c`, so each list reports its own channel after the
        // loop has ended.
        HandleCommand(kFirstChannelList + c, [this, c] { OnMeasurementChange(c); }, CBN_SELCHANGE);
        m_channelLists.push_back(std::move(list));
    }
    // The rows must be there before any cell text can be set, so the columns are filled in a
    // second loop.
    InsertPointRows();
    for (int c = 0; c < r.ChannelCount; ++c)
        FillColumn(SelectedTitle(*m_channelLists[c]), c);
}

void CQZToolRepDlg::InsertPointRows() {
    if (!m_grid) return;
    // Removing the rows also clears the cells of the channel columns, so callers have to fill the
    // columns again afterwards.
    m_grid.DeleteAllItems();
    for (int k = 0; k < m_report->TestPointCount && k < int(m_report->TestPoints.size()); ++k)
        m_grid.InsertItem(k, m_report->TestPoints[k].Name);
}

void CQZToolRepDlg::FillColumn(const std::wstring& title, int channel) {
    if (!m_grid) return;
    const int id = TitledMeasurement(*m_report, channel, title);
    // A title that matches no measurement of this channel leaves its column as it is, which is
    // blank right after InsertPointRows.
    if (id < 0) return;
    for (int row = 0; row < m_report->TestPointCount; ++row)
        m_grid.SetItemText(row, channel + 1, MeasurementCellText(*m_report, id, row, channel));
}

void CQZToolRepDlg::OnMeasurementChange(int changed) {
    InsertPointRows();
    // This call is handed the full set of lists and the state of the block box, so the choice may
    // reach other channels. All columns are therefore filled again, not just the changed one.
    FollowMeasurementChoice(m_channelLists, changed, Item<Button>(kBlock).GetCheck() == 1);
    for (int c = 0; c < m_report->ChannelCount && c < int(m_channelLists.size()); ++c)
        FillColumn(SelectedTitle(*m_channelLists[c]), c);
}

void CQZToolRepDlg::ShowFileInfo() {
    std::wstring serial, date;
    if (!FileDetailTexts(*m_report, serial, date)) return;
    SetDlgItemText(kSerial, serial);
    SetDlgItemText(kDate, date);
}

// ---- Scrolling -----------------------------------------------------------------------------------------------

void CQZToolRepDlg::PlaceOver(const Rect& area) {
    MoveWindow(area);
    m_scroller.Resize(area.Width(), area.Height());
}

// ---- Generate ------------------------------------------------------------------------------------------------

void CQZToolRepDlg::GenerateReport() {
    const bool csv = Item<Button>(kCsv).GetCheck() == 1;
    const bool pdf = Item<Button>(kPdf).GetCheck() == 1;
    const bool xml = Item<Button>(kXml).GetCheck() == 1;
    if (!csv && !pdf && !xml) {
        MessageBox(this, LanguageText(338), LanguageText(99), MB_OK | MB_ICONERROR);
        return;
    }
    // One chosen name serves all the outputs: "r.pdf" with CSV and PDF ticked gives "r.csv" and
    // "r.pdf".
    const auto base = [](const std::wstring& chosen) { return ReportBasePath(chosen, {L".csv", L".pdf"}); };
    FileDialog dialog(false, L"", L"", L"All Files(*.*)|*.*||", nullptr);
    // Lists the files that would be written for a chosen name. It must use the same base and
    // endings as the calls below, or the dialog would work with names other than those written.
    // What it captures by reference lives until DoModal has returned.
    dialog.SetWrittenFiles([&](const std::wstring& chosen) {
        std::vector<std::wstring> files;
        for (const auto& [wanted, ending] : {std::pair{csv, L".csv"}, {pdf, L".pdf"}, {xml, L".xml"}})
            if (wanted) files.push_back(base(chosen) + ending);
        return files;
    });
    if (dialog.DoModal() != IDOK) return;
    const std::wstring path = base(dialog.GetPathName());
    const bool all = Item<Button>(kAll).GetCheck() == 1;
    CQzToolReports& report = *m_report;
    if (!all) {
        // The shown-measurement outputs read their ids from the report, so the list choices are
        // copied into it before any writer runs. The bound on m_channelLists matters because the
        // lists can be fewer than the channels, as when the file has no test points.
        for (int c = 0; c < report.ChannelCount && c < int(m_channelLists.size()); ++c) {
            report.ShownMeasurements[c] = CDataLoggerParser::GetMeasurementId(SelectedTitle(*m_channelLists[c]));
        }
    }
    // Every output is written; the box reports a failure when any of them failed.
    bool failed = false;
    // "|=" evaluates its right side even when `failed` is already true, so a CSV that cannot be
    // written does not stop the PDF or XML; "||" would skip them.
    if (csv)
        failed |= (all ? report.ExportReportText(m_currentFile, path + L".csv")
                       : report.ExportReportCsv(m_currentFile, path + L".csv")) != 0;
    // Called once, before the PDF and XML outputs, so one request covers both; a CSV alone does
    // not need it.
    if (pdf || xml) report.AskReportInfo();
    if (pdf)
        failed |= (all ? report.WriteAllPdf(m_currentFile, path + L".pdf")
                       : report.WritePdf(m_currentFile, path + L".pdf")) != 0;
    if (xml) failed |= report.WriteXml(m_currentFile, path + L".xml") != 0;
    if (failed)
        MessageBox(this, LanguageText(339), LanguageText(99), MB_OK | MB_ICONERROR);
    else
        MessageBox(this, LanguageText(337), LanguageText(100), MB_OK | MB_ICONINFORMATION);
}

} // namespace ax
