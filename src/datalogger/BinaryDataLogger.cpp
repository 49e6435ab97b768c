// The binary ".dl" data logger file: header, channel plan, information block, channel section and test
// points.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTexts.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace ax {

namespace {

// Bounded little-endian reads over the file in memory.
class Bytes {
public:
    // The object only points into the caller's buffer, so that buffer must outlive it.
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Comparing count with size_ - at, instead of at + count with size_, keeps a huge count from
    // wrapping round, and the first test keeps the subtraction from going below zero. The readers
    // below check nothing, so callers must ask Has for the whole range first.
    bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint8_t U8(size_t at) const { return data_[at]; }
    uint32_t U16(size_t at) const { return data_[at] | data_[at + 1] << 8; }
    uint32_t U24(size_t at) const { return U16(at) | uint32_t(data_[at + 2]) << 16; }
    uint32_t U32(size_t at) const { return U24(at) | uint32_t(data_[at + 3]) << 24; }
    const uint8_t* At(size_t at) const { return data_ + at; }
    size_t Size() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

std::wstring Format(const wchar_t* format, double value) {
    wchar_t text[64];
    swprintf(text, std::size(text), format, value);
    return text;
}

std::wstring Format(const wchar_t* format, long long value) {
    wchar_t text[64];
    swprintf(text, std::size(text), format, value);
    return text;
}

// Characters one per byte in the ANSI code page; with stopAtZero the text ends at the first zero byte,
// otherwise zero bytes are dropped.
std::wstring ByteText(const uint8_t* bytes, size_t count, bool stopAtZero) {
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0) {
            if (stopAtZero) break;
            continue;
        }
        text += AnsiCharToWide(bytes[i]);
    }
    return text;
}

// The offset of the FF FF that closes the 5-byte groups starting at `from`, stepping group by group so that a
// value holding FF FF (a negative offset) is no end; -1 when the block ends first.
int GroupsEnd(const uint8_t* block, int from, int length) {
    // With one group starting at 3, bytes 3 to 7 are passed over whole and the mark is looked for
    // at 8 next, so an FF FF at 4 or 5 does not end the list.
    for (int at = from; at + 2 <= length; at += 5) {
        if (block[at] == 0xFF && block[at + 1] == 0xFF) return at;
        if (at + 5 > length) return -1;
    }
    return -1;
}

const wchar_t* Pick(const std::initializer_list<const wchar_t*>& words, unsigned index) {
    // A code past the end of the list gives an empty text. The pointers lead to string literals,
    // which outlive the temporary list.
    return index < words.size() ? words.begin()[index] : L"";
}

// The bracket stays open because both callers append the rest, " LNB]", and ChannelParameter first
// adds "+22kHz" when b2 is 1.
const wchar_t* LnbSupply(uint8_t b1) {
    return Pick({L"[EXTERNAL", L"[5V", L"[13V", L"[15V", L"[18V", L"[24V"}, b1);
}
const wchar_t* TvSystem(uint8_t b1) {
    return Pick({L"", L"PAL ", L"SECAM ", L"NTSC "}, b1);
}
std::wstring Bandwidth(uint32_t khz) {
    return Format(L"[%.2f MHz BW]", khz / 1000.0);
}

