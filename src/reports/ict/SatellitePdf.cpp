// The satellite documents of the installation reports: ICT tables 4.3 (or 3.3B-b for an IF test) and 4.4
// from ICT_Config.xml, and TDT tables 4.2 and 4.3 from TDT_Config.xml; one layout each, paged by test point
// columns and channel rows.
#include <vector>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/TableLayout.h"
#include "reports/ict/TdtReports.h"

namespace ax {

namespace {

// Each heading entry is {column, line, x, y}: {4, 3, 380, 380} puts Line3 of ColHeading4 at (380,
// 380). The positions must fit the rules DrawSatelliteRules draws for the same kind. The last two
// values are the points per page and the AskObservation index whose notes close the table.
const TableLayout kIct43{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT43", 1, true,
                            {{450, "Times-Bold", 12}, {438, "Times-Bold", 12}}, 440,
                            {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {2, 3, 95, 400},
                             {3, 1, 200, 420}, {3, 2, 200, 410}, {3, 3, 200, 400}, {4, 1, 305, 420},
                             {4, 2, 305, 410}, {4, 3, 380, 380}, {5, 1, 505, 420}, {5, 2, 505, 410},
                             {5, 3, 580, 380}},
                            4, 0};
// Kind 3 has one column between x 90 and 300 where kind 1 has two, so the best and worst blocks
// are headed by columns 3 and 4 here, not 4 and 5.
const TableLayout kIct33Bb{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT33Bb", 3, true,
                              {{489, "Times-Bold", 12}, {474, "Times-Roman", 11}, {462, "Times-Roman", 11},
                               {450, "Times-Roman", 11}, {438, "Times-Roman", 11}},
                              440,
                              {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {3, 1, 305, 420},
                               {3, 2, 305, 410}, {3, 3, 580, 380}, {4, 1, 505, 420}, {4, 2, 505, 410},
                               {4, 3, 400, 380}},
                              4, 0};
// Only column 1 is listed; WriteSatelliteTable draws column 2 again above every test point. Twelve
// points fit because each has a single 50-point column, not one in each of two blocks.
const TableLayout kIct44{L"ICT_Config.xml", L"ICTReport", L"ICTSatTables", L"TABLEICT44", 2, false,
                            {{480, "Times-Bold", 12}, {465, "Times-Roman", 12}}, 470,
                            {{1, 1, 45, 450}, {1, 2, 45, 440}}, 12, 1};
const TableLayout kTdt42{L"TDT_Config.xml", L"TDTReport", L"TDTSatTables", L"TABLETDT42", 1, true,
                            {{450, "Times-Bold", 12}, {435, "Times-Bold", 12}}, 440,
                            {{1, 1, 45, 420}, {1, 2, 45, 410}, {2, 1, 95, 420}, {2, 2, 95, 410}, {3, 1, 200, 420},
                             {3, 2, 200, 410}, {4, 1, 305, 420}, {4, 2, 305, 410}, {4, 3, 380, 380},
                             {5, 1, 505, 420}, {5, 2, 505, 410}, {5, 3, 580, 380}},
                            4, 0};
const TableLayout kTdt43{L"TDT_Config.xml", L"TDTReport", L"TDTSatTables", L"TABLETDT43", 2, false,
                            {{490, "Times-Bold", 12}, {475, "Times-Roman", 12}, {462, "Times-Roman", 12}}, 470,
                            {{1, 1, 45, 450}}, 12, 1};

} // namespace

// Returns -1 when neither table has channels or the document can't be created, else the result of
// saving. The observation indexes 0 and 1 must match the layouts' question fields.
int CTdtReports::WriteIctSatellitePdf(int outputPoint, int inputPoint, std::wstring path) {
    // PageTable divides by this, so it is set first. With 23 listed channels it gives three
    // channel pages of 10, 10 and 3 rows; 13 best points make that four point pages for the first
    // table and two for table 4.4.
    RowsPerPage = 10;
    const TableLayout& first = SatIfTest ? kIct33Bb : kIct43;
    AskObservation(0, SatIfTest ? L"Ahora puede añadir anotaciones a la tabla 3.3B-b (test de FI en satélite):"
                                : L"Ahora puede añadir anotaciones a la tabla 4.3 (medidas de nivel de señal):");
    AskObservation(1, L"Ahora puede añadir anotaciones a la tabla 4.4 (medidas de BER):");
    PdfDoc = nullptr;
    for (const TableLayout* table : {&first, &kIct44}) {
        // Must count the same class of channel that WriteSatelliteTable takes from PageRows:
        // analog for kind 3, digital otherwise. An IF test with no analog channels therefore still
        // gets table 4.4.
        const int listed = table->kind == 3 ? ChannelCount - CountDigitalChannels() : CountDigitalChannels();
        if (listed == 0) continue;
        // Created by the first table that has rows and shared by the next, so both land in one
        // file.
        if (!PdfDoc && !(PdfDoc = NewReportDocument(&OutlineRoot))) return -1;
        PageTable(*table, listed, outputPoint, inputPoint);
    }
    if (!PdfDoc) return -1;
    return SaveDocument(path);
}

int CTdtReports::WriteTdtSatellitePdf(int outputPoint, int inputPoint, std::wstring path) {
    RowsPerPage = 10;
    AskObservation(0, L"Ahora puede añadir anotaciones a la tabla 4.2 (medidas de nivel de señal):");
    AskObservation(1, L"Ahora puede añadir anotaciones a la tabla 4.3 (medidas de BER):");
    const int digital = CountDigitalChannels();
    // Both tables list digital channels, so one count settles it before a document is opened.
    if (digital == 0 || !(PdfDoc = NewReportDocument(&OutlineRoot))) return -1;
    for (const TableLayout* table : {&kTdt42, &kTdt43})
        PageTable(*table, digital, outputPoint, inputPoint);
    return SaveDocument(path);
}

// Fills one page with channel page k, counted from 1, and the test points of the current
// PointPage. PageTable draws the rules beforehand, since PDF doesn't allow path drawing inside a
// text block.
void CTdtReports::WriteSatelliteTable(HPDF_Page page, const TableLayout& t, int k, int outputPoint,
                                      int inputPoint) {
    HPDF_Page_BeginText(page);
    const XmlTreeNode columns = DrawTableHeadings(page, t);
    const int firstColumn = FirstColumn(), endColumn = EndColumn();
    // Baseline of the first row, inside the 25-point band that starts at 420 for kind 2 and at 360
    // for the others.
    const float base = t.kind == 2 ? 405 : 350;
    int r = 0;
    // c is the channel's index in the grids, while r counts rows on this page; they differ once a
    // channel of the other class is skipped or k passes 1.
    for (int c : PageRows(t.kind == 3 ? PageClass::Analog : PageClass::Digital, k)) {
        const float y = base - 25.0f * r;
        DrawPdfText(page, t.kind == 2 ? 60 : 50, y, FrequencyText(Channels[c].TuneFrequency));
        if (t.kind == 1) {
            DrawPdfText(page, 120, y, GridText(Grid::Power, inputPoint, c));
            DrawPdfText(page, 220, y, GridText(Grid::Power, outputPoint, c));
        } else if (t.kind == 3) {
            DrawPdfText(page, 150, y, GridText(Grid::Reference, 0, c));
        }
        const std::wstring& word = Channels[c].StandardWord;
        // Picks the grid for the BER cells, row by row; any other word, even an empty one, reads
        // Vber.
        const bool secondGeneration =
            EqualsNoCase(word, L"DVB-S2") || EqualsNoCase(word, L"DVB-T2") || EqualsNoCase(word, L"DVB-C2");
        for (int j = firstColumn; j < endColumn; ++j) {
            // Counted from the page's own first column, so a later point page starts again at the
            // left: with firstColumn 12, point 13 has q = 1 and is drawn at x 175 in a BER table.
            const float q = float(j - firstColumn);
            if (t.kind == 2) {
                // The worst record at the best index itself; none past the check's records.
                const int worst = j < WorstCount ? WorstList[j].Point : -1;
                DrawPdfText(page, 125 + 50 * q, y,
                            GridText(secondGeneration ? Grid::Lber : Grid::Vber, worst, c));
                // Column headings go in with the first row, so they are drawn once per page.
                if (r == 0) {
                    DrawPdfText(page, 125 + 50 * q, 450, HeadingText(columns, 2, 1));
                    DrawPdfText(page, 125 + 50 * q, 440, HeadingText(columns, 2, 2));
                    DrawPdfText(page, 135 + 50 * q, 430, j < WorstCount ? WorstList[j].Branch : L"");
                }
                continue;
            }
            // The worst list has its own order, so the record is looked up for best point j
            // instead of sharing its index. A negative result leaves both the cell and its heading
            // blank.
            const int w = FindWorstByBranch(j);
            const Grid grid = t.kind == 1 ? Grid::Power : Grid::Level;
            // Best and worst stand in separate blocks 200 points apart: the third point of a page
            // has q = 2 and uses x 405 and 605.
            DrawPdfText(page, 305 + 50 * q, y, GridText(grid, BestList[j].Point, c));
            DrawPdfText(page, 505 + 50 * q, y, w >= 0 ? GridText(grid, WorstList[w].Point, c) : L"");
            if (r == 0) {
                DrawPdfText(page, 325 + 50 * q, 365, BestList[j].Branch);
                DrawPdfText(page, 525 + 50 * q, 365, w >= 0 ? WorstList[w].Branch : L"");
            }
        }
        ++r;
    }
    // True only on the table's final page, so the notes appear once; base and r tell where its
    // rows end.
    if (k == ChannelPages && LastPointPage) DrawObservations(page, t.question, base, r);
    HPDF_Page_EndText(page);
}

// n sets the height of the frame, so listed must be the count PageTable paged by, or the rules and
// the rows written would disagree.
void CTdtReports::DrawSatelliteRules(HPDF_Page page, int kind, int k, int listed) {
    const int n = RowsOnChannelPage(listed, k);
    HPDF_Page_SetLineWidth(page, 0.5);
    if (kind == 2) {
        const float bottom = 420.0f - 25 * n;
        std::vector<float> xs = {40, 115};
        // Gives twelve columns from 115 to 715, matching the 12 points per page of the BER
        // layouts; they are ruled even when fewer points remain.
        for (float x = 165; x <= 715; x += 50)
            xs.push_back(x);
        for (float x : xs)
            DrawRule(page, x, 460, x, bottom);
        for (float y : {460.0f, 420.0f})
            DrawRule(page, 40, y, 715, y);
        DrawRowRules(page, 40, 715, 420, n);
        return;
    }
    // Three rows give 285, which is also where the last line of DrawRowRules falls, closing the
    // frame.
    const float bottom = 360.0f - 25 * n;
    // Kind 1 needs the extra line at 195 to part the input level from the output level.
    const std::vector<float> tall = kind == 1 ? std::vector<float>{40, 90, 195, 300, 500, 700}
                                              : std::vector<float>{40, 90, 300, 500, 700};
    for (float x : tall)
        DrawRule(page, x, 430, x, bottom);
    // These split the two blocks into four columns each, for 4 points per page. They start at 375
    // so as not to cut through the block headings above.
    for (float x : {350, 400, 450, 550, 600, 650})
        DrawRule(page, x, 375, x, bottom);
    for (float y : {430.0f, 360.0f})
        DrawRule(page, 40, y, 700, y);
    // The strip between these holds the Line3 headings at 380; the branch names at 365 sit just
    // below it.
    for (float y : {375.0f, 390.0f})
        DrawRule(page, 300, y, 700, y);
    DrawRowRules(page, 40, 700, 360, n);
}

} // namespace ax
