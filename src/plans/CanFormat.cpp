/*
 * Converts channel plans to and from the binary CAN format and handles the files that hold them.
 * The bytes are a 16-bit channel count, a band byte, groups with the plan's defaults and an end
 * mark; then, per channel, eight name bytes, two 32-bit frequencies in kHz, its own groups and two
 * end marks. A group is one id byte and four value bytes, low byte first. The writer works in two
 * modes: saving tolerates many values the format cannot hold, while sending also tests the plan
 * against the equipment and stops at a refusal. Writing a file encodes the plan, decodes the
 * result so that a check can look at it, and only then replaces the target.
 */
#include "plans/CanFormat.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include "plans/Compatibility.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace plans {

namespace {

// These numbers are the id bytes stored in the files, so changing one makes existing files read
// wrongly. A new id also needs its cases in GroupText and ChannelField.
enum GroupId : std::uint8_t {
    kAnalog = 1,
    kSignalType = 2,
    kLnb = 3,
    kBandwidth = 4,
    kSymbolRate = 5,
    kSpInv = 6,
    kConstellation = 7,
    kCarriers = 8,
    kGuard = 9,
    kOffset = 10,
    kCodeRate = 11
};

// A plan with another band text is written with 0, and on reading a byte other than these two
// leaves the band unset.
constexpr std::uint8_t kBandSat = 5, kBandTer = 7;

// Code tables of the format: the index is the code, an empty name marks an unused code.
constexpr std::array<std::wstring_view, 11> kTypeCodes = {L"DVB-T/H", L"DVB-C",       L"DVB-S",     L"ANALOG",
                                                          L"DSS",     L"ATSC(8-VSB)", L"ITU J.83B", L"DVB-S2",
                                                          L"",        L"DVB-T2",      L"ISDB-T"};
// The trailing spaces belong to the words: AnalogValue takes what follows them as the standard
// letters, and GroupText joins the two parts without adding a separator.
constexpr std::array<std::wstring_view, 4> kSystemWords = {L"SAT.ANALOG", L"PAL ", L"SECAM ", L"NTSC "};
constexpr std::array<std::wstring_view, 7> kStandardLetters = {L"", L"BG", L"DK", L"I", L"M", L"N", L"L"};
constexpr std::array<std::wstring_view, 6> kLnbCodes = {L"EXTERNAL LNB", L"5V LNB",  L"13V LNB",
                                                        L"15V LNB",      L"18V LNB", L"24V LNB"};
constexpr std::array<std::wstring_view, 2> kSpInvCodes = {L"SP.INV.OFF", L"SP.INV.ON"};
constexpr std::array<std::wstring_view, 7> kConstellationCodes = {
    L"16 QAM CONSTEL",  L"32 QAM CONSTEL", L"64 QAM CONSTEL", L"128 QAM CONSTEL",
    L"256 QAM CONSTEL", L"QPSK CONSTEL",   L"8PSK CONSTEL"};
// The same order as kConstellationCodes, because ConstellationCode uses an index from either table
// as the code.
constexpr std::array<std::wstring_view, 7> kConstellationShort = {
    L"16 QAM", L"32 QAM", L"64 QAM", L"128 QAM", L"256 QAM", L"QPSK", L"8PSK"};
constexpr std::array<std::wstring_view, 3> kCarriersCodes = {L"2K CARRIERS", L"8K CARRIERS", L"4K CARRIERS"};
constexpr std::array<std::wstring_view, 4> kGuardCodes = {L"1/4 GUARD", L"1/8 GUARD", L"1/16 GUARD",
                                                          L"1/32 GUARD"};
constexpr std::array<std::wstring_view, 13> kCodeRateCodes = {
    L"1/2 CODE RATE", L"2/3 CODE RATE", L"3/4 CODE RATE", L"4/5 CODE RATE", L"5/6 CODE RATE",
    L"7/8 CODE RATE", L"6/7 CODE RATE", L"1/4 CODE RATE", L"1/3 CODE RATE", L"2/5 CODE RATE",
    L"3/5 CODE RATE", L"8/9 CODE RATE", L"9/10 CODE RATE"};

template <size_t N> std::wstring NameOf(const std::array<std::wstring_view, N>& table, unsigned code) {
    return code < N ? std::wstring(table[code]) : std::wstring();
}

// Compares exactly, including case. An empty text is turned away first, or it would match the
// empty name at index 0 of kStandardLetters.
template <size_t N> int CodeOf(const std::array<std::wstring_view, N>& table, std::wstring_view text) {
    if (text.empty()) return -1;
    for (size_t i = 0; i < N; ++i)
        if (table[i] == text) return static_cast<int>(i);
    return -1;
}

// Unlike CodeOf this ignores case, so callers that need the format's own spelling take it from
// kTypeCodes with the returned code.
int TypeCode(std::wstring_view type) {
    if (type.empty()) return -1;
    for (size_t i = 0; i < kTypeCodes.size(); ++i)
        if (!kTypeCodes[i].empty() && ax::EqualsNoCase(kTypeCodes[i], type)) return static_cast<int>(i);
    return -1;
}

// The four value bytes of an analogue standard, or nothing for a text outside the format.
std::optional<std::uint32_t> AnalogValue(std::wstring_view text) {
    for (size_t system = 0; system < kSystemWords.size(); ++system) {
        if (!text.starts_with(kSystemWords[system])) continue;
        int standard = CodeOf(kStandardLetters, text.substr(kSystemWords[system].size()));
        // CodeOf gives -1 for an empty text, yet a system word on its own is valid: "SAT.ANALOG"
        // and "PAL " both carry standard 0.
        if (text.size() == kSystemWords[system].size()) standard = 0;
        if (standard < 0) continue;
        // A third byte marks the two M standards. "PAL M" is system 1, standard 4 and flag 1,
        // giving 0x00010401, stored as 01 04 01 00; "PAL BG" gives 01 01 00 00.
        std::uint32_t mFlag = text == L"PAL M" || text == L"NTSC M" ? 1 : 0;
        return static_cast<std::uint32_t>(system) | static_cast<std::uint32_t>(standard) << 8 | mFlag << 16;
    }
    return std::nullopt;
}

// LNB supply and tone; a text outside the format has no code.
std::optional<std::uint32_t> LnbValue(std::wstring_view text) {
    // The low byte is the supply's index in kLnbCodes and the second byte is 1 for the tone, so
    // 13V with tone gives 0x0102, stored as 02 01 00 00.
    if (text == L"13V+22kHz LNB") return 2u | 1u << 8;
    if (text == L"18V+22kHz LNB") return 4u | 1u << 8;
    int code = CodeOf(kLnbCodes, text);
    if (code < 0) return std::nullopt;
    return static_cast<std::uint32_t>(code);
}

int ConstellationCode(std::wstring_view text) {
    int code = CodeOf(kConstellationCodes, text);
    return code >= 0 ? code : CodeOf(kConstellationShort, text);
}

// MHz text to kHz, through a 32-bit float and truncated toward zero.
std::uint32_t KiloHertz(float megahertz) {
    float khz = megahertz * 1000.0f;
    // Written as a negated comparison so that a NaN also ends up as 0, along with zero and
    // negative values.
    if (!(khz > 0.0f)) return 0;
    // Converting a float beyond the range of the integer type is undefined in C++, so large values
    // are held at the highest 32-bit number.
    if (khz >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(khz);
}

// Builds the number byte by byte, low byte first, so neither the alignment of the pointer nor the
// byte order of the machine matters. Put32 is its counterpart.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The 5-byte groups from offset `at`, read one group at a time up to the FF FF that closes them. Returns the
// offset of that FF FF, or nothing when the bytes end first.
template <typename OnGroup>
std::optional<size_t> ReadGroups(std::span<const std::uint8_t> bytes, size_t at, OnGroup onGroup) {
    while (at + 2 <= bytes.size()) {
        // Tested before the five-byte check, so an end mark is still found when it forms the last
        // two bytes. A group with id FF and first value byte FF cannot be told from the mark.
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xFF) return at;
        if (at + 5 > bytes.size()) return std::nullopt;
        onGroup(bytes[at], &bytes[at + 1]);
        at += 5;
    }
    return std::nullopt;
}

// Display text of a group value; empty for a code outside the format.
std::wstring GroupText(std::uint8_t id, const std::uint8_t* v) {
    switch (id) {
    case kAnalog:
        // The M flag in the third byte is not read, since the standard letter already says it: 01
        // 04 gives "PAL M". Standard 0 adds nothing after the system word.
        return (v[0] < kSystemWords.size() ? std::wstring(kSystemWords[v[0]]) : std::wstring()) +
               (v[1] < kStandardLetters.size() ? std::wstring(kStandardLetters[v[1]]) : std::wstring());
    case kSignalType:
        return NameOf(kTypeCodes, v[0]);
    case kLnb: {
        std::wstring supply = NameOf(kLnbCodes, v[0]);
        if (v[1] == 1) supply = RemoveChars(supply, L" LNB") + L"+22kHz LNB";
        return supply;
    }
    case kBandwidth:
        return BandwidthText(static_cast<float>(ReadU32(v)) / 1000.0f);
    case kSymbolRate:
        // The file holds the rate times 1000, so 27500000 becomes 27500. The division comes before
        // the cast, which keeps the largest 32-bit value within the range of int.
        return SymbolRateText(static_cast<int>(ReadU32(v) / 1000));
    case kSpInv:
        return NameOf(kSpInvCodes, v[0]);
    case kConstellation:
        return NameOf(kConstellationCodes, v[0]);
    case kCarriers:
        return NameOf(kCarriersCodes, v[0]);
    case kGuard:
        return NameOf(kGuardCodes, v[0]);
    case kOffset:
        return FrequencyOffsetText(static_cast<std::int32_t>(ReadU32(v)));
    case kCodeRate:
        return NameOf(kCodeRateCodes, v[0]);
    default:
        return L"";
    }
}

// Maps a group id to the channel's entry in the matching list, or null for an unknown id, which
// the reader then skips. Entry k must exist already, and the pointer holds only until that list
// grows.
std::wstring* ChannelField(ChannelPlanRecord& plan, std::uint8_t id, size_t k) {
    TextList* list = nullptr;
    switch (id) {
    case kAnalog:
        list = &plan.AnalogStdList;
        break;
    case kSignalType:
        list = &plan.SignalTypeList;
        break;
    case kLnb:
        list = &plan.LnbList;
        break;
    case kBandwidth:
        list = &plan.BandwidthList;
        break;
    case kSymbolRate:
        list = &plan.SymbolRateList;
        break;
    case kSpInv:
        list = &plan.SpInvList;
        break;
    case kConstellation:
        list = &plan.ConstellationList;
        break;
    case kCarriers:
        list = &plan.CarriersList;
        break;
    case kGuard:
        list = &plan.GuardList;
        break;
    case kOffset:
        list = &plan.FreqOffsetList;
        break;
    case kCodeRate:
        list = &plan.CodeRateList;
        break;
    default:
        return nullptr;
    }
    return &(*list)[k];
}

std::wstring PlanNameFromFile(std::wstring_view fileName) {
    size_t slash = fileName.find_last_of(L"\\/");
    std::wstring name(slash == std::wstring_view::npos ? fileName : fileName.substr(slash + 1));
    // Takes the last four characters to be the extension without looking at them: "UHF.CAN" gives
    // "UHF". Callers must therefore pass a name with an extension; a name shorter than four
    // characters becomes empty.
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return RemoveChars(name, L" ");
}

// Kinds a channel carries in this format, by its signal type.
struct Relevance {
    bool analog, lnb, symbolRate, spInv, codeRate, constellation, carriers, guard, offset;
};

// Decides by signal type which groups a channel may carry; texts of other kinds are passed over
// even when they are filled in. An empty type is treated like "ANALOG". Bandwidth is not covered
// here, as Channel has its own list of types for it.
Relevance RelevanceOf(std::wstring_view type) {
    auto is = [&](std::wstring_view name) { return ax::EqualsNoCase(type, name); };
    if (type.empty() || is(L"ANALOG") || is(L"DVB-C2") || is(L"DTMB") || is(L"FM") || is(L"OTHER") ||
        is(L"DAB"))
        return {true, true, false, false, false, false, false, false, false};
    if (is(L"DVB-T2")) return {true, true, false, true, true, false, false, false, false};
    if (is(L"DVB-C")) return {true, true, true, true, false, true, false, false, false};
    if (is(L"ISDB-T")) return {true, true, false, true, true, false, true, true, false};
    if (is(L"ATSC(8-VSB)")) return {true, true, false, true, false, false, false, false, true};
    if (is(L"DVB-T/H")) return {true, true, false, true, false, false, true, true, true};
    if (is(L"ITU J.83B") || is(L"DSS")) return {true, true, true, true, false, true, false, false, false};
    if (is(L"DVB-S")) return {true, true, true, true, true, false, false, false, false};
    if (is(L"DVB-S2")) return {true, true, true, true, true, true, false, false, false};
    // A type not named above gets none of these groups.
    return {};
}

// Encodes one plan into out_. It refers to the plan without copying it, so the plan must outlive
// the writer, and since Encode moves the buffer out, a writer serves for one call.
class CanWriter {
public:
    CanWriter(const ChannelPlanRecord& plan, bool sendMode, const EquipmentRecord& equipment)
        : plan_(plan), send_(sendMode), checks_(equipment) {}

