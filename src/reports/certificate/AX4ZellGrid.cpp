/*
 * Builds and runs the two channel-by-test-point grids, each with a companion panel that holds the
 * row names. The base class does the shared work: it creates the lists, writes and colours the
 * cells, scrolls, and reorders rows by dragging, while the derived grids supply the layout, the
 * cell judgement and the scroll partner. Initialisation makes the tool tips and the scroller
 * first, then the derived content, where the measurement lists must stand before the rows are
 * built because the cells are filled from their selections. Values are read from the shared table
 * through RowOrder, so a drag changes only the order and the display. A vertical scroll moves the
 * panel and then, on most systems, the other grid.
 */
#include "reports/certificate/AX4ZellGrid.h"

#include <algorithm>
#include <numeric>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/Globals.h"
#include "reports/generic/GenericReports.h"
#include "reports/generic/ReportGrid.h"
#include "ui/DC.h"
#include "ui/CommonDialogs.h"
#include "ui/Cursor.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr int kBackground = 354;

// Selects the older layout and scroll behaviour: on these two systems the terrestrial lists start
// at 55 instead of 57, and a vertical scroll stays within its own grid and panel.
bool Win7Or8() {
    const std::wstring os = g_strOsName.Get();
    return os == L"WIN7" || os == L"WIN8";
}

} // namespace

// ---- The common grid -------------------------------------------------------------------------------------

CertificateGrid::CertificateGrid(int templateId, Window* parent, CertificatePanel* panel, int gridId, int firstList)
    : Dialog(templateId, parent), m_panel(panel), m_limits(ReadZellLimits()), m_gridId(gridId),
      m_firstList(firstList) {
    // Every slot is set, including those past RowCount, so row r shows test point r until a row is
    // dragged.
    std::iota(RowOrder.begin(), RowOrder.end(), 0);
}

// Returns a reference, so the empty text has to be static: a temporary would be gone by the time
// the caller read it.
const std::wstring& CertificateGrid::Value(int column, int id, int point) const {
    static const std::wstring empty;
    return Table ? Table->Value(column, id, point) : empty;
}

bool CertificateGrid::Present(int column, int id) const {
    return Table && Table->IsPresent(column, id);
}

// Empty text covers a column out of range, a column whose list has not been made yet and a list
// without a selection, so callers can ask at any stage of the set-up.
std::wstring CertificateGrid::ShownMeasurement(int column) const {
    if (column < 0 || column >= int(MeasurementLists.size()) || !MeasurementLists[column]) return L"";
    const ComboBox& list = *MeasurementLists[column];
    const int selected = list.GetCurSel();
    return selected < 0 ? L"" : list.GetLBText(selected);
}

// The steps depend on each other: SetUpContent adds tools to both tool tips and, through
// BuildRows, gives the scroller its row height, so all three must exist before it runs. The panel
// needs a window by then too, since its tool tip and row list are created as its children.
bool CertificateGrid::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(GetTemplateName()), *this, GetTemplateId(), 96.0);
    m_toolTip = std::make_unique<ToolTipCtrl>();
    m_toolTip->Create(*this);
    m_panel->ToolTip = std::make_unique<ToolTipCtrl>();
    m_panel->ToolTip->Create(*m_panel);
    // The panel follows the grid up and down, so that its rows stay beside the grid's; the wheel over either moves
    // both by the grid's rows.
    m_scroller.Create(*this, kVerticalBar, kHorizontalBar, 0, [this](int dy) { FollowVertical(dy); });
    m_scroller.TakeWheel(*m_panel);
    HandleNotify(m_gridId, LVN_BEGINDRAG, [this](const Notify& n) { OnBeginDrag(n.item); });
    SetUpContent();
    m_toolTip->Activate(true);
    m_panel->ToolTip->Activate(true);
    return true;
}

// Returning true tells Windows that the background has been drawn, so it is not erased again with
// the default brush.
bool CertificateGrid::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

