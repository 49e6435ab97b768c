/*
 * Builds channel plans in memory, passes them through the CAN encoder, decoder, reader and writer,
 * and compares the resulting bytes, records, message boxes and log lines with what is expected.
 * Pure conversions go through Encode and DecodeCanPlan, while tests of ReadCanPlan and
 * WriteCanPlan also cover files, the Modified flag and refusals. A TempHome must exist before
 * equipment is set or messages and log lines are read, because these go through globals it sets
 * up. Plain saving and send mode follow different rules: send mode checks the plan against the
 * detected equipment and writes to a fixed path.
 */
#include "plans/CanFormat.h"
#include "PlanTestSupport.h"
#include "platform/Text.h"

#include <functional>
#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

// The encoding of this record must equal ter_golden.CAN byte for byte, and
// ReadsValuesByTheirLayout expects the same channels from that file. A value changed here
// therefore needs the fixture and those expectations changed with it. Some values are set on
// purpose although the channel's signal type does not carry them, to show that the encoder leaves
// them out.
ChannelPlanRecord TerGoldenRecord() {
    ChannelPlanRecord plan;
    plan.Band = L"TER";
    plan.DefaultSignalType = L"DVB-T/H";
    plan.DefaultAnalogStd = L"PAL BG";
    plan.DefaultLnb = L"13V LNB";
    plan.DefaultBandwidth = L"8.00 MHz BW";
    // The name has 11 characters but the file keeps eight, and they are the last eight:
    // "CHANNEL-ONE" reads back as "NNEL-ONE".
    int k = AddChannel(plan, L"CHANNEL-ONE", L"471.250000", L"474.000000");
    plan.SignalTypeList[k] = L"DVB-T/H";
    plan.AnalogStdList[k] = L"PAL BG";
    plan.LnbList[k] = L"13V LNB";
    plan.SpInvList[k] = L"SP.INV.ON";
    plan.CarriersList[k] = L"8K CARRIERS";
    plan.GuardList[k] = L"1/4 GUARD";
    plan.BandwidthList[k] = L"8.00 MHz BW";
    plan.FreqOffsetList[k] = L"-1 FR OFFSET";
    plan.CodeRateList[k] = L"1/2 CODE RATE"; // DVB-T/H carries no code rate
    k = AddChannel(plan, L"E5", L"306.000000", L"306.000000");
    plan.SignalTypeList[k] = L"DVB-C";
    plan.SpInvList[k] = L"SP.INV.OFF";
    // The short form is accepted on writing; reading gives the full text "64 QAM CONSTEL".
    plan.ConstellationList[k] = L"64 QAM";
    plan.BandwidthList[k] = L"8.00 MHz BW";
    plan.SymbolRateList[k] = L"6900 SYMB.RATE";
    plan.GuardList[k] = L"1/8 GUARD"; // nor does DVB-C carry a guard
    k = AddChannel(plan, L"T2 MUX", L"497.25", L"500");
    plan.SignalTypeList[k] = L"DVB-T2";
    plan.LnbList[k] = L"18V+22kHz LNB";
    plan.SpInvList[k] = L"SP.INV.OFF";
    plan.CodeRateList[k] = L"3/5 CODE RATE";
    plan.BandwidthList[k] = L"7.00 MHz BW";
    // The accented letter checks that a character outside ASCII survives in the name field.
    k = AddChannel(plan, L"Kanal\u00e9", L"55.25", L"57.5");
    plan.SignalTypeList[k] = L"ANALOG";
    plan.AnalogStdList[k] = L"NTSC M";
    plan.BandwidthList[k] = L"7.00 MHz BW";
    return plan;
}

// A refused plan comes back as an empty vector, so callers can compare or decode the result
// without unwrapping an optional. The defaults encode as for a plain save, with no equipment
// involved.
std::vector<unsigned char> Encode(const ChannelPlanRecord& plan, bool send = false,
                                  const EquipmentRecord& equipment = {}) {
    auto image = EncodeCanPlan(plan, send, equipment);
    return image ? std::vector<unsigned char>(image->begin(), image->end()) : std::vector<unsigned char>{};
}

