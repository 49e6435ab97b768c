/*
 * Keeps the measurements of a data logger file as ids into a shared text pool and answers
 * questions about names, units and files. Each measurement can have a bare text in values_ and a
 * text with its unit in grids_, both addressed by channel and test point, while status codes have
 * a table of their own. Accessors check the indexes first: a read outside the tables gives the
 * text of id 0 and a write there is dropped. Clear resets the channel records but not the stored
 * texts, so a reader must look at a channel's Present before trusting a cell.
 */
#include "datalogger/DataLoggerParser.h"

#include <filesystem>

#include "datalogger/DataLoggerTexts.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace ax {

namespace {

// Grid::Count doubles as the answer for a measurement without a grid, so it must stay the last
// value of the enumeration.
constexpr int kGridCount = static_cast<int>(CDataLoggerParser::Grid::Count);
constexpr size_t kGridCells = size_t(CDataLoggerParser::kMaxTestPoints) * CDataLoggerParser::kMaxChannels;

// Must come before a cell number is used, since a channel past the last one would otherwise land
// in the next grid's cells.
bool InTable(int point, int channel) {
    return point >= 0 && point < CDataLoggerParser::kMaxTestPoints && channel >= 0 &&
           channel < CDataLoggerParser::kMaxChannels;
}

} // namespace

// Both stores get their full number of cells here, which is why the setters for texts, unlike
// SetStatus, do not have to grow anything.
CDataLoggerParser::CDataLoggerParser()
    : grids_(kGridCells * kGridCount), values_(kGridCells * kMeasurements) {}

// The table follows the order of the measurement ids, as does the one in GetMeasurementName; a new
// id needs an entry at the same place in both.
CDataLoggerParser::Grid CDataLoggerParser::GridOf(int id) {
    static constexpr Grid kGrids[kMeasurements] = {
        Grid::Level, Grid::Va,     Grid::Power, Grid::Cn,          Grid::Mer,       Grid::Cber,
        Grid::Vber,  Grid::Offset, Grid::Count, Grid::Lm,          Grid::Reference, Grid::CnReferenced,
        Grid::Ser,   Grid::Lber,   Grid::Error, Grid::FmDeviation, Grid::Fsm};
    return id >= 0 && id < kMeasurements ? kGrids[id] : Grid::Count;
}

// Column-major cells: a channel's test points lie together, so a file with few channels touches few blocks.
size_t CDataLoggerParser::GridCell(Grid grid, int point, int channel) const {
    // Nothing is checked here: callers pass a real grid, point and channel. Point p + 1 of a
    // channel is the cell right after point p.
    return (static_cast<size_t>(grid) * kMaxChannels + channel) * kMaxTestPoints + point;
}

const std::wstring& CDataLoggerParser::GridText(Grid grid, int point, int channel) const {
    if (grid >= Grid::Count || !InTable(point, channel)) return pool_.Text(0);
    return pool_.Text(grids_.Get(GridCell(grid, point, channel)));
}

void CDataLoggerParser::SetGridText(Grid grid, int point, int channel, std::wstring_view text) {
    if (grid >= Grid::Count || !InTable(point, channel)) return;
    grids_.Set(GridCell(grid, point, channel), pool_.Intern(text));
}

const std::wstring& CDataLoggerParser::ValueText(int channel, int id, int point) const {
    if (id < 0 || id >= kMeasurements || !InTable(point, channel)) return pool_.Text(0);
    // The cell formula is also written out in ValueTextId, SetValueText and ReadBinaryContent, and
    // the four must change together.
    return pool_.Text(values_.Get((size_t(channel) * kMeasurements + id) * kMaxTestPoints + point));
}

uint32_t CDataLoggerParser::ValueTextId(int channel, int id, int point) const {
    if (id < 0 || id >= kMeasurements || !InTable(point, channel)) return 0;
    return values_.Get((size_t(channel) * kMeasurements + id) * kMaxTestPoints + point);
}

void CDataLoggerParser::SetValueText(int channel, int id, int point, std::wstring_view text) {
    if (id < 0 || id >= kMeasurements || !InTable(point, channel)) return;
    values_.Set((size_t(channel) * kMeasurements + id) * kMaxTestPoints + point, pool_.Intern(text));
}

uint8_t CDataLoggerParser::Status(int point, int channel) const {
    // A negative point or channel makes this number meaningless, but it is used only after InTable
    // has accepted both.
    const size_t cell = size_t(point) * kMaxChannels + channel;
    return InTable(point, channel) && cell < status_.size() ? status_[cell] : 0;
}

