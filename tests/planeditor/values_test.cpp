// Every value the channel configuration dialog offers, for every signal type of both bands, chosen in the
// dialog and put through the XML writer (with the schemas the program ships) and the .CAN writer and their
// readers: it comes back as it was chosen, or the format cannot hold it at all (the lists below) and the save
// names it to the user before the file is written.
#include "planeditor/ChannelConfigurationDialog.h"
#include "planeditor/ChoiceLists.h"
#include "planeditor/ListValuesDialog.h"
#include "planeditor/PlanExchange.h"
#include "plans/CanFormat.h"
#include "plans/KeptValues.h"
#include "plans/PlanTestSupport.h"
#include "plans/PlanText.h"
#include "plans/SchemaReader.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>

namespace ui = ax::ui;
using namespace config_ids;
using namespace plan_exchange;
using CC = ChannelPlan_ChConfiguration;
using plans::ChannelPlanRecord;

namespace {

// The check box and the configuration index of each group of the dialog, in the order of CC::Group (the SAT
// group's second index is the polarization).
constexpr std::pair<int, int> kGroupBoxes[CC::kGroups] = {{kSystemBox, kAnalogStd},
                                                          {kLnbBox, kLnb},
                                                          {kSpInvBox, kSpInv},
                                                          {kCodeRateBox, kCodeRate},
                                                          {kConstellationBox, kConstellation},
                                                          {kCarriersBox, kCarriers},
                                                          {kGuardBox, kGuard},
                                                          {kOffsetBox, kFreqOffset},
                                                          {kBandwidthBox, kBandwidth},
                                                          {kSymbolRateBox, kSymbolRate},
                                                          {kIsiBox, kIsi},
                                                          {kProfileBox, kPlp},
                                                          {kLayerBox, kLayer},
                                                          {kDsliceBox, kDslice},
                                                          {kSatBox, kSatBand}};
constexpr const char* kGroupNames[CC::kGroups] = {
    "system",  "LNB",       "spectral inversion", "code rate", "constellation", "carriers",   "guard",
    "offset",  "bandwidth", "symbol rate",        "ISI",       "PLP list",      "layer list", "data slices",
    "SAT band"};

// The values the plan files cannot hold at all, by band, signal type and group: the standard's element has no
// place for them (or, for the offset, the file moves the channel's frequency by it instead). They are written
// as the writer always wrote them, and read back empty.
const std::set<std::tuple<std::wstring, std::wstring, int>>& NotHeld() {
    static const std::set<std::tuple<std::wstring, std::wstring, int>> notHeld = {
        {L"TER", L"DVB-T2", CC::System},      {L"TER", L"DVB-C", CC::System},
        {L"TER", L"ISDB-T", CC::System},      {L"TER", L"ISDB-T", CC::CodeRate},
        {L"TER", L"ISDB-T", CC::Guard},       {L"TER", L"ATSC(8-VSB)", CC::System},
        {L"TER", L"ATSC(8-VSB)", CC::Offset}, {L"TER", L"DVB-T/H", CC::System},
        {L"TER", L"DVB-T/H", CC::Offset},     {L"TER", L"ITU J.83B", CC::System},
        {L"TER", L"DAB", CC::System},         {L"SAT", L"ANALOG", CC::System},
        {L"SAT", L"DSS", CC::System},         {L"SAT", L"DVB-S", CC::System},
        {L"SAT", L"DVB-S", CC::Bandwidth},    {L"SAT", L"DVB-S2", CC::System},
        {L"SAT", L"DVB-S2", CC::Bandwidth}};
    return notHeld;
}

// The values a .CAN file cannot hold, by band, signal type and group, with the value when the group's other
// values are held ("type": the signal type itself): the format has no code or no place for them. Every other
// value, bandwidths of any size among them, is held.
const std::set<std::wstring>& NotInCan() {
    static const std::set<std::wstring> notInCan = {L"SAT ANALOG SAT band",
                                                    L"SAT DSS SAT band",
                                                    L"SAT DSS constellation: 1024 QAM CONSTEL",
                                                    L"SAT DSS constellation: 16APSK CONSTEL",
                                                    L"SAT DSS constellation: 32APSK CONSTEL",
                                                    L"SAT DSS constellation: 4096 QAM CONSTEL",
                                                    L"SAT DSS constellation: 8VSB CONSTEL",
                                                    L"SAT DSS constellation: BPSK CONSTEL",
                                                    L"SAT DSS constellation: DQPSK CONSTEL",
                                                    L"SAT DVB-S SAT band",
                                                    L"SAT DVB-S2 ISI",
                                                    L"SAT DVB-S2 SAT band",
                                                    L"SAT DVB-S2 constellation: 1024 QAM CONSTEL",
                                                    L"SAT DVB-S2 constellation: 16APSK CONSTEL",
                                                    L"SAT DVB-S2 constellation: 32APSK CONSTEL",
                                                    L"SAT DVB-S2 constellation: 4096 QAM CONSTEL",
                                                    L"SAT DVB-S2 constellation: 8VSB CONSTEL",
                                                    L"SAT DVB-S2 constellation: BPSK CONSTEL",
                                                    L"SAT DVB-S2 constellation: DQPSK CONSTEL",
                                                    L"SAT OTHER bandwidth",
                                                    L"SAT OTHER spectral inversion",
                                                    L"SAT OTHER type",
                                                    L"TER ATSC(8-VSB) bandwidth",
                                                    L"TER DAB bandwidth",
                                                    L"TER DAB type",
                                                    L"TER DTMB type",
                                                    L"TER DVB-C constellation: 1024 QAM CONSTEL",
                                                    L"TER DVB-C constellation: 16APSK CONSTEL",
                                                    L"TER DVB-C constellation: 32APSK CONSTEL",
                                                    L"TER DVB-C constellation: 4096 QAM CONSTEL",
                                                    L"TER DVB-C constellation: 8VSB CONSTEL",
                                                    L"TER DVB-C constellation: BPSK CONSTEL",
                                                    L"TER DVB-C constellation: DQPSK CONSTEL",
                                                    L"TER DVB-C2 data slices",
                                                    L"TER DVB-C2 type",
                                                    L"TER DVB-T2 PLP list",
                                                    L"TER FM bandwidth",
                                                    L"TER FM type",
                                                    L"TER ISDB-T layer list",
                                                    L"TER ITU J.83B bandwidth",
                                                    L"TER ITU J.83B constellation: 1024 QAM CONSTEL",
                                                    L"TER ITU J.83B constellation: 16APSK CONSTEL",
                                                    L"TER ITU J.83B constellation: 32APSK CONSTEL",
                                                    L"TER ITU J.83B constellation: 4096 QAM CONSTEL",
                                                    L"TER ITU J.83B constellation: 8VSB CONSTEL",
                                                    L"TER ITU J.83B constellation: BPSK CONSTEL",
                                                    L"TER ITU J.83B constellation: DQPSK CONSTEL",
                                                    L"TER OTHER bandwidth",
                                                    L"TER OTHER spectral inversion",
                                                    L"TER OTHER type"};
    return notInCan;
}

// One value chosen in the dialog: what it was and the configuration the dialog handed back.
struct Chosen {
    std::wstring type;
    int group;
    std::wstring value;
    std::array<std::wstring, 18> configuration;
};

std::string Named(const std::wstring& band, const Chosen& c) {
    return ax::WideToUtf8(band + L" " + c.type) + " " + kGroupNames[c.group] + " " + ax::WideToUtf8(c.value);
}

// The same value: a bandwidth by its number and unit (the file holds the number), a data slice list without
// the blank the dialog writes before each "&"; every other value as the same text.
bool Same(int index, const std::wstring& chosen, const std::wstring& read) {
    if (index == kBandwidth) {
        auto unit = [](const std::wstring& text) { return text.substr(text.find(L' ') + 1); };
        return plans::LeadingNumber(chosen) == plans::LeadingNumber(read) && unit(chosen) == unit(read) &&
               chosen.empty() == read.empty();
    }
    if (index == kDslice) return plans::RemoveChars(chosen, L" ") == plans::RemoveChars(read, L" ");
    return chosen == read;
}

class ConfigurationValues : public ::testing::Test {
protected:
    ui::headless::Driver& drv() { return home.Ui(); }

