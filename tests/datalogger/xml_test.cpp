// The XML reader: channel sets, attenuation tests and stream grids read from fixture files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;
using G = CDataLoggerParser::Grid;

namespace {

// These tests read whole XML files through ReadXmlDataLogger and then look at what the store
// holds. A read picks one channel set by name; each test point that has the set takes the next
// row, and each new pair of channel name and frequency takes the next column. Measurements then
// land in a grid cell, in a value text and in flags kept per channel and per store. Larger or
// irregular files are built in the test itself, to reach the limits of points and channels and the
// cases of missing parts. XmlReadComplete tells a read that ran to its end from one that was
// broken off.
const std::wstring kFixtures = FixtureFolder();

struct XmlFixture : DataLoggerTestEnv {
    std::unique_ptr<P> store = std::make_unique<P>();

    // The details argument ends up in PointDetails.
    void ReadFixture(const wchar_t* file, const wchar_t* set, uint8_t details = 1) {
        store->ReadXmlDataLogger(kFixtures, file, set, L"", details);
    }
};

} // namespace

TEST_F(XmlFixture, ChannelSetFillsGridsValueTextsUnitsAndPoints) {
    ReadFixture(L"two_sets.xml", L"Roof TER");
    const P& s = *store;
    EXPECT_EQ(s.Source, 2);
    EXPECT_EQ(s.PointDetails, 1);
    EXPECT_EQ(s.XmlReadComplete, 1);
    EXPECT_EQ(s.HeaderText, L"Roof TER");
    EXPECT_EQ(s.Kind, 7); // the band is trimmed
    EXPECT_TRUE(MessageBoxes().empty());

    // "Lift" lacks the set: it is no test point of this set and takes no row.
    ASSERT_EQ(s.TestPointCount, 2);
    ASSERT_EQ(s.TestPoints.size(), 2u);
    EXPECT_EQ(s.TestPoints[0].Name, L"Roof");
    EXPECT_EQ(s.TestPoints[0].Date, L"14/12/2026");
    EXPECT_EQ(s.TestPoints[0].Time, L"09:30");
    EXPECT_EQ(s.TestPoints[0].Latitude, L"40.4168");
    EXPECT_EQ(s.TestPoints[0].Longitude, L"-3.7038");
    EXPECT_EQ(s.TestPoints[1].Name, L"Flat 3B");
    EXPECT_EQ(s.TestPoints[1].Latitude, L"n/a"); // GPS not locked
    EXPECT_EQ(s.TestPoints[1].Time, L"11:45");

    // A channel met again reuses its column; the same name on another frequency makes a new one.
    ASSERT_EQ(s.ChannelCount, 3);
    EXPECT_EQ(s.Channels[0].Name, L"C21");
    EXPECT_FLOAT_EQ(s.Channels[0].Frequency, 474000.f);
    EXPECT_FLOAT_EQ(s.Channels[0].TuneFrequency, 474000.f);
    EXPECT_EQ(s.Channels[0].Band, 0);
    EXPECT_EQ(s.Channels[0].StandardWord, L"Cofdm");
    EXPECT_EQ(s.Channels[1].Band, 1); // sat_band "Low"
    EXPECT_EQ(s.Channels[1].StandardWord, L"UNKNOWN");
    EXPECT_FLOAT_EQ(s.Channels[2].Frequency, 474250.f);
    // A parameter appears once per channel, however many points repeat it; unknown ones add nothing.
    EXPECT_EQ(s.ChannelParams[0], L"[SYMBOLRATE 6900 kbaud][CONSTELLATION 64QAM][GUARD_INTERVAL 1/4]");

    // One expected measurement, seen through both tables: the grid text carries the unit, the
    // value text does not. The range marker can be in one and missing from the other, so each is
    // spelled out.
    struct Cell {
        int id;
        int point, channel;
        const wchar_t* grid;
        const wchar_t* value;
    };
    // For example, a level of 45.2 dBuV with range OVER becomes ">45.2dBuV" in the grid and
    // ">45.2" as value text. A range that is not known replaces the number, and then the unit is
    // left off too, as in the CBER row of point 1.
    const Cell cells[] = {
        {P::LEVEL, 0, 0, L">45.2dBuV", L">45.2"},
        {P::POWER, 0, 0, L"40.1dBm", L">40.1"}, // the marker only in the value text
        {P::CN, 0, 0, L"30.5dB", L"30.5"},
        {P::MER, 0, 0, L"<28.0dB", L"<28.0"},
        {P::CBER, 0, 0, L"1.0E-5", L"1.0E-5"},
        {P::OFFSET, 0, 0, L"-12kHz", L"-12"},
        {P::LM, 0, 0, L"5.5dB", L"5.5"},
        {P::CN_REFERENCED, 0, 0, L"31.0dB", L"31.0"}, // reads no range
        {P::VA, 0, 1, L">3.4dB", L"3.4"},             // attributes in any case; the marker only in the grid
        {P::FSM, 0, 1, L"60.0dBuV/m", L">60.0"},
        {P::LEVEL, 1, 0, L"40.0dBuV", L"40.0"},
        {P::CBER, 1, 0, L"UNKNOWN", L"UNKNOWN"},
        {P::LEVEL, 1, 2, L"dBuV", L""}, // no range: the value is lost
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(P::GetMeasurementName(cell.id) + L" " + std::to_wstring(cell.point) + L"," +
                     std::to_wstring(cell.channel));
        EXPECT_EQ(s.GridText(P::GridOf(cell.id), cell.point, cell.channel), cell.grid);
        EXPECT_EQ(s.ValueText(cell.channel, cell.id, cell.point), cell.value);
        // Present is set even where the value was lost, as for the last row: it says that the
        // channel has the measurement, not that the text is filled.
        EXPECT_EQ(s.Channels[cell.channel].Present[cell.id], 1);
    }
    // Units are kept per channel and unit column, not per test point.
    EXPECT_EQ(s.Units[0][0], L"dBuV");
    EXPECT_EQ(s.Units[0][3], L"dBm"); // POWER's unit column
    EXPECT_EQ(s.Units[0][2], L"dB");  // CN's unit column
    EXPECT_EQ(s.Units[0][5], L"");    // CBER keeps no unit
    EXPECT_EQ(s.Units[1][16], L"dBuV/m");

    EXPECT_EQ(s.Status(0, 0), 1);
    EXPECT_EQ(s.ValueText(0, P::STATUS, 0), L"locked");
    EXPECT_EQ(s.Status(0, 1), 2); // "yes"
    EXPECT_EQ(s.Status(1, 0), 0);
    // This channel has no status text, and still the flag below is set for it.
    EXPECT_EQ(s.ValueText(2, P::STATUS, 1), L"");
    EXPECT_EQ(s.Channels[2].Present[P::STATUS], 1);

    // The flags add up over the whole read. Each counts 1, so a sum of 6 means that all six units
    // were met, and dBmV is the one left out.
    EXPECT_EQ(s.NonDbUnitSeen + s.DbuvSeen + s.DbmSeen + s.DbSeen + s.KhzSeen + s.DbuvmSeen, 6);
    EXPECT_EQ(s.DbmvSeen, 0);
    EXPECT_EQ(s.GridText(G::Level, 2, 0),
              L""); // nothing lands on the row the point lacking the set would take
}