void CDataLoggerParser::SetStatus(int point, int channel, uint8_t status) {
    if (!InTable(point, channel)) return;
    const size_t cell = size_t(point) * kMaxChannels + channel;
    // Status cells go row by row, so writing point 4 makes the table five rows long. The added
    // cells are 0, which is also what Status gives for points not reached yet.
    if (cell >= status_.size()) status_.resize(size_t(point + 1) * kMaxChannels); // grows with the test points
    status_[cell] = status;
}

std::wstring CDataLoggerParser::GetMeasurementName(uint8_t id) {
    static const wchar_t* const kNames[kMeasurements] = {
        L"LEVEL", L"VA",     L"POWER",  L"CN",          L"MER",       L"CBER",
        L"VBER",  L"OFFSET", L"STATUS", L"LM",          L"REFERENCE", L"CN-REFERENCED",
        L"SER",   L"LBER",   L"ERROR",  L"FMDEVIATION", L"FSM"};
    return id < kMeasurements ? kNames[id] : L"";
}

int CDataLoggerParser::GetMeasurementId(std::wstring_view title) {
    // These two titles come from the report texts and so are compared apart from the fixed table.
    // Case is ignored throughout, and a title that matches nothing gives -1.
    if (EqualsNoCase(title, ReportText(315, L"416"))) return LEVEL;
    if (EqualsNoCase(title, ReportText(314, L"415"))) return POWER;
    static const struct {
        const wchar_t* title;
        int id;
    } kTitles[] = {{L"V/A", VA},
                   {L"VA", VA},
                   {L"C/N", CN},
                   {L"CN", CN},
                   {L"MER", MER},
                   {L"CBER", CBER},
                   {L"VBER", VBER},
                   {L"OFFSET", OFFSET},
                   {L"STATUS", STATUS},
                   {L"LM", LM},
                   {L"LINK MARGIN", LM},
                   {L"NOISE MARGIN", LM},
                   {L"REF ICT", REFERENCE},
                   {L"REFERENCE", REFERENCE},
                   {L"C/N Auto", CN_REFERENCED},
                   {L"CN-REFERENCED", CN_REFERENCED},
                   {L"SER", SER},
                   {L"LBER", LBER},
                   {L"Max Error", ERROR},
                   {L"ERROR", ERROR},
                   {L"FMDEVIATION", FMDEVIATION},
                   {L"FSM", FSM}};
    for (const auto& entry : kTitles)
        if (EqualsNoCase(title, entry.title)) return entry.id;
    return -1;
}

std::wstring CDataLoggerParser::GetStandardWord(uint8_t code) {
    static const wchar_t* const kWords[] = {L"Cofdm", L"QAM",    L"Qpsk", L"Anologic", L"DSS",   L"8VSB",
                                            L"QAM_B", L"DVB-S2", L"",     L"DVB-T2",   L"ISDB-T"};
    // Codes past the table give an empty text, as code 8 does inside it.
    return code < std::size(kWords) ? kWords[code] : L"";
}

std::wstring CDataLoggerParser::GetMonthName(uint8_t month) {
    static const wchar_t* const kMonths[] = {L"January",   L"February", L"March",    L"April",
                                             L"May",       L"June",     L"July",     L"August",
                                             L"September", L"October",  L"November", L"December"};
    // Months count from 1, so 0 and anything above 12 give an empty name.
    return month >= 1 && month <= 12 ? kMonths[month - 1] : L"";
}

std::wstring CDataLoggerParser::GetTestTypeName(int kind) {
    switch (kind) {
    case 5:
        return LanguageText(53);
    case 7:
        return LanguageText(52);
    case 8:
        // Kinds 8 and 9 are the attenuation variants of 5 and 7 and reuse their texts.
        return LanguageText(53) + L" ATTENUATION TEST";
    case 9:
        return LanguageText(52) + L" ATTENUATION TEST";
    case 10:
        return L"OPTICAL ATTENUATION TEST";
    default:
        return L"";
    }
}

void CDataLoggerParser::Clear() {
    ChannelCount = 0;
    TestPointCount = 0;
    TestPoints.clear();
    CurrentTestPoint = {};
    // Records past the grids' 200 columns are left alone, as are the grids themselves: readers consult
    // Present.
    for (int c = 0; c < kMaxChannels; ++c)
        Channels[c] = {};
}

