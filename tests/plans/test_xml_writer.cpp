/*
 * Builds plans in memory, writes them as XML and checks the outcome from several sides: xmllint
 * validates the file against the band's schema, the XML reader must give back an equal record, and
 * the bytes or the node tree are inspected directly. BuildXmlPlan yields the tree alone, while
 * WriteXmlPlan also puts it on disk; both take the schema, plan name and root tag through
 * XmlPlanWriteContext. The value conversions are also called on their own, to show that input
 * outside the accepted set is replaced by a default. The last test covers writes that fail.
 */
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanValues.h"
#include "plans/XmlPlanWriter.h"
#include "PlanTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

// xmllint's verdict on a written file against one of our schemas.
bool ValidatesAgainst(const std::filesystem::path& file, const std::string& band, std::string* report) {
    // Error output is merged into standard output because xmllint reports violations there, and
    // popen only captures the latter.
    std::string command =
        "xmllint --noout --schema '" + ax::WideToAnsi(Schema(band)) + "' '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    // Reads to the end before closing, so xmllint is not cut off in mid-output and the report is
    // complete.
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        *report += buffer;
    // The exit status is 0 only for a valid file. If xmllint cannot be started, the shell's own
    // status is not 0, so the check fails rather than passes.
    return pipe && pclose(pipe) == 0;
}

// A terrestrial plan as the XML reader gives it back: every value in its file form.
ChannelPlanRecord TerPlan() {
    ChannelPlanRecord plan;
    plan.Band = L"TER";
    plan.PlanName = L"TerPlan";
    plan.SourceFormat = L"XML";
    plan.Protection = L"PROT";
    plan.DefaultLnb = L"13V LNB";
    plan.DefaultAnalogStd = L"PAL BG";
    plan.DefaultSignalType = L"DVB-T/H";
    // The file holds one frequency for a terrestrial channel and the reader derives the vision
    // carrier from it. Each pair given here must therefore fit the channel's bandwidth, or the
    // record read back will differ: with 7 MHz, 500 - (3.5 - 1.25) = 497.75. Channels without a
    // bandwidth use the 8 MHz offset of 2.75.
    auto add = [&](const wchar_t* name, const wchar_t* vision, const wchar_t* centre, const wchar_t* type) {
        int k = AddChannel(plan, name, vision, centre);
        plan.SignalTypeList[k] = type;
        return k;
    };
    int k = add(L"E21", L"471.250000", L"474.000000", L"DVB-T/H");
    plan.LnbList[k] = L"18V LNB";
    plan.BandwidthList[k] = L"8.00 MHz BW";
    plan.SpInvList[k] = L"SP.INV.ON";
    plan.CarriersList[k] = L"8K CARRIERS";
    plan.GuardList[k] = L"1/32 GUARD";
    k = add(L"T2", L"497.750000", L"500.000000", L"DVB-T2");
    plan.BandwidthList[k] = L"7.00 MHz BW";
    plan.CodeRateList[k] = L"2/3 CODE RATE";
    // With several PLP groups each one ends in &, while the DSLICE text below has & only between
    // its groups. The reader rebuilds exactly these forms, so the comparison depends on them.
    plan.PlpList[k] = L"NONE:0,1&BASE:2&";
    k = add(L"C", L"303.250000", L"306.000000", L"DVB-C");
    plan.SymbolRateList[k] = L"6900 SYMB.RATE";
    plan.ConstellationList[k] = L"64 QAM CONSTEL";
    plan.SpInvList[k] = L"SP.INV.OFF";
    plan.BandwidthList[k] = L"8.00 MHz BW";
    k = add(L"C2", L"599.250000", L"602.000000", L"DVB-C2");
    plan.DsliceList[k] = L"1:1,2&2:3";
    k = add(L"ISDB", L"518.250000", L"520.000000", L"ISDB-T");
    plan.BandwidthList[k] = L"6.00 MHz BW";
    plan.CarriersList[k] = L"4K CARRIERS";
    plan.LayerList[k] = L"A,B";
    k = add(L"ANALOG", L"477.500000", L"479.750000", L"ANALOG");
    plan.BandwidthList[k] = L"7.00 MHz BW";
    plan.AnalogStdList[k] = L"SECAM L";
    // 99.65 has no exact 32-bit float; this is the text the reader produces for it.
    k = add(L"RADIO", L"99.650002", L"98.500000", L"FM");
    plan.BandwidthList[k] = L"200.00 kHz BW";
    for (const wchar_t* type : {L"ATSC(8-VSB)", L"ITU J.83B", L"DTMB", L"DAB", L"OTHER"}) {
        k = add(type, L"471.250000", L"474.000000", type);
        // DTMB and DAB must come back with an empty inversion, the other three with theirs intact.
        plan.SpInvList[k] =
            std::wstring(type) == L"DTMB" || std::wstring(type) == L"DAB" ? L"" : L"SP.INV.ON";
    }
    // The reader reports the number of channels it has read, so the count is taken from the lists.
    plan.ChannelCount = plan.Channels();
    return plan;
}