TEST_F(XmlFixture, SecondSetOfTheSameFileIsReadAlone) {
    ReadFixture(L"two_sets.xml", L"Dish", 0);
    const P& s = *store;
    EXPECT_EQ(s.Kind, 5);
    EXPECT_EQ(s.PointDetails, 0);
    ASSERT_EQ(s.TestPointCount, 2);
    // Lift had no row in the other set but has the second one here. Row numbers belong to the
    // chosen set and cannot be carried from one set to another.
    EXPECT_EQ(s.TestPoints[1].Name, L"Lift");
    EXPECT_EQ(s.TestPoints[1].Latitude, L""); // no GPS element
    ASSERT_EQ(s.ChannelCount, 1);
    EXPECT_EQ(s.Channels[0].Band, 3);
    EXPECT_EQ(s.Channels[0].StandardWord, L"DVB-S2");
    EXPECT_EQ(s.GridText(G::Level, 0, 0), L"70.0dBuV");
    EXPECT_EQ(s.GridText(G::Level, 1, 0), L"71.0dBuV");
}

TEST_F(XmlFixture, SetNamesMatchExactlyAfterTrimming) {
    // The three names differ in letter case, in a doubled inner blank and in length. Trimming
    // touches only the ends, so none of them finds "Roof TER".
    for (const wchar_t* name : {L"roof ter", L"Roof  TER", L"Roof"}) {
        store = std::make_unique<P>();
        ReadFixture(L"two_sets.xml", name);
        EXPECT_EQ(store->TestPointCount, 0) << name;
        EXPECT_EQ(store->ChannelCount, 0) << name;
        // A set that is not found still counts as a complete read; callers see the difference only
        // in the counts.
        EXPECT_EQ(store->XmlReadComplete, 1);
    }
}

