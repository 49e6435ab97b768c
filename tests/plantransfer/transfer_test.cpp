// The plan transfers against the instrument double: listing, receiving and deleting plans on both families,
// and the older family's block send, on the pty and on TCP.
#include "PlanTransferFixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "link/LinkText.h"
#include "plantransfer/PlanTransfer.h"

using plantx::PlanTransfer;

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

std::vector<std::wstring> Listed(PlanTransfer& transfer, bool& ok) {
    std::vector<std::wstring> rows;
    transfer.OnListed = [&](const std::wstring& entry, bool onTop) {
        rows.insert(onTop ? rows.begin() : rows.end(), entry);
    };
    ok = transfer.ListEquipmentPlans();
    return rows;
}

} // namespace

TEST(PlanEntries, ChecksumAndEntriesTakenApart) {
    const uint8_t data[] = {0x01, 0x02, 0x03};
    EXPECT_EQ(static_cast<uint8_t>(eqlink::BlockChecksum(data, 3)), 0xFA);

    struct Case {
        std::wstring entry;
        bool morven;
        std::wstring band, name, protection;
    } cases[] = {
        {L"(SAT)ASTRA 19E       (PROT)", false, L"SAT", L"ASTRA 19E       ", L"PROT"},
        {L"(TER)MADRID(MOD)", false, L"TER", L"MADRID", L"MOD"},
        {L"(TER)A(B)(MOD)", false, L"TER", L"A(B)", L"MOD"},
        {L"(SAT)hotbird.xml", true, L"SAT", L"hotbird.xml", L""},
        {L"(TER)My Plan.XML", true, L"TER", L"My Plan.XML", L""},
        {L"(SAT)x(SAT).xml", true, L"SAT", L"x(SAT).xml", L""},
        {L"(TER)(TER)(SAT).xml", true, L"TER", L"(TER)(SAT).xml", L""},
    };
    for (const Case& c : cases) {
        plantx::PlanEntry e = plantx::ParsePlanEntry(c.entry, c.morven);
        EXPECT_EQ(e.Band, c.band);
        EXPECT_EQ(e.Name, c.name);
        EXPECT_EQ(e.Protection, c.protection);
    }
    EXPECT_EQ(plantx::PlanTypeCode(L"TER", L"PROT"), L"01");
    EXPECT_EQ(plantx::PlanTypeCode(L"TER", L"MOD"), L"02");
    EXPECT_EQ(plantx::PlanTypeCode(L"SAT", L"PROT"), L"04");
    EXPECT_EQ(plantx::PlanTypeCode(L"SAT", L"MOD"), L"05");
}

// The older family's send: the command, then 51-byte blocks whose short last block carries its check byte
// right after the data and zeros after it; the instrument stores exactly the file.
TEST_P(OnEitherLink, OlderSendStoresTheFileInBlocks) {
    auto& instrument = Instrument(false, GetParam());
    for (size_t size : {100u, 120u, 7u}) {
        SCOPED_TRACE(size);
        std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        ax::ReplaceFile(tmp.path() / "p.CAN", bytes);
        instrument.GetTranscript().Clear();
        PlanTransfer transfer;
        ASSERT_TRUE(transfer.SendCanFileToEquipment(L"02", L"LISBOA", ax::FromPath(tmp.path() / "p.CAN")));
        EXPECT_EQ(ax::ReadWholeFile(store / "FI02" / "LISBOA").value_or("-"), bytes);
        char command[40];
        std::snprintf(command, sizeof(command), "*FL%08zx3202LISBOA\r", size);
        std::string sent = instrument.GetTranscript().FromPc();
        ASSERT_EQ(sent.find(command), 0u) << sent.substr(0, 30);
        std::string blocks = sent.substr(std::strlen(command));
        ASSERT_EQ(blocks.size(), 51 * ((size + 49) / 50));
        std::string last = blocks.substr(blocks.size() - 51);
        size_t k = size % 50 == 0 ? 50 : size % 50;
        EXPECT_EQ(last.substr(0, k), bytes.substr(size - k));
        EXPECT_EQ(static_cast<uint8_t>(last[k]),
                  static_cast<uint8_t>(eqlink::BlockChecksum(reinterpret_cast<const uint8_t*>(last.data()), k)));
        EXPECT_EQ(last.substr(k + 1), std::string(50 - k, '\0'));
    }
    ax::ReplaceFile(tmp.path() / "empty.CAN", "");
    EXPECT_FALSE(PlanTransfer().SendCanFileToEquipment(L"01", L"E", ax::FromPath(tmp.path() / "empty.CAN")));
}

