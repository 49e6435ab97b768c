// CSerial on a pseudo-terminal.
#include <chrono>

#include "LinkFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace win32 = ax::win32;

using SerialTest = LinkFixture;

TEST_F(SerialTest, ClosedPortAndBadArgumentsGiveTheirCodes) {
    CSerial port;
    // Not zero at the start, so the check below shows that a refused Read still clears the count.
    uint32_t count = 7;
    char byte;
    EXPECT_EQ(port.Read(&byte, 1, &count), win32::kInvalidHandle);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.Write("x", 1, &count), win32::kInvalidHandle);
    // Closing a port that was never opened, or closing it twice, gives 0.
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.Open(L"ttyNoSuchPort"), win32::kFileNotFound);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(CSerial::CheckPort(L"ttyNoSuchPort"), 1);

    auto& instrument = Serial();
    std::wstring path = ax::AnsiToWide(instrument.SlavePath());
    ASSERT_EQ(port.Open(path), 0);
    EXPECT_EQ(port.Open(path), win32::kAlreadyInitialized);
    EXPECT_EQ(CSerial::CheckPort(path), 2);
    // A refused mode leaves the current one in place: 6 is turned down and the mode still reads 0.
    EXPECT_EQ(port.SetReadTimeoutMode(6), win32::kInvalidArg);
    EXPECT_EQ(port.GetReadTimeoutMode(), 0);
    EXPECT_EQ(port.SetHandshaking(3), win32::kInvalidArg);
    EXPECT_EQ(port.GetEventMask(), kEventRxChar | kEventBreak | kEventError);
    // Setting the event character with `true` also adds kEventRxFlag to the mask, which lacked it
    // just above.
    EXPECT_EQ(port.SetEventChar('\r', true), 0);
    EXPECT_EQ(port.GetEventMask() & kEventRxFlag, kEventRxFlag);
    EXPECT_EQ(port.GetEventChar(), '\r');
    EXPECT_EQ(port.Setup(230400, 8, 0, 0), 0);
    EXPECT_EQ(port.GetBaudRate(), 230400);
    // One above the usual 57600: a rate that isn't supported is refused, not rounded to the
    // nearest.
    EXPECT_EQ(port.Setup(57601, 8, 0, 0), win32::kInvalidParameter);
    EXPECT_EQ(port.SetHandshaking(2), 0);
    EXPECT_EQ(port.GetHandshaking(), 2);
    EXPECT_EQ(port.SetHandshaking(0), 0);
    EXPECT_EQ(port.GetHandshaking(), 0);
    // The port must be closed first, or the next Open would end with kAlreadyInitialized.
    port.Close();

    ASSERT_EQ(port.Open(path, 0, 0, false), 0);
    EXPECT_EQ(port.Read(&byte, 1, &count, nullptr, 100), win32::kInvalidFunction)
        << "a port opened without overlapped use takes no time-out";
}

TEST_F(SerialTest, SilentReadInXonModeEndsAfterTheXonTimeOutFromClientXml) {
    EXPECT_EQ(g_nXonTimeout.load(), 1000) << "read from Client.xml";
    auto& instrument = Serial();
    // Set before the open, so that no ready XON can arrive and end the read early.
    instrument.AddFault(sim::Fault::Parse("noxon"));
    ASSERT_EQ(g_SerialPort.Open(ax::AnsiToWide(instrument.SlavePath())), 0);
    g_SerialPort.Purge();
    // In mode 3 a Read called without a time-out of its own takes g_nXonTimeout, here 1000 ms.
    ASSERT_EQ(g_SerialPort.SetReadTimeoutMode(3), 0);
    char byte;
    uint32_t count = 9;
    auto start = Clock::now();
    // Running out of time counts as success, so only the count, reset from 9 to 0, tells the
    // caller that nothing came.
    EXPECT_EQ(g_SerialPort.Read(&byte, 1, &count), 0);
    EXPECT_EQ(count, 0u);
    // The lower bound allows 10 ms for timer rounding; the upper one leaves room for a busy
    // machine.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(990));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

} // namespace
