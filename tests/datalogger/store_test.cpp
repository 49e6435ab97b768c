// The store's vocabulary, its cells and the file checks of the report pages.
#include <gtest/gtest.h>

#include <memory>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;
using G = CDataLoggerParser::Grid;

namespace {
// These tests check the store without reading any measurement file: its fixed word tables, its
// cells addressed by test point and channel, and the checks made on a file before it is opened.
// The cell tests write through the setters and read back through the getters, at the limits of
// 2000 points, 200 channels and 17 measurement ids. Each test gets a new store, so counts, unit
// flags and Kind start fresh. The file checks report through message boxes, and CheckBinaryFile
// also leaves its result in Kind.
struct StoreFixture : DataLoggerTestEnv {
    std::unique_ptr<P> store = std::make_unique<P>();
};
} // namespace

TEST_F(StoreFixture, MeasurementNamesAndTitles) {
    EXPECT_EQ(P::GetMeasurementName(0), L"LEVEL");
    EXPECT_EQ(P::GetMeasurementName(11), L"CN-REFERENCED");
    EXPECT_EQ(P::GetMeasurementName(16), L"FSM");
    // Ids run from 0 to 16; anything above gives an empty name instead of reading past the table.
    // 255 matters because it is the id of a channel without a measurement.
    EXPECT_EQ(P::GetMeasurementName(17), L"");
    EXPECT_EQ(P::GetMeasurementName(255), L"");

    // Titles are compared whole and in any letter case: "v/a" and "VA" both give 1, while "LEVELS"
    // gives -1 although it begins with a known title. "c/n" and "c/n auto" are separate entries, 3
    // and 11.
    const std::pair<std::wstring, int> titles[] = {
        {Text(315), 0},       {Text(314), 2},       {L"v/a", 1},      {L"VA", 1},        {L"c/n", 3},
        {L"noise margin", 9}, {L"Link Margin", 9},  {L"REF ICT", 10}, {L"c/n auto", 11}, {L"max error", 14},
        {L"STATUS", 8},       {L"FMDEVIATION", 15}, {L"LEVELS", -1},  {L"", -1}};
    for (const auto& [title, id] : titles)
        EXPECT_EQ(P::GetMeasurementId(title), id) << title;
    EXPECT_EQ(Text(315), L"LEVEL");
}

TEST_F(StoreFixture, WordTables) {
    EXPECT_EQ(P::GetStandardWord(0), L"Cofdm");
    EXPECT_EQ(P::GetStandardWord(3), L"Anologic");
    EXPECT_EQ(P::GetStandardWord(7), L"DVB-S2");
    // 8 is a gap inside the table, not its end, since 9 and 10 have words again.
    EXPECT_EQ(P::GetStandardWord(8), L"");
    EXPECT_EQ(P::GetStandardWord(9), L"DVB-T2");
    EXPECT_EQ(P::GetStandardWord(10), L"ISDB-T");
    EXPECT_EQ(P::GetStandardWord(11), L"");
    EXPECT_EQ(P::GetMonthName(0), L"");
    EXPECT_EQ(P::GetMonthName(1), L"January");
    EXPECT_EQ(P::GetMonthName(12), L"December");
    EXPECT_EQ(P::GetMonthName(13), L"");
    EXPECT_EQ(P::GetTestTypeName(5), Text(53));
    EXPECT_EQ(P::GetTestTypeName(7), Text(52));
    EXPECT_EQ(P::GetTestTypeName(8), Text(53) + L" ATTENUATION TEST");
    EXPECT_EQ(P::GetTestTypeName(9), Text(52) + L" ATTENUATION TEST");
    EXPECT_EQ(P::GetTestTypeName(10), L"OPTICAL ATTENUATION TEST");
    EXPECT_EQ(P::GetTestTypeName(6), L"");
    EXPECT_EQ(P::GetTestTypeName(0), L"");
}

TEST_F(StoreFixture, RangesAndUnits) {
    EXPECT_EQ(P::ApplyRange(L"IN", L"4.5"), L"4.5");
    EXPECT_EQ(P::ApplyRange(L"OVER", L"4.5"), L">4.5");
    EXPECT_EQ(P::ApplyRange(L"UNDER", L"4.5"), L"<4.5");
    // Only the exact words IN, OVER and UNDER keep the value. Any other range replaces it, so
    // "over" with 4.5 gives "over" and an empty range gives an empty text.
    EXPECT_EQ(P::ApplyRange(L"UNKNOWN", L"4.5"), L"UNKNOWN");
    EXPECT_EQ(P::ApplyRange(L"", L"4.5"), L"");
    EXPECT_EQ(P::ApplyRange(L"over", L"4.5"), L"over");

    struct Case {
        const wchar_t* unit;
        std::array<int, 7> flags; // NonDb, dB, dBm, dBmV, dBuV, kHz, dBuV/m
    };
    // Plain dB is the one known unit that leaves the NonDb flag at 0. The spelling must match
    // exactly: "dBm" sets two flags, "dbm" none.
    const Case cases[] = {{L"dBuV/m", {1, 0, 0, 0, 0, 0, 1}}, {L"dB", {0, 1, 0, 0, 0, 0, 0}},
                          {L"dBm", {1, 0, 1, 0, 0, 0, 0}},    {L"dbm", {0, 0, 0, 0, 0, 0, 0}},
                          {L"dBmV", {1, 0, 0, 1, 0, 0, 0}},   {L"dBuV", {1, 0, 0, 0, 1, 0, 0}},
                          {L"kHz", {1, 0, 0, 0, 0, 1, 0}}};
    for (const auto& c : cases) {
        // A new store for each unit, so that the flags show this unit alone.
        P s;
        s.NoteUnit(c.unit);
        EXPECT_EQ((std::array<int, 7>{s.NonDbUnitSeen, s.DbSeen, s.DbmSeen, s.DbmvSeen, s.DbuvSeen, s.KhzSeen,
                                      s.DbuvmSeen}),
                  c.flags)
            << c.unit;
    }
}