TEST_F(XmlFixture, StreamGrids) {
    ReadFixture(L"streams.xml", L"Streams");
    const P& s = *store;
    ASSERT_EQ(s.ChannelCount, 3);
    // Each value brings its own comma, so the text ends with one. The profile groups follow each
    // other directly, "1:0,1," and then "2:3,", while the Dslice groups below have an "&" between
    // them.
    EXPECT_EQ(s.GridText(G::Profile, 0, 0), L"1:0,1,2:3,");
    EXPECT_EQ(s.GridText(G::Plp, 0, 0), L"3,");
    EXPECT_EQ(s.GridText(G::Mer, 0, 0), L"27.5dB"); // measures inside a PLP
    EXPECT_EQ(s.Status(0, 0), 1);
    EXPECT_EQ(s.ChannelParams[0], L"[FFT_MODE 32K]");
    EXPECT_EQ(s.GridText(G::Dslice, 0, 1), L"1:5,&2:6,");
    EXPECT_EQ(s.GridText(G::Plp, 0, 1), L"9,");
    EXPECT_EQ(s.Channels[1].StandardWord, L"DVB-C2");
    EXPECT_EQ(s.GridText(G::Isi, 0, 2), L"7,"); // the last value
    EXPECT_EQ(s.GridText(G::Lber, 0, 2), L"<1.0E-7");
}

TEST_F(XmlFixture, AttenuationTestRowsAndPilotColumns) {
    ReadFixture(L"attenuation.xml", L"Fibre");
    const P& s = *store;
    EXPECT_EQ(s.XmlAttenuationTest, 1);
    EXPECT_EQ(s.AttenuationTest, 1);
    // Kind 10 would be the optical attenuation test in the table of test type names; 9 shows that
    // the blank kept the word from matching.
    EXPECT_EQ(s.Kind, 9); // " OPTICAL" with its blank leaves the kind of the first test
    ASSERT_EQ(s.TestPointCount, 2);
    EXPECT_EQ(s.TestPoints[1].Name, L"Outlet");
    ASSERT_EQ(s.ChannelCount, 3);
    // The column names of this test are made from frequency and unit, with a fraction of zeros cut
    // off; 1.005 keeps its digits.
    EXPECT_EQ(s.Channels[0].Name, L"474MHz");
    EXPECT_FLOAT_EQ(s.Channels[0].Frequency, 474.f); // as stored, not scaled
    EXPECT_EQ(s.Channels[1].Name, L"1.005GHz");      // only a fraction of zeros is dropped
    EXPECT_EQ(s.Channels[2].Name, L"862MHz");
    EXPECT_EQ(s.Channels[2].StandardWord, L"PILOT");
    EXPECT_EQ(s.GridText(G::Level, 0, 0), L"72.5dBuV");
    EXPECT_EQ(s.GridText(G::Reference, 0, 0), L"80.0dBuV");
    EXPECT_EQ(s.ValueText(1, P::REFERENCE, 0), L"-10.0");
    EXPECT_EQ(s.GridText(G::Level, 1, 1), L"-20.0dBm"); // the pilot met again keeps its column
    EXPECT_EQ(s.GridText(G::Level, 1, 2), L"60.0dBuV");
    // Column 10 belongs to the reference measurement. This channel's unit is dBm, while channel 0
    // has its reference in dBuV.
    EXPECT_EQ(s.Units[1][10], L"dBm");
    EXPECT_EQ(s.Channels[2].Present[P::REFERENCE], 1);
}

TEST_F(XmlFixture, RootWithoutDeclarationAndMissingFileReadNothing) {
    // The same document is read twice, first bare and then behind a declaration. Only the second
    // gives a test point, so the reader relies on something standing before the root.
    WriteFile(L"bare.xml", "<DATALOGGER><TEST><P name=\"a\"><CHANNEL-SET name=\"S\"><CHANNEL name=\"C\" "
                           "downlink=\"1\"/></CHANNEL-SET></P></TEST></DATALOGGER>");
    store->ReadXmlDataLogger(Temp(), L"bare.xml", L"S", L"", 0);
    EXPECT_EQ(store->TestPointCount, 0);
    EXPECT_EQ(store->XmlReadComplete, 1);
    WriteFile(L"declared.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + ReadFile(Temp() + L"/bare.xml"));
    // The store is used again without Clear, which is fine here because the first read left no
    // points or channels.
    store->ReadXmlDataLogger(Temp(), L"declared.xml", L"S", L"", 0);
    EXPECT_EQ(store->TestPointCount, 1);
    EXPECT_EQ(store->ChannelCount, 1);

    // IsXmlRoot follows the reader: the root name must match in letter case, and a root without a
    // declaration is not recognised.
    EXPECT_TRUE(P::IsXmlRoot(Temp(), L"declared.xml", L"DATALOGGER"));
    EXPECT_FALSE(P::IsXmlRoot(Temp(), L"declared.xml", L"datalogger"));
    EXPECT_FALSE(P::IsXmlRoot(Temp(), L"bare.xml", L"DATALOGGER"));

    // The last read left one point and one channel, so only a new store can show that a missing
    // file adds nothing.
    store = std::make_unique<P>();
    store->ReadXmlDataLogger(Temp(), L"missing.xml", L"S", L"", 0);
    EXPECT_EQ(store->TestPointCount, 0);
    EXPECT_EQ(store->XmlReadComplete, 1);
}

namespace {

// Builds a file in which all points share the same channels, so rows grow with points and columns
// with channels. Channel c has the downlink 100 + c and the level c: column 199 is named c199, has
// downlink 299 and reads "199dBuV". Any cell that slips to another column is thus visible in its
// text.
std::string ManyPoints(int points, int channels) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER><TEST>";
    for (int p = 0; p < points; ++p) {
        xml += "<P name=\"p" + std::to_string(p) + "\"><CHANNEL-SET name=\"S\">";
        for (int c = 0; c < channels; ++c)
            xml += "<CHANNEL name=\"c" + std::to_string(c) + "\" downlink=\"" + std::to_string(100 + c) +
                   "\"><MEASUREMENTS><X><MEASURES><LEVEL value=\"" + std::to_string(c) +
                   "\" range=\"IN\" units=\"dBuV\"/></MEASURES></X></MEASUREMENTS></CHANNEL>";
        xml += "</CHANNEL-SET></P>";
    }
    return xml + "</TEST></DATALOGGER>";
}

} // namespace

