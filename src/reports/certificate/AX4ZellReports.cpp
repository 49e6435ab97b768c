/*
 * Draws the certificate as a one-page PDF with libharu, from two tables of readings, the limits
 * and the user's choices. WriteCertificatePdf rules the grid first, then DrawCertificatePage
 * paints filled cells and labels over it, so the painting order decides what stays visible. A
 * channel whose readings are to be shown becomes a Column holding its position and limits, which
 * lets DrawReadings and DrawResidentialRows treat terrestrial and satellite alike. Coordinates are
 * points from the bottom left corner, and all that lies below the residential rows moves down ten
 * points per flat.
 */
#include "reports/certificate/AX4ZellReports.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "datalogger/DataLoggerTexts.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"

namespace ax {

namespace {

// The page's grid: column width, row height, left edge and top margin, in points.
constexpr float kW = 28, kH = 10, kLeft = 29, kTop = 60;
constexpr float kPageWidth = 842, kPageHeight = 595;
constexpr float kFrameTop = kPageHeight - kTop; // 535

struct Rgb {
    float r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kWhite{1, 1, 1}, kKhaki{0.6f, 0.6f, 0.4f}, kRed{1, 0, 0}, kOrange{1.0f, 0.6f, 0.4f};

// A filled and outlined cell; the fill colour goes back to black afterwards.
void FillCell(HPDF_Page page, float x1, float y1, float x2, float y2, Rgb fill) {
    // The fill colour covers the inside; the outline takes the page's current stroke colour and
    // the line width that DrawCertificateGrid has set.
    HPDF_Page_SetRGBFill(page, fill.r, fill.g, fill.b);
    HPDF_Page_Rectangle(page, x1, y1, x2 - x1, y2 - y1);
    HPDF_Page_FillStroke(page);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
}

// A text in its own text block, drawn in `colour`.
void Text(HPDF_Page page, float x, float y, const std::wstring& text, Rgb colour = kBlack) {
    if (text.empty()) return;
    HPDF_Page_BeginText(page);
    // PDF text is painted with the fill colour, so it is set for this text and put back to black
    // for whatever follows.
    HPDF_Page_SetRGBFill(page, colour.r, colour.g, colour.b);
    DrawPdfText(page, x, y, text);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_EndText(page);
}

// The orange box behind a value out of its limits.
void HighlightCell(HPDF_Page page, float x1, float y1, float x2, float y2) {
    FillCell(page, x1, y1, x2, y2, kOrange);
}

std::wstring FixedOne(double value) {
    // The number printed here is at most the sum of two float-sized terms, 39 digits before the
    // point, so 64 characters hold it.
    wchar_t text[64];
    std::swprintf(text, 64, L"%.1f", value);
    return text;
}

// Both ends belong to the range. Limits and reading are in tenths, and a caller without an upper
// limit passes INT_MAX.
bool Within(int tenths, int low, int high) {
    return tenths >= low && tenths <= high;
}

// The fixed cells and labels of the page, in drawing order; y values from the top band down.
struct FixedCell {
    float x1, y1, x2, y2;
    // A null fill leaves the background as it is. A null text draws nothing, and just then may the
    // colour be null too, as it is dereferenced for a text.
    const Rgb* fill;
    const wchar_t* text;
    float tx, ty;
    const Rgb* colour;
};

const FixedCell kHeadCells[] = {
    {29, 525, 813, 535, &kBlack, L"SIGNAL RECORDS", 400, 528, &kWhite},
    {29, 515, 141, 525, &kKhaki, L"Analogue Transmitter", 39, 517, &kBlack},
    {141, 515, 253, 525, &kKhaki, L"Analogue Ch.5 Transmitter", 151, 517, &kBlack},
    {253, 515, 365, 525, &kKhaki, L"Digital Transmitter", 263, 517, &kBlack},
    {365, 515, 477, 525, &kKhaki, L"FM Transmitter", 375, 517, &kBlack},
    {477, 515, 589, 525, &kKhaki, L"DAB Transmitter", 487, 517, &kBlack},
    {589, 515, 701, 525, &kKhaki, L"Satellite Position One", 599, 517, &kBlack},
    {701, 515, 813, 525, &kKhaki, L"Satellite Position Two", 711, 517, &kBlack},
};

const FixedCell kLevelCells[] = {
    {29, 495, 141, 505, &kKhaki, L"Project Engineer", 39, 497, &kBlack},
    {309, 495, 449, 505, &kKhaki, L"Site Address", 319, 497, &kBlack},
};

// The order matters here: the text of the second entry sits at y 487, inside the band the first
// entry has painted, and the section heads that follow paint over the second entry's own cell. The
// last entry is the black band on which the white service heads are written later.
const FixedCell kSectionCells[] = {
    {29, 485, 813, 495, &kKhaki, nullptr, 0, 0, nullptr},
    {29, 475, 813, 485, &kKhaki, L"SIGNAL LEVELS (dB\u00B5V)", 400, 487, &kBlack},
    {29, 475, 225, 485, &kKhaki, L"Terrestrial Analogue", 95, 477, &kBlack},
    {225, 475, 281, 485, &kKhaki, L"Radio", 235, 477, &kBlack},
    {281, 475, 449, 485, &kKhaki, L"Terrestrial Digital", 347, 477, &kBlack},
    {449, 475, 631, 485, &kKhaki, L"Low Band Satellite(MHz)", 487, 477, &kBlack},
    {631, 475, 813, 485, &kKhaki, L"High Band Satellite(MHz)", 683, 477, &kBlack},
    {29, 465, 85, 475, &kKhaki, L"Service", 39, 467, &kBlack},
    {85, 465, 813, 475, &kBlack, nullptr, 0, 0, nullptr},
};

// Shares its index with kServiceHeadX. Short labels start 10 points into their 28-point column (85
// + 10 = 95), the longer Mux ones 5 points in (281 + 5 = 286).
const wchar_t* const kServiceHeads[] = {L"A1",    L"A2",    L"A3",    L"A4",    L"A5",    L"FM",   L"DAB",
                                        L"Mux 1", L"Mux 2", L"Mux A", L"Mux B", L"Mux C", L"Mux D"};
const float kServiceHeadX[] = {95, 123, 151, 179, 207, 235, 263, 286, 314, 342, 370, 398, 426};

// The programme row's cells: the thirteen service columns with FM and DAB as one, then the satellite columns.
const float kProgrammeCells[][2] = {{85, 113},  {113, 141}, {141, 169}, {169, 197}, {197, 225}, {225, 281},
                                    {281, 309}, {309, 337}, {337, 365}, {365, 393}, {393, 421}, {421, 449},
                                    {449, 491}, {491, 533}, {533, 575}, {575, 617}, {617, 631}, {631, 673},
                                    {673, 715}, {715, 757}, {757, 799}, {799, 813}};

// Up to 449 the borders follow the 28-point service columns. After that come two groups of four
// 42-point satellite slots, each group ending in a 14-point strip (617 to 631 and 799 to 813).
const float kColumnBorders[] = {85,  113, 141, 169, 197, 225, 253, 281, 309, 337, 365, 393,
                                421, 449, 491, 533, 575, 617, 631, 673, 715, 757, 799};

} // namespace

// One column of values: a terrestrial service column or a satellite slot, with what its cells are tested by.
struct CAX4ZellReports::Column {
    // Points at the writer's own table and is not owned. The struct is filled by position, so a
    // change in the order of its fields must be made in both initialisers as well.
    const CertificateTable* table;
    int channel;
    float x, boxLeft, boxRight; // text x and the box's sides
    // LEVEL for an analogue channel, POWER for a digital one; it picks both the presence flag and
    // the values to read.
    int levelId;
    int levelMin, levelMax; // Off Air and Launch levels
    int cnMin, cnMax;
    int flatMin, flatMax; // residential rows
    bool ber;
    // The offsets stay as typed text and are turned into numbers when the level is drawn.
    const std::wstring* offAirOffset;
    const std::wstring* launchOffset;
};

// CertificateLaunch.cpp builds a writer and drops it at once just for this read, so moving the
// read out of the constructor would lose the early report of a missing file.
CAX4ZellReports::CAX4ZellReports() : Limits(ReadZellLimits()) {}

// A reset table has Kind 0, which makes DrawCertificatePage leave out its columns. The services,
// offsets, flat rows and information texts are not touched.
void CAX4ZellReports::ResetTables(bool terrestrial, bool satellite) {
    if (terrestrial) {
        TerTable.Reset();
        Day = Hour = Minute = 0;
        Year = 0;
        MonthName.clear();
        SerialNumber.clear();
    }
    if (satellite) SatTable.Reset();
}

std::string CAX4ZellReports::CertificateDate(int day, int month, int year) {
    // Three ints of up to 11 characters, two padding zeros and the separators come to 41
    // characters, so the text is not cut.
    char text[64];
    std::snprintf(text, sizeof text, "%s%d - %s%d - %d", day < 10 ? "0" : "", day, month < 10 ? "0" : "", month,
                  year);
    return text;
}

int CAX4ZellReports::WriteCertificatePdf(const std::wstring& path) {
    // Without an error handler a failing library call does not jump out of this method; the
    // document keeps the error and the drawing calls simply carry on.
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return -1;
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "ISO8859-3");
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, kPageWidth);
    HPDF_Page_SetHeight(page, kPageHeight);
    HPDF_Page_SetFontAndSize(page, font, 15);
    DrawCertificateGrid(page);
    // Text sets no font itself, so the size for the labels and readings has to be in place before
    // the page is drawn.
    HPDF_Page_SetFontAndSize(page, font, 7);
    DrawCertificatePage(page);
    return SaveReportDocument(doc, path);
}

