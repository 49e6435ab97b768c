/*
 * Reads XML plan files and checks the record they produce: header defaults, the parallel channel
 * lists, and the messages and log lines left behind. A terrestrial channel's vision carrier is
 * worked out from its centre frequency and bandwidth, so several expected values are computed
 * rather than written out. A refused file must leave the slot as it was, whereas a file that
 * breaks off can still be accepted with the channels read up to that point. Messages and log lines
 * are state shared between reads, so their checks follow the read they belong to.
 */
#include "plans/SignalTypeInfo.h"
#include "plans/XmlPlanReader.h"
#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

const std::wstring kRoot = L"CHANNEL-SET";

// Repeats the calculation with the same float helpers, so that rounding agrees to the last printed
// digit. The formula itself is held by literal values such as 471.250000, which is 474 - (8 / 2 -
// 1.25).
std::wstring VisionCarrier(float centre, const wchar_t* bandwidth) {
    return FrequencyText(centre - GetVideoCarrierOffset(bandwidth));
}

TEST(XmlPlanReader, ReadsATerrestrialPlan) {
    TempHome home;
    ChannelPlanRecord plan;
    ASSERT_TRUE(ReadXmlPlanFile(FixtureW("ter_plan.xml"), plan, kRoot));
    EXPECT_EQ(plan.PlanName, L"MyPlan1");
    EXPECT_EQ(plan.Band, L"TER");
    EXPECT_EQ(plan.SourceFormat, L"XML");
    EXPECT_EQ(plan.Protection, L"PROT");
    EXPECT_EQ(plan.DefaultLnb, L"13V LNB");
    EXPECT_EQ(plan.DefaultAnalogStd, L"PAL BG");
    EXPECT_EQ(plan.DefaultSignalType, L"DVB-T/H");
    EXPECT_EQ(plan.ChannelCount, 11);
    ASSERT_EQ(plan.Channels(), 11);
    for (auto list : ChannelPlanRecord::ChannelLists)
        EXPECT_EQ((plan.*list).size(), 11u);

    EXPECT_EQ(plan.CentreFrequencyList[0], L"474.000000");
    EXPECT_EQ(plan.FrequencyList[0], L"471.250000");
    EXPECT_EQ(plan.LnbList[0], L"13V LNB");
    EXPECT_EQ(plan.SignalTypeList[0], L"DVB-T/H");
    EXPECT_EQ(plan.BandwidthList[0], L"8.00 MHz BW");
    EXPECT_EQ(plan.SpInvList[0], L"SP.INV.ON");
    EXPECT_EQ(plan.CarriersList[0], L"8K CARRIERS");
    EXPECT_EQ(plan.GuardList[0], L"1/4 GUARD");

    // Half of 1.7 less 1.25 is -0.4, and subtracting a negative offset puts the carrier above the
    // centre.
    EXPECT_EQ(plan.BandwidthList[1], L"1.7 MHz BW");
    EXPECT_EQ(plan.FrequencyList[1], VisionCarrier(500.0f, L"1.7")); // 0.4 MHz above the centre
    EXPECT_EQ(plan.CodeRateList[1], L"3/5 CODE RATE");
    EXPECT_EQ(plan.PlpList[1], L"BASE:0,1&LITE:2&"); // profiles replace the bare PLP
    EXPECT_EQ(plan.PlpList[2], L"NONE:4,5");
    EXPECT_EQ(plan.SymbolRateList[3], L"6900 SYMB.RATE");
    EXPECT_EQ(plan.ConstellationList[3], L"256 QAM CONSTEL");
    EXPECT_EQ(plan.DsliceList[4], L"1:1,2&2:3");
    EXPECT_EQ(plan.BandwidthList[5], L"200 kHz BW");
    // The unit matters: 200 kHz is 0.2 MHz, the offset is 0.1 - 1.25 = -1.15, and the carrier lies
    // near 99.65.
    EXPECT_EQ(plan.FrequencyList[5], VisionCarrier(98.5f, L"200 kHz BW"));
    EXPECT_EQ(plan.CarriersList[6], L"4K CARRIERS");
    EXPECT_EQ(plan.LayerList[6], L"A,B");
    EXPECT_EQ(plan.SignalTypeList[7], L"ANALOG");
    EXPECT_EQ(plan.AnalogStdList[7], L"SECAM L");
    EXPECT_EQ(plan.BandwidthList[7], L"7 MHz BW");
    EXPECT_EQ(plan.SignalTypeList[8], L""); // SIGNAL with an attribute besides its standard
    EXPECT_EQ(plan.ConstellationList[8], L"");
    // A channel without its frequency keeps every list in step.
    EXPECT_EQ(plan.ChannelNameList[9], L"NO FREQUENCY");
    EXPECT_EQ(plan.CentreFrequencyList[9], L"");
    EXPECT_EQ(plan.FrequencyList[9], L"");
    // The channel's signal is still read after its frequency was found missing.
    EXPECT_EQ(plan.ConstellationList[9], L"16 QAM CONSTEL");
    // 474.123 has no exact 32-bit float, so the stored text shows the nearest one.
    EXPECT_EQ(plan.CentreFrequencyList[10], L"474.122986");
    EXPECT_EQ(plan.FrequencyList[10], VisionCarrier(474.123f, L"8"));
    // A missing frequency is logged but shows no message, and the plan is still accepted.
    EXPECT_EQ(LogLines().back(), L"Frequency not found for channel : NO FREQUENCY");
    EXPECT_TRUE(Messages().empty());
}

