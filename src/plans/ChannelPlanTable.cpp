/*
 * Works on channel plan records and the slot table that holds them: it keeps the slots packed,
 * finds plans that would share one name on the unit, and derives display and bandwidth texts. Name
 * matching reads the equipment current at the time of the call, so two names can match for one
 * unit and differ for another.
 */
#include "plans/ChannelPlanTable.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"

#include <cwctype>

#include <utility>

namespace plans {

using R = ChannelPlanRecord;

// Pointers to members let one loop reach these lists in whichever record it is given. A list added
// to the record is skipped by such loops until it is entered here and in ChannelLists.
const std::array<TextList R::*, 18> R::ConfigurationLists = {
    &R::SignalTypeList, &R::AnalogStdList,    &R::FreqOffsetList, &R::BandwidthList,     &R::LnbList,
    &R::SymbolRateList, &R::SpInvList,        &R::CodeRateList,   &R::ConstellationList, &R::CarriersList,
    &R::GuardList,      &R::PlpList,          &R::IsiList,        &R::DiseqcList,        &R::LayerList,
    &R::SatBandList,    &R::PolarizationList, &R::DsliceList};

const std::array<TextList R::*, 21> R::ChannelLists = {
    &R::FrequencyList,  &R::CentreFrequencyList, &R::ChannelNameList, &R::SignalTypeList,
    &R::AnalogStdList,  &R::FreqOffsetList,      &R::BandwidthList,   &R::LnbList,
    &R::SymbolRateList, &R::SpInvList,           &R::CodeRateList,    &R::ConstellationList,
    &R::CarriersList,   &R::GuardList,           &R::PlpList,         &R::IsiList,
    &R::DiseqcList,     &R::LayerList,           &R::SatBandList,     &R::PolarizationList,
    &R::DsliceList};

// Channels() counts names, so the new entry becomes a channel once the caller has also appended a
// name and its frequencies.
void ChannelPlanRecord::AppendEmptyChannelEntries() {
    for (auto list : ConfigurationLists)
        (this->*list).emplace_back();
}

void ChannelPlanTable::RemovePlan(int slot) {
    if (slot < 0 || slot >= kMaxPlans) return;
    for (int i = slot; i < kMaxPlans - 1; ++i)
        slots_[i] = std::move(slots_[i + 1]);
    // A moved-from record keeps its plain numbers and has unspecified texts, so the freed slot is
    // reset explicitly.
    slots_[kMaxPlans - 1] = ChannelPlanRecord{};
}

int ChannelPlanTable::FindPlan(int count, const std::wstring& band, const std::wstring& name,
                               int except) const {
    for (int i = 0; i < count && i < kMaxPlans; ++i)
        if (i != except && slots_[i].Band == band && UnitPlanName(slots_[i].PlanName) == UnitPlanName(name))
            return i;
    return -1;
}

std::wstring SentPlanName(const std::wstring& name) {
    return RemoveChars(name, L" .");
}

std::size_t OlderPlanNameLimit() {
    return CurrentEquipment().E_FamilyID == L"60" ? 8 : 12;
}

std::wstring UnitPlanName(const std::wstring& name) {
    std::wstring unit = SentPlanName(name);
    // The cut comes after blanks and points are gone, so they use up none of the limit: for family
    // "60" outside XML, "Madrid Norte 1" becomes "MadridNorte1", then "MadridNo", and finally
    // "MADRIDNO".
    if (CurrentEquipment().E_FileFormat != L"XML" && unit.size() > OlderPlanNameLimit())
        unit.resize(OlderPlanNameLimit());
    for (wchar_t& c : unit)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return unit;
}

std::wstring PlanRowText(const ChannelPlanRecord& plan) {
    return L"(" + plan.Band + L")" + plan.PlanName + L"(" + plan.Protection + L")";
}

std::wstring GetTerBandwidth(const ChannelPlanRecord& plan, int channel) {
    auto at = [&](const TextList& list) {
        return channel >= 0 && channel < static_cast<int>(list.size()) ? list[channel] : std::wstring();
    };
    std::wstring text = at(plan.BandwidthList);
    if (text.empty()) {
        // Without a stored bandwidth it is rebuilt from the two frequencies: 471.25 and centre 474
        // give (2.75 + 1.25) * 2 = 8, hence "8.00".
        float bw =
            (LeadingFloat(at(plan.CentreFrequencyList)) - LeadingFloat(at(plan.FrequencyList)) + 1.25f) *
            2.0f;
        text = Format(L"%.2f", bw);
    }
    // Only the leading digits count: "7.00 MHz BW" is 7.
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9')
        ++digits;
    int mhz = LeadingInt(text.substr(0, digits));
    // Decimals were dropped, not rounded, so "7.61" gives "7", while "5.00" is out of range and
    // gives "8".
    return mhz < 6 || mhz > 8 ? L"8" : std::to_wstring(mhz);
}

} // namespace plans