void CAX4ZellReports::DrawCertificateGrid(HPDF_Page page) const {
    // With three flats f is 30 and the frame ends at 285; with kMaxFlats (25) it ends at 65, still
    // on the page.
    const float f = float(FlatCount) * kH;
    const float bottom = 315 - f;
    HPDF_Page_SetLineWidth(page, 0.5);
    // Eight verticals 112 points apart: the two outer ones are the sides of the frame and run to
    // its bottom, the inner ones stop under the row of seven information texts.
    for (int i = 0; i <= 7; ++i) {
        const float x = kLeft + 112 * float(i);
        DrawRule(page, x, kFrameTop, x, i == 0 || i == 7 ? bottom : 505);
    }
    for (float x : {141.f, 309.f, 449.f})
        DrawRule(page, x, 505, x, 495);
    for (float x : {225.f, 281.f, 449.f, 631.f})
        DrawRule(page, x, 485, x, 475);
    for (int i = 0; i <= 13; ++i)
        DrawRule(page, 85 + kW * float(i), 475, 85 + kW * float(i), 465);
    DrawRule(page, 631, 475, 631, 465);
    for (float x : kColumnBorders) {
        // 253 separates FM from DAB. Its line pauses between 445 and 425 because the two share one
        // programme cell.
        if (x == 253) {
            DrawRule(page, x, 465, x, 445);
            DrawRule(page, x, 425, x, 365);
        } else {
            DrawRule(page, x, 465, x, 365);
        }
    }
    DrawRule(page, 57, 425, 57, 365);
    if (FlatCount > 0)
        for (float x : kColumnBorders)
            DrawRule(page, x, 355, x, 355 - f);
    for (float x : {85.f, 169.f, 253.f, 365.f, 421.f, 575.f, 631.f})
        DrawRule(page, x, 335 - f, x, bottom);
    // Rule j lies at 535 - 10j. The skipped ones would cut through cells two rows high: 8 (y 455)
    // the transmission channel, 10 (y 435) the programme, and FlatCount + 21 the sign-off row.
    // Rules 12, 13, 15 and 16 start at 57 so that they do not cross the Off Air and Launch labels.
    for (int j = 0; j <= FlatCount + 22; ++j) {
        if (j == 8 || j == 10 || j == FlatCount + 21) continue;
        const float y = kFrameTop - kH * float(j);
        const bool insideBlocks = j == 12 || j == 13 || j == 15 || j == 16;
        DrawRule(page, insideBlocks ? 57 : kLeft, y, kPageWidth - kLeft, y);
    }
}

