// The terrestrial documents of the installation reports: ICT tables 3.3A, 3.3B-a and 3.4 from ICT_Config.xml
// and TDT tables 3.4(i), 3.4(ii) and 3.5 from TDT_Config.xml. The amplifier and branch tables list the
// digital and FM channels; the BER tables the digital channels without FM.
#include "datalogger/DataLoggerTexts.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"
#include "reports/ict/TableLayout.h"
#include "reports/ict/TdtReports.h"

namespace ax {

namespace {

using Headings = std::vector<TableLayout::Heading>;

// The last two numbers of an entry place a heading line inside the cells that DrawTerrestrialRules
// draws for kind 1: x 45 stands just right of the rule at 40, and 420 and 510 are the x of the
// input and output values. Moving a column means changing the headings, the values and the rules
// together.
const Headings kAmplifierHeadings = {{1, 1, 45, 400},  {1, 2, 45, 390},  {2, 1, 105, 400}, {3, 1, 180, 400},
                                     {3, 2, 180, 390}, {4, 1, 315, 400}, {4, 2, 315, 390}, {6, 1, 465, 400},
                                     {6, 2, 465, 390}, {6, 3, 420, 380}, {6, 4, 420, 370}, {7, 1, 510, 380},
                                     {7, 2, 510, 370}};
// Columns 4 and 5 lie 200 apart, like the best and worst values below them, and their fourth lines
// at y 380 sit between the rules at 375 and 390.
const Headings kBranchHeadings = {{1, 1, 45, 420},  {1, 2, 45, 410},  {2, 1, 96, 420},  {2, 2, 96, 410},
                                  {3, 1, 143, 420}, {3, 2, 143, 410}, {3, 3, 143, 400}, {3, 4, 143, 390},
                                  {3, 5, 143, 380}, {3, 6, 143, 370}, {4, 1, 305, 420}, {4, 2, 305, 410},
                                  {4, 3, 305, 400}, {4, 4, 380, 380}, {5, 1, 505, 420}, {5, 2, 505, 410},
                                  {5, 3, 505, 400}, {5, 4, 580, 380}};
// Only the frequency column has a fixed heading; WriteTerrestrialTable draws the others once for
// each point column.
const Headings kBerHeadings = {{1, 1, 45, 450}};

// Objects in one file are initialized in the order they are defined, so the heading lists must
// stay above the layouts that use them. The number after the table name is the kind (1 amplifier,
// 2 branches, 3 BER), which selects the coordinates in both drawing methods.
const TableLayout kIct33A{L"ICT_Config.xml", L"ICTReport", L"ICTTerTables", L"TABLEICT33A", 1, true,
                          {{447, "Times-Bold", 12}, {432, "Times-Roman", 12}, {420, "Times-Roman", 12}}, 420,
                          kAmplifierHeadings, 0, 0, true};
const TableLayout kIct33Ba{L"ICT_Config.xml", L"ICTReport", L"ICTTerTables", L"TABLEICT33Ba", 2, false,
                           {{482, "Times-Bold", 12}, {467, "Times-Roman", 12}, {453, "Times-Roman", 12},
                            {441, "Times-Roman", 12}},
                           440, kBranchHeadings, 4, 1, true};
const TableLayout kIct34{L"ICT_Config.xml", L"ICTReport", L"ICTTerTables", L"TABLEICT34", 3, false,
                         {{480, "Times-Bold", 12}, {465, "Times-Roman", 12}}, 470, kBerHeadings, 6, 2, true};
const TableLayout kTdt34A{L"TDT_Config.xml", L"TDTReport", L"TDTTerTables", L"TABLETDT34A", 1, true,
                          {{447, "Times-Bold", 12}, {432, "Times-Roman", 12}, {420, "Times-Roman", 12}}, 420,
                          kAmplifierHeadings, 0, 0, true, true};
const TableLayout kTdt34BA{L"TDT_Config.xml", L"TDTReport", L"TDTTerTables", L"TABLETDT34BA", 2, false,
                           {{485, "Times-Bold", 12}, {470, "Times-Roman", 12}, {460, "Times-Roman", 12},
                            {446, "Times-Roman", 12}, {436, "Times-Roman", 12}},
                           440, kBranchHeadings, 4, 1, true, true};
const TableLayout kTdt35{L"TDT_Config.xml", L"TDTReport", L"TDTTerTables", L"TABLETDT35", 3, false,
                         {{480, "Times-Bold", 12}, {465, "Times-Roman", 12}}, 470, kBerHeadings, 6, 2, true, true};

// The prompts stand in question order, 0 to 2, and each layout names the question whose
// observations go under its table; reordering one without the other would put a text under the
// wrong table. The layouts are held by address and live as long as the program.
const TerrestrialDocument kIctTerrestrial{
    &kIct33A,
    &kIct33Ba,
    &kIct34,
    {L"Ahora puede añadir anotaciones a la tabla 3.3A (Entrada y salida de amplificadores):",
     L"Ahora puede añadir anotaciones a la tabla 3.3B-a (mejor y peor punto en cada ramal):",
     L"Ahora puede añadir anotaciones a la tabla 3.4 (medidas de BER):"}};
const TerrestrialDocument kTdtTerrestrial{
    &kTdt34A,
    &kTdt34BA,
    &kTdt35,
    {L"Ahora puede añadir anotaciones a la tabla 3.4(i) (Entrada y salida de amplificadores):",
     L"Ahora puede añadir anotaciones a la tabla 3.4(ii) (mejor y peor punto en cada ramal):",
     L"Ahora puede añadir anotaciones a la tabla 3.5 (medidas de BER):"}};

} // namespace

int CTdtReports::WriteIctTerrestrialPdf(int outputPoint, int inputPoint, std::wstring path) {
    return WriteTerrestrialPdf(kIctTerrestrial, outputPoint, inputPoint, path);
}

int CTdtReports::WriteTdtTerrestrialPdf(int outputPoint, int inputPoint, std::wstring path) {
    return WriteTerrestrialPdf(kTdtTerrestrial, outputPoint, inputPoint, path);
}

// The document is made before the questions; a table without rows has no page.
int CTdtReports::WriteTerrestrialPdf(const TerrestrialDocument& document, int outputPoint, int inputPoint,
                                     const std::wstring& path) {
    // Must be set before PageTable, because the page starts and row counts derive from it. Ten
    // rows of 25 points fit above the foot of the page: the lowest rule of kind 2 is then at 360 -
    // 250 = 110.
    RowsPerPage = 10;
    PdfDoc = NewReportDocument(&OutlineRoot);
    if (!PdfDoc) return -1;
    // All three questions are asked, even for a table that turns out to have no rows.
    for (int i = 0; i < 3; ++i)
        AskObservation(i, document.prompts[i]);
    // FM channels are counted too, matching the Digital class that the first two tables list. The
    // count and the class must agree, or the number of pages would not fit the rows.
    const int digital = CountDigitalChannels();
    PageTable(*document.amplifier, digital, outputPoint, inputPoint);
    PageTable(*document.branches, digital, outputPoint, inputPoint);
    // The BER table leaves out FM and channels without a standard word, so it needs its own count
    // and may have fewer pages.
    PageTable(*document.ber, CountBerChannels(), outputPoint, inputPoint);
    return SaveDocument(path);
}

// Writes the texts of one page: the headings, then channel page k with the point columns from
// FirstColumn to EndColumn. The rules are drawn separately, since Haru accepts no path drawing
// between BeginText and EndText.
void CTdtReports::WriteTerrestrialTable(HPDF_Page page, const TableLayout& t, int k, int outputPoint,
                                        int inputPoint) {
    HPDF_Page_BeginText(page);
    const XmlTreeNode columns = DrawTableHeadings(page, t);
    const int firstColumn = FirstColumn(), endColumn = EndColumn();
    const bool ber = t.kind == 3;
    // The baseline of the first row; y grows upward in PDF, so row r lies 25 * r lower. In kind 2
    // row 3 is at 346 - 75 = 271.
    const float base = t.kind == 1 ? 351 : t.kind == 2 ? 346 : 405;
    int r = 0;
    for (int c : PageRows(ber ? PageClass::Ber : PageClass::Digital, k)) {
        const float y = base - 25.0f * r;
        if (ber) {
            DrawPdfText(page, 60, y, FrequencyText(Channels[c].TuneFrequency));
            for (int j = firstColumn; j < endColumn; ++j) {
                // Each point column is 100 wide, with MER in its left half and VBER in its right:
                // the second column has them at x 225 and 275. The offset counts from firstColumn,
                // so every point page starts at the left again.
                const float x = 125 + 100.0f * (j - firstColumn);
                // The worst record at the best index itself; none past the check's records.
                const bool worst = j < WorstCount;
                DrawPdfText(page, x, y, GridText(Grid::Mer, worst ? WorstList[j].Point : -1, c));
                DrawPdfText(page, x + 50, y, GridText(Grid::Vber, worst ? WorstList[j].Point : -1, c));
                // The point headings belong to the page, not to a row, so they are drawn along
                // with the first row only.
                if (r == 0) {
                    DrawPdfText(page, x, 450, HeadingText(columns, 2, 3) + (worst ? WorstList[j].Branch : L""));
                    DrawPdfText(page, x, 430, HeadingText(columns, 2, 1));
                    DrawPdfText(page, x + 50, 430, HeadingText(columns, 2, 2));
                }
            }
            ++r;
            continue;
        }
        // The row label and the value choice take "FM" as written; the band word is left out for FM in any case.
        const std::wstring& word = Channels[c].StandardWord;
        const Grid grid = word == L"FM" ? Grid::Level : Grid::Power;
        std::wstring band;
        if (!EqualsNoCase(word, L"FM")) {
            // The band is looked up in MHz from Frequency, while the frequency column shows
            // TuneFrequency: 650000 gives "UHF BV", or "(UHF BV)" where the layout asks for
            // brackets.
            band = GetBandName(Channels[c].Frequency / 1000.0f);
            if (t.bracketedBand) band = L"(" + band + L")";
        }
        const std::wstring label = word == L"FM" ? L"FM" : L"Digital";
        const std::wstring frequency = FrequencyText(Channels[c].TuneFrequency);
        if (t.kind == 1) {
            // The first row's cell runs from y 365 down to 340; the name at 357 and the band at
            // 347 share it as two lines, and the single-line texts stand between them.
            DrawPdfText(page, 45, 355 - 25.0f * r, label);
            DrawPdfText(page, 105, 357 - 25.0f * r, Channels[c].Name);
            DrawPdfText(page, 105, 347 - 25.0f * r, band);
            DrawPdfText(page, 195, y, frequency);
            DrawPdfText(page, 275, y, ChannelNames[c]);
            // The input and output values use the points passed in, not the members InputPoint and
            // OutputPoint.
            DrawPdfText(page, 420, y, GridText(grid, inputPoint, c));
            DrawPdfText(page, 510, y, GridText(grid, outputPoint, c));
        } else {
            DrawPdfText(page, 44, 350 - 25.0f * r, label);
            DrawPdfText(page, 94, 350 - 25.0f * r, Channels[c].Name);
            DrawPdfText(page, 94, 340 - 25.0f * r, band);
            DrawPdfText(page, 165, 345 - 25.0f * r, L"Fc");
            DrawPdfText(page, 245, y, frequency);
            for (int j = firstColumn; j < endColumn; ++j) {
                // Best values fill x 300 to 500 and worst values 500 to 700, so four columns fit:
                // the fourth is at 455 and 655, and a fifth best value would land on the first
                // worst one at 505.
                const float x = 305 + 50.0f * (j - firstColumn);
                // The worst record is found by branch name, as the two lists need not be in the
                // same order. Without one, its value and heading stay blank and the best value is
                // still shown.
                const int w = FindWorstByBranch(j);
                DrawPdfText(page, x, y, GridText(grid, BestList[j].Point, c));
                DrawPdfText(page, x + 200, y, w >= 0 ? GridText(grid, WorstList[w].Point, c) : L"");
                if (r == 0) {
                    DrawPdfText(page, x, 365, BestList[j].Branch);
                    DrawPdfText(page, x + 200, 365, w >= 0 ? WorstList[w].Branch : L"");
                }
            }
        }
        ++r;
    }
    // The observations come once per table, on the last channel page of the last point page. The
    // base and the row count let them start below the rows actually written, and they are text, so
    // they must precede EndText.
    if (k == ChannelPages && LastPointPage) DrawObservations(page, t.question, base, r);
    HPDF_Page_EndText(page);
}

// Draws the grid of one page. Its coordinates repeat those of WriteTerrestrialTable, and the row
// count comes from the same channel classes, so a change to one method has to be made in the
// other.
void CTdtReports::DrawTerrestrialRules(HPDF_Page page, int kind, int k) {
    const int n = RowsOnChannelPage(kind == 3 ? CountBerChannels() : CountDigitalChannels(), k);
    HPDF_Page_SetLineWidth(page, 0.5);
    if (kind == 1) {
        // The vertical rules end under the last row: 4 rows give 365 - 100 = 265.
        const float bottom = 365.0f - 25 * n;
        for (float x : {40, 100, 160, 270, 400, 580})
            DrawRule(page, x, 410, x, bottom);
        // Splits the last column into input and output below their common heading, so it starts at
        // 388 and not at the table's top.
        DrawRule(page, 490, 388, 490, bottom);
        DrawRule(page, 400, 388, 580, 388);
        DrawRule(page, 40, 410, 580, 410);
        // Starts one row height above the first row's top at 365, hence one more rule than there
        // are rows.
        DrawRowRules(page, 40, 580, 390, n + 1);
    } else if (kind == 2) {
        const float bottom = 360.0f - 25 * n;
        for (float x : {40, 90, 140, 300, 500, 700})
            DrawRule(page, x, 430, x, bottom);
        // Separates the "Fc" label from the frequency; it starts at 360 because both share one
        // heading cell.
        DrawRule(page, 220, 360, 220, bottom);
        // These cut the best and worst halves into cells 50 wide, starting at 375 to take in the
        // branch names at y 365. They are drawn even when the page has fewer than four points.
        for (float x : {350, 400, 450, 550, 600, 650})
            DrawRule(page, x, 375, x, bottom);
        for (float y : {430.0f, 360.0f})
            DrawRule(page, 40, y, 700, y);
        for (float y : {375.0f, 390.0f})
            DrawRule(page, 300, y, 700, y);
        DrawRowRules(page, 40, 700, 360, n);
    } else {
        const float bottom = 420.0f - 25 * n;
        DrawRule(page, 40, 460, 40, bottom);
        DrawRule(page, 115, 460, 115, bottom);
        // Each point column spans two cells: a tall rule before it, a shorter one between its MER and BER.
        for (int step = 0; step < 12; ++step) {
            // Twelve rules from 165 to 715 close six point columns, the first of which begins at
            // the rule at 115. Odd steps are the tall ones, and all are drawn even when the page
            // has fewer points.
            const float x = 165 + 50.0f * step;
            DrawRule(page, x, step % 2 ? 460 : 440, x, bottom);
        }
        // Divides the branch names at y 450 from the measurement headings at 430; it starts at 115
        // because the frequency column has a single heading.
        DrawRule(page, 115, 440, 715, 440);
        for (float y : {460.0f, 420.0f})
            DrawRule(page, 40, y, 715, y);
        DrawRowRules(page, 40, 715, 420, n);
    }
}

} // namespace ax
