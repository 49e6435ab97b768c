/*
 * Runs the real port enumeration over a made-up device tree whose tty nodes lead to simulated
 * instruments. The walk takes a family from the USB ids where they settle it, probes other
 * eligible ports with a null command, and publishes what it found in the port list, both combo
 * boxes and the count of ports. The tests compare these with the bytes each simulator received,
 * since a port that must not be probed shows up there. The serial port, the port list and the
 * close request are globals, so the fixture resets or closes what a test may leave behind.
 */
#include "app/Ardelux40Dlg.h"
#include "app/DetectionServices.h"
#include "app/PortEnumeration.h"
#include "DetectFixture.h"
#include "link/Serial.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "SysfsTree.h"
#include "ui/headless/Driver.h"

#include <memory>
#include <vector>

using Strings = std::vector<std::wstring>;

namespace {

// The family USB list: one family of its own id, and the id many products share.
constexpr wchar_t kUsbIds[] = L"VID_0403&PID_6001$TALISKA#VID_0451&PID_3410$TALISKA-II#";

// Supplies two combo boxes in a dialog of their own, standing for the main and the tools selector,
// so that the enumeration can run without the full main window being started.
class PortsTest : public DetectTest {
protected:
    void SetUp() override {
        DetectTest::SetUp();
        // A request still set from elsewhere would end the walk before its first port.
        g_bCloseRequested = false;
        g_strFamilyUsbIds = kUsbIds;
        ASSERT_TRUE(host.Create(main_ids::kTemplate));
        ASSERT_TRUE(host.SubclassDlgItem(main_ids::kPortList, mainCombo));
        ASSERT_TRUE(toolsCombo.Create(ax::ui::Kind::ComboBox, L"", 0, {0, 0, 80, 60}, host, 1014));
        // The published object is a copy that refers to the same control, which is why the tests
        // can read the entries through mainCombo afterwards.
        g_PortCombo.Publish(std::make_shared<CComboBox>(mainCombo));
        g_ToolsPortCombo.Publish(std::make_shared<CComboBox>(toolsCombo));
    }
    void TearDown() override {
        // Closed before the simulators stop, because a probe that was answered leaves this global
        // port open.
        g_SerialPort.Close();
        for (auto& instrument : instruments)
            instrument->Stop();
        // The globals must not keep pointing at controls of a dialog that goes away with the
        // fixture.
        g_PortCombo.Publish(nullptr);
        g_ToolsPortCombo.Publish(nullptr);
        g_bCloseRequested = false;
        DetectTest::TearDown();
    }

    // An instrument on a pseudo-terminal; `fault` makes it misbehave (simulator fault text).
    sim::Simulator& Instrument(const char* fault = "") {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / "taliska.profile");
        instruments.push_back(sim::Simulator::OnPty(options));
        if (*fault) instruments.back()->AddFault(sim::Fault::Parse(fault));
        // The vector owns each simulator through a pointer, so this reference stays valid when
        // later calls make the vector grow.
        return *instruments.back();
    }
    static std::wstring Port(const sim::Simulator& instrument) {
        return ax::AnsiToWide(instrument.SlavePath());
    }
    static std::string Sent(sim::Simulator& instrument) { return instrument.GetTranscript().FromPc(); }

    static Strings Entries(const CComboBox& combo) {
        Strings entries;
        for (int i = 0; i < combo.GetCount(); ++i)
            entries.push_back(combo.GetLBText(i));
        return entries;
    }
    // Both selectors hold "USB/RS232", the found ports and "Ethernet", the first entry selected.
    void ExpectFound(const Strings& ports) {
        Strings expected{L"USB/RS232"};
        expected.insert(expected.end(), ports.begin(), ports.end());
        expected.push_back(L"Ethernet");
        for (const CComboBox* combo : {&mainCombo, &toolsCombo}) {
            EXPECT_EQ(Entries(*combo), expected);
            EXPECT_EQ(combo->GetCurSel(), 0);
        }
        // The count covers found ports only, without the two fixed entries: one instrument gives
        // three entries and a count of 1.
        EXPECT_EQ(window.DetectedPortCount.load(), static_cast<int>(ports.size()));
    }
    bool Logged(const std::wstring& line) const {
        return Log().find(ax::WideToAnsi(line)) != std::string::npos;
    }

    SysfsTree sysfs{tmp.path() / "sys"};
    ax::ui::headless::Driver drv;
    ax::ui::Dialog host;
    CComboBox mainCombo, toolsCombo;
    CArdelux40Dlg window;
    std::vector<std::unique_ptr<sim::Simulator>> instruments;
};

} // namespace

