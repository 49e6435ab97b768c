#pragma once
// The certificate's two measurement grids: one column per channel, one row per test point, a measurement list
// above each column (and, terrestrial only, a service list), cells coloured against the limits, rows that can
// be dragged to another place, and scrolling that moves the panel beside the grid with it. The grid shows the
// values of the writer's table of its side; it keeps no copy of them.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "reports/certificate/AX4FlatType.h"
#include "reports/certificate/CertificateRules.h"
#include "reports/certificate/CertificateTable.h"
#include "reports/generic/ReportGrid.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace ax {

class CertificateGrid : public ui::Dialog {
public:
    static constexpr int kColumnWidth = 80, kMinRows = 8, kVerticalBar = 33290, kHorizontalBar = 33291;
    static constexpr ui::Colour kPassBackground = ui::RGB(0, 255, 100), kFailBackground = ui::RGB(0, 255, 255),
                               kFailText = ui::RGB(255, 0, 0), kPassText = ui::RGB(0, 0, 0);

    CertificateGrid(int templateId, ui::Window* parent, CertificatePanel* panel, int gridId, int firstList);

    // Filled by the certificate dialog before the window is made.
    const CertificateTable* Table = nullptr;
    int RowCount = 0, ColumnCount = 0;
    std::array<int, CertificateTable::kPoints> RowOrder; // the test point shown in each row
    bool ScrollForwarding = true;

    ui::ListCtrl GridList;
    std::vector<std::unique_ptr<ui::ComboBox>> MeasurementLists;

    // The measurement name shown above a column; empty when it has none.
    std::wstring ShownMeasurement(int column) const;
    const std::wstring& Value(int column, int id, int point) const;
    bool Present(int column, int id) const;
    // Writes a column's cells for a measurement id ("!!" where there is no value) with their colours; an id
    // outside 0..16 leaves the column as it is.
    void FillColumn(int column, int id);
    void OnMeasurementChanged(int column);
    // Selects the first entry of a column's measurement list named `name` (the margin under either of its
    // names); the selection stays when there is none.
    void SelectMeasurementByName(int column, const std::wstring& name, int id);
    // What a column's cells are judged by: its shown measurement and, terrestrial only, its service.
    struct ColumnLook {
        std::wstring measurement, service;
    };
    virtual bool CellFails(int column, const ColumnLook& look, const std::wstring& text) const = 0;

    // Places the window over `area` (the parent's client coordinates) and sizes its scroll bars to it.
    void PlaceOver(const ui::Rect& area);
    // A scroll bar's step; a vertical move moves the panel's content too and is passed on to the other grid.
    void OnVScroll(int code, int position);
    void OnHScroll(int code, int position);
    // Back to the content's top left, the panel and the other grid following.
    void ScrollHome() { m_scroller.Home(); }
    ui::Point ScrollOffset() const { return m_scroller.Offset(); }
    const ui::Rect& ContentRect() const { return m_contentRect; }
    // Where the grid's rows stand in its content, unscrolled: the first row's top and the pitch.
    const ListRows& ShownRows() const { return m_rows; }

    // Row drag: the row under the list's begin-drag notice takes the mouse capture; the moves highlight the
    // row under the pointer and the release over the list moves the dragged row there (grid client
    // coordinates).
    void OnBeginDrag(int item);
    void OnMouseMove(ui::Point point) override;
    void OnLButtonUp(ui::Point point) override;
    bool Dragging() const { return m_dragging; }

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    bool PreTranslateMessage(ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}

    // The grid's content, made during initialisation.
    virtual void SetUpContent() = 0;
    // The grid to which vertical scrolling is passed on, when it has a window and takes it.
    virtual CertificateGrid* ScrollPartner() const = 0;
    virtual std::wstring ServiceOf(int) const { return L""; }
    // A list look: grid lines, full-row selection, green cells, Courier New 10.
    static void StyleList(ui::ListCtrl& list);
    void CreateGridList(const ui::Rect& rect, bool visible);
    void CreateRowList(const ui::Rect& rect);
    ui::ComboBox& CreateMeasurementList(int column, const ui::Rect& rect);
    // Column headings and rows of both lists, each column filled with its shown measurement; then both lists as
    // tall as their rows (FitRows). Where the panel's list shows its rows, in the panel.
    ListRows BuildRows(bool panelColumn);
    // Moves the window to (0, 0) at the size of its content and keeps that size for the scroll ranges.
    void FitContent(int width, int height);
    // The bottom of the grid's list in the window's content.
    int GridBottom() const;
    int Rows() const { return std::max(RowCount, int(kMinRows)); }

    CertificatePanel* m_panel;
    ZellLimits m_limits;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTip;

    ListRows m_rows;
    PageScroller m_scroller;

private:
    void FollowVertical(int dy);
    void MoveDraggedRow();
    // Writes rows first..last of a column for a measurement id, with their colours.
    void WriteCells(int column, int id, int first, int last);

    int m_gridId, m_firstList;
    ui::Rect m_contentRect;
    bool m_dragging = false;
    int m_dragItem = -1, m_dropItem = -1;
    ui::Window m_windowUnderCursor; // at the drag's last mouse move
};

class CAX4ZellSatDlg;

class CAX4ZellTerDlg : public CertificateGrid {
public:
    static constexpr int kTemplate = 290, kGrid = 2126, kFirstMeasurementList = 1358, kFirstServiceList = 1613,
                         kTypeLabel = 3444, kBlockLabel = 3445;
    static const std::array<std::wstring, 14> ServiceNames;

    CAX4ZellTerDlg(ui::Window* parent, CAX4FlatType* flatPanel);

    bool HasData = false;
    std::vector<std::unique_ptr<ui::ComboBox>> ServiceLists;

    // The satellite grid that vertical scrolling is passed on to (or none).
    void LinkSatelliteGrid(CAX4ZellSatDlg* grid) { m_satellite = grid; }
    std::wstring ChosenService(int column) const;
    void OnServiceChanged(int column);
    bool CellFails(int column, const ColumnLook& look, const std::wstring& text) const override;

protected:
    void SetUpContent() override;
    CertificateGrid* ScrollPartner() const override;
    std::wstring ServiceOf(int column) const override { return ChosenService(column); }

private:
    // One flat-type list per row, each level with the row `rows` places in the panel.
    void CreateFlatTypeLists(int rows, const ListRows& place);
    CAX4FlatType* m_flatPanel;
    CAX4ZellSatDlg* m_satellite = nullptr;
};

class CAX4ZellSatDlg : public CertificateGrid {
public:
    static constexpr int kTemplate = 291, kGrid = 2127, kFirstMeasurementList = 1868, kBlockLabel = 3446;

    CAX4ZellSatDlg(ui::Window* parent, CAX4ZellTerDlg* terrestrialGrid, SatTypeNames* typePanel);

    CAX4ZellTerDlg* TerGrid; // the current terrestrial grid, or none
    bool CellFails(int column, const ColumnLook& look, const std::wstring& text) const override;

protected:
    void SetUpContent() override;
    CertificateGrid* ScrollPartner() const override { return TerGrid; }
};

} // namespace ax
