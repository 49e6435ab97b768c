// The monitor page in its harness window: tuning, identification, the screen of each signal standard, the
// failures that return it to idle, and Stop ending the screen's worker before its window goes.
#include "MonitorFixture.h"
#include "monitor/ScreenLayouts.h"
#include "tools/HostControls.h"

#include <future>

using namespace monitor_ids;

namespace {

// The CR makes the end of the line count: *FR047400 is not found where *FR0474000 was sent. The
// search covers everything in the transcript, so a test that runs several rounds has to clear it
// between them.
bool Sent(sim::Simulator& s, const std::string& line) {
    return s.GetTranscript().FromPc().find(line + "\r") != std::string::npos;
}

class PageTest : public MonitorTest {
public:
    // Start with auto identification, then the identification timer's tick with the equipment done.
    void StartAndIdentify() {
        // AI:0 is the reply that lets the tick go on to *EM2 and *?SA. The tick is fired through
        // the driver, so no test waits for the timer's interval.
        Answer("*?AI", "AI:0");
        Page().OnStartMonitor();
        drv.FireTimer(Page(), kIdentificationTimer);
    }
    // Takes the busy flag, both buttons and both choices together, so a return to idle that
    // leaves, say, analog FM checked does not pass.
    bool Idle() {
        return !g_bMonitorBusy && Page().GetDlgItem(kStart).IsWindowEnabled() &&
               !Page().GetDlgItem(kStop).IsWindowEnabled() && Page().Item<ax::ui::Button>(kAutoIdentify).GetCheck() &&
               !Page().Item<ax::ui::Button>(kAnalogFm).GetCheck();
    }
};

} // namespace

// Runs all the cases on one page, each started from the idle state the case before left, so a Stop
// that left something behind would show in the next case.
TEST_F(PageTest, EachSignalTypeOpensItsScreen) {
    struct Case {
        const char* sa;
        const char* fr; // asked for the analog type only
        // What the instrument says to *?EM3, asked only when the analog frequency lies where it
        // does not decide the screen: at 950000, ACK gives 328; at 1000000, NACK gives 327. Null
        // means that the query must not be sent.
        const char* em3;
        int type;
        int dialog; // 0: nothing opens
    };
    const Case cases[] = {
        {"SA:1", nullptr, nullptr, 1, 320},     {"SA:2", nullptr, nullptr, 2, 325},
        {"SA:3", nullptr, nullptr, 3, 323},     {"SA:4", nullptr, nullptr, 4, 323},
        {"SA:5", nullptr, nullptr, 5, 359},     {"SA:6", nullptr, nullptr, 6, 329},
        {"SA:7", nullptr, nullptr, 7, 322},     {"SA:8", nullptr, nullptr, 8, 326},
        {"SA:0", "FR:949000", nullptr, 0, 327}, {"SA:0", "FR:1001000", nullptr, 0, 328},
        {"SA:0", "FR:950000", "ACK", 0, 328},   {"SA:x", "FR:1000000", "NACK", 0, 327},
        {"SA:9", nullptr, nullptr, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sa + std::string(" ") + (c.fr ? c.fr : ""));
        // The check on *?EM3 below must see this case's lines only; one sent for an earlier case
        // would otherwise pass for this one.
        sim->GetTranscript().Clear();
        // Each pass gives *?SA another answer, so the test relies on the latest answer to a query
        // replacing the one before.
        Answer("*?SA", c.sa);
        if (c.fr) Answer("*?FR", c.fr);
        if (c.em3) Answer("*?EM3", c.em3);
        StartAndIdentify();
        EXPECT_TRUE(g_bMonitorBusy);
        EXPECT_EQ(Page().SignalType(), c.type);
        // An ASSERT, because the lines after it use the screen. SA:9 has none, and still the page
        // stays busy until it is stopped.
        ASSERT_EQ(Page().Screen() != nullptr, c.dialog != 0);
        if (c.dialog) {
            EXPECT_EQ(Page().Screen()->Layout().dialogId, c.dialog);
            EXPECT_TRUE(Page().Screen()->IsPolling());
        }
        EXPECT_EQ(Sent(*sim, "*?EM3"), c.em3 != nullptr);
        // Types 3 and 4 open the same dialog, 323; only the flag and the text of label 3600 tell
        // them apart.
        if (c.type == 3 || c.type == 4) {
            EXPECT_EQ(g_bDvbSSignal.load(), c.type == 3);
            EXPECT_EQ(Page().Screen()->GetDlgItemText(3600), Text(c.type == 3 ? 480 : 424));
        }
        Page().OnStopMonitor();
        EXPECT_EQ(Page().Screen(), nullptr);
        EXPECT_EQ(Page().SignalType(), kNoScreen);
        EXPECT_TRUE(Idle());
    }
    // Covers all the cases at once: even SA:9, which opens nothing, shows no box.
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PageTest, TunesThenIdentifiesWithTheConfiguredAccessCode) {
    Answer("*FR0474250", "");
    Answer("*?SA", "SA:1");
    Page().SetDlgItemText(kFrequency, L"474.25");
    StartAndIdentify();
    const std::string sent = sim->GetTranscript().FromPc();
    // Each search starts where the line before was found, so the lines must come in this order,
    // though others may stand between them.
    size_t at = 0;
    for (const char* line : {"*FR0474250", kAccessCode, "*EM5", "*?AI", "*EM2", "*?SA"}) {
        at = sent.find(std::string(line) + "\r", at);
        ASSERT_NE(at, std::string::npos) << line << " in its order";
    }
    EXPECT_EQ(Page().Screen()->Layout().dialogId, 320);
    // The page itself asks for the frequency only for the analog type. The screen's worker waits a
    // second before its first cycle, so its own queries are not in the transcript yet.
    EXPECT_FALSE(Sent(*sim, "*?FR"));
}