TEST_F(PortsTest, NoSerialDeviceLeavesTheFixedEntries) {
    // Leftovers of an earlier enumeration, the list here and the count below, which the new one
    // has to clear even though it finds nothing.
    g_strPortList = L"ttyS0(RS232)";
    window.DetectedPortCount = 3;
    EnumerateEquipmentPorts(window);
    ExpectFound({});
    EXPECT_EQ(g_strPortList.Get(), L"");
    EXPECT_TRUE(Logged(L"-----Getting COM Ports------<-->"));
    EXPECT_TRUE(Logged(L"Checking for KORVAN equipments connected to PC<-->"));
    EXPECT_TRUE(Logged(L"Listing conneted KORVAN Equipment in PC :<-->"));
}

TEST_F(PortsTest, UsbInstrumentIsKnownByItsIdsWithoutAnyExchange) {
    // This instrument would leave a probe unanswered; it is still listed, because its ids alone
    // decide.
    sim::Simulator& instrument = Instrument("noxoff");
    // The serial number is given in lower case and appears in the logged instance id as AB12.
    sysfs.AddUsbPort("ttyUSB0", "0403", "6001", instrument.SlavePath(), "ab12");
    EnumerateEquipmentPorts(window);
    const std::wstring port = Port(instrument);
    ExpectFound({port});
    EXPECT_EQ(g_strPortList.Get(), port + L"(TALISKA)");
    EXPECT_EQ(Sent(instrument), "");
    for (const std::wstring& line :
         {L"Before Trimming COM Port value : USB Serial Port (" + port + L")",
          L"After Trimming COM Port value : " + port,
          L"Usb Driver Pid & Vid :USB\\VID_0403&PID_6001\\AB12 , Port Name :" + port,
          L"KORVAN USB Equipment found -> Family Name :TALISKA , Port :" + port,
          L"Listing conneted KORVAN Equipment in PC :" + port + L"(TALISKA)<-->"})
        EXPECT_TRUE(Logged(line)) << ax::WideToUtf8(line);
}

