// Resource statements of the Ethernet form, and of the Morven form on an Ethernet record, against the
// instrument simulator on TCP while a second instrument on a pseudo-terminal is the record's serial port:
// files go both ways on TCP, and nothing reaches that port.
#include "InstrumentFixture.h"

class ResourceTcpTest : public InstrumentScriptTest {
protected:
    // The base set-up comes first because both folders are made under tmp. Start() must precede
    // the watch, which takes the pseudo-terminal's path from sim.
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        simFolder = tmp.path() / "instrument";
        std::filesystem::create_directories(simFolder);
        std::filesystem::create_directories(tmp.path() / "GetResource");
        Start();
        serialPort = std::make_unique<DeviceWatch>(sim->SlavePath());
    }
    void ExpectSerialPortUntouched() {
        EXPECT_EQ(serialPort->Events(), 0) << "the serial port was opened, read or written";
        EXPECT_EQ(sim->GetTranscript().FromPc(), "");
    }
    std::string Stored(const std::filesystem::path& path) const {
        return ax::ReadWholeFile(path).value_or("<none>");
    }
    std::unique_ptr<DeviceWatch> serialPort;
};

TEST_F(ResourceTcpTest, FilesBothWaysOnTcpOnly) {
    const std::string data = RandomBytes(12345, 6), log = RandomBytes(777, 8);
    WriteFile("F.BIN", data);
    std::ofstream(simFolder / "LOG.DAT", std::ios::binary) << log;

    StartTcp();
    CQsxScript_Telnet telnet;
    // On this form SENDRESOURCE arrives as F, without the extension, while SENDBOOTRES arrives as
    // F.BIN, so neither result can stand in for the other.
    ASSERT_EQ(Run("OPENCOM\nSENDRESOURCE F.BIN 01\nSENDBOOTRES X1 F.BIN\nGETRESOURCE LOG.DAT 01\n", &telnet),
              9)
        << LogText();
    // Comparing inside EXPECT_TRUE keeps 12345 random bytes out of a failure message.
    EXPECT_TRUE(Stored(simFolder / "F") == data);
    EXPECT_TRUE(Stored(simFolder / "F.BIN") == data);
    EXPECT_TRUE(Stored(tmp.path() / "GetResource" / "LOG.DAT") == log);

    std::filesystem::remove_all(simFolder / "F.BIN");
    // The copy fetched by the first run has to go, or the same check after the Morven run could
    // pass on it.
    std::filesystem::remove(tmp.path() / "GetResource" / "LOG.DAT");
    auto& instrument = StartTcp({}, "morven.profile");
    CQsxScript_Morven morven;
    ASSERT_EQ(Run("SENDRESOURCE F.BIN TER/\nSENDBOOTRES SAT/ F.BIN\nGETRESOURCE LOG.DAT 01 T\n", &morven), 9)
        << LogText();
    EXPECT_TRUE(Stored(simFolder / "TER" / "F.BIN") == data);
    EXPECT_TRUE(Stored(simFolder / "SAT" / "F.BIN") == data);
    EXPECT_TRUE(Stored(tmp.path() / "GetResource" / "LOG.DAT") == log);
    // This is the transcript of the TCP instrument that StartTcp returned; sim is still the serial
    // one, whose transcript must stay empty.
    const std::string wire = instrument.GetTranscript().FromPc();
    EXPECT_NE(wire.find("*FILE NAME=SAT/F.BIN SIZE=12345 BLOCK=1048576\r"), std::string::npos);
    EXPECT_NE(wire.find("*?CV01LOG.DAT\r"), std::string::npos);
    ExpectSerialPortUntouched();
}

TEST_F(ResourceTcpTest, DamagedCheckByteOnTcp) {
    WriteFile("F.BIN", RandomBytes(500, 2));
    StartTcp({"badcheck:1@cmd=*FL"});
    CQsxScript_Telnet telnet;
    // The refused block ends the run with 286, and the absence of F shows that the instrument kept
    // no partial file.
    EXPECT_EQ(Run("OPENCOM\nSENDRESOURCE F.BIN 01\n", &telnet), 286);
    EXPECT_TRUE(Logged("NACK received after count :1")) << LogText();
    EXPECT_TRUE(Logged("Error while sending block : 2"));
    EXPECT_FALSE(std::filesystem::exists(simFolder / "F"));
    ExpectSerialPortUntouched();
}
