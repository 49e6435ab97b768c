// The equipment file request on the serial link: byte-exact files, and every bad answer ends in
// "ReceiveError" within its time bounds with no file stored.
#include <chrono>
#include <fstream>
#include <random>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "LinkFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test puts a file into the simulated unit's folder, lets the program request it over the pty
// and compares the returned text, the copy under data/GetResource, the bytes sent and the daily
// log. Serial() has to run before OpenEquipmentPort, because it writes the pty's path into the
// equipment record from which the port name is then read. Faults and scripted commands are added
// to the running instrument before the request goes out.
class FileReceiveTest : public LinkFixture {
protected:
    std::string MakeFile(const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        // Seeding with the size makes the content repeatable from run to run; two files of equal
        // size hold equal bytes.
        std::mt19937 random(static_cast<unsigned>(size));
        for (auto& b : bytes)
            b = static_cast<char>(random());
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the instrument can be asked for it.
        std::ofstream(folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        return bytes;
    }
    std::filesystem::path Stored(const std::string& name) const { return data / "GetResource" / name; }
};

TEST_F(FileReceiveTest, OneMebibyteArrivesByteExact) {
    auto& instrument = Serial();
    std::string content = MakeFile("big.bin", 1 << 20);
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"big.bin", L"01", L"B"), L"SUCCESS");
    // Comparing inside EXPECT_TRUE keeps a failure from printing a mebibyte of binary. A missing
    // file counts as empty and so fails too.
    EXPECT_TRUE(ax::ReadWholeFile(Stored("big.bin")).value_or("") == content);
    EXPECT_EQ(instrument.GetTranscript().FromPc(), "*?FL01big.bin\r");
    EXPECT_NE(DayLog().find("Result for the command *?FL01big.bin : Success<-->"), std::string::npos);
}

TEST_F(FileReceiveTest, TextKindAsksForConversionAndTheMorvenClassReceivesAlike) {
    auto& instrument = Serial();
    std::string content = MakeFile("t.txt", 10);
    CEquipmentCommands_Morven commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    // The kind is accepted with blanks around it, and "T" selects *?CV where "B" selects *?FL; the
    // "13" goes unchanged in front of the name.
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"t.txt", L"13", L" T "), L"SUCCESS");
    EXPECT_EQ(ax::ReadWholeFile(Stored("t.txt")).value_or(""), content);
    EXPECT_EQ(instrument.GetTranscript().FromPc(), "*?CV13t.txt\r");
}

TEST_F(FileReceiveTest, AFileInSmallPiecesArrivesByteExact) {
    auto& instrument = Serial();
    std::string content = MakeFile("p.bin", 3000);
    // Pieces of 3 bytes turn the 3000 bytes into about a thousand fragments, which the receive has
    // to join without loss.
    instrument.AddFault(sim::Fault::Parse("split:3:0"));
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"p.bin", L"01", L"B"), L"SUCCESS");
    EXPECT_TRUE(ax::ReadWholeFile(Stored("p.bin")).value_or("") == content);
}

// `fault` is in the text form that Fault::Parse reads, and `log` is a fragment the daily log must
// contain. `name` becomes the test's suffix, so it must be unique and free of blanks and
// punctuation.
struct BadAnswer {
    const char* name;
    const char* fault;
    const char* log;
};

class FileReceiveFaults : public FileReceiveTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(FileReceiveFaults, EndInReceiveErrorWithoutAFile) {
    ShortWaits();
    auto& instrument = Serial();
    // The size has to lie between two of the faults' numbers: above 20000, so that the port
    // vanishes in mid-file, and below 60000, so that the announced length is never reached.
    MakeFile("f.bin", 50000);
    instrument.AddFault(sim::Fault::Parse(GetParam().fault));
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    // The clock starts once the port is open, so only the request is timed. The bound adds up to
    // 4400 ms, 1000 ms of it beyond the parts listed below.
    auto start = Clock::now();
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"f.bin", L"01", L"B"), L"ReceiveError");
    // 800 ms of pauses, the handshake, and at most two silent reads of the ACK time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800 + 2000 + 2 * 300 + 1000));
    EXPECT_FALSE(std::filesystem::exists(Stored("f.bin")));
    EXPECT_NE(DayLog().find(GetParam().log), std::string::npos) << DayLog();
}

INSTANTIATE_TEST_SUITE_P(
    Serial, FileReceiveFaults,
    ::testing::Values(BadAnswer{"LengthBeyondTheCap", "length:99999999",
                                "Error while receiving data from the equipment : <-->"},
                      BadAnswer{"LengthBelowFour", "length:2",
                                "Error while receiving data from the equipment : <-->"},
                      BadAnswer{"LengthLongerThanTheData", "length:60000",
                                "Error while receiving data from the equipment : <-->"},
                      BadAnswer{"PortVanishes", "disconnect:20000",
                                "Equipment cable disconnected while receiving file from the equipment.<-->"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReceiveTest, LoneXonsEndTheTransfer) {
    ShortWaits();
    auto& instrument = Serial();
    // A header, then one XON at a time: the 26th lone XON in a row ends the transfer.
    instrument.AddCommand({"*?FL", true, [](sim::Session&, const sim::Request&) {
                               // The header promises 100 bytes, but none follow. The 26th XON is
                               // due after about 26 * 25 = 650 ms, and the loop's 30 leave four to
                               // spare.
                               return sim::Reply{true, "*FL00000100", [](sim::Session& s) {
                                                     for (int i = 0; i < 30; ++i) {
                                                         // The pause keeps the XONs apart, so that they
                                                         // arrive singly and not as one run of bytes.
                                                         std::this_thread::sleep_for(
                                                             std::chrono::milliseconds(25));
                                                         s.Write("\x11");
                                                     }
                                                 }};
                           }});
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"x.bin", L"01", L"B"), L"ReceiveError");
    EXPECT_FALSE(std::filesystem::exists(Stored("x.bin")));
}

TEST_F(FileReceiveTest, RefusalsStopAndUnsafeNames) {
    ShortWaits();
    auto& instrument = Serial();
    MakeFile("f.bin", 100);
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    // The unit's own refusal is returned as "NAK", distinct from the "ReceiveError" of a failed
    // transfer.
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"missing.bin", L"01", L"B"), L"NAK");
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"../f.bin", L"01", L"B"), L"ReceiveError");
    // A folder separator is enough for a refusal, even without "..".
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"a/f.bin", L"01", L"B"), L"ReceiveError");
    // This comes last because the flag stays down for the rest of the test. The file exists on the
    // unit, so the empty result comes from the stop alone.
    g_bRun = false;
    EXPECT_EQ(commands.ReceiveEquipmentFile(L"f.bin", L"01", L"B"), L"") << "the user stopped";
    EXPECT_FALSE(std::filesystem::exists(Stored("f.bin")));
    std::string sent = instrument.GetTranscript().FromPc();
    EXPECT_EQ(sent.find(".."), std::string::npos) << "an unsafe name is not even asked for";
    EXPECT_NE(DayLog().find("NAK received for the command :*?FL01missing.bin<-->"), std::string::npos);
}

} // namespace
