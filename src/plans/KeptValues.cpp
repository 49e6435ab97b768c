#include "plans/KeptValues.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"

#include <cmath>
#include <map>
#include <utility>

namespace plans {

using R = ChannelPlanRecord;

const std::array<std::wstring R::*, 9> PlanValues = {
    &R::DefaultSignalType, &R::DefaultAnalogStd, &R::DefaultBandwidth, &R::DefaultLnb, &R::DefaultDiseqc,
    &R::LocOscBand,        &R::LocOscC,          &R::LocOscLow,        &R::LocOscHigh};

namespace {

const std::wstring& At(const TextList& list, int i) {
    static const std::wstring empty;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : empty;
}

// The word after a bandwidth's number ("MHz", "kHz"); empty when the text has none.
std::wstring Unit(const std::wstring& bandwidth) {
    std::size_t blank = bandwidth.find(L' ');
    if (blank == std::wstring::npos) return L"";
    std::wstring rest = Trim(bandwidth.substr(blank));
    return rest.substr(0, rest.find(L' '));
}

std::wstring ItemList(const std::wstring& text) {
    std::wstring items = RemoveChars(text, L" ");
    while (!items.empty() && items.back() == L'&')
        items.pop_back();
    return items;
}

bool SameBandwidth(const std::wstring& value, const std::wstring& back) {
    std::wstring unit = Unit(value), backUnit = Unit(back);
    return !back.empty() && LeadingNumber(value) == LeadingNumber(back) &&
           (unit.empty() || backUnit.empty() || unit == backUnit);
}

bool Kept(TextList R::*list, const std::wstring& value, const std::wstring& back) {
    if (list == &R::BandwidthList) return SameBandwidth(value, back);
    if (list == &R::PlpList || list == &R::DsliceList) return ItemList(value) == ItemList(back);
    if (list == &R::ConstellationList && back == value + L" CONSTEL") return true;
    return value == back;
}

// The list holding the frequency that defines a channel of the band.
TextList R::*DefiningFrequency(const R& plan) {
    return plan.Band == L"TER" ? &R::CentreFrequencyList : &R::FrequencyList;
}

// Frequencies are MHz; the editor and the older family's files hold them to the kHz.
bool SameFrequency(const std::wstring& value, const std::wstring& back) {
    return !back.empty() && std::fabs(LeadingNumber(value) - LeadingNumber(back)) < 0.0005;
}

// The value as the configuration list names it: list values get the name of their kind.
std::wstring Shown(std::size_t list, const std::wstring& value) {
    auto kind = R::ConfigurationLists[list];
    // One bandwidth, one line, however its number was written ("500 kHz BW", "500.00 kHz BW").
    if (kind == &R::BandwidthList && !Unit(value).empty())
        return Format(L"%.2f ", LeadingNumber(value)) + Unit(value) + L" BW";
    if (kind == &R::PlpList) return L"PLP : " + value;
    if (kind == &R::IsiList) return L"ISI : " + value;
    if (kind == &R::LayerList) return L"LAYER : " + value;
    if (kind == &R::DsliceList) return L"DSLICE : " + value;
    if (kind == &R::SatBandList || kind == &R::PolarizationList) return L"SAT : " + value;
    return value;
}

// A value and what the file makes of it: "474.166666 -> 474.170000", "CHANNEL-ONE -> NNEL-ONE".
std::wstring Becomes(const std::wstring& value, const std::wstring& back) {
    return value + L" -> " + (back.empty() ? L"\"\"" : back);
}

// A plan value as the plan's defaults list shows it.
std::wstring ShownPlanValue(const std::wstring& value, std::size_t v) {
    if (PlanValues[v] == &R::LocOscLow) return L"Low : " + value + L" MHz";
    if (PlanValues[v] == &R::LocOscHigh) return L"High :" + value + L" MHz";
    if (PlanValues[v] == &R::LocOscC) return value + L" MHz";
    return value;
}

// More lines would make a box taller than the screen.
constexpr std::size_t kMaxLines = 30;

} // namespace

std::vector<UnkeptValue> UnkeptValues(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack,
                                      const std::wstring& name) {
    std::vector<UnkeptValue> unkept;
    if (!name.empty() && UnitPlanName(name) != UnitPlanName(readBack.PlanName))
        unkept.push_back({-1, 0, UnkeptKind::PlanName});
    for (std::size_t v = 0; v < PlanValues.size(); ++v) {
        const std::wstring value = Trim(plan.*PlanValues[v]), back = Trim(readBack.*PlanValues[v]);
        const bool kept = PlanValues[v] == &R::DefaultBandwidth ? SameBandwidth(value, back) : value == back;
        if (!value.empty() && !kept) unkept.push_back({-1, v, UnkeptKind::PlanValue});
    }
    const auto frequency = DefiningFrequency(plan);
    for (int i = 0; i < plan.Channels(); ++i) {
        if (Trim(At(plan.ChannelNameList, i)) != Trim(At(readBack.ChannelNameList, i)))
            unkept.push_back({i, 0, UnkeptKind::ChannelName});
        const std::wstring& hz = At(plan.*frequency, i);
        if (!Trim(hz).empty() && !SameFrequency(hz, At(readBack.*frequency, i)))
            unkept.push_back({i, 0, UnkeptKind::Frequency});
        for (std::size_t l = 0; l < R::ConfigurationLists.size(); ++l) {
            auto list = R::ConfigurationLists[l];
            std::wstring value = Trim(At(plan.*list, i));
            if (!value.empty() && !Kept(list, value, Trim(At(readBack.*list, i)))) unkept.push_back({i, l});
        }
    }
    return unkept;
}

std::wstring UnkeptValuesText(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack,
                              const std::vector<UnkeptValue>& values) {
    // A line per value; a plan's own value is a line of its own beside a channel value of the same text.
    using Line = std::pair<bool, std::wstring>;
    std::vector<Line> order;
    std::map<Line, std::wstring> channels;
    for (const UnkeptValue& v : values) {
        std::wstring shown;
        switch (v.Kind) {
        case UnkeptKind::PlanName:
            shown = Becomes(plan.PlanName, readBack.PlanName);
            break;
        case UnkeptKind::PlanValue:
            shown = ShownPlanValue(Trim(plan.*PlanValues[v.List]), v.List);
            break;
        case UnkeptKind::ChannelName:
            shown = Becomes(Trim(At(plan.ChannelNameList, v.Channel)),
                            Trim(At(readBack.ChannelNameList, v.Channel)));
            break;
        case UnkeptKind::Frequency:
            shown = Becomes(Trim(At(plan.*DefiningFrequency(plan), v.Channel)),
                            Trim(At(readBack.*DefiningFrequency(plan), v.Channel)));
            break;
        case UnkeptKind::Configuration:
            shown = Shown(v.List, Trim(At(plan.*R::ConfigurationLists[v.List], v.Channel)));
            break;
        }
        const Line line{v.Channel < 0, shown};
        if (!channels.contains(line)) order.push_back(line);
        std::wstring& names = channels[line];
        // A channel's own name is the line itself; the plan's values belong to no channel.
        if (v.Channel < 0 || v.Kind == UnkeptKind::ChannelName) continue;
        names += (names.empty() ? L"" : L", ") + Trim(At(plan.ChannelNameList, v.Channel));
    }
    std::wstring text;
    for (std::size_t n = 0; n < order.size(); ++n) {
        if (n == kMaxLines) return text + L"...\n";
        const std::wstring& names = channels[order[n]];
        text += order[n].second + (names.empty() ? L"" : L": " + names) + L"\n";
    }
    return text;
}

bool KeptOrUserAgrees(const std::vector<PlanReadBack>& plans) {
    std::wstring lines;
    for (const PlanReadBack& p : plans) {
        const std::vector<UnkeptValue> unkept = UnkeptValues(p.Plan, p.Back, p.Name);
        if (unkept.empty()) continue;
        // Several plans: each plan's values under its name.
        if (plans.size() > 1)
            lines += (lines.empty() ? L"" : L"\n") + LanguageText(296) + L" " + p.Name + L":\n";
        lines += UnkeptValuesText(p.Plan, p.Back, unkept);
    }
    if (lines.empty()) return true;
    Log(L"Values the plan file does not keep :\n" + lines);
    return AskYesNo(LanguageText(641) + L"\n\n" + lines + L"\n" + LanguageText(602));
}

} // namespace plans
