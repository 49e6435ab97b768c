// Resource files sent by SENDRESOURCE and SENDBOOTRES: through the instrument simulator on a pseudo-terminal
// and on TCP (stored files compared byte for byte, the frames on the wire), and through a scripted link for
// what the statements decide themselves.
#include "InstrumentFixture.h"

namespace {

std::string Hex8(size_t size) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08zx", size);
    return text;
}

// How each protocol names the file and frames it.
struct Protocol {
    const char* name;
    const char* line;
    const char* headerStart; // before the size
    const char* headerEnd;   // after it
    bool morven;             // decimal size, frames of data + check byte; else hex size, fixed frames
    const char* stored;      // where the instrument keeps the file
    size_t block;
    bool bootOverEthernet; // Morven boot resources go in blocks of 1 MiB over Ethernet
};

const Protocol kProtocols[] = {
    {"Fl", "SENDRESOURCE F.BIN 01", "*FL", "3201F", false, "F", 50, false}, // the stem names the file
    {"Lr", "SENDBOOTRES X1 F.BIN", "*LR", "2800X1F.BIN", false, "F.BIN", 10240, false},
    {"Morven", "SENDRESOURCE F.BIN TER/", "*FILE NAME=TER/F.BIN SIZE=", " BLOCK=2048", true, "TER/F.BIN",
     2048, false},
    {"MorvenBoot", "SENDBOOTRES SAT/ F.BIN", "*FILE NAME=SAT/F.BIN SIZE=", " BLOCK=2048", true, "SAT/F.BIN",
     2048, true},
};

struct SendCase {
    const Protocol* protocol;
    size_t size;
    bool tcp;
};

std::string Name(const testing::TestParamInfo<SendCase>& info) {
    return std::string(info.param.protocol->name) + "_" + std::to_string(info.param.size);
}

std::vector<SendCase> Cases(bool tcp) {
    std::vector<SendCase> cases;
    for (const Protocol& p : kProtocols)
        for (size_t size : {0, 34, 100, 1234, 2048, 4096, 20480})
            cases.push_back({&p, size, tcp});
    return cases;
}

} // namespace

class ResourceSendTest : public InstrumentScriptTest {
protected:
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        simFolder = tmp.path() / "instrument";
        std::filesystem::create_directories(simFolder);
        OwnWaits(); // every wait of these sends is answered, a damaged check byte with its NAK
    }
    std::string Stored(const std::filesystem::path& relative) const {
        return ax::ReadWholeFile(simFolder / relative).value_or("<none>");
    }
    std::wstring Text(int n) { return settings.GetLanguageText(n); }
    // The script through the Morven form, else the serial form (the Ethernet form on TCP).
    qsx::ScriptResult RunForm(bool morven, const std::string& text, bool tcp = false) {
        CQsxScript serial;
        CQsxScript_Telnet telnet;
        CQsxScript_Morven morvenForm;
        return Run(text, morven ? static_cast<qsx::QsxInterpreter*>(&morvenForm)
                         : tcp  ? static_cast<qsx::QsxInterpreter*>(&telnet)
                                : &serial);
    }
};

// ---- Every protocol, files of many sizes, into the simulator

class ResourceSendTable : public ResourceSendTest, public testing::WithParamInterface<SendCase> {};

