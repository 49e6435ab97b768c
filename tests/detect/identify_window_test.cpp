// Detection through the main window against the instrument simulator on a pty: the Detect button, the family
// record from the server or Equipment.xml, the basic details, and the boxes of the failures.
#include "app/EquipmentIdentification.h"
#include "app/MainWindowFixture.h"
#include "app/PortEnumeration.h"
#include "DetectFixture.h"
#include "link/Serial.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "servers/ServletDouble.h"
#include "simulator/Simulator.h"
#include "SysfsTree.h"

#include <fstream>

using namespace main_ids;

namespace {

// Real identification; enumeration finds the simulator's pty, of the kind the test names.
class IdentifyServices : public MainWindowServices {
public:
    // Leaves the same traces as a real enumeration: the port list, the count and the refilled
    // combo box. With a pty /dev/pts/3 of kind MORVEN the list reads "/dev/pts/3(MORVEN)" and the
    // count is 1; with no port the list is empty and just the two fixed entries remain.
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        // Counted before the branch, so both the real and the simulated enumeration are included.
        ++enumerations;
        // The leading :: selects the free function; without it this method would be named instead.
        if (fromDevices) return ::EnumerateEquipmentPorts(window);
        g_strPortList = port.empty() ? L"" : port + L"(" + kind + L")";
        window.DetectedPortCount = port.empty() ? 0 : 1;
        const std::shared_ptr<CComboBox> ports = g_PortCombo.Get();
        ports->ResetContent();
        ports->AddString(L"USB/RS232");
        if (!port.empty()) ports->AddString(port);
        ports->AddString(L"Ethernet");
        // Entry 0 is "USB/RS232", the choice for automatic detection, so a found port sits at
        // index 1.
        ports->SetCurSel(0);
    }
    // Keeps the result for the test, which presses a button and has no return value to look at.
    bool Call_DetectMethod(CArdelux40Dlg& window) override { return detected = ::Call_DetectMethod(window); }
    void GetMorvenResources(CArdelux40Dlg&, const std::wstring& family) override { morvenResources = family; }

    // Plain strings without a lock: Instrument() sets them while no detection runs, and the tests
    // read them after Detect() has waited for the workers.
    std::wstring port, kind;
    // Enumerate the ports of the device tree in place of the test's own port.
    std::atomic<bool> fromDevices{false};
    std::atomic<int> enumerations{0};
    std::atomic<bool> detected{false};
    std::wstring morvenResources;
};

// Two family records separated by "#". The second has another name and command type 7, so a test
// that finds TALISKA and type 0 has shown that the first record is the one used.
const char kTaliskaReply[] =
    "fname=TALISKA&fid=10&fbaud=19200&fcname=*?NA&fcver=*?VE&fceid=*?ID&fformat=BINARY&fcmdtype=0"
    "&frecovery=Recovery&fpatch=&fbootflag=0#fname=OTHER&fcmdtype=7";

// Runs the real main window with its own program folder, holding a copy of Equipment.xml and a
// Server.xml that each test may rewrite. A test normally calls UseServer(), then Instrument(),
// then Detect(), and afterwards compares labels, record, log and the bytes the simulator received.
class IdentifyTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(program);
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Equipment.xml",
                                   program / "Equipment.xml");
        // A loopback address keeps the tests that set up no servlet away from outside servers.
        UseServer("http://127.0.0.1:1");
        Start(&identify);
        // The workers begun at start must have ended before the program folder is switched under
        // them.
        WaitForWorkers();
        // Family files and servlets of the test's own; the language stays the one loaded at start.
        g_strProgramFolder = ax::FromPath(program);
    }
    // The window is taken down first, then the port is closed, and the simulator at its other end
    // stops last. Tests without an instrument leave `sim` null.
    void TearDown() override {
        MainWindowTest::TearDown();
        g_SerialPort.Close();
        if (sim) sim->Stop();
    }

    void UseServer(const std::string& location) {
        // Opening the stream truncates the file, so a second call replaces the first server. The
        // ampersand in the access code has to be written as an entity here; the instrument
        // receives the plain character.
        std::ofstream(program / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
            << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<11>Family</11>\n"
               "<AccessCode0>*4321&amp;</AccessCode0><AccessCode2>*12345</AccessCode2>\n</Server>\n";
    }
    // The instrument of `profile` on a pty, found by enumeration as a port of `kind`.
    void Instrument(const std::string& profile, const std::wstring& kind,
                    const std::vector<std::string>& faults = {}, const std::string& name = "") {
        // Lets one test go through several instruments; the previous one ends before its
        // replacement starts.
        if (sim) sim->Stop();
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / profile);
        // Overrides the name from the profile, for answers that a profile file does not hold.
        if (!name.empty()) options.profile.name = name;
        sim = sim::Simulator::OnPty(options);
        for (const std::string& fault : faults)
            sim->AddFault(sim::Fault::Parse(fault));
        identify.port = ax::AnsiToWide(sim->SlavePath());
        identify.kind = kind;
        // Puts the new pty into the port list, because Detect() can only select an entry that is
        // there. This also raises the enumeration counter by one.
        drv.Run([this] { identify.EnumerateEquipmentPorts(dlg); });
    }
    // Presses Detect with `entry` chosen and waits until the detection and what it started have ended.
    void Detect(const std::wstring& entry) {
        drv.SelectText(dlg.GetDlgItem(kPortList), entry);
        drv.Click(dlg.GetDlgItem(kDetect));
        // The detection runs on worker threads, so results are complete only when none is left. A
        // timeout fails the test but returns from this helper alone; the caller's checks still
        // run.
        ASSERT_TRUE(drv.WaitFor([] { return WorkerThread::RunningCount() == 0; }, std::chrono::seconds(90)));
    }
    std::wstring Label(int id) { return dlg.GetDlgItem(id).GetWindowText(); }
    bool Enabled(int id) { return dlg.GetDlgItem(id).IsWindowEnabled(); }
    std::string Port() const { return ax::WideToUtf8(identify.port); }

    std::filesystem::path program = tmp.path() / "program";
    IdentifyServices identify;
    std::unique_ptr<sim::Simulator> sim;
};

} // namespace

