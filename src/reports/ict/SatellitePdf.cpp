// The satellite documents of the installation reports: ICT tables 4.3 (or 3.3B-b for an IF test) and 4.4
// from ICT_Config.xml, and TDT tables 4.2 and 4.3 from TDT_Config.xml; one layout each, paged by test point
// columns and channel rows.
#include <vector>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/TdtReports.h"

namespace ax {

// A satellite table's layout: where its texts stand and what it lists.
struct SatelliteTable {
    struct HeaderLine {
        float y;
        const char* font;
        float size;
    };
    struct Heading {
        int column, line;
        float x, y;
    };
    const wchar_t* file;  // layout file in ConfigFiles
    const wchar_t* root;  // its top element
    const wchar_t* group; // the group of satellite tables
    const wchar_t* table; // the table element
    int kind;             // 1 levels, 2 BER, 3 IF test
    bool opensGroup;      // the group's first table: its first page looks at the group's page header
    std::vector<HeaderLine> header;
    float continuationY;
    std::vector<Heading> headings; // kind 2 repeats ColHeading2 per point column besides these
    int pointsPerPage;
    int question;
};

namespace {

constexpr float kPageWidth = 800, kPageHeight = 530;

const SatelliteTable kIct43{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT43", 1, true,
                            {{450, "Times-Bold", 12}, {438, "Times-Bold", 12}}, 440,
                            {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {2, 3, 95, 400},
                             {3, 1, 200, 420}, {3, 2, 200, 410}, {3, 3, 200, 400}, {4, 1, 305, 420},
                             {4, 2, 305, 410}, {4, 3, 380, 380}, {5, 1, 505, 420}, {5, 2, 505, 410},
                             {5, 3, 580, 380}},
                            4, 0};
const SatelliteTable kIct33Bb{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT33Bb", 3, true,
                              {{489, "Times-Bold", 12}, {474, "Times-Roman", 11}, {462, "Times-Roman", 11},
                               {450, "Times-Roman", 11}, {438, "Times-Roman", 11}},
                              440,
                              {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {3, 1, 305, 420},
                               {3, 2, 305, 410}, {3, 3, 580, 380}, {4, 1, 505, 420}, {4, 2, 505, 410},
                               {4, 3, 400, 380}},
                              4, 0};
const SatelliteTable kIct44{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT44", 2, false,
                            {{480, "Times-Bold", 12}, {465, "Times-Roman", 12}}, 470,
                            {{1, 1, 45, 450}, {1, 2, 45, 440}}, 12, 1};
const SatelliteTable kTdt42{L"TDT_Config.xml", L"TDTReport", L"TDTSatTables", L"TABLETDT42", 1, true,
                            {{450, "Times-Bold", 12}, {435, "Times-Bold", 12}}, 440,
                            {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {3, 1, 200, 420},
                             {3, 2, 200, 410}, {4, 1, 305, 420}, {4, 2, 305, 410}, {4, 3, 380, 380},
                             {5, 1, 505, 420}, {5, 2, 505, 410}, {5, 3, 580, 380}},
                            4, 0};
const SatelliteTable kTdt43{L"TDT_Config.xml", L"TDTReport", L"TDTSatTables", L"TABLETDT43", 2, false,
                            {{490, "Times-Bold", 12}, {475, "Times-Roman", 12}, {462, "Times-Roman", 12}}, 470,
                            {{1, 1, 45, 450}}, 12, 1};

std::wstring Numbered(const wchar_t* name, int n) {
    return name + std::to_wstring(n);
}

std::wstring FirstText(const XmlTreeNode& node) {
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

} // namespace

int CTdtReports::WriteIctSatellitePdf(int outputPoint, int inputPoint, std::wstring path) {
    RowsPerPage = 10;
    const SatelliteTable& first = SatIfTest ? kIct33Bb : kIct43;
    AskObservation(0, SatIfTest ? L"Ahora puede añadir anotaciones a la tabla 3.3B-b (test de FI en satélite):"
                                : L"Ahora puede añadir anotaciones a la tabla 4.3 (medidas de nivel de señal):");
    AskObservation(1, L"Ahora puede añadir anotaciones a la tabla 4.4 (medidas de BER):");
    PdfDoc = nullptr;
    for (const SatelliteTable* table : {&first, &kIct44}) {
        const int listed = table->kind == 3 ? ChannelCount - CountDigitalChannels() : CountDigitalChannels();
        if (listed == 0) continue;
        if (!PdfDoc && !(PdfDoc = NewReportDocument(&OutlineRoot))) return -1;
        PageSatelliteTable(*table, listed, outputPoint, inputPoint);
    }
    if (!PdfDoc) return -1;
    const int result = SaveReportDocument(PdfDoc, path);
    PdfDoc = nullptr;
    return result;
}

int CTdtReports::WriteTdtSatellitePdf(int outputPoint, int inputPoint, std::wstring path) {
    RowsPerPage = 10;
    AskObservation(0, L"Ahora puede añadir anotaciones a la tabla 4.2 (medidas de nivel de señal):");
    AskObservation(1, L"Ahora puede añadir anotaciones a la tabla 4.3 (medidas de BER):");
    const int digital = CountDigitalChannels();
    if (digital == 0 || !(PdfDoc = NewReportDocument(&OutlineRoot))) return -1;
    for (const SatelliteTable* table : {&kTdt42, &kTdt43})
        PageSatelliteTable(*table, digital, outputPoint, inputPoint);
    const int result = SaveReportDocument(PdfDoc, path);
    PdfDoc = nullptr;
    return result;
}

// Point pages of the best list, each over every channel page; only the table's first page has its header.
void CTdtReports::PageSatelliteTable(const SatelliteTable& table, int listed, int outputPoint, int inputPoint) {
    PointsPerPage = table.pointsPerPage;
    PointCount = BestCount;
    const int pointPages = (PointCount + PointsPerPage - 1) / PointsPerPage;
    ChannelPages = (listed + RowsPerPage - 1) / RowsPerPage;
    FirstPage = true;
    LastPointPage = false;
    for (PointPage = 1; PointPage <= pointPages; ++PointPage) {
        LastPointPage = PointPage == pointPages;
        for (int k = 1; k <= ChannelPages; ++k) {
            HPDF_Page page = AddOutlinedPage(PdfDoc, OutlineRoot, kPageWidth, kPageHeight);
            DrawSatelliteRules(page, table.kind, k, listed);
            EmptyTextBlock(page, 40, 480);
            WriteSatelliteTable(page, table, k, outputPoint, inputPoint);
            FirstPage = false;
        }
    }
}

void CTdtReports::WriteSatelliteTable(HPDF_Page page, const SatelliteTable& t, int k, int outputPoint,
                                      int inputPoint) {
    HPDF_Page_BeginText(page);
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
    auto heading = [&](int column, int line) {
        return FirstText(columns.GetChildNodeByName(Numbered(L"ColHeading", column).c_str())
                             .GetChildNodeByName(Numbered(L"Line", line).c_str()));
    };
    for (const SatelliteTable::Heading& h : t.headings)
        DrawPdfText(page, h.x, h.y, heading(h.column, h.line));

    const int firstColumn = (PointPage - 1) * PointsPerPage;
    const int endColumn = std::min(PointPage * PointsPerPage, PointCount);
    const bool analogRows = t.kind == 3;
    const int from = analogRows ? GetAnalogPageStart(k) : GetDigitalPageStart(k);
    const int to = analogRows ? GetAnalogPageStart(k + 1) : GetDigitalPageStart(k + 1);
    const float base = t.kind == 2 ? 405 : 350;
    int r = 0;
    for (int c = from; c < to && c < ChannelCount; ++c) {
        if (IsAnalogChannel(c) != analogRows) continue;
        const float y = base - 25.0f * r;
        const float stored = Channels[c].TuneFrequency;
        DrawPdfText(page, t.kind == 2 ? 60 : 50, y, FixedTwo(AttenuationTest ? stored : stored / 1000.0f));
        if (t.kind == 1) {
            DrawPdfText(page, 120, y, GridText(Grid::Power, inputPoint, c));
            DrawPdfText(page, 220, y, GridText(Grid::Power, outputPoint, c));
        } else if (t.kind == 3) {
            DrawPdfText(page, 150, y, GridText(Grid::Reference, 0, c));
        }
        const std::wstring& word = Channels[c].StandardWord;
        const bool secondGeneration =
            EqualsNoCase(word, L"DVB-S2") || EqualsNoCase(word, L"DVB-T2") || EqualsNoCase(word, L"DVB-C2");
        for (int j = firstColumn; j < endColumn; ++j) {
            const float q = float(j - firstColumn);
            if (t.kind == 2) {
                // The worst record at the best index itself; none past the check's records.
                const int worst = j < WorstCount ? WorstList[j].Point : -1;
                DrawPdfText(page, 125 + 50 * q, y,
                            GridText(secondGeneration ? Grid::Lber : Grid::Vber, worst, c));
                if (r == 0) {
                    DrawPdfText(page, 125 + 50 * q, 450, heading(2, 1));
                    DrawPdfText(page, 125 + 50 * q, 440, heading(2, 2));
                    DrawPdfText(page, 135 + 50 * q, 430, j < WorstCount ? WorstList[j].Branch : L"");
                }
                continue;
            }
            const int w = FindWorstByBranch(j);
            const Grid grid = t.kind == 1 ? Grid::Power : Grid::Level;
            DrawPdfText(page, 305 + 50 * q, y, GridText(grid, BestList[j].Point, c));
            DrawPdfText(page, 505 + 50 * q, y, w >= 0 ? GridText(grid, WorstList[w].Point, c) : L"");
            if (r == 0) {
                DrawPdfText(page, 325 + 50 * q, 365, BestList[j].Branch);
                DrawPdfText(page, 525 + 50 * q, 365, w >= 0 ? WorstList[w].Branch : L"");
            }
        }
        ++r;
    }
    if (k == ChannelPages && LastPointPage) DrawObservations(page, t.question, base, r);
    HPDF_Page_EndText(page);
}

void CTdtReports::DrawSatelliteRules(HPDF_Page page, int kind, int k, int listed) {
    const int n = RowsOnChannelPage(listed, k);
    HPDF_Page_SetLineWidth(page, 0.5);
    if (kind == 2) {
        const float bottom = 420.0f - 25 * n;
        std::vector<float> xs = {40, 115};
        for (float x = 165; x <= 715; x += 50)
            xs.push_back(x);
        for (float x : xs)
            DrawRule(page, x, 460, x, bottom);
        for (float y : {460.0f, 420.0f})
            DrawRule(page, 40, y, 715, y);
        for (int i = 1; i <= n; ++i)
            DrawRule(page, 40, 420.0f - 25 * i, 715, 420.0f - 25 * i);
        return;
    }
    const float bottom = 360.0f - 25 * n;
    const std::vector<float> tall = kind == 1 ? std::vector<float>{40, 90, 195, 300, 500, 700}
                                              : std::vector<float>{40, 90, 300, 500, 700};
    for (float x : tall)
        DrawRule(page, x, 430, x, bottom);
    for (float x : {350, 400, 450, 550, 600, 650})
        DrawRule(page, x, 375, x, bottom);
    for (float y : {430.0f, 360.0f})
        DrawRule(page, 40, y, 700, y);
    for (float y : {375.0f, 390.0f})
        DrawRule(page, 300, y, 700, y);
    for (int i = 1; i <= n; ++i)
        DrawRule(page, 40, 360.0f - 25 * i, 700, 360.0f - 25 * i);
}

} // namespace ax