TEST_F(XmlFixture, TestPointLimit) {
    WriteFile(L"limit.xml", ManyPoints(2000, 1));
    store->ReadXmlDataLogger(Temp(), L"limit.xml", L"S", L"", 0);
    EXPECT_EQ(store->TestPointCount, 2000);
    // 2000 points fill the rows 0 to 1999, so this is the last row.
    EXPECT_EQ(store->GridText(G::Level, 1999, 0), L"0dBuV");
    EXPECT_TRUE(MessageBoxes().empty());

    WriteFile(L"over.xml", ManyPoints(2001, 1));
    store = std::make_unique<P>();
    store->ReadXmlDataLogger(Temp(), L"over.xml", L"S", L"", 0);
    // One point too many gives no points at all, not the first 2000. XmlReadComplete stays 0 here,
    // unlike after a missing file or an unknown set.
    EXPECT_EQ(store->TestPointCount, 0);
    EXPECT_EQ(store->XmlReadComplete, 0);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, L"AX4 Application can support upto 2000 test points");
}

TEST_F(XmlFixture, ChannelsBeyondTheGridsAreLeftOut) {
    // The names run from c0 to c202, so the last three channels have no column.
    WriteFile(L"wide.xml", ManyPoints(2, 203));
    store->ReadXmlDataLogger(Temp(), L"wide.xml", L"S", L"", 0);
    EXPECT_EQ(store->ChannelCount, 200);
    EXPECT_EQ(store->Channels[199].Name, L"c199");
    // Slot 200 exists in the array but must stay unused, because the grids end at column 199.
    EXPECT_EQ(store->Channels[200].Name, L"");
    // The second point is checked because its channels have to be found again after the surplus
    // ones of the first point were skipped.
    EXPECT_EQ(store->GridText(G::Level, 1, 199), L"199dBuV");
    EXPECT_EQ(store->ValueText(199, P::LEVEL, 1), L"199");
}

TEST_F(XmlFixture, ChannelWithoutNameOrFrequencyDoesNotOverwriteItsNeighbour) {
    WriteFile(L"nameless.xml",
              "<?xml version=\"1.0\"?>\n<DATALOGGER><TEST><P name=\"a\"><CHANNEL-SET name=\"S\">"
              "<CHANNEL name=\"C1\" downlink=\"100\"><MEASUREMENTS><X><MEASURES>"
              "<LEVEL value=\"1\" range=\"IN\" units=\"dBuV\"/></MEASURES></X></MEASUREMENTS>"
              "</CHANNEL><CHANNEL name=\"C2\"><MEASUREMENTS><X><MEASURES>"
              "<LEVEL value=\"2\" range=\"IN\" units=\"dBuV\"/></MEASURES></X></MEASUREMENTS>"
              "</CHANNEL></CHANNEL-SET></P></TEST></DATALOGGER>");
    store->ReadXmlDataLogger(Temp(), L"nameless.xml", L"S", L"", 0);
    // C2 has no downlink and gets no column. Its level of 2 must be dropped with it; written to
    // the latest column, it would replace the 1 of C1.
    EXPECT_EQ(store->ChannelCount, 1);
    // A downlink of 100 is stored as 100000: channel sets scale by 1000, unlike the attenuation
    // test, which stores the number as it stands.
    EXPECT_FLOAT_EQ(store->Channels[0].Frequency, 100000.f);
    EXPECT_EQ(store->GridText(G::Level, 0, 0), L"1dBuV");
}