TEST_F(StoreFixture, FindChannelAndClear) {
    // When nothing matches, FindChannel returns the count it was given, which is the index a new
    // channel would take. With a count of 0 the answer is therefore 0.
    EXPECT_EQ(store->FindChannel(L"C21", 0, 474000), 0);
    store->Channels[0].Name = L"C21";
    store->Channels[0].Frequency = 474000;
    store->Channels[1].Name = L"C21";
    store->Channels[1].Frequency = 474250;
    // Name and frequency must both match: the two channels are called C21, and 474250 picks the
    // second.
    EXPECT_EQ(store->FindChannel(L"C21", 2, 474250), 1);
    EXPECT_EQ(store->FindChannel(L"c21", 2, 474000), 2);
    // With a count of 1 the not-found answer is also 1, the same number as the index of the second
    // channel. A caller has to compare the result with its count to tell a new channel from a
    // known one.
    EXPECT_EQ(store->FindChannel(L"C21", 1, 474250), 1);

    // Clear empties counts and records 0..199; the cells and records beyond stay for the readers' Present
    // checks.
    store->Channels[0].Present[P::LEVEL] = 1;
    store->Channels[230].Name = L"kept";
    store->ChannelCount = 2;
    store->TestPoints.emplace_back();
    // The index order differs between the tables: grids and status take point and then channel,
    // value texts take channel, measurement id and then point. Here all three calls mean point 5,
    // channel 1.
    store->SetGridText(G::Level, 5, 1, L"45 dB");
    store->SetValueText(1, P::LEVEL, 5, L"45");
    store->SetStatus(5, 1, 2);
    store->Kind = 9;
    store->Clear();
    EXPECT_EQ(store->ChannelCount, 0);
    EXPECT_TRUE(store->TestPoints.empty());
    EXPECT_EQ(store->Channels[0].Name, L"");
    EXPECT_EQ(store->Channels[0].Present[P::LEVEL], 0);
    EXPECT_EQ(store->Channels[230].Name, L"kept");
    EXPECT_EQ(store->GridText(G::Level, 5, 1), L"45 dB");
    EXPECT_EQ(store->ValueText(1, P::LEVEL, 5), L"45");
    EXPECT_EQ(store->Status(5, 1), 2);
    // Kind survives Clear as well, so a caller that reuses a store still sees the kind of the file
    // before.
    EXPECT_EQ(store->Kind, 9);
}

TEST_F(StoreFixture, CellsOutsideTheTablesReadEmptyAndIgnoreWrites) {
    // Each of these indexes is the first one outside its range, or -1: points end at 1999,
    // channels at 199 and ids at 16.
    store->SetGridText(G::Level, 2000, 0, L"x");
    store->SetGridText(G::Level, 0, 200, L"x");
    store->SetValueText(0, 17, 0, L"x");
    store->SetValueText(-1, 0, 0, L"x");
    store->SetStatus(0, 200, 1);
    EXPECT_EQ(store->GridText(G::Level, 2000, 0), L"");
    EXPECT_EQ(store->GridText(G::Level, 0, 200), L"");
    // Count serves as the answer "no grid": GridOf gives it for STATUS, so reading with it must
    // yield an empty text.
    EXPECT_EQ(store->GridText(G::Count, 0, 0), L"");
    EXPECT_EQ(store->ValueText(0, 255, 0), L""); // a channel without measurement asks for id 255
    EXPECT_EQ(store->ValueText(0, -1, 0), L"");
    EXPECT_EQ(store->Status(0, 200), 0);
    EXPECT_EQ(P::GridOf(P::STATUS), G::Count);
    EXPECT_EQ(P::GridOf(P::POWER), G::Power);
    EXPECT_EQ(P::UnitColumn(P::POWER), 3);
    // A unit column is not always the measurement id: the title "c/n" has id 3, but the unit
    // column of CN is 2.
    EXPECT_EQ(P::UnitColumn(P::CN), 2);
    // The far corners of every table hold their own texts.
    store->SetGridText(G::Profile, 1999, 199, L"corner");
    store->SetValueText(199, P::FSM, 1999, L"last");
    EXPECT_EQ(store->GridText(G::Profile, 1999, 199), L"corner");
    // The same cell of another grid is still empty, so the grids do not share storage.
    EXPECT_EQ(store->GridText(G::Fsm, 1999, 199), L"");
    EXPECT_EQ(store->ValueText(199, P::FSM, 1999), L"last");
}

