#pragma once
// A serial device on termios: raw 8-bit line, no software or hardware flow control unless asked (the
// protocol's XON/XOFF bytes must reach the program), exclusive use, reads and writes bounded by poll
// deadlines. Results are Win32 error codes (0 success), mapped from errno.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ax {

// The Win32 error codes the serial layer reports.
namespace win32 {
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kInvalidFunction = 1;
inline constexpr int32_t kFileNotFound = 2;
inline constexpr int32_t kAccessDenied = 5;
inline constexpr int32_t kInvalidHandle = 6;
inline constexpr int32_t kNotEnoughMemory = 8;
inline constexpr int32_t kGenFailure = 31;
inline constexpr int32_t kInvalidParameter = 87;
inline constexpr int32_t kFilenameTooLong = 206;
inline constexpr int32_t kOperationAborted = 995;
inline constexpr int32_t kDeviceNotConnected = 1167;
inline constexpr int32_t kAlreadyInitialized = 1247;
inline constexpr int32_t kTimeout = 1460;
inline constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057);
} // namespace win32

int32_t Win32ErrorFromErrno(int error);

// "ttyUSB0" -> "/dev/ttyUSB0"; a name holding "/" is already a device path (a test names a pseudo-terminal).
std::string SerialDevicePath(const std::string& portName);

// Line settings in the Win32 encodings: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one,
// 1 one and a half (taken as two), 2 two. Handshake 0 none, 1 hardware (RTS/CTS), 2 software (XON/XOFF).
struct SerialLine {
    int baud = 0;
    int dataBits = 8;
    int parity = 0;
    int stopBits = 0;
    int handshake = 0;
};

class SerialDevice {
public:
    SerialDevice() = default;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;
    ~SerialDevice() { Close(); }

    // Opens the device for reading and writing, exclusively (TIOCEXCL and an advisory lock), in raw mode.
    int32_t Open(const std::string& portName);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    int32_t GetLine(SerialLine& line) const;
    // Sets baud, data bits, parity and stop bits; the handshake is left alone.
    int32_t SetLine(int baud, int dataBits, int parity, int stopBits);
    int32_t SetHandshake(int handshake);

    // Waits up to firstByteMs (negative: no limit) for the first byte, then returns at once with what is
    // queued, at most `length` bytes. A time-out is no error: `got` is then 0. A vanished device is an error.
    // `budgetMs` (negative: none) bounds the whole call; reaching it before firstByteMs gives kTimeout.
    int32_t Read(void* buffer, size_t length, size_t& got, int firstByteMs, int budgetMs = -1);
    // Writes every byte, waiting for room; `budgetMs` (negative: none) bounds the call (kTimeout).
    int32_t Write(const void* data, size_t length, size_t& written, int budgetMs = -1);
    // Waits until input is queued (returns 0) or the device hangs up (error), up to budgetMs (kTimeout).
    int32_t WaitInput(int budgetMs);
    // Discards both queues.
    int32_t Purge();

    // Probe a port by name: 0 present and free, 1 absent, 2 in use, -1 any other failure.
    static int Check(const std::string& portName);

private:
    // Appends what the device holds now, without waiting, to the bytes not yet handed out.
    int32_t TakeQueued(size_t length);

    int m_fd = -1;
    // Bytes taken from the device but not yet handed out: one system call brings what is queued, later reads
    // are served from here first.
    std::string m_pending;
    size_t m_pendingAt = 0;
};

} // namespace ax