    // Runs the dialog in new mode for a configuration of `type`, lets `choose` set one value, presses Ok and
    // returns the configuration handed back; empty when the dialog did not end with Ok.
    std::optional<std::array<std::wstring, 18>> Choose(const std::wstring& band, const std::wstring& type,
                                                       const std::function<void(CC&)>& choose) {
        for (std::wstring& text : g_strPlanExchange)
            text.clear();
        PlanExchange(kMode) = L"NEW";
        PlanExchange(kBand) = band;
        CC dialog(nullptr);
        auto run = drv().StartModal(dialog);
        drv().Click(dialog.GetDlgItem(kTypeBox));
        drv().SelectText(dialog.GetDlgItem(kTypeList), type);
        choose(dialog);
        drv().Click(dialog.GetDlgItem(kOk));
        if (run.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            drv().Click(dialog.GetDlgItem(kCancel)); // a check refused the value
            run.get();
            return std::nullopt;
        }
        if (run.get() != ui::IDOK) return std::nullopt;
        std::array<std::wstring, 18> configuration;
        for (std::size_t i = 0; i < 18; ++i)
            configuration[i] = PlanExchange(kConfiguration[i]);
        return configuration;
    }

    // Clicks the ".." button `button` and picks the value list editor's choices `rows`, then Ok there.
    void PickList(CC& dialog, int button, std::vector<int> rows) {
        std::thread player([&] {
            ASSERT_TRUE(
                drv().WaitFor([&] { return drv().FindDialog(CListValues::kTemplate).IsWindowVisible(); }));
            ui::Window values = drv().FindDialog(CListValues::kTemplate);
            drv().SelectRows(values.GetDlgItem(CListValues::kChoices), rows);
            drv().Click(values.GetDlgItem(CListValues::kAdd));
            drv().Click(values.GetDlgItem(ui::IDOK));
        });
        drv().Click(dialog.GetDlgItem(button));
        player.join();
    }