// One way for Start or the identification to fail. `arrange` runs after the answers of a good run
// are set, so it has to spoil just one step; `box` is the language text number of the message
// expected.
struct FailureCase {
    const char* name;
    std::function<void(PageTest&)> arrange;
    int box;
};

class PageFailureTest : public PageTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PageFailureTest, ShowsItsBoxAndReturnsToIdle) {
    Answer("*?SA", "SA:1");
    Answer("*?AI", "AI:0");
    GetParam().arrange(*this);
    Page().OnStartMonitor();
    // Some failures end the run inside Start, with the page no longer busy; the others need the
    // tick to come about. Firing it only while busy serves both kinds.
    if (g_bMonitorBusy) drv.FireTimer(Page(), kIdentificationTimer);
    // Compares the whole list, so a second box after the right one fails too.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(GetParam().box)});
    EXPECT_EQ(Page().Screen(), nullptr);
    EXPECT_TRUE(Idle());
}

const FailureCase kFailures[] = {
    {"NoEquipment", [](PageTest& t) { t.settings.SetEquipment({}); }, 69},
    {"OtherFamily", [](PageTest& t) { t.Detected(L"TALISKA-HD", L"30"); }, 142},
    {"FrequencyOutOfRange", [](PageTest& t) { t.Page().SetDlgItemText(kFrequency, L"12000"); }, 458},
    {"TuningRefused",
     [](PageTest& t) {
         t.Page().SetDlgItemText(kFrequency, L"474");
         t.Refuse("*FR0474000");
     },
     449},
    {"AccessRefused", [](PageTest& t) { t.sim->AddFault(sim::Fault::Parse("nak@cmd=*4321&")); }, 59},
    {"IdentificationRefused", [](PageTest& t) { t.Refuse("*EM5"); }, 445},
    {"IdentificationCheckFailed", [](PageTest& t) { t.Refuse("*?AI"); }, 440},
    {"SignalTypeUnknown", [](PageTest& t) { t.Refuse("*?SA"); }, 439},
    {"AnalogFrequencyUnknown",
     [](PageTest& t) {
         // SA:0 is the analog type, the one that makes the page go on to ask *?FR, which is then
         // refused.
         t.Answer("*?SA", "SA:0");
         t.Refuse("*?FR");
     },
     438},
};

