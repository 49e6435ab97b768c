/*
 * Converts single plan values between their display texts and the words of the XML files. The
 * functions towards XML substitute a default for most texts they do not recognise, so that the
 * writer still gets a usable word. Names and constellations go both ways through two shared
 * tables, which list their pairs in opposite order: XML name first for standards, display text
 * first for constellations. BandwidthToXml also needs the plan, because the accepted range depends
 * on the channel's signal type.
 */
#include "plans/XmlPlanValues.h"

#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"

#include <array>
#include <ctime>
#include <utility>

namespace plans {

namespace {

// XML element name and display name of the standards whose names differ.
constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 3> kRenamedStandards = {
    {{L"ATSC", L"ATSC(8-VSB)"}, {L"DVB-T", L"DVB-T/H"}, {L"J83-ANNEX-B", L"ITU J.83B"}}};

// Display text and XML word of the constellations; both bands' schemas hold every word.
constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 14> kConstellations = {
    {{L"BPSK CONSTEL", L"BPSK"},
     {L"QPSK CONSTEL", L"QPSK"},
     {L"DQPSK CONSTEL", L"DQPSK"},
     {L"8PSK CONSTEL", L"8PSK"},
     {L"16APSK CONSTEL", L"16APSK"},
     {L"32APSK CONSTEL", L"32APSK"},
     {L"16 QAM CONSTEL", L"16QAM"},
     {L"32 QAM CONSTEL", L"32QAM"},
     {L"64 QAM CONSTEL", L"64QAM"},
     {L"128 QAM CONSTEL", L"128QAM"},
     {L"256 QAM CONSTEL", L"256QAM"},
     {L"1024 QAM CONSTEL", L"1024QAM"},
     {L"4096 QAM CONSTEL", L"4096QAM"},
     {L"8VSB CONSTEL", L"8VSB"}}};

// The first of the words that the text contains, else the first word.
template <size_t N>
std::wstring FirstContained(std::wstring_view text, const std::array<std::wstring_view, N>& words) {
    std::wstring trimmed = Trim(text);
    // The order of the words matters: the first one is also the fallback, so moving another to the
    // front changes what an unknown text becomes.
    for (auto word : words)
        if (Contains(trimmed, word)) return std::wstring(word);
    return std::wstring(words[0]);
}

} // namespace

std::wstring ConvertSignalTypeName(std::wstring_view name, std::wstring_view band, bool toXml) {
    if (toXml) {
        if (name == L"ANALOG")
            return band == L"SAT" ? L"ANALOGSAT" : band == L"TER" ? L"ANALOGTER" : L"ANALOG";
        for (auto [xml, display] : kRenamedStandards)
            if (name == display) return std::wstring(xml);
    } else {
        // Both names fold into one, so the band is lost here and has to be passed in again on the
        // way back to XML.
        if (name == L"ANALOGSAT" || name == L"ANALOGTER") return L"ANALOG";
        for (auto [xml, display] : kRenamedStandards)
            if (name == xml) return std::wstring(display);
    }
    return std::wstring(name);
}

std::wstring ConvertConstellationName(std::wstring_view value) {
    for (auto [display, xml] : kConstellations)
        if (value == xml) return std::wstring(display);
    return L"16 QAM CONSTEL";
}

std::wstring XmlConstellationToText(std::wstring_view value) {
    for (auto [display, xml] : kConstellations)
        if (value == xml) return std::wstring(display);
    return std::wstring(value) + L" CONSTEL";
}

std::wstring LnbTextToXml(std::wstring_view text, std::wstring_view band) {
    std::wstring supply = Trim(text);
    // Cuts the four characters of " LNB": "18V LNB" gives "18V". The size test keeps the unsigned
    // subtraction from wrapping on shorter texts, which become empty.
    supply.resize(supply.size() >= 4 ? supply.size() - 4 : 0);
    return supply == L"13V" && band == L"TER" ? L"12V" : supply;
}

std::wstring SpectralInversionToXml(std::wstring_view text) {
    std::wstring trimmed = Trim(text);
    // Skips the seven characters of "SP.INV.", so "SP.INV.OFF" gives "OFF"; a text with nothing
    // after them gives an empty string.
    return trimmed.size() > 7 ? trimmed.substr(7) : L"";
}

// Every rate the channel configuration accepts is written as chosen, in either band.
std::wstring SymbolRateToXml(std::wstring_view text) {
    int n = LeadingInt(Trim(text));
    // "27500 SYMB.RATE" gives "27500", while 75000 is one above the limit and gives "1000".
    return n >= 0 && n <= kMaxSymbolRate ? std::to_wstring(n) : L"1000";
}

std::wstring CodeRateToXml(std::wstring_view text) {
    static constexpr std::array<std::wstring_view, 13> kRates = {L"1/2", L"1/3", L"1/4", L"2/3", L"2/5",
                                                                 L"3/4", L"3/5", L"4/5", L"5/6", L"6/7",
                                                                 L"7/8", L"8/9", L"9/10"};
    return FirstContained(text, kRates);
}

std::wstring SatConstellationToXml(std::wstring_view text) {
    std::wstring trimmed = Trim(text);
    // The exact match must come before the word search: "DQPSK CONSTEL" contains "QPSK" and would
    // otherwise be written as QPSK.
    for (auto [display, xml] : kConstellations)
        if (trimmed == display) return std::wstring(xml);
    static constexpr std::array<std::wstring_view, 2> kWords = {L"QPSK", L"8PSK"};
    return FirstContained(text, kWords);
}

std::wstring ConstellationToXml(std::wstring_view text) {
    std::wstring trimmed = Trim(text);
    for (auto [display, xml] : kConstellations)
        if (trimmed == display) return std::wstring(xml);
    return L"16QAM";
}

std::wstring CarriersToXml(std::wstring_view text) {
    static constexpr std::array<std::wstring_view, 3> kModes = {L"2K", L"4K", L"8K"};
    return FirstContained(text, kModes);
}

std::wstring GuardToXml(std::wstring_view text) {
    static constexpr std::array<std::wstring_view, 4> kGuards = {L"1/4", L"1/8", L"1/16", L"1/32"};
    return FirstContained(text, kGuards);
}

std::wstring BandwidthToXml(const ChannelPlanRecord& plan, int channel, std::wstring_view text,
                            std::wstring_view band) {
    float b = LeadingFloat(Trim(text));
    // A channel index outside the list gives an empty type, which resolves to code 0 and ends in
    // the default branch below.
    std::wstring type = channel >= 0 && channel < static_cast<int>(plan.SignalTypeList.size())
                            ? plan.SignalTypeList[channel]
                            : L"";
    bool kept = false;
    switch (SignalTypeInfo().GetSignalTypeCode(type)) {
    case 3:
        kept = band == L"SAT" ? b > 0 && b <= kMaxSatBandwidth : b >= 6 && b <= 8;
        break;
    case 7:
        // The limits are floats like b, so that a typed 1.14 or 8.28 is accepted; against double
        // limits, rounding could push it out of range.
        kept = b >= 1.14f && b <= 8.28f;
        break;
    case 11:
        kept = b >= 100 && b <= 100000;
        break;
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
        kept = true;
        break;
    // Codes 0 to 2, the satellite types DSS, DVB-S and DVB-S2, end here, as do unknown names,
    // since these also get code 0.
    default:
        kept = false;
    }
    // A kept 8 is written as "8.00", while the fallback is a plain "8".
    return kept ? Format(L"%.2f", b) : L"8";
}

std::wstring GetTodayText(int form) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local buffer instead of the static one std::localtime shares between callers.
    localtime_r(&now, &local);
    std::wstring month = Format(L"%02d", local.tm_mon + 1), day = Format(L"%02d", local.tm_mday);
    // Form 2 gives day-month-year, any other form year-month-day. tm_year counts from 1900 and
    // tm_mon from 0, hence the additions.
    return form == 2 ? Format(L"%ls-%ls-%d", day.c_str(), month.c_str(), local.tm_year + 1900)
                     : Format(L"%d-%ls-%ls", local.tm_year + 1900, month.c_str(), day.c_str());
}

} // namespace plans