TEST(XmlPlanReader, ReadsASatellitePlan) {
    TempHome home;
    ChannelPlanRecord plan;
    // Set before the read to show that the reader does not clear the slot first: a default it
    // finds no value for keeps its old content.
    plan.DefaultBandwidth = L"kept";
    ASSERT_TRUE(ReadXmlPlanFile(FixtureW("sat_plan.xml"), plan, kRoot));
    EXPECT_EQ(plan.Band, L"SAT");
    EXPECT_EQ(plan.PlanName, L"Astra");
    EXPECT_EQ(plan.DefaultBandwidth, L"kept");
    EXPECT_EQ(plan.DefaultLnb, L"13V LNB");
    EXPECT_EQ(plan.DefaultSignalType, L"DVB-S2");
    EXPECT_EQ(plan.LocOscBand, L"BAND_KUKA");
    EXPECT_EQ(plan.LocOscLow, L"9750");
    EXPECT_EQ(plan.LocOscHigh, L"10600");
    ASSERT_EQ(plan.Channels(), 3);
    EXPECT_EQ(plan.FrequencyList[0], L"950.500000");
    // The centre lies 2.75 above the vision frequency, the offset of an 8 MHz channel.
    EXPECT_EQ(plan.CentreFrequencyList[0], L"953.250000");
    EXPECT_EQ(plan.LnbList[0], L"18V+22kHz LNB");
    EXPECT_EQ(plan.SatBandList[0], L"LOW");
    EXPECT_EQ(plan.PolarizationList[0], L"VERTICAL");
    EXPECT_EQ(plan.SymbolRateList[0], L"27500 SYMB.RATE");
    EXPECT_EQ(plan.CodeRateList[0], L"2/3 CODE RATE");
    EXPECT_EQ(plan.SpInvList[0], L"SP.INV.OFF");
    EXPECT_EQ(plan.ConstellationList[0], L"16APSK CONSTEL");
    EXPECT_EQ(plan.IsiList[0], L"1,2,5");
    EXPECT_EQ(plan.DiseqcList[0], L"");
    EXPECT_EQ(plan.BandwidthList[1], L"36 kHz BW");
    EXPECT_EQ(plan.SignalTypeList[2], L"ANALOG");
    EXPECT_EQ(plan.BandwidthList[2], L"27.00 MHz BW");
}

