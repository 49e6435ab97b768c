// The binary ".dl" reader, driven by files built from the layout.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTestEnv.h"
#include "datalogger/DlFileBuilder.h"

using namespace ax;
using namespace dltest;
using P = CDataLoggerParser;
using G = CDataLoggerParser::Grid;

namespace {

// Holds the parser under test and the folder its input files go to. The base constructor has
// finished before these members are initialised, so Temp() is already valid here.
struct BinaryFixture : DataLoggerTestEnv {
    std::unique_ptr<P> store = std::make_unique<P>();
    std::wstring folder = Temp();

    // Writes the bytes and hands back the reader's own verdict. The store is not renewed here: a
    // test that needs blank fields before a second read must replace it first.
    bool Read(const std::string& bytes, const std::wstring& name = L"run.dl") {
        WriteFile(name, bytes);
        return store->ReadBinaryDataLogger(folder, name);
    }
};

// Two channels; the first records every measurement number 0..16, the second LEVEL and STATUS.
DlFile TwoChannelFile() {
    DlFile file;
    file.header = "_ICTOM_";
    file.kind = 6;
    // The serial fills all 16 characters of its field, so no zero byte ends it and the day follows
    // directly.
    file.info = InfoBlock("SN1234567890ABCD", 14, 12, 2026, 9, 30);
    DlChannel a;
    a.name = "C 21";
    for (uint8_t n = 0; n <= 16; ++n)
        a.numbers.push_back(n);
    DlChannel b;
    b.name = "S1";
    b.numbers = {0, 8};
    file.channels = {a, b};
    DlPoint point;
    point.name = "Roof";
    point.unit = 1;
    // The values run channel by channel, in the order of each channel's numbers: 17 for the first
    // and 2 for the second, 19 in all. Adding or removing one shifts the meaning of every value
    // after it.
    point.values = {
        Tenths(452, 0x81),  // 0 LEVEL: only the top bits count -> ">"
        Tenths(-100, 0x81), // 1 VA: 0x81 is no marker
        Tenths(301),        // 2 CN
        Tenths(-2, 0x40),   // 3 POWER, under range
        Tenths(0, 0xC0),    // 4 MER, not measured
        {0, 23, 0xFA},      // 5 CBER: 2.3 E-6
        {0x80, 23, 6},      // 6 VBER: same exponent magnitude
        Tenths(-12),        // 7 OFFSET: whole kHz
        {1, 0, 0},          // 8 STATUS locked
        Tenths(55),         // 9 LM
        Tenths(600),        // 10 REFERENCE
        Tenths(120),        // 11 CN-REFERENCED
        {0, 10, 3},         // 12 SER
        {0, 99, 0xFF},      // 13 LBER
        Tenths(15),         // 14 ERROR
        Tenths(777),        // 15 skipped
        Tenths(888),        // 16 skipped
        Tenths(0, 0xC0),    // channel 2 LEVEL not measured: keeps its unit
        {2, 0, 0},          // channel 2 STATUS: neither 0 nor 1
    };
    // The second point differs from the first in name, level unit and the STATUS flag only, so a
    // difference in the results comes from one of these.
    DlPoint unlocked = point;
    unlocked.name = "Hall";
    unlocked.unit = 3;
    unlocked.values[8] = {0, 0, 0};
    file.points = {point, unlocked};
    return file;
}

} // namespace

