// The EQUIPMENT list's first level: the window detects the instrument (the simulator on a pty) with the main
// window's identification and lists the kinds of its family; without an instrument it says so.
#include "ResourceFixture.h"

#include <algorithm>
#include "app/Ardelux40Dlg.h"
#include "app/WindowPosition.h"
#include "link/Serial.h"
#include "platform/Text.h"
#include "resource/ResourceWindow.h"
#include "simulator/Simulator.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"

using namespace ax::ui;
using namespace resource_ids;

namespace {

// Port enumeration that finds the simulator's pty as a USB instrument of a family.
class SimulatorPorts : public MainWindowServices {
public:
    // The port string has the form "port(family)". An empty port yields an empty list and a count
    // of 0, which is how a test runs with no instrument attached.
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        g_strPortList = port.empty() ? L"" : port + L"(" + family + L")";
        window.DetectedPortCount = port.empty() ? 0 : 1;
    }
    // Both start empty. A test sets them before it opens the root row, because the ports are
    // enumerated only during that detection.
    std::wstring port, family;
};

class EquipmentTest : public ResourceTest {
protected:
    // The detection services go in before the page is created and shown, so no detection can run
    // without them. Page calls go through the driver's Run.
    void SetUp() override {
        ResourceTest::SetUp();
        page.SetDetectionServices(&ports);
        drv.Run([this] {
            page.CreatePage(nullptr);
            ShowWindowNotified(page);
        });
    }
    // The page goes first, then the serial port is closed, and only then does the simulator at the
    // other end of the pty stop. A test without an instrument leaves sim null, hence the check.
    void TearDown() override {
        drv.Run([this] { page.DestroyWindow(); });
        g_SerialPort.Close();
        if (sim) sim->Stop();
        ResourceTest::TearDown();
    }
    // Reads column 0 of every row from top to bottom, so comparisons with the result check the
    // order as well as the names.
    std::vector<std::wstring> Items() {
        std::vector<std::wstring> items;
        ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
        for (int i = 0; i < list.GetItemCount(); ++i)
            items.push_back(list.GetItemText(i, 0));
        return items;
    }
    void OpenEquipmentRoot() { Open(L"Equipment"); }
    // Opens a row by its exact text, including any "(R)" or "(RW)" suffix, then waits for the
    // worker to end so that the caller sees the finished list. A failed ASSERT leaves only this
    // helper; the test itself goes on.
    void Open(const std::wstring& item) {
        const auto items = Items();
        // In {"..", "Datalogger", "ChannelPlan"} the item "ChannelPlan" gives row 2. A missing
        // item gives 3, the size of the list, which the next check rejects.
        const int row = int(std::find(items.begin(), items.end(), item) - items.begin());
        ASSERT_LT(row, int(items.size())) << ax::WideToUtf8(item);
        drv.SelectRows(page.GetDlgItem(kEquipmentList), {row});
        drv.DoubleClick(page.GetDlgItem(kEquipmentList));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(90)));
    }

    ax::ui::headless::Driver drv;
    // Declared before page and so destroyed after it: the page was handed the address of this
    // object in SetUp.
    SimulatorPorts ports;
    std::unique_ptr<sim::Simulator> sim;
    Resource_Update page;
};

} // namespace

TEST_F(EquipmentTest, TheDetectedFamilysKindsFillTheList) {
    sim::Options options;
    options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                         "profiles" / "taliska.profile");
    options.folder = tmp.path() / "instrument";
    // The backslash is an ordinary character in a file name on this platform, so "..\UP.CAN" is
    // one file inside FI04 whose name would climb a folder where backslashes separate paths.
    for (const char* file : {"FI04/PLAN_A.CAN", "FI04/..\\UP.CAN", "FI05/PLAN_B.CAN", "FI0A/ROOF.DL"})
        Put(options.folder / file, "plan");
    sim = sim::Simulator::OnPty(options);
    ports.port = ax::AnsiToWide(sim->SlavePath());
    ports.family = L"TALISKA";
    OpenEquipmentRoot();
    // The family record of Equipment.xml names the family id "10": its two kinds.
    const std::vector<std::wstring> expected = {L"..", L"Datalogger", L"ChannelPlan"};
    EXPECT_EQ(Items(), expected);
    // A finished detection has to leave the shared flag at 0 and the Exit button usable.
    EXPECT_EQ(CArdelux40DlgShared::CommonFlag.load(), 0);
    EXPECT_TRUE(page.GetDlgItem(kExit).IsWindowEnabled());
    EXPECT_EQ(page.GetDlgItemText(kModelName), settings.Equipment().E_Name);

    Open(L"ChannelPlan");
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"Sat", L"Ter"}));
    Open(L"Sat");
    // Sat merges two instrument folders: PLAN_A from FI04 is marked (R) and PLAN_B from FI05 (RW).
    // The refused name takes no row and is only logged.
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"PLAN_A.CAN(R)", L"PLAN_B.CAN(RW)"}));
    EXPECT_EQ(page.GetDlgItemText(kEquipmentFolder), L"ChannelPlan/Sat");
    EXPECT_NE(Log().find("Name from the equipment refused : ..\\UP.CAN"), std::string::npos);
    EXPECT_EQ(Log().find("*1234&"), std::string::npos) << "the access code is never logged";
    Open(L"..");
    // On the way up the two folders come in the opposite order to the way down, Ter before Sat,
    // and the comparison depends on that order.
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"Ter", L"Sat"}));
    Open(L"..");
    EXPECT_EQ(Items(), expected);
    Open(L"Datalogger");
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"ROOF.DL"}));
}