TEST_P(ResourceSendTable, StoredByteExactWithTheirFrames) {
    const auto [protocol, size, tcp] = GetParam();
    const Protocol& p = *protocol;
    const bool morven = p.morven, largeBlocks = tcp && p.bootOverEthernet;
    const size_t block = largeBlocks ? 1048576 : p.block;
    const char* profile = morven ? "morven.profile" : "taliska.profile";
    sim::Simulator& instrument = tcp ? StartTcp({}, profile) : Start({}, profile);
    const std::string data = RandomBytes(size, static_cast<unsigned>(size) + 1);
    WriteFile("F.BIN", data);
    const std::string header = p.headerStart + (morven ? std::to_string(size) : Hex8(size)) +
                               (largeBlocks ? " BLOCK=1048576" : p.headerEnd);
    const qsx::ScriptResult result = RunForm(morven, std::string("OPENCOM\n") + p.line + "\n", tcp);
    const std::string wire = instrument.GetTranscript().FromPc();
    const std::string stored = p.stored;

    if (size == 0) {
        // The fixed-frame protocols announce the empty file and send no frame; the Morven one sends nothing.
        EXPECT_EQ(result, 286) << LogText();
        EXPECT_EQ(wire.find(header) != std::string::npos, !morven) << wire;
        EXPECT_FALSE(std::filesystem::exists(simFolder / stored));
        return;
    }
    ASSERT_EQ(result, 9) << LogText();
    EXPECT_TRUE(Stored(stored) == data) << "stored " << Stored(stored).size() << " of " << size << " bytes";

    const size_t at = wire.find(header + "\r");
    ASSERT_NE(at, std::string::npos) << wire.substr(0, 200);
    const std::string frames = wire.substr(at + header.size() + 1);
    if (!morven) {
        // Every frame goes out whole; after a short last block come its check byte and zeros.
        const size_t count = (size + block - 1) / block;
        ASSERT_EQ(frames.size(), count * (block + 1));
        const size_t rest = size - (count - 1) * block;
        const std::string last = frames.substr(frames.size() - block - 1);
        EXPECT_EQ(static_cast<uint8_t>(last[rest]), sim::BlockCheckByte(data.substr(size - rest)));
        EXPECT_EQ(last.substr(rest + 1), std::string(block - rest, '\0'));
    } else {
        // Full blocks, then the rest (or, after a file that fills its blocks, a frame of no data).
        EXPECT_EQ(frames.size(), size + size / block + 1);
        EXPECT_EQ(static_cast<uint8_t>(frames.back()),
                  sim::BlockCheckByte(data.substr(size / block * block)));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResourceSendTable, testing::ValuesIn(Cases(false)), Name);
// The Ethernet form, and the Morven form on an Ethernet record.
INSTANTIATE_TEST_SUITE_P(OverTcp, ResourceSendTable, testing::ValuesIn(Cases(true)), Name);

// ---- A damaged check byte

TEST_F(ResourceSendTest, DamagedCheckByteIsRefusedAndEndsTheRun) {
    struct Case {
        const char* fault;
        const char* line;
        bool morven;
        const char* logged;
        const char* shown; // the file as the error line names it
    };
    const Case cases[] = {
        {"badcheck:1@cmd=*FL", "SENDRESOURCE F.BIN 01", false, "Error while sending block : 2", "/F.BIN"},
        {"badcheck:229@cmd=*FL", "SENDRESOURCE F.BIN 01", false, "Error sending last block", "/F.BIN"},
        {"badcheck:0@cmd=*LR", "SENDBOOTRES X1 F.BIN", false, "Error while sending block : 1", "F.BIN"},
        {"badcheck:0@cmd=*FILE", "SENDRESOURCE F.BIN TER/", true, "SENDING FAILURE", "/F.BIN"},
        {"badcheck:5@cmd=*FILE", "SENDBOOTRES TER/ F.BIN", true, "SENDING FAILURE", "F.BIN"},
    };
    const std::string data = RandomBytes(10240 + 1234, 3);
    WriteFile("F.BIN", data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Start({c.fault}, c.morven ? "morven.profile" : "taliska.profile");
        EXPECT_EQ(RunForm(c.morven, std::string("OPENCOM\n") + c.line + "\nSET (B1,01)\n"), 286);
        EXPECT_TRUE(Logged(c.logged)) << LogText();
        if (c.morven) {
            EXPECT_TRUE(Logged("NACK received after count :1")) << LogText();
        }
        EXPECT_TRUE(Logged("Error in sending resource file :" + ax::WideToAnsi(Folder()) + c.shown))
            << LogText();
        EXPECT_FALSE(Logged("Line EXECUTED 3 : SET (B1,01)")) << "the run ends at the failed send";
        EXPECT_EQ(page.calls.back(), L"manual status=") << "the status label is emptied";
        std::filesystem::remove_all(simFolder);
        std::filesystem::create_directories(simFolder);
        std::filesystem::remove(tmp.path() / "Log" / "Day.log");
    }
}

// ---- What the statements decide: names, tokens, headers, counters, stops (scripted link)

TEST_F(ResourceSendTest, NamesOutsideTheScriptFolderAreNotSent) {
    std::ofstream(tmp.path() / "secret.bin") << "secret";
    WriteFile("SUB/P.XML", "<plan/>");
    for (const char* line : {"SENDRESOURCE ../secret.bin 01", "SENDRESOURCE SUB/P.XML 01",
                             "SENDBOOTRES X1 ../secret.bin", "SENDRESOURCE MISSING.CAN 01"}) {
        link.calls.clear();
        EXPECT_EQ(Run(std::string(line) + "\n"), 285) << line;
        EXPECT_TRUE(link.calls.empty()) << line;
    }
    const std::string absolute = "SENDRESOURCE " + (tmp.path() / "secret.bin").string() + " 01\n";
    EXPECT_EQ(Run(absolute), 285);
    EXPECT_TRUE(Logged("Resource file not found :" + ax::WideToAnsi(Folder()) + "/MISSING.CAN"));
    EXPECT_TRUE(Logged("Resource file not found :" + ax::WideToAnsi(Folder()) + "../secret.bin"));

    // The Morven boot resource may lie in a sub-folder, never above the script folder.
    auto& morven = FakeForm(qsx::QsxForm::Morven);
    EXPECT_EQ(Run("SENDBOOTRES TER/ SUB\\P.XML\n", &morven), 9) << LogText();
    EXPECT_EQ(link.calls.front(), L"counted *FILE NAME=TER/P.XML SIZE=7 BLOCK=2048");
    EXPECT_EQ(link.frames.back(), std::string("<plan/>") + static_cast<char>(sim::BlockCheckByte("<plan/>")));
    EXPECT_TRUE(Logged("checkPath :" + ax::WideToAnsi(Folder()) + "SUB/\nFilename :P.XML"));
    EXPECT_TRUE(Logged("P.XML file send sucessfully to the equipment"));
    link.calls.clear();
    for (const char* line : {"SENDBOOTRES TER/ ..\\secret.bin", "SENDBOOTRES TER/ SUB\\..\\..\\secret.bin",
                             "SENDBOOTRES TER/ SUB\\"}) {
        EXPECT_EQ(Run(std::string(line) + "\n", &morven), 285) << line;
        EXPECT_TRUE(link.calls.empty()) << line;
    }
}

TEST_F(ResourceSendTest, TokensHeadersAndEmptyArguments) {
    WriteFile("PLAN.TER.CAN", std::string(1234, 'p'));
    WriteFile("A.CAN", "a");
    EXPECT_EQ(Run("SENDRESOURCE  PLAN.TER.CAN   01 X Y\nSENDRESOURCE A.CAN\n"), 9);
    const auto headers = [&] {
        std::vector<std::wstring> out;
        for (const auto& call : link.calls)
            if (call.rfind(L"header ", 0) == 0) out.push_back(call.substr(7));
        return out;
    };
    EXPECT_EQ(headers(), (std::vector<std::wstring>{L"*FL000004d23201PLAN", L"*FL0000000132A"}));
    EXPECT_EQ(link.frames.size(), 25u + 1u);
    EXPECT_TRUE(Logged("PLAN.TER.CAN file sent successfully to the equipment"));

    // Empty arguments: SENDRESOURCE says nothing, SENDBOOTRES logs its line first.
    link.calls.clear();
    EXPECT_EQ(Run("SENDRESOURCE\n"), 4);
    EXPECT_EQ(Run("SENDBOOTRES\n"), 4);
    EXPECT_TRUE(link.calls.empty());
    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Command executed : "), 1);
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const std::string& e) { return e.rfind("Command executed : SENDRESOURCE", 0) == 0; }),
              2);

    // A statement in a branch that does not run sends nothing.
    link.calls.clear();
    EXPECT_EQ(Run("IF (B1 = 01)\nSENDRESOURCE A.CAN 01\nSENDBOOTRES X1 A.CAN\nENDIF\n"), 9);
    EXPECT_TRUE(link.calls.empty());

    // A header the equipment cannot take is refused by the link before anything is sent.
    Start();
    CQsxScript engine;
    EXPECT_EQ(Run("OPENCOM\nSENDRESOURCE A.CAN " + std::string(300, '7') + "\n", &engine), 286);
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*FL"), std::string::npos);
}

