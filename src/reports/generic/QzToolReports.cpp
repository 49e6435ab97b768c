/*
 * Writes the data held by a CQzToolReports object as a PDF or an XML file, and supplies the type
 * labels and units printed there. Both PDF entry points go through WriteDocument, which takes the
 * test points group by group and, within a group, the channels page by page. The page functions
 * and DrawGrid work together through members: StartChannel tells where the next page resumes,
 * RowsOnPage counts the rows drawn, and RowChannels holds the channel of each row. On a page the
 * header comes first, then the rows, then the rules, whose length depends on the rows. The XML
 * path needs no page state and builds a node tree channel by channel.
 */
#include "reports/generic/QzToolReports.h"

#include <algorithm>

#include "datalogger/DataLoggerTexts.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "reports/generic/PdfText.h"
#include "reports/generic/ReportInfoDlg.h"

namespace ax {

namespace {

// Left edge of the text in test point column i: 333, 393, 453 and 513 for i = 0 to 3. These sit 2
// or 3 units right of the vertical rules in DrawGrid (330 or 331, 390, 450, 510), so the two must
// be changed together.
float ColumnX(int i) {
    return 333.0f + 60.0f * i;
}

} // namespace

// Fills ReportInfo, which the PDF header and the XML print. Leaving the dialog by anything but OK
// blanks every entry, so texts from an earlier report do not carry over.
void CQzToolReports::AskReportInfo() {
    CReportInfoDlg dialog(nullptr);
    dialog.RowCount = 3;
    const bool done = dialog.DoModal() == ui::IDOK;
    for (size_t i = 0; i < ReportInfo.size(); ++i)
        ReportInfo[i] = done ? dialog.Values[i] : L"";
    dialog.DestroyWindow();
}

// Compares StandardWord without regard to case, so "cofdm" gives "DVB-T/H" and "dvb-t2" gives the
// fixed spelling "DVB-T2". A word in neither table is returned unchanged. The channel is not
// range-checked here and must be a valid index.
std::wstring CQzToolReports::GetTypeLabel(int channel) const {
    const std::wstring& word = Channels[channel].StandardWord;
    static const struct {
        const wchar_t* word;
        const wchar_t* label;
    } kLabels[] = {{L"Cofdm", L"DVB-T/H"},   {L"QAM", L"DVB-C"},       {L"DVB-C", L"DVB-C"},
                   {L"Qpsk", L"DVB-S"},      {L"Anologic", L"ANALOG"}, {L"8VSB", L"8-VSB"},
                   {L"QAM_B", L"ITU I.83B"}, {L"UNKNOWN", L"UNKWN"},   {L"J83-ANNEX-B", L"J83"}};
    for (const auto& entry : kLabels)
        if (EqualsNoCase(word, entry.word)) return entry.label;
    static const wchar_t* const kSelf[] = {L"DSS",  L"DVB-S2", L"DVB-T2", L"ISDB-T", L"DVB-C2",
                                           L"ATSC", L"FM",     L"DTMB",   L"DAB"};
    for (const wchar_t* self : kSelf)
        if (EqualsNoCase(word, self)) return self;
    return word;
}

// Turns the name into a measurement id and reads that id's unit column for the channel. An unknown
// name or a channel out of range gives an empty text.
std::wstring CQzToolReports::GetUnitText(int channel, const std::wstring& name) const {
    if (channel < 0 || channel >= kMaxChannels) return L"";
    static const struct {
        const wchar_t* name;
        int id;
    } kNames[] = {{L"LEVEL", LEVEL},
                  {L"VA", VA},
                  {L"CN", CN},
                  {L"POWER", POWER},
                  {L"MER", MER},
                  {L"OFFSET", OFFSET},
                  {L"LM", LM},
                  {L"LINK MARGIN", LM},
                  {L"NOISE MARGIN", LM},
                  {L"REFERENCE", REFERENCE},
                  {L"C/N Auto", CN_REFERENCED},
                  {L"CN-REFERENCED", CN_REFERENCED},
                  {L"FMDEVIATION", FMDEVIATION},
                  {L"FSM", FSM}};
    int id = -1;
    // The two names from the report texts are tried before the fixed ones. A hit makes id
    // non-negative, which also switches off the table loop below, so the first match wins.
    if (EqualsNoCase(name, ReportText(315, L"416")))
        id = LEVEL;
    else if (EqualsNoCase(name, ReportText(314, L"415")))
        id = POWER;
    for (const auto& entry : kNames)
        if (id < 0 && EqualsNoCase(name, entry.name)) id = entry.id;
    return id < 0 ? L"" : Units[channel][UnitColumn(id)];
}

// After a complete XML read the unit is found through the measurement's name, otherwise directly
// by its column. An id out of range gives an empty text, so a row without a valid measurement can
// still be drawn.
std::wstring CQzToolReports::UnitOf(int channel, int id) const {
    if (id < 0 || id >= kMeasurements || channel >= kMaxChannels) return L"";
    if (XmlReadComplete) return GetUnitText(channel, GetMeasurementName(uint8_t(id)));
    return Units[channel][UnitColumn(id)];
}

// Number of rows the channel needs in the full report, never less than 1. DrawAllPage uses it to
// decide on a page break and to place the channel's name.
int CQzToolReports::CountPresent(int channel) const {
    int count = 0;
    for (uint8_t present : Channels[channel].Present)
        count += present == 1;
    return count ? count : 1;
}

// ---- PDF ---------------------------------------------------------------------------------------------------

int CQzToolReports::WritePdf(std::wstring fileName, std::wstring path) {
    return WriteDocument(fileName, path, false);
}

// Prints a row for every present measurement of a channel, where WritePdf prints only the one
// chosen in ShownMeasurements.
int CQzToolReports::WriteAllPdf(std::wstring fileName, std::wstring path) {
    return WriteDocument(fileName, path, true);
}

// Returns -1 when the document or a page cannot be created, otherwise the result of
// SaveReportDocument. The page state is reset first because it lives in members and would survive
// from an earlier report.
int CQzToolReports::WriteDocument(const std::wstring& fileName, const std::wstring& path, bool all) {
    SaveResult = -1;
    StartChannel = 0;
    RowChannels.clear();
    LabelPending = NamePrinted = false;
    PdfDoc = NewReportDocument(&OutlineRoot);
    if (!PdfDoc) return -1;
    PdfFont = HPDF_GetFont(PdfDoc, "Helvetica", nullptr);
    // A file without test points still gets one page (the header and the channels), since a document
    // without pages is no PDF a reader opens.
    PointGroups = std::max(1, (TestPointCount + PointsPerPage - 1) / PointsPerPage);
    FirstPage = true;
    // Each group of test points repeats the whole channel list, hence the reset of StartChannel.
    // With 4 points to a page, 9 points make (9 + 3) / 4 = 3 groups, the last with a single point.
    for (PointGroup = 1; PointGroup <= PointGroups; ++PointGroup) {
        StartChannel = 0;
        bool more = true;
        while (more) {
            HPDF_Page page = AddOutlinedPage(PdfDoc, OutlineRoot, PageWidth, PageHeight);
            if (!page) {
                HPDF_Free(PdfDoc);
                PdfDoc = nullptr;
                return SaveResult;
            }
            EmptyTextBlock(page, 40, PageHeight - 50);
            RowsOnPage = 0;
            more = all ? DrawAllPage(page, fileName) : DrawShownPage(page, fileName);
            // Has to follow the page function, which sets RowsOnPage and RowChannels and ends the
            // text object: libharu rejects path drawing while one is open.
            DrawGrid(page, all);
        }
    }
    SaveResult = SaveReportDocument(PdfDoc, path);
    PdfDoc = nullptr;
    return SaveResult;
}

// Begins the page's text object and leaves it open with the 8 point font set. The calling page
// function draws its rows in it and must end it on every return path.
void CQzToolReports::DrawHeader(HPDF_Page page, const std::wstring& fileName) {
    const float y0 = PageHeight - 75;
    HPDF_Page_BeginText(page);
    PdfBoldFont = HPDF_GetFont(PdfDoc, "Times-Bold", "ISO8859-3");
    HPDF_Page_SetFontAndSize(page, PdfBoldFont, 12);
    // Only the document's first page carries the stamp; WriteDocument sets the flag once, before
    // the loop over the groups, so later groups get the short title too.
    if (FirstPage) {
        DrawPdfText(page, 41, y0, L"## " + ReportText(570, L"671") + L"\t" + Stamp());
        FirstPage = false;
    } else {
        DrawPdfText(page, 41, y0, ReportText(571, L"672"));
    }
    PdfFont = HPDF_GetFont(PdfDoc, "Helvetica", "ISO8859-3");
    HPDF_Page_SetFontAndSize(page, PdfFont, 8);
    DrawPdfText(page, 41, y0 - 15, ReportText(235, L"336") + L" " + ReportInfo[0]);
    DrawPdfText(page, 41, y0 - 30, ReportText(278, L"379") + L" " + ReportInfo[1]);
    DrawPdfText(page, 41, y0 - 45, LanguageText(286) + L" " + ReportInfo[2]);
    DrawPdfText(page, 41, y0 - 60, ReportText(565, L"666") + L": " + fileName);
    DrawPdfText(page, 41, y0 - 75, ReportText(296, L"397") + L": " + HeaderText);
    const bool xml = Source == 2;
    if (xml) {
        DrawPdfText(page, 41, y0 - 90, L"DATE:");
        DrawPdfText(page, 41, y0 - 105, L"TIME:");
        DrawPdfText(page, 41, y0 - 120, L"GPS LATITUDE:");
        DrawPdfText(page, 41, y0 - 135, L"GPS LONGITUDE:");
    }
    if (InfoLength != 0) {
        DrawPdfText(page, 41, y0 - (xml ? 255 : 90), L"Serial number: " + SerialNumber);
        DrawPdfText(page, 41, y0 - (xml ? 150 : 105),
             L"Date: " + std::to_wstring(Day) + L" " + MonthName + L" " + std::to_wstring(Year) + L" " +
                 std::to_wstring(Hour) + L":" + std::to_wstring(Minute));
    }
    // The same two shifts lower the data rows and the rules, so a change to either must reach the
    // page functions and DrawGrid alike.
    HeadingY = 677 - XmlShift() - Shift();
    DrawPdfText(page, 41, HeadingY, ReportText(205, L"306"));
    DrawPdfText(page, 153, HeadingY, ReportText(572, L"673"));
    DrawPdfText(page, 193, HeadingY, ReportText(214, L"315") + L":");
    DrawPdfText(page, 233, HeadingY, ReportText(573, L"674"));
    DrawPdfText(page, 294, HeadingY, ReportText(574, L"675"));
    DrawPointHeads(page);
}

// The heads of the page's test point columns: the point's details over its name for an XML file.
void CQzToolReports::DrawPointHeads(HPDF_Page page) {
    // Only Shift applies here, not XmlShift: for an XML file the point's details stand in the
    // space above the column headings that XmlShift opens.
    const int d = Shift();
    // PointGroup counts from 1, so with 4 points to a page group 2 starts at point 4. DrawValues
    // uses the same formula, which keeps values under their heads.
    const int first = PointsPerPage * (PointGroup - 1);
    for (int i = 0; i < PointsPerPage && first + i < TestPointCount && first + i < int(TestPoints.size()); ++i) {
        const DataLoggerTestPoint& point = TestPoints[first + i];
        if (Source == 2) {
            DrawPdfText(page, ColumnX(i), 677 - d, point.Date);
            DrawPdfText(page, ColumnX(i), 662 - d, point.Time);
            DrawPdfText(page, ColumnX(i), 647 - d, point.Latitude);
            DrawPdfText(page, ColumnX(i), 632 - d, point.Longitude);
            DrawPdfText(page, ColumnX(i), 617 - d, point.Name);
        } else {
            DrawPdfText(page, 337.0f + 60.0f * i, 677 - d, point.Name);
        }
    }
}

void CQzToolReports::DrawValues(HPDF_Page page, int channel, int id, float y) {
    DrawPdfText(page, 193, y, GetTypeLabel(channel));
    DrawPdfText(page, 233, y, NameOfId(id));
    DrawPdfText(page, 294, y, UnitOf(channel, id));
    const int first = PointsPerPage * (PointGroup - 1);
    for (int i = 0; i < PointsPerPage && first + i < TestPointCount; ++i)
        DrawPdfText(page, ColumnX(i), y, ValueText(channel, id, first + i));
}

// Draws one row per channel from StartChannel on. Returns true when channels remain, with
// StartChannel moved to the first of them, and false when the list is done.
bool CQzToolReports::DrawShownPage(HPDF_Page page, const std::wstring& fileName) {
    DrawHeader(page, fileName);
    const int top = 662 - XmlShift() - Shift();
    for (int c = StartChannel; c < ChannelCount && c < kChannelRecords; ++c) {
        const float y = float(top - RowHeight * RowsOnPage);
        const int id = ShownMeasurements[c];
        DrawPdfText(page, 41, y, Channels[c].Name);
        DrawPdfText(page, 153, y, FixedTwo(DisplayFrequency(c) / 1000.0));
        DrawValues(page, c, id, y);
        // A page filled exactly by the last channel asks for no further page, which would hold
        // only a header.
        if (++RowsOnPage == RowsPerPage && c + 1 < ChannelCount) {
            StartChannel = c + 1;
            HPDF_Page_EndText(page);
            return true;
        }
        if (RowsOnPage == RowsPerPage) break;
    }
    HPDF_Page_EndText(page);
    return false;
}

bool CQzToolReports::DrawAllPage(HPDF_Page page, const std::wstring& fileName) {
    DrawHeader(page, fileName);
    RowChannels.clear();
    const int top = 662 - XmlShift() - Shift();
    for (int c = StartChannel; c < ChannelCount && c < kChannelRecords; ++c) {
        const int present = CountPresent(c);
        // A channel's rows are kept together: if they do not all fit, the channel moves to the
        // next page and nothing of it is drawn here. With 38 of 40 rows used, a channel of 3
        // measurements waits.
        if (RowsOnPage + present > RowsPerPage) {
            StartChannel = c;
            HPDF_Page_EndText(page);
            return true;
        }
        // The name goes on the middle row and the frequency on the row after it. With 5
        // measurements that is row 2 for the name and row 3 for the frequency.
        const int labelRow = present > 1 ? present / 2 : 1;
        LabelPending = true;
        NamePrinted = false;
        int n = 0;
        for (int id = 0; id < kMeasurements; ++id) {
            if (Channels[c].Present[id] != 1) continue;
            ++n;
            const float y = float(top - RowHeight * RowsOnPage);
            // One entry per drawn row, in order; DrawGrid compares neighbours to see where one
            // channel ends and the next begins.
            RowChannels.push_back(c);
            if (LabelPending && !NamePrinted && n == labelRow) {
                DrawPdfText(page, 44, y, Channels[c].Name);
                NamePrinted = true;
            } else if (LabelPending && NamePrinted && n > labelRow) {
                const double frequency = DisplayFrequency(c);
                DrawPdfText(page, 137, y,
                     FixedTwo(AttenuationTest ? frequency : frequency / 1000.0) + (Source == 2 ? L" MHz" : L""));
                LabelPending = false;
            }
            DrawValues(page, c, id, y);
            ++RowsOnPage;
        }
    }
    HPDF_Page_EndText(page);
    return false;
}

void CQzToolReports::DrawGrid(HPDF_Page page, bool all) {
    const int d = Shift(), X = XmlShift(), R = RowsOnPage;
    const float bottom = float(672 - X - d - RowHeight * R);
    HPDF_Page_SetLineWidth(page, 0.5);
    static constexpr int kShown[] = {152, 192, 232, 293, 331, 390, 450, 510, 565};
    static constexpr int kAll[] = {100, 191, 231, 292, 330, 390, 450, 510, 565};
    DrawRule(page, 40, 762, 40, bottom);
    const int* rules = all ? kAll : kShown;
    for (int i = 0; i < 9; ++i) {
        const int x = rules[i];
        // In the full report name and frequency share one cell, so this rule divides only the
        // heading row and stops after one row height.
        if (all && x == 100) {
            const int from = X ? 627 - d : 687 - d;
            DrawRule(page, float(x), float(from), float(x), float(from - RowHeight));
            continue;
        }
        // The right edge runs the full height. For an XML file the first four rules start lower,
        // below the lines of point details, while the point columns enclose those lines.
        const int from = x == 565 ? 762 : (X && i < 4) ? 627 - d : 687 - d;
        DrawRule(page, float(x), float(from), float(x), bottom);
    }
    // Index of the rule just above the first data row, counted from the top edge at 762. With a
    // RowHeight of 15 and no shifts it is rule 6 at 672; 10 rows then end at rule 16 at 522, which
    // equals bottom. The shifts must be multiples of RowHeight for this to hold.
    const int firstDataRule = 6 + d / RowHeight + X / RowHeight;
    for (int m = 0; m <= R + firstDataRule; ++m) {
        const int k = m - firstDataRule; // the data row below this rule
        // A rule between two rows of the same channel starts at 192 instead of 40, so it does not
        // cut through the shared name and frequency cell.
        const bool insideChannel = all && k >= 1 && k < int(RowChannels.size()) && RowChannels[k - 1] == RowChannels[k];
        DrawRule(page, insideChannel ? 192.0f : 40.0f, float(762 - RowHeight * m), 565, float(762 - RowHeight * m));
    }
}

// ---- XML ---------------------------------------------------------------------------------------------------

std::wstring CQzToolReports::ElementName(const std::wstring& name) {
    // The characters XML allows at the start of a name, less the colon, which is reserved for
    // namespaces. Where wchar_t has 16 bits, a character above U+FFFF arrives as two surrogates
    // outside these ranges and becomes two underscores.
    auto startChar = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    auto nameChar = [&](wchar_t c) {
        return startChar(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    };
    std::wstring out;
    // An underscore is put in front, not in place of the first character: "1 A" becomes "_1_A",
    // and an empty name becomes "_". Different names can end up equal, as "A B" and "A_B" do.
    if (name.empty() || !startChar(name[0])) out = L"_";
    for (wchar_t c : name)
        out += nameChar(c) ? c : L'_';
    return out;
}

// Adds a Measure for each present measurement, with one child per test point named after the
// point. Callers drop the returned node, so this relies on a copied XmlTreeNode referring to the
// same tree.
XmlTreeNode CQzToolReports::AddMeasures(XmlTreeNode element, int channel) const {
    for (int id = 0; id < kMeasurements; ++id) {
        if (Channels[channel].Present[id] != 1) continue;
        XmlTreeNode measure = element.AddChild(L"Measure", false);
        measure.AddChild(L"Name", false).AddText(GetMeasurementName(uint8_t(id)).c_str());
        measure.AddChild(L"Units", false).AddText(UnitOf(channel, id).c_str());
        for (int p = 0; p < TestPointCount && p < int(TestPoints.size()); ++p) {
            measure.AddChild(ElementName(TestPoints[p].Name).c_str(), false)
                .AddText(WrappedValue(ValueText(channel, id, p)).c_str());
        }
    }
    return element;
}

// Each entry of the channel's list gets its own element holding the same full set of measures:
// "1,2" gives two streams. Measures are written only inside streams, so a list without entries
// yields none.
XmlTreeNode CQzToolReports::AddStreams(XmlTreeNode element, int channel, const wchar_t* kind) const {
    const Grid grid = std::wstring_view(kind) == L"ISI" ? Grid::Isi : Grid::Plp;
    for (const auto& entry : SplitEntries(GridText(grid, 0, channel), L",")) {
        XmlTreeNode stream = element.AddChild(kind, false);
        stream.AddAttribute(L"value", entry.c_str());
        AddMeasures(stream, channel);
    }
    return element;
}

XmlTreeNode CQzToolReports::AddDataSlices(XmlTreeNode element, int channel) const {
    XmlTreeNode list = element.AddChild(L"DSLICE_LIST", false);
    // Slices are parted by "&", a slice's id from its PLPs by ":", and the PLPs by ",".
    // "0:1,2&1:3" gives slice 0 with PLPs 1 and 2, and slice 1 with PLP 3. Without a colon the
    // whole text is taken as PLPs and the id stays empty.
    for (const auto& slice : SplitEntries(GridText(Grid::Dslice, 0, channel), L"&")) {
        const size_t colon = slice.find(L':');
        const std::wstring id = colon == std::wstring::npos ? L"" : slice.substr(0, colon);
        const std::wstring plps = colon == std::wstring::npos ? slice : slice.substr(colon + 1);
        XmlTreeNode dslice = list.AddChild(L"DSLICE", false);
        dslice.AddAttribute(L"value", id.c_str());
        for (const auto& plp : SplitEntries(plps, L",")) {
            XmlTreeNode stream = dslice.AddChild(L"PLP", false);
            stream.AddAttribute(L"value", plp.c_str());
            AddMeasures(stream, channel);
        }
    }
    return element;
}

// Builds the whole tree in memory and returns the result of WriteReportXml. The elements for
// serial number and date are present only when InfoLength is not 0, so a reader cannot count on
// them.
int CQzToolReports::WriteXml(std::wstring fileName, std::wstring path) const {
    XmlTreeNode declaration = XmlTreeNode::CreateTopNode(L"xml", true);
    declaration.AddAttribute(L"version", L"1.0");
    XmlTreeNode reports = declaration.AddChild(L"Reports", false);
    auto add = [](XmlTreeNode& parent, const wchar_t* name, const std::wstring& text) {
        parent.AddChild(name, false).AddText(text.c_str());
    };
    add(reports, L"IDENTIFICATION", ReportInfo[0]);
    add(reports, L"ADDRESS", ReportInfo[1]);
    add(reports, L"OBS", ReportInfo[2]);
    add(reports, L"DataLogger", fileName);
    if (InfoLength != 0) {
        add(reports, ElementName(L"Serial number").c_str(), SerialNumber);
        add(reports, L"Day", std::to_wstring(Day));
        add(reports, L"Month", MonthName);
        add(reports, L"Year", std::to_wstring(Year));
        add(reports, L"Hours", std::to_wstring(Hour));
        add(reports, L"Minutes", std::to_wstring(Minute));
    }
    add(reports, L"Plan", HeaderText);
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        XmlTreeNode channel = reports.AddChild(L"Channels", false);
        add(channel, L"Name", Channels[c].Name);
        const double frequency = Channels[c].Frequency;
        // An attenuation test's frequency is written as stored, any other divided by 1000, so
        // 474000 becomes 474.
        add(channel, L"FREQ", FixedTwo(AttenuationTest ? frequency : frequency / 1000.0));
        const std::wstring& word = Channels[c].StandardWord;
        add(channel, L"Type", word);
        // These comparisons respect case, unlike GetTypeLabel, and a word spelled otherwise falls
        // through to plain measures directly under the channel.
        if (word == L"DVB-C2")
            AddDataSlices(channel, c);
        else if (word == L"DVB-T2")
            AddStreams(channel, c, L"PLP");
        else if (word == L"DVB-S2")
            AddStreams(channel, c, L"ISI");
        else
            AddMeasures(channel, c);
    }
    return WriteReportXml(declaration, path);
}

} // namespace ax
