/*
 * Turns one parsed logger file into two delimited text reports and supplies helpers for report
 * writers. Both exports build the whole report as one narrow string, converting wide text as it is
 * appended, and write the file once at the end. Each starts with a stamped title and the file
 * name, then the point head rows, a heading line and the channel rows. The CSV form takes one
 * measurement per channel from ShownMeasurements, which must be set first. The text form lists the
 * present measurements through MeasurementRows, repeated for each stream of a DVB-S2, DVB-T2 or
 * DVB-C2 channel that has a stream list.
 */
#include "reports/generic/GenericReports.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace ax {

namespace {

const std::string kHashes(50, '#');

void Put(std::string& out, std::wstring_view text) {
    out += WideToAnsi(text);
}

bool WriteReport(const std::wstring& path, const std::string& text) {
    return ReplaceFile(ToPath(path), text);
}

} // namespace

std::wstring WrappedValue(const std::wstring& value) {
    return L"<![CDATA[ " + value + L" ]]>";
}

// Writes the document as the XML writer does (UTF-16LE with its byte-order mark), but with the ">" of every
// "]]>" in a text written as "&gt;": the wrapped values end in " ]]>", which no XML parser accepts in text.
// Parsed, each value reads exactly as the wrapped text.
int WriteReportXml(const XmlTreeNode& document, const std::wstring& path) {
    std::wstring text = document.ToText();
    // After a replacement the text at this place reads "]]&gt;", which no longer matches, so
    // searching again from the same position moves on and the loop ends.
    for (size_t at = text.find(L"]]>"); at != std::wstring::npos; at = text.find(L"]]>", at))
        text.replace(at + 2, 1, L"&gt;");
    std::string bytes = "\xFF\xFE";
    AppendUtf16Le(bytes, text);
    // Decides between the writer's two failure codes: cannot write when it was set, cannot open
    // when it stayed false.
    bool created = false;
    if (ReplaceFile(ToPath(path), bytes, &created)) return 0;
    return created ? eXmlCannotWrite : eXmlCannotOpenForWriting;
}

