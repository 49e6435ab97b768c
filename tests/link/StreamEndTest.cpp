// A file answer of the wrong length is refused at its header while the unit goes on sending the stream for
// seconds, longer than the next command's XON wait: that command waits for the stream's end, goes out then
// and is answered, on the pty and on TCP.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "foundation/Globals.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "platform/RandomBytes.h"
#include "LinkFixture.h"

namespace {

constexpr char kAccess[] = "*1234&"; // the classic unit's access code (taliska.profile)

struct AfterStream {
    const char* name;
    bool ethernet;
    std::function<std::wstring(const std::filesystem::path& local)> receive; // "*?FL01LONG"
    std::function<std::wstring()> access;
    std::wstring refused, accepted;
};

void PrintTo(const AfterStream& c, std::ostream* os) {
    *os << c.name;
}

const AfterStream kCases[] = {
    {"PtyResourceWindow", false,
     [](const std::filesystem::path& local) {
         return ResourceLink().ReceiveEquipmentFile(L"*?FL01LONG", 0, local.wstring());
     },
     [] { return ResourceLink().SendCommandHandshake2(ax::AnsiToWide(kAccess)); }, L"Error", L"ACK"},
    {"PtyScript", false,
     [](const std::filesystem::path&) { return CEquipmentCommands().ReceiveEquipmentFile(L"LONG", L"01", L""); },
     [] { return CEquipmentCommands().SendCommand(ax::AnsiToWide(kAccess)); }, L"ReceiveError", L"SUCCESS"},
    {"TcpScript", true,
     [](const std::filesystem::path&) {
         return CEquipmentCommands_Telnet().ReceiveEquipmentFile(L"LONG", L"01", L"");
     },
     [] { return CEquipmentCommands_Telnet().SendCommandHandshake(ax::AnsiToWide(kAccess)); }, L"ReceiveError",
     L"ACK"},
};

class StreamEndTest : public LinkFixture, public ::testing::WithParamInterface<AfterStream> {};

// What the unit sent after the program's `line`, up to the program's next: once two bytes of it are in the
// transcript (the double notes its writes as it makes them, which may be after the program read them), or
// what there is after two seconds.
std::string ReplyTo(sim::Simulator& instrument, const std::string& line) {
    std::string reply;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         reply.size() < 2 && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        const auto entries = instrument.GetTranscript().Entries();
        auto e = std::find_if(entries.begin(), entries.end(), [&](const sim::TranscriptEntry& entry) {
            return entry.direction == sim::Direction::FromPc && entry.bytes.find(line) != std::string::npos;
        });
        for (reply.clear(); e != entries.end() && ++e != entries.end() && e->direction == sim::Direction::ToPc;)
            reply += e->bytes;
    }
    return reply;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Links, StreamEndTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StreamEndTest, TheNextCommandWaitsForTheStreamsEndAndIsAnswered) {
    const AfterStream& c = GetParam();
    OwnWaits();
    auto& instrument = c.ethernet ? Ethernet("taliska.profile") : Serial("taliska.profile");
    if (c.ethernet) {
        ASSERT_TRUE(OpenEthernet());
        // The access command's XON wait on TCP (12 receives) then lasts 3.6 s, as long as the pty's.
        g_TelnetSocket.SetReceiveTimeout(300);
    } else {
        ResourceLink().OpenEquipmentPort();
    }
    ax::ReplaceFile(folder / "LONG", RandomBytes(24000, 4));
    // Too short a length, and one beyond any file: both refused at the header.
    for (const char* length : {"length:3", "length:2000000000"}) {
        SCOPED_TRACE(length);
        instrument.ClearFaults();
        instrument.AddFault(sim::Fault::Parse(std::string(length) + "@cmd=*?FL01LONG"));
        // 240 writes 20 ms apart: the stream goes on for about five seconds.
        instrument.AddFault(sim::Fault::Parse("split:100:20@cmd=*?FL01LONG"));
        g_bRun = g_bSendRunning = true;
        ASSERT_EQ(c.receive(tmp.path() / "long.bin"), c.refused);
        instrument.GetTranscript().Clear();
        CArdelux40DlgShared::CommonFlag = 99;
        EXPECT_EQ(c.access(), c.accepted);
        CArdelux40DlgShared::CommonFlag = 0;
        // The unit's reply to the access command: its XOFF and ACK first, not the rest of the stream.
        EXPECT_TRUE(ReplyTo(instrument, kAccess).starts_with("\x13\x06"));
    }
}