TEST_F(EquipmentTest, DeletingRemovesTheRowsOfTheDeletedItemsAndStopsAtARefusal) {
    sim::Options options;
    options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                         "profiles" / "taliska.profile");
    options.folder = tmp.path() / "instrument";
    for (const char* file : {"FI04/A.CAN", "FI04/B.CAN", "FI05/C.CAN"})
        Put(options.folder / file, "plan");
    sim = sim::Simulator::OnPty(options);
    ports.port = ax::AnsiToWide(sim->SlavePath());
    ports.family = L"TALISKA";
    OpenEquipmentRoot();
    Open(L"ChannelPlan");
    Open(L"Sat");
    // This fixes the row numbers used below: 0 is "..", 1 is A, 2 is B and 3 is C.
    ASSERT_EQ(Items(), (std::vector<std::wstring>{L"..", L"A.CAN(R)", L"B.CAN(R)", L"C.CAN(RW)"}));

    // B is refused once and deleted by a repeat: every row of a deleted item goes, and only those.
    sim->AddFault(sim::Fault::Parse("nak@cmd=*FD04B.CAN@count=1"));
    drv.SelectRows(page.GetDlgItem(kEquipmentList), {1, 2});
    // The answer is queued before the click, since the click is what brings up the confirmation
    // box.
    drv.AnswerNextBox(IDYES);
    drv.Click(page.GetDlgItem(kDeleteFromEquipment));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(30)));
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"C.CAN(RW)"}));
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(176));

    Open(L"..");
    Open(L"Sat");
    // Three refusals of the same command outlast the repeats, where the single one above did not,
    // so this time the deletion fails at B.
    sim->AddFault(sim::Fault::Parse("nak@cmd=*FD04B.CAN@count=3"));
    drv.SelectRows(page.GetDlgItem(kEquipmentList), {1, 2, 3});
    drv.AnswerNextBox(IDYES);
    drv.Click(page.GetDlgItem(kDeleteFromEquipment));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(30)));
    EXPECT_EQ(drv.Boxes().back().text, settings.Equipment().E_Name + L" " + settings.GetLanguageText(62));
    // A failed deletion takes the list back to its root row instead of leaving the folder open.
    EXPECT_EQ(Items(), std::vector<std::wstring>{L"Equipment"});
    const std::string log = Log();
    // C is selected after B, so a success line for it would mean the run had carried on past the
    // refusal.
    EXPECT_EQ(log.find("deleted successfully  :C.CAN"), std::string::npos) << "nothing after the refusal";
}

// A unit that cannot be identified gives one box, the window's own; the record keeps the port that was tried.
// An RS-232 unit is asked "*?NA" once.
TEST_F(EquipmentTest, AFailedIdentificationGivesOneBox) {
    struct Case {
        const wchar_t* kind; // of the port: "RS232" or the family of a USB unit
        // The command the simulator refuses: the name query for the RS-232 unit, "*?VE" for the
        // USB one.
        const char* fault;
    };
    for (const Case c : {Case{L"RS232", "nak@cmd=*?NA"}, Case{L"TALISKA", "nak@cmd=*?VE"}}) {
        SCOPED_TRACE(ax::WideToUtf8(c.kind));
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / "taliska.profile");
        sim = sim::Simulator::OnPty(options);
        sim->AddFault(sim::Fault::Parse(c.fault));
        ports.port = ax::AnsiToWide(sim->SlavePath());
        ports.family = c.kind;
        // The driver keeps its boxes from one pass of the loop to the next, so each case is
        // counted from here.
        const size_t before = drv.Boxes().size();
        OpenEquipmentRoot();
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, settings.GetLanguageText(69) + L"\n" + settings.GetLanguageText(76));
        EXPECT_EQ(settings.Equipment().E_ComPort, ports.port);
        EXPECT_EQ(Items(), std::vector<std::wstring>{L"Equipment"});
        const std::string sent = sim->GetTranscript().FromPc();
        EXPECT_EQ(sent.find("*?NAM"), std::string::npos);
        // The first and last positions are equal when the query occurs once, and also when it is
        // absent, as both are then npos. The trailing "\r" keeps longer commands that begin the
        // same way from matching.
        EXPECT_EQ(sent.find("*?NA\r"), sent.rfind("*?NA\r")) << "one name query";
        // The next case opens a new pty, so the port is closed here, before its simulator stops.
        g_SerialPort.Close();
        sim->Stop();
    }
}

// The port is left empty and no simulator is started, so the enumeration reports zero ports. The
// box has the same text as a failed identification; the log line tells the two apart.
TEST_F(EquipmentTest, WithoutAnInstrumentTheListStaysAtItsRoot) {
    OpenEquipmentRoot();
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(69) + L"\n" + settings.GetLanguageText(76));
    EXPECT_EQ(Items(), std::vector<std::wstring>{L"Equipment"});
    EXPECT_NE(Log().find("No KORVAN equipment connected to the PC"), std::string::npos);
}
