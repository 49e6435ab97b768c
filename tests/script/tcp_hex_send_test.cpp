// Firmware images through the Ethernet form's HEX senders into the instrument simulator on TCP, and the same
// faults on TCP and on the pseudo-terminal giving the same codes.
#include "FirmwareFixture.h"

using TcpHexSendTest = HexSendTest;

TEST_F(TcpHexSendTest, IntelHexAndSRecordsRebuildTheImageOverTcp) {
    Start();
    // The watch needs the path of the pseudo-terminal, so it follows Start. From here on, use of
    // the serial port is counted while the images go over TCP.
    DeviceWatch serialPort(sim->SlavePath());
    for (const char* line : {"SENDHEX fw.hex *hx", "SENDMOTO fw.s19 *MT"}) {
        auto& instrument = StartTcp();
        // The position count below is for one sender, so the calls of the previous one must go.
        page.calls.clear();
        EXPECT_EQ(Send<CQsxScript_Telnet>(std::string("OPENCOM\n") + line + "\n"), 9) << line << LogText();
        // Compared with EXPECT_TRUE so that a mismatch prints the two texts and the size, not the
        // bytes of both images.
        EXPECT_TRUE(instrument.Image() == image)
            << line << " image of " << instrument.Image().size() << " bytes";
        EXPECT_EQ(instrument.GetTranscript().FromPc().find("*hx"), std::string::npos) << "prefix upper-cased";
        EXPECT_FALSE(page.Matching(L"manual status= 4096 ").empty()) << "the counter text shows the records";
        // The Ethernet sender names the module and leaves the bar to the runner: two lines, two positions.
        EXPECT_FALSE(page.Matching(L"manual text=Updating Module : () to the version ").empty());
        EXPECT_EQ(page.Matching(L"manual pos=").size(), 3u) << "two lines and the reset at the end";
    }
    EXPECT_EQ(serialPort.Events(), 0) << "the serial port was opened, read or written";
    EXPECT_EQ(sim->GetTranscript().FromPc(), "");
}

TEST_F(TcpHexSendTest, FaultsGiveTheSameCodesOnTcpAsOnThePty) {
    struct Case {
        const char* fault;
        int stopAtRecord; // the user stops once this record is shown, 0: never
        int result;
        int recordsHandled;
        const char* logged;
    };
    const Case cases[] = {
        {"nak@line=4", 0, 5, 5, "NAK received for the command :*HX:"},
        {"silence@line=6", 0, 6, 7, "XOFF not received for the command :*HX:"},
        {"noverdict@line=4096", 0, 2, 4097,
         "No answer from the equipment for the record at line no. :4097\n"},
        {"", 20, 10, 20, "User abort while reading HEX file\n"},
    };
    for (const bool tcp : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tcp ? "TCP " : "pty ") + c.fault);
            // Removed for each row, or the log checks could be met by text from an earlier one.
            std::filesystem::remove(tmp.path() / "Log" / "Day.log");
            const std::vector<std::string> faults =
                *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{};
            auto& instrument = tcp ? StartTcp(faults) : Start(faults);
            // The abort row leaves the flag false, which would stop the TCP round that follows it
            // at once.
            g_bRun = true;
            int shown = 0;
            page.onStatus = [&](const std::wstring&) {
                // The counter is raised before it is compared, so it starts at 1 and a
                // stopAtRecord of 0 cannot match.
                if (++shown == c.stopAtRecord) g_bRun = false;
            };
            const std::string script = "OPENCOM\nSENDHEX fw.hex *HX\n";
            EXPECT_EQ(tcp ? Send<CQsxScript_Telnet>(script) : Send<CQsxScript>(script), c.result)
                << LogText();
            EXPECT_EQ(instrument.LinesHandled(), c.recordsHandled);
            const std::string log = LogText();
            EXPECT_NE(log.find(c.logged), std::string::npos)
                << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
            if (c.result == 5 || c.result == 6) {
                EXPECT_NE(log.find("\\r at line no. :" + std::to_string(c.recordsHandled) + "\n"),
                          std::string::npos);
            }
            // Both ports are global and the script has no CLOSECOM, so they are closed here before
            // the next row starts another instrument.
            g_SerialPort.Close();
            g_TelnetSocket.Close();
        }
    }
}

TEST_F(TcpHexSendTest, StoppedRecordSendToTvEquipmentResetsItsRateOverTcp) {
    Start();
    DeviceWatch serialPort(sim->SlavePath());
    auto& instrument = StartTcp();
    // The equipment name selects the faster rate for the send, so it has to be set before the
    // script runs.
    SetEquipment([](EquipmentRecord& r) { r.E_Name = L"TALISKA TV"; });
    // Stops at the first status text, in the middle of the send. The rate must be put back all the
    // same, or the equipment would be left at 230400.
    page.onStatus = [](const std::wstring&) { g_bRun = false; };
    EXPECT_EQ(Send<CQsxScript_Telnet>("OPENCOM\nSENDMOTO fw.s19 *MT\n"), 10);
    const std::string sent = instrument.GetTranscript().FromPc();
    // The command is exactly ten characters long with its carriage return, so this compares the
    // very end of what was sent.
    EXPECT_EQ(sent.substr(sent.size() - 10), "*SB115200\r") << "the raw rate command ends the send";
    EXPECT_NE(LogText().find("230400 baud rate is assigned for the port :"), std::string::npos);
    EXPECT_EQ(serialPort.Events(), 0);
    EXPECT_EQ(sim->GetTranscript().FromPc(), "");
}
