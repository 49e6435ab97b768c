// CEquipmentCommands_Morven against a Morven instrument double on a pseudo-terminal.
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "link/EquipmentCommandsMorven.h"
#include "LinkFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A table runs single calls of the Morven command class against a simulated unit and checks for
// each the returned text, the exact bytes on the wire and the log. The fault-free rows run a
// second time with fragmented answers. Separate tests then cover what a row can't express: a file
// sent as a header and checked blocks, a refused block, and the timing of repeated waits. They
// share the program's globals, such as the settings pointer and the run flag, which the fixture
// sets up anew for each test.
struct Case {
    const char* name;
    std::function<std::wstring(CEquipmentCommands_Morven&)> run;
    const char* fault;
    std::wstring result;
    std::string sent;
    std::string log; // "" : nothing logged
};

// GoogleTest finds this by argument type and shows the case's name in place of a dump of the
// struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Turns a bool result into text, so that the counted calls fit the same `run` signature as the
// others.
std::wstring Bool(bool b) {
    return b ? L"true" : L"false";
}

std::vector<Case> Cases() {
    auto value = [](CEquipmentCommands_Morven& c) { return c.QueryEquipmentValue(L"*?VERS"); };
    auto value2 = [](CEquipmentCommands_Morven& c) { return c.QueryEquipmentValue2(L"*?VERS"); };
    auto update = [](CEquipmentCommands_Morven& c) { return c.QueryShortReply(L"*?UPDATEVER"); };
    auto shortReply = [](CEquipmentCommands_Morven& c) { return c.QueryShortReply(L"*?VERS"); };
    auto remove = [](CEquipmentCommands_Morven& c) { return c.SendCommand(L"*RM /USR/TER/a.xml"); };
    auto counted = [](CEquipmentCommands_Morven& c) {
        // The port name is read when the case runs, not when the table is built: the table is made
        // before a fixture has set g_pXmlGlobalObj.
        c.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
        return Bool(c.SendCommandCounted(L"*12345"));
    };
    const std::string vers = "*?VERS\r", rm = "*RM /USR/TER/a.xml\r", code = "*12345\r";
    // An empty `sent` means that the missing XON kept the command from being written; *?UPDATEVER
    // goes out without one. For the answer "*VER1.02.3  " both value queries drop the "*VER", but
    // only the first drops the two trailing blanks. An XON missing after *RM is logged and the
    // result stays SUCCESS. The counted entries leave out the command text, since it stands for an
    // access code.
    return {
        {"ValueTrimmed", value, "", L"1.02.3", vers, "Result for the command *?VERS : *VER1.02.3  <-->"},
        {"ValueNak", value, "nak", L"ERR", vers, "NAK received for the command :*?VERS<-->"},
        {"ValueNoXoff", value, "noxoff", L"ERR", vers, "XOFF not received for the command :*?VERS<-->"},
        {"ValueNoXon", value, "noxon", L"ERR", "", "XON not received for the command :*?VERS<-->"},
        {"Value2Untrimmed", value2, "", L"1.02.3  ", vers,
         "Result for the command *?VERS : *VER1.02.3  <-->"},
        {"UpdateVersionWithoutXon", update, "noxon", L"*UPD1.02.3", "*?UPDATEVER\r",
         "Result for the command *?UPDATEVER : *UPD1.02.3<-->"},
        {"ShortNeither", shortReply, "noverdict", L"NAK", vers,
         "Serial port error for the command : *?VERS<-->"},
        {"RemoveAck", remove, "", L"SUCCESS", rm, ""},
        {"RemoveNoXonAfter", remove, "noxon@cmd=*RM", L"SUCCESS", rm,
         "XON not received after complete *RM or *RMV command<-->"},
        {"RemoveNak", remove, "nak", L"ERR", rm, "NACK received after count :1<-->"},
        {"RemoveNoXoff", remove, "noxoff", L"PROTXFF", rm,
         "XOFF not received for the command :*RM /USR/TER/a.xml"},
        {"CountedAck", counted, "", L"true", code, "Result for the command  : Success<-->"},
        {"CountedNak", counted, "nak", L"false", code, "NAK received for the command :<-->"},
        {"CountedNeither", counted, "noverdict", L"false", code,
         "Unknown error from serial port instead of ACK or NAK for the command :<-->"},
        {"CountedNoXoff", counted, "noxoff", L"false", code, "XOFF not received for the command :<-->"},
        {"CountedNoXon", counted, "noxon", L"false", "", "XON not received for the command :<-->"},
    };
}

class MorvenCommandsTable : public LinkFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(MorvenCommandsTable, ResultWireAndLog) {
    const Case& c = GetParam();
    // Must precede the run. "noxon@cmd=*RM" also begins with "noxon" and so gets the short XON
    // wait, while the "nak" and "noxoff" rows keep the program's own time-outs.
    ShortWaitsFor(c.fault);
    auto& instrument = Serial("morven.profile", c.fault);
    // The stream on the next line creates no folders, and the fixture makes only the top one.
    std::filesystem::create_directories(folder / "USR" / "TER");
    std::ofstream(folder / "USR" / "TER" / "a.xml") << "plan"; // the file the removal names is on the unit
    CEquipmentCommands_Morven commands;
    EXPECT_EQ(c.run(commands), c.result);
    EXPECT_EQ(instrument.GetTranscript().FromPc(), c.sent);
    // The code is looked for in every row's log, also where the row doesn't send it.
    ExpectLog(c.log, "12345");
}

