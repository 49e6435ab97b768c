// The resource window's operations on either link against the instrument double.
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "link/EquipmentCommandsMorven.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/EquipmentFileReceive.h"
#include "link/ResourceLink.h"
#include "LinkFixture.h"

namespace eqlink {
void PrintTo(FrameEnd end, std::ostream* os) {
    *os << (end == FrameEnd::Whole ? "Whole" : end == FrameEnd::Short ? "Short" : "Idle");
}
} // namespace eqlink

namespace {

using Clock = std::chrono::steady_clock;

class ResourceLinkTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        g_bSendRunning = true;
    }
    // The instrument on the link asked for, ready to talk.
    sim::Simulator& On(bool ethernet) {
        if (!ethernet) {
            auto& s = Serial("morven.profile");
            ResourceLink().OpenEquipmentPort();
            return s;
        }
        auto& s = Ethernet();
        EXPECT_TRUE(OpenEthernet());
        return s;
    }
    std::string MakeFile(const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        std::mt19937 random(static_cast<unsigned>(size) + 1);
        for (auto& b : bytes)
            b = static_cast<char>(random());
        ax::ReplaceFile(folder / name, bytes);
        return bytes;
    }
    std::wstring Local(const std::string& name) const { return (tmp.path() / name).wstring(); }
};

// The bytes the program sent, once `done` holds for them (the instrument reads them a moment later), or after
// 3 s.
template <typename Done> std::string SentWhen(sim::Simulator& instrument, Done done) {
    std::string sent;
    for (auto end = Clock::now() + std::chrono::seconds(3); Clock::now() < end;) {
        sent = instrument.GetTranscript().FromPc();
        if (!sent.empty() && done(sent)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sent;
}

struct SizeOnLink {
    bool ethernet;
    size_t size;
};

class MorvenReceive : public ResourceLinkTest, public ::testing::WithParamInterface<SizeOnLink> {};

TEST_P(MorvenReceive, FileArrivesByteExact) {
    auto [ethernet, size] = GetParam();
    auto& instrument = On(ethernet);
    std::string content = MakeFile("m.bin", size);
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), false),
              L"Success");
    EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "out.bin").value_or("-") == content);
    long acks = static_cast<long>(size / 2048 + 2); // one per frame and the final one
    std::string sent = SentWhen(
        instrument, [&](const std::string& s) { return std::count(s.begin(), s.end(), '\x06') >= acks; });
    EXPECT_EQ(sent.rfind("*?FILE NAME=m.bin BLOCK=2048\r", 0), 0u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x06'), acks);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, MorvenReceive,
                         ::testing::Values(SizeOnLink{false, 0}, SizeOnLink{false, 10}, SizeOnLink{false, 50},
                                           SizeOnLink{false, 51}, SizeOnLink{false, 2048},
                                           SizeOnLink{false, 4096}, SizeOnLink{false, 5000}, SizeOnLink{true, 0},
                                           SizeOnLink{true, 10}, SizeOnLink{true, 50}, SizeOnLink{true, 51},
                                           SizeOnLink{true, 2048}, SizeOnLink{true, 4096},
                                           SizeOnLink{true, 5000}),
                         [](const auto& info) {
                             return std::string(info.param.ethernet ? "Ethernet" : "Serial") +
                                    std::to_string(info.param.size);
                         });

// Stops the run when the bar reaches a position.
class StopAt : public TransferProgress {
public:
    explicit StopAt(int position) : m_position(position) {}
    void SetRange(int, int) override {}
    void SetPos(int position) override {
        if (position == m_position) g_bRun = false;
    }

private:
    int m_position;
};

class EitherLink : public ResourceLinkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EitherLink, AbortTellsTheEquipmentWithNak) {
    auto& instrument = On(GetParam());
    MakeFile("m.bin", 5000);
    StopAt stop(1);
    EXPECT_EQ(
        ResourceLink(&stop).Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), false),
        L"Abort");
    std::string sent = SentWhen(instrument, [](const std::string& s) { return s.back() == '\x15'; });
    EXPECT_EQ(sent.substr(sent.size() - 3), "\x06\x06\x15") << "two frames asked for, then the NAK";
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "out.bin"));
    EXPECT_NE(DayLog().find("Issuing NACK command when User abort while receiving resource file"),
              std::string::npos);
}