bool CertificateGrid::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_MOUSEMOVE) m_toolTip->RelayEvent(msg);
    // Enter and Escape never close the grid.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return true;
    return Dialog::PreTranslateMessage(msg);
}

void CertificateGrid::StyleList(ListCtrl& list) {
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.SetCtlColors(kNoColour, kPassBackground);
    list.SetFont(Font{L"Courier New", 10});
}

// With `visible` false the list is created hidden, styled and only then shown, so it never appears
// in its unstyled look. Both settings end with a visible list.
void CertificateGrid::CreateGridList(const Rect& rect, bool visible) {
    GridList.Create(Kind::ListView, L"",
                    WS_CHILD | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOSCROLL | (visible ? std::uint32_t(WS_VISIBLE) : 0u),
                    rect, *this, m_gridId);
    StyleList(GridList);
    if (!visible) GridList.ShowWindow(SW_SHOW);
}

void CertificateGrid::CreateRowList(const Rect& rect) {
    m_panel->RowList.Create(Kind::ListView, L"",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOSCROLL, rect,
                            *m_panel, CertificatePanel::kRowList);
    StyleList(m_panel->RowList);
}

// Only measurements present in the channel get an entry, so a list index is not a measurement id:
// with ids 0, 3 and 5 present, index 1 is id 3. That is why the rest of the code goes from the
// shown name back to the id. The returned reference stays valid when the vector grows, as the
// vector holds pointers to the lists.
ComboBox& CertificateGrid::CreateMeasurementList(int column, const Rect& rect) {
    auto list = std::make_unique<ComboBox>();
    list->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, rect, *this,
                 m_firstList + column);
    const std::wstring& standard = Table ? Table->ChannelStandards[column] : L"";
    for (int id = 0; id < CertificateTable::kMeasurements; ++id)
        if (Present(column, id)) list->AddString(ShownMeasurementName(id, standard));
    list->SetCurSel(0);
    HandleCommand(m_firstList + column, [this, column] { OnMeasurementChanged(column); }, CBN_SELCHANGE);
    m_toolTip->AddTool(*list, LanguageText(398));
    if (int(MeasurementLists.size()) <= column) MeasurementLists.resize(size_t(column) + 1);
    MeasurementLists[column] = std::move(list);
    return *MeasurementLists[column];
}

// Table must be set if there are columns, and the measurement lists must already exist, since each
// column is filled from its list's selection. The result is in the panel's coordinates, while
// m_rows keeps the same information in the grid's own, because the two lists can stand at
// different heights in their windows.
ListRows CertificateGrid::BuildRows(bool panelColumn) {
    ListCtrl& names = m_panel->RowList;
    GridList.DeleteAllItems();
    if (panelColumn) names.InsertColumn(0, FlatTypeNames()[1], LVCFMT_LEFT, kColumnWidth);
    for (int c = 0; c < ColumnCount; ++c)
        GridList.InsertColumn(c, Table->ChannelNames[c], LVCFMT_LEFT, kColumnWidth);
    for (int r = 0; r < RowCount; ++r) {
        GridList.InsertItem(r, L"");
        names.InsertItem(r, Table ? Table->TestPointNames[RowOrder[r]] : L"");
    }
    for (int c = 0; c < ColumnCount; ++c)
        FillColumn(c, MeasurementIdFromName(ShownMeasurement(c)));
    // Both lists as tall as their rows as the toolkit draws them, which the panel's rows and the wheel follow.
    const ListRows grid = FitRows(GridList, Rows()), shown = FitRows(names, Rows());
    Rect place = GridList.GetWindowRect();
    ScreenToClient(place);
    m_rows = {place.top + grid.top, grid.pitch};
    m_scroller.SetRowHeight(grid.pitch);
    place = names.GetWindowRect();
    m_panel->ScreenToClient(place);
    return {place.top + shown.top, shown.pitch};
}

// Meaningful only after BuildRows, which gives the list its final height; until then the list is
// as flat as it was created.
int CertificateGrid::GridBottom() const {
    Rect place = GridList.GetWindowRect();
    ScreenToClient(place);
    return place.bottom;
}

