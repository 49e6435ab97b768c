/*
 * Turns signal type names into table codes, turns codes into units and bandwidth choices, and
 * formats numbers as the display texts a plan stores. GetSignalTypeCode is the base: the unit
 * lookup goes through it, and the bandwidth list takes the code it returns. The last two functions
 * convert between a channel's centre, its vision carrier and its bandwidth, with the carrier 1.25
 * MHz above the lower channel edge.
 */
#include "plans/SignalTypeInfo.h"

#include "plans/PlanText.h"
#include "platform/Text.h"

namespace plans {

int SignalTypeInfo::GetSignalTypeCode(std::wstring_view name) const {
    for (size_t code = 0; code < kSignalTypeNames.size(); ++code)
        if (ax::EqualsNoCase(name, kSignalTypeNames[code])) return static_cast<int>(code);
    return 0;
}

std::wstring SignalTypeInfo::GetFrequencyUnit(std::wstring_view, std::wstring_view name) const {
    int code = GetSignalTypeCode(name);
    return code == 11 || code == 12 || code == 14 ? L" kHz" : L" MHz";
}

std::wstring SignalTypeInfo::GetBandwidthList(int code, std::wstring_view band) const {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 13: {
        std::wstring list;
        bool sat = band == L"SAT";
        // Off satellite this builds "6&7&8&": each entry, the last one too, is followed by "&",
        // unlike in the fixed lists below.
        for (int mhz = sat ? 1 : 6; mhz <= (sat ? 40 : 8); ++mhz)
            list += std::to_wstring(mhz) + L"&";
        return list;
    }
    case 4:
    case 6:
    case 9:
        return L"6";
    case 5:
        return L"2&5&6&7&8";
    case 8:
        return L"1.7&5&6&7&8";
    case 10:
        return L"6&8";
    case 12:
        return L"1536";
    case 14:
        return L"200";
    default:
        return L"";
    }
}

bool SignalTypeInfo::ContainsNoCase(std::wstring_view text, std::wstring_view part) {
    auto folded = [](std::wstring_view t) {
        std::wstring out(t);
        for (auto& c : out)
            c = ax::FoldCase(c);
        return out;
    };
    return Contains(folded(text), folded(part));
}

std::wstring BandwidthText(float megahertz) {
    return Format(L"%.2f MHz BW", megahertz);
}
std::wstring SymbolRateText(int kiloSymbols) {
    return Format(L"%d SYMB.RATE", kiloSymbols);
}
std::wstring FrequencyOffsetText(int offset) {
    return Format(L"%d FR OFFSET", offset);
}
std::wstring FrequencyText(float megahertz) {
    return Format(L"%f", megahertz);
}

float GetVideoCarrierOffset(std::wstring_view bandwidth) {
    float v = LeadingFloat(bandwidth);
    // "200 kHz" becomes 0.2 and gives 0.1 - 1.25 = -1.15, while "8" gives 4 - 1.25 = 2.75.
    if (Contains(bandwidth, L"kHz")) v = v / 1000.0f;
    return v / 2.0f - 1.25f;
}

std::wstring GetBandwidthFromCarriers(std::wstring_view vision, std::wstring_view centre) {
    float b = (LeadingFloat(centre) - LeadingFloat(vision) + 1.25f) * 2.0f;
    // The last 0 is literal: 8 is printed as "8.0" and then completed to "8.00".
    return Format(L"%.1f0", b);
}

} // namespace plans