    std::optional<std::vector<std::uint8_t>> Encode() {
        size_t n = plan_.ChannelNameList.size();
        // The header takes at most 28 bytes: 3 for count and band, four default groups of 5 and an
        // end mark of 5. A channel with all eleven groups takes 16 + 55 + 10 = 81 bytes, so 110
        // leaves room to spare.
        out_.reserve(28 + 110 * n);
        Put16(static_cast<std::uint16_t>(n));
        std::uint8_t band = plan_.Band == L"SAT" ? kBandSat : plan_.Band == L"TER" ? kBandTer : 0;
        // When sending, a band the equipment lacks is written as 0 instead of ending the write.
        if (send_ && band != 0 && !checks_.HasEquipmentCapability(band == kBandSat ? 0 : 1)) band = 0;
        out_.push_back(band);
        if (!Defaults()) return std::nullopt;
        PutEnd();
        for (size_t k = 0; k < n; ++k)
            if (!Channel(k)) return std::nullopt;
        return std::move(out_);
    }

private:
    // A default type or analogue standard outside the format ends the write in save mode too,
    // whereas a channel with such a text is still saved without that group.
    bool Defaults() {
        if (!plan_.DefaultSignalType.empty()) {
            int code = TypeCode(plan_.DefaultSignalType);
            if (code < 0 || (send_ && !checks_.CheckValue(kTypeCodes[code]))) return false;
            PutGroup(kSignalType, static_cast<std::uint32_t>(code));
        }
        if (!plan_.DefaultAnalogStd.empty()) {
            auto value = AnalogValue(plan_.DefaultAnalogStd);
            if (!value || (send_ && !checks_.CheckValue(plan_.DefaultAnalogStd))) return false;
            PutGroup(kAnalog, *value);
        }
        // A default supply outside the format is written as code 2, "13V LNB", while a channel's
        // unknown supply is written as code 0.
        if (!plan_.DefaultLnb.empty()) PutGroup(kLnb, LnbValue(plan_.DefaultLnb).value_or(2u));
        if (!plan_.DefaultBandwidth.empty())
            PutGroup(kBandwidth, KiloHertz(LeadingFloat(plan_.DefaultBandwidth)));
        return true;
    }