// Text and record fields of one channel parameter group.
std::wstring ChannelParameter(DataLoggerChannelRecord& record, const uint8_t* group) {
    // Byte 0 of a group picks the parameter and bytes 1 to 4 carry its value, either as single
    // codes or as one 32-bit number. The little-endian number is formed for every group, though
    // only cases 4 and 5 use it: 40 1F 00 00 is 8000 and gives "[8.00 MHz BW]".
    uint8_t b1 = group[1], b2 = group[2];
    uint32_t littleEndian = group[1] | group[2] << 8 | group[3] << 16 | uint32_t(group[4]) << 24;
    switch (group[0]) {
    case 1: {
        static const float kSoundCarriers[] = {0, 5.5f, 6.5f, 6.0f, 4.5f, 4.5f, 6.5f};
        // Keeps b2 inside kSoundCarriers, which is indexed without a further check. For b1 = 1 and
        // b2 = 1 the text is "[PAL BG]" and the carrier 5.5; b2 = 0 gives a text but leaves
        // SoundCarrier as it was.
        if (b2 > 6) return L"[]";
        const wchar_t* standard = Pick({L"NULL/SAT", L"BG", L"DK", L"I", L"M", L"N", L"L"}, b2);
        record.AnalogStandard = standard;
        if (b2 >= 1) record.SoundCarrier = kSoundCarriers[b2];
        return std::wstring(L"[") + TvSystem(b1) + standard + L"]";
    }
    case 2:
        // This group only fills the record; the empty text tells ReadPlanBlock to append nothing.
        record.StandardWord = CDataLoggerParser::GetStandardWord(b1);
        return L"";
    case 3:
        return std::wstring(LnbSupply(b1)) + (b2 == 1 ? L"+22kHz" : L"") + L" LNB]";
    case 4:
        return Bandwidth(littleEndian);
    case 5:
        return Format(L"[%lld SYMB.RATE]", static_cast<long long>(littleEndian / 1000));
    case 6:
        return Pick({L"[SP.INV.OFF]", L"[SP.INV.ON]"}, b1);
    case 7:
        return Pick({L"[19-QAM CONSTEL.]", L"[32-QAM CONSTEL.]", L"[64-QAM CONSTEL.]", L"[128-QAM CONSTEL.]",
                     L"[256-QAM CONSTEL.]"},
                    b1);
    case 8:
        return Pick({L"[2K CARRIERS]", L"[8K CARRIERS]"}, b1);
    case 9:
        return Pick({L"[1/4 GUARD]", L"[1/8 GUARD]", L"[1/16 GUARD]", L"[1/32 GUARD]"}, b1);
    case 10: {
        // This number alone is stored high byte first, and it is signed: FF FF FF FE gives "[-2
        // OFFSET_FREQ]".
        auto bigEndian =
            static_cast<int32_t>(uint32_t(group[1]) << 24 | group[2] << 16 | group[3] << 8 | group[4]);
        return Format(L"[%lld OFFSET_FREQ]", static_cast<long long>(bigEndian));
    }
    case 11:
        return Pick({L"[1/2 CODE RATE]", L"[2/3 CODE RATE]", L"[3/4 CODE RATE]", L"[4/5 CODE RATE]",
                     L"[5/6 CODE RATE]", L"[7/8 CODE RATE]", L"[6/7 CODE RATE]"},
                    b1);
    default:
        return L"";
    }
}

// The first three values also index the text tables in ReadBinaryContent, so their order and count
// are tied to the size of valueIds there.
enum NumberForm : uint8_t { kTenths, kWhole, kRate, kStatusWord };
// Units of the grid texts: none, " dB", " kHz", then the level units " dBµV", " dBmV", " dBm".
enum Suffix : uint8_t { kNoSuffix, kDb, kKhz, kDbuv, kDbmv, kDbm, kSuffixCount };
// Must follow the order of Suffix. The texts have no leading blank, since they are also stored
// alone in Units; gridId adds the blank when it joins value and unit.
const wchar_t* const kSuffixTexts[kSuffixCount] = {L"", L"dB", L"kHz", L"dB\u00B5V", L"dBmV", L"dBm"};

// How one measurement number of the file is stored.
struct FileMeasurement {
    int id = -1; // store id, -1 when skipped
    NumberForm form = kTenths;
    bool levelUnit = false;    // carries the point's level unit
    Suffix suffix = kNoSuffix; // fixed unit otherwise
};

// Translates the file's measurement number to the store's id; the two numberings differ, as with
// CN and POWER. A number above 14 keeps the default id -1, which makes the reader step over its
// values.
FileMeasurement Describe(uint8_t number) {
    using P = CDataLoggerParser;
    switch (number) {
    case 0:
        return {P::LEVEL, kTenths, true};
    case 1:
        return {P::VA, kTenths, false, kDb};
    case 2:
        return {P::CN, kTenths, false, kDb};
    case 3:
        return {P::POWER, kTenths, true};
    case 4:
        return {P::MER, kTenths, false, kDb};
    case 5:
        return {P::CBER, kRate};
    case 6:
        return {P::VBER, kRate};
    case 7:
        return {P::OFFSET, kWhole, false, kKhz};
    case 8:
        return {P::STATUS, kStatusWord};
    case 9:
        return {P::LM, kTenths, false, kDb};
    case 10:
        return {P::REFERENCE, kTenths, true};
    case 11:
        return {P::CN_REFERENCED, kTenths, false, kDb};
    case 12:
        return {P::SER, kRate};
    case 13:
        return {P::LBER, kRate};
    case 14:
        return {P::ERROR, kTenths, false, kDb};
    default:
        return {};
    }
}