// A satellite plan in the form the reader gives back. Its default analogue standard stays empty,
// because the satellite header has no TV element to carry one. The centre of each channel lies
// 2.75 above its vision frequency.
ChannelPlanRecord SatPlan() {
    ChannelPlanRecord plan;
    plan.Band = L"SAT";
    plan.PlanName = L"SatPlan";
    plan.SourceFormat = L"XML";
    plan.Protection = L"PROT";
    plan.DefaultLnb = L"13V LNB";
    plan.DefaultSignalType = L"DVB-S2";
    plan.LocOscBand = L"BAND_KUKA";
    plan.LocOscLow = L"9750";
    plan.LocOscHigh = L"10600";
    int k = AddChannel(plan, L"ONE", L"11362.000000", L"11364.750000");
    plan.SignalTypeList[k] = L"DVB-S2";
    plan.LnbList[k] = L"18V+22kHz LNB";
    plan.SatBandList[k] = L"HIGH";
    plan.PolarizationList[k] = L"HORIZONTAL";
    plan.SymbolRateList[k] = L"22000 SYMB.RATE";
    plan.CodeRateList[k] = L"9/10 CODE RATE";
    plan.SpInvList[k] = L"SP.INV.OFF";
    plan.ConstellationList[k] = L"8PSK CONSTEL";
    plan.IsiList[k] = L"1,2,5";
    k = AddChannel(plan, L"DSS", L"12224.000000", L"12226.750000");
    plan.SignalTypeList[k] = L"DSS";
    plan.SymbolRateList[k] = L"20000 SYMB.RATE";
    plan.ConstellationList[k] = L"QPSK CONSTEL";
    k = AddChannel(plan, L"TV", L"11000.000000", L"11002.750000");
    plan.SignalTypeList[k] = L"ANALOG";
    // The 27 MHz do not widen the spacing: it stays at 2.75, not 27 / 2 - 1.25 = 12.25.
    plan.BandwidthList[k] = L"27.00 MHz BW";
    k = AddChannel(plan, L"S", L"10744.000000", L"10746.750000");
    plan.SignalTypeList[k] = L"DVB-S";
    plan.CodeRateList[k] = L"5/6 CODE RATE";
    plan.ChannelCount = plan.Channels();
    return plan;
}

TEST(XmlPlanWriter, WrittenPlansValidateAndReadBackEqual) {
    for (auto [band, plan] :
         {std::pair{std::string("TER"), TerPlan()}, std::pair{std::string("SAT"), SatPlan()}}) {
        SCOPED_TRACE(band);
        TempHome home;
        SchemaReader schema(Schema(band));
        XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
        auto path = home.Root() / (band + ".XML");
        ASSERT_TRUE(WriteXmlPlan(plan, ax::FromPath(path), context));
        std::string report;
        // A failed validation does not end the test, so the read-back below still shows whether
        // the content survived.
        EXPECT_TRUE(ValidatesAgainst(path, band, &report)) << report;

        ChannelPlanRecord back;
        ASSERT_TRUE(ReadXmlPlanFile(ax::FromPath(path), back, L"CHANNEL-SET"));
        EXPECT_EQ(back, plan);
        // Comparing list by list as well makes a failure print the contents of the list that
        // differs.
        for (auto list : ChannelPlanRecord::ChannelLists)
            EXPECT_EQ(back.*list, plan.*list);

        auto bytes = ReadBytes(path);
        std::string content(bytes.begin(), bytes.end());
        // The comparison stops at the opening quote of the date, which changes with the day of the
        // run.
        EXPECT_TRUE(content.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CHANNEL-SET name=\"" +
                                        ax::WideToAnsi(plan.PlanName) + "\" date=\""));
        EXPECT_EQ(content.find('\r'), std::string::npos);
        // Pins the layout: line feeds only, and one tab for each level below the root.
        EXPECT_NE(content.find("\n\t<HEADER>\n\t\t<LNB>"), std::string::npos);
    }
}