TEST_P(EitherLink, SplitAnswersStillSucceed) {
    auto& instrument = On(GetParam());
    std::string content = MakeFile("m.bin", 4500);
    instrument.AddFault(sim::Fault::Parse("split:64:2"));
    g_TelnetSocket.SetReceiveTimeout(1000); // the gaps between the pieces, on a loaded machine
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), true),
              L"Success");
    EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "out.bin").value_or("-") == content.substr(40));
}

TEST_P(EitherLink, ShortFrameIsAnErrorNotPadding) {
    auto& instrument = On(GetParam());
    MakeFile("m.bin", 3000);
    // The link drops inside the last frame: its missing bytes are not made up.
    instrument.AddFault(sim::Fault::Parse("disconnect:" + std::to_string(1 + 15 + 2051 + 500)));
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), false),
              L"Error");
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "out.bin"));
}

// A unit that gives up inside the one frame of a 105-byte file goes back to idling at once: its lone XONs
// come where the rest of the frame was awaited. Wherever it cuts the frame, the receive fails, the older PC
// file stays as it was, nothing else is written and the frame is never said to be received. At 79 the XONs
// that fill the frame pass its check byte; a cut just before the frame's XON leaves its data whole.
TEST_F(ResourceLinkTest, TheLastFrameCutAnywhereFailsAndKeepsTheOlderFile) {
    auto& instrument = On(false);
    const std::string file = sim::FooledByIdleXons(MakeFile("CUT.xml", 105), 79);
    ax::ReplaceFile(folder / "CUT.xml", file);
    ax::ReplaceFile(tmp.path() / "CUT.xml", "older");
    for (size_t cut = 0; cut < file.size() + 3; ++cut) {
        instrument.ClearFaults();
        instrument.AddFault(sim::Fault::Parse("cutframes:" + std::to_string(cut)));
        EXPECT_EQ(
            ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=CUT.xml BLOCK=2048", Local("CUT.xml"), false),
            L"Error")
            << "cut after " << cut << " bytes";
        EXPECT_EQ(ax::ReadWholeFile(tmp.path() / "CUT.xml").value_or("-"), "older") << "cut after " << cut;
    }
    EXPECT_EQ(DayLog().find("Remaining Bytes Received"), std::string::npos);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"CUT.xml"});
}

// A full frame cut early fails within seconds of the unit going idle, not once some two thousand idle XONs
// have filled it.
TEST_F(ResourceLinkTest, AFullFrameCutEarlyFailsWithinSeconds) {
    auto& instrument = On(false);
    MakeFile("m.bin", 5000);
    ax::ReplaceFile(tmp.path() / "m.bin", "older");
    instrument.AddFault(sim::Fault::Parse("cutframes:100"));
    const auto start = Clock::now();
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("m.bin"), false),
              L"Error");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(ax::ReadWholeFile(tmp.path() / "m.bin").value_or("-"), "older");
}

// Reads as a link delivers them, each after its pause, then silence; the clock moves only by the pauses.
class ScriptedReads : public eqlink::FrameSource {
public:
    struct Chunk {
        std::string bytes;
        int afterMs;
    };
    explicit ScriptedReads(std::vector<Chunk> reads) : m_reads(std::move(reads)) {}
    std::string Read(size_t, int) override {
        if (m_next == m_reads.size()) return {};
        m_nowMs += m_reads[m_next].afterMs;
        return m_reads[m_next++].bytes;
    }
    int64_t NowMs() const override { return m_nowMs; }

private:
    std::vector<Chunk> m_reads;
    size_t m_next = 0;
    int64_t m_nowMs = 0;
};