TEST_F(IdentifyTest, ClassicRs232InstrumentIsIdentifiedFromTheServersFamilyRecord) {
    // The double maps a servlet path to its reply in JSON. The reply can be pasted in unescaped
    // because it contains no quotes or backslashes.
    ServletDouble servlet(tmp.path(), std::string(R"({"/servlet/Family": ")") + kTaliskaReply + "\"}");
    UseServer(servlet.BaseUrl());
    Instrument("zentro.profile", L"RS232");
    Detect(identify.port);

    EXPECT_TRUE(identify.detected);
    EXPECT_EQ(Label(kModelValue), L"ZENTRO-5 QSX");
    EXPECT_EQ(Label(kSerialValue), L"5512");
    EXPECT_EQ(Label(kVersionValue), L"3.10.2");
    EXPECT_EQ(Label(kPortValue), identify.port);
    // A serial link shows the port caption from the language file, with the colon added by the
    // program.
    EXPECT_EQ(Label(kPortCaption), Text(22) + L":");
    EXPECT_TRUE(Enabled(kAutomaticUpdate) && Enabled(kManualUpdate) && Enabled(kDetect) &&
                Enabled(kPortList));
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_FamilyName, L"TALISKA");
    EXPECT_EQ(r.E_FamilyID, L"10");
    EXPECT_EQ(r.E_FileFormat, L"BINARY");
    EXPECT_EQ(r.CommandType, 0);
    EXPECT_EQ(r.BaudRate, 19200);
    EXPECT_EQ(r.Options, 1);
    EXPECT_EQ(r.EquipmentId, 5);
    // No address and port -1 mark a link that is not Ethernet.
    EXPECT_EQ(r.E_TelnetIP, L"");
    EXPECT_EQ(r.TelnetPort, -1);

    const std::string log = Log();
    EXPECT_NE(
        log.find(AsLogged("\n\tCOM Port No  : " + Port() +
                          "\n\tName         : ZENTRO-5 QSX\n\tSerial No    : 5512\n\tVersion No   : 3.10.2"
                          "\n\tFamily Name  : TALISKA\n\tFamily ID    : 10\n\tFile Format  : BINARY"
                          "\n\tCommand Type : 0\n\tOptions      : 01\n\tOptions Ext  : 00\n")),
        std::string::npos)
        << log;
    // Compared with the raw file, hence the CR LF line ends.
    EXPECT_NE(log.find("Product Name : ZENTRO-5\r\nID : 00000001\r\n\tSatellite is set"), std::string::npos);
    EXPECT_EQ(log.find("4321"), std::string::npos) << "the access code stays out of the log";
    // The subfamily is asked first, the access code unlocks the reads, and bit 31 clear asks no "*?IDEXT".
    const std::string sent = sim->GetTranscript().FromPc();
    EXPECT_TRUE(SentInOrder(sent, {"*?NA\r", "*4321&\r", "*?PP5700000F\r"})) << sent;
    EXPECT_EQ(sent.find("*?IDEXT"), std::string::npos);
    EXPECT_TRUE(drv.Boxes().empty());
    const auto requests = servlet.Requests();
    // One detection asks the server once. The kind RS232 says nothing about the family, so the
    // request carries the instrument's name, with its space encoded as %20.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("action=RS232&value=ZENTRO-5%20QSX"), std::string::npos) << requests[0];
}