// Characters above the 7-bit range go out as their single low byte (under the utf-8 declaration the
// equipment's files carry) and come back unchanged.
TEST(XmlPlanWriter, NonAsciiNamesRoundTripAsSingleBytes) {
    TempHome home;
    SchemaReader schema(Schema("SAT"));
    ChannelPlanRecord plan = SatPlan();
    plan.ChannelNameList[0] = L"Cha\u00eene \u00e9t\u00e9";
    XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
    auto path = home.Root() / "latin.XML";
    ASSERT_TRUE(WriteXmlPlan(plan, ax::FromPath(path), context));
    auto bytes = ReadBytes(path);
    std::string content(bytes.begin(), bytes.end());
    // A hex escape takes in every hex digit that follows. These work because n and t are not hex
    // digits; a letter from a to f after one would become part of the byte.
    EXPECT_NE(content.find("name=\"Cha\xeene \xe9t\xe9\""), std::string::npos);
    ChannelPlanRecord back;
    ASSERT_TRUE(ReadXmlPlanFile(ax::FromPath(path), back, L"CHANNEL-SET"));
    EXPECT_EQ(back, plan);
}

TEST(XmlPlanWriter, ValuesAreReplacedNeverRefused) {
    SchemaReader schema(Schema("SAT"));
    ChannelPlanRecord sat;
    sat.Band = L"SAT";
    // 27151 is still accepted as a downlink, while a value just above it and one below the range
    // are both replaced by 12100.
    for (const wchar_t* f : {L"27151", L"27151.5", L"949"})
        AddChannel(sat, L"X", f, f);
    XmlPlanWriteContext satContext{schema, L"P", L"CHANNEL-SET"};
    XmlTreeNode root = BuildXmlPlan(sat, satContext);
    // Channel nodes follow the order of the lists, so the positions below match the order of
    // adding.
    XmlTreeNode channels = root.GetChildNodeByName(L"CHANNELS");
    EXPECT_STREQ(channels.GetChildNode(0).GetAttribute(L"downlink"), L"27151.00");
    EXPECT_STREQ(channels.GetChildNode(1).GetAttribute(L"downlink"), L"12100.00");
    EXPECT_STREQ(channels.GetChildNode(2).GetAttribute(L"downlink"), L"12100.00");

    SchemaReader terSchema(Schema("TER"));
    ChannelPlanRecord ter;
    ter.Band = L"TER";
    // 4.9 is below the accepted range and becomes 650. The vision frequency is empty in both
    // channels, which shows that the written frequency comes from the centre.
    AddChannel(ter, L"LOW", L"", L"4.9");
    int k = AddChannel(ter, L"OFFSET", L"", L"474");
    // The offset counts in Hz: 500000 is 0.5 MHz, so 474 is written as 474.50.
    ter.FreqOffsetList[k] = L"500000 FR OFFSET";
    XmlPlanWriteContext terContext{terSchema, L"P", L"CHANNEL-SET"};
    channels = BuildXmlPlan(ter, terContext).GetChildNodeByName(L"CHANNELS");
    EXPECT_STREQ(channels.GetChildNode(0).GetAttribute(L"frequency"), L"650.00");
    EXPECT_STREQ(channels.GetChildNode(1).GetAttribute(L"frequency"), L"474.50");

    // Every rate the channel configuration accepts (below 75000) is kept, in either band.
    EXPECT_EQ(SymbolRateToXml(L"27500 SYMB.RATE"), L"27500");
    EXPECT_EQ(SymbolRateToXml(L"800"), L"800");
    EXPECT_EQ(SymbolRateToXml(L"74999 SYMB.RATE"), L"74999");
    // The limit itself is already outside, and so is a negative rate; both become 1000.
    EXPECT_EQ(SymbolRateToXml(L"75000 SYMB.RATE"), L"1000");
    EXPECT_EQ(SymbolRateToXml(L"-5 SYMB.RATE"), L"1000");
    EXPECT_EQ(CodeRateToXml(L"11/12 CODE RATE"), L"1/2");
    EXPECT_EQ(CodeRateToXml(L"9/10 CODE RATE"), L"9/10");
    EXPECT_EQ(SatConstellationToXml(L"16APSK CONSTEL"), L"16APSK");
    EXPECT_EQ(SatConstellationToXml(L"64 QAM CONSTEL"), L"64QAM");
    EXPECT_EQ(SatConstellationToXml(L"8PSK"), L"8PSK");
    EXPECT_EQ(SatConstellationToXml(L"11APSK CONSTEL"), L"QPSK");
    // The terrestrial conversion needs the CONSTEL suffix: without it 64 QAM is not recognised and
    // becomes 16QAM, while TerPlan's "64 QAM CONSTEL" survives. The satellite one above accepts
    // 8PSK without it.
    EXPECT_EQ(ConstellationToXml(L"64 QAM"), L"16QAM");
    EXPECT_EQ(CarriersToXml(L"1K"), L"2K");
    EXPECT_EQ(GuardToXml(L"1/16 GUARD"), L"1/16");
    // The terrestrial form of 13V is 12V. TerPlan's 13V default still reads back equal, so a
    // change here has to be matched in the reader.
    EXPECT_EQ(LnbTextToXml(L"13V LNB", L"TER"), L"12V");
    EXPECT_EQ(LnbTextToXml(L"13V LNB", L"SAT"), L"13V");
    EXPECT_EQ(LnbTextToXml(L"18V+22kHz LNB", L"TER"), L"18V+22kHz");
    EXPECT_EQ(SpectralInversionToXml(L"SP.INV.ON"), L"ON");
    // BandwidthToXml looks up the signal type by channel index, so each row supplies the type for
    // one check below and the order must match.
    ChannelPlanRecord types;
    for (const wchar_t* type :
         {L"DVB-C", L"DVB-C", L"DVB-S", L"OTHER", L"ANALOG", L"ANALOG", L"ANALOG", L"ANALOG"}) {
        int i = AddChannel(types, L"X", L"", L"");
        types.SignalTypeList[i] = type;
    }
    EXPECT_EQ(BandwidthToXml(types, 0, L"8.00 MHz BW", L"TER"), L"8.00");
    // 10 is not accepted for DVB-C and falls back to 8.
    EXPECT_EQ(BandwidthToXml(types, 1, L"10", L"TER"), L"8");
    EXPECT_EQ(BandwidthToXml(types, 2, L"8", L"SAT"), L"8");
    EXPECT_EQ(BandwidthToXml(types, 3, L"200 kHz BW", L"SAT"), L"200.00");
    EXPECT_EQ(BandwidthToXml(types, 4, L"27", L"SAT"), L"27.00");
    // The same 27 that satellite analogue keeps is replaced in the terrestrial band.
    EXPECT_EQ(BandwidthToXml(types, 5, L"27", L"TER"), L"8");
    EXPECT_EQ(BandwidthToXml(types, 6, L"80.00 MHz BW", L"SAT"), L"80.00");
    // Satellite analogue accepts up to 80 inclusive; anything just above falls back to 8.
    EXPECT_EQ(BandwidthToXml(types, 7, L"80.5 MHz BW", L"SAT"), L"8");
    EXPECT_EQ(GetTodayText(1).size(), 10u);
}

