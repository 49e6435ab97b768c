// Each measurement screen against the instrument on a pseudo-terminal: the replies of its poll cycles and
// the label texts and bar positions they give, failures and short replies included.
#include "MonitorFixture.h"
#include "monitor/ScreenLayouts.h"

using namespace monitor;

namespace {

// One pass over the screen's queries and what it must show afterwards. Replies and labels list
// only what matters to the pass: a query left out keeps its answer from the cycle before, and a
// label left out is not checked.
struct Cycle {
    std::map<std::string, std::string> replies; // "NAK": the instrument refuses the query
    std::map<int, std::wstring> labels;
    // A negative value skips the check.
    int bar = -1; // the bar's position after the cycle (-1: the screen has none)
};

// The cycles of a case run in order on one screen, so a later one also shows that old texts and
// bar positions are replaced.
struct ScreenCase {
    const char* name;
    const ScreenLayout* layout;
    std::vector<Cycle> cycles;
};

const ScreenCase kScreens[] = {
    {"DvbTH",
     &kDvbTHScreen,
     {{{{"*?FR", "FR:474000"}, {"*?CN", "CN:+ 235"}, {"*?LV", "LV:+ 653"}, {"*?CB", "CB:+ 25E-04"},
        {"*?VB", "VB:+ 20EQEF"}, {"*?ME", "ME:- 125"}},
       {{3527, L"474.00"}, {3534, L"+23.5"}, {3537, L"+65.3"}, {3543, L"+2.5E-3"}, {3545, L"+2.0E-4"},
        {3520, L"+2.0E-4"}, {3540, L"-12.5"}},
       3},
      {{{"*?FR", "FR:!12"}, {"*?CN", "CN:!"}, {"*?LV", "NAK"}, {"*?CB", "CB:+ 20EQEF"}, {"*?VB", "VB:+ 20E-10"},
        {"*?ME", ""}},
       {{3527, L"0.00"}, {3534, L"---"}, {3537, L"Err"}, {3543, L"+2.0E1"}, {3545, L"+2.0E-9"}, {3540, L"Err"}},
       3},
      {{{"*?FR", "FR:"}, {"*?CN", "CN:"}, {"*?LV", "LV"}, {"*?CB", "CB:"}, {"*?VB", "VB:"}, {"*?ME", "ME:"}},
       {{3527, L"0.00"}, {3534, L"0.0"}, {3537, L"0.0"}, {3543, L"0.01"}, {3545, L"0.01"}, {3540, L"0.0"}},
       3},
      {{{"*?VB", "VB:!"}}, {{3545, L"---"}, {3520, L"---"}}, 0}}},
    {"AnalogFm",
     &kAnalogFmScreen,
     {{{{"*?FR", "FR:87500"}, {"*?FM", "FM:+ 75"}, {"*?LV", "LV:+ 653"}},
       {{3708, L"87.50"}, {3714, L"+75.0"}, {3711, L"+65.3"}, {3698, L"+65.3 dBuV"}},
       65},
      {{{"*?FR", "FR:"}, {"*?FM", "NAK"}, {"*?LV", "LV:+ 1500"}},
       {{3708, L"0.00"}, {3714, L"Err"}, {3711, L"+150.0"}, {3698, L"+150.0 dBuV"}},
       130},
      {{{"*?FM", "FM:"}, {"*?LV", "LV:!"}}, {{3714, L"0.0"}, {3711, L"---"}, {3698, L"---"}}, 10},
      {{{"*?LV", "LV:- 120"}}, {{3711, L"-12.0"}, {3698, L"-12.0 dBuV"}}, 12},
      // A level beyond every bar fills the bar; a zero with a huge exponent is still zero.
      {{{"*?LV", "LV:+ 99999999999"}}, {}, 130},
      {{{"*?LV", "LV:+ 0E400"}}, {{3711, L"+0.0"}}, 10},
      {{{"*?LV", "NAK"}}, {{3711, L"Err"}, {3698, L"Err"}}, 10}}},
    {"DvbS",
     &kDvbSScreen,
     {{{{"*?FR", "FR:1234567"}, {"*?CN", "CN:- 125"}, {"*?LV", "LV:+ 700"}, {"*?ME", "ME:!"},
        {"*?CB", "CB:+ 20EQEF"}, {"*?VB", "VB:+ 23E-05"}},
       {{3578, L"1234.57"}, {3588, L"-12.5"}, {3590, L"+70.0"}, {3593, L"---"}, {3596, L"+2.0E1"},
        {3602, L"+2.3E-4"}, {3598, L"+2.3E-4"}},
       4},
      {{{"*?FR", "FR:!"}, {"*?CN", "NAK"}, {"*?VB", "VB:+ 10E-04"}},
       {{3578, L"0.00"}, {3588, L"Err"}, {3602, L"+1.0E-3"}},
       5},
      {{{"*?VB", "VB:+ 10E-10"}}, {{3598, L"+1.0E-9"}}, 5},
      {{{"*?VB", "NAK"}}, {{3602, L"Err"}, {3598, L"Err"}}, 0}}},
    {"DvbS2",
     &kDvbS2Screen,
     {{{{"*?FR", "FR:1550000"}, {"*?VB", "VB:+ 23E-05"}, {"*?LV", "LV:+ 520"}, {"*?CN", "CN:+ 101"},
        {"*?ME", "ME:+ 99"}, {"*?CB", "CB:+ 20EQEF"}, {"*?PE", "PE:000000012000065000\r"}}, // fills the read
       {{3556, L"1550.00"}, {3550, L"+2.3E-4"}, {3572, L"+2.3E-4"}, {3569, L"+52.0"}, {3568, L"+10.1"},
        {3570, L"+9.9"}, {3571, L"+2.0E1"}, {3551, L"12"}, {3554, L"00:01:05"}}},
      // The packet errors of the cycle before filled the whole read and left their CR: the next query still
      // gets its own answer.
      {{{"*?VB", "VB:+ 20EQEF"}, {"*?PE", "NAK"}},
       {{3556, L"1550.00"}, {3550, L"+2.0E1"}, {3551, L"Err"}, {3554, L"Err"}}},
      {{{"*?VB", ""}, {"*?PE", "PE:"}}, {{3550, L"Err"}, {3572, L"Err"}, {3551, L"0"}, {3554, L"00:00:00"}}}}},
    {"DvbC",
     &kDvbCScreen,
     {{{{"*?FR", "FR:306000"}, {"*?CN", "CN:+ 345"}, {"*?LV", "LV:+ 612"}, {"*?ME", "ME:+ 330"},
        {"*?VB", "VB:+ 23E-05"}},
       {{3673, L"306.00"}, {3678, L"+34.5"}, {3681, L"+61.2"}, {3684, L"+33.0"}, {3689, L"+2.3E-4"},
        {3661, L"+2.3E-4"}},
       4},
      {{{"*?VB", "VB:+ 20E-03"}, {"*?ME", "NAK"}}, {{3689, L"+2.0E-2"}, {3684, L"Err"}}, 6},
      {{{"*?VB", "VB:+ 20E-02"}}, {{3661, L"+2.0E-1"}}, 6},
      {{{"*?VB", "VB:!"}}, {{3689, L"---"}, {3661, L"---"}}, 0}}},
    {"Vsb",
     &kVsbScreen,
     {{{{"*?FR", "FR:473000"}, {"*?SE", "SE:+ 12ETOV"}, {"*?CN", "CN:+ 281"}, {"*?LV", "LV:+ 550"},
        {"*?ME", "ME:+ 270"}, {"*?VB", "VB:+ 12ETOV"}},
       {{3605, L"473.00"}, {3652, L"+1.2E-4"}, {3624, L"+1.2E-4"}, {3615, L"+28.1"}, {3618, L"+55.0"},
        {3621, L"+27.0"}, {3626, L"+1.2E1"}},
       2},
      {{{"*?SE", "SE:+ 12E-03"}}, {{3652, L"+1.2E-2"}}, 1},
      {{{"*?SE", "SE:+ 12E-02"}}, {{3652, L"+1.2E-1"}}, 3},
      {{{"*?SE", "SE:+ 12E-01"}}, {{3624, L"+1.2E0"}}, 3},
      {{{"*?SE", "NAK"}}, {{3652, L"Err"}, {3624, L"Err"}}, 0}}},
    {"ItuJ83",
     &kItuJ83Screen,
     {{{{"*?FR", "FR:573000"}, {"*?CN", "CN:+ 301"}, {"*?LV", "LV:+ 640"}, {"*?ME", "ME:+ 350"},
        {"*?VB", "VB:+ 12ETOV"}},
       {{3757, L"573.00"}, {3762, L"+30.1"}, {3765, L"+64.0"}, {3768, L"+35.0"}, {3747, L"+1.2E-6"},
        {3771, L"+1.2E-6"}},
       2},
      {{{"*?VB", "VB:+ 12E-03"}}, {{3747, L"+1.2E-2"}}, 6},
      {{{"*?VB", "VB:+ 12E-10"}}, {{3771, L"+1.2E-9"}}, 6},
      {{{"*?VB", "VB:!"}, {"*?FR", "NAK"}}, {{3747, L"---"}, {3757, L"Err"}}, 0}}},
    {"Terrestrial",
     &kTerrestrialScreen,
     {{{{"*?FM", "FM:+ 125"}, {"*?FR", "FR:471250"}, {"*?LV", "LV:+ 529"}, {"*?CN", "CN:+ 450"},
        {"*?VA", "VA:+ 125"}},
       {{3742, L"+125.0"}, {3730, L"471.25"}, {3733, L"+52.9"}, {3720, L"+52.9dBuV"}, {3736, L"+45.0"},
        {3739, L"+12.5"}},
       52},
      {{{"*?LV", "LV:- 030"}, {"*?VA", "NAK"}}, {{3733, L"-3.0"}, {3720, L"-3.0dBuV"}, {3739, L"Err"}}, 10},
      {{{"*?LV", "LV:+ 1400"}}, {{3720, L"+140.0dBuV"}}, 130},
      {{{"*?LV", "LV:"}}, {{3733, L"0.0"}, {3720, L"0.0dBuV"}}, 10}}},
    {"Satellite",
     &kSatelliteScreen,
     {{{{"*?FR", "FR:1210000"}, {"*?CN", "CN:+ 120"}, {"*?LV", "LV:+ 529"}},
       {{3786, L"1210.00"}, {3792, L"+12.0"}, {3789, L"+52.9"}, {3776, L"+52.9 dBuV"}},
       52},
      {{{"*?LV", "NAK"}, {"*?CN", "CN:!"}}, {{3789, L"Err"}, {3776, L"Err"}, {3792, L"---"}}, 30}}},
};

// Takes the page and the simulated instrument from the fixture; each entry of kScreens is a test
// of its own with a fresh set of both.
class ScreenTest : public MonitorTest, public ::testing::WithParamInterface<ScreenCase> {};

} // namespace