Suffix LevelSuffix(uint8_t unitByte) {
    return unitByte == 1 ? kDbuv : unitByte == 2 ? kDbmv : unitByte == 3 ? kDbm : kNoSuffix;
}

std::wstring NumberText(NumberForm form, uint8_t low, uint8_t high) {
    // The low byte is the mantissa in tenths and the high byte a signed exponent of which only the
    // size is printed: 25 and 0xFC (-4) give "2.5E-4".
    if (form == kRate)
        return Format(L"%.1f", low / 10.0) +
               Format(L"E-%lld", static_cast<long long>(std::abs(static_cast<int8_t>(high))));
    uint32_t raw = low | high << 8;
    // The other forms are 16-bit two's complement numbers. Bytes FB FF make 65531, the magnitude
    // is 65536 - 65531 = 5, and the tenths form prints "-0.5".
    bool negative = raw & 0x8000;
    uint32_t magnitude = negative ? 65536 - raw : raw;
    return form == kWhole ? Format(negative ? L"-%lld" : L"%lld", static_cast<long long>(magnitude))
                          : Format(negative ? L"-%.1f" : L"%.1f", magnitude / 10.0);
}

} // namespace

// Appends one group that holds for the whole plan; types other than 1, 3 and 4 add nothing. The
// wording has to match ChannelParameter's, because ReadPlanBlock drops a channel text that it
// finds in CommonParams.
void CDataLoggerParser::AddCommonParameter(uint8_t type, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
    switch (type) {
    case 1: {
        if (b2 < 1 || b2 > 6) return;
        static const wchar_t* const kStandards[] = {L"BG]", L"DK]", L"I]", L"M]", L"N]", L"L]"};
        CommonParams += Pick({L"", L"[PAL ", L"[SECAM ", L"[NTSC "}, b1);
        CommonParams += kStandards[b2 - 1];
        return;
    }
    case 3:
        CommonParams += std::wstring(LnbSupply(b1)) + L" LNB]";
        return;
    case 4:
        CommonParams += Bandwidth(b1 | b2 << 8 | b3 << 16 | uint32_t(b4) << 24);
        return;
    default:
        return;
    }
}

// Fills Channels and ChannelParams from a plan block: channel count (2 bytes), kind (1 byte),
// common groups, then one record per channel. It clears MonthName and SerialNumber, so it must run
// before the information block is read. On false, records read before the missing end mark stay
// filled.
bool CDataLoggerParser::ReadPlanBlock(const uint8_t* block, int length) {
    for (auto& params : ChannelParams)
        params.clear();
    MonthName.clear();
    SerialNumber.clear();
    ChannelParamCount = 0;
    if (length < 3) return false;
    ChannelCount = block[0] | block[1] << 8;
    Kind = block[2];

    int terminator = GroupsEnd(block, 3, length);
    if (terminator < 0) return false;
    CommonParams.clear();
    for (int at = 3; at + 5 <= terminator; at += 5) {
        AddCommonParameter(block[at], block[at + 1], block[at + 2], block[at + 3], block[at + 4]);
    }

    // With two common groups at 3 and 8 the mark lies at 13, so the first record starts at 18.
    int record = terminator + 5; // terminator and three unused bytes
    // A record has a fixed part of 16 bytes: 8 for the name and 4 each for Frequency and
    // TuneFrequency, low byte first. Its own groups follow up to their FF FF.
    for (int r = 0; record + 16 <= length; ++r) {
        int end = GroupsEnd(block, record + 16, length);
        if (end < 0) return false;
        // Records beyond the table are still walked to their end mark but not stored.
        if (r < kMaxChannels) {
            auto& channel = Channels[r];
            std::wstring name = ByteText(block + record, 8, true);
            std::erase(name, L' ');
            channel.Name = name;
            channel.Frequency = float(block[record + 8] | block[record + 9] << 8 | block[record + 10] << 16 |
                                      uint32_t(block[record + 11]) << 24);
            channel.TuneFrequency = float(block[record + 12] | block[record + 13] << 8 |
                                          block[record + 14] << 16 | uint32_t(block[record + 15]) << 24);
            std::wstring& params = ChannelParams[ChannelParamCount];
            params = CommonParams;
            for (int at = record + 16; at + 5 <= end; at += 5) {
                std::wstring text = ChannelParameter(channel, block + at);
                // A parameter already in the common text is not repeated: with "[PAL BG]" in
                // CommonParams, a channel group giving "[PAL BG]" adds nothing.
                if (!text.empty() && CommonParams.find(text) == std::wstring::npos) params += text;
            }
            ++ChannelParamCount;
        }
        record = end + 10; // terminator and eight unused bytes
    }
    return true;
}