TEST_F(IdentifyTest, AutomaticDetectionOfAMorvenOnUsbTakesTheFamilyFromEquipmentXml) {
    // The server knows no such family, which sends the detection on to the local Equipment.xml.
    ServletDouble servlet(tmp.path(), R"({"/servlet/Family": "FAMILY_NOTFOUND"})");
    UseServer(servlet.BaseUrl());
    Instrument("morven.profile", L"MORVEN");
    Detect(L"USB/RS232");

    EXPECT_TRUE(identify.detected);
    EXPECT_EQ(Label(kModelValue), L"MORVEN-8");
    EXPECT_EQ(Label(kSerialValue), L"40123");
    EXPECT_EQ(Label(kVersionValue), L"1.02");
    EXPECT_EQ(Label(kPortValue), identify.port);
    // Automatic detection began at entry 0 and moves the selection to the port it found.
    EXPECT_EQ(dlg.Item<ax::ui::ComboBox>(kPortList).GetCurSel(), 1);
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_FamilyName, L"MORVEN");
    EXPECT_EQ(r.E_FamilyID, L"50");
    EXPECT_EQ(r.CommandType, 2);
    EXPECT_EQ(r.BaudRate, 230400);
    // Bit 31 is set here, unlike in the classic test, so the extended options are read as well and
    // come back as 1.
    EXPECT_EQ(r.Options, int32_t(0xC0000000));
    EXPECT_EQ(r.OptionsExt, 1);
    EXPECT_EQ(identify.morvenResources, L"MORVEN");

    const std::string log = Log();
    EXPECT_NE(log.find("Checking DB Result : FAMILY_NOTFOUND"), std::string::npos);
    EXPECT_NE(log.find("Found family tag : MORVEN"), std::string::npos);
    EXPECT_NE(log.find(AsLogged("\n\tName         : MORVEN-8\n\tSerial No    : 40123\n\tVersion No   : 1.02"
                                "\n\tFamily Name  : MORVEN\n\tFamily ID    : 50\n\tFile Format  : XML"
                                "\n\tCommand Type : 2\n\tOptions      : C0000000\n\tOptions Ext  : 01\n")),
              std::string::npos)
        << log;
    // C0000000 sets the two leftmost positions, 0 and 1; position 1 is the one the XML table
    // names.
    EXPECT_NE(log.find("\tTerrestre is set"), std::string::npos);
    EXPECT_EQ(log.find("12345"), std::string::npos) << "the access code stays out of the log";
    EXPECT_TRUE(drv.Boxes().empty());
}

TEST_F(IdentifyTest, InstrumentInBootModeIsOfferedToTheBootPage) {
    Instrument("zentro_boot.profile", L"TALISKA");
    // The answer must be queued before Detect is pressed, as the box comes up during the detection
    // and Detect() waits for its end.
    drv.AnswerNextBox(ax::ui::IDYES);
    Detect(identify.port);

    // Boot mode does not count as a detection, although the record below is filled with what the
    // instrument reported.
    EXPECT_FALSE(identify.detected);
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(75) + L"\n" + Text(76));
    EXPECT_EQ(boxes[0].caption, Text(101));
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_Name, L"BOOT SYSTEM ZENTRO-5");
    EXPECT_EQ(r.E_SerialNo, L"Recovery");
    EXPECT_EQ(r.E_Version, L"RECOVERY.QSX");
    EXPECT_EQ(r.CommandType, 0);
    EXPECT_TRUE(dlg.m_bootPage.IsWindowVisible());
    // In the middle of the screen, wherever the main window was.
    const ax::ui::Rect page = dlg.m_bootPage.GetWindowRect();
    // Left plus right equals the screen width exactly when both margins are equal: on a width of
    // 1000, a page from 300 to 700 adds up to 1000.
    EXPECT_EQ(page.left + page.right, ax::ui::GetSystemMetrics(ax::ui::SM_CXSCREEN));
    EXPECT_EQ(page.top + page.bottom, ax::ui::GetSystemMetrics(ax::ui::SM_CYSCREEN));
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(Label(kModelValue), L"");
    EXPECT_FALSE(Enabled(kAutomaticUpdate));
    EXPECT_NE(Log().find("BOOT MODE WINDOW INVOKED"), std::string::npos);
}