    // The lists may be shorter than the list of names, and a missing entry counts as empty. The
    // static string lets callers keep the returned reference.
    static const std::wstring& At(const TextList& list, size_t k) {
        static const std::wstring empty;
        return k < list.size() ? list[k] : empty;
    }

    bool Channel(size_t k) {
        const std::wstring& name = plan_.ChannelNameList[k];
        std::string bytes = ax::WideToAnsi(name);
        // The name field is exactly eight bytes. A longer name keeps its end, where channel
        // numbers tend to differ, so "CHANNEL 21" becomes "ANNEL 21"; a shorter one is padded with
        // spaces in front, which the reader trims.
        if (bytes.size() > 8) bytes.erase(0, bytes.size() - 8);
        out_.insert(out_.end(), 8 - bytes.size(), ' ');
        out_.insert(out_.end(), bytes.begin(), bytes.end());

        const std::wstring& frequency = At(plan_.FrequencyList, k);
        float mhz = LeadingFloat(frequency);
        bool sat = plan_.Band == L"SAT", ter = plan_.Band == L"TER";
        // This limit holds in both modes, so saving stops here as well, and no part of the plan is
        // written.
        if (sat && mhz > 15000.0f) {
            ShowMessage(
                L"Frequency is out of range for SAT,Please enter frequency values between 950 to 15000",
                BoxIcon::Error);
            Log(L"Frequency is out of range : " + frequency);
            return false;
        }
        std::uint32_t khz = KiloHertz(mhz);
        if (send_ && ter && !checks_.CheckTerFrequencyLimit(khz)) {
            ShowMessage(LanguageText(165) + frequency, BoxIcon::Error);
            Log(L"Frequency not compatible with this equipment : " + frequency);
            return false;
        }
        Put32(khz);
        // Both frequency fields must be filled to keep the layout fixed. Plans other than
        // terrestrial ones repeat the channel frequency as the centre.
        Put32(ter ? KiloHertz(LeadingFloat(At(plan_.CentreFrequencyList, k))) : khz);

        const std::wstring& type = At(plan_.SignalTypeList, k);
        Relevance relevant = RelevanceOf(type);
        if (!type.empty()) {
            // Types such as "DTMB" or "FM" have no code in this format. Saving logs this and
            // writes the channel without a type group, but still with the groups RelevanceOf
            // allows; sending stops.
            int code = TypeCode(type);
            if (code < 0) {
                Log(type + L" is not compatible with this equipment model");
                if (send_) {
                    ShowMessage(type + L" signal is not compatible with this equipment model",
                                BoxIcon::Error);
                    return false;
                }
            } else {
                // The check receives the table's spelling, so a type typed in another case is
                // tested under the same name.
                if (send_ && !checks_.CheckValue(kTypeCodes[code])) return false;
                PutGroup(kSignalType, static_cast<std::uint32_t>(code));
            }
        }
        const std::wstring& analog = At(plan_.AnalogStdList, k);
        if (relevant.analog && !analog.empty()) {
            auto value = AnalogValue(analog);
            // Saving drops a standard that the format cannot hold, while sending ends the write on
            // it or on a refusal by the equipment.
            if (!value || (send_ && !checks_.CheckValue(analog))) {
                if (send_) return false;
            } else {
                PutGroup(kAnalog, *value);
            }
        }
        const std::wstring& lnb = At(plan_.LnbList, k);
        if (relevant.lnb && !lnb.empty()) PutGroup(kLnb, LnbValue(lnb).value_or(0));
        const std::wstring& spInv = At(plan_.SpInvList, k);
        if (relevant.spInv && !spInv.empty())
            PutGroup(kSpInv, static_cast<std::uint32_t>(std::max(0, CodeOf(kSpInvCodes, spInv))));
        if (relevant.codeRate && !CodedGroup(kCodeRate, At(plan_.CodeRateList, k),
                                             CodeOf(kCodeRateCodes, At(plan_.CodeRateList, k))))
            return false;
        const std::wstring& constellation = At(plan_.ConstellationList, k);
        // Both spellings lead to the same code, and the long one is passed on: "QPSK" is tested as
        // "QPSK CONSTEL". A text in neither table goes on unchanged with code -1, for CodedGroup
        // to decide.
        int constellationCode = ConstellationCode(constellation);
        if (relevant.constellation &&
            !CodedGroup(kConstellation,
                        constellationCode >= 0 ? std::wstring(kConstellationCodes[constellationCode])
                                               : constellation,
                        constellationCode))
            return false;
        if (relevant.carriers && !CodedGroup(kCarriers, At(plan_.CarriersList, k),
                                             CodeOf(kCarriersCodes, At(plan_.CarriersList, k))))
            return false;
        const std::wstring& guard = At(plan_.GuardList, k);
        // An unknown guard text is written as code 0, "1/4 GUARD", without stopping either mode.
        // The spectral inversion above is treated in the same way.
        if (relevant.guard && !guard.empty())
            PutGroup(kGuard, static_cast<std::uint32_t>(std::max(0, CodeOf(kGuardCodes, guard))));

        const std::wstring& bandwidth = At(plan_.BandwidthList, k);
        bool bandwidthKind = !(ax::EqualsNoCase(type, L"FM") || ax::EqualsNoCase(type, L"ATSC(8-VSB)") ||
                               ax::EqualsNoCase(type, L"ITU J.83B") || ax::EqualsNoCase(type, L"OTHER") ||
                               ax::EqualsNoCase(type, L"DAB"));
        // The file holds whole kHz: every bandwidth is written as chosen.
        if (bandwidthKind && !bandwidth.empty()) {
            // Computed in double and rounded, because a truncated product could fall one kHz
            // short: 1.712 MHz must give 1712.
            double khz = std::round(LeadingNumber(bandwidth) * 1000.0);
            PutGroup(kBandwidth, khz <= 0              ? 0u
                                 : khz >= 4294967295.0 ? 0xFFFFFFFFu
                                                       : static_cast<std::uint32_t>(khz));
        }
        const std::wstring& symbolRate = At(plan_.SymbolRateList, k);
        if (relevant.symbolRate && !symbolRate.empty()) {
            // Stored times 1000, so 27500 becomes 27500000. The limit is tested before
            // multiplying, since the product of a larger rate would wrap around in 32 bits.
            double rate = std::trunc(LeadingNumber(symbolRate));
            PutGroup(kSymbolRate, rate <= 0           ? 0u
                                  : rate >= 4294967.0 ? 0xFFFFFFFFu
                                                      : static_cast<std::uint32_t>(rate) * 1000u);
        }
        const std::wstring& offset = At(plan_.FreqOffsetList, k);
        if (relevant.offset && !offset.empty()) {
            double value = std::trunc(LeadingNumber(offset));
            // Clamped before the cast, which is undefined for a double outside the 32-bit range. A
            // negative offset is stored in two's complement: -166 becomes 5A FF FF FF, and
            // GroupText casts it back to a signed number.
            value = std::clamp(value, -2147483648.0, 2147483647.0);
            PutGroup(kOffset, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
        }
        // A channel closes with two end marks, the defaults with one; DecodeCanPlan steps over 10
        // and 5 bytes to match.
        PutEnd();
        PutEnd();
        return true;
    }

    // A group whose text must be one of the format's codes and may have a test: in save mode a text outside
    // the table leaves the group out, in send mode it or a refused value ends the write.
    bool CodedGroup(std::uint8_t id, const std::wstring& text, int code) {
        if (text.empty()) return true;
        if (code < 0) return !send_;
        if (send_ && !checks_.CheckValue(text)) return false;
        PutGroup(id, static_cast<std::uint32_t>(code));
        return true;
    }

    void Put16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    void PutGroup(std::uint8_t id, std::uint32_t value) {
        out_.push_back(id);
        Put32(value);
    }
    // The mark is padded to the size of a group. ReadGroups looks at the two FF bytes only and
    // leaves the three zeros for its caller to skip.
    void PutEnd() { out_.insert(out_.end(), {0xFF, 0xFF, 0x00, 0x00, 0x00}); }

    const ChannelPlanRecord& plan_;
    bool send_;
    CompatibilityChecks checks_;
    std::vector<std::uint8_t> out_;
};

} // namespace

std::optional<ChannelPlanRecord> DecodeCanPlan(std::span<const std::uint8_t> bytes,
                                               std::wstring_view fileName) {
    ChannelPlanRecord plan;
    plan.PlanName = PlanNameFromFile(fileName);
    plan.Protection = L"PROT";
    plan.SourceFormat = L"CAN";
    // Count and band need three bytes; anything shorter is not a plan.
    if (bytes.size() < 3) return std::nullopt;
    // Taken over as stored and not compared with the channels found, since the loop below goes by
    // the bytes that remain.
    plan.ChannelCount = bytes[0] | bytes[1] << 8;
    if (bytes[2] == kBandSat) plan.Band = L"SAT";
    if (bytes[2] == kBandTer) plan.Band = L"TER";

    // Groups of other kinds are skipped among the defaults, but their five bytes are still stepped
    // over.
    auto headerEnd = ReadGroups(bytes, 3, [&](std::uint8_t id, const std::uint8_t* v) {
        switch (id) {
        case kAnalog:
            plan.DefaultAnalogStd = GroupText(id, v);
            break;
        case kSignalType:
            plan.DefaultSignalType = GroupText(id, v);
            break;
        case kLnb:
            plan.DefaultLnb = GroupText(id, v);
            break;
        case kBandwidth:
            plan.DefaultBandwidth = GroupText(id, v);
            break;
        default:
            break;
        }
    });
    if (!headerEnd) return std::nullopt;

    // A remainder of 24 bytes or less ends the reading without an error; the smallest channel the
    // writer makes has 16 + 10 = 26. The first test keeps the unsigned subtraction from wrapping
    // when the step over the end marks passes the last byte.
    for (size_t at = *headerEnd + 5; bytes.size() > at && bytes.size() - at > 24;) {
        std::string name;
        // The name ends at eight bytes or at a zero byte, so names padded with zeros can be read
        // as well as those padded with spaces.
        for (size_t i = 0; i < 8 && bytes[at + i] != 0; ++i)
            name += static_cast<char>(bytes[at + i]);
        plan.ChannelNameList.push_back(Trim(ax::AnsiToWide(name)));
        plan.FrequencyList.push_back(FrequencyText(static_cast<float>(ReadU32(&bytes[at + 8])) / 1000.0f));
        plan.CentreFrequencyList.push_back(
            FrequencyText(static_cast<float>(ReadU32(&bytes[at + 12])) / 1000.0f));
        // Must come before the groups are read: ChannelField needs an entry for this channel in
        // each list, and a kind without a group keeps its empty one.
        plan.AppendEmptyChannelEntries();
        size_t k = plan.ChannelNameList.size() - 1;
        auto end = ReadGroups(bytes, at + 16, [&](std::uint8_t id, const std::uint8_t* v) {
            if (std::wstring* field = ChannelField(plan, id, k)) *field = GroupText(id, v);
        });
        // Bytes that end inside a channel's groups reject the whole plan, including the channels
        // already read.
        if (!end) return std::nullopt;
        at = *end + 10;
    }
    return plan;
}

std::optional<std::vector<std::uint8_t>> EncodeCanPlan(const ChannelPlanRecord& plan, bool sendMode,
                                                       const EquipmentRecord& equipment) {
    return CanWriter(plan, sendMode, equipment).Encode();
}

bool ReadCanPlan(const std::filesystem::path& path, ChannelPlanRecord& slot) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::wstring error = ax::AnsiToWide(std::strerror(errno));
        std::wstring stem = ax::FromPath(path.filename());
        stem.resize(stem.size() >= 4 ? stem.size() - 4 : 0);
        Log(error + L" : " + stem + L".CAN");
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto plan = DecodeCanPlan(bytes, ax::FromPath(path));
    if (!plan) return false;
    // The slot is replaced only after a complete decode, so a file that cannot be opened or read
    // leaves the earlier plan in place.
    slot = std::move(*plan);
    return true;
}