std::vector<std::wstring> SplitEntries(std::wstring_view text, std::wstring_view separators, size_t limit) {
    std::vector<std::wstring> entries;
    size_t at = 0;
    while (entries.size() < limit) {
        // Skips a whole run of separators before each entry: ",1,,2" split at "," gives "1" and
        // "2", and a text of separators alone gives an empty list.
        at = text.find_first_not_of(separators, at);
        if (at == std::wstring_view::npos) break;
        size_t end = text.find_first_of(separators, at);
        // The last entry has no separator after it and runs to the end of the text; the next
        // search then finds nothing and stops the loop.
        if (end == std::wstring_view::npos) end = text.size();
        entries.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return entries;
}

// std::to_chars takes no notice of the locale, so 474.5 gives "474.50" even where ListSeparator
// finds a decimal comma. A value that needs more than the 64 characters gives an empty text.
std::wstring FixedTwo(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (error != std::errc()) return L"";
    return std::wstring(buffer, end);
}

// Opens the user's numeric locale as an object of its own, so the locale of the process is left as
// it was. The object is freed only after the comparison, because `point` points into its data. A
// locale that cannot be opened counts as one with a decimal point and gives ",".
char CGenericReports::ListSeparator() {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (!user) return ',';
    const char* point = nl_langinfo_l(RADIXCHAR, user);
    const char separator = point && std::string_view(point) == "," ? ';' : ',';
    freelocale(user);
    return separator;
}

std::wstring CGenericReports::Stamp() {
    const std::tm now = LocalTimeNow();
    wchar_t buffer[80];
    std::swprintf(buffer, std::size(buffer), L" - %d / %d / %d ( %02d : %02d )", now.tm_mday, now.tm_mon + 1,
                  now.tm_year + 1900, now.tm_hour, now.tm_min);
    return buffer;
}

// Compares the standard word without regard to case, first with the word and cell pairs, then with
// words that are their own cell. The second group returns the spelling listed here, not the one in
// the file. `channel` is not checked, so callers must keep it inside Channels.
std::wstring CGenericReports::TypeCell(int channel) const {
    const std::wstring& word = Channels[channel].StandardWord;
    static const struct {
        const wchar_t* word;
        const wchar_t* cell;
    } kCells[] = {{L"Cofdm", L"DVB-T/H"}, {L"QAM", L"DVB-C"},   {L"DVB-C", L"DVB-C"},
                  {L"Qpsk", L"DVB-S"},    {L"Anologic", L"ANALOG"}, {L"DSS", L"DSS"},
                  {L"8VSB", L"8-VSB"},    {L"QAM_B", L"ITU I.83B"}};
    for (const auto& entry : kCells)
        if (EqualsNoCase(word, entry.word)) return entry.cell;
    static const wchar_t* const kSelf[] = {L"DVB-S2",      L"DVB-T2",       L"ISDB-T",  L"DVB-C2", L"UNKNOWN",
                                           L"DTMB",        L"FM",           L"ATSC",    L"J83-ANNEX-B",
                                           L"OPTICAL_MEAS", L"RF_MEAS",     L"DAB",     L"OTHER",  L"PILOT"};
    for (const wchar_t* self : kSelf)
        if (EqualsNoCase(word, self)) return self;
    return L"";
}

// The units other than dB count only while NonDbUnitSeen is 1; dB has its own test and comes last.
// With DbmSeen, DbuvSeen, DbSeen and NonDbUnitSeen at 1 the cell is "( dBm & dBuV & dB )". With
// NonDbUnitSeen at 0 and DbSeen at 1 it is "( dB )", whatever the other flags say.
std::wstring CGenericReports::UnitsCell() const {
    std::vector<const wchar_t*> words;
    if (NonDbUnitSeen == 1) {
        if (DbmSeen == 1) words.push_back(L"dBm");
        if (DbmvSeen == 1) words.push_back(L"dBmV");
        if (DbuvSeen == 1) words.push_back(L"dBuV");
        if (KhzSeen == 1) words.push_back(L"kHz");
        if (DbuvmSeen == 1) words.push_back(L"dBuV/m");
    }
    if (DbSeen == 1) words.push_back(L"dB");
    std::wstring cell = L"( ";
    for (size_t i = 0; i < words.size(); ++i)
        cell += (i ? L" & " : L"") + std::wstring(words[i]);
    return cell + L" )";
}

// The spelling "Anologic" is also a key in TypeCell, so the two must change together.
bool CGenericReports::IsAnalog(int channel) const {
    return EqualsNoCase(Channels[channel].StandardWord, L"Anologic");
}

// Analogue channels are shown by Frequency, the others by TuneFrequency. The value is returned as
// stored; the callers divide it by 1000 where they print MHz.
float CGenericReports::DisplayFrequency(int channel) const {
    return IsAnalog(channel) ? Channels[channel].Frequency : Channels[channel].TuneFrequency;
}

std::wstring CGenericReports::NameOfId(int id) {
    // The range is tested before the cast, since -1 would otherwise wrap to 255 and 256 to 0, a
    // valid id.
    return id >= 0 && id < kMeasurements ? GetMeasurementName(uint8_t(id)) : L"";
}

// The units row (hashes, then each test point's units cell) and, for a data logger file with point details,
// a row each for the points' date, time, latitude and longitude. `lead` fills the columns before the points;
// `positionPrefix` goes before the latitude and longitude labels.
std::string CGenericReports::PointHeadRows(const std::string& lead, const std::string& separator,
                                           const char* positionPrefix) const {
    // The hashes fill the first column and `lead` steps over the remaining fixed columns, so it
    // must hold one separator for each fixed heading of the export that calls this. The text ends
    // without a line break; the caller adds it.
    std::string out = kHashes + lead;
    const std::string units = WideToAnsi(UnitsCell()) + separator;
    for (int p = 0; p < TestPointCount; ++p)
        out += units;
    if (Source != 2 || PointDetails == 0) return out;
    // Each entry pairs a row label with the member of a test point that it prints; the flag marks
    // the rows that take `positionPrefix`.
    static const struct {
        const char* label;
        bool position;
        std::wstring DataLoggerTestPoint::*field;
    } kDetails[] = {{"DATE", false, &DataLoggerTestPoint::Date},
                    {"TIME", false, &DataLoggerTestPoint::Time},
                    {"LATITUDE", true, &DataLoggerTestPoint::Latitude},
                    {"LONGITUDE", true, &DataLoggerTestPoint::Longitude}};
    for (const auto& detail : kDetails) {
        out += "\n";
        if (detail.position) out += positionPrefix;
        out += detail.label + lead;
        // These cells come from the TestPoints vector, so the loop also stops at its size, while
        // the units row needs only the count.
        for (int p = 0; p < TestPointCount && p < int(TestPoints.size()); ++p) {
            Put(out, TestPoints[p].*detail.field);
            out += separator;
        }
    }
    return out;
}

int CGenericReports::ExportReportCsv(std::wstring fileName, std::wstring path) const {
    std::string out;
    Put(out, Trim(L"## " + ReportText(570, L"671") + Stamp()));
    out += "\n";
    Put(out, ReportText(565, L"666") + L": " + fileName);
    // Four commas match the four fixed headings below, so the units stand above the point names.
    out += "\n\n" + PointHeadRows(",,,,", ",", "");
    out += "\n";
    for (auto [n, english] : {std::pair{576, L"677"}, {577, L"678"}, {572, L"673"}, {578, L"679"}}) {
        Put(out, ReportText(n, english));
        out += ",";
    }
    for (int p = 0; p < TestPointCount && p < int(TestPoints.size()); ++p) {
        Put(out, TestPoints[p].Name);
        out += ",";
    }
    // Each row begins with its line break instead of ending with one, so the break after the loop
    // closes the last row, or the heading line when there are no channels.
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        out += "\n";
        const std::wstring type = TypeCell(c);
        if (!type.empty()) Put(out, type + L",");
        Put(out, Channels[c].Name);
        out += ",";
        const float frequency = DisplayFrequency(c);
        // Dividing by 1000.0 turns kHz into MHz: 474000 prints as "474.00 MHz".
        Put(out, FixedTwo(AttenuationTest ? frequency : frequency / 1000.0) + L" MHz");
        out += ",";
        const int id = ShownMeasurements[c];
        Put(out, NameOfId(id));
        out += ",";
        for (int p = 0; p < TestPointCount; ++p) {
            Put(out, ValueText(c, id, p));
            out += ",";
        }
    }
    out += "\n";
    Put(out, ReportText(575, L"676"));
    return WriteReport(path, out) ? 0 : 1;
}

