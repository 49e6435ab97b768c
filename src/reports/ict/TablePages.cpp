// What every table of the installation report PDFs shares: its pages (point pages of the best list, each
// over every channel page) and its header, continuation line and column headings from the layout file.
#include "datalogger/DataLoggerTexts.h"
#include "reports/generic/PdfText.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/TableLayout.h"
#include "reports/ict/TdtReports.h"

namespace ax {

void DrawRowRules(HPDF_Page page, float left, float right, float top, int rows) {
    for (int i = 1; i <= rows; ++i)
        DrawRule(page, left, top - 25.0f * i, right, top - 25.0f * i);
}

int CTdtReports::SaveDocument(const std::wstring& path) {
    const int result = SaveReportDocument(PdfDoc, path);
    PdfDoc = nullptr;
    return result;
}

std::vector<int> CTdtReports::PageRows(PageClass kind, int k) {
    std::vector<int> rows;
    const int to = PageStart(kind, k + 1);
    for (int c = PageStart(kind, k); c < to && c < ChannelCount; ++c)
        if (InClass(kind, c)) rows.push_back(c);
    return rows;
}

void CTdtReports::PageTable(const TableLayout& table, int listed, int outputPoint, int inputPoint) {
    PointsPerPage = table.pointsPerPage;
    PointCount = BestCount;
    const int pointPages = PointsPerPage > 0 ? (PointCount + PointsPerPage - 1) / PointsPerPage : 1;
    ChannelPages = (listed + RowsPerPage - 1) / RowsPerPage;
    FirstPage = true;
    LastPointPage = false;
    for (PointPage = 1; PointPage <= pointPages; ++PointPage) {
        LastPointPage = PointPage == pointPages;
        for (int k = 1; k <= ChannelPages; ++k) {
            HPDF_Page page = AddOutlinedPage(PdfDoc, OutlineRoot, kReportPageWidth, kReportPageHeight);
            if (table.terrestrial) {
                DrawTerrestrialRules(page, table.kind, k);
                EmptyTextBlock(page, 40, 480);
                WriteTerrestrialTable(page, table, k, outputPoint, inputPoint);
            } else {
                DrawSatelliteRules(page, table.kind, k, listed);
                EmptyTextBlock(page, 40, 480);
                WriteSatelliteTable(page, table, k, outputPoint, inputPoint);
            }
            FirstPage = false;
        }
    }
}

// The table's header on its first page, else the continuation line; then its column headings in
// "Helvetica" 7.5, the font the rows keep. The table's column headings node is returned.
XmlTreeNode CTdtReports::DrawTableHeadings(HPDF_Page page, const TableLayout& t) {
    UseFont(page, "Times-Bold", 12);
    XmlTreeNode top = XmlTreeNode::OpenFile(DataFolderPath() + L"/ConfigFiles/" + t.file, nullptr);
    XmlTreeNode group = DocumentElement(top, t.root).GetChildNodeByName(t.group);
    // The group's page header must be there for its first page's headings; a missing header empties them too.
    if (FirstPage && t.opensGroup && group.GetChildNodeByName(L"PageHeader").IsEmpty()) group = XmlTreeNode();
    XmlTreeNode table = group.GetChildNodeByName(t.table);
    if (FirstPage) {
        const XmlTreeNode header = table.GetChildNodeByName(L"TableHeader");
        for (size_t i = 0; i < t.header.size(); ++i) {
            UseFont(page, t.header[i].font, t.header[i].size);
            DrawPdfText(page, 40, t.header[i].y,
                        FirstText(header.GetChildNodeByName(Numbered(L"TableLine", int(i) + 1).c_str())));
        }
        if (header.IsEmpty()) table = XmlTreeNode();
    } else {
        UseFont(page, "Times-Roman", 12);
        DrawPdfText(page, 40, t.continuationY, L"(Continuación)");
    }
    UseFont(page, "Helvetica", 7.5);
    const XmlTreeNode columns = table.GetChildNodeByName(L"ColumnHeader");
    for (const TableLayout::Heading& h : t.headings)
        DrawPdfText(page, h.x, h.y, HeadingText(columns, h.column, h.line));
    return columns;
}

} // namespace ax
