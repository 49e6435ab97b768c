// The classic family's data logger files through the page, against the simulated instrument on a pty.
#include "PageFixture.h"

#include <algorithm>

using namespace datalogger_ids;

namespace {

// The instrument lists the files of its folder "FI0A" and sends those of its folder itself.
void EquipmentFile(const fs::path& equipment, const std::string& name, const std::string& bytes) {
    Put(equipment / name, bytes);
    Put(equipment / "FI0A" / name, bytes);
}

std::string Sent(sim::Simulator& s) {
    std::string bytes;
    for (const auto& entry : s.GetTranscript().Entries())
        if (entry.direction == sim::Direction::FromPc) bytes += entry.bytes;
    return bytes;
}

} // namespace

class TaliskaTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        EquipmentFile(equipment, "LOG1", RandomBytes(3000, 1));
        EquipmentFile(equipment, "LOG2", RandomBytes(700, 2));
        EquipmentFile(equipment, "LOG3", RandomBytes(10, 3));
        Instrument("taliska.profile");
        OpenPage();
    }
    void SelectEquipment(const std::vector<std::wstring>& names) {
        std::vector<int> rows;
        for (const auto& name : names)
            rows.push_back(Row(kEquipmentList, name));
        drv.SelectRows(List(kEquipmentList), rows);
    }
    std::string Received(const std::string& name) {
        return ax::ReadWholeFile(PcFolder() / name).value_or("(missing)");
    }
};

TEST_F(TaliskaTest, ListsTheFilesAfterTheUpEntryAndReceivesTwoByteExactAskingBeforeOverwritingTheSavedName) {
    ListEquipment();
    EXPECT_EQ(Rows(kEquipmentList), (std::vector<std::wstring>{L"..", L"LOG3", L"LOG2", L"LOG1"}));

    // The PC holds LOG2 as the receive saves it, with ".dl" added: the user is asked before it is replaced.
    Put(PcFolder() / "LOG2.dl", "older");
    SelectEquipment({L"LOG1", L"LOG2"});
    drv.AnswerNextBox(ui::IDYES);
    ClickAndWait(kSendToPc);

    EXPECT_EQ(Received("LOG1.dl"), RandomBytes(3000, 1));
    EXPECT_EQ(Received("LOG2.dl"), RandomBytes(700, 2));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"LOG2 " + Text(552), Text(293)}));
    EXPECT_EQ(Rows(kPcList), (std::vector<std::wstring>{L"LOG1.dl", L"LOG2.dl"}));
    EXPECT_FALSE(g_bDataLoggerBusy);
}

TEST_F(TaliskaTest, DeclinedOverwriteOfTheOnlyFileKeepsItAndShowsNoSuccess) {
    ListEquipment();
    Put(PcFolder() / "LOG3", "same name without the extension");
    Put(PcFolder() / "LOG3.dl", "kept");
    SelectEquipment({L"LOG3"});
    drv.AnswerNextBox(ui::IDNO);
    ClickAndWait(kSendToPc);
    EXPECT_EQ(Received("LOG3.dl"), "kept");
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"LOG3 " + Text(552)});
}

TEST_F(TaliskaTest, DeletesInOrderUntilTheInstrumentRefusesOne) {
    ListEquipment();
    sim->AddFault(sim::Fault::Parse("nak@cmd=*FD0ALOG2"));
    SelectEquipment({L"LOG3", L"LOG2", L"LOG1"});
    ClickAndWait(kDeleteFromEquipment);

    const std::string sent = Sent(*sim);
    EXPECT_NE(sent.find("*FD0ALOG3\r"), std::string::npos);
    EXPECT_NE(sent.find("*FD0ALOG2\r"), std::string::npos);
    EXPECT_EQ(sent.find("*FD0ALOG1"), std::string::npos);
    EXPECT_NE(Log().find(" files deleted successfully  :LOG3"), std::string::npos);
    EXPECT_NE(Log().find("NAK received for the command : *FD0ALOG2<-->"), std::string::npos);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(111), Text(530)}));
    EXPECT_EQ(Rows(kEquipmentList), std::vector<std::wstring>{L"DATALOGGER"});
}

TEST_F(TaliskaTest, AStreamInSmallPiecesStillArrivesWhole) {
    ListEquipment();
    sim->AddFault(sim::Fault::Parse("split:7:2@cmd=*?FL0ALOG1"));
    SelectEquipment({L"LOG1"});
    ClickAndWait(kSendToPc);
    EXPECT_EQ(Received("LOG1.dl"), RandomBytes(3000, 1));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(293)});
}