    // The ways the dialog offers to set a value of `group` of `type`, each named by the value it sets.
    std::vector<std::pair<std::wstring, std::function<void(CC&)>>> Ways(const std::wstring& band,
                                                                        const std::wstring& type, int group) {
        using Way = std::pair<std::wstring, std::function<void(CC&)>>;
        std::vector<Way> ways;
        const int box = kGroupBoxes[group].first;
        auto tick = [this, box](CC& d) { drv().Click(d.GetDlgItem(box)); };
        auto fromList = [&](int list) {
            // The items of the list as the dialog fills it for the type.
            std::vector<std::wstring> items;
            Choose(band, type, [&](CC& d) {
                tick(d);
                ui::ComboBox combo = d.Item<ui::ComboBox>(list);
                for (int i = 0; i < combo.GetCount(); ++i)
                    items.push_back(combo.GetLBText(i));
            });
            for (int i = 0; i < int(items.size()); ++i)
                ways.push_back({items[std::size_t(i)], [this, tick, list, i](CC& d) {
                                    tick(d);
                                    drv().Select(d.GetDlgItem(list), i);
                                }});
        };
        auto typed = [&](int edit, std::vector<std::wstring> samples) {
            for (const std::wstring& sample : samples)
                ways.push_back({sample, [this, tick, edit, sample](CC& d) {
                                    tick(d);
                                    drv().Type(d.GetDlgItem(edit), sample);
                                }});
        };
        const std::map<int, int> lists = {{CC::System, kSystemList},
                                          {CC::Lnb, kLnbList},
                                          {CC::SpInv, kSpInvList},
                                          {CC::CodeRate, kCodeRateList},
                                          {CC::Constellation, kConstellationList},
                                          {CC::Carriers, kCarriersList},
                                          {CC::Guard, kGuardList}};
        if (lists.count(group)) {
            fromList(lists.at(group));
            return ways;
        }
        switch (group) {
        case CC::Offset:
            typed(kOffsetEdit, {L"0", L"1000", L"166666"});
            return ways;
        case CC::SymbolRate:
            typed(kSymbolRateEdit, {L"0", L"800", L"6900", L"27500", L"74999"});
            return ways;
        case CC::Bandwidth:
            if (band == L"SAT")
                typed(kBandwidthEdit, type == L"OTHER"
                                          ? std::vector<std::wstring>{L"100", L"36000", L"100000"}
                                          : std::vector<std::wstring>{L"0.5", L"1", L"36", L"80"});
            else if (type == L"OTHER")
                typed(kBandwidthEdit, {L"100", L"200", L"100000"});
            else if (type == L"DVB-C")
                typed(kBandwidthEdit, {L"1.15", L"6.9", L"8.1", L"8.28"});
            else
                fromList(kBandwidthList);
            return ways;
        case CC::Isi:
            ways.push_back({L"ISI 0,7,255", [this, tick](CC& d) {
                                tick(d);
                                PickList(d, kIsiButton, {0, 7, 255});
                            }});
            return ways;
        case CC::Layer:
            ways.push_back({L"layers A,B,C", [this, tick](CC& d) {
                                tick(d);
                                PickList(d, kLayerButton, {0, 1, 2});
                            }});
            return ways;
        case CC::Profile:
            for (int profile : {0, 1, 2})
                ways.push_back(
                    {L"profile " + std::to_wstring(profile) + L" PLPs 1,2", [this, tick, profile](CC& d) {
                         tick(d);
                         drv().Select(d.GetDlgItem(kProfileList), profile);
                         PickList(d, kProfilePlpButton, {1, 2});
                         drv().Click(d.GetDlgItem(kAddProfileList));
                     }});
            return ways;
        case CC::Dslice:
            for (int slice : {0, 254})
                ways.push_back(
                    {L"slice " + std::to_wstring(slice + 1) + L" PLPs 3,4", [this, tick, slice](CC& d) {
                         tick(d);
                         drv().Select(d.GetDlgItem(kDsliceList), slice);
                         PickList(d, kDslicePlpButton, {3, 4});
                         drv().Click(d.GetDlgItem(kAddDsliceList));
                     }});
            return ways;
        case CC::SatBand:
            for (int b = 0; b < 2; ++b)
                for (int p = 0; p < 4; ++p)
                    ways.push_back({L"band " + std::to_wstring(b) + L" polarization " + std::to_wstring(p),
                                    [this, tick, b, p](CC& d) {
                                        tick(d);
                                        drv().Select(d.GetDlgItem(kSatBandList), b);
                                        drv().Select(d.GetDlgItem(kPolarizationList), p);
                                    }});
            return ways;
        }
        return ways;
    }