TEST_F(IdentifyTest, FailedDetectionsEndWithTheirBox) {
    // Some cases get no answer and end only when the serial waits expire, so these limits govern
    // how long the loop takes.
    g_nXonTimeout = 300;
    g_nAckTimeout = 600;
    struct Case {
        const char* name;
        const char* profile;
        const wchar_t* kind;
        std::vector<std::string> faults;
        // Number of the box's text in the language file.
        int text;
        // Whether the failed detection goes on to list the ports again.
        bool enumeratesAgain;
        const char* logged;
    };
    // When the instrument answers but its family cannot be resolved, text 355 is shown and the
    // port list stays. When an answer is missing or the link breaks, text 357 is shown and the
    // ports are enumerated anew.
    const Case cases[] = {
        // A subfamily no family lists: the family is found nowhere.
        {"unknown subfamily",
         "unknown_subfamily.profile",
         L"RS232",
         {},
         355,
         false,
         "Invalid File format type value in configuration file : "},
        {"no subfamily answer",
         "zentro.profile",
         L"RS232",
         {"nak@cmd=*?NA"},
         357,
         true,
         "Error in geting subfamily name"},
        {"silent port",
         "taliska.profile",
         L"TALISKA-HD",
         {"silence"},
         357,
         true,
         "Error getting details of the equipment"},
        {"vanished port",
         "morven.profile",
         L"MORVEN",
         {"disconnect:0@cmd=*?NAME"},
         357,
         true,
         "Error in getting the details of the equipment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(DataFolder() / "Log" / "Day.log");
        Instrument(c.profile, c.kind, c.faults);
        // Taken after Instrument(), which enumerates once itself; only what the detection adds is
        // to count.
        const int before = identify.enumerations;
        // The driver keeps the boxes of earlier cases, so the case is judged by the increase and
        // by the last box.
        const size_t boxesBefore = drv.Boxes().size();
        Detect(identify.port);
        EXPECT_FALSE(identify.detected);
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text, Text(c.text));
        EXPECT_EQ(boxes.back().caption, Text(99));
        EXPECT_EQ(identify.enumerations - before, c.enumeratesAgain ? 1 : 0);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_EQ(Label(kModelValue), L"");
        EXPECT_FALSE(Enabled(kAutomaticUpdate) || Enabled(kManualUpdate));
        EXPECT_TRUE(Enabled(kDetect));
    }
}

// The unit's name answer goes to the log (mailed to support) on one line, whatever it holds.
TEST_F(IdentifyTest, ANameAnswerWithALineFeedKeepsToItsLogLine) {
    // The name holds a real line feed. The log must show it as a backslash and the letter n, or
    // the record would break into two lines. The kind RS232 makes the program ask for the name at
    // all.
    Instrument("unknown_subfamily.profile", L"RS232", {}, "ZEN\nTRO-77");
    Detect(identify.port);
    EXPECT_FALSE(identify.detected);
    EXPECT_NE(Log().find("Result for the command *?NA : ZEN\\nTRO-77<-->"), std::string::npos) << Log();
}

TEST_F(IdentifyTest, AutomaticDetectionWithNothingFoundSaysSo) {
    // No instrument was set up, so the port is empty and the enumeration reports a count of 0.
    Detect(L"USB/RS232");
    EXPECT_FALSE(identify.detected);
    const auto boxes = drv.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(69) + L"\n" + Text(76));
    EXPECT_EQ(boxes[0].caption, Text(101));
    // With nothing found, the selection stays on automatic.
    EXPECT_EQ(dlg.Item<ax::ui::ComboBox>(kPortList).GetCurSel(), 0);
    EXPECT_NE(Log().find("No KORVAN equipment connected to the PC"), std::string::npos);
}

TEST_F(IdentifyTest, UsbInstrumentOfTheDeviceTreeIsFoundAndIdentified) {
    // The empty kind leaves no family in the port list, so the MORVEN expected below has to come
    // from the device tree.
    Instrument("morven.profile", L"");
    SysfsTree sysfs(tmp.path() / "sys");
    // The ids are in lower case here and in upper case in the list below; the match has to succeed
    // all the same.
    sysfs.AddUsbPort("ttyACM0", "2a6e", "0050", sim->SlavePath());
    g_strFamilyUsbIds = L"VID_2A6E&PID_0050$MORVEN#";
    // Set after Instrument(), which still needs the simulated enumeration; from here on the
    // detection walks the device tree.
    identify.fromDevices = true;
    Detect(L"USB/RS232");

    EXPECT_TRUE(identify.detected);
    EXPECT_EQ(g_strPortList.Get(), identify.port + L"(MORVEN)");
    EXPECT_EQ(Label(kModelValue), L"MORVEN-8");
    EXPECT_EQ(Label(kPortValue), identify.port);
    EXPECT_EQ(settings.Equipment().E_FamilyName, L"MORVEN");
    // A USB instrument of a known family is never asked its subfamily.
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*?NA\r"), std::string::npos);
}