// A stream that stops, a line that goes away, and announced lengths the receive cannot hold all end the
// receive with the failure box; nothing is written.
TEST_F(TaliskaTest, AStreamThatStopsOrCannotBeHeldFailsWithoutWritingTheFile) {
    const int ackTimeout = g_nAckTimeout;
    g_nAckTimeout = 600; // a stall is two reads that waited this long
    struct Case {
        const char* fault;
        const char* logged;
    } cases[] = {
        {"length:4000@cmd=*?FL0ALOG1", "File not received properly :*?FL0ALOG1"},
        {"length:3@cmd=*?FL0ALOG1", "Wrong file length announced by the equipment : 00000003"},
        {"length:1048566@cmd=*?FL0ALOG1", "Wrong file length announced by the equipment : 000FFFF6"},
        {"disconnect:2000@cmd=*?FL0ALOG1", "Equipment cable disconnected while receiving file from the equipment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh instrument each time: the one before may still be sending the stream the page gave up on.
        sim.reset();
        Instrument("taliska.profile");
        ListEquipment();
        sim->AddFault(sim::Fault::Parse(c.fault));
        // The line goes while the stream is under way, not before the program has heard its verdict.
        sim->AddFault(sim::Fault::Parse("split:100:40@cmd=*?FL0ALOG1"));
        SelectEquipment({L"LOG1"});
        ClickAndWait(kSendToPc);
        EXPECT_FALSE(fs::exists(PcFolder() / "LOG1.dl"));
        EXPECT_NE(Log().find(c.logged), std::string::npos);
        EXPECT_EQ(drv.Boxes().back().text, Text(63));
        EXPECT_EQ(Rows(kEquipmentList), std::vector<std::wstring>{L"DATALOGGER"});
        if (std::string(c.fault).starts_with("disconnect")) {
            EXPECT_NE(Log().find("File not received properly :*?FL0ALOG1"), std::string::npos);
        }
    }
    g_nAckTimeout = ackTimeout;
}

// A stream of a wrong length fails while the unit is still sending the rest of it: the listing that follows
// shows the unit's files, none of the stream's bytes taken for its answers.
TEST_F(TaliskaTest, AListingAfterAFailedStreamShowsTheFiles) {
    for (const char* length : {"length:3@cmd=*?FL0ALOG1", "length:1048566@cmd=*?FL0ALOG1"}) {
        SCOPED_TRACE(length);
        ListEquipment();
        sim->AddFault(sim::Fault::Parse(length));
        sim->AddFault(sim::Fault::Parse("split:100:40@cmd=*?FL0ALOG1"));
        SelectEquipment({L"LOG1"});
        ClickAndWait(kSendToPc);
        ASSERT_EQ(drv.Boxes().back().text, Text(63));
        const size_t boxes = drv.Boxes().size();
        ListEquipment();
        EXPECT_EQ(Rows(kEquipmentList), (std::vector<std::wstring>{L"..", L"LOG3", L"LOG2", L"LOG1"}));
        EXPECT_EQ(drv.Boxes().size(), boxes) << "no box after the receive's";
        sim->ClearFaults();
        ListEquipment(); // ".." takes the list back to "DATALOGGER"
    }
}

// A stream of the wrong length that the unit keeps sending for seconds (longer than an XON wait): the listing
// that follows waits for the stream's end, and its access command goes out then and is answered.
TEST_F(TaliskaTest, AfterAStreamOfTheWrongLengthTheListingsAccessCommandIsAnswered) {
    EquipmentFile(equipment, "LONG", RandomBytes(24000, 4));
    for (const char* length : {"length:3@cmd=*?FL0ALONG", "length:1048566@cmd=*?FL0ALONG"}) {
        SCOPED_TRACE(length);
        ListEquipment();
        sim->AddFault(sim::Fault::Parse(length));
        // 240 writes 20 ms apart: the rest of the stream comes for about five seconds.
        sim->AddFault(sim::Fault::Parse("split:100:20@cmd=*?FL0ALONG"));
        SelectEquipment({L"LONG"});
        ClickAndWait(kSendToPc);
        ASSERT_EQ(drv.Boxes().back().text, Text(63));
        sim->GetTranscript().Clear();
        ListEquipment();
        EXPECT_EQ(Rows(kEquipmentList), (std::vector<std::wstring>{L"..", L"LONG", L"LOG3", L"LOG2", L"LOG1"}));
        // What the unit sent between the access command and the program's next line: its XOFF and ACK first.
        const auto entries = sim->GetTranscript().Entries();
        const auto access = std::find_if(entries.begin(), entries.end(), [](const sim::TranscriptEntry& e) {
            return e.direction == sim::Direction::FromPc && e.bytes.find("*1234&\r") != std::string::npos;
        });
        ASSERT_NE(access, entries.end()) << "the access command was not sent";
        std::string answer;
        for (auto e = access + 1; e != entries.end() && e->direction == sim::Direction::ToPc; ++e)
            answer += e->bytes;
        EXPECT_TRUE(answer.starts_with("\x13\x06")) << "the access command's answer: " << answer.substr(0, 20);
        sim->ClearFaults();
        ListEquipment(); // ".." takes the list back to "DATALOGGER"
    }
}

// A length with a sign is no length: the receive refuses it rather than write whatever followed it.
TEST_F(TaliskaTest, ASignedLengthIsRefusedAndNothingIsWritten) {
    ListEquipment();
    sim->AddCommand({"*?FL0ALOG1", false, [](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, "*FL-0000001" + RandomBytes(40, 7), {}};
                     }});
    SelectEquipment({L"LOG1"});
    ClickAndWait(kSendToPc);
    EXPECT_FALSE(fs::exists(PcFolder() / "LOG1.dl"));
    EXPECT_NE(Log().find("Wrong file length announced by the equipment : -0000001"), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(63)});
}

