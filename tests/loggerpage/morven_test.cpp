// The Morven family's data logger files through the page, against the simulated unit on a pty and on TCP.
#include "PageFixture.h"

using namespace datalogger_ids;

namespace {

const std::string kMain = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<DATALOGGER>\n"
                          "  <CHANNEL-SETS><CHANNEL-SET name=\"Roof\" band=\"TERRESTRIAL\"/></CHANNEL-SETS>\n"
                          "  <TEST>\n"
                          "    <POINT href=\"p1.xml\"/>\n"
                          "    <POINT href=\"p2.xml\"/>\n"
                          "  </TEST>\n"
                          "</DATALOGGER>\n";

std::string Child(const std::string& point) {
    return std::string(40, '\x7f') + "<point name=\"" + point + "\"><v>1</v></point>\n";
}

} // namespace

class MorvenTest : public PageTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        const fs::path kind = equipment / "CURRENT" / "DATALOGGER";
        Put(kind / "ROOF.xml", kMain);
        Put(kind / "ROOF" / "p1.xml", Child("P1"));
        Put(kind / "ROOF" / "p2.xml", Child("P2") + RandomBytes(5000, 4)); // more than two frames
        Put(kind / "MAST.xml", "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<TEST>\n</TEST>\n</DATALOGGER>\n");
        Put(kind / "YARD.xml", "<DATALOGGER/>");
        Instrument("morven.profile", GetParam());
        OpenPage();
    }
};

TEST_P(MorvenTest, ReceivesAMainFileWithItsChildrenJoinedFromSplitFramesAndKeepsAPcFileNamedLikeAChild) {
    ListEquipment();
    EXPECT_EQ(Rows(kEquipmentList), (std::vector<std::wstring>{L"..", L"MAST.xml", L"ROOF.xml", L"YARD.xml"}));

    Put(PcFolder() / "p1.xml", "the user's own file");
    // The second child's frames come in small pieces: each frame is still read whole.
    sim->AddFault(sim::Fault::Parse("split:300:3@cmd=ROOF/p2.xml"));
    drv.SelectRows(List(kEquipmentList), {Row(kEquipmentList, L"ROOF.xml"), Row(kEquipmentList, L"MAST.xml")});
    ClickAndWait(kSendToPc);

    const std::string joined = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DATALOGGER>\r\n"
                               "<CHANNEL-SETS><CHANNEL-SET name=\"Roof\" band=\"TERRESTRIAL\"/></CHANNEL-SETS>\r\n"
                               "<TEST>\r\n" +
                               Child("P1").substr(40) + (Child("P2") + RandomBytes(5000, 4)).substr(40) +
                               "</TEST>\r\n</DATALOGGER>";
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "ROOF.xml").value_or(""), joined);
    // A main file whose TEST names no child is kept as it came.
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "MAST.xml").value_or(""),
              "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<TEST>\n</TEST>\n</DATALOGGER>\n");
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "p1.xml").value_or(""), "the user's own file");
    EXPECT_FALSE(fs::exists(PcFolder() / "p2.xml"));
    EXPECT_TRUE(fs::is_empty(data / "Files" / "TEMP"));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(293)});
}

// A count no unit holds is a garbled answer: no name is asked for, and the page says the listing failed.
TEST_P(MorvenTest, AnAbsurdCountIsNotListed) {
    sim->AddCommand({"*?INSTALLATION CURRENT", false, [](sim::Session&, const sim::Request&) {
                         return sim::Reply{
                             true, std::string("*INSTALLATION NAME=DEFAULT DATALOGGER=2147483647\r\x11"), {}};
                     }});
    ListEquipment();
    EXPECT_EQ(sim->GetTranscript().FromPc().find("DATALOGGER=0"), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(291)});
    EXPECT_EQ(Rows(kEquipmentList).size(), 1u) << "the list is back at its root";
}

// A name from the unit that holds a line feed keeps to its log lines: the unit's answer and the listing's
// line show it escaped.
TEST_P(MorvenTest, ANameWithALineFeedKeepsToItsLogLines) {
    Put(equipment / "CURRENT" / "DATALOGGER" / "YA\nRD.xml", "<DATALOGGER/>");
    ListEquipment();
    const std::string log = Log();
    EXPECT_NE(log.find(" : *INSTALLATION NAME=YA\\nRD.xml<-->"), std::string::npos) << log;
    EXPECT_NE(log.find("<--Command : *INSTALLATION NAME=YA\\nRD.xml***<-->"), std::string::npos) << log;
}

TEST_P(MorvenTest, AFailedChildLeavesTheMainFileAsReceivedAndNoChild) {
    ListEquipment();
    sim->AddFault(sim::Fault::Parse("nak@cmd=ROOF/p2.xml"));
    drv.SelectRows(List(kEquipmentList), {Row(kEquipmentList, L"ROOF.xml")});
    ClickAndWait(kSendToPc);
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "ROOF.xml").value_or(""), kMain);
    EXPECT_FALSE(fs::exists(PcFolder() / "p1.xml"));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(63)});
    EXPECT_NE(Row(kPcList, L"ROOF.xml"), -1) << "what came is listed, though the receive failed";
}

// The program's own report input holds its test points inside TEST: it names no child file, so it is
// received as it is, said to be received and listed; nothing more is asked of the unit.
TEST_P(MorvenTest, AMainFileHoldingItsTestPointsArrivesAsItIs) {
    const std::string report =
        ax::ReadWholeFile(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "fixtures" / "reports" / "report.xml").value();
    Put(equipment / "CURRENT" / "DATALOGGER" / "TORRE.xml", report);
    ListEquipment();
    drv.SelectRows(List(kEquipmentList), {Row(kEquipmentList, L"TORRE.xml")});
    ClickAndWait(kSendToPc);
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "TORRE.xml").value_or(""), report);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(293)});
    EXPECT_NE(Row(kPcList, L"TORRE.xml"), -1);
    EXPECT_EQ(sim->GetTranscript().FromPc().find("TORRE/"), std::string::npos);
}