// A window the size of its content needs no scroll bars until it is placed.
void CertificateGrid::FitContent(int width, int height) {
    for (int bar : {int(kVerticalBar), int(kHorizontalBar)})
        GetDlgItem(bar).ShowWindow(SW_HIDE);
    MoveWindow(0, 0, width, height);
    m_contentRect = GetWindowRect();
    ScreenToClient(m_contentRect);
}

// With no rows the last index is -1 and nothing is written.
void CertificateGrid::FillColumn(int column, int id) {
    if (id < 0 || id >= CertificateTable::kMeasurements || !GridList) return;
    WriteCells(column, id, 0, RowCount - 1);
}

// The id picks the values, but the colours are judged by the measurement shown in the list above
// the column. The list must therefore already show that measurement when this runs, or the values
// would be held against another measurement's limits.
void CertificateGrid::WriteCells(int column, int id, int first, int last) {
    static const std::wstring kNoValue = L"!!";
    const ColumnLook look{ShownMeasurement(column), ServiceOf(column)};
    for (int r = first; r <= last; ++r) {
        const std::wstring& value = Value(column, id, RowOrder[size_t(r)]);
        const std::wstring& text = value.empty() ? kNoValue : value;
        GridList.SetItemText(r, column, text);
        // The "!!" of a missing value is judged like any other text, so CellFails also decides how
        // an empty cell looks.
        const bool fails = CellFails(column, look, text);
        GridList.SetCellColors(r, column, fails ? kFailText : kPassText, fails ? kFailBackground : kPassBackground);
    }
}

// Without the panel's block check only this column is refilled. With it, each column that has the
// measurement is switched to it, and the others keep what they show.
void CertificateGrid::OnMeasurementChanged(int column) {
    const std::wstring name = ShownMeasurement(column);
    const int id = MeasurementIdFromName(name);
    if (id < 0) return;
    if (!m_panel->BlockChecked()) {
        FillColumn(column, id);
        return;
    }
    for (int i = 0; i < ColumnCount; ++i) {
        if (!Present(i, id)) continue;
        // Selected before the fill, because WriteCells takes the measurement to judge by from the
        // list.
        SelectMeasurementByName(i, name, id);
        FillColumn(i, id);
    }
}

void CertificateGrid::SelectMeasurementByName(int column, const std::wstring& name, int id) {
    if (column < 0 || column >= int(MeasurementLists.size()) || !MeasurementLists[column]) return;
    ComboBox& list = *MeasurementLists[column];
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::wstring entry = list.GetLBText(i);
        // The margin goes by two names, so a block change from a column showing "LINK MARGIN" must
        // also find "NOISE MARGIN" in another column's list.
        const bool margin = id == CDataLoggerParser::LM && (entry == L"LINK MARGIN" || entry == L"NOISE MARGIN");
        if (entry == name || margin) {
            list.SetCurSel(i);
            return;
        }
    }
}

// ---- Scrolling -------------------------------------------------------------------------------------------

void CertificateGrid::PlaceOver(const Rect& area) {
    MoveWindow(area);
    m_scroller.Resize(GetClientRect().Width(), GetClientRect().Height());
    m_scroller.SetContent(m_contentRect);
}

void CertificateGrid::OnVScroll(int code, int position) {
    m_scroller.Scroll(true, code, position);
}

void CertificateGrid::OnHScroll(int code, int position) {
    m_scroller.Scroll(false, code, position);
}

// Except on "WIN7" and "WIN8" the other grid moves as far, within its own content.
void CertificateGrid::FollowVertical(int dy) {
    ScrollChildren(*m_panel, 0, dy);
    CertificateGrid* partner = ScrollPartner();
    if (Win7Or8() || !partner || !partner->IsValid() || !partner->ScrollForwarding) return;
    // The partner's scroll calls its own FollowVertical, which finds this grid as its partner. The
    // cleared flag stops it there; otherwise the two would pass the move back and forth.
    ScrollForwarding = false;
    partner->m_scroller.ScrollBy(true, dy);
    ScrollForwarding = true;
}

