#include "plans/KeptValues.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"

#include <map>

namespace plans {

namespace {

using R = ChannelPlanRecord;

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

bool Kept(TextList R::*list, const std::wstring& value, const std::wstring& back) {
    if (list == &R::BandwidthList) {
        std::wstring unit = Unit(value), backUnit = Unit(back);
        return !back.empty() && LeadingNumber(value) == LeadingNumber(back) &&
               (unit.empty() || backUnit.empty() || unit == backUnit);
    }
    if (list == &R::PlpList || list == &R::DsliceList) return ItemList(value) == ItemList(back);
    if (list == &R::ConstellationList && back == value + L" CONSTEL") return true;
    return value == back;
}

// The value as the configuration list names it: list values get the name of their kind.
std::wstring Shown(std::size_t list, const std::wstring& value) {
    auto kind = R::ConfigurationLists[list];
    if (kind == &R::PlpList) return L"PLP : " + value;
    if (kind == &R::IsiList) return L"ISI : " + value;
    if (kind == &R::LayerList) return L"LAYER : " + value;
    if (kind == &R::DsliceList) return L"DSLICE : " + value;
    if (kind == &R::SatBandList || kind == &R::PolarizationList) return L"SAT : " + value;
    return value;
}

// More lines would make a box taller than the screen.
constexpr std::size_t kMaxLines = 30;

} // namespace

std::vector<UnkeptValue> UnkeptValues(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack) {
    std::vector<UnkeptValue> unkept;
    for (int i = 0; i < plan.Channels(); ++i)
        for (std::size_t l = 0; l < R::ConfigurationLists.size(); ++l) {
            auto list = R::ConfigurationLists[l];
            std::wstring value = Trim(At(plan.*list, i));
            if (!value.empty() && !Kept(list, value, Trim(At(readBack.*list, i)))) unkept.push_back({i, l});
        }
    return unkept;
}

std::wstring UnkeptValuesText(const ChannelPlanRecord& plan, const std::vector<UnkeptValue>& values) {
    std::vector<std::wstring> order;
    std::map<std::wstring, std::wstring> channels;
    for (const UnkeptValue& v : values) {
        std::wstring shown = Shown(v.List, Trim(At(plan.*R::ConfigurationLists[v.List], v.Channel)));
        std::wstring& names = channels[shown];
        if (names.empty()) order.push_back(shown);
        names += (names.empty() ? L"" : L", ") + Trim(At(plan.ChannelNameList, v.Channel));
    }
    std::wstring text;
    for (std::size_t n = 0; n < order.size(); ++n) {
        if (n == kMaxLines) return text + L"...\n";
        text += order[n] + L": " + channels[order[n]] + L"\n";
    }
    return text;
}

bool SaveKeepsOrUserAgrees(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack) {
    std::vector<UnkeptValue> unkept = UnkeptValues(plan, readBack);
    if (unkept.empty()) return true;
    std::wstring lines = UnkeptValuesText(plan, unkept);
    Log(L"Values the plan file does not keep :\n" + lines);
    return AskYesNo(LanguageText(641) + L"\n\n" + lines + L"\n" + LanguageText(602));
}

} // namespace plans