// The unit announces 194 bytes but its one frame carries 97 before its check byte and XON; the unit's idle
// XONs that follow are no data. The receive fails and the PC's older file stays.
TEST_P(MorvenTest, AFrameCutShortFailsTheReceiveAndKeepsTheOlderFile) {
    Put(equipment / "CURRENT" / "DATALOGGER" / "DL01.xml", "listed");
    Put(PcFolder() / "DL01.xml", "older");
    const std::string data = "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<TEST>\n" + std::string(55, 'x');
    ASSERT_EQ(data.size(), 97u);
    sim->AddCommand({"*?INSTALLATION CURRENT DATALOGGER=DL01.xml", true, [data](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, "*INSTALLATION SIZE=194\r", [data](sim::Session& s) {
                                               if (s.ReadByte(s.options().byteTimeoutMs) != sim::kAck) return;
                                               s.Write(sim::kXoff + data +
                                                       static_cast<char>(sim::BlockCheckByte(data)) + sim::kXon);
                                               s.ReadByte(s.options().byteTimeoutMs);
                                           }};
                     }});
    ListEquipment();
    drv.SelectRows(List(kEquipmentList), {Row(kEquipmentList, L"DL01.xml")});
    drv.AnswerNextBox(ui::IDYES);
    ClickAndWait(kSendToPc);
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "DL01.xml").value_or(""), "older");
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"DL01.xml " + Text(552), Text(63)}));
}

TEST_P(MorvenTest, DeletesUntilTheUnitRefusesOne) {
    ListEquipment();
    sim->AddFault(sim::Fault::Parse("nak@cmd=REMOVE DATALOGGER=ROOF.xml"));
    drv.SelectRows(List(kEquipmentList), {1, 2, 3});
    ClickAndWait(kDeleteFromEquipment);
    const fs::path kind = equipment / "CURRENT" / "DATALOGGER";
    EXPECT_FALSE(fs::exists(kind / "MAST.xml"));
    EXPECT_TRUE(fs::exists(kind / "ROOF.xml"));
    EXPECT_TRUE(fs::exists(kind / "YARD.xml"));
    EXPECT_NE(Log().find("Morven Del Command :*INSTALLATION CURRENT REMOVE DATALOGGER=MAST.xml"), std::string::npos);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(111), Text(530)}));
}

INSTANTIATE_TEST_SUITE_P(Link, MorvenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Pty"; });

// On the serial link a unit that gives up in the middle of a frame goes back to idling at once, and its idle
// XONs stream in where the rest of the frame was awaited.
class MorvenSerialTest : public MorvenTest {};

INSTANTIATE_TEST_SUITE_P(Link, MorvenSerialTest, ::testing::Values(false), [](const auto&) { return "Pty"; });

// A main file's one frame is cut short, the second time where the XONs that fill it up pass its check byte:
// no success, the PC's older file kept and nothing else written. Then the frame comes whole in two writes
// 300 ms apart: it is received byte-exact.
TEST_P(MorvenSerialTest, AFrameCutShortBeforeIdleXonsFailsAndAWholeFrameThatPausesArrives) {
    const std::string older = "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<SITE>older</SITE>\n</DATALOGGER>\n";
    const std::string cut = sim::FooledByIdleXons("<?xml version=\"1.0\"?>\n<DATALOGGER>\n<SITE>" +
                                                      std::string(42, 'c') + "</SITE>\n</DATALOGGER>\n",
                                                  79);
    ASSERT_EQ(cut.size(), 105u);
    Put(equipment / "CURRENT" / "DATALOGGER" / "CUT.xml", cut);
    const std::string mast = ax::ReadWholeFile(equipment / "CURRENT" / "DATALOGGER" / "MAST.xml").value();
    auto receive = [&](const std::string& name, const std::string& fault) {
        Put(PcFolder() / name, older);
        sim->ClearFaults();
        sim->AddFault(sim::Fault::Parse(fault + "@cmd=DATALOGGER=" + name));
        ListEquipment();
        drv.SelectRows(List(kEquipmentList), {Row(kEquipmentList, ax::AnsiToWide(name))});
        drv.AnswerNextBox(ui::IDYES);
        ClickAndWait(kSendToPc);
    };
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(PcFolder()))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    for (const auto& [name, fault] : {std::pair<std::string, std::string>{"MAST.xml", "cutframes:30"},
                                      std::pair<std::string, std::string>{"CUT.xml", "cutframes:79"}}) {
        SCOPED_TRACE(name);
        receive(name, fault);
        EXPECT_EQ(ax::ReadWholeFile(PcFolder() / name).value_or(""), older);
        EXPECT_EQ(BoxTexts().back(), Text(63));
        EXPECT_NE(Log().find("Error while receiving data from the equipemnt : "), std::string::npos);
        EXPECT_EQ(Log().find("Remaining Bytes Received"), std::string::npos);
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"CUT.xml", "MAST.xml"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"MAST.xml " + Text(552), Text(63),
                                                     L"CUT.xml " + Text(552), Text(63)}));

    receive("MAST.xml", "split:30:300");
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "MAST.xml").value_or(""), mast);
    EXPECT_EQ(BoxTexts().back(), Text(293));
}