TEST(CanFormat, EncodesTheGoldenTerrestrialPlanByteForByte) {
    TempHome home;
    EXPECT_EQ(Encode(TerGoldenRecord()), ReadBytes(Fixture("ter_golden.CAN")));
}

TEST(CanFormat, GoldenFilesRoundTripThroughReadAndSave) {
    for (std::string name : {"ter_golden.CAN", "sat_golden.CAN", "empty_golden.CAN"}) {
        SCOPED_TRACE(name);
        TempHome home;
        auto table = std::make_unique<ChannelPlanTable>();
        ASSERT_TRUE(ReadCanPlan(Fixture(name), (*table)[0]));
        // The copy keeps the fixture's file name because the reader takes PlanName from it; under
        // another name the two records compared below would differ.
        auto copy = home.Root() / name;
        (*table)[0].Modified = 1;
        // Modified was set to 1 just before, so the 0 expected next shows that a successful save
        // clears the flag.
        ASSERT_TRUE(WriteCanPlan((*table)[0], false, copy));
        EXPECT_EQ((*table)[0].Modified, 0);
        EXPECT_EQ(ReadBytes(copy), ReadBytes(Fixture(name)));
        ASSERT_TRUE(ReadCanPlan(copy, (*table)[1]));
        EXPECT_EQ((*table)[1], (*table)[0]);
        EXPECT_EQ(LogLines().back(), L"Successfully saved the selected Plan : " + copy.wstring());
    }
}

TEST(CanFormat, ReadsValuesByTheirLayout) {
    TempHome home;
    ChannelPlanRecord plan;
    ASSERT_TRUE(ReadCanPlan(Fixture("ter_golden.CAN"), plan));
    EXPECT_EQ(plan.PlanName, L"ter_golden");
    EXPECT_EQ(plan.Protection, L"PROT");
    EXPECT_EQ(plan.SourceFormat, L"CAN");
    EXPECT_EQ(plan.Band, L"TER");
    // ChannelCount is the number announced in the header, while Channels() counts the entries
    // actually read. They agree here, but differ in CodesOutsideTheFormatReadAsNotSet.
    EXPECT_EQ(plan.ChannelCount, 4);
    EXPECT_EQ(plan.DefaultAnalogStd, L"PAL BG");
    EXPECT_EQ(plan.DefaultBandwidth, L"8.00 MHz BW");
    ASSERT_EQ(plan.Channels(), 4);
    EXPECT_EQ(plan.ChannelNameList, (TextList{L"NNEL-ONE", L"E5", L"T2 MUX", L"Kanal\u00e9"}));
    EXPECT_EQ(plan.FrequencyList[0], L"471.250000");
    EXPECT_EQ(plan.CentreFrequencyList[0], L"474.000000");
    // An offset of -1 is FF FF FF FF right before the FF FF that closes the groups.
    EXPECT_EQ(plan.FreqOffsetList[0], L"-1 FR OFFSET");
    EXPECT_EQ(plan.BandwidthList[0], L"8.00 MHz BW");
    EXPECT_EQ(plan.SignalTypeList[1], L"DVB-C");
    EXPECT_EQ(plan.ConstellationList[1], L"64 QAM CONSTEL");
    EXPECT_EQ(plan.SymbolRateList[1], L"6900 SYMB.RATE");
    EXPECT_EQ(plan.LnbList[2], L"18V+22kHz LNB");
    EXPECT_EQ(plan.CodeRateList[2], L"3/5 CODE RATE");
    EXPECT_EQ(plan.AnalogStdList[3], L"NTSC M");
    // The per-channel lists are parallel: values not set for a channel still take up an empty
    // entry, so one index fits every list.
    for (auto list : ChannelPlanRecord::ChannelLists)
        EXPECT_EQ((plan.*list).size(), 4u);
}

