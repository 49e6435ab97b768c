// The attenuation report of an optical network (ICT table 5.1.4D), laid out from ICT_Config.xml.
#include <charconv>
#include <cmath>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/TableLayout.h"
#include "reports/ict/TdtReports.h"

namespace ax {

namespace {

constexpr float kPageWidth = 800, kPageHeight = 530;
constexpr int kObservationSlice = 135;

// The first text of the element at `path` below `from` (empty when any step is missing).
std::wstring LayoutText(const XmlTreeNode& from, std::initializer_list<const wchar_t*> path) {
    XmlTreeNode node = from;
    for (const wchar_t* name : path)
        node = node.GetChildNodeByName(name);
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

// The leading decimal number of a text (0 without one).
float LeadingNumber(std::wstring_view text) {
    std::string narrow;
    for (wchar_t c : Trim(text)) {
        // Stopping at the first non-ASCII character keeps the narrowing cast below lossless.
        if (c > 0x7F) break;
        narrow += char(c);
    }
    float value = 0;
    const char* begin = narrow.data();
    // from_chars takes a minus sign but no plus, so the plus is stepped over; without a number it
    // leaves the value at 0.
    if (!narrow.empty() && narrow[0] == '+') ++begin;
    std::from_chars(begin, narrow.data() + narrow.size(), value);
    return value;
}

} // namespace

// Cuts, without rounding, to one digit after the point: in 12.37 the dot is at index 2, so the
// first 4 characters, 12.3, are read.
float CTdtReports::CutValue(const std::wstring& text) {
    const size_t dot = text.find(L'.');
    return LeadingNumber(dot == std::wstring::npos ? text : text.substr(0, dot + 2));
}

// Keeps the font in PdfFont, so that later calls can change the size alone, as the column headings
// do.
void CTdtReports::UseFont(HPDF_Page page, const char* name, float size) {
    PdfFont = HPDF_GetFont(PdfDoc, name, "ISO8859-3");
    HPDF_Page_SetFontAndSize(page, PdfFont, size);
}

// Asks for the remarks first, then writes one run of channel pages per best record and saves.
// Returns -1 when no document can be made, otherwise what SaveDocument gives. Without channels no
// page is added.
int CTdtReports::WriteIctomPdf(int, int, std::wstring path) {
    RowsPerPage = 10;
    PdfDoc = NewReportDocument(&OutlineRoot);
    if (!PdfDoc) return -1;
    AskObservation(0, L"Ahora puede añadir anotaciones a la tabla 5.1.4D (red de cables de Fibra óptica):");
    const bool answered = Observations[0] == L"true" && !Observations[1].empty();
    FirstPage = true;
    // Rounds up: 23 channels at 10 a page give (23 + 9) / 10 = 3 pages.
    ChannelPages = (ChannelCount + RowsPerPage - 1) / RowsPerPage;
    // The fibres of each best point, ten a page (the last page carries the observations); a file without best
    // points still shows its table's header and rules.
    const int records = std::max(1, std::min(BestCount, int(kBranchRecords)));
    for (int j = 0; ChannelCount > 0 && j < records; ++j) {
        // Holds for the whole run of the last record; WriteIctomTable also waits for the run's
        // last page before it prints the remarks.
        LastPointPage = answered && j + 1 == records;
        for (int k = 1; k <= ChannelPages; ++k) {
            HPDF_Page page = AddOutlinedPage(PdfDoc, OutlineRoot, kPageWidth, kPageHeight);
            // The rules go first because libharu refuses path drawing between BeginText and
            // EndText, the pair that WriteIctomTable puts around its work.
            DrawIctomRules(page, k);
            EmptyTextBlock(page, 40, 480);
            WriteIctomTable(page, j < BestCount ? j : -1, k);
            FirstPage = false;
        }
    }
    const int result = SaveDocument(path);
    LastPointPage = false;
    return result;
}

// Fills page k (from 1) of best record j; j = -1 writes the headings without channel rows. PDF
// positions count from the lower left corner, so y falls as the rows go down.
void CTdtReports::WriteIctomTable(HPDF_Page page, int j, int k) {
    HPDF_Page_BeginText(page);
    UseFont(page, "Times-Bold", 12);
    XmlTreeNode top = XmlTreeNode::OpenFile(DataFolderPath() + L"/ConfigFiles/ICT_Config.xml", nullptr);
    const XmlTreeNode table = DocumentElement(top, L"ICTReport").GetChildNodeByName(L"ICTICTOM").GetChildNodeByName(L"TABLEICTICTOM");
    if (FirstPage) {
        for (int line = 0; line < 3; ++line)
            DrawPdfText(page, 40, 480 - 15.0f * line,
                 LayoutText(table, {L"TableHeader", (L"TableLine" + std::to_wstring(line + 1)).c_str()}));
        UseFont(page, "Times-Roman", 12);
    } else {
        UseFont(page, "Times-Roman", 12);
        DrawPdfText(page, 40, 470, L"(Continuación)");
    }
    auto heading = [&](int column, int line, float x, float y) {
        const std::wstring col = L"ColHeading" + std::to_wstring(column), row = L"Line" + std::to_wstring(line);
        DrawPdfText(page, x, y, LayoutText(table, {L"ColumnHeader", col.c_str(), row.c_str()}));
    };
    HPDF_Page_SetFontAndSize(page, PdfFont, 13);
    heading(1, 1, 60, 403), heading(1, 2, 60, 388), heading(2, 1, 155, 403), heading(2, 2, 145, 388);
    HPDF_Page_SetFontAndSize(page, PdfFont, 10);
    heading(3, 1, 285, 412), heading(3, 2, 310, 402), heading(3, 3, 260, 390), heading(3, 4, 339, 390),
        heading(3, 5, 418, 390);
    heading(4, 1, 530, 412), heading(4, 2, 555, 402), heading(4, 3, 495, 390), heading(4, 4, 574, 390),
        heading(4, 5, 653, 390);

    int r = 0;
    // A best or worst record that names no test point of this check draws empty cells.
    const int best = j >= 0 ? BestList[j].Point : -1;
    const int worst = j >= 0 && j < WorstCount ? WorstList[j].Point : -1;
    // With 23 channels, page 3 covers indexes 20 to 22. The end also stops at kChannelRecords,
    // whatever ChannelCount says.
    const int first = (k - 1) * RowsPerPage, end = std::min({first + RowsPerPage, ChannelCount, int(kChannelRecords)});
    for (int c = first; j >= 0 && c < end; ++c, ++r) {
        const float y = 365.0f - 25 * r;
        DrawPdfText(page, 70, y, BestList[j].Branch);
        DrawPdfText(page, 260, y, FixedTwo(Channels[c].TuneFrequency));
        DrawPdfText(page, 495, y, FixedTwo(Channels[c].TuneFrequency));
        // Both readings are cut to one decimal before the subtraction: 80.27 and 62.19 give 80.2 -
        // 62.1 = 18.1.
        auto attenuation = [&](int point) {
            return CutValue(GridText(Grid::Reference, point, c)) - CutValue(GridText(Grid::Level, point, c));
        };
        if (best >= 0 && best < TestPointCount) {
            const float a = attenuation(best);
            DrawPdfText(page, 339, y, FixedTwo(a));
            DrawPdfText(page, 418, y, CutValue(GridText(Grid::Error, best, c)) >= a ? L"pasa" : L"falla");
        }
        if (worst >= 0 && worst < TestPointCount) {
            const float a = attenuation(worst);
            DrawPdfText(page, 574, y, FixedTwo(a));
            // Truncation leaves a whole-number limit: 18.9 becomes 18, so an attenuation of 18.3
            // prints Falla.
            const float limit = std::trunc(LeadingNumber(GridText(Grid::Error, worst, c)));
            DrawPdfText(page, 653, y, limit >= a ? L"Pasa" : L"Falla");
        }
    }
    // r is now the number of rows drawn: after 3 rows the remarks start at 350 - 75 = 275, below
    // the table's bottom rule at 305.
    if (k == ChannelPages && LastPointPage) DrawObservations(page, 0, 350, r);
    HPDF_Page_EndText(page);
}

// Entry 2i of Observations is the answer flag and entry 2i + 1 its text. Slices are cut by length,
// regardless of word ends: 300 characters print as lines of 135, 135 and 30.
void CTdtReports::DrawObservations(HPDF_Page page, int i, float rowBase, int rows) {
    if (Observations[2 * i] != L"true") return;
    const float top = rowBase - 25.0f * rows;
    DrawPdfText(page, 40, top, L"Observaciones:");
    // The slices are cut from one line: a line break typed into the remarks (CR LF, LF or CR) prints as a
    // blank.
    std::wstring text;
    wchar_t previous = 0;
    for (wchar_t c : Observations[2 * i + 1]) {
        // The CR has already become a blank, so an LF right after it is dropped: CR LF gives one
        // blank, not two.
        if (c != L'\n' || previous != L'\r') text += c == L'\r' || c == L'\n' ? L' ' : c;
        previous = c;
    }
    for (size_t s = 0; s * kObservationSlice < text.size(); ++s)
        DrawPdfText(page, 40, top - 25 - 13.0f * s, text.substr(s * kObservationSlice, kObservationSlice));
}

void CTdtReports::DrawIctomRules(HPDF_Page page, int k) {
    // The rows hang from the header's lower rule at 380, 25 apart: 3 rows end at 305.
    const int n = RowsOnChannelPage(ChannelCount, k);
    const float bottom = 380.0f - 25 * n;
    HPDF_Page_SetLineWidth(page, 0.5);
    for (float x : {40, 140, 240, 477, 715})
        DrawRule(page, x, 420, x, bottom);
    // These inner columns start at 400, under the rule that parts the two group headings from
    // their sub-columns.
    for (float x : {319, 398, 556, 635})
        DrawRule(page, x, 400, x, bottom);
    DrawRule(page, 240, 400, 715, 400);
    for (float y : {420.0f, 380.0f})
        DrawRule(page, 40, y, 715, y);
    DrawRowRules(page, 40, 715, 380, n);
}

} // namespace ax