    // The groups whose check box the dialog shows for the type, chosen from a new configuration.
    std::vector<int> OfferedGroups(const std::wstring& band, const std::wstring& type) {
        std::vector<int> groups;
        Choose(band, type, [&](CC& d) {
            for (int g = 0; g < CC::kGroups; ++g)
                if (d.GetDlgItem(kGroupBoxes[g].first).IsWindowVisible()) groups.push_back(g);
        });
        return groups;
    }

    plans::test::TempHome home;
};

} // namespace

TEST_F(ConfigurationValues, EveryValueOfferedIsKeptByBothFormatsOrNamedBeforeTheSave) {
    std::set<std::tuple<std::wstring, std::wstring, int>> notHeldMet;
    // By band, type and group: the values offered, and those the .CAN file did not keep.
    std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::set<std::wstring>> offered, notInCan;
    for (const std::wstring band : {L"TER", L"SAT"}) {
        std::vector<Chosen> chosen;
        for (std::wstring_view type : choice_lists::SignalTypes(band == L"SAT"))
            for (int group : OfferedGroups(band, std::wstring(type)))
                for (const auto& [value, way] : Ways(band, std::wstring(type), group)) {
                    const auto configuration = Choose(band, std::wstring(type), way);
                    Chosen c{std::wstring(type), group, value,
                             configuration.value_or(std::array<std::wstring, 18>{})};
                    ASSERT_TRUE(configuration) << Named(band, c) << ": the dialog did not take it";
                    chosen.push_back(c);
                    offered[{band, c.type, ax::Utf8ToWideLossy(kGroupNames[group])}].insert(value);
                }

        // One channel per value chosen, saved in both formats and read back.
        ChannelPlanRecord plan;
        plan.PlanName = L"Values";
        plan.Band = band;
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const int k = plans::test::AddChannel(plan, L"V" + std::to_wstring(i),
                                                  band == L"SAT" ? L"11000.000000" : L"471.250000",
                                                  band == L"SAT" ? L"11002.750000" : L"474.000000");
            for (std::size_t l = 0; l < 18; ++l)
                (plan.*ChannelPlanRecord::ConfigurationLists[l])[std::size_t(k)] = chosen[i].configuration[l];
        }
        for (const bool xml : {true, false}) {
            const std::string format = xml ? "XML" : "CAN";
            const auto path = home.Root() / (ax::WideToUtf8(band) + "." + format);
            // What the save names to the user, from the file as it reads back before it is written.
            std::vector<plans::UnkeptValue> named;
            const plans::SaveCheck check = [&](const ChannelPlanRecord& back) {
                named = plans::UnkeptValues(plan, back);
                return true;
            };
            ChannelPlanRecord read;
            if (xml) {
                plans::SchemaReader schema(plans::test::Schema(ax::WideToUtf8(band)));
                plans::XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
                ASSERT_TRUE(plans::WriteXmlPlan(plan, ax::FromPath(path), context, check));
                EXPECT_EQ(std::system(("xmllint --noout --schema '" +
                                       ax::WideToUtf8(plans::test::Schema(ax::WideToUtf8(band))) + "' '" +
                                       path.string() + "' 2>/dev/null")
                                          .c_str()),
                          0)
                    << format << " " << path;
                ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(path), read, L"CHANNEL-SET"));
            } else {
                ASSERT_TRUE(plans::WriteCanPlan(plan, false, path, check));
                ASSERT_TRUE(plans::ReadCanPlan(path, read));
            }
            ASSERT_EQ(read.Channels(), plan.Channels());
            EXPECT_EQ(home.Messages(), std::vector<std::wstring>{}) << format << ": boxes besides the save's";

            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const Chosen& c = chosen[i];
                for (std::size_t l = 0; l < 18; ++l) {
                    if (c.configuration[l].empty()) continue;
                    const int index = kConfiguration[l];
                    const std::wstring& back = (read.*ChannelPlanRecord::ConfigurationLists[l])[i];
                    const bool kept = Same(index, c.configuration[l], back);
                    const bool isNamed =
                        std::find(named.begin(), named.end(), plans::UnkeptValue{int(i), l}) != named.end();
                    EXPECT_NE(kept, isNamed)
                        << format << " " << Named(band, c) << ": read back as \"" << ax::WideToUtf8(back)
                        << "\", chosen \"" << ax::WideToUtf8(c.configuration[l]) << "\", "
                        << (isNamed ? "named" : "not named");
                    if (kept) continue;
                    const bool ofTheGroup = index == kGroupBoxes[c.group].second ||
                                            (c.group == CC::SatBand && index == kPolarization);
                    if (xml) {
                        EXPECT_TRUE(ofTheGroup) << Named(band, c) << ": XML lost the value's " << l;
                        EXPECT_EQ(back, L"") << Named(band, c) << ": XML changed it";
                        notHeldMet.insert({band, c.type, c.group});
                    } else {
                        notInCan[{band, c.type,
                                  ofTheGroup ? ax::Utf8ToWideLossy(kGroupNames[c.group]) : L"type"}]
                            .insert(ofTheGroup ? c.value : L"");
                    }
                }
            }
        }
    }
    // Every value listed as not held was offered, and no other was lost.
    EXPECT_EQ(notHeldMet, NotHeld());
    // A group none of whose values .CAN kept stands alone in the list, else each value it lost.
    std::set<std::wstring> notInCanMet;
    for (const auto& [where, values] : notInCan) {
        const auto& [band, type, group] = where;
        const std::wstring named = band + L" " + type + L" " + group;
        if (group == L"type" || values == offered[where])
            notInCanMet.insert(named);
        else
            for (const std::wstring& value : values)
                notInCanMet.insert(named + L": " + value);
    }
    // Compared as lines, so that a difference shows whole.
    auto lines = [](const std::set<std::wstring>& set) {
        std::string text;
        for (const std::wstring& line : set)
            text += ax::WideToUtf8(line) + "\n";
        return text;
    };
    EXPECT_EQ(lines(notInCanMet), lines(NotInCan()));
}