// A block the instrument refuses ends the send with false.
TEST_F(PlanTransferTest, OlderSendEndsAtARefusedBlock) {
    auto& instrument = Instrument(false, false);
    instrument.AddFault(sim::Fault::Parse("badcheck:1@cmd=*FL"));
    ax::ReplaceFile(tmp.path() / "p.CAN", RandomBytes(160, 3));
    EXPECT_FALSE(PlanTransfer().SendCanFileToEquipment(L"01", L"X", ax::FromPath(tmp.path() / "p.CAN")));
    EXPECT_FALSE(std::filesystem::exists(store / "FI01" / "X"));
    EXPECT_TRUE(LogHas("NAK received for the command :"));
}

// The older family's listing, receive and delete: rows newest on top, names with their padding blanks, files
// received byte for byte, an existing local file kept beside the received one.
TEST_P(OnEitherLink, OlderListReceiveDelete) {
    Instrument(false, GetParam());
    std::string a = RandomBytes(333, 1), b = RandomBytes(50, 2);
    ax::ReplaceFile(store / "FI01" / "ALPHA", a);
    ax::ReplaceFile(store / "FI05" / "BETA 2", b);
    PlanTransfer transfer;
    bool ok = false;
    std::vector<std::wstring> rows = Listed(transfer, ok);
    ASSERT_TRUE(ok) << Log();
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"(SAT)BETA 2          (MOD)", L"(TER)ALPHA           (PROT)"}));
    EXPECT_EQ(transfer.ListedCount, 2);

    std::filesystem::create_directories(data / "Files");
    ax::ReplaceFile(data / "Files" / "ALPHA.CAN", "mine");
    g_bRun = g_bSendRunning = true; // a receive runs as the dialog's worker runs it
    std::wstring path;
    ASSERT_EQ(transfer.ReceivePlan(rows[1], path), L"Success") << Log();
    EXPECT_EQ(ax::ToPath(path), data / "Files" / "ALPHA(1).CAN");
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), a);
    EXPECT_EQ(ax::ReadWholeFile(data / "Files" / "ALPHA.CAN").value_or("-"), "mine");
    ASSERT_EQ(transfer.ReceivePlan(rows[0], path), L"Success");
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), b);
    g_bRun = g_bSendRunning = false;

    std::vector<std::wstring> deleted;
    transfer.OnDeleted = [&](const std::wstring& entry) { deleted.push_back(entry); };
    EXPECT_TRUE(transfer.DeletePlansOnEquipment(rows));
    EXPECT_EQ(deleted, rows);
    EXPECT_FALSE(std::filesystem::exists(store / "FI01" / "ALPHA"));
    EXPECT_FALSE(std::filesystem::exists(store / "FI05" / "BETA 2"));
}

// A listed type outside 1, 2, 4, 5 ends the listing; the rows listed before it stay.
TEST_F(PlanTransferTest, OlderListingStopsAtAWrongType) {
    auto& instrument = Instrument(false, false);
    ax::ReplaceFile(store / "FI01" / "ALPHA", "x");
    instrument.AddCommand({"*?FI0200", false, [](sim::Session& s, const sim::Request& r) {
                               return sim::Reply{true, s.Answer(r.line, "0300000001ODD             "), {}};
                           }});
    instrument.AddCommand({"*?FI02", false, [](sim::Session& s, const sim::Request& r) {
                               return sim::Reply{true, s.Answer(r.line, "01"), {}};
                           }});
    PlanTransfer transfer;
    bool ok = true;
    std::vector<std::wstring> rows = Listed(transfer, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(LogHas("Wrong filetype found in Channel Plan Listing"));
}

// The name field of a listing reply sits at fixed positions: a CR or XON before it shifts nothing, and those
// inside it are left out of the name.
TEST_P(OnEitherLink, OlderListingTakesTheNameFieldWhereItIs) {
    auto& instrument = Instrument(false, GetParam());
    instrument.AddCommand({"*?FI0200", false, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, std::string("*FI020000\r0abMADRID\x11NORTE    \r\x11"), {}};
                           }});
    instrument.AddCommand({"*?FI02", false, [](sim::Session& s, const sim::Request& r) {
                               return sim::Reply{true, s.Answer(r.line, "01"), {}};
                           }});
    PlanTransfer transfer;
    bool ok = false;
    EXPECT_EQ(Listed(transfer, ok), std::vector<std::wstring>{L"(TER)MADRIDNORTE    (MOD)"});
    EXPECT_TRUE(ok) << Log();
}