// XOFF, one data byte, and three XONs that pass as a second data byte, the check byte and the frame's end:
// lone XONs a few ms apart after the data stopped are a unit that gave up and idles, even when it falls
// silent once they filled the frame; the same bytes in one read, or lone but back to back, are a frame.
TEST(MorvenFrame, LoneXonsAfterPausesAreIdlingWhateverTheyFill) {
    const struct {
        const char* name;
        std::vector<ScriptedReads::Chunk> reads;
        eqlink::FrameEnd end;
    } cases[] = {
        {"idle XONs 10 ms apart",
         {{"\x13\xde", 0}, {"\x11", 10}, {"\x11", 10}, {"\x11", 10}},
         eqlink::FrameEnd::Idle},
        {"one read", {{"\x13\xde\x11\x11\x11", 0}}, eqlink::FrameEnd::Whole},
        {"lone bytes back to back",
         {{"\x13\xde", 0}, {"\x11", 0}, {"\x11", 1}, {"\x11", 0}},
         eqlink::FrameEnd::Whole},
        {"the rest after a pause", {{"\x13\xde", 0}, {"\x11\x11\x11", 300}}, eqlink::FrameEnd::Whole},
    };
    for (const auto& c : cases) {
        ScriptedReads source(c.reads);
        std::string frame;
        EXPECT_EQ(eqlink::ReadMorvenFrame(source, 5, false, frame), c.end) << c.name;
    }
}

// A full frame whose 2048 data bytes are all XONs (check byte 0): at 9600 baud a reader that keeps up gets
// them about a millisecond apart, one per read or, when it is a little late, a few; a reader held up for a
// while gets what came meanwhile in one read. Data that keep coming at the line's pace, even with one short
// gap, are a frame however long they last; XONs that come at a unit's idle rhythm once the data stopped are a
// unit that idles, recognised within 2 s however an adapter or a network groups them into reads.
TEST(MorvenFrame, LoneXonsAtTheLinesPaceAreDataHoweverLongTheyLast) {
    using Reads = std::vector<ScriptedReads::Chunk>;
    const std::string xon(1, '\x11');
    // The reads of `rhythm` in turn until `count` XONs came, the last read cut to fit.
    auto inTurn = [&](Reads reads, const Reads& rhythm, size_t count) {
        for (size_t xons = 0, k = 0; xons < count; ++k) {
            ScriptedReads::Chunk chunk = rhythm[k % rhythm.size()];
            chunk.bytes.resize(std::min(chunk.bytes.size(), count - xons));
            xons += chunk.bytes.size();
            reads.push_back(std::move(chunk));
        }
        return reads;
    };
    // The check byte and the XON after the data.
    auto ended = [&](Reads reads) {
        reads.push_back({std::string(1, '\0'), 1});
        reads.push_back({xon, 1});
        return reads;
    };
    auto paced = [&](const Reads& rhythm) { return ended(inTurn({{"\x13", 0}}, rhythm, 2048)); };
    // One XON a read at the line's pace (`rhythm`, `msPerXon` on average), but once, 1000 XONs in, the reader
    // is held up `holdMs` and gets what came meanwhile in one read, and then the next XON comes `gapMs` later.
    auto heldThenPaused = [&](const Reads& rhythm, double msPerXon, int holdMs, int gapMs) {
        Reads reads = inTurn({{"\x13", 0}}, rhythm, 1000);
        const size_t held = static_cast<size_t>(holdMs / msPerXon);
        reads.push_back({std::string(held, '\x11'), holdMs});
        reads.push_back({xon, gapMs});
        return ended(inTurn(std::move(reads), rhythm, 2048 - 1000 - held - 1));
    };
    // One data byte, then more XONs than the frame holds.
    auto idling = [&](const Reads& rhythm) { return inTurn({{"\x13\xde", 0}}, rhythm, 2049); };
    struct Case {
        std::string name;
        Reads reads;
        eqlink::FrameEnd end;
    };
    std::vector<Case> cases = {
        {"one XON per read 1 ms apart", paced({{xon, 1}}), eqlink::FrameEnd::Whole},
        {"a read late now and then", paced({{xon, 1}, {xon, 1}, {xon, 2}}), eqlink::FrameEnd::Whole},
        {"two XONs, then one after a longer wait, at the line's pace", paced({{xon + xon, 1}, {xon, 2}}),
         eqlink::FrameEnd::Whole},
        {"one, one, two and three XONs a read, 1.4 ms a byte",
         paced({{xon, 1}, {xon, 2}, {xon + xon, 3}, {xon + xon + xon, 4}}), eqlink::FrameEnd::Whole},
        {"idle XONs 2 ms apart", idling({{xon, 2}}), eqlink::FrameEnd::Idle},
        {"idle XONs 3 ms apart", idling({{xon, 3}}), eqlink::FrameEnd::Idle},
    };
    for (int holdMs : {12, 20, 30}) {
        cases.push_back({"held up " + std::to_string(holdMs) + " ms, then a gap of 9 ms, at the line's pace",
                         heldThenPaused({{xon, 1}}, 1, holdMs, 9), eqlink::FrameEnd::Whole});
    }
    // A line a little slower than 9600 baud, 1 and 2 ms a byte in turn: a held read is on time for the line's
    // own pace. The line falls silent 9 or 12 ms, and its next byte takes its 1.5 ms.
    for (int holdMs : {30, 40}) {
        for (int silentMs : {9, 12}) {
            cases.push_back({"1.5 ms a byte, held up " + std::to_string(holdMs) + " ms, then silent " +
                                 std::to_string(silentMs) + " ms",
                             heldThenPaused({{xon, 1}, {xon, 2}}, 1.5, holdMs, silentMs + 2),
                             eqlink::FrameEnd::Whole});
        }
    }
    for (int period : {10, 20, 100}) {
        const std::string every = " every " + std::to_string(period) + " ms";
        cases.push_back({"idle XONs" + every + ", one and two a read",
                         idling({{xon, period}, {xon + xon, 2 * period}}), eqlink::FrameEnd::Idle});
        cases.push_back({"two XONs, then one after a wait, at an idle unit's pace" + every,
                         idling({{xon + xon, 2 * period}, {xon, period}}), eqlink::FrameEnd::Idle});
        cases.push_back({"one and two XONs a read," + every, idling({{xon, period}, {xon + xon, period}}),
                         eqlink::FrameEnd::Idle});
    }
    for (const auto& c : cases) {
        ScriptedReads source(c.reads);
        std::string frame;
        EXPECT_EQ(eqlink::ReadMorvenFrame(source, 2051, false, frame), c.end) << c.name;
        // The unit went idle at 0.
        if (c.end == eqlink::FrameEnd::Idle) {
            EXPECT_LE(source.NowMs(), 2000) << c.name;
        }
    }
}

