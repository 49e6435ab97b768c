// The Ethernet connection dialog: what it shows, its hints, its keys, Cancel, and the connect-only run.
#include "EthernetFixture.h"

#include "foundation/Settings.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <cstdint>

using namespace ax::ui;

namespace {

struct ShownAddress {
    const wchar_t* recordedIp;
    int recordedPort;
    bool blank;
    std::uint8_t b[4];
};

} // namespace

TEST_F(EthernetTest, ShowsTheLastEthernetAddressWithThePortHiddenAt2222) {
    TelnetDlg::SetDefaultPort(2222);
    const ShownAddress cases[] = {
        {L"192.168.1.20", 2222, false, {192, 168, 1, 20}},
        {L"10.0.0.7", -1, true, {0, 0, 0, 0}}, // an address without a port is no Ethernet detection
        {L"", 2222, true, {0, 0, 0, 0}},
    };
    for (const ShownAddress& c : cases) {
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_TelnetIP = c.recordedIp;
            r.TelnetPort = c.recordedPort;
        });
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        const IpAddressCtrl address = dialog.Item<IpAddressCtrl>(3872);
        std::uint8_t b[4] = {};
        address.GetAddress(b[0], b[1], b[2], b[3]);
        EXPECT_EQ(address.IsBlank(), c.blank) << c.recordedIp;
        EXPECT_EQ(std::vector<std::uint8_t>(b, b + 4), std::vector<std::uint8_t>(c.b, c.b + 4))
            << c.recordedIp;
        EXPECT_FALSE(dialog.GetDlgItem(3855).IsWindowVisible());
        EXPECT_FALSE(dialog.GetDlgItem(3491).IsWindowVisible());
        EXPECT_EQ(dialog.GetDlgItemText(3855), L"2222");
        for (int empty : {3934, 3935, 3456})
            EXPECT_EQ(dialog.GetDlgItemText(empty), L"") << empty;
        EXPECT_EQ(dialog.GetDlgItemText(3857), Text(48));
        EXPECT_EQ(dialog.GetDlgItemText(3858), Text(40));
        EXPECT_EQ(dialog.GetDlgItemText(3853), Text(149));
        driver.Click(dialog.GetDlgItem(3858));
        EXPECT_EQ(run.get(), IDCANCEL);
        EXPECT_EQ(dialog.Port(), -1);
    }
}

TEST_F(EthernetTest, BlankAddressHintsAndStartsNothingAndEscapeDoesNotClose) {
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    const Window address = dialog.GetDlgItem(3872);
    driver.Click(dialog.GetDlgItem(3857));
    EXPECT_EQ(dialog.GetDlgItemText(3934), Text(151));
    EXPECT_TRUE(dialog.GetDlgItem(3857).IsWindowEnabled());
    EXPECT_EQ(dialog.Port(), -1);
    // Typing an address clears the hint; blanking it again brings the hint back.
    driver.SetAddress(address, 10, 1, 2, 3);
    EXPECT_EQ(dialog.GetDlgItemText(3934), L"");
    driver.ClearAddress(address);
    EXPECT_EQ(dialog.GetDlgItemText(3934), Text(151));
    driver.PressKey(dialog, VK_ESCAPE);
    driver.Close(dialog);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.IsEnded());
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
    EXPECT_EQ(Log().find("Checking Telnet Connection"), std::string::npos);
    EXPECT_NE(Log().find("User Exited Telnet Window"), std::string::npos);
    EXPECT_TRUE(driver.Boxes().empty());
}

// Connect-only: Enter acts as Ok; the dialog closes once connected, with "SUCCESS", and the instrument is
// sent nothing and the equipment record is not touched.
TEST_F(EthernetTest, TerminalModeOnlyConnectsAndLeavesTheRecordAlone) {
    auto instrument = Instrument(kMorvenProfile);
    EquipmentRecord serial;
    serial.E_Name = L"KOVI";
    serial.E_ComPort = L"/dev/ttyUSB0";
    serial.CommandType = 1;
    settings.SetEquipment(serial);
    g_strMode = L"TERMINAL";
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    driver.SetAddress(dialog.GetDlgItem(3872), 127, 0, 0, 1);
    driver.PressKey(dialog, VK_RETURN);
    EXPECT_FALSE(dialog.GetDlgItem(3857).IsWindowEnabled());
    EXPECT_TRUE(driver.WaitFor([&] { return dialog.GetDlgItemText(3456) == Text(167); }));
    ASSERT_EQ(run.get(), IDOK);
    EXPECT_EQ(g_strMode.Get(), L"SUCCESS");
    EXPECT_EQ(dialog.Address(), L"127.0.0.1");
    EXPECT_EQ(dialog.Port(), instrument->Port());
    EXPECT_TRUE(g_TelnetSocket.IsConnected());
    EXPECT_EQ(instrument->GetTranscript().FromPc(), "");
    const EquipmentRecord after = settings.Equipment();
    EXPECT_EQ(after.E_Name, L"KOVI");
    EXPECT_EQ(after.E_ComPort, L"/dev/ttyUSB0");
    EXPECT_EQ(after.E_TelnetIP, L"");
    EXPECT_EQ(after.TelnetPort, -1);
    EXPECT_TRUE(LogHas("***** Checking Telnet Connection **********\n IpAddress :127.0.0.1\nPort No :" +
                       std::to_string(instrument->Port())));
    EXPECT_TRUE(driver.Boxes().empty());
}