void CAX4ZellReports::DrawCertificatePage(HPDF_Page page) const {
    const float f = float(FlatCount) * kH;
    auto draw = [page](const FixedCell& cell) {
        if (cell.fill) FillCell(page, cell.x1, cell.y1, cell.x2, cell.y2, *cell.fill);
        if (cell.text) Text(page, cell.tx, cell.ty, cell.text, *cell.colour);
    };
    for (const FixedCell& cell : kHeadCells)
        draw(cell);
    // The position in CertificateInfo decides the place: 0 to 6 under the seven heads, 7 and 8 on
    // the row below, 9 and 10 in the sign-off row.
    for (int n = 0; n < 7; ++n)
        Text(page, 31 + 112 * float(n), 507, CertificateInfo[n], kRed);
    for (const FixedCell& cell : kLevelCells)
        draw(cell);
    Text(page, 143, 497, CertificateInfo[7], kRed);
    Text(page, 451, 497, CertificateInfo[8], kRed);
    for (const FixedCell& cell : kSectionCells)
        draw(cell);
    for (int c = 0; c < 13; ++c)
        Text(page, kServiceHeadX[c], 467, kServiceHeads[c], kWhite);
    Text(page, 487, 467, L"Local Oscillator-9750", kWhite);
    Text(page, 655, 467, L"Local Oscillator-10600", kWhite);
    FillCell(page, 29, 445, 85, 465, kKhaki);
    Text(page, 39, 457, L"Transmission");
    Text(page, 39, 447, L"Channel");
    FillCell(page, 29, 425, 85, 445, kKhaki);
    Text(page, 39, 435, L"Programme");
    for (const auto& cell : kProgrammeCells)
        FillCell(page, cell[0], 425, cell[1], 445, kKhaki);
    // Each block is 30 points high with three unit rows; Launch, from 395, has its rows at 385,
    // 375 and 365. DrawReadings repeats the tops 425 and 395, so both places must change together.
    for (auto [label, top, labelX, labelY] : {std::tuple{L"Off Air", 425.f, 32.f, 407.f}, {L"Launch", 395.f, 31.f, 377.f}}) {
        FillCell(page, 29, top - 30, 57, top, kKhaki);
        Text(page, labelX, labelY, label);
        const wchar_t* const units[] = {L"dB\u00B5V", L"C/N", L"BER"};
        for (int i = 0; i < 3; ++i) {
            const float y = top - kH * float(i + 1);
            FillCell(page, 57, y, 85, y + kH, kKhaki);
            Text(page, 59, y + 2, units[i]);
        }
    }
    FillCell(page, 29, 355, 813, 365, kKhaki);
    Text(page, 365, 357, L"RESIDENTIAL RECORDS (dB\u00B5V)");
    // Paints the label cells alone; the flat names are written into them later by
    // DrawResidentialRows.
    for (int r = 0; r < FlatCount; ++r)
        FillCell(page, 29, 345 - kH * float(r), 85, 355 - kH * float(r), kKhaki);
    FillCell(page, 29, 345 - f, 813, 355 - f, kKhaki);
    Text(page, 365, 347 - f, L"ENGINEERS COMPLETION");
    FillCell(page, 29, 335 - f, 813, 345 - f, kKhaki);
    Text(page, 235, 337 - f,
         L"I CERTIFY the completed details to be correct and that the system has been fully tested and is "
         L"working to the specification");
    FillCell(page, 29, 315 - f, 85, 335 - f, kKhaki);
    Text(page, 43, 323 - f, L"DATE");
    FillCell(page, 169, 315 - f, 253, 335 - f, kKhaki);
    Text(page, 197, 327 - f, L"Engineers");
    Text(page, 197, 317 - f, L"Name");
    FillCell(page, 365, 315 - f, 421, 335 - f, kKhaki);
    Text(page, 375, 323 - f, L"On behalf of");
    FillCell(page, 575, 315 - f, 631, 335 - f, kKhaki);
    Text(page, 599, 323 - f, L"Signed");
    // The certificate bears the local date on which it is written, not the date kept with the
    // readings. tm counts months from 0 and years from 1900, hence the additions.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Text(page, 99, 323 - f, AnsiToWide(CertificateDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900)), kRed);
    Text(page, 255, 323 - f, CertificateInfo[9], kRed);
    Text(page, 423, 323 - f, CertificateInfo[10], kRed);

    // Shared by all columns of both tables: the first call of DrawResidentialRows finds it true
    // and clears it, so later columns do not write the names again.
    bool flatNames = true;
    if (TerTable.Kind == 7)
        for (int c = 0; c < 13; ++c)
            DrawTerrestrialColumn(page, c, flatNames);
    if (SatTable.Kind == 5) {
        for (bool low : {true, false}) {
            // Counts from 0 in each pass, giving text positions 454, 496, 538 and 580 for the low
            // band and 636 onwards for the high band. Channels after the fourth of a band are left
            // out, and an analogue one uses up a slot that stays blank.
            int slot = 0;
            for (int i = 0; i < SatTable.ChannelCount && slot < 4; ++i) {
                const int band = SatTable.ChannelBands[i];
                // Reads as a choice between two tests: the low pass skips whatever is not band 1
                // or 2, the high pass whatever is not 3 or 4.
                if (low ? band != 1 && band != 2 : band != 3 && band != 4) continue;
                DrawSatelliteSlot(page, i, (low ? 454.f : 636.f) + 42 * float(slot++), flatNames);
            }
        }
    }
}