std::wstring CGenericReports::TextFrequency(int channel, bool multiStream) const {
    const double frequency = DisplayFrequency(channel);
    if (!AttenuationTest) return FixedTwo(frequency / 1000.0) + L" MHz";
    // Only an XML attenuation test outside a multi-stream block is divided, so a stored 1310000
    // prints as "1310.00 nm" there, while a stored 1310 gives the same text in the undivided
    // cases.
    const bool divide = !multiStream && XmlAttenuationTest == 1;
    return FixedTwo(divide ? frequency / 1000.0 : frequency) + L" nm";
}

// The rows of one channel, one per present measurement; `label` (when not empty) replaces the lead of the
// third row, as the multi-stream blocks do.
std::string CGenericReports::MeasurementRows(int channel, const std::wstring& label) const {
    const std::string S(1, ListSeparator());
    const bool multiStream = !label.empty();
    std::string out;
    // Counts the rows written, not the ids, so the channel's details lie over its first rows: type
    // and name, then frequency, then parameters. A channel with two present measurements therefore
    // shows no parameters, and one with none gives no rows at all.
    int k = 0;
    for (int id = 0; id < kMeasurements; ++id) {
        if (Channels[channel].Present[id] != 1) continue;
        out += "\n";
        if (k == 0) {
            const std::wstring type = TypeCell(channel);
            // The comma operator keeps the separator under the same condition, so an empty type
            // leaves out both the cell and its separator.
            if (!type.empty()) Put(out, type), out += S;
            Put(out, Channels[channel].Name);
            out += S;
        } else if (k == 1) {
            Put(out, TextFrequency(channel, multiStream));
            out += S + S;
        } else if (k == 2) {
            // ChannelParams is read only below kMaxChannels, a different bound from the
            // kChannelRecords that the exports use for Channels; beyond it the cell is empty.
            const std::wstring params = channel < kMaxChannels ? ChannelParams[channel] : L"";
            if (multiStream) {
                Put(out, label + params);
            } else {
                std::wstring kept;
                // An ordinary row loses each "&" of its parameters, so "a&b" prints as "ab"; a
                // multi-stream row keeps them after its label.
                for (wchar_t ch : params)
                    if (ch != L'&') kept += ch;
                Put(out, kept);
            }
            out += S + S;
        } else {
            out += S + S;
        }
        Put(out, NameOfId(id));
        out += S;
        for (int p = 0; p < TestPointCount; ++p) {
            Put(out, ValueText(channel, id, p));
            out += S;
        }
        ++k;
    }
    return out;
}