// Returns the name itself when it fits, the cut name when the user agrees, and the text "Abort"
// when not, which callers must test for before using the result as a name.
std::wstring CheckPlanNameLength(std::wstring_view kind, const std::wstring& name,
                                 std::wstring& currentPlanName) {
    const size_t limit = OlderPlanNameLimit();
    if (name.size() <= limit) return name;
    std::wstring cut = name.substr(0, limit);
    // Set before the question is asked, so it holds the cut name whatever the answer.
    currentPlanName = cut;
    Log(L"Plan name too long(Max. is " + std::to_wstring(limit) + L" characters");
    std::wstring question =
        kind == L"FileName"
            ? L"\"" + name + L".CAN\" " + LanguageText(593) + L" \"" + cut + L".CAN\". " + LanguageText(592)
            : LanguageText(296) + L" \"" + name + L"\" " + LanguageText(593) + L" \"" + cut + L"\". " +
                  LanguageText(592);
    return AskYesNo(question) ? cut : L"Abort";
}

std::filesystem::path CanSendFilePath() {
    return DataFolder() / "Files" / "TEMP" / "temp.CAN";
}

// Encodes the plan and decodes the bytes straight away, so that Back shows what a reader of the
// file would get, without the values the format dropped. No file is touched.
std::optional<PlanImage> CanPlanImage(const ChannelPlanRecord& plan, bool sendMode,
                                      const std::wstring& name) {
    auto bytes = EncodeCanPlan(plan, sendMode, CurrentEquipment());
    if (!bytes) return std::nullopt;
    PlanImage image{std::string(bytes->begin(), bytes->end()), {}};
    // The extension is added because the decoder cuts four characters from the name. Bytes that
    // cannot be decoded give an empty record, not a failure.
    image.Back = DecodeCanPlan(*bytes, name + L".CAN").value_or(ChannelPlanRecord{});
    return image;
}