// Reads one file that covers every measurement number and follows each value into the places it is
// kept: the plain text, the grid text with its unit, the status, the unit table and the unit
// flags. Mind the argument order: ValueText takes channel, measurement, point, while GridText and
// Status take point before channel.
TEST_F(BinaryFixture, DecodesEveryMeasurementIntoValueTextsGridsUnitsAndFlags) {
    ASSERT_TRUE(Read(TwoChannelFile().Bytes()));
    const P& s = *store;
    EXPECT_EQ(s.Source, 1);
    EXPECT_EQ(s.AttenuationTest, 1);
    EXPECT_EQ(s.Kind, 6);
    EXPECT_EQ(s.ChannelCount, 2);
    ASSERT_EQ(s.TestPointCount, 2);
    EXPECT_EQ(s.TestPoints[0].Name, L"Roof");
    EXPECT_EQ(s.TestPoints[1].Name, L"Hall");
    EXPECT_EQ(s.Channels[0].Name, L"C21"); // blanks removed

    struct Row {
        int id;
        G grid;
        const wchar_t* value;
        const wchar_t* gridText;
    };
    // The error rates carry a mantissa in tenths and an exponent byte whose sign does not matter:
    // 23 with 0xFA (-6) and 23 with 6 both read 2.3E-6. POWER at -2 tenths keeps its minus
    // although its whole part is 0.
    const Row rows[] = {
        {P::LEVEL, G::Level, L">45.2", L">45.2 dB\u00B5V"},
        {P::VA, G::Va, L"-10.0", L"-10.0 dB"},
        {P::CN, G::Cn, L"30.1", L"30.1 dB"},
        {P::POWER, G::Power, L"<-0.2", L"<-0.2 dB\u00B5V"},
        {P::MER, G::Mer, L"!!", L"!!"},
        {P::CBER, G::Cber, L"2.3E-6", L"2.3E-6"},
        {P::VBER, G::Vber, L">2.3E-6", L">2.3E-6"},
        {P::OFFSET, G::Offset, L"-12", L"-12 kHz"},
        {P::LM, G::Lm, L"5.5", L"5.5 dB"},
        {P::REFERENCE, G::Reference, L"60.0", L"60.0 dB\u00B5V"},
        {P::CN_REFERENCED, G::CnReferenced, L"12.0", L"12.0 dB"},
        {P::SER, G::Ser, L"1.0E-3", L"1.0E-3"},
        {P::LBER, G::Lber, L"9.9E-1", L"9.9E-1"},
        {P::ERROR, G::Error, L"1.5", L"1.5 dB"},
    };
    // The ids here are the program's, not the file's numbers: the value stored under file number 2
    // must turn up under P::CN.
    for (const auto& row : rows) {
        SCOPED_TRACE(P::GetMeasurementName(row.id));
        EXPECT_EQ(s.ValueText(0, row.id, 0), row.value);
        EXPECT_EQ(s.GridText(row.grid, 0, 0), row.gridText);
        EXPECT_EQ(s.Channels[0].Present[row.id], 1);
    }
    EXPECT_EQ(s.Channels[0].Present[P::FMDEVIATION], 0); // numbers 15 and 16 are skipped
    EXPECT_EQ(s.Channels[0].Present[P::FSM], 0);
    EXPECT_EQ(s.Status(0, 0), 1);
    EXPECT_EQ(s.ValueText(0, P::STATUS, 0), Text(563));
    EXPECT_EQ(s.Status(1, 0), 0);
    EXPECT_EQ(s.ValueText(0, P::STATUS, 1), Text(564));
    EXPECT_FALSE(Text(563).empty());
    // The level unit is the point's own.
    EXPECT_EQ(s.GridText(G::Reference, 1, 0), L"60.0 dBm");
    // File number 2 is CN and 3 is POWER: units sit at the file number.
    EXPECT_EQ(s.Units[0][2], L"dB");
    // Units are kept per channel and not per point, so Hall's unit 3 (dBm) replaces Roof's unit 1
    // (dBµV).
    EXPECT_EQ(s.Units[0][3], L"dBm"); // the last point's level unit
    EXPECT_EQ(s.Units[0][7], L"kHz");
    EXPECT_EQ(s.Units[0][5], L"");

    // The channel after the skipped numbers still lines up.
    EXPECT_EQ(s.ValueText(1, P::LEVEL, 0), L"!!");
    // LEVEL shows its unit even when not measured, unlike MER above, whose grid text is the bare
    // "!!".
    EXPECT_EQ(s.GridText(G::Level, 0, 1), L"!! dB\u00B5V");
    EXPECT_EQ(s.Status(0, 1), 2);
    EXPECT_EQ(s.ValueText(1, P::STATUS, 0), L"");

    EXPECT_EQ(s.NonDbUnitSeen, 1);
    EXPECT_EQ(s.DbuvSeen, 1);
    EXPECT_EQ(s.DbSeen, 1);
    EXPECT_EQ(s.DbmSeen, 1);
    // The sum is 0 only if neither flag is set. The kHz of OFFSET therefore does not raise
    // KhzSeen.
    EXPECT_EQ(s.DbmvSeen + s.KhzSeen, 0);
    EXPECT_TRUE(MessageBoxes().empty());

    EXPECT_EQ(s.SerialNumber, L"SN1234567890ABCD");
    EXPECT_EQ(s.Day, 14);
    EXPECT_EQ(s.Year, 2026);
    EXPECT_EQ(s.Hour, 9);
    EXPECT_EQ(s.Minute, 30);
    EXPECT_EQ(s.MonthName, L"December");
}