INSTANTIATE_TEST_SUITE_P(Serial, MorvenCommandsTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The good exchanges again with every answer in pieces of 3 bytes.
std::vector<Case> SplitCases() {
    std::vector<Case> split;
    for (Case c : Cases()) {
        // A case holds a single fault, so only rows with an empty one can take the split:
        // ValueTrimmed, Value2Untrimmed, RemoveAck and CountedAck. Their expected result, wire
        // bytes and log stay as they are.
        if (*c.fault) continue;
        c.fault = "split:3:1";
        split.push_back(c);
    }
    return split;
}

INSTANTIATE_TEST_SUITE_P(SerialSplit, MorvenCommandsTable, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using MorvenCommandsTest = LinkFixture;

// The check byte the equipment expects after a block: data plus check byte sum to 0.
std::string WithCheckByte(std::string block) {
    return block + static_cast<char>(sim::BlockCheckByte(block));
}

TEST_F(MorvenCommandsTest, BlocksCarryTheirCheckByteAndBuildTheFile) {
    auto& instrument = Serial("morven.profile");
    // The factor 7 is odd, so the pattern runs through all 256 byte values, including CR and XON,
    // which must pass as plain data within a block.
    std::string file;
    for (int i = 0; i < 5000; ++i)
        file += static_cast<char>(i * 7 + 3);
    CEquipmentCommands_Morven commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    ASSERT_TRUE(commands.SendCommandCounted(L"*FILE NAME=/USR/TER/plan.xml SIZE=5000 BLOCK=2048"));
    // Taken after the header command, so that only the blocks are counted below.
    size_t sentBefore = instrument.GetTranscript().FromPc().size();
    // `at` takes the values 0, 2048 and 4096, giving blocks of 2048, 2048 and 904 bytes. With a
    // size that is an exact multiple of 2048, the `<=` would add an empty block holding just its
    // check byte.
    for (size_t at = 0; at <= file.size(); at += 2048) {
        std::string block = WithCheckByte(file.substr(at, 2048));
        // The length passed leaves out the check byte, yet the call sends it too: it must lie in
        // the buffer right behind the data.
        ASSERT_TRUE(commands.SendBlockCounted(reinterpret_cast<const uint8_t*>(block.data()),
                                              static_cast<int>(block.size() - 1)));
    }
    EXPECT_EQ(instrument.GetTranscript().FromPc().size() - sentBefore, 2049u + 2049u + 905u);
    EXPECT_TRUE(ax::ReadWholeFile(folder / "USR" / "TER" / "plan.xml").value_or("") == file);
}

TEST_F(MorvenCommandsTest, WrongCheckByteIsRefused) {
    auto& instrument = Serial("morven.profile");
    CEquipmentCommands_Morven commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    ASSERT_TRUE(commands.SendCommandCounted(L"*FILE NAME=x.bin SIZE=3 BLOCK=2048"));
    // The letters sum to 97 + 98 + 99 = 294, so a check byte of 218 would bring the total to 512,
    // which is 0 in one byte. The 1 gives 295, and the unit refuses the block.
    std::string block = "abc\x01";
    EXPECT_FALSE(commands.SendBlockCounted(reinterpret_cast<const uint8_t*>(block.data()), 3));
    EXPECT_NE(DayLog().find("NACK received after count :1<-->"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.bin"));
    (void)instrument;
}

TEST_F(MorvenCommandsTest, CountedWaitsTryAsOftenAsAskedAndStopWithTheRun) {
    ShortWaits();
    auto& instrument = Serial("morven.profile");
    instrument.AddFault(sim::Fault::Parse("noxon"));
    CEquipmentCommands_Morven commands;
    commands.OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
    auto start = Clock::now();
    // An argument of 0 still makes two tries, and the second one is logged as count 1.
    EXPECT_FALSE(commands.WaitForXonCounted(0));
    auto took = Clock::now() - start;
    // The lower bound is 780 ms, with 20 ms allowed for timer tolerance. A single wait of 150 ms
    // would fall short of it.
    EXPECT_GE(took, std::chrono::milliseconds(2 * 150 + 500 - 20)) << "two waits, 500 ms apart";
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_NE(DayLog().find("XON not received after count :1<-->"), std::string::npos);

    // 120 tries of a silent ACK would last minutes; the user's stop ends them between two tries (counted from
    // the stop, which a busy machine may make late).
    Clock::time_point stopped;
    // `stopped` is written in this thread and read only after the join, so it needs no lock.
    std::thread stopper([&stopped] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        g_bRun = false;
        stopped = Clock::now();
    });
    // EXPECT lets the test go on to the join after a failure; an ASSERT would return with the
    // thread still joinable, and its destructor would end the whole process.
    EXPECT_FALSE(commands.WaitForAckCounted(120));
    // Taken before the join, so that waiting for the helper thread doesn't count as time the call
    // needed.
    const auto ended = Clock::now();
    stopper.join();
    EXPECT_LT(ended - stopped, std::chrono::milliseconds(2000));
}

} // namespace
