// Firmware images through the HEX senders into the instrument simulator on a pseudo-terminal: records built
// by objcopy from random bytes, the image the instrument rebuilds compared with the source.
#include "FirmwareFixture.h"

TEST_F(HexSendTest, IntelHexAndSRecordsRebuildTheImage) {
    for (const char* line : {"SENDHEX fw.hex *hx", "SENDMOTO fw.s19 *MT"}) {
        Start();
        CQsxScript engine;
        page.calls.clear();
        EXPECT_EQ(Run(std::string("OPENCOM\n") + line + "\n", &engine), 9) << line << LogText();
        EXPECT_TRUE(sim->Image() == image) << line << " image of " << sim->Image().size() << " bytes";
        EXPECT_TRUE(Logged("Successfully sent data to the equipment")) << LogText().substr(0, 3000);
        const std::string sent = sim->GetTranscript().FromPc();
        EXPECT_EQ(sent.find("*hx"), std::string::npos) << "the prefix goes out upper-cased";
        EXPECT_FALSE(page.Matching(L"manual status= 4096 ").empty()) << "the counter text shows the records";
        sim->Stop();
        g_SerialPort.Close();
    }
}

TEST_F(HexSendTest, RefusedSilentAndStoppedRecords) {
    Start({"nak@line=4"});
    EXPECT_EQ(Send("OPENCOM\nSENDHEX fw.hex *HX\n"), 5);
    // The record's CR shows escaped: the log line is not split.
    EXPECT_NE(LogText().find("\\r at line no. :5\n"), std::string::npos) << LogText();
    EXPECT_EQ(sim->LinesHandled(), 5);
    sim->Stop();
    g_SerialPort.Close();

    // A record without a verdict is not sent again, and the file is no success even when the rest is.
    SetEquipment([](EquipmentRecord& r) { r.E_FamilyID = L"50"; });
    WriteFile("three.hex", ":00000001FF\n:0100000000FF\n:0100010000FE\n");
    link.replies[L":0100000000FF\r"] = L"";
    CQsxScript fake;
    fake.UseLinks({&link, &link});
    EXPECT_EQ(Run("SENDHEX three.hex \n", &fake), 2)
        << "(no prefix: the pre-pass of family 50 does not look)";
    EXPECT_EQ(link.calls.size(), 3u);
    EXPECT_TRUE(Logged("No answer from the equipment for the record at line no. :2"));
    EXPECT_TRUE(Logged("Error in sending data to the equipment"));

    Start();
    page.onPosition = [](int position) {
        if (position == 20) g_bRun = false;
    };
    EXPECT_EQ(Send("OPENCOM\nSENDHEX fw.hex *HX\n"), 10);
    EXPECT_TRUE(Logged("User abort while reading HEX file"));
    EXPECT_LT(sim->LinesHandled(), 30);
}

TEST_F(HexSendTest, OverlongRecordsAreRefusedBeforeAnythingIsSent) {
    Start();
    WriteFile("long.hex", ":00000001FF\n:" + std::string(300, '0') + "\n");
    CQsxScript_Telnet telnet; // no pre-pass look at the HEX statements: the statement's own count refuses it
    telnet.UseLinks({&link, &link});
    EXPECT_EQ(Run("SENDHEX long.hex *HX\n", &telnet), 283);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(Run("SENDHEX ../fw.hex *HX\n", &telnet), 283);
    EXPECT_TRUE(Logged("Error reading HEX file in counting the no. of lines in the HEX file :" +
                       ax::WideToAnsi(Folder()) + "../fw.hex"));
    // Without the pre-pass, a statement without a prefix sends the records bare.
    WriteFile("one.hex", "  :00000001FF  \nnot a record\n");
    EXPECT_EQ(Run("SENDHEX one.hex\n", &telnet), 9);
    EXPECT_EQ(link.calls, std::vector<std::wstring>{L"hex :00000001FF\r"});
}

TEST_F(HexSendTest, ManualUpdateFromAnUpdateFolder) {
    Start();
    SetEquipment([](EquipmentRecord& r) {
        r.E_Name = L"TALISKA X5";
        r.EquipmentId = 42;
    });
    WriteFile("x5.ini", "NAME=TALISKA X5\r\nID=42\r\nBAUD=115200\r\nPATCHFILE=X5.QSX\r\nMODEL\r\n");
    WriteFile("x5.qsx",
              "# firmware of the X5\r\nOPENCOM\r\nDISPLAY Updating\r\nSENDHEX fw.hex *HX\r\nCLOSECOM\r\n");
    CQsxScript engine;
    EXPECT_EQ(engine.ReadUpdateIni(Folder(), L"TALISKA X5"), 9) << LogText().substr(0, 2000);
    EXPECT_TRUE(sim->Image() == image);
    EXPECT_EQ(page.calls.back(), L"manual pos=0") << "the page is reset after the run";
}