// Header: 1 channel announced as 5, band 9 (neither SAT nor TER), no defaults.
std::vector<unsigned char> OddEntryFile(std::vector<unsigned char> groups) {
    // The count is stored low byte first, so 5, 0 means five channels, and the third byte is the
    // band.
    std::vector<unsigned char> bytes = {5, 0, 9, 0xFF, 0xFF, 0, 0, 0};
    // The name fills eight bytes, padded with spaces that are dropped on reading. The numbers are
    // in kilohertz, low byte first: 10 27 00 00 is 0x2710, or 10000, which reads as "10.000000"
    // MHz.
    std::vector<unsigned char> entry = {'A',  'B',  ' ', ' ', ' ',  ' ',  ' ', ' ',
                                        0x10, 0x27, 0,   0,   0x10, 0x27, 0,   0};
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    bytes.insert(bytes.end(), groups.begin(), groups.end());
    // The closing groups have the same five-byte length as the value groups: an id with four value
    // bytes.
    for (int i = 0; i < 2; ++i)
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0, 0, 0});
    return bytes;
}

// Unknown codes must not fail the read: the value stays empty and decoding goes on with the next
// group. The two groups with id 1 show this, as the unusable system 7 is followed by a valid PAL
// code, which gives "PAL ". No TempHome is needed, since the bytes are decoded directly.
TEST(CanFormat, CodesOutsideTheFormatReadAsNotSet) {
    auto plan = DecodeCanPlan(OddEntryFile({2,  8, 0, 0, 0,   // signal type code 8 is unused
                                            7,  9, 0, 0, 0,   // constellation 9
                                            1,  7, 1, 0, 0,   // system 7, letters BG
                                            1,  1, 0, 0, 0,   // "PAL " with no letters
                                            3,  9, 0, 0, 0,   // LNB code 9
                                            12, 1, 2, 3, 4}), // unknown group id
                              L"C:\\Plans\\My Plan.CAN");
    ASSERT_TRUE(plan);
    // The plan name is the file name without folder, extension and spaces.
    EXPECT_EQ(plan->PlanName, L"MyPlan");
    EXPECT_EQ(plan->ChannelCount, 5);
    EXPECT_EQ(plan->Channels(), 1);
    EXPECT_EQ(plan->Band, L"");
    EXPECT_EQ(plan->ChannelNameList[0], L"AB");
    EXPECT_EQ(plan->FrequencyList[0], L"10.000000");
    EXPECT_EQ(plan->SignalTypeList[0], L"");
    EXPECT_EQ(plan->ConstellationList[0], L"");
    EXPECT_EQ(plan->AnalogStdList[0], L"PAL ");
    EXPECT_EQ(plan->LnbList[0], L"");
}

TEST(CanFormat, DamagedFileLeavesTheSlotEmpty) {
    TempHome home;
    auto golden = ReadBytes(Fixture("ter_golden.CAN"));
    ChannelPlanRecord whole;
    ASSERT_TRUE(ReadCanPlan(Fixture("ter_golden.CAN"), whole));
    // Every cut either reads a prefix of the channels or fails and leaves nothing behind.
    for (size_t length = 0; length < golden.size(); ++length) {
        SCOPED_TRACE(length);
        auto path = home.Root() / "cut.CAN";
        WriteBytes(path, std::vector<unsigned char>(golden.begin(), golden.begin() + length));
        ChannelPlanRecord slot;
        if (ReadCanPlan(path, slot)) {
            // This has to be an assertion that stops the test: the three-iterator std::equal below
            // does not know where the whole plan's lists end and would read past them if the slot
            // held more channels.
            ASSERT_LE(slot.Channels(), whole.Channels());
            for (auto list : ChannelPlanRecord::ChannelLists)
                EXPECT_TRUE(std::equal((slot.*list).begin(), (slot.*list).end(), (whole.*list).begin()));
        } else {
            // Comparing with a default record also covers the name, band and defaults, so a failed
            // read may not leave even the header values behind.
            EXPECT_EQ(slot, ChannelPlanRecord{});
        }
    }
    // Cut inside the last channel's groups: the read fails as a whole.
    auto path = home.Root() / "short.CAN";
    WriteBytes(path, std::vector<unsigned char>(golden.begin(), golden.end() - 12));
    ChannelPlanRecord slot;
    EXPECT_FALSE(ReadCanPlan(path, slot));
    EXPECT_EQ(slot, ChannelPlanRecord{});
    // The log line names just the file, without its folder, so the expected text does not depend
    // on the temporary path.
    EXPECT_FALSE(ReadCanPlan(home.Root() / "missing.CAN", slot));
    EXPECT_EQ(LogLines().back(), L"No such file or directory : missing.CAN");
}