TEST(XmlPlanWriter, CanPlanWithoutSignalTypeGetsTheAnalogueFallback) {
    TempHome home;
    SchemaReader schema(Schema("TER"));
    ChannelPlanRecord plan;
    plan.Band = L"TER";
    plan.SourceFormat = L"CAN";
    plan.DefaultAnalogStd = L"PAL BG";
    // (57.5 - 55.25 + 1.25) x 2 = 7, and for the next channel (474 - 471.25 + 1.25) x 2 = 8.
    // Neither a signal type nor a bandwidth is set, so the carriers are the only source.
    AddChannel(plan, L"A", L"55.25", L"57.5");    // 7 MHz from the carriers
    AddChannel(plan, L"B", L"471.25", L"474.00"); // 8 MHz
    XmlPlanWriteContext context{schema, L"Can Plan", L"CHANNEL-SET"};
    auto path = home.Root() / "can.XML";
    ASSERT_TRUE(WriteXmlPlan(plan, ax::FromPath(path), context));
    std::string report;
    EXPECT_TRUE(ValidatesAgainst(path, "TER", &report)) << report;
    // ReadFile gives a node above the root element, so CHANNEL-SET is looked up as its child.
    // BuildXmlPlan, by contrast, returns the root element itself.
    XmlTreeNode top = XmlTreeNode::ReadFile(ax::FromPath(path), nullptr, nullptr);
    XmlTreeNode channels = top.GetChildNodeByName(L"CHANNEL-SET").GetChildNodeByName(L"CHANNELS");
    auto bandwidth = [&](int i) {
        return channels.GetChildNode(i)
            .GetChildNodeByName(L"SIGNAL")
            .GetChildNodeByName(L"ANALOGTER")
            .GetChildNodeByName(L"BANDWIDTH");
    };
    EXPECT_STREQ(bandwidth(0).GetAttribute(L"value"), L"7");
    EXPECT_STREQ(bandwidth(1).GetAttribute(L"value"), L"8");
    EXPECT_STREQ(bandwidth(1).GetAttribute(L"units"), L"MHz");
    XmlTreeNode tv =
        top.GetChildNodeByName(L"CHANNEL-SET").GetChildNodeByName(L"HEADER").GetChildNodeByName(L"TV");
    // The single text "PAL BG" is split at its blank over two attributes.
    EXPECT_STREQ(tv.GetAttribute(L"system"), L"PAL");
    EXPECT_STREQ(tv.GetAttribute(L"standard"), L"BG");
}