// The older family's receive on TCP writes the plan straight to its own file: a file of the plan's name in the
// resource window's receive folder stays the user's.
TEST_F(PlanTransferTest, OlderReceiveOnTcpLeavesTheResourceFolderAlone) {
    Instrument(false, true);
    const std::string plan = RandomBytes(200, 7);
    ax::ReplaceFile(store / "FI01" / "CANARIAS-NORTE16", plan);
    std::filesystem::create_directories(data / "GetResource");
    ax::ReplaceFile(data / "GetResource" / "CANARIAS-NORTE16", "mine");
    PlanTransfer transfer;
    g_bRun = g_bSendRunning = true;
    std::wstring path;
    ASSERT_EQ(transfer.ReceivePlan(L"(TER)CANARIAS-NORTE16(PROT)", path), L"Success") << Log();
    g_bRun = g_bSendRunning = false;
    EXPECT_EQ(ax::ToPath(path), data / "Files" / "CANARIAS-NORTE16.CAN");
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), plan);
    EXPECT_EQ(ax::ReadWholeFile(data / "GetResource" / "CANARIAS-NORTE16").value_or("-"), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "GetResource"),
                            std::filesystem::directory_iterator()),
              1);
}

// The Morven plan receive keeps its own pacing and log lines on each link: on the serial port 250 ms before
// the size answer and before each frame, on TCP 2000 ms before the command and 100 ms before each frame.
TEST_P(OnEitherLink, MorvenReceivePacesItsFrames) {
    const bool tcp = GetParam();
    auto& instrument = Instrument(true, tcp);
    const std::string plan = RandomBytes(4096 + 100, 9);
    ax::ReplaceFile(store / "plans" / "SAT" / "astra.xml", plan);
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    std::vector<std::wstring> status;
    transfer.OnStatus = [&](const std::wstring& text) { status.push_back(text); };
    instrument.GetTranscript().Clear();
    g_bRun = g_bSendRunning = true;
    std::wstring path;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    ASSERT_EQ(transfer.ReceivePlan(L"(SAT)astra.xml", path), L"Success") << Log();
    g_bRun = g_bSendRunning = false;
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), plan);

    // The receive ends as the program sends its last ACK, which the double may read a while later.
    const auto allAcked = [&] {
        const std::string sent = instrument.GetTranscript().FromPc();
        return sent.size() >= 4 && sent.compare(sent.size() - 4, 4, std::string(4, '\x06')) == 0;
    };
    for (const auto end = Clock::now() + std::chrono::seconds(10); !allAcked() && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // The program's bytes: the command, then one ACK per frame and one after the last, each turn answered by
    // the instrument's. An ACK comes a pause after the ACK before it (the first a pause after the verdict),
    // which the program sent once it had read the instrument's turn before that: the pause is measured from
    // the double's stamp of that turn, taken before it went out, so that load on the double or the program
    // only lengthens it.
    const std::vector<sim::TranscriptEntry> turns = instrument.GetTranscript().Entries();
    auto command = std::find_if(turns.begin(), turns.end(), [](const sim::TranscriptEntry& e) {
        return e.direction == sim::Direction::FromPc &&
               e.bytes.find("*?FILE NAME=plans/SAT/astra.xml BLOCK=2048") != std::string::npos;
    });
    ASSERT_NE(command, turns.end());
    ASSERT_EQ(
        std::count_if(command, turns.end(),
                      [](const sim::TranscriptEntry& e) { return e.direction == sim::Direction::FromPc; }),
        5)
        << "the command and four ACKs";
    ASSERT_GE(turns.end() - command, 9) << "each answered";
    const auto pause = std::chrono::milliseconds(tcp ? 100 : 250);
    for (int ack = 1; ack <= 4; ++ack) {
        const sim::TranscriptEntry& sent = command[2 * ack];
        const sim::TranscriptEntry& read = command[std::max(1, 2 * ack - 3)];
        EXPECT_EQ(sent.direction, sim::Direction::FromPc);
        EXPECT_EQ(sent.bytes, "\x06");
        EXPECT_GE(sent.at - read.at, pause)
            << "ACK " << ack << " came "
            << std::chrono::duration_cast<std::chrono::milliseconds>(sent.at - read.at).count()
            << " ms after the instrument's turn before the ACK before it";
    }
    if (tcp) {
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(command->at - started).count(), 2000);
    }

    const std::string family = "MORVEN";
    const std::vector<std::string> lines =
        tcp ? std::vector<std::string>{"--------EqToPcSending1_New----\ncommand :*?FILE NAME=plans/SAT/astra.xml",
                                       "Total file size :4196\nTotal Block :2\nRemaining Bytes :100",
                                       "Block Count Number : 2 off 2 -> SUCCESS",
                                       "Remaining Bytes Received :100 -> SUCCESS",
                                       "Total File Bytes received from Morven -> SUCCESS"}
            : std::vector<std::string>{"--------Morven_QzEqToPc----\ncommand :*?FILE NAME=plans/SAT/astra.xml",
                                       "Command writing in  port : *?FILE NAME=plans/SAT/astra.xml",
                                       "\nTotal file size :4196\nTotal Block :2\nRemaining Bytes :100",
                                       "Bytes Read from  port :2051\nTotal File Size : 2048 off 4196\n"
                                       "Block Count Number : 2 off 2 ",
                                       "Bytes Read from  port :103\nTotal File Size : 4096 off 4196\n"
                                       "Remaining Bytes Received :100 ",
                                       "RECEIVED XOFF FROM " + family, "RECEIVED XON FROM " + family,
                                       "Total File Bytes received from " + family};
    for (const std::string& line : lines)
        EXPECT_TRUE(LogHas(line)) << line;
    EXPECT_FALSE(LogHas("Morven_DLEqToPcSending"));
    // The count shown is of the full blocks received, of the file's two, as the log counts them (the shorter
    // last frame is the remainder): it never passes its total.
    ASSERT_EQ(status.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(status[k], (tcp ? L"[116] (" : L"[116] astra.xml(") + std::to_wstring(std::min(k, 2)) + L" off 2)");
}