// Bandwidths are read back with two decimals whatever their spelling: "9 MHz BW" gives "9.00 MHz
// BW", and a bare "7" gives "7.00 MHz BW". The rows for ATSC(8-VSB) and ITU J.83B expect none, as
// those types do not carry one. The "dvb-c" row shows that the type is matched without regard to
// case.
TEST(CanFormat, WriterKeepsEveryBandwidthInKilohertzAndSkipsKindsTheTypeLacks) {
    TempHome home;
    struct Case {
        std::wstring band, type, bandwidth, expected;
    } cases[] = {
        {L"TER", L"DVB-T/H", L"0.50 MHz BW", L"0.50 MHz BW"},
        {L"TER", L"DVB-T/H", L"9 MHz BW", L"9.00 MHz BW"},
        {L"TER", L"DVB-T2", L"1.70 MHz BW", L"1.70 MHz BW"},
        {L"SAT", L"ANALOG", L"36.00 MHz BW", L"36.00 MHz BW"},
        {L"SAT", L"DVB-S", L"81 MHz BW", L"81.00 MHz BW"},
        {L"SAT", L"DVB-S2", L"0.5", L"0.50 MHz BW"},
        {L"TER", L"DVB-C", L"8.28 MHz BW", L"8.28 MHz BW"},
        {L"TER", L"DVB-C", L"1.15 MHz BW", L"1.15 MHz BW"},
        {L"TER", L"ATSC(8-VSB)", L"6 MHz BW", L""},
        {L"TER", L"ITU J.83B", L"6 MHz BW", L""},
        {L"TER", L"dvb-c", L"7", L"7.00 MHz BW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type.begin(), c.type.end()));
        ChannelPlanRecord plan;
        plan.Band = c.band;
        int k = AddChannel(plan, L"X", L"474", L"474");
        plan.SignalTypeList[k] = c.type;
        plan.BandwidthList[k] = c.bandwidth;
        // Symbol rate and carriers are set for every row, whatever its type, so that the checks
        // below also prove they are dropped where the type has no place for them.
        plan.SymbolRateList[k] = L"27500 SYMB.RATE";
        plan.CarriersList[k] = L"8K CARRIERS";
        auto back = DecodeCanPlan(Encode(plan), L"x.CAN");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->BandwidthList[0], c.expected);
        // ITU J.83B keeps its symbol rate although it loses its bandwidth, so the two kinds cannot
        // share one rule.
        bool carriesSymbolRate = c.type == L"DVB-S" || c.type == L"DVB-S2" ||
                                 ax::EqualsNoCase(c.type, L"DVB-C") || c.type == L"ITU J.83B";
        EXPECT_EQ(back->SymbolRateList[0], carriesSymbolRate ? L"27500 SYMB.RATE" : L"");
        EXPECT_EQ(back->CarriersList[0], c.type == L"DVB-T/H" ? L"8K CARRIERS" : L"");
    }
}