TEST(XmlPlanWriter, OtherRootTagWritesOnlyFixedRootAttributes) {
    SchemaReader schema(Schema("SAT"));
    ChannelPlanRecord plan;
    plan.Band = L"SAT";
    // Name, date and the other open attributes are written for the CHANNEL-SET root; with another
    // tag only band remains, whose value the schema fixes.
    XmlPlanWriteContext context{schema, L"P", L"PLAN-SET"};
    XmlTreeNode root = BuildXmlPlan(plan, context);
    ASSERT_EQ(root.AttributeCount(), 1);
    EXPECT_STREQ(root.GetAttributeName(0), L"band");
    EXPECT_STREQ(root.GetAttributeValue(0), L"SATELLITE");
    EXPECT_TRUE(root.GetChildNodeByName(L"CHANNELS").IsEmpty()); // a plan without channels
}

TEST(XmlPlanWriter, FailedWriteIsReportedAndKeepsTheOldFile) {
    TempHome home;
    SchemaReader schema(Schema("SAT"));
    ChannelPlanRecord plan = SatPlan();
    XmlPlanWriteContext context{schema, L"P", L"CHANNEL-SET"};
    // The folder does not exist, so no file can be created at this path.
    EXPECT_FALSE(WriteXmlPlan(plan, ax::FromPath(home.Root() / "missing" / "p.XML"), context));

    auto readOnly = home.Root() / "ro";
    std::filesystem::create_directory(readOnly);
    WriteText(readOnly / "p.XML", "old");
    // Without write permission on the folder no file can be created, renamed or replaced in it,
    // though p.XML itself could still be written in place. The write therefore fails only as long
    // as the writer does not write straight into the existing file, which is also what keeps the
    // old content whole.
    std::filesystem::permissions(readOnly,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root passes permission checks, so the write would succeed there.
    if (access(readOnly.c_str(), W_OK) != 0) { // not when the tests run as root
        EXPECT_FALSE(WriteXmlPlan(plan, ax::FromPath(readOnly / "p.XML"), context));
        EXPECT_EQ(ReadBytes(readOnly / "p.XML"), (std::vector<unsigned char>{'o', 'l', 'd'}));
    }
    // Removing p.XML needs write permission on its folder, so this is given back before the
    // temporary home goes away.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

} // namespace
} // namespace plans