struct WholeFrames {
    const char* name;
    std::string file;
    std::string fault;
};

void PrintTo(const WholeFrames& c, std::ostream* os) {
    *os << c.name;
}

// Random data with XON bytes alone and in a run, one of them (at 2548) the last before frame 1 pauses.
std::string DataWithXons() {
    std::string bytes(5000, '\0');
    std::mt19937 random(17);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 97 == 0 || (i >= 1000 && i < 1300) || i == 2548 ? '\x11' : static_cast<char>(random());
    return bytes;
}

// Frame 1 starts 2051 bytes into the frames: its XOFF, then data from 2048 on.
const std::string kPauseAfterXon = std::to_string(2051 + 1 + (2548 - 2048) + 1);

class WholeFramesArrive : public ResourceLinkTest, public ::testing::WithParamInterface<WholeFrames> {};

// Frames that pause inside themselves (up to the link's read time-out, one second here) or hold XON bytes in
// any number are no idling unit: they arrive byte-exact.
TEST_P(WholeFramesArrive, ByteExact) {
    auto& instrument = On(false);
    ax::ReplaceFile(folder / "m.bin", GetParam().file);
    if (!GetParam().fault.empty()) instrument.AddFault(sim::Fault::Parse(GetParam().fault));
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), false),
              L"Success")
        << DayLog();
    EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "out.bin").value_or("-") == GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Serial, WholeFramesArrive,
    ::testing::Values(
        WholeFrames{"PausingAfterAnXon", DataWithXons(), "pauseframes:" + kPauseAfterXon + ":300"},
        WholeFrames{"PausingNearlyTheReadTimeOut", DataWithXons(), "pauseframes:" + kPauseAfterXon + ":800"},
        WholeFrames{"AllXons", std::string(5000, '\x11'), ""},
        WholeFrames{"AllXonsInPieces", std::string(5000, '\x11'), "split:64:5"},
        WholeFrames{"AllXonsTheCheckByteToo", std::string(255, '\x11'), ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct XonRhythm {
    const char* name;
    bool ethernet;
    std::string faults; // separated by blanks
    bool idle;          // else the data of an all-XON file
};

void PrintTo(const XonRhythm& c, std::ostream* os) {
    *os << c.name;
}

class XonRhythmOnTheLink : public ResourceLinkTest, public ::testing::WithParamInterface<XonRhythm> {};

// On either link, a unit that gave up early in a full frame and idles, its XONs reaching the program one and
// two at a time in turn, fails the receive within 2 s of going idle and the older file stays; a file of XONs
// at the line's pace arrives byte-exact, one to three bytes a write, or one a write with the line held back
// once (its XONs then come in one write) and silent 9 ms right after, at 9600 baud and a little slower.
TEST_P(XonRhythmOnTheLink, IdlingIsRecognisedAndDataReceived) {
    // The links' own read time-outs, far longer than the idle rhythm or a loaded machine's hiccup.
    g_nAckTimeout = 5000;
    auto& instrument = On(GetParam().ethernet);
    g_TelnetSocket.SetReceiveTimeout(5000);
    const std::string file = GetParam().idle ? MakeFile("m.bin", 5000) : std::string(2100, '\x11');
    ax::ReplaceFile(folder / "m.bin", file);
    ax::ReplaceFile(tmp.path() / "m.bin", "older");
    std::istringstream faults(GetParam().faults);
    for (std::string fault; faults >> fault;)
        instrument.AddFault(sim::Fault::Parse(fault));
    const std::wstring result =
        ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("m.bin"), false);
    const auto end = Clock::now();
    if (!GetParam().idle) {
        EXPECT_EQ(result, L"Success") << DayLog();
        EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "m.bin").value_or("-") == file);
        return;
    }
    EXPECT_EQ(result, L"Error");
    EXPECT_EQ(ax::ReadWholeFile(tmp.path() / "m.bin").value_or("-"), "older");
    // The instrument's last turn: the cut frame, then its idle XONs.
    const auto entries = instrument.GetTranscript().Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().direction, sim::Direction::ToPc);
    EXPECT_LT(end - entries.back().at, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(
    BothLinks, XonRhythmOnTheLink,
    ::testing::Values(XonRhythm{"SerialIdleEvery10ms", false, "cutframes:100:10", true},
                      XonRhythm{"SerialIdleEvery20ms", false, "cutframes:100:20", true},
                      XonRhythm{"SerialIdleEvery100ms", false, "cutframes:100:100", true},
                      XonRhythm{"EthernetIdleEvery10ms", true, "cutframes:100:10", true},
                      XonRhythm{"EthernetIdleEvery20ms", true, "cutframes:100:20", true},
                      XonRhythm{"EthernetIdleEvery100ms", true, "cutframes:100:100", true},
                      XonRhythm{"SerialXonDataAt9600Baud", false, "pace:9600", false},
                      XonRhythm{"EthernetXonDataAt9600Baud", true, "pace:9600", false},
                      XonRhythm{"SerialXonDataHeldUpThenSilentAt9600Baud", false,
                                "pace:9600:1 holdframes:1000:20 pauseframes:1000:9", false},
                      XonRhythm{"EthernetXonDataHeldUpThenSilentAt9600Baud", true,
                                "pace:9600:1 holdframes:1000:20 pauseframes:1000:9", false},
                      XonRhythm{"SerialXonDataHeldUpThenSilentAt6667Baud", false,
                                "pace:6667:1 holdframes:1000:40 pauseframes:1000:9", false},
                      XonRhythm{"EthernetXonDataHeldUpThenSilentAt6667Baud", true,
                                "pace:6667:1 holdframes:1000:40 pauseframes:1000:9", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(EitherLink, BlocksAreSentOnTheLinkInUse) {
    auto& instrument = On(GetParam());
    std::string file = MakeFile("src.bin", 3000);
    ResourceLink link;
    ASSERT_EQ(link.WaitForXonOnLink(10), L"XON");
    CEquipmentCommands_Telnet telnet;
    std::string header = "*FILE NAME=up.bin SIZE=3000 BLOCK=2048\r";
    if (GetParam()) {
        g_TelnetSocket.SendBytes(header);
    } else {
        uint32_t written;
        g_SerialPort.Write(header.data(), static_cast<uint32_t>(header.size()), &written);
    }
    ASSERT_EQ(link.WaitForXoffOnLink(50), L"XOFF");
    ASSERT_EQ(link.WaitForAckOnLink(10), L"ACK");
    for (size_t at = 0; at <= file.size(); at += 2048) {
        std::string block = file.substr(at, 2048);
        block += static_cast<char>(sim::BlockCheckByte(block));
        ASSERT_TRUE(link.SendBlockOnLink(reinterpret_cast<const uint8_t*>(block.data()),
                                         static_cast<int>(block.size() - 1)));
    }
    EXPECT_TRUE(ax::ReadWholeFile(folder / "up.bin").value_or("-") == file);
    (void)instrument;
}

INSTANTIATE_TEST_SUITE_P(BothLinks, EitherLink, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Ethernet" : "Serial"); });

TEST_F(ResourceLinkTest, UnknownSizeAnswerIsAnError) {
    auto& instrument = On(false);
    instrument.AddCommand({"*?FILE NAME=", true, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, "*DIR FILES=3\r", {}};
                           }});
    EXPECT_EQ(ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", Local("out.bin"), false),
              L"Error");
    EXPECT_NE(DayLog().find("Unknow result from our equipment<-->"), std::string::npos);
}

TEST_F(ResourceLinkTest, OtherFamiliesReceiveAndTheirStreamsEndAsSpecified) {
    ShortWaits();
    auto& instrument = On(false);
    std::string content = MakeFile("a.can", 70000);
    ResourceLink link;
    EXPECT_EQ(link.ReceiveEquipmentFile(L"*?FL01a.can", 0, Local("a.can")), L"Success");
    EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "a.can").value_or("-") == content);
    // Code 0A takes its length from the caller.
    EXPECT_EQ(link.ReceiveEquipmentFile(L"*?FL0Aa.can", 70004, Local("b.can")), L"Success");
    EXPECT_TRUE(ax::ReadWholeFile(tmp.path() / "b.can").value_or("-") == content);

    // A stream of lone XONs.
    instrument.AddCommand({"*?FL05", true, [](sim::Session&, const sim::Request&) {
                               return sim::Reply{true, "*FL00000100", [](sim::Session& s) {
                                                     for (int i = 0; i < 30; ++i) {
                                                         std::this_thread::sleep_for(
                                                             std::chrono::milliseconds(25));
                                                         s.Write("\x11");
                                                     }
                                                 }};
                           }});
    EXPECT_EQ(link.ReceiveEquipmentFile(L"*?FL05x.can", 0, Local("x.can")), L"Error");
    EXPECT_NE(DayLog().find("XON received more than 25 times while receiving file from equipment."),
              std::string::npos);

    // Two silences: the header promises more than comes, and the instrument sends nothing else.
    int next = instrument.LinesHandled() + 1;
    instrument.AddFault(sim::Fault::Parse("length:80000@cmd=*?FL02"));
    instrument.AddFault(sim::Fault::Parse("noxon@line=" + std::to_string(next)));
    auto start = Clock::now();
    EXPECT_EQ(link.ReceiveEquipmentFile(L"*?FL02a.can", 0, Local("c.can")), L"Error");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800 + 2 * 300 + 1500));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "c.can"));
}