// The save names such a type with the other values the file does not keep, in one question for the plan.
TEST(CanFormat, SaveWritesTypesTheFormatLacksWithoutTheirGroup) {
    TempHome home;
    ChannelPlanRecord plan;
    plan.Band = L"TER";
    int k = AddChannel(plan, L"C2", L"474", L"474");
    plan.SignalTypeList[k] = L"DVB-C2";
    plan.CodeRateList[k] = L"7/9 CODE RATE";
    // The encoder still succeeds and the channel stays, but its type reads back empty. Encoding
    // alone only logs the problem and shows no box.
    auto back = DecodeCanPlan(Encode(plan), L"x.CAN");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SignalTypeList[0], L"");
    EXPECT_EQ(Messages(), std::vector<std::wstring>{});
    EXPECT_EQ(LogLines().back(), L"DVB-C2 is not compatible with this equipment model");
}

TEST(CanFormat, SaveRefusesSatelliteFrequencyAboveRangeAndAbortedSaveWritesNothing) {
    TempHome home;
    ChannelPlanRecord plan;
    plan.Band = L"SAT";
    AddChannel(plan, L"HIGH", L"15000.5", L"15000.5");
    auto path = home.Root() / "high.CAN";
    // The limit applies to the frequency text as a number: 15000.5 is over it. The refusal happens
    // before the file is created, so no empty file remains.
    EXPECT_FALSE(WriteCanPlan(plan, false, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(LogLines().back(), L"Frequency is out of range : 15000.5");

    plan.FrequencyList[0] = L"15000";
    plan.Modified = 1;
    // In a plain save an empty path means the user cancelled. That returns true, so the result
    // alone does not say the plan was saved; Modified staying 1 does.
    EXPECT_TRUE(WriteCanPlan(plan, false, ""));
    EXPECT_EQ(LogLines().back(), L"User aborts save Plan");
    EXPECT_EQ(plan.Modified, 1);
    // The parent folder does not exist, so the file cannot be opened. A failed save must keep the
    // plan marked as changed.
    EXPECT_FALSE(WriteCanPlan(plan, false, home.Root() / "no folder" / "p.CAN"));
    EXPECT_EQ(plan.Modified, 1);
}

// The option bits are taken unsigned so that masks such as 1u << 30 can be combined freely, then
// stored in the record's signed fields. By default the family is empty and the model is -1, which
// keeps the family and model rules in the table below out of play.
EquipmentRecord Eq(std::uint32_t options, std::uint32_t extended = 0, std::wstring family = L"",
                   int model = -1) {
    EquipmentRecord record;
    record.Options = static_cast<std::int32_t>(options);
    record.OptionsExt = static_cast<std::int32_t>(extended);
    record.E_FamilyID = family;
    record.EquipmentId = model;
    return record;
}

// Send mode: the first value the instrument lacks stops the write with one message; nothing is written.
TEST(CanFormat, SendModeRefusalTable) {
    constexpr std::uint32_t kSat = 1u << 0, kTer = 1u << 1, kDvbS = 1u << 16, kDvbC = 1u << 17,
                            kDvbT = 1u << 18, kDvbS2 = 1u << 29, kDvbT2 = 1u << 30;
    // Each row takes a valid one-channel DVB-T/H plan, applies change to it and sends it to
    // equipment. Besides the empty text, message has one more special value: "-" means the plan is
    // refused but no box appears.
    struct Case {
        const char* what;
        EquipmentRecord equipment;
        std::function<void(ChannelPlanRecord&)> change;
        std::wstring message; // empty: accepted
    };
    // These helpers build the change functions. They capture by value because the functions run
    // later in the loop, when the helpers' own parameters are gone.
    auto type = [](std::wstring t) { return [t](ChannelPlanRecord& p) { p.SignalTypeList[0] = t; }; };
    auto both = [](std::function<void(ChannelPlanRecord&)> a, std::function<void(ChannelPlanRecord&)> b) {
        return [a, b](ChannelPlanRecord& p) { a(p), b(p); };
    };
    // The list is passed as a pointer to member, so one helper can set the first channel's entry
    // in whichever list a row names.
    auto set = [](TextList ChannelPlanRecord::*list, std::wstring v) {
        return [list, v](ChannelPlanRecord& p) { (p.*list)[0] = v; };
    };
    auto frequency = [](std::wstring f) { return [f](ChannelPlanRecord& p) { p.FrequencyList[0] = f; }; };
    using R = ChannelPlanRecord;
    // Expected texts are language numbers: TextNo(13) is "[13]", and the frequency refusal is
    // "[165]866". The frequency rows pin the limit for family 20 model 4: 865.999 passes and 866
    // is refused, while model 3 accepts 866. Rows with a family and model test rules that apply
    // even when the needed signal type bit is present. For ISDB-T the deciding bit is in the
    // extended options, where 4 is bit 2.
    Case cases[] = {
        {"DVB-T/H with its bit", Eq(kTer | kDvbT), type(L"DVB-T/H"), L""},
        {"DVB-C without its bit", Eq(kTer | kDvbT), type(L"DVB-C"), TextNo(13)},
        {"undetected equipment", Eq(0), type(L"DVB-T/H"), TextNo(45)},
        {"default type checked", Eq(kTer | kDvbT), [](R& p) { p.DefaultSignalType = L"DVB-C"; }, TextNo(13)},
        {"PAL BG on family 10 model 1", Eq(kTer, 0, L"10", 1),
         both(type(L"ANALOG"), set(&R::AnalogStdList, L"PAL BG")), TextNo(72)},
        {"NTSC M is never tested", Eq(kTer, 0, L"10", 1),
         both(type(L"ANALOG"), set(&R::AnalogStdList, L"NTSC M")), L""},
        {"SECAM L on family 20 model 2", Eq(kTer | kDvbT, 0, L"20", 2), set(&R::AnalogStdList, L"SECAM L"),
         TextNo(114)},
        {"858 MHz on family 20 model 4", Eq(kTer | kDvbT, 0, L"20", 4), frequency(L"858"), L""},
        {"866 MHz on family 20 model 4", Eq(kTer | kDvbT, 0, L"20", 4), frequency(L"866"),
         TextNo(165) + L"866"},
        {"865.999 MHz on family 20 model 4", Eq(kTer | kDvbT, 0, L"20", 4), frequency(L"865.999"), L""},
        {"866 MHz elsewhere", Eq(kTer | kDvbT, 0, L"20", 3), frequency(L"866"), L""},
        {"ISDB-T without extended bits", Eq(kTer), type(L"ISDB-T"), TextNo(540)},
        {"ISDB-T with extended bit 2", Eq(kTer, 4), type(L"ISDB-T"), L""},
        {"4K carriers on family 10 model 0", Eq(kTer | kDvbT, 0, L"10", 0),
         set(&R::CarriersList, L"4K CARRIERS"), TextNo(144)},
        {"9/10 on family 10 model 0", Eq(kTer | kDvbT2, 0, L"10", 0),
         both(type(L"DVB-T2"), set(&R::CodeRateList, L"9/10 CODE RATE")), TextNo(140)},
        {"short 8PSK on family 10 model 0", Eq(kSat | kDvbS2, 0, L"10", 0),
         both(type(L"DVB-S2"), set(&R::ConstellationList, L"8PSK")), TextNo(143)},
        {"DVB-S with its bit", Eq(kSat | kDvbS), type(L"DVB-S"), L""},
        {"type the format lacks", Eq(kTer | kDvbT), type(L"DTMB"),
         L"DTMB signal is not compatible with this equipment model"},
        {"code rate outside the format", Eq(kTer | kDvbT2),
         both(type(L"DVB-T2"), set(&R::CodeRateList, L"7/9")), L"-"},
        {"DVB-C with its bit", Eq(kTer | kDvbC), type(L"DVB-C"), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The home has to come before SetEquipment, which writes through the settings pointer the
        // home installs. A new one for each row also drops the previous row's equipment.
        TempHome home;
        SetEquipment(c.equipment);
        ChannelPlanRecord plan;
        // Rows without the satellite bit, including the undetected equipment with no bits at all,
        // get a terrestrial plan.
        plan.Band = c.equipment.Options & kSat ? L"SAT" : L"TER";
        AddChannel(plan, L"CH", L"474", L"474");
        plan.SignalTypeList[0] = L"DVB-T/H";
        c.change(plan);
        bool accepted = c.message.empty();
        // In send mode the empty path is not a cancel: the plan goes to CanSendFilePath(), which
        // must exist exactly when the plan was accepted.
        EXPECT_EQ(WriteCanPlan(plan, true, ""), accepted);
        EXPECT_EQ(std::filesystem::exists(CanSendFilePath()), accepted);
        if (c.message == L"-")
            EXPECT_TRUE(Messages().empty()); // refused without a message of its own
        else if (!accepted)
            EXPECT_EQ(Messages(), std::vector<std::wstring>{c.message});
        else
            EXPECT_TRUE(Messages().empty());

        // Saving the same plan to a file runs none of these tests; a type the format lacks is left to the
        // save's question.
        ClearMessages();
        // This must succeed for every row, including those just refused, as the equipment limits
        // bind only what is sent. The messages are cleared first because the refusal's box would
        // otherwise still be counted.
        EXPECT_TRUE(WriteCanPlan(plan, false, home.Root() / "saved.CAN"));
        EXPECT_TRUE(Messages().empty());
    }
}

// A missing band bit does not refuse the plan, unlike a missing signal type bit. The file is
// written with 0 in the band byte, the third of the header. The log shows the options in
// hexadecimal: 1u << 18 is 40000.
TEST(CanFormat, SendModeLeavesTheBandOutWhenTheInstrumentLacksIt) {
    TempHome home;
    SetEquipment(Eq(1u << 18)); // DVB-T/H but no terrestrial band bit
    ChannelPlanRecord plan;
    plan.Band = L"TER";
    AddChannel(plan, L"CH", L"474", L"474");
    plan.SignalTypeList[0] = L"DVB-T/H";
    ASSERT_TRUE(WriteCanPlan(plan, true, ""));
    auto bytes = ReadBytes(CanSendFilePath());
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(LogLines().front(), L"channel plan eqipment id before equipment compatibiltity checking:40000");
}

// The limit is 12 characters here and 8 for family 60. A name at the limit passes untouched; a
// longer one is cut from the end after a question, so the 13 characters of "THIRTEENCHARS" become
// "THIRTEENCHAR". The first argument selects the wording: "FileName" shows both names with .CAN,
// "PlanName" puts text 296 in front.
TEST(CanFormat, PlanNamesAreHeldToTheFamilyLimit) {
    TempHome home;
    std::wstring current = L"unchanged";
    EXPECT_EQ(CheckPlanNameLength(L"PlanName", L"TWELVECHARSX", current), L"TWELVECHARSX");
    EXPECT_EQ(current, L"unchanged");
    EXPECT_EQ(CheckPlanNameLength(L"FileName", L"THIRTEENCHARS", current), L"THIRTEENCHAR");
    EXPECT_EQ(Messages().back(),
              L"\"THIRTEENCHARS.CAN\" " + TextNo(593) + L" \"THIRTEENCHAR.CAN\". " + TextNo(592));
    EXPECT_EQ(LogLines().back(), L"Plan name too long(Max. is 12 characters");

    SetEquipment(Eq(0, 0, L"60"));
    // The answer has to be queued before the call, because the box is shown and answered inside
    // it.
    AnswerQuestions(false);
    // Declining returns the word "Abort" in place of a name, yet the third argument still receives
    // the shortened name. Callers must test for that word before using the result.
    EXPECT_EQ(CheckPlanNameLength(L"PlanName", L"NINECHARS", current), L"Abort");
    EXPECT_EQ(current, L"NINECHAR");
    EXPECT_EQ(Messages().back(),
              TextNo(296) + L" \"NINECHARS\" " + TextNo(593) + L" \"NINECHAR\". " + TextNo(592));
    auto box = home.Ui().Boxes().back();
    EXPECT_EQ(box.caption, TextNo(74));
    EXPECT_EQ(box.flags, unsigned(ax::ui::MB_YESNO | ax::ui::MB_ICONWARNING));
}

} // namespace
} // namespace plans