// Each entry repeats the channel's full set of rows with the same values, and only the label in
// the third row differs. The list "1,5" gives one block labelled "[ISI 1] " and one labelled "[ISI
// 5] ".
std::string CGenericReports::FormatIsiRows(const std::wstring& list, int channel) const {
    std::string out;
    for (const auto& entry : SplitEntries(list, L","))
        out += MeasurementRows(channel, L"[ISI " + entry + L"] ");
    return out;
}

std::string CGenericReports::FormatProfileRows(const std::wstring& list, int channel) const {
    std::string out;
    for (const auto& entry : SplitEntries(list, L",")) {
        // Leading colons are skipped before the profile is read. "0:1" gives profile 0 and PLP 1,
        // "3" gives profile 3 with an empty PLP, and ":1" gives profile 1 with an empty PLP.
        const size_t start = entry.find_first_not_of(L':');
        std::wstring profile, plp;
        if (start != std::wstring::npos) {
            const size_t colon = entry.find(L':', start);
            profile = entry.substr(start, colon == std::wstring::npos ? std::wstring::npos : colon - start);
            if (colon != std::wstring::npos) plp = entry.substr(colon + 1);
        }
        out += MeasurementRows(channel, L"[PROFILE " + profile + L"][PLP " + plp + L"]");
    }
    return out;
}

// The list has two levels: slices separated by "&", each an id, a colon and its PLPs separated by
// commas. "1:0,1&2:5" gives three blocks: slice 1 with PLP 0, slice 1 with PLP 1 and slice 2 with
// PLP 5.
std::string CGenericReports::FormatDsliceRows(const std::wstring& list, int channel) const {
    std::string out;
    for (const auto& slice : SplitEntries(list, L"&")) {
        const size_t colon = slice.find(L':');
        // A slice without a colon, or with nothing before it, has no id to print and gives no
        // block.
        if (colon == std::wstring::npos || colon == 0) continue;
        const std::wstring id = slice.substr(0, colon);
        for (const auto& plp : SplitEntries(std::wstring_view(slice).substr(colon + 1), L","))
            out += MeasurementRows(channel, L"[DSLICE " + id + L"][PLP " + plp + L"] ");
    }
    return out;
}

