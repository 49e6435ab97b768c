// Module discovery on the Ethernet link: the Ethernet form and the Morven form on an Ethernet record against
// the instrument simulator on TCP.
#include <set>

#include "InstrumentFixture.h"
#include "script/ScriptText.h"

namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

using ModuleTcpTest = InstrumentScriptTest;

// Runs discovery, the information list and two update conditions in one script, then checks the
// bytes that the instrument received.
TEST_F(ModuleTcpTest, TheEthernetFormDiscoversModulesAndDecidesOnThem) {
    // Must be set before StartTcp, which starts the instrument with the changed profile. The added
    // acknowledgement lets the marker commands of the script succeed.
    changeProfile = [](sim::Profile& p) {
        p.acks.push_back("*MARK");
        p.modules[3].typeAnswer = "34X"; // only its first two characters name the type
    };
    auto& instrument = StartTcp({}, "modular.profile");
    CQsxScript_Telnet engine;
    ASSERT_EQ(Run("OPENCOM\nGETDATADIS\nGETINFODIS\n"
                  "IFUPDATEDIS 01 LPC 3.20\nSEND *MARK01\nENDIF\n"
                  "IFUPDATEDIS 34 FPGA 1.05\nSEND *MARKNOT34\nENDIF\n",
                  &engine),
              9)
        << LogText();
    // Collects the types from the whole catalogue, so a record that was marked by mistake fails
    // the comparison as well. Types 3 and 66 are group records, filled by folding 1, 2 and 65.
    std::set<int32_t> detected;
    for (const auto& record : engine.Modules().Known())
        if (record.flgDETECTED) detected.insert(qsx::LeadingInt(record.strID));
    EXPECT_EQ(detected, (std::set<int32_t>{1, 2, 3, 22, 52, 65, 66}));
    EXPECT_TRUE(Logged("ExeGetDataDIS() -> Result for the *?IDA03 command :34")) << "the type text alone";
    EXPECT_TRUE(Logged("Total Modules :4")) << "the Ethernet form always counts";
    const std::string sent = instrument.GetTranscript().FromPc();
    // The transcript begins with the first query, so OPENCOM itself sends nothing.
    EXPECT_EQ(sent.rfind("*?NMD\r*?NTD\r*?NAA00\r*?IDA00\r*?VEA00\r", 0), 0u) << sent;
    EXPECT_EQ(Occurrences(sent, "*?NTD"), 1u + 33);
    // The last query of GETINFODIS is followed directly by the marker: the condition is decided
    // from the tables, without asking the instrument again.
    EXPECT_NE(sent.find("*?VEA04\r*MARK01\r"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("*MARKNOT34"), std::string::npos);

    // A silent instrument ends the discovery with 0; what came before stays in the tables.
    StartTcp({"silence@cmd=*?VEA01"}, "modular.profile");
    CQsxScript_Telnet silenced;
    EXPECT_EQ(Run("OPENCOM\nGETDATADIS\nSEND *MARKNEVER\n", &silenced), 0) << LogText();
    EXPECT_TRUE(
        silenced.Modules().Known()[static_cast<size_t>(silenced.Modules().FindModuleIndex(1))].flgDETECTED);
    EXPECT_FALSE(
        silenced.Modules().Known()[static_cast<size_t>(silenced.Modules().FindModuleIndex(2))].flgDETECTED);
}

// The script has no OPENCOM: the first query opens the connection. GETDATADIS puts nothing on the
// wire, and GETINFODIS asks for names and versions but no types. Index 02 has no module, so its
// missing name ends the list at two.
TEST_F(ModuleTcpTest, TheMorvenFormListsModulesOnItsEthernetRecord) {
    changeProfile = [](sim::Profile& p) {
        p.modules = {{"01", "MAIN-CONTROLLER", "v3.10-1.05"}, {"16", "FRONT-END", "v2.10"}};
    };
    auto& instrument = StartTcp({}, "morven.profile");
    CQsxScript_Morven engine;
    ASSERT_EQ(Run("GETDATADIS\nGETINFODIS\n", &engine), 9) << LogText();
    EXPECT_TRUE(Logged("MODULE 1 : is FRONT-END"));
    EXPECT_TRUE(Logged("Total module found is : 2"));
    EXPECT_EQ(instrument.GetTranscript().FromPc(), "*?NAA00\r*?VEA00\r*?NAA01\r*?VEA01\r*?NAA02\r");
}