TEST_F(ResourceSendTest, FilesTooLargeForTheHeaderAreNotAnnounced) {
    // Sparse files: 4 GiB does not fit the fixed-frame header's 32 bits, 2 GiB not the Morven one's.
    WriteFile("HUGE.BIN", "");
    std::filesystem::resize_file(scripts / "HUGE.BIN", (uint64_t{1} << 32) + 50);
    WriteFile("BIG.XML", "");
    std::filesystem::resize_file(scripts / "BIG.XML", uint64_t{1} << 31);
    EXPECT_EQ(Run("SENDRESOURCE HUGE.BIN 01\n"), 286);
    EXPECT_EQ(Run("SENDBOOTRES TER/ BIG.XML\n", &FakeForm(qsx::QsxForm::Morven)), 286);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(Logged("Resource file too large : " + ax::WideToAnsi(Folder()) + "/HUGE.BIN"));
    EXPECT_TRUE(Logged("Resource file too large : " + ax::WideToAnsi(Folder()) + "/BIG.XML"));
}

TEST_F(ResourceSendTest, MorvenCountersOnSerialAndEthernet) {
    const std::string data = RandomBytes(5000, 9);
    WriteFile("PLAN.XML", data);
    const std::wstring counter = Text(168);
    auto& morven = FakeForm(qsx::QsxForm::Morven);
    EXPECT_EQ(Run("SENDBOOTRES TER/ PLAN.XML\n", &morven), 9);
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{L"counted *FILE NAME=TER/PLAN.XML SIZE=5000 BLOCK=2048",
                                                     L"block 2048", L"block 2048", L"block 904"}));
    EXPECT_EQ(page.Matching(L"manual text=" + counter + L" :"),
              (std::vector<std::wstring>{L"manual text=" + counter + L" : 0/2",
                                         L"manual text=" + counter + L" : 1/2",
                                         L"manual text=" + counter + L" : 2/2"}));
    EXPECT_TRUE(Logged("BLOCK  SENDING : 2"));
    EXPECT_TRUE(Logged("REMAINING BYTES 904 SENDING"));
    std::string joined;
    for (const auto& frame : link.frames)
        joined += frame.substr(0, frame.size() - 1);
    EXPECT_TRUE(joined == data);

    // Over Ethernet a boot resource goes in blocks of 1 MiB: one frame holds the whole file.
    SetEquipment([](EquipmentRecord& r) {
        r.E_TelnetIP = L"127.0.0.1";
        r.TelnetPort = 2222;
    });
    link.calls.clear();
    page.calls.clear();
    EXPECT_EQ(Run("SENDBOOTRES TER/ PLAN.XML\nSENDRESOURCE PLAN.XML SAT/\n", &morven), 9);
    EXPECT_EQ(link.calls, (std::vector<std::wstring>{
                              L"open", L"counted *FILE NAME=TER/PLAN.XML SIZE=5000 BLOCK=1048576",
                              L"block 5000", L"counted *FILE NAME=SAT/PLAN.XML SIZE=5000 BLOCK=2048",
                              L"block 2048", L"block 2048", L"block 904"}));
    EXPECT_EQ(page.Matching(L"manual text=" + counter + L" :").front(),
              L"manual text=" + counter + L" : 0/0");
    EXPECT_TRUE(
        Logged("BLOCK 1 SENDING , CRC VALUE :" + std::to_string(CQsxScript_Morven::ModuleChecksum(
                                                     reinterpret_cast<const uint8_t*>(data.data()), 2048))));
}