bool WriteCanPlan(ChannelPlanRecord& plan, bool sendMode, const std::filesystem::path& path,
                  const SaveCheck& check) {
    std::filesystem::path target = path;
    std::wstring stem = ax::FromPath(target.stem());
    // Encoding comes first, so a plan that cannot be written is refused before the target is
    // looked at.
    auto image = CanPlanImage(plan, sendMode, stem);
    if (!image) return false;
    // An empty path in save mode means the user gave up choosing a file; this counts as success,
    // and the plan keeps its modified mark.
    if (!sendMode && target.empty()) {
        Log(L"User aborts save Plan");
        return true;
    }
    // The check sees the plan as read back from the bytes and can still refuse it while an older
    // file is untouched.
    if (!sendMode && check && !check(image->Back)) return false;
    if (sendMode) {
        // When sending, the given path has served for the plan name alone; the bytes go to the
        // fixed temporary file, whose folder is created if needed.
        target = CanSendFilePath();
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
    }
    // Written whole or not at all: a failed write leaves an older file as it was.
    if (!ax::ReplaceFile(target, image->Bytes)) return false;
    // Sending leaves the modified mark alone, because the user's own file has not been saved by
    // it.
    if (!sendMode) {
        plan.Modified = 0;
        Log(L"Successfully saved the selected Plan : " + ax::FromPath(target));
    }
    return true;
}

} // namespace plans