TEST_F(BinaryFixture, InformationLengthDecidesWhichFieldsAreRead) {
    struct Case {
        size_t length;
        const wchar_t* serial;
        int day, year, minute;
        const wchar_t* month;
    };
    // Offsets in the block: serial 0 to 15, day 16, month 17, year 18 and 19, hour 20, minute 21.
    // Length 18 ends before the year, and length 21 ends before the minute. The month byte is
    // present from length 18 on, yet of these cases only the 23-byte one gives a month name.
    const Case cases[] = {{0, L"", 0, 0, 0, L""},
                          {18, L"SERIAL", 5, 0, 0, L""},
                          {21, L"SERIAL", 5, 2025, 0, L""},
                          {23, L"SERIAL", 5, 2025, 59, L"March"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        DlFile file;
        file.info = c.length ? InfoBlock("SERIAL", 5, 3, 2025, 23, 59, c.length) : std::vector<uint8_t>{};
        DlChannel channel;
        channel.numbers = {1};
        file.channels = {channel};
        file.points = {DlPoint{"P", 1, {Tenths(7)}}};
        // A new store for each length, so a field left from the previous case cannot pass for one
        // that was read.
        store = std::make_unique<P>();
        ASSERT_TRUE(Read(file.Bytes()));
        EXPECT_EQ(store->SerialNumber, c.serial);
        EXPECT_EQ(store->Day, c.day);
        EXPECT_EQ(store->Year, c.year);
        EXPECT_EQ(store->Minute, c.minute);
        EXPECT_EQ(store->MonthName, c.month);
        EXPECT_EQ(store->ValueText(0, P::VA, 0),
                  L"0.7"); // the channel section follows the block in every case
    }
}

// The same store serves all three reads. The first sets the flag to 1, so the later zeros also
// show that a read clears it. A plan without channels is still accepted.
TEST_F(BinaryFixture, AttenuationHeaderMustMatchExactly) {
    for (auto [header, expected] : {std::pair{"_ICTOM_", 1}, {"_ICTOM", 0}, {"_ictom_", 0}}) {
        DlFile file;
        file.header = header;
        ASSERT_TRUE(Read(file.Bytes()));
        EXPECT_EQ(store->AttenuationTest, expected) << header;
        EXPECT_EQ(store->ChannelCount, 0);
    }
}

TEST_F(BinaryFixture, PlanParametersAndBandConversion) {
    DlFile file;
    // The bandwidth is little-endian in kHz: 0x40, 0x1F is 0x1F40 = 8000, shown as 8.00 MHz. The
    // last group begins with 0xFF but goes on with 0, so it is not the FF FF end mark. It adds no
    // text and must be stepped over whole.
    file.common = {{1, 1, 1, 0, 0}, {3, 2, 0, 0, 0}, {4, 0x40, 0x1F, 0, 0}, {0xFF, 0, 0, 0, 0}};
    DlChannel analog;
    analog.name = "E5";
    analog.frequency = 175250;
    analog.tune = 175250;
    analog.params = {{1, 1, 2, 0, 0}, {2, 3, 0, 0, 0}, {3, 2, 0, 0, 0}, {7, 2, 0, 0, 0}};
    DlChannel sat;
    sat.name = "TP1";
    sat.tune = 11000000;
    // Byte order differs by group. The symbol rate is little-endian: F0 49 02 is 150000, shown as
    // 150. The offset in group 10 is big-endian and signed: FF FE 00 00 is -131072. Groups 2 and 8
    // leave no text here.
    sat.params = {{2, 2, 0, 0, 0},        {3, 4, 1, 0, 0},  {5, 0xF0, 0x49, 0x02, 0}, {6, 1, 0, 0, 0},
                  {10, 0xFF, 0xFE, 0, 0}, {11, 2, 0, 0, 0}, {8, 9, 0, 0, 0}};
    sat.band = 2;
    sat.conversion = 9750000;
    DlChannel low = sat;
    low.band = 1;
    low.params.clear();
    DlChannel none = low;
    none.band = 0;
    file.channels = {analog, sat, low, none};
    ASSERT_TRUE(Read(file.Bytes()));
    const P& s = *store;
    EXPECT_EQ(s.CommonParams, L"[PAL BG][13V LNB][8.00 MHz BW]");
    // A channel repeats no common parameter.
    EXPECT_EQ(s.ChannelParams[0], L"[PAL BG][13V LNB][8.00 MHz BW][PAL DK][64-QAM CONSTEL.]");
    EXPECT_EQ(s.Channels[0].AnalogStandard, L"DK");
    EXPECT_FLOAT_EQ(s.Channels[0].SoundCarrier, 6.5f);
    EXPECT_EQ(s.Channels[0].StandardWord, L"Anologic");
    EXPECT_EQ(s.ChannelParams[1],
              L"[PAL BG][13V LNB][8.00 MHz BW][18V+22kHz LNB][150 SYMB.RATE][SP.INV.ON][-131072 OFFSET_FREQ]"
              L"[3/4 CODE RATE]");
    EXPECT_EQ(s.Channels[1].StandardWord, L"Qpsk");
    // One parameter text for each channel, including the two that have no groups of their own.
    EXPECT_EQ(s.ChannelParamCount, 4);

    // Band 2 takes the tune frequency from the conversion, 9750000 - 11000000 = -1250000, and
    // leaves Frequency alone. Band 1 subtracts the other way round and stores 1250000 in both
    // fields. Band 0 ignores the conversion although the file holds one.
    EXPECT_FLOAT_EQ(s.Channels[1].TuneFrequency, 9750000.f - 11000000.f);
    EXPECT_FLOAT_EQ(s.Channels[1].Frequency, 474000.f);
    EXPECT_FLOAT_EQ(s.Channels[2].TuneFrequency, 11000000.f - 9750000.f);
    EXPECT_FLOAT_EQ(s.Channels[2].Frequency, 11000000.f - 9750000.f);
    EXPECT_FLOAT_EQ(s.Channels[3].TuneFrequency, 11000000.f);
    EXPECT_EQ(s.Channels[2].Band, 1);
}

// The end mark FF FF counts only where a group would start, so the reader has to move in steps of
// five bytes. Taking the value bytes for the mark would end the list early and shift the name and
// frequency of channel B.
TEST_F(BinaryFixture, GroupValuesHoldingFfFfDoNotEndTheirChannel) {
    DlFile file;
    file.common = {{4, 0xFF, 0xFF, 0, 0}};
    DlChannel first;
    first.name = "A";
    first.params = {{10, 0xFF, 0xFF, 0xFF, 0xFF}, {6, 1, 0, 0, 0}}; // an offset of -1, then more
    DlChannel second;
    second.name = "B";
    second.frequency = 650000;
    file.channels = {first, second};
    ASSERT_TRUE(Read(file.Bytes()));
    const P& s = *store;
    // 0xFFFF is 65535 kHz. The text cuts off after two decimals and does not round up to 65.54.
    EXPECT_EQ(s.CommonParams, L"[65.53 MHz BW]");
    EXPECT_EQ(s.ChannelParams[0], L"[65.53 MHz BW][-1 OFFSET_FREQ][SP.INV.ON]");
    EXPECT_EQ(s.Channels[1].Name, L"B");
    EXPECT_FLOAT_EQ(s.Channels[1].Frequency, 650000.f);
    EXPECT_EQ(s.ChannelParamCount, 2);
}

TEST_F(BinaryFixture, PointCutShortIsDroppedAndEveryPrefixIsReadSafely) {
    DlFile file = TwoChannelFile();
    file.points.resize(1);
    file.points.push_back(file.points[0]);
    file.points[1].name = "Cellar";
    const std::string bytes = file.Bytes();
    // One byte short is enough to lose the whole last point: neither the count nor the list keeps
    // a partly read one.
    ASSERT_TRUE(Read(bytes.substr(0, bytes.size() - 1)));
    EXPECT_EQ(store->TestPointCount, 1);
    EXPECT_EQ(store->TestPoints.size(), 1u);

    // A file cut anywhere is either refused (cut before its test points) or read up to its last whole test
    // point, never past its end.
    DlFile layout = file;
    layout.points.clear();
    // With no points but a written count of 2, the layout's size is the offset where the first
    // point starts. Adding one point then gives that point's end, 63 bytes later: name length,
    // "Roof", unit and 19 values of 3 bytes.
    layout.pointCount = 2;
    const size_t pointsStart = layout.Bytes().size();
    layout.points = {file.points[0]};
    const size_t firstPointEnd = layout.Bytes().size();
    // The loop stops before the full length, so the second point is never whole and the count can
    // only be 0 or 1.
    for (size_t length = 0; length < bytes.size(); ++length) {
        store = std::make_unique<P>();
        bool read = Read(bytes.substr(0, length));
        EXPECT_EQ(read, length >= pointsStart) << length;
        if (read) {
            EXPECT_EQ(store->TestPointCount, length >= firstPointEnd ? 1 : 0) << length;
        }
    }
}

TEST_F(BinaryFixture, RefusesFilesThatAreNotDataLoggerFiles) {
    EXPECT_FALSE(store->ReadBinaryDataLogger(folder, L"missing.dl"));
    EXPECT_TRUE(MessageBoxes().empty()); // a file that cannot be opened says nothing
    EXPECT_FALSE(Read("<?xml version=\"1.0\"?><DATALOGGER/>", L"plan.xml"));
    // Boxes add up over the whole test, so exactly one here belongs to the second file.
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, L"plan.xml:" + Text(320));
    EXPECT_EQ(MessageBoxes()[0].caption, Text(99));
    EXPECT_EQ(MessageBoxes()[0].flags & ax::ui::MB_ICONMASK, unsigned(ax::ui::MB_ICONERROR));
}

