/*
 * Checks the conversions between plan text and numbers, and two operations of ChannelPlanTable.
 * Text such as "8.00 MHz BW" counts by its leading number, which feeds the arithmetic between
 * bandwidth, vision carrier and centre frequency. The table test uses the same arithmetic to find
 * a channel's bandwidth, then checks how removing a plan moves the later slots.
 */
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"
#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

TEST(SignalTypeInfo, CodesUnitsAndBandwidthChoices) {
    SignalTypeInfo info;
    EXPECT_EQ(info.GetSignalTypeCode(L"dvb-t2"), 8);
    EXPECT_EQ(info.GetSignalTypeCode(L"DVB-T2"), 8);
    EXPECT_EQ(info.GetSignalTypeCode(L"FM"), 14);
    EXPECT_EQ(info.GetSignalTypeCode(L"NOT A TYPE"), 0);
    EXPECT_EQ(info.GetFrequencyUnit(L"TER", L"NOT A TYPE"), L" MHz");
    EXPECT_EQ(info.GetFrequencyUnit(L"SAT", L"OTHER"), L" kHz");
    EXPECT_EQ(info.GetFrequencyUnit(L"TER", L"dab"), L" kHz");
    EXPECT_EQ(info.GetBandwidthList(3, L"TER"), L"6&7&8&");
    std::wstring forty;
    for (int i = 1; i <= 40; ++i)
        forty += std::to_wstring(i) + L"&";
    // For SAT the choices are the whole numbers 1 to 40. The band is compared with case, so "sat"
    // below gets the other list, although signal type names ignore case.
    EXPECT_EQ(info.GetBandwidthList(3, L"SAT"), forty);
    EXPECT_EQ(info.GetBandwidthList(3, L"sat"), L"6&7&8&");
    // This list has no final separator, unlike the one for code 3, so code that splits the lists
    // must accept both forms.
    EXPECT_EQ(info.GetBandwidthList(8, L"TER"), L"1.7&5&6&7&8");
    EXPECT_EQ(info.GetBandwidthList(7, L"TER"), L"");
    EXPECT_TRUE(SignalTypeInfo::ContainsNoCase(L"a servererror here", L"ServerError"));
    EXPECT_TRUE(SignalTypeInfo::ContainsNoCase(L"anything", L""));
    EXPECT_FALSE(SignalTypeInfo::ContainsNoCase(L"Mysql", L"MysqlError"));
}

TEST(SignalTypeInfo, CarrierComputations) {
    // The offset is half the bandwidth in MHz less 1.25: 8 / 2 - 1.25 = 2.75. Text without a
    // number counts as 0 and gives -1.25.
    EXPECT_FLOAT_EQ(GetVideoCarrierOffset(L"8.00 MHz BW"), 2.75f);
    EXPECT_FLOAT_EQ(GetVideoCarrierOffset(L"8000 kHz BW"), 2.75f);
    EXPECT_FLOAT_EQ(GetVideoCarrierOffset(L"6"), 1.75f);
    EXPECT_FLOAT_EQ(GetVideoCarrierOffset(L"no number"), -1.25f);
    // The reverse calculation: (500 - 497.25 + 1.25) x 2 = 8.
    EXPECT_EQ(GetBandwidthFromCarriers(L"497.25", L"500"), L"8.00");
    EXPECT_EQ(GetBandwidthFromCarriers(L"471.250000", L"474.000000"), L"8.00");
}

TEST(PlanText, LeadingNumbers) {
    struct Case {
        std::wstring text;
        double number;
        int integer;
    } cases[] = {
        {L"474.123 MHz", 474.123, 474},
        {L"  -12.5e1x", -125.0, -12},
        {L".5", 0.5, 0},
        {L"abc", 0, 0},
        {L"8.00 MHz BW", 8.0, 8},
        {L"1e", 1.0, 1},
        {L"+7", 7, 7},
        {L"-", 0, 0},
        {L"99999999999", 99999999999.0, 2147483647},
    };
    // The integer form ignores an exponent, so -12.5e1 gives -125 as a double but -12 as an int,
    // and too large a number stops at the int maximum.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number);
        EXPECT_EQ(LeadingInt(c.text), c.integer);
    }
    // Frequencies pass through a 32-bit float.
    EXPECT_EQ(FrequencyText(LeadingFloat(L"474.123")), L"474.122986");
}

TEST(ChannelPlanTable, TerBandwidthAndPlanRemoval) {
    auto table = std::make_unique<ChannelPlanTable>();
    auto& plan = (*table)[0];
    AddChannel(plan, L"A", L"471.25", L"474.00");
    EXPECT_EQ(table->GetTerBandwidth(0, 0), L"8");
    // The stored text wins over the carriers, which would still give 8.
    plan.BandwidthList[0] = L"7.00 MHz BW";
    EXPECT_EQ(table->GetTerBandwidth(0, 0), L"7");
    plan.BandwidthList[0] = L"1.70 MHz BW";
    EXPECT_EQ(table->GetTerBandwidth(0, 0), L"8");
    plan.BandwidthList[0] = L"";
    plan.CentreFrequencyList[0] = L"473.5"; // (473.5 - 471.25 + 1.25) x 2 = 7
    EXPECT_EQ(table->GetTerBandwidth(0, 0), L"7");

    for (int slot = 0; slot < ChannelPlanTable::kMaxPlans; ++slot)
        (*table)[slot].PlanName = std::to_wstring(slot);
    table->RemovePlan(254);
    EXPECT_EQ((*table)[254], ChannelPlanRecord{});
    EXPECT_EQ((*table)[253].PlanName, L"253");
    // Later plans move down one slot: 11 goes to 10, 253 to 252, and slot 253 takes the record of
    // 254, emptied just above.
    table->RemovePlan(10);
    EXPECT_EQ((*table)[10].PlanName, L"11");
    EXPECT_EQ((*table)[252].PlanName, L"253");
    EXPECT_EQ((*table)[253], ChannelPlanRecord{});
    EXPECT_EQ((*table)[255], ChannelPlanRecord{});
}

} // namespace
} // namespace plans