TEST_F(TaliskaTest, WhileTheWorkerRunsThePageIsBusyAndItsControlsDisabled) {
    ListEquipment();
    SelectEquipment({L"LOG1"});
    drv.HoldBoxes(true);
    drv.Click(page->GetDlgItem(kSendToPc));
    ASSERT_TRUE(drv.WaitForBox()); // the success box holds the worker
    EXPECT_TRUE(g_bDataLoggerBusy);
    EXPECT_TRUE(page->IsBusy());
    for (int id : {kPcList, kReportList, kFolder, kEquipmentList, kSendToPc, kBrowse, kDeleteFromPc,
                   kDeleteFromEquipment})
        EXPECT_FALSE(page->GetDlgItem(id).IsWindowEnabled()) << id;
    EXPECT_EQ(page->GetDlgItemText(kProgress), Text(167));
    drv.AnswerBox(ui::IDOK);
    ASSERT_TRUE(drv.WaitFor([this] { return !page->IsBusy(); }));
    EXPECT_FALSE(g_bDataLoggerBusy);
    EXPECT_TRUE(page->GetDlgItem(kSendToPc).IsWindowEnabled());
    EXPECT_EQ(page->GetDlgItemText(kProgress), L"");
}

TEST_F(TaliskaTest, SendsAFileInZeroPaddedFiftyByteBlocksAfterItsHeader) {
    const std::string content = RandomBytes(4660, 9);
    Put(PcFolder() / "TEST1.dl", content);
    page->SelectedNames = {L"TEST1.dl"};
    drv.Run([this] { page->ListPcFiles(); });
    EXPECT_TRUE(page->SendFileToEquipment(L"TEST1", ax::FromPath(PcFolder() / "TEST1.dl")));
    const std::string sent = Sent(*sim);
    const size_t header = sent.find("*FL00001234320ATEST1\r");
    ASSERT_NE(header, std::string::npos);
    // 93 full blocks and a last one of 10 data bytes, its checksum and zeros: each 51 bytes on the wire.
    const std::string stored = ax::ReadWholeFile(equipment / "TEST1").value_or("");
    EXPECT_EQ(stored.substr(0, content.size()), content);
    const std::string last = sent.substr(sent.size() - 51);
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(last[i]));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(last.substr(11), std::string(40, '\0'));
}

// A listed name is a file name on the PC and a part of a command line: one that could leave the folder or
// carry a second command is refused before anything is sent for it.
TEST_F(TaliskaTest, NamesThatAreNoBareFileNameAreRefusedBeforeAnyCommand) {
    for (const wchar_t* name : {L"../LOG1", L"LOG1\r*FD0ALOG2", L"C:LOG1"}) {
        page->SelectedNames = {name};
        EXPECT_FALSE(page->DataLogger_FileReceive());
        EXPECT_FALSE(page->DeleteEquipmentFiles());
    }
    const std::string sent = Sent(*sim);
    EXPECT_EQ(sent.find("*?FL"), std::string::npos);
    EXPECT_EQ(sent.find("*FD"), std::string::npos);
    EXPECT_NE(Log().find("Equipment file name refused : ../LOG1"), std::string::npos);
}
