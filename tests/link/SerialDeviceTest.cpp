// The termios device against the instrument double on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "look/Session.h"
#include "platform/SerialDevice.h"
#include "simulator/Simulator.h"

namespace {

using ax::SerialDevice;
namespace win32 = ax::win32;

// What the device gives until `enough` holds for it, or until `ms` have passed.
std::string ReadUntil(SerialDevice& device, const std::function<bool(const std::string&)>& enough, int ms) {
    // The condition is tested before the clock, so output that already satisfies it returns
    // without another read. The deadline is only looked at between reads, so a call can overrun
    // `ms` by about one read's 100 ms.
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!enough(out) && std::chrono::steady_clock::now() < end) {
        char buffer[256];
        size_t got = 0;
        // Silence is no failure here: a read that times out gives kSuccess with `got` at 0, and
        // the loop goes round again. Another code ends the loop early, and the caller gets what
        // had arrived by then.
        if (device.Read(buffer, sizeof(buffer), got, 100) != win32::kSuccess) break;
        out.append(buffer, got);
    }
    return out;
}

// May return more than `wanted`, since one read takes up to 256 bytes, or fewer when time runs
// out.
std::string ReadFor(SerialDevice& device, size_t wanted, int ms) {
    return ReadUntil(device, [wanted](const std::string& out) { return out.size() >= wanted; }, ms);
}

// What the device gives until it holds `text`, or 10 s: the double answers from a thread of this process, which
// a busy machine may hold up.
std::string ReadUntil(SerialDevice& device, const std::string& text) {
    // The search covers all the output so far, so a text split between two reads is still found.
    return ReadUntil(device, [&text](const std::string& out) { return out.find(text) != std::string::npos; },
                     10000);
}

TEST(SerialDevice, TalksToTheInstrumentInRawMode) {
    auto sim = sim::Simulator::OnPty({});
    SerialDevice device;
    ASSERT_EQ(device.Open(sim->SlavePath()), win32::kSuccess);
    ASSERT_EQ(device.SetLine(115200, 8, 0, 0), win32::kSuccess);
    ax::SerialLine line;
    ASSERT_EQ(device.GetLine(line), win32::kSuccess);
    EXPECT_EQ(line.baud, 115200);
    EXPECT_EQ(line.handshake, 0); // XON/XOFF must reach us as bytes
    // The ready XON comes before any command is sent. Only the first byte is compared because
    // repeats may follow it.
    EXPECT_EQ(ReadFor(device, 1, 10000).substr(0, 1), "\x11");
    size_t written = 0;
    ASSERT_EQ(device.Write("*?NA\r", 5, written), win32::kSuccess);
    // XOFF, ACK, the answer with its CR, then XON again. It is searched for, not compared whole,
    // as further ready XONs may precede it.
    std::string answer = ReadUntil(device, "\x13\x06*NATALISKA-HD\r\x11");
    EXPECT_NE(answer.find("\x13\x06*NATALISKA-HD\r\x11"), std::string::npos);
    EXPECT_EQ(sim->GetTranscript().FromPc(), "*?NA\r");
}

TEST(SerialDevice, OpenIsExclusiveAndProbeTellsAbsentFromBusy) {
    auto sim = sim::Simulator::OnPty({});
    SerialDevice device;
    ASSERT_EQ(device.Open(sim->SlavePath()), win32::kSuccess);
    SerialDevice second;
    EXPECT_EQ(second.Open(sim->SlavePath()), win32::kAccessDenied);
    EXPECT_EQ(SerialDevice::Check(sim->SlavePath()), 2);
    // The same object opened twice reports its own state, not the kAccessDenied that a second
    // object gets.
    EXPECT_EQ(device.Open(sim->SlavePath()), win32::kAlreadyInitialized);
    device.Close();
    EXPECT_EQ(SerialDevice::Check(sim->SlavePath()), 0);
    EXPECT_EQ(SerialDevice::Check("/dev/pts/no-such-port"), 1);
    EXPECT_EQ(device.Open("no-such-tty"), win32::kFileNotFound);
}

TEST(SerialDevice, ReadWaitsForTheFirstByteOnlyUntilItsDeadline) {
    auto sim = sim::Simulator::OnPty({});
    // Set before the port is opened, so that it already holds when the command line arrives.
    sim->AddFault(sim::Fault::Parse("silence"));
    SerialDevice device;
    ASSERT_EQ(device.Open(sim->SlavePath()), win32::kSuccess);
    size_t written = 0;
    device.Write("*\r", 2, written);
    // Silent from its line on: then only the ready XON and its repeats from before it are to be read.
    ASSERT_TRUE(look::WaitUntil([&] { return sim->LinesHandled() == 1; }, std::chrono::seconds(10)));
    // Asks for more bytes than are expected, so that it reads on for the full 600 ms and leaves
    // the line empty for the timed read.
    ReadFor(device, 100, 600);
    char buffer[4];
    // Starts at 9 so that the 0 checked below must have been written by Read.
    size_t got = 9;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device.Read(buffer, 1, got, 200), win32::kSuccess);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 0u);
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    // With the fifth argument at 100, silence ends in kTimeout instead of success with no bytes.
    EXPECT_EQ(device.Read(buffer, 1, got, 5000, 100), win32::kTimeout);
}

TEST(SerialDevice, VanishedPortFailsAtOnce) {
    auto sim = sim::Simulator::OnPty({});
    std::string path = sim->SlavePath();
    sim->AddFault(sim::Fault::Parse("disconnect:1"));
    SerialDevice device;
    ASSERT_EQ(device.Open(path), win32::kSuccess);
    size_t written = 0;
    device.Write("*\r", 2, written);
    ASSERT_TRUE(look::WaitUntil([&] { return SerialDevice::Check(path) == 1; }, std::chrono::seconds(10)))
        << "the double dropped the port";
    // Empties what was sent before the port went, as a leftover byte could let the read below
    // succeed.
    ReadFor(device, 100, 500);
    char buffer[4];
    size_t got = 0;
    auto start = std::chrono::steady_clock::now();
    // The read may wait 3000 ms but must fail within 1000, which shows that it doesn't sit out its
    // time on a lost port.
    EXPECT_NE(device.Read(buffer, 1, got, 3000), win32::kSuccess);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(SerialDevice::Check(path), 1);
}

} // namespace