void CAX4ZellReports::DrawTerrestrialColumn(HPDF_Page page, int column, bool& flatNames) const {
    const CertificateTable& t = TerTable;
    // The first channel with the column's service wins, and a second one with the same service is
    // ignored. ServiceNames starts with an entry that is no column, hence the + 1.
    int channel = -1;
    for (int i = 0; i < t.ChannelCount && channel < 0; ++i)
        if (ChannelServices[i] == ServiceNames[column + 1]) channel = i;
    if (channel < 0) return;
    const float x0 = 85 + kW * float(column), x = x0 + 2;
    Text(page, x, 453, FixedTwo(t.ChannelFrequencies[channel] / 1000.0));
    const std::wstring& name = t.ChannelNames[channel];
    // FM and DAB share one programme cell, so FM writes a fixed text across it and DAB writes
    // nothing.
    if (column == 5) {
        Text(page, 229, 433, L"Average Levels");
    } else if (column != 6) {
        // A name of more than five characters is broken after the third: "ABCDEFG" becomes "ABC"
        // above "DEFG".
        if (name.size() <= 5) {
            Text(page, x, 433, name);
        } else {
            Text(page, x, 437, name.substr(0, 3));
            Text(page, x, 427, name.substr(3));
        }
    }
    const bool analogue = IsAnalogueStandard(t.ChannelStandards[channel]);
    // Analogue readings belong in the first five columns and digital ones in the rest. A channel
    // in the wrong group keeps its frequency and name but gets no readings.
    if (analogue ? column > 4 : column < 5) return;
    // The zeros are limits filled in below. BER starts at column 7, the first Mux, so FM and DAB
    // have none.
    Column c{&t, channel, x, x0, x0 + kW, analogue ? int(LEVEL) : int(POWER), 0, 0, 0, 0, 0, 0, column >= 7,
             &TerOffAirOffset, &TerLaunchOffset};
    if (analogue) {
        // One pair of limits judges every analogue reading, as TerrestrialCellFails does for the
        // grid.
        c.levelMin = c.cnMin = c.flatMin = Limits[TerAnalogMin];
        c.levelMax = c.cnMax = c.flatMax = Limits[TerAnalogMax];
    } else {
        const std::wstring& service = ChannelServices[channel];
        const bool fm = EqualsNoCase(service, L"FM"), dab = EqualsNoCase(service, L"DAB");
        // FM and DAB have level limits of their own for Off Air and Launch, while their
        // residential rows are held to the general digital ones. C/N has a lower limit alone.
        c.levelMin = Limits[fm ? FMPowerMin : dab ? DABPowerMin : TerDigitalPowerMin];
        c.levelMax = Limits[fm ? FMPowerMax : dab ? DABPowerMax : TerDigitalPowerMax];
        c.cnMin = Limits[TerDigitalCNMin];
        c.cnMax = INT_MAX;
        c.flatMin = Limits[TerDigitalPowerMin];
        c.flatMax = Limits[TerDigitalPowerMax];
    }
    DrawReadings(page, c);
    DrawResidentialRows(page, c, flatNames);
}