// Deleting three entries whose second the instrument refuses: the first is gone, the others stay.
TEST_F(PlanTransferTest, DeleteStopsAtTheFirstRefusal) {
    auto& instrument = Instrument(false, false);
    for (const char* name : {"A", "B", "C"})
        ax::ReplaceFile(store / "FI02" / name, "x");
    instrument.AddCommand({"*FD02B", false, [](sim::Session&, const sim::Request&) { return sim::Reply{false, {}, {}}; }});
    PlanTransfer transfer;
    std::vector<std::wstring> deleted;
    transfer.OnDeleted = [&](const std::wstring& entry) { deleted.push_back(entry); };
    EXPECT_FALSE(transfer.DeletePlansOnEquipment({L"(TER)A(MOD)", L"(TER)B(MOD)", L"(TER)C(MOD)"}));
    EXPECT_EQ(deleted, std::vector<std::wstring>{L"(TER)A(MOD)"});
    EXPECT_FALSE(std::filesystem::exists(store / "FI02" / "A"));
    EXPECT_TRUE(std::filesystem::exists(store / "FI02" / "B"));
    EXPECT_TRUE(std::filesystem::exists(store / "FI02" / "C"));
    EXPECT_TRUE(LogHas("NAK received for the command : *FD02B<-->"));
}