TEST_F(ResourceLinkTest, HandshakesListsAndTheStop) {
    ShortWaits();
    auto& instrument = On(false);
    ResourceLink link;
    instrument.AddFault(sim::Fault::Parse("nak@cmd=*OPEN@count=1"));
    EXPECT_EQ(link.SendCommandHandshake(L"*OPEN /x"), L"ErrACK");
    EXPECT_EQ(link.SendCommandHandshake2(L"*OPEN /x"), L"ACK");
    CArdelux40DlgShared::CommonFlag = 99;
    EXPECT_EQ(link.SendCommandHandshake(L"*9999"), L"ErrACK");
    CArdelux40DlgShared::CommonFlag = 0;
    EXPECT_EQ(DayLog().find("9999"), std::string::npos) << "the access command is not logged";

    // An answer ending in CR and XON lets the next list query send at once.
    g_bReplyEndedCrXon = false;
    EXPECT_EQ(link.QueryListReply(L"*?NAME"), L"*NAMMORVEN-8");
    EXPECT_TRUE(g_bReplyEndedCrXon);
    instrument.AddFault(sim::Fault::Parse("noxon@line=" + std::to_string(instrument.LinesHandled())));
    instrument.AddFault(sim::Fault::Parse("split:3:5"));
    EXPECT_EQ(link.QueryListReply(L"*?NAME"), L"*NAMMORVEN-8") << "split, and without an XON wait";
    instrument.ClearFaults();
    instrument.AddCommand({"*?LONG", false, [](sim::Session& s, const sim::Request& r) {
                               return sim::Reply{true, s.Answer(r.line, std::string(60, 'v')), {}};
                           }});
    link.QueryListReply(L"*?LONG");
    EXPECT_FALSE(g_bReplyEndedCrXon) << "an answer of more than 51 bytes clears the flag";

    // With the stop, the link wait ends after its first failed try.
    instrument.AddFault(sim::Fault::Parse("noxon@line=" + std::to_string(instrument.LinesHandled())));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_SerialPort.Purge();
    g_bSendRunning = false;
    auto start = Clock::now();
    EXPECT_EQ(link.WaitForXonOnLink(100), L"ERR");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

// An operation that waits on a silent equipment, and the result it ends with when the user stops it.
struct StopCase {
    const char* name;
    const char* fault; // makes the equipment fall silent; "": the frames of a file answer never come
    std::function<std::wstring(bool ethernet)> run;
    std::wstring result;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

std::wstring Bool(bool b) {
    return b ? L"true" : L"false";
}

std::wstring ReceiveResource(bool) {
    return ResourceLink().Morven_DLEqToPcSending(L"*?FILE NAME=m.bin BLOCK=2048", L"", false);
}

std::vector<StopCase> StopCases() {
    return {
        {"CountedAckWait", "silence@cmd=*X",
         [](bool ethernet) {
             if (ethernet)
                 g_TelnetSocket.SendBytes("*X\r");
             else
                 CEquipmentCommands_Morven().WriteCommand(L"*X");
             return Bool(ethernet ? CEquipmentCommands_Telnet().WaitForAckCounted(120)
                                  : CEquipmentCommands_Morven().WaitForAckCounted(120));
         },
         L"false"},
        {"CountedCommand", "silence@cmd=*OPEN",
         [](bool ethernet) {
             return Bool(ethernet ? CEquipmentCommands_Telnet().SendCommandCounted(L"*OPEN /x")
                                  : CEquipmentCommands_Morven().SendCommandCounted(L"*OPEN /x"));
         },
         L"false"},
        {"FileRequest", "noverdict@cmd=*?FL",
         [](bool ethernet) {
             return ethernet ? CEquipmentCommands_Telnet().ReceiveEquipmentFile(L"m.bin", L"01", L"B")
                             : CEquipmentCommands_Morven().ReceiveEquipmentFile(L"m.bin", L"01", L"B");
         },
         L""},
        {"ResourceReceive", "", ReceiveResource, L"Abort"},
        // Stopped in the command's handshake: the stop, not a silent unit.
        {"ResourceReceiveXoff", "silence@cmd=*?FILE", ReceiveResource, L"Abort"},
        {"ResourceReceiveVerdict", "noverdict@cmd=*?FILE", ReceiveResource, L"Abort"},
    };
}

class StopOnEitherLink : public ResourceLinkTest,
                         public ::testing::WithParamInterface<std::tuple<StopCase, bool>> {};

TEST_P(StopOnEitherLink, TheUsersStopActsWithinOneReceiveTimeOut) {
    const auto& [c, ethernet] = GetParam();
    auto& instrument = On(ethernet);
    MakeFile("m.bin", 50000);
    // The time-outs a user has: every wait here would last well over a minute without the stop.
    OwnWaits();
    g_TelnetSocket.SetReceiveTimeout(5000);
    if (*c.fault)
        instrument.AddFault(sim::Fault::Parse(c.fault));
    else
        instrument.AddCommand({"*?FILE NAME=", true, [](sim::Session&, const sim::Request&) {
                                   return sim::Reply{true, "*FILE SIZE=5000\r", {}};
                               }});
    // Counted from the stop, which a busy machine may make late.
    Clock::time_point stopped;
    std::thread stopper([&stopped] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_bRun = false;
        g_bSendRunning = false;
        stopped = Clock::now();
    });
    EXPECT_EQ(c.run(ethernet), c.result);
    const auto ended = Clock::now();
    stopper.join();
    EXPECT_LT(ended - stopped, std::chrono::milliseconds(3700)) << DayLog();
}

INSTANTIATE_TEST_SUITE_P(BothLinks, StopOnEitherLink,
                         ::testing::Combine(::testing::ValuesIn(StopCases()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Ethernet" : "Serial");
                         });

} // namespace