void CAX4ZellReports::DrawSatelliteSlot(HPDF_Page page, int channel, float x, bool& flatNames) const {
    const CertificateTable& t = SatTable;
    if (IsAnalogueStandard(t.ChannelStandards[channel])) return;
    Text(page, x, 453, FixedTwo(t.ChannelFrequencies[channel] / 1000.0));
    Text(page, x, 433, t.ChannelNames[channel]);
    // The text starts 5 points inside the 42-point slot, so the box runs from x - 5 to x + 37.
    Column c{&t, channel, x, x - 5, x + 37, int(POWER), Limits[SatDigitalPowerMin], Limits[SatDigitalPowerMax],
             Limits[SatDigitalCNMin], INT_MAX, Limits[SatDigitalPowerMin], Limits[SatDigitalPowerMax], true,
             &SatOffAirOffset, &SatLaunchOffset};
    DrawReadings(page, c);
    DrawResidentialRows(page, c, flatNames);
}

// The Off Air and Launch readings of one column: level plus offset, C/N and, where the column has it, BER.
void CAX4ZellReports::DrawReadings(HPDF_Page page, const Column& c) const {
    const CertificateTable& t = *c.table;
    const struct {
        int row;
        const std::wstring* offset;
        float top; // the level cell's top; C/N and BER lie below it
    } blocks[] = {{OffAirRow, c.offAirOffset, 425}, {LaunchRow, c.launchOffset, 395}};
    for (const auto& block : blocks) {
        // Off Air and Launch are rows of the panel, and RowOrder turns a row into a test point. A
        // row outside the table becomes -1, which Value answers without indexing its cells.
        const int point = block.row >= 0 && block.row < CertificateTable::kPoints ? t.RowOrder[block.row] : -1;
        if (t.IsPresent(c.channel, c.levelId)) {
            // The offset is added before both the test and the print: 58.5 with an offset of "1.5"
            // is tested as 600 tenths and printed as 60.0. An offset without a number counts as 0.
            const double level = double(float(LeadingNumber(t.Value(c.channel, c.levelId, point)))) +
                                 double(float(LeadingNumber(*block.offset)));
            // The box has to be painted before the text, which it would otherwise cover.
            if (!Within(Tenths(level), c.levelMin, c.levelMax))
                HighlightCell(page, c.boxLeft, block.top - kH, c.boxRight, block.top);
            Text(page, c.x, block.top - 8, FixedOne(level));
        }
        if (t.IsPresent(c.channel, CN)) {
            const std::wstring& stored = t.Value(c.channel, CN, point);
            std::wstring_view tested = stored;
            // A leading "<" or ">" would make LeadingNumber return 0, so it is left out of the
            // test: "<32.5" is tested as 325 tenths but printed with its mark.
            if (stored.find_first_of(L"<>") != std::wstring::npos) tested.remove_prefix(1);
            if (!Within(Tenths(LeadingNumber(tested)), c.cnMin, c.cnMax))
                HighlightCell(page, c.boxLeft, block.top - 2 * kH, c.boxRight, block.top - kH);
            Text(page, c.x, block.top - 18, stored);
        }
        // BER is printed as stored and has no limit.
        if (c.ber && t.IsPresent(c.channel, VBER)) Text(page, c.x, block.top - 28, t.Value(c.channel, VBER, point));
    }
}