TEST(XmlPlanReader, RefusedFilesLeaveTheSlotAsItWas) {
    TempHome home;
    // Returns the path of the file it has just written, so a table row below can create its own
    // input.
    auto write = [&](const std::string& name, const std::string& text) {
        WriteText(home.Root() / name, text);
        return ax::FromPath(home.Root() / name);
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The log text is compared only where a box is expected, so the empty one in the noband row
    // claims nothing. That row is refused for its lower-case band name. The second row refuses a
    // good fixture because the root tag is empty, and a name made up of blanks and dots counts as
    // no name.
    struct Case {
        std::wstring path, rootTag;
        bool box;
        std::wstring log;
    } cases[] = {
        {FixtureW("no_declaration.xml"), kRoot, true,
         L"Wrong XML file format :" + FixtureW("no_declaration.xml")},
        {FixtureW("ter_plan.xml"), L"", true, L"Wrong XML file format :" + FixtureW("ter_plan.xml")},
        {write("noband.xml", declaration + "<CHANNEL-SET name=\"A\" band=\"terrestrial\"/>"), kRoot, false,
         L""},
        {write("noname.xml",
               declaration + "<CHANNEL-SET band=\"SATELLITE\"><CHANNELS><C/></CHANNELS></CHANNEL-SET>"),
         kRoot, true, L"Plan name not found in " + ax::FromPath(home.Root() / "noname.xml")},
        {write("dots.xml", declaration + "<CHANNEL-SET name=\" . .\" band=\"TERRESTRIAL\"/>"), kRoot, true,
         L"Plan name not found in " + ax::FromPath(home.Root() / "dots.xml")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        // Messages pile up and are compared as a whole list, so without this the second box would
        // be seen as two messages.
        ClearMessages();
        ChannelPlanRecord slot;
        EXPECT_FALSE(ReadXmlPlanFile(c.path, slot, c.rootTag));
        EXPECT_EQ(slot, ChannelPlanRecord{});
        if (c.box) {
            EXPECT_EQ(Messages(), std::vector<std::wstring>{TextNo(281)});
            // The latest box is taken, since earlier rows have shown boxes of their own.
            EXPECT_EQ(home.Ui().Boxes().back().caption, TextNo(101));
            EXPECT_EQ(home.Ui().Boxes().back().flags & ax::ui::MB_ICONMASK,
                      unsigned(ax::ui::MB_ICONINFORMATION));
            EXPECT_EQ(LogLines().back(), c.log);
        } else {
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST(XmlPlanReader, ASecondChannelListContinuesTheFirst) {
    TempHome home;
    auto path = home.Root() / "two.xml";
    // Neither channel gives a bandwidth, and both vision carriers come out 2.75 below the centre,
    // as for 8 MHz.
    WriteText(path,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CHANNEL-SET name=\"Two\" band=\"TERRESTRIAL\">"
              "<CHANNELS><CHANNEL name=\"A\" frequency=\"474\"><SIGNAL><DVB-C><SYMBOLRATE value=\"6900\"/>"
              "</DVB-C></SIGNAL></CHANNEL></CHANNELS><CHANNELS><CHANNEL name=\"B\" frequency=\"482\"><SIGNAL>"
              "<DVB-C><SYMBOLRATE value=\"6875\"/></DVB-C></SIGNAL></CHANNEL></CHANNELS></CHANNEL-SET>");
    ChannelPlanRecord plan;
    ASSERT_TRUE(ReadXmlPlanFile(ax::FromPath(path), plan, kRoot));
    EXPECT_EQ(plan.ChannelNameList, (TextList{L"A", L"B"}));
    EXPECT_EQ(plan.SymbolRateList, (TextList{L"6900 SYMB.RATE", L"6875 SYMB.RATE"}));
    EXPECT_EQ(plan.FrequencyList, (TextList{L"471.250000", L"479.250000"}));
    // The count covers both lists together, not just the last one.
    EXPECT_EQ(plan.ChannelCount, 2);
}

TEST(XmlPlanReader, TruncatedFileShowsTheParseErrorAndKeepsWhatWasRead) {
    TempHome home;
    ChannelPlanRecord plan;
    // The result is kept and asserted after the message check, so a failure first shows whether
    // the parse error was reported.
    bool read = ReadXmlPlanFile(FixtureW("truncated.xml"), plan, kRoot);
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find(L"XML Parsing error"), std::wstring::npos);
    // A parse error alone does not refuse the file: the user is told, and the one channel read is
    // kept.
    ASSERT_TRUE(read);
    EXPECT_EQ(plan.Channels(), 1);
    EXPECT_EQ(plan.ChannelNameList[0], L"E21");
}

} // namespace
} // namespace plans