// Creates the screen over the page, stops its worker and then calls PollCycle itself, once for
// each cycle of the case. That makes the number and order of the queries exact, which a worker
// running on its own time would not allow.
TEST_P(ScreenTest, RepliesBecomeLabelsAndBar) {
    const ScreenCase& c = GetParam();
    Monitor& page = Page();
    // Gives every query of the layout an empty answer first, so one that the case never names is
    // still acknowledged. The cycles' own replies then take the place of these.
    for (const PollItem& item : c.layout->cycle) Answer(ax::WideToAnsi(item.query), "");
    // Built on the test's stack with the page as its parent, so it goes before the fixture's
    // TearDown resets the page.
    MeasurementScreen screen(*c.layout, &page);
    drv.Run([&] { ASSERT_TRUE(screen.Create(c.layout->dialogId, &page)); });
    // The worker waits a second before its first cycle: stopped now, the test runs the cycles itself.
    screen.Stop();
    // Counted after Stop, when nothing but the calls below can send a query. Four cycles on a
    // screen of six queries must then add 24 lines, so a query sent twice or left out shows in the
    // total.
    const int firstLine = sim->LinesHandled();
    for (size_t i = 0; i < c.cycles.size(); ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i + 1));
        const Cycle& cycle = c.cycles[i];
        // Only the replies that change are set anew; they must be in place before the cycle starts
        // to ask.
        Answers(cycle.replies);
        // Runs on this thread and has written the labels and the bar when it returns, so the
        // checks need no waiting.
        screen.PollCycle();
        for (const auto& [id, text] : cycle.labels) EXPECT_EQ(screen.GetDlgItemText(id), text) << "label " << id;
        // Asks for the bar only when the cycle names a position, since DvbS2 has no bar to look
        // up.
        if (cycle.bar >= 0) {
            EXPECT_EQ(screen.Item<ax::ui::ProgressCtrl>(c.layout->barId).GetPos(), cycle.bar);
        }
    }
    // Every cycle asks each of the screen's queries once, in its order.
    EXPECT_EQ(sim->LinesHandled() - firstLine, static_cast<int>(c.cycles.size() * c.layout->cycle.size()));
    // The queries joined as they go over the line, each with its CR. Finding them as one piece
    // shows that a whole cycle went out in the layout's order with no other line in between.
    std::string order;
    for (const PollItem& item : c.layout->cycle) order += ax::WideToAnsi(item.query) + "\r";
    EXPECT_NE(sim->GetTranscript().FromPc().find(order), std::string::npos);
}

// Names each test after its screen, so a failure reads as DvbS or Vsb instead of an index; the
// names must differ from one another.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });
