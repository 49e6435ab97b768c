/*
 * Drives a tty through termios and reports outcomes as Win32 error codes. Open takes and locks the
 * descriptor and switches it to raw mode; SetLine and SetHandshake then each change their own bits
 * of the current settings, and GetLine translates them back. Input passes through a buffer:
 * WaitInput polls, TakeQueued appends what the device holds, and Read hands bytes out from there.
 * Line settings, transfers and Purge need a successful Open first and otherwise give
 * kInvalidHandle. Nothing here guards the buffer with a mutex, so threads sharing one object must
 * take turns.
 */
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace ax {

namespace {

using Clock = std::chrono::steady_clock;

struct BaudEntry {
    int baud;
    speed_t speed;
};

// termios names speeds by constants that need not equal the rate, so both directions go through
// this table. A rate missing here is refused by SetLine and reads back as 0 from GetLine.
constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},        {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},      {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},    {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},  {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000}};

// Leaves `speed` untouched when the rate is not in the table, so the result must be checked before
// using it.
bool SpeedOf(int baud, speed_t& speed) {
    for (const auto& e : kBauds) {
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

int BaudOf(speed_t speed) {
    for (const auto& e : kBauds) {
        if (e.speed == speed) return e.baud;
    }
    return 0;
}

// Milliseconds left until `deadline`, for poll; -1 when there is none.
int MsLeft(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // A deadline already passed becomes 0, which makes poll look once without waiting; a negative
    // value would make it wait for ever.
    return left < 0 ? 0 : static_cast<int>(left);
}

// Fixing the end point once lets a loop restart poll after a signal without extending the total
// wait: with 100 ms and a signal after 30, the next poll gets about 70.
std::optional<Clock::time_point> DeadlineIn(int ms) {
    if (ms < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

} // namespace

int32_t Win32ErrorFromErrno(int error) {
    switch (error) {
    case 0:
        return win32::kSuccess;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return win32::kFileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    // The non-blocking flock in Open fails with this when another descriptor holds the lock, so a
    // port in use reads as access denied, which Check relies on.
    case EWOULDBLOCK:
        return win32::kAccessDenied;
    case EBADF:
        return win32::kInvalidHandle;
    case ENOMEM:
        return win32::kNotEnoughMemory;
    case EINVAL:
        return win32::kInvalidParameter;
    case ENAMETOOLONG:
        return win32::kFilenameTooLong;
    case ENOTTY:
        return win32::kInvalidFunction;
    case ETIMEDOUT:
        return win32::kTimeout;
    case EINTR:
        return win32::kOperationAborted;
    case EIO:
        return win32::kDeviceNotConnected;
    default:
        return win32::kGenFailure;
    }
}

std::string SerialDevicePath(const std::string& portName) {
    if (portName.find('/') != std::string::npos) return portName;
    return "/dev/" + portName;
}

int32_t SerialDevice::Open(const std::string& portName) {
    if (m_fd >= 0) return win32::kAlreadyInitialized;
    if (portName.empty()) return win32::kFileNotFound;
    // O_NONBLOCK keeps open from waiting for a carrier signal and lets Read and Write do their
    // waiting in poll. O_NOCTTY stops the port from becoming the controlling terminal.
    int fd = ::open(SerialDevicePath(portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Win32ErrorFromErrno(errno);
    // TIOCEXCL keeps other users out (root excepted); the lock also covers root and our own second opens.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return Win32ErrorFromErrno(error);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        int error = errno;
        ::close(fd);
        return Win32ErrorFromErrno(error);
    }
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Must follow cfmakeraw, which sets VMIN itself. With both at 0 a read never waits for a
    // minimum count or a timer.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        int error = errno;
        ::close(fd);
        return Win32ErrorFromErrno(error);
    }
    // Stored only after every step has succeeded, so a failed Open leaves the object closed and it
    // can be tried again.
    m_fd = fd;
    return win32::kSuccess;
}

void SerialDevice::Close() {
    if (m_fd < 0) return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    // Marks the object closed, which makes a second Close harmless and allows a new Open; leftover
    // bytes are dropped so they cannot show up in the next session.
    m_fd = -1;
    m_pending.clear();
    m_pendingAt = 0;
}

int32_t SerialDevice::GetLine(SerialLine& line) const {
    if (m_fd < 0) return win32::kInvalidHandle;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) return Win32ErrorFromErrno(errno);
    line.baud = BaudOf(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        line.dataBits = 5;
        break;
    case CS6:
        line.dataBits = 6;
        break;
    case CS7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    // Undoes the encoding of SetLine: PARENB switches parity on, CMSPAR turns odd and even into
    // mark and space, and PARODD picks the first of each pair. PARENB with CMSPAR and no PARODD is
    // thus 4, space.
    if (!(tio.c_cflag & PARENB)) {
        line.parity = 0;
    } else if (tio.c_cflag & CMSPAR) {
        line.parity = (tio.c_cflag & PARODD) ? 3 : 4;
    } else {
        line.parity = (tio.c_cflag & PARODD) ? 1 : 2;
    }
    // One and a half stop bits share CSTOPB with two, so a line set with 1 reads back as 2.
    line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    if (tio.c_cflag & CRTSCTS) {
        line.handshake = 1;
    } else if ((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF)) {
        line.handshake = 2;
    } else {
        line.handshake = 0;
    }
    return win32::kSuccess;
}

int32_t SerialDevice::SetLine(int baud, int dataBits, int parity, int stopBits) {
    if (m_fd < 0) return win32::kInvalidHandle;
    speed_t speed;
    // Checked before the device is touched; the data bits range also keeps the kSizes index within
    // 0 to 3.
    if (!SpeedOf(baud, speed) || dataBits < 5 || dataBits > 8 || parity < 0 || parity > 4 || stopBits < 0 ||
        stopBits > 2)
        return win32::kInvalidParameter;
    // Starts from the current settings so that the flow control bits survive the change.
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) return Win32ErrorFromErrno(errno);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | kSizes[dataBits - 5];
    // Cleared together first, otherwise going from mark (3) to even (2) would keep PARODD and
    // CMSPAR.
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    tio.c_iflag &= ~INPCK;
    if (parity != 0) {
        tio.c_cflag |= PARENB;
        tio.c_iflag |= INPCK;
        if (parity == 1 || parity == 3) tio.c_cflag |= PARODD;
        if (parity >= 3) tio.c_cflag |= CMSPAR;
    }
    if (stopBits == 0) {
        tio.c_cflag &= ~CSTOPB;
    } else {
        tio.c_cflag |= CSTOPB;
    }
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) return Win32ErrorFromErrno(errno);
    return win32::kSuccess;
}

int32_t SerialDevice::SetHandshake(int handshake) {
    if (m_fd < 0) return win32::kInvalidHandle;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) return Win32ErrorFromErrno(errno);
    // Both kinds are switched off before one is chosen, so they are never on together; a value
    // other than 1 or 2 means none.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (handshake == 1) tio.c_cflag |= CRTSCTS;
    if (handshake == 2) tio.c_iflag |= IXON | IXOFF;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) return Win32ErrorFromErrno(errno);
    return win32::kSuccess;
}

int32_t SerialDevice::WaitInput(int budgetMs) {
    if (m_fd < 0) return win32::kInvalidHandle;
    // Bytes already taken from the device no longer make poll report input, so they have to be
    // counted here.
    if (m_pendingAt < m_pending.size()) return win32::kSuccess;
    auto deadline = DeadlineIn(budgetMs);
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        int r = ::poll(&p, 1, MsLeft(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            return Win32ErrorFromErrno(errno);
        }
        if (r == 0) return win32::kTimeout;
        // Tested before the hang-up flags, because a device that has gone may still have queued
        // bytes to read.
        if (p.revents & POLLIN) return win32::kSuccess;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return win32::kDeviceNotConnected;
    }
}

int32_t SerialDevice::Read(void* buffer, size_t length, size_t& got, int firstByteMs, int budgetMs) {
    got = 0;
    if (m_fd < 0) return win32::kInvalidHandle;
    if (length == 0) return win32::kSuccess;
    if (m_pendingAt == m_pending.size()) {
        m_pending.clear();
        m_pendingAt = 0;
        // Picks the shorter limit and remembers which it was, since the two end differently. With
        // firstByteMs 500 and budgetMs 100 the wait stops at 100 with kTimeout; with 50 and 100 it
        // stops at 50 as success with `got` 0. Equal limits count as the first-byte one.
        bool budgetFirst = budgetMs >= 0 && (firstByteMs < 0 || budgetMs < firstByteMs);
        int32_t waited = WaitInput(budgetFirst ? budgetMs : firstByteMs);
        if (waited == win32::kTimeout) return budgetFirst ? win32::kTimeout : win32::kSuccess;
        if (waited != win32::kSuccess) return waited;
    }
    // A read returns everything that has arrived, up to the length: what an earlier read took from the
    // device beyond its own length, and then what the device holds now.
    if (m_pending.size() - m_pendingAt < length) {
        int32_t error = TakeQueued(length);
        if (error != win32::kSuccess) return error;
    }
    got = std::min(length, m_pending.size() - m_pendingAt);
    std::memcpy(buffer, m_pending.data() + m_pendingAt, got);
    m_pendingAt += got;
    return win32::kSuccess;
}

int32_t SerialDevice::TakeQueued(size_t length) {
    // Drops the bytes already handed out, so that the held ones start at 0 and new ones follow
    // them in order.
    m_pending.erase(0, m_pendingAt);
    m_pendingAt = 0;
    size_t held = m_pending.size();
    for (;;) {
        // Asks for at least 4096 bytes even for a short read, so that a caller reading byte by
        // byte does not need a system call each time. The string is cut back below to what really
        // arrived.
        m_pending.resize(held + std::max<size_t>(length, 4096));
        ssize_t n = ::read(m_fd, m_pending.data() + held, m_pending.size() - held);
        m_pending.resize(held + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        // A read of 0 or an error counts as failure only with nothing held; otherwise the held
        // bytes are delivered first and a lasting fault shows up on a later call.
        if (n > 0) return win32::kSuccess;
        // End of file with nothing held: the device went away (hang-up).
        if (n == 0) return held > 0 ? win32::kSuccess : win32::kDeviceNotConnected;
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return win32::kSuccess;
        return held > 0 ? win32::kSuccess : Win32ErrorFromErrno(errno);
    }
}

int32_t SerialDevice::Write(const void* data, size_t length, size_t& written, int budgetMs) {
    written = 0;
    if (m_fd < 0) return win32::kInvalidHandle;
    auto deadline = DeadlineIn(budgetMs);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Writes before looking at the deadline, so even a budget of 0 sends what fits at once. On
    // failure `written` tells how many bytes the device had accepted.
    while (written < length) {
        ssize_t n = ::write(m_fd, bytes + written, length - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Win32ErrorFromErrno(errno);
        pollfd p{m_fd, POLLOUT, 0};
        int r = ::poll(&p, 1, MsLeft(deadline));
        if (r == 0) return win32::kTimeout;
        if (r < 0 && errno != EINTR) return Win32ErrorFromErrno(errno);
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return win32::kDeviceNotConnected;
    }
    return win32::kSuccess;
}

int32_t SerialDevice::Purge() {
    if (m_fd < 0) return win32::kInvalidHandle;
    m_pending.clear();
    m_pendingAt = 0;
    // Drops received bytes not yet read and written bytes not yet transmitted; the own buffer goes
    // too, or old input would still reach the next Read.
    if (::tcflush(m_fd, TCIOFLUSH) != 0) return Win32ErrorFromErrno(errno);
    return win32::kSuccess;
}

// Really opens the port, so it briefly holds the lock and leaves the line in raw mode; the
// destructor of `probe` closes it. A port without access permission gives 2, like one in use.
int SerialDevice::Check(const std::string& portName) {
    SerialDevice probe;
    int32_t result = probe.Open(portName);
    if (result == win32::kSuccess) return 0;
    if (result == win32::kFileNotFound) return 1;
    if (result == win32::kAccessDenied) return 2;
    return -1;
}

} // namespace ax