int CGenericReports::ExportReportText(std::wstring fileName, std::wstring path) const {
    const std::string S(1, ListSeparator());
    // Room for every row at about seven bytes a value, so the text grows once (the largest files make tens of
    // megabytes).
    size_t rows = 0;
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c)
        rows += std::count(Channels[c].Present.begin(), Channels[c].Present.end(), 1);
    std::string out;
    // With 1000 rows and 2000 points this is 1016 x 14064, about 14.3 million bytes. Rows repeated
    // for streams are not counted, so a multi-stream file can still make the string grow.
    out.reserve((rows + 16) * (size_t(TestPointCount) * 7 + 64));
    Put(out, Trim(L"## " + ReportText(570, L"671") + Stamp()));
    out += "\n";
    Put(out, ReportText(565, L"666") + L": " + fileName);
    if (InfoLength != 0) {
        const std::wstring lines[][2] = {{L"Serial number", SerialNumber},
                                         {L"Day", std::to_wstring(Day)},
                                         {L"Month", MonthName},
                                         {L"Year", std::to_wstring(Year)},
                                         {L"hours", std::to_wstring(Hour)},
                                         {L"Minutes", std::to_wstring(Minute)}};
        for (const auto& line : lines)
            Put(out, L"\n" + line[0] + L": " + line[1]);
    }
    // Three separators match the three fixed headings of this export, which has no frequency
    // column of its own.
    out += "\n\n" + PointHeadRows(S + S + S, S, "GPS ");
    out += "\n";
    for (auto [n, english] : {std::pair{576, L"677"}, {577, L"678"}, {578, L"679"}}) {
        Put(out, ReportText(n, english));
        out += S;
    }
    for (int p = 0; p < TestPointCount && p < int(TestPoints.size()); ++p) {
        Put(out, TestPoints[p].Name);
        out += S;
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        const std::wstring& word = Channels[c].StandardWord;
        const bool isi = EqualsNoCase(word, L"DVB-S2"), profile = EqualsNoCase(word, L"DVB-T2"),
                   dslice = EqualsNoCase(word, L"DVB-C2");
        // Only these three standards have a stream list, and an empty list leads to the plain
        // rows. The same flags pick the formatter below, where the last branch takes whatever is
        // neither ISI nor profile, so a further stream standard needs a case in both places.
        const std::wstring& list =
            GridText(isi ? Grid::Isi : profile ? Grid::Profile : dslice ? Grid::Dslice : Grid::Count, 0, c);
        if (list.empty())
            out += MeasurementRows(c, L"");
        else
            out += isi ? FormatIsiRows(list, c) : profile ? FormatProfileRows(list, c) : FormatDsliceRows(list, c);
    }
    out += "\n";
    Put(out, ReportText(575, L"676"));
    return WriteReport(path, out) ? 0 : 1;
}

std::wstring ShownMeasurementName(int id, std::wstring_view standardWord) {
    // The switch must answer each id whose title is nullptr, because the default case builds a
    // std::wstring from the entry and that cannot be done from a null pointer.
    static const wchar_t* const kTitles[CDataLoggerParser::kMeasurements] = {
        nullptr, L"V/A",  nullptr,   L"C/N",     L"MER", L"CBER",      L"VBER", L"OFFSET", L"STATUS",
        nullptr, L"REF ICT", L"C/N Auto", L"SER", L"LBER", L"Max Error", L"FMDEVIATION", L"FSM"};
    switch (id) {
    case CDataLoggerParser::LEVEL:
        return ReportText(315, L"416");
    case CDataLoggerParser::POWER:
        return ReportText(314, L"415");
    case CDataLoggerParser::LM:
        return standardWord == L"DVB-S2" || standardWord == L"DVB-T2" ? L"LINK MARGIN" : L"NOISE MARGIN";
    default:
        return id >= 0 && id < CDataLoggerParser::kMeasurements ? kTitles[id] : L"";
    }
}

} // namespace ax