TEST_F(EthernetTest, TerminalModeRefusedShowsItsBoxAndStaysOpenForAnotherTry) {
    auto instrument = Instrument(kMorvenProfile);
    const int port = instrument->Port();
    instrument.reset(); // nothing listens there any more
    TelnetDlg::SetDefaultPort(port);
    g_strMode = L"TERMINAL";
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    ConnectToLoopback(dialog);
    ASSERT_TRUE(driver.WaitFor([&] { return !driver.Boxes().empty(); }));
    ASSERT_TRUE(BackToIdle(dialog));
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error in connecting Ethernet");
    EXPECT_EQ(boxes[0].caption, AppTitle());
    EXPECT_EQ(g_strMode.Get(), L"TERMINAL");
    EXPECT_NE(Log().find("Error in connecting Telnet ..."), std::string::npos);
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
}

// While the technician login asks the server ("Start"), Cancel asks first; No keeps the dialog and its
// running attempt, Yes stops the attempt, whose late outcome shows nothing.
TEST_F(EthernetTest, CancelDuringTheLoginAsksFirstAndNoKeepsTheAttempt) {
    auto instrument = Instrument(kMorvenProfile, "noxon@line=0"); // connects, then never ready
    g_TelnetSocket.SetReceiveTimeout(1500);
    g_strMode = L"Start";
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    ConnectToLoopback(dialog);
    EXPECT_TRUE(driver.WaitFor([&] { return dialog.GetDlgItemText(3456) == Text(167); }));
    driver.AnswerNextBox(IDNO);
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(3857).IsWindowEnabled()); // still working
    driver.AnswerNextBox(IDYES);
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, Text(188));
        EXPECT_EQ(box.caption, Text(74));
        EXPECT_EQ(box.flags & MB_TYPEMASK, unsigned(MB_YESNO));
    }
    EXPECT_EQ(g_strMode.Get(), L"Start");
    EXPECT_NE(Log().find("User Abort Telnet Window"), std::string::npos);
}

// Cancel during an exchange longer than the dialog waits for: the attempt goes on alone, its late failure
// shows nothing, and the next dialog's attempt waits for it before it uses the link.
TEST_F(EthernetTest, CancelledAttemptThatOutlivesItsDialogDoesNotMeetTheNextOne) {
    auto silent = Instrument(kMorvenProfile, "noxoff@cmd=*?NAM"); // takes the name query, answers nothing
    g_TelnetSocket.SetReceiveTimeout(300);
    {
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        ConnectToLoopback(dialog);
        ASSERT_TRUE(driver.WaitFor([&] { return silent->LinesHandled() == 1; }));
        driver.Click(dialog.GetDlgItem(3858));
        EXPECT_EQ(run.get(), IDCANCEL);
    }
    auto instrument = Instrument(kMorvenProfile);
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    ConnectToLoopback(dialog);
    const bool ended = driver.WaitFor([&] { return dialog.IsEnded(); }, std::chrono::seconds(60));
    if (!ended) driver.Click(dialog.GetDlgItem(3858));
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.get(), IDOK);
    EXPECT_EQ(g_strMode.Get(), L"SUCCESS");
    EXPECT_EQ(settings.Equipment().TelnetPort, instrument->Port());
    EXPECT_EQ(settings.Equipment().E_Name, L"MORVEN-8");
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(591));
    EXPECT_TRUE(LogHas("User Exited Telnet Window"));
}

// Cancel while the last query of the details waits for its answer: the record is as Ok found it, without the
// address the attempt began with, and the attempt's late failure changes neither it nor the outcome.
TEST_F(EthernetTest, CancelDuringTheLastQueryLeavesTheRecordAsFound) {
    auto instrument = Instrument(kMorvenProfile, "noxoff@cmd=*?EQUIPMENT SN");
    EquipmentRecord serial;
    serial.E_Name = L"KOVI";
    serial.E_ComPort = L"/dev/ttyUSB0";
    serial.E_SerialNo = L"123";
    serial.CommandType = 1;
    settings.SetEquipment(serial);
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    ConnectToLoopback(dialog);
    ASSERT_TRUE(driver.WaitFor(
        [&] { return instrument->GetTranscript().FromPc().find("*?EQUIPMENT SN") != std::string::npos; }));
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
    const EquipmentRecord after = settings.Equipment();
    EXPECT_EQ(after.E_Name, L"KOVI");
    EXPECT_EQ(after.E_ComPort, L"/dev/ttyUSB0");
    EXPECT_EQ(after.E_SerialNo, L"123");
    EXPECT_EQ(after.CommandType, 1);
    EXPECT_EQ(after.E_TelnetIP, L"");
    EXPECT_EQ(after.TelnetPort, -1);
    EXPECT_EQ(g_strMode.Get(), L"");
    EXPECT_TRUE(driver.Boxes().empty());
}