// The Morven family: plans listed by band from the plan folder, received in frames, deleted with "*RM".
TEST_P(OnEitherLink, MorvenListReceiveDelete) {
    Instrument(true, GetParam());
    std::string sat = RandomBytes(4096, 4), ter = RandomBytes(10, 5);
    ax::ReplaceFile(store / "plans" / "SAT" / "astra.xml", sat);
    ax::ReplaceFile(store / "plans" / "TER" / "madrid.xml", ter);
    ax::ReplaceFile(store / "plans" / "TER" / "paris.xml", "");
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    EXPECT_EQ(transfer.Resource.RootPath, L"plans/");
    bool ok = false;
    std::vector<std::wstring> rows = Listed(transfer, ok);
    ASSERT_TRUE(ok) << Log();
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"(SAT)astra.xml", L"(TER)madrid.xml", L"(TER)paris.xml"}));
    g_bRun = g_bSendRunning = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::wstring path;
        ASSERT_EQ(transfer.ReceivePlan(rows[i], path), L"Success") << Log();
        EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), i == 0 ? sat : i == 1 ? ter : "");
    }
    g_bRun = g_bSendRunning = false;
    EXPECT_TRUE(transfer.DeletePlansOnEquipment({rows[0], rows[2]}));
    EXPECT_FALSE(std::filesystem::exists(store / "plans" / "SAT" / "astra.xml"));
    EXPECT_TRUE(std::filesystem::exists(store / "plans" / "TER" / "madrid.xml"));
    EXPECT_FALSE(std::filesystem::exists(store / "plans" / "TER" / "paris.xml"));
}

// A plan folder the resource list names without its "/", as the maker's server may: the plans are still listed,
// received and deleted in the folder's "SAT/" and "TER/".
TEST_P(OnEitherLink, MorvenPlanFolderWithoutItsSlash) {
    g_strMorvenResources = L"ChannelPlan*plans*CHANNEL-SET*XML&";
    Instrument(true, GetParam());
    const std::string ter = RandomBytes(3000, 6);
    ax::ReplaceFile(store / "plans" / "TER" / "madrid.xml", ter);
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    bool ok = false;
    EXPECT_EQ(Listed(transfer, ok), std::vector<std::wstring>{L"(TER)madrid.xml"});
    EXPECT_TRUE(ok) << Log();
    g_bRun = g_bSendRunning = true;
    std::wstring path;
    EXPECT_EQ(transfer.ReceivePlan(L"(TER)madrid.xml", path), L"Success") << Log();
    EXPECT_TRUE(ax::ReadWholeFile(ax::ToPath(path)).value_or("-") == ter) << "received byte-exact";
    g_bRun = g_bSendRunning = false;
    EXPECT_TRUE(transfer.DeletePlansOnEquipment({L"(TER)madrid.xml"}));
    EXPECT_FALSE(std::filesystem::exists(store / "plans" / "TER" / "madrid.xml"));
    EXPECT_NE(sim->GetTranscript().FromPc().find("*RM plans/TER/madrid.xml\r"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, OnEitherLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Pty"; });

// On the serial link a unit that gives up in the middle of a frame goes back to idling at once, and its idle
// XONs stream in where the rest of the frame was awaited, here passing its check byte: the plan is not
// received, the older local plan of its name stays and no other file is written. A whole frame that pauses
// 300 ms in its middle is received.
TEST_F(PlanTransferTest, MorvenFrameCutShortBeforeIdleXonsFailsAndAWholeFrameThatPausesArrives) {
    auto& instrument = Instrument(true, false);
    const std::filesystem::path files = data / "Files";
    std::filesystem::create_directories(files);
    ax::ReplaceFile(files / "astra.xml", "older");
    auto listed = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(files))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    struct Case {
        size_t size;
        std::string fault;
        bool whole;
    };
    for (const Case& c : {Case{100, "cutframes:50", false}, Case{3000, "split:1800:300", true}}) {
        SCOPED_TRACE(c.fault);
        const std::string plan =
            c.whole ? RandomBytes(c.size, 11) : sim::FooledByIdleXons(RandomBytes(c.size, 11), 50);
        ax::ReplaceFile(store / "plans" / "SAT" / "astra.xml", plan);
        instrument.ClearFaults();
        instrument.AddFault(sim::Fault::Parse(c.fault + "@cmd=SAT/astra.xml"));
        g_bRun = g_bSendRunning = true;
        std::wstring path;
        const std::wstring word = transfer.ReceivePlan(L"(SAT)astra.xml", path);
        g_bRun = g_bSendRunning = false;
        EXPECT_EQ(ax::ReadWholeFile(files / "astra.xml").value_or("-"), "older");
        if (c.whole) {
            EXPECT_EQ(word, L"Success") << Log();
            EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(path)).value_or("-"), plan);
        } else {
            EXPECT_EQ(word, L"Error");
            EXPECT_EQ(listed(), std::vector<std::string>{"astra.xml"});
            EXPECT_TRUE(LogHas("Error while receiving data from the equipemnt : "));
            EXPECT_FALSE(LogHas("Total File Bytes received from"));
        }
    }
}