// Clear does not touch the unit flags listed here, so without this step units seen in an earlier
// file would still count for the next one.
void CDataLoggerParser::BeginBinaryRead() {
    Clear();
    Source = 1;
    NonDbUnitSeen = DbSeen = DbmSeen = DbmvSeen = DbuvSeen = KhzSeen = 0;
}

bool CDataLoggerParser::ReadBinaryDataLogger(const std::wstring& folder, const std::wstring& name) {
    auto content = ReadWholeFile(ToPath(folder + L"/" + name));
    if (!content) {
        // Even a file that cannot be read empties the parser, so the previous file's channels and
        // points do not remain on show as this one's.
        BeginBinaryRead();
        return false;
    }
    return ReadBinaryContent(*content, name);
}

// Walks the sections in file order, since each one's position follows from the lengths before it.
// False means the file was refused, with a message shown, though fields read up to then stay set.
// A file that ends among its test points still gives true with the complete points. The name
// serves only for messages.
bool CDataLoggerParser::ReadBinaryContent(std::string_view content, const std::wstring& name) {
    BeginBinaryRead();
    Bytes file(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    auto notDataLogger = [&] {
        ShowStoreError(name + L":" + LanguageText(320));
        return false;
    };
    if (!file.Has(0, 2) || file.U8(0) != 0xDA) return notDataLogger();

    // A file cut before its test points cannot be laid out: it is refused like any other damaged file.
    auto truncated = [&] {
        Log(L"Data logger file " + name + L" is cut short before its test points");
        return notDataLogger();
    };
    size_t n = file.U8(1);
    // Covers the header text and the 3-byte plan length behind it. For a 7-character header the
    // length is at 9 and the plan starts at 12.
    if (!file.Has(2, n + 3)) return truncated();
    HeaderText = ByteText(file.At(2), n, false);
    AttenuationTest = HeaderText == L"_ICTOM_";

    size_t planLength = file.U24(n + 2);
    size_t plan = n + 5;
    // The extra byte after the plan is the length byte of the information block, read below. The
    // minimum of 3 covers the channel count and the kind.
    if (!file.Has(plan, planLength) || !file.Has(plan + planLength, 1) || planLength < 3) return truncated();
    Kind = file.U8(plan + 2);
    ReadPlanBlock(file.At(plan), static_cast<int>(planLength));
    // The full count is kept apart from the capped ChannelCount because the channel section and
    // every test point hold data for all the file's channels; using the capped one would misplace
    // what follows.
    int fileChannels = static_cast<int>(file.U16(plan));
    ChannelCount = std::min(fileChannels, int(kMaxChannels));

    size_t info = plan + planLength;
    InfoLength = file.U8(info);
    size_t L = InfoLength;
    // The serial number takes 16 bytes whatever L says, so a block with a small nonzero L needs
    // the second check. The first covers offsets up to L, on which the date fields below rely:
    // each is read only when L is greater than its last offset.
    if (!file.Has(info, L + 1) || (L != 0 && !file.Has(info + 1, 16))) return truncated();
    if (L != 0) SerialNumber = ByteText(file.At(info + 1), 16, true);
    if (L > 17) Day = file.U8(info + 17);
    uint8_t month = L > 18 ? file.U8(info + 18) : 0;
    if (L > 20) Year = static_cast<int>(file.U16(info + 19));
    if (L > 21) Hour = file.U8(info + 21);
    if (L > 22) {
        Minute = file.U8(info + 22);
        MonthName = GetMonthName(month);
    }

    // Channel section: the measurement numbers of each channel, and its frequency conversion.
    size_t at = info + L + 1;
    std::vector<std::vector<uint8_t>> entries(fileChannels); // measurement numbers per channel
    size_t valuesPerPoint = 0;
    for (int c = 0; c < fileChannels; ++c) {
        if (!file.Has(at, 1)) return truncated();
        size_t k = file.U8(at);
        // k + 5 is the count byte, k measurement numbers, the band byte and a 3-byte conversion
        // frequency.
        if (!file.Has(at, k + 5)) return truncated();
        entries[c].assign(file.At(at + 1), file.At(at + 1 + k));
        // Channels past kMaxChannels count too, as their values also take room in each test point.
        valuesPerPoint += k;
        uint8_t band = file.U8(at + 1 + k);
        auto conversion = static_cast<float>(file.U24(at + 2 + k));
        if (c < kMaxChannels) {
            auto& channel = Channels[c];
            channel.Band = band;
            // For band 1, a TuneFrequency of 11000 and a conversion of 9750 set both frequencies
            // to 1250. For band 2, 3840 and 5150 give a TuneFrequency of 1310 and leave Frequency
            // alone.
            if (band == 1 || band == 3)
                channel.Frequency = channel.TuneFrequency = channel.TuneFrequency - conversion;
            else if (band == 2 || band == 4)
                channel.TuneFrequency = conversion - channel.TuneFrequency;
        }
        at += k + 5;
    }
    if (!file.Has(at, 2)) return truncated();
    int pointCount = static_cast<int>(file.U16(at));
    at += 2;

    // Equal bytes give equal texts: each text is made once and then found by its bytes in flat tables, since
    // a large file holds millions of values.
    const uint32_t statusIds[3] = {pool_.Intern(ReportText(564, L"665")),
                                   pool_.Intern(ReportText(563, L"664")), 0};
    const uint32_t invalidId = pool_.Intern(L"!!");
    // Value text ids by form and marker (none, ">", "<"), each a table by the two bytes made on first use.
    std::array<std::unique_ptr<uint32_t[]>, 9> valueIds;
    std::vector<std::array<uint32_t, kSuffixCount>> gridIds; // by value text id and suffix
    auto valueId = [&](NumberForm form, int marker, uint8_t low, uint8_t high) {
        // Three forms times three markers fill the nine tables. kStatusWord would index past them,
        // so status values must be handled before this is called.
        auto& table = valueIds[form * 3 + marker];
        // The new table is all zeros, and 0 means that the text has not been made yet. Bytes 2C 01
        // look up entry 300, which in the tenths form becomes "30.0".
        if (!table) table = std::make_unique<uint32_t[]>(65536);
        uint32_t& id = table[high << 8 | low];
        if (id == 0)
            id = pool_.Intern((marker == 1 ? L">" : marker == 2 ? L"<" : L"") + NumberText(form, low, high));
        return id;
    };
    auto gridId = [&](uint32_t value, Suffix suffix) {
        if (suffix == kNoSuffix) return value;
        // Doubling keeps the number of reallocations low while ids rise, and added rows are zero,
        // again meaning not made yet.
        if (value >= gridIds.size()) gridIds.resize(std::max<size_t>(value + 1, gridIds.size() * 2));
        uint32_t& id = gridIds[value][suffix];
        if (id == 0) id = pool_.Intern(pool_.Text(value) + L" " + kSuffixTexts[suffix]);
        return id;
    };

    std::vector<std::vector<FileMeasurement>> kinds(entries.size());
    for (size_t c = 0; c < entries.size(); ++c)
        for (uint8_t number : entries[c])
            kinds[c].push_back(Describe(number));

    int stored = std::min(pointCount, int(kMaxTestPoints));
    for (int i = 0; i < stored; ++i) {
        // With no byte left m becomes 0, and the next check then fails because it asks for at
        // least two bytes.
        size_t m = file.Has(at, 1) ? file.U8(at) : 0;
        // A test point is a name length, m name bytes, a unit byte and three bytes per value: m =
        // 4 with 10 values makes 4 + 2 + 30 = 36 bytes. Checking the whole point at once lets the
        // loops below read without further checks.
        if (!file.Has(at, m + 2 + 3 * valuesPerPoint)) {
            TestPointCount = i;
            Log(L"Data logger file " + name + L" ends inside test point " + std::to_wstring(i + 1));
            return true;
        }
        CurrentTestPoint.Name = ByteText(file.At(at + 1), m, false);
        TestPoints.push_back(CurrentTestPoint);
        TestPointCount = i + 1;
        uint8_t unitByte = file.U8(at + 1 + m);
        Suffix levelSuffix = LevelSuffix(unitByte);
        const uint8_t* value = file.At(at + 2 + m);
        at += m + 2 + 3 * valuesPerPoint;

        // The step moves value past all of this channel's numbers, including those the inner loop
        // leaves out, so the next channel starts at its own bytes.
        for (int c = 0; c < std::min(fileChannels, int(kMaxChannels)); value += 3 * entries[c++].size()) {
            const auto& numbers = entries[c];
            for (size_t j = 0; j < numbers.size() && j < size_t(kMeasurements); ++j) {
                const FileMeasurement& kind = kinds[c][j];
                // The value is found by its position j, so skipping an unknown number does not
                // shift the ones after it.
                if (kind.id < 0) continue;
                const uint8_t* bytes = value + 3 * j;
                // Must stay the same formula as in ValueText and ValueTextId, which read these
                // cells back.
                size_t valueCell = (size_t(c) * kMeasurements + kind.id) * kMaxTestPoints + i;
                Channels[c].Present[kind.id] = 1;
                std::wstring& unit = Units[c][numbers[j]];
                if (kind.form == kStatusWord) {
                    uint8_t status = bytes[0] == 0 ? 0 : bytes[0] == 1 ? 1 : 2;
                    values_.Set(valueCell, statusIds[status]);
                    SetStatus(i, c, status);
                    if (!unit.empty()) unit.clear();
                    // Leaves before the grid is written: GridOf gives Grid::Count for STATUS, for
                    // which grids_ has no cells.
                    continue;
                }
                // For LEVEL only the top two bits are the marker, so 0x85 counts as 0x80 and gives
                // ">". For the others the whole byte must match, and 0x85 is no marker.
                uint8_t markerBits = kind.id == LEVEL ? bytes[0] & 0xC0 : bytes[0];
                bool invalid = markerBits == 0xC0;
                uint32_t text = invalid ? invalidId
                                        : valueId(kind.form,
                                                  markerBits == 0x80   ? 1
                                                  : markerBits == 0x40 ? 2
                                                                       : 0,
                                                  bytes[1], bytes[2]);
                // An invalid level still shows the point's unit, as in "!! dBm", while other
                // invalid values are a bare "!!".
                Suffix suffix = kind.levelUnit ? levelSuffix : invalid ? kNoSuffix : kind.suffix;
                values_.Set(valueCell, text);
                grids_.Set(GridCell(GridOf(kind.id), i, c), gridId(text, suffix));
                if (kind.levelUnit) {
                    NonDbUnitSeen = 1;
                    // Without a known level unit there is no flag to set, and Units keeps what an
                    // earlier point put there.
                    if (levelSuffix == kNoSuffix) continue;
                    (levelSuffix == kDbuv ? DbuvSeen : levelSuffix == kDbmv ? DbmvSeen : DbmSeen) = 1;
                } else if (kind.suffix == kDb) {
                    DbSeen = 1;
                }
                const wchar_t* unitText = kSuffixTexts[kind.levelUnit ? levelSuffix : kind.suffix];
                // Compared first so that a long run of points with one unit does not copy the same
                // text again and again.
                if (unit != unitText) unit = unitText;
            }
        }
    }
    TestPointCount = stored;
    return true;
}

} // namespace ax