// Only a whole id of the list names a family: an empty id, a part of one, or another enumerator's name found
// inside a family's name names none.
TEST_F(PortsTest, OnlyAWholeListedIdNamesAFamily) {
    // KITTY contains the letters TTY, so a search for the enumerator's name through the whole list
    // would wrongly hit it. PID_600 in the last case is likewise the beginning of a listed id.
    g_strFamilyUsbIds = L"VID_0403&PID_6001$KITTY#VID_10C4&PID_EA60$MORVEN#";
    const struct {
        const wchar_t* instanceId;
        const wchar_t* family;
    } cases[] = {
        {L"USB\\VID_10C4&PID_EA60\\01", L"MORVEN"},
        {L"TTY\\TTYS0", L"Error"},
        {L"\\TTYS0", L"Error"},
        {L"USB\\VID_0403&PID_600\\01", L"Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchUsbFamily(c.instanceId, L"ttyS0"), c.family) << ax::WideToUtf8(c.instanceId);
}

// Ports that are no serial port with an instrument to ask: never opened, never listed, not even logged.
TEST_F(PortsTest, PortsThatAreNotProbed) {
    // One working instrument stands behind all three nodes, so a probe of any of them would leave
    // bytes in its transcript.
    sim::Simulator& instrument = Instrument();
    const std::string node = instrument.SlavePath();
    sysfs.AddPciPort("ttyS4", "0x8086", node); // an Intel management port
    sysfs.AddPlaceholder("ttyS1", node);       // a legacy port with no UART
    sysfs.AddVirtualTerminal("tty1", node);    // a tty with no hardware
    EnumerateEquipmentPorts(window);
    ExpectFound({});
    EXPECT_EQ(Sent(instrument), "");
    EXPECT_FALSE(Logged(L"Before Trimming"));
    EXPECT_FALSE(g_SerialPort.IsOpen());
}

TEST_F(PortsTest, OtherPortsAreAskedForTheInstrument) {
    sim::Simulator& answering = Instrument();
    sim::Simulator& silent = Instrument("noxoff");
    sysfs.AddBoardPort("ttyS0", answering.SlavePath());
    sysfs.AddBoardPort("ttyS1", silent.SlavePath());
    EnumerateEquipmentPorts(window);
    const std::wstring port = Port(answering);
    ExpectFound({port});
    EXPECT_EQ(g_strPortList.Get(), port + L"(RS232)");
    // The probe is a single "*" with a carriage return, and a silent port gets it once, without a
    // repeat.
    EXPECT_EQ(Sent(answering), "*\r");
    EXPECT_EQ(Sent(silent), "*\r");
    // The record names the port probed last; the serial port is closed after the silent one.
    EXPECT_EQ(settings.Equipment().E_ComPort, Port(silent));
    EXPECT_FALSE(g_SerialPort.IsOpen());
    // The first element is spelled out as a wstring because the list needs one common element
    // type, and a bare literal would not match the others.
    for (const std::wstring& line :
         {std::wstring(L"ELSE PART  NOT USB"),
          L"Issuing NULL command to check whether a KORVAN equipment is connected to the port : " + port,
          L"KORVAN RS232 equipment found at port : " + port})
        EXPECT_TRUE(Logged(line)) << ax::WideToUtf8(line);
    EXPECT_FALSE(Logged(L"KORVAN RS232 equipment found at port : " + Port(silent)));
}

TEST_F(PortsTest, AnsweringProbeLeavesThePortOpen) {
    sim::Simulator& instrument = Instrument();
    sysfs.AddBoardPort("ttyS0", instrument.SlavePath());
    EnumerateEquipmentPorts(window);
    // The port stays open after an answer; the silent port in the test above was closed.
    EXPECT_TRUE(g_SerialPort.IsOpen());
    EXPECT_EQ(settings.Equipment().E_ComPort, Port(instrument));
}

// The converter id that many products share counts for its family only when the instrument answers; else
// the port is asked again as an RS-232 port.
TEST_F(PortsTest, SharedConverterIdIsBelievedOnlyAfterAProbe) {
    struct Case {
        const char* fault;
        const wchar_t* kind;
        const char* sent;
    };
    // With count=1 the fault takes effect once: the probe for the shared id goes unanswered, the
    // second one, as RS-232, succeeds, and the transcript holds two commands.
    for (const Case& c : {Case{"", L"TALISKA-II", "*\r"}, Case{"noxoff@count=1", L"RS232", "*\r*\r"}}) {
        SCOPED_TRACE(c.fault);
        sim::Simulator& instrument = Instrument(c.fault);
        // The size of the instrument list makes the names differ between the cases: ttyUSB1, then
        // ttyUSB2.
        const std::string tty = "ttyUSB" + std::to_string(instruments.size());
        sysfs.AddUsbPort(tty, "0451", "3410", instrument.SlavePath());
        EnumerateEquipmentPorts(window);
        const std::wstring port = Port(instrument);
        ExpectFound({port});
        EXPECT_EQ(g_strPortList.Get(), port + L"(" + c.kind + L")");
        EXPECT_EQ(Sent(instrument), c.sent);
        EXPECT_TRUE(Logged(L"Issuing NULL command to check whether a KORVAN(TALISKA-II,VID_0451&PID_3410) "
                           L"equipment is connected to the port : " +
                           port));
        // The answered probe left the port open. Closing it and removing the device entry lets the
        // next case find its own port alone, as ExpectFound() requires.
        g_SerialPort.Close();
        std::filesystem::remove_all(sysfs.Root() / "class" / "tty" / tty);
    }
}

TEST_F(PortsTest, TwoInstrumentsAreListedInDeviceOrder) {
    sim::Simulator& usb = Instrument();
    sim::Simulator& rs232 = Instrument();
    // Added first but expected second: the order follows the device names, ttyS0 before ttyUSB0,
    // and not the order of adding.
    sysfs.AddUsbPort("ttyUSB0", "0403", "6001", usb.SlavePath());
    sysfs.AddBoardPort("ttyS0", rs232.SlavePath());
    EnumerateEquipmentPorts(window);
    ExpectFound({Port(rs232), Port(usb)});
    EXPECT_EQ(g_strPortList.Get(), Port(rs232) + L"(RS232)," + Port(usb) + L"(TALISKA)");
}

TEST_F(PortsTest, CloseRequestEndsTheWalkBeforeTheNextPort) {
    sim::Simulator& instrument = Instrument();
    sysfs.AddBoardPort("ttyS0", instrument.SlavePath());
    // Set before the walk starts, so no port is visited, yet both selectors still receive their
    // fixed entries.
    g_bCloseRequested = true;
    EnumerateEquipmentPorts(window);
    ExpectFound({});
    EXPECT_EQ(Sent(instrument), "");
}

TEST_F(PortsTest, ResetForgetsTheEquipmentAndEnumeratesAgain) {
    sim::Simulator& instrument = Instrument();
    sysfs.AddUsbPort("ttyUSB0", "0403", "6001", instrument.SlavePath());
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.E_Name = L"TALISKA-HD";
        r.E_TelnetIP = L"10.0.0.2";
        r.TelnetPort = 2222;
    });
    DetectionServices services(window);
    // The services must be in place before the reset, which enumerates through them.
    window.SetServices(&services);
    window.ResetAndEnumeratePorts();
    EXPECT_EQ(settings.Equipment().E_Name, L"");
    // -1 is the port number of a record without an Ethernet link, so the reset restores it instead
    // of writing 0.
    EXPECT_EQ(settings.Equipment().TelnetPort, -1);
    ExpectFound({Port(instrument)});
}