// Names from the instrument that are no clean file name are never made local paths.
TEST_F(PlanTransferTest, RefusedNamesWriteNothing) {
    auto& instrument = Instrument(true, false);
    instrument.AddCommand({"*?DIR PATH=plans/SAT/", false, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, std::string("*DIR FILES=2\r\x11"), {}};
                           }});
    instrument.AddCommand({"*?DIR PATH=plans/SAT/ NUMBER=0", false, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, std::string("*DIR NAME=../../evil.xml\r\x11"), {}};
                           }});
    instrument.AddCommand({"*?DIR PATH=plans/SAT/ NUMBER=1", false, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, std::string("*DIR NAME=a\x01z.xml\r\x11"), {}};
                           }});
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    bool ok = false;
    std::vector<std::wstring> rows = Listed(transfer, ok);
    ASSERT_TRUE(ok) << Log();
    ASSERT_EQ(rows.size(), 2u);
    const std::string before = Log();
    for (const std::wstring& row : rows) {
        std::wstring path;
        EXPECT_EQ(transfer.ReceivePlan(row, path), L"Error");
    }
    EXPECT_EQ(instrument.GetTranscript().FromPc().find("*?FILE"), std::string::npos) << "nothing asked for";
    EXPECT_FALSE(std::filesystem::exists(data / "evil.xml"));
    EXPECT_NE(Log().find("Refused the equipment's file name", before.size()), std::string::npos);
}

// A listed name that holds a line feed keeps to the listing's log line.
TEST_F(PlanTransferTest, AListedNameWithALineFeedKeepsToItsLogLine) {
    auto& instrument = Instrument(true, false);
    instrument.AddCommand(
        {"*?DIR PATH=plans/SAT/", true, [](sim::Session&, const sim::Request& r) {
             const bool count = r.line.find("NUMBER=") == std::string::npos;
             return sim::Reply{
                 true, std::string(count ? "*DIR FILES=1\r\x11" : "*DIR NAME=pl\nan.xml\r\x11"), {}};
         }});
    PlanTransfer transfer;
    transfer.Resource = plantx::LoadChannelPlanResource();
    bool ok = false;
    Listed(transfer, ok);
    EXPECT_TRUE(LogHas(" <--Command : *DIR NAME=pl\\nan.xml***<-->")) << Log();
}

// A listing the TCP link's query fails is a failed listing, not an empty one.
TEST_F(PlanTransferTest, MorvenListingWithoutAnswerFails) {
    auto& instrument = Instrument(true, true);
    instrument.AddFault(sim::Fault::Parse("nak@cmd=*?DIR"));
    PlanTransfer transfer;
    bool ok = true;
    EXPECT_TRUE(Listed(transfer, ok).empty());
    EXPECT_FALSE(ok);
}

// A count no unit holds is no answer: the listing fails without asking for a name.
TEST_F(PlanTransferTest, MorvenListingRefusesAnAbsurdCount) {
    auto& instrument = Instrument(true, true);
    instrument.AddCommand(
        {"*?DIR PATH=", true, [](sim::Session&, const sim::Request& r) {
             const bool count = r.line.find("NUMBER=") == std::string::npos;
             return sim::Reply{
                 true, std::string(count ? "*DIR FILES=2147483647\r\x11" : "*DIR NAME=P.xml\r\x11"), {}};
         }});
    PlanTransfer transfer;
    bool ok = true;
    EXPECT_TRUE(Listed(transfer, ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(instrument.GetTranscript().FromPc().find("NUMBER="), std::string::npos);
}