TEST_F(BinaryFixture, ChannelsAndMeasurementsBeyondTheTablesAreReadPast) {
    DlFile file;
    DlChannel wide;
    // Index 15 is the last VA and index 16 the last LM among the 17 numbers kept. A repeated
    // number overwrites the earlier value, which gives 1.5 and 1.6.
    for (int n = 0; n < 20; ++n)
        wide.numbers.push_back(n % 2 ? 1 : 9); // VA and LM alternately
    DlChannel narrow;
    narrow.numbers = {1};
    for (int c = 0; c < 202; ++c)
        file.channels.push_back(c == 0 ? wide : narrow);
    DlPoint point;
    for (int v = 0; v < 20; ++v)
        point.values.push_back(Tenths(v));
    for (int c = 1; c < 202; ++c)
        point.values.push_back(Tenths(1000 + c));
    file.points = {point, point};
    file.points[1].name = "P2";
    // The checks look at the second point on purpose. It reads correctly only if all 221 values of
    // the first were consumed, including 3 surplus numbers and 2 surplus channels.
    ASSERT_TRUE(Read(file.Bytes()));
    EXPECT_EQ(store->ChannelCount, 200);
    EXPECT_EQ(store->TestPointCount, 2);
    EXPECT_EQ(store->ValueText(0, P::VA, 1), L"1.5"); // the last VA within the first 17 numbers (index 15)
    EXPECT_EQ(store->ValueText(0, P::LM, 1), L"1.6");
    EXPECT_EQ(store->ValueText(199, P::VA, 1), L"119.9");
    EXPECT_EQ(store->ValueText(200, P::VA, 1), L"");
}

TEST_F(BinaryFixture, RussianTakesTheEnglishStatusWordsAndTitles) {
    // The English words must be fetched before the switch, because Text() answers in the language
    // loaded last.
    const std::wstring locked = Text(563), unlocked = Text(564), level = Text(315);
    UseRussian();
    ASSERT_EQ(Text(563), L"R563");
    ASSERT_TRUE(Read(TwoChannelFile().Bytes()));
    EXPECT_EQ(store->ValueText(0, P::STATUS, 0), locked);
    EXPECT_EQ(store->ValueText(0, P::STATUS, 1), unlocked);
    EXPECT_EQ(P::GetMeasurementId(level), P::LEVEL);
    // Titles are matched in English too: the Russian title of LEVEL is unknown to the lookup.
    EXPECT_EQ(P::GetMeasurementId(L"R315"), -1);
}