// The case's name becomes the end of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Failures, PageFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, AnalogFmChoiceSetsTheStandardAndReturnsToAutoIdentify) {
    // Sets both buttons as a click would before calling the handler, which finds the choice
    // already made.
    Page().Item<ax::ui::Button>(kAutoIdentify).SetCheck(0);
    Page().Item<ax::ui::Button>(kAnalogFm).SetCheck(1);
    Page().OnAnalogFmRadio();
    EXPECT_TRUE(Page().Item<ax::ui::Button>(kAnalogFm).GetCheck());
    Page().OnStartMonitor();
    EXPECT_TRUE(Sent(*sim, "*SA8"));
    // The choice replaces identification: the screen is there when Start returns, with no timer
    // tick, and it is the one that SA:8 opens.
    EXPECT_FALSE(Sent(*sim, "*?SA"));
    ASSERT_NE(Page().Screen(), nullptr);
    EXPECT_EQ(Page().Screen()->Layout().dialogId, 326);
    Page().OnStopMonitor();
    EXPECT_TRUE(Idle());
}

TEST_F(PageTest, ZentroEquipmentOpensTheScreenAtOnceAndRefusesAnalogFm) {
    Detected(L"ZENTRO-T2", L"20");
    Answer("*?SA", "SA:1");
    Page().SetDlgItemText(kFrequency, L"474");
    Page().OnStartMonitor();
    ASSERT_NE(Page().Screen(), nullptr);
    EXPECT_EQ(Page().Screen()->GetDlgItemText(3517), L"DVB-T COFDM");
    // The frequency field holds a valid 474, so the missing tuning command is due to the equipment
    // and not to an empty field.
    EXPECT_FALSE(Sent(*sim, "*FR0474000"));
    EXPECT_FALSE(Sent(*sim, kAccessCode));
    Page().OnStopMonitor();

    Page().Item<ax::ui::Button>(kAutoIdentify).SetCheck(0);
    Page().Item<ax::ui::Button>(kAnalogFm).SetCheck(1);
    Page().OnAnalogFmRadio();
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(436)});
    // Idle wants auto identification checked again, so this also shows that the refused choice was
    // undone.
    EXPECT_TRUE(Idle());
}

TEST_F(PageTest, StopLetsTheCycleFinishAndEndsTheWorkerBeforeTheWindowGoes) {
    Answer("*?SA", "SA:1");
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    bool first = true;
    // Holds the first *?LV until the test releases it, which keeps the worker in the middle of a
    // cycle. The handler uses the test's locals by reference, so the worker must have ended before
    // the test returns.
    sim->AddCommand({"*?LV", false, [&](sim::Session&, const sim::Request&) {
                         if (first) {
                             first = false;
                             entered.set_value();
                             released.wait();
                         }
                         return sim::Reply{true, "LV:+ 500", {}};
                     }});
    StartAndIdentify();
    ASSERT_NE(Page().Screen(), nullptr);
    entered.get_future().wait(); // the worker's first cycle is under way
    // A copy of the window's handle, which can still be asked whether the window exists once the
    // screen object is gone.
    const ax::ui::Window screenWindow = *Page().Screen();
    // Stop blocks until the worker is done, and the worker waits for this thread's release, so
    // Stop has to run on another thread.
    auto stopped = std::async(std::launch::async, [&] { Page().OnStopMonitor(); });
    // Still waiting after 300 ms: Stop neither returns nor destroys the window while the cycle is
    // held.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_TRUE(screenWindow.IsValid());
    const int linesBefore = sim->LinesHandled();
    release.set_value();
    stopped.get();
    // The rest of the cycle was asked, and nothing after it.
    EXPECT_EQ(sim->LinesHandled() - linesBefore, 3);
    EXPECT_TRUE(Sent(*sim, "*?ME"));
    EXPECT_FALSE(screenWindow.IsValid());
    EXPECT_EQ(Page().Screen(), nullptr);
    EXPECT_TRUE(Idle());
}

TEST_F(PageTest, ShownPageSaysItIsNotThereYet) {
    // As a parent showing its page does.
    drv.Run([this] {
        Page().ShowWindow(ax::ui::SW_SHOW);
        Page().SendMessage(ax::ui::WM_SHOWWINDOW, 1, 0);
    });
    EXPECT_EQ(Page().GetDlgItemText(kStatus), L"It will be included soon");
    // The fixture's page has these controls from its template, so they must have been hidden when
    // the page was shown.
    for (int id : {kStart, kStop, kFrequency, kAutoIdentify, kAnalogFm})
        EXPECT_FALSE(Page().GetDlgItem(id).IsWindowVisible()) << id;
}