// ---- Row drag --------------------------------------------------------------------------------------------

void CertificateGrid::OnBeginDrag(int item) {
    if (item < 0 || item >= RowCount) return;
    m_dragItem = item;
    m_dragging = true;
    m_dropItem = -1;
    m_windowUnderCursor = GridList;
    // The moves and the release reach the grid wherever the pointer goes.
    SetCapture();
}

// The point arrives in grid coordinates, goes to screen coordinates to find the window below it,
// and then to list coordinates for the row hit test. m_dropItem is the highlighted row, or -1
// outside the list and below its last row.
void CertificateGrid::OnMouseMove(Point point) {
    if (!m_dragging) return;
    ClientToScreen(point);
    const Window under = WindowFromPoint(point);
    if (!(under == m_windowUnderCursor)) {
        if (m_windowUnderCursor == GridList) {
            GridList.SetItemState(m_dropItem, 0, LVIS_DROPHILITED); // row -1: every row
            m_dropItem = -1;
        }
        m_windowUnderCursor = under;
    }
    if (!(under == GridList)) {
        SetCursor(Cursor::No);
        return;
    }
    if (m_dropItem >= 0) GridList.SetItemState(m_dropItem, 0, LVIS_DROPHILITED);
    GridList.ScreenToClient(point);
    m_dropItem = GridList.HitTest(point);
    SetCursor(m_dropItem < 0 ? Cursor::No : Cursor::Arrow);
    if (m_dropItem >= 0) GridList.SetItemState(m_dropItem, LVIS_DROPHILITED, LVIS_DROPHILITED);
}

// The drop uses the row found by the last mouse move, not the release point. A release over
// another window leaves the order as it was.
void CertificateGrid::OnLButtonUp(Point) {
    if (!m_dragging) return;
    ReleaseCapture();
    // The no-entry sign goes with the drag.
    SetCursor(Cursor::Arrow);
    m_dragging = false;
    if (m_windowUnderCursor == GridList) MoveDraggedRow();
}

void CertificateGrid::MoveDraggedRow() {
    if (m_dropItem >= 0) GridList.SetItemState(m_dropItem, 0, LVIS_DROPHILITED);
    const int from = m_dragItem, to = m_dropItem;
    m_dropItem = -1;
    if (to < 0 || from < 0 || from == to || GridList.GetSelectedCount() != 1) return;
    // Read before the rotation, after which this slot holds a different test point.
    const int point = RowOrder[size_t(from)];
    // Rotating moves one entry and shifts those between by one place. With the order 0 1 2 3 4,
    // dragging row 1 to row 3 gives 0 2 3 1 4, and dragging row 3 to row 1 gives 0 3 1 2 4.
    if (from < to)
        std::rotate(RowOrder.begin() + from, RowOrder.begin() + from + 1, RowOrder.begin() + to + 1);
    else
        std::rotate(RowOrder.begin() + to, RowOrder.begin() + from, RowOrder.begin() + from + 1);
    ListCtrl& names = m_panel->RowList;
    // Deleting first makes `to` the final index in both directions, matching the rotated order.
    names.DeleteItem(from);
    names.InsertItem(to, Table ? Table->TestPointNames[point] : L"");
    // The rows between the two places show the test points that moved up or down by one.
    const int first = std::min(from, to), last = std::max(from, to);
    for (int c = 0; c < ColumnCount; ++c)
        if (const int id = MeasurementIdFromName(ShownMeasurement(c)); id >= 0) WriteCells(c, id, first, last);
    GridList.SetItemState(from, 0, LVIS_SELECTED);
    GridList.SetItemState(to, LVIS_SELECTED, LVIS_SELECTED);
}

// ---- The terrestrial grid --------------------------------------------------------------------------------