void CAX4ZellReports::DrawResidentialRows(HPDF_Page page, const Column& c, bool& flatNames) const {
    const CertificateTable& t = *c.table;
    const CertificateTable& names = FlatsFromTerrestrial ? TerTable : SatTable;
    // Row types are compared as texts, so those in FlatRowTypes must come from the same language
    // as this one.
    const std::wstring flatType = FlatTypeNames()[1];
    int r = 0;
    for (int k = 0; k < FlatRowCount && k < kMaxTestPoints; ++k) {
        if (FlatRowTypes[k] != flatType) continue;
        // Counted before the presence test, so a column without this measurement does not shift
        // the rows. The first flat has its text at 347, inside the label cell from 345 to 355.
        ++r;
        if (!t.IsPresent(c.channel, c.levelId)) continue;
        const float y = 357 - kH * float(r);
        // One table names the flats for both kinds of column, and each table has its own RowOrder,
        // so the same panel row may be a different test point in the name and in the value.
        if (flatNames) Text(page, 30, y, L"Flat : " + names.TestPointNames[names.RowOrder[k]]);
        const std::wstring& value = t.Value(c.channel, c.levelId, t.RowOrder[k]);
        // Residential values are tested and printed without the Off Air and Launch offsets.
        if (!Within(Tenths(LeadingNumber(value)), c.flatMin, c.flatMax))
            HighlightCell(page, c.boxLeft, 355 - kH * float(r), c.boxRight, 365 - kH * float(r));
        Text(page, c.x, y, value);
    }
    flatNames = false;
}

} // namespace ax