// Collects which units occur, by exact spelling; other words change nothing. A unit can set two
// flags: "dBm" sets NonDbUnitSeen and DbmSeen, while "dB" sets only DbSeen.
void CDataLoggerParser::NoteUnit(std::wstring_view unit) {
    if (unit == L"dBuV" || unit == L"dBmV" || unit == L"dBm" || unit == L"kHz" || unit == L"dBuV/m")
        NonDbUnitSeen = 1;
    if (unit == L"dBuV")
        DbuvSeen = 1;
    else if (unit == L"dBmV")
        DbmvSeen = 1;
    else if (unit == L"dBm")
        DbmSeen = 1;
    else if (unit == L"dB")
        DbSeen = 1;
    else if (unit == L"kHz")
        KhzSeen = 1;
    else if (unit == L"dBuV/m")
        DbuvmSeen = 1;
}

// Puts the same marks before a value as the binary reader does: "OVER" with "65.2" gives ">65.2".
std::wstring CDataLoggerParser::ApplyRange(std::wstring_view range, std::wstring_view value) {
    if (range == L"IN") return std::wstring(value);
    if (range == L"OVER") return L">" + std::wstring(value);
    if (range == L"UNDER") return L"<" + std::wstring(value);
    return std::wstring(range); // "UNKNOWN" and any other word stand for the value
}

// Not found is reported as count itself, even when count is above the number of records and the
// search stopped earlier. Frequencies must be exactly equal, with no tolerance.
int CDataLoggerParser::FindChannel(std::wstring_view name, int count, float frequency) const {
    int limit = std::min(count, kChannelRecords);
    for (int i = 0; i < limit; ++i)
        if (Channels[i].Name == name && Channels[i].Frequency == frequency) return i;
    return count;
}

bool CDataLoggerParser::CheckFileExists(const std::wstring& folder, const std::wstring& name) {
    // "label(file)" names the file between the parentheses.
    std::wstring file = name;
    // For "A(b.dl)" the parenthesis is at 1 and 7 - 1 - 2 = 4 characters are taken, "b.dl". A name
    // that starts with a parenthesis is used whole.
    if (size_t open = name.find(L'('); open != std::wstring::npos && open > 0)
        file = name.substr(open + 1, name.size() - open - 2);
    std::error_code error;
    // Given the error code, a folder that cannot be opened yields an empty walk instead of an
    // exception, and the file is then reported like any missing one.
    for (const auto& entry : std::filesystem::directory_iterator(ToPath(folder), error))
        if (FromPath(entry.path().filename()) == file) return true;
    ShowStoreError(file + L": " + LanguageText(91));
    return false;
}

namespace {

// The kind byte of a binary file (header length n at byte 1, kind at n + 7); nothing when the file is not
// one.
std::optional<uint8_t> BinaryKind(const std::wstring& folder, const std::wstring& name, bool* opened) {
    auto bytes = ReadWholeFile(ToPath(folder + L"/" + name));
    *opened = bytes.has_value();
    // Without the cast a signed char would hold a negative number here and never equal 0xDA.
    if (!bytes || bytes->size() < 2 || uint8_t((*bytes)[0]) != 0xDA) return std::nullopt;
    // Two leading bytes, n header bytes, three of plan length and two of channel count come before
    // the kind. This is the same byte that ReadBinaryContent reads at plan + 2.
    size_t kindAt = uint8_t((*bytes)[1]) + 7;
    if (kindAt >= bytes->size()) return std::nullopt; // too short to hold its plan: not a data logger file
    return uint8_t((*bytes)[kindAt]);
}

} // namespace

bool CDataLoggerParser::CheckBinaryFile(const std::wstring& folder, const std::wstring& name) {
    bool opened = false;
    auto kind = BinaryKind(folder, name, &opened);
    // A file that could not be read gives false without a message from here; only one that was
    // read but is no data logger file is reported. Kind changes on success alone.
    if (!opened) return false;
    if (!kind) {
        ShowStoreError(name + L":" + LanguageText(320));
        return false;
    }
    Kind = *kind;
    return true;
}

// The quiet counterpart of CheckBinaryFile: it shows no message, leaves Kind alone and gives false
// for an unreadable file too.
bool CDataLoggerParser::IsBinaryFile(const std::wstring& folder, const std::wstring& name) const {
    bool opened = false;
    return BinaryKind(folder, name, &opened).has_value();
}

} // namespace ax