const std::array<std::wstring, 14> CAX4ZellTerDlg::ServiceNames = {
    L"", L"A1", L"A2", L"A3", L"A4", L"A5", L"FM", L"DAB", L"Mux 1", L"Mux 2", L"Mux A", L"Mux B", L"Mux C", L"Mux D"};

CAX4ZellTerDlg::CAX4ZellTerDlg(Window* parent, CAX4FlatType* flatPanel)
    : CertificateGrid(kTemplate, parent, flatPanel, kGrid, kFirstMeasurementList), m_flatPanel(flatPanel) {}

// Defined here because the header only declares the satellite class ahead of this one, and the
// conversion to the base pointer needs its full definition.
CertificateGrid* CAX4ZellTerDlg::ScrollPartner() const {
    return m_satellite;
}

std::wstring CAX4ZellTerDlg::ChosenService(int column) const {
    if (column < 0 || column >= int(ServiceLists.size()) || !ServiceLists[column]) return L"";
    const int selected = ServiceLists[column]->GetCurSel();
    return selected < 0 ? L"" : ServiceLists[column]->GetLBText(selected);
}

bool CAX4ZellTerDlg::CellFails(int column, const ColumnLook& look, const std::wstring& text) const {
    return TerrestrialCellFails(m_limits, text, Table ? Table->ChannelStandards[column] : L"", look.measurement,
                                look.service);
}

// List r covers exactly one row: with a first row at 60 and a pitch of 18, list 2 runs from 96 to
// 114.
void CAX4ZellTerDlg::CreateFlatTypeLists(int rows, const ListRows& place) {
    const auto names = FlatTypeNames();
    for (int r = 0; r < rows; ++r) {
        auto list = std::make_unique<ComboBox>();
        const int top = place.top + place.pitch * r;
        list->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                     Rect{0, top, 85, top + place.pitch}, *m_flatPanel, CAX4FlatType::kFirstFlatList + r);
        list->SetFont(Font{L"MS Sans Serif", -10});
        // No taller than its row, whatever its font: a click anywhere in a row reaches that row's list alone.
        list->SetFieldHeight(place.pitch);
        for (const std::wstring& name : names)
            list->AddString(name);
        m_flatPanel->ToolTip->AddTool(*list, LanguageText(396));
        m_flatPanel->FlatTypeLists.push_back(std::move(list));
    }
}

// With terrestrial data this lays out the full grid, the lists above each column ending 5 units
// over the rows. Without it the window holds no grid, and the panel's flat lists serve the
// satellite grid instead, so that grid's window has to exist first to give its row positions and
// content height.
void CAX4ZellTerDlg::SetUpContent() {
    const int top = Win7Or8() ? 55 : 57;
    if (HasData && ColumnCount > 0) {
        // As tall as their rows once they are in (BuildRows).
        CreateGridList(Rect{0, top, ColumnCount * kColumnWidth, top}, false);
        CreateRowList(Rect{85, top, 165, top});
        for (int c = 0; c < ColumnCount; ++c) {
            CreateMeasurementList(c, Rect{80 * c, top - 50, 80 * c + 80, top - 25});
            auto service = std::make_unique<ComboBox>();
            service->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                            Rect{80 * c, top - 25, 80 * c + 80, top - 5}, *this, kFirstServiceList + c);
            for (const std::wstring& name : ServiceNames)
                service->AddString(name);
            service->SetCurSel(0);
            HandleCommand(kFirstServiceList + c, [this, c] { OnServiceChanged(c); }, CBN_SELCHANGE);
            m_toolTip->AddTool(*service, LanguageText(404));
            ServiceLists.push_back(std::move(service));
        }
        // BuildRows runs first and tells where the panel's rows ended up. Lists are made for
        // RowCount rows only, so the blank rows that fill up a short grid get none.
        CreateFlatTypeLists(RowCount, BuildRows(true));
        FitContent(ColumnCount * kColumnWidth + 10, GridBottom() + 10);
        m_flatPanel->ToolTip->AddTool(m_flatPanel->BlockCheck(), LanguageText(399));
        m_toolTip->AddTool(GridList, LanguageText(403));
        m_flatPanel->ToolTip->AddTool(m_flatPanel->RowList, LanguageText(403));
    } else {
        for (int id : {int(CAX4FlatType::kBlock), int(CAX4FlatType::kBlockLabel), int(CAX4FlatType::kServiceLabel)})
            m_flatPanel->GetDlgItem(id).ShowWindow(SW_HIDE);
        // The flats are the satellite grid's test points: each list stands level with its row there, and both
        // scroll as far.
        const CertificateGrid* satellite = ScrollPartner();
        const bool beside = satellite && satellite->IsValid();
        if (beside) {
            CreateFlatTypeLists(RowCount, satellite->ShownRows());
            m_scroller.SetRowHeight(satellite->ShownRows().pitch);
        }
        FitContent(135, beside ? satellite->ContentRect().Height() : 0);
    }
    Label type = Item<Label>(kTypeLabel);
    type.SetBkColor(RGB(204, 204, 204));
    type.SetTransparent(true);
    type.SetWindowText(LanguageText(214));
    Label block = Item<Label>(kBlockLabel);
    block.SetTransparent(true);
    block.SetWindowText(LanguageText(249));
}