TEST_F(ResourceSendTest, StopBetweenFramesKeepsTheStatus) {
    WriteFile("F.BIN", RandomBytes(20480, 5));
    struct Case {
        qsx::QsxForm form;
        const char* line;
        const char* logged;
    };
    for (const Case& c :
         {Case{qsx::QsxForm::Serial, "SENDRESOURCE F.BIN 01", "User abort while sending resource file"},
          Case{qsx::QsxForm::Serial, "SENDBOOTRES X1 F.BIN",
               "User abort while sending resource file in BOOT mode"},
          Case{qsx::QsxForm::Morven, "SENDRESOURCE F.BIN TER/", "User abort while sending resource file"},
          Case{qsx::QsxForm::Morven, "SENDBOOTRES TER/ F.BIN",
               "User abort while sending resource file in BOOT mode"}}) {
        SCOPED_TRACE(c.line);
        g_bRun = true;
        link.frames.clear();
        page.calls.clear();
        link.onCall = [&](const std::wstring& kind) {
            if (kind == L"frame" || kind == L"block") g_bRun = false; // while the first frame is on its way
        };
        EXPECT_EQ(Run(std::string(c.line) + "\n", &FakeForm(c.form)), 10);
        EXPECT_EQ(link.frames.size(), 1u);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_NE(page.calls.back().find(L"manual "), std::wstring::npos);
        EXPECT_TRUE(page.Matching(L"manual status=").back() != L"manual status=") << "the sending text stays";
    }
    link.onCall = nullptr;
    g_bRun = true;

    // The boot sender counts every pass on the page's bar: 20480 bytes are two frames and a last empty read.
    CQsxScript::Variables().progressCount = 0;
    link.frames.clear();
    page.calls.clear();
    EXPECT_EQ(Run("SENDBOOTRES X1 F.BIN\n", &FakeForm(qsx::QsxForm::Serial)), 9);
    EXPECT_EQ(link.frames.size(), 2u);
    EXPECT_EQ(page.Matching(L"manual pos="),
              (std::vector<std::wstring>{L"manual pos=1", L"manual pos=2", L"manual pos=3", L"manual pos=4",
                                         L"manual pos=0"}));
}

// ---- The check byte

TEST(ResourceCheckByte, TwoComplementOfTheSignedByteSum) {
    struct Case {
        std::string data;
        int32_t value;
        uint8_t byte;
    };
    const Case cases[] = {
        {"abc", 474, 0xDA},
        {"\xFF", -255, 0x01},
        {"", 256, 0x00},
        {std::string(2048, '\x80'), -261888, 0x00},
        {std::string(2048, '\x7F'), 260352, 0x00},
        {"\x01\x02", 253, 0xFD},
    };
    for (const Case& c : cases) {
        const int32_t v =
            CQsxScript_Morven::ModuleChecksum(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
        EXPECT_EQ(v, c.value) << c.data.size();
        EXPECT_EQ(static_cast<uint8_t>(v), c.byte) << c.data.size();
    }
    // Data and check byte add up to 0 modulo 256, as the instrument checks.
    for (unsigned seed = 0; seed < 50; ++seed) {
        const std::string data = RandomBytes(seed * 41, seed);
        const auto v =
            CQsxScript_Morven::ModuleChecksum(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        EXPECT_EQ(static_cast<uint8_t>(v), sim::BlockCheckByte(data));
    }
}
