/*
 * Checks the INI plan reader on a fixture file, on text parsed in memory and on single channel
 * lines added to a plan. A channel is spread over parallel lists, one entry in each, so the tests
 * compare list sizes as well as values. Refused files are judged by the message, the log line and
 * the untouched slot.
 */
#include "plans/IniPlanReader.h"
#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

TEST(IniPlan, ReadsTheFixtureUpToItsChannelCount) {
    TempHome home;
    ChannelPlanRecord plan;
    ASSERT_TRUE(ReadIniPlan(Fixture("astra.ini"), plan));
    EXPECT_EQ(plan.Band, L"SAT");
    EXPECT_EQ(plan.PlanName, L"Astra"); // cut at the first blank; the commented name line is skipped
    EXPECT_EQ(plan.SourceFormat, L"INI");
    EXPECT_EQ(plan.Protection, L"PROT");
    EXPECT_EQ(plan.ChannelCount, 3);
    ASSERT_EQ(plan.Channels(), 3);
    // Going through the table of member pointers also catches a list that a channel line fails to
    // extend but that has no value check below.
    for (auto list : ChannelPlanRecord::ChannelLists)
        EXPECT_EQ((plan.*list).size(), 3u);
    EXPECT_EQ(plan.ChannelNameList, (TextList{L"CH1", L"CH2", L"CH3"}));
    EXPECT_EQ(plan.FrequencyList[0], L"11362.500000");
    EXPECT_EQ(plan.CentreFrequencyList[0], L"11362.500000");
    EXPECT_EQ(plan.LnbList, (TextList{L"18V LNB", L"13V LNB", L"18V+22kHz LNB"}));
    EXPECT_EQ(plan.SymbolRateList, (TextList{L"22000 SYMB.RATE", L"27500 SYMB.RATE", L"27500 SYMB.RATE"}));
    EXPECT_EQ(plan.CodeRateList, (TextList{L"5/6 CODE RATE", L"3/4 CODE RATE", L"9/10 CODE RATE"}));
    EXPECT_EQ(plan.SignalTypeList, (TextList{L"DVB-S2", L"DVB-S", L"DVB-S2"}));
    EXPECT_EQ(plan.ConstellationList, (TextList{L"8PSK CONSTEL", L"", L"QPSK CONSTEL"}));
}

TEST(IniPlan, ChannelLinesAndCounts) {
    struct Case {
        std::string text;
        // The announced count and the channels really read are kept apart: the first case
        // announces 3 but holds 2 lines.
        int count, channels;
    } cases[] = {
        {"[SATTYPE]\n2=A\n0=3\nX=1\nY=2\n", 3, 2}, // fewer lines than announced
        {"[SATTYPE]\n2=A\n", 0, 0},                // no count line at all
        {"0=0\nX=1\nY=2\nZ=3\n", 0, 3},            // a count of 0 reads every line
        {"0=1\n2=B\n", 1, 1},                      // header tests stop at the count line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto plan = ParseIniPlan(c.text);
        EXPECT_EQ(plan.ChannelCount, c.count);
        EXPECT_EQ(plan.Channels(), c.channels);
        for (auto list : ChannelPlanRecord::ChannelLists)
            EXPECT_EQ((plan.*list).size(), size_t(c.channels));
    }

    ChannelPlanRecord plan;
    // The empty field takes the symbol rate's place, leaving only the unit text, and 16APSK moves
    // up into the signal type.
    ReadIniChannelLine(L"N=10000,V,,,S2,16APSK,extra", plan, 1); // a run of commas gives one empty field
    EXPECT_EQ(plan.SymbolRateList[0], L" SYMB.RATE");
    EXPECT_EQ(plan.CodeRateList[0], L"");
    EXPECT_EQ(plan.SignalTypeList[0], L"16APSK");
    // A line that cannot be split still adds a channel, so the lists stay equally long.
    ReadIniChannelLine(L"no equals sign", plan, 2);
    EXPECT_EQ(plan.ChannelNameList[1], L"");
    EXPECT_EQ(plan.FrequencyList[1], L"0.000000");
}

TEST(IniPlan, MissingOrEmptyFileIsRefused) {
    TempHome home;
    auto empty = home.Root() / "empty.ini";
    WriteBytes(empty, {});
    ChannelPlanRecord slot;
    EXPECT_FALSE(ReadIniPlan(empty, slot));
    // Checked before the next read, which may log a line of its own.
    EXPECT_EQ(LogLines().back(), L" File length is 0 " + empty.wstring());
    EXPECT_FALSE(ReadIniPlan(home.Root() / "none.ini", slot));
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{TextNo(349), TextNo(349)}));
    auto box = home.Ui().Boxes().front();
    EXPECT_EQ(box.caption, TextNo(99));
    // The mask drops the button flags and leaves just the icon bits.
    EXPECT_EQ(box.flags & ax::ui::MB_ICONMASK, unsigned(ax::ui::MB_ICONERROR));
    EXPECT_EQ(slot, ChannelPlanRecord{});
}

} // namespace
} // namespace plans
