#pragma once
// The channel plans in memory: 255 plans at most, each a record of plan-wide texts and one text list per kind
// of channel value. Every value is its display text (SignalTypeInfo.h); an empty text means "not set".
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plans {

using TextList = std::vector<std::wstring>;

struct ChannelPlanRecord {
    int ChannelCount = 0; // as a file header said; the lists' length is the real channel count
    int Modified = 0;
    std::wstring Band; // "SAT" or "TER"
    std::wstring DefaultSignalType;
    std::wstring DefaultAnalogStd;
    std::wstring DefaultBandwidth;
    std::wstring DefaultLnb;
    std::wstring DefaultDiseqc;
    std::wstring LocOscBand; // "BAND_KUKA" or "BAND_C"
    std::wstring LocOscC;
    std::wstring LocOscLow;
    std::wstring LocOscHigh;
    std::wstring Protection; // "PROT" or "MOD"
    std::wstring PlanName;
    std::wstring SourceFormat; // "CAN", "XML", "INI" or "NEW"

    TextList FrequencyList;
    TextList CentreFrequencyList;
    TextList ChannelNameList;
    // The channel's configuration:
    TextList SignalTypeList;
    TextList AnalogStdList;
    TextList FreqOffsetList;
    TextList BandwidthList;
    TextList LnbList;
    TextList SymbolRateList;
    TextList SpInvList;
    TextList CodeRateList;
    TextList ConstellationList;
    TextList CarriersList;
    TextList GuardList;
    TextList PlpList;
    TextList IsiList;
    TextList DiseqcList;
    TextList LayerList;
    TextList SatBandList;
    TextList PolarizationList;
    TextList DsliceList;

    static const std::array<TextList ChannelPlanRecord::*, 18> ConfigurationLists;
    static const std::array<TextList ChannelPlanRecord::*, 21> ChannelLists;

    int Channels() const { return static_cast<int>(ChannelNameList.size()); }
    // Appends one empty text to each of the 18 configuration lists (not the frequencies and names).
    void AppendEmptyChannelEntries();
    bool operator==(const ChannelPlanRecord&) const = default;
};

// A plan's row in the editor's plan list: "(TER)Madrid(PROT)".
std::wstring PlanRowText(const ChannelPlanRecord& plan);

// The name a plan is sent under, which the unit gives its file: the name without its blanks and points.
std::wstring SentPlanName(const std::wstring& name);
// The longest plan name the older family keeps: 8 characters for family "60", else 12.
std::size_t OlderPlanNameLimit();
// A plan's identity on the unit: the name sent, cut to the older family's limit (unless the Morven family is
// detected), in capitals, since the units' file names are case-blind. Two plans of one band and one identity
// would be one file there.
std::wstring UnitPlanName(const std::wstring& name);

// The channel's bandwidth as whole MHz, "6" to "8" ("8" otherwise), for the XML writer.
std::wstring GetTerBandwidth(const ChannelPlanRecord& plan, int channel);

class ChannelPlanTable {
public:
    static constexpr int kSlots = 256;
    static constexpr int kMaxPlans = 255; // slot 255 stays empty

    ChannelPlanRecord& operator[](int slot) { return slots_.at(static_cast<size_t>(slot)); }
    const ChannelPlanRecord& operator[](int slot) const { return slots_.at(static_cast<size_t>(slot)); }

    // Deletes the plan of a slot: every later plan moves down one slot and the last slot becomes empty.
    void RemovePlan(int slot);
    // Empties one slot (a fresh record).
    void ClearPlan(int slot) { (*this)[slot] = ChannelPlanRecord{}; }
    // The first of the `count` listed plans, `except` left out, of that band and a name of the same identity
    // on the unit (UnitPlanName); -1 when there is none. Two such plans would be sent to one file of the
    // unit, the later overwriting the earlier.
    int FindPlan(int count, const std::wstring& band, const std::wstring& name, int except = -1) const;

    std::wstring GetTerBandwidth(int slot, int channel) const {
        return plans::GetTerBandwidth((*this)[slot], channel);
    }

private:
    std::array<ChannelPlanRecord, kSlots> slots_{};
};

} // namespace plans