// A service may be chosen for one column only; the blank first entry is exempt. If column 0 has
// "Mux A" and column 2 is set to it as well, a message appears and column 2 goes back to blank.
// The column is refilled either way, since its service is part of what its cells are judged by.
void CAX4ZellTerDlg::OnServiceChanged(int column) {
    for (int c = 0; c < ColumnCount; ++c) {
        if (ServiceLists[c]->GetCurSel() <= 0) continue;
        const std::wstring service = ChosenService(c);
        for (int other = 0; other < ColumnCount; ++other) {
            if (other == c || ChosenService(other) != service) continue;
            MessageBox(this, LanguageText(288), LanguageText(99), MB_OK | MB_ICONERROR);
            ServiceLists[column]->SetCurSel(0);
            FillColumn(column, MeasurementIdFromName(ShownMeasurement(column)));
            return;
        }
    }
    FillColumn(column, MeasurementIdFromName(ShownMeasurement(column)));
}

// ---- The satellite grid ----------------------------------------------------------------------------------

CAX4ZellSatDlg::CAX4ZellSatDlg(Window* parent, CAX4ZellTerDlg* terrestrialGrid, SatTypeNames* typePanel)
    : CertificateGrid(kTemplate, parent, typePanel, kGrid, kFirstMeasurementList), TerGrid(terrestrialGrid) {}

// Satellite cells are judged by measurement alone, so neither the column nor a service matters
// here.
bool CAX4ZellSatDlg::CellFails(int, const ColumnLook& look, const std::wstring& text) const {
    return SatelliteCellFails(m_limits, text, look.measurement);
}

void CAX4ZellSatDlg::SetUpContent() {
    // As tall as their rows once they are in (BuildRows).
    const int top = 55;
    CreateGridList(Rect{0, top, ColumnCount * kColumnWidth, top}, true);
    CreateRowList(Rect{0, top, 80, top});
    for (int c = 0; c < ColumnCount; ++c)
        CreateMeasurementList(c, Rect{80 * c, 5, 80 * c + 80, 30});
    // The panel gets its name column only when there is at least one channel.
    BuildRows(ColumnCount > 0);
    Label block = Item<Label>(kBlockLabel);
    block.SetBkColor(RGB(204, 204, 204));
    block.SetTransparent(true);
    block.SetWindowText(LanguageText(249));
    // Comes after BuildRows, as the content height is taken from the fitted list.
    FitContent(ColumnCount * kColumnWidth + 10, GridBottom() + 10);
    m_panel->ToolTip->AddTool(m_panel->BlockCheck(), LanguageText(399));
    m_toolTip->AddTool(GridList, LanguageText(403));
    m_panel->ToolTip->AddTool(m_panel->RowList, LanguageText(403));
}

} // namespace ax