TEST_F(StoreFixture, CellsKeepTheirTextsWhileTheTablesGrowWithTheFile) {
    // Written from the first test point on and then from the last back, so that every table grows past
    // cells it already holds.
    const int kPoints[] = {0, 1, 15, 16, 17, 100, 1999, 1000, 3};
    for (const int point : kPoints) {
        const std::wstring text = L"p" + std::to_wstring(point);
        store->SetGridText(G::Mer, point, 7, text);
        store->SetValueText(7, P::MER, point, text);
        // The status is 1 for even points and 2 for odd ones, never 0, so a cell lost while a
        // table grows, which would read 0, cannot pass as kept.
        store->SetStatus(point, 7, point % 2 + 1);
    }
    for (const int point : kPoints) {
        SCOPED_TRACE(point);
        EXPECT_EQ(store->GridText(G::Mer, point, 7), L"p" + std::to_wstring(point));
        EXPECT_EQ(store->ValueText(7, P::MER, point), L"p" + std::to_wstring(point));
        EXPECT_EQ(store->Status(point, 7), point % 2 + 1);
        EXPECT_EQ(store->GridText(G::Mer, point, 6), L"");
        EXPECT_EQ(store->Status(point, 8), 0);
    }
    // Point 2 was never written although its neighbours 1 and 3 were; growth must leave such gaps
    // empty.
    EXPECT_EQ(store->GridText(G::Mer, 2, 7), L"");
    EXPECT_EQ(store->Status(1998, 199), 0);
}

TEST_F(StoreFixture, CheckFileExists) {
    WriteFile(L"Run.dl", "x");
    EXPECT_TRUE(store->CheckFileExists(Temp(), L"Run.dl"));
    // A report title may carry the file name in brackets; the check then looks for Run.dl and not
    // for the whole title.
    EXPECT_TRUE(store->CheckFileExists(Temp(), L"Roof test(Run.dl)"));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_FALSE(store->CheckFileExists(Temp(), L"run.dl")); // another letter case is another file
    EXPECT_FALSE(store->CheckFileExists(Temp(), L"Roof(Other.dl)"));
    EXPECT_FALSE(store->CheckFileExists(Temp(), L"(Run.dl)")); // "(" first: the whole name
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    // The message names the file that was looked for, so "Roof(Other.dl)" is reported as Other.dl.
    EXPECT_EQ(boxes[0].text, L"run.dl: " + Text(91));
    EXPECT_EQ(boxes[1].text, L"Other.dl: " + Text(91));
    EXPECT_EQ(boxes[2].text, L"(Run.dl): " + Text(91));
    EXPECT_EQ(boxes[0].caption, Text(99));
}

TEST_F(StoreFixture, BinaryFileChecks) {
    // The length is passed because the text holds zero bytes; without it the string would end
    // after four bytes. The second byte is 2, so the kind is read at index 9, the last of the ten
    // bytes, which holds 8.
    WriteFile(L"a.dl", std::string("\xDA\x02HI\x00\x00\x00\x00\x00\x08", 10)); // kind byte at 2 + 7
    WriteFile(L"plan.xml", "<?xml version=\"1.0\"?><DATALOGGER/>");
    // The second byte is 5, so the kind would stand at index 12, but the file has only 7 bytes.
    WriteFile(L"short.dl", std::string("\xDA\x05HELLO", 7)); // too short to hold its kind byte
    EXPECT_TRUE(store->IsBinaryFile(Temp(), L"a.dl"));
    // IsBinaryFile only answers and leaves Kind alone; CheckBinaryFile stores the kind it found.
    EXPECT_EQ(store->Kind, 0);
    EXPECT_TRUE(store->CheckBinaryFile(Temp(), L"a.dl"));
    EXPECT_EQ(store->Kind, 8);
    EXPECT_FALSE(store->IsBinaryFile(Temp(), L"plan.xml"));
    EXPECT_FALSE(store->IsBinaryFile(Temp(), L"short.dl"));
    EXPECT_FALSE(store->IsBinaryFile(Temp(), L"missing.dl"));
    EXPECT_TRUE(MessageBoxes().empty());

    EXPECT_FALSE(store->CheckBinaryFile(Temp(), L"plan.xml"));
    EXPECT_FALSE(store->CheckBinaryFile(Temp(), L"short.dl"));
    EXPECT_FALSE(store->CheckBinaryFile(Temp(), L"missing.dl")); // silent
    // Failed checks keep the kind of the last good file, so callers must go by the return value
    // and not by Kind.
    EXPECT_EQ(store->Kind, 8);
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"plan.xml:" + Text(320));
    EXPECT_EQ(boxes[1].text, L"short.dl:" + Text(320));
}
