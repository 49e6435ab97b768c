/*
 * Keeps one non-blocking TCP socket and builds bounded, blocking-style calls on it with poll.
 * Connect makes the socket and publishes it in m_fd only once it is connected; Send and Receive
 * use it under a shared lock, so both may run at once. Close first shuts the socket down to wake
 * them, then takes the lock alone to release the descriptor.
 */
#include "platform/TcpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ax {

TcpClient::ConnectResult TcpClient::Connect(const std::string& address, uint16_t port, int timeoutMs) {
    Close();
    in_addr addr{};
    // inet_pton gives 1 only for a well-formed dotted address, so host names end here as
    // AddressNone.
    if (::inet_pton(AF_INET, address.c_str(), &addr) != 1 || addr.s_addr == INADDR_NONE)
        return ConnectResult::AddressNone;
    if (addr.s_addr == INADDR_ANY) return ConnectResult::AddressAny;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return ConnectResult::SocketFailed;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr = addr;
    int error = ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        // The connect goes on in the background; its outcome is the socket's own error once it is writable.
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            // Poll reports the socket writable after a failed connect as well, so readiness alone
            // proves nothing. SO_ERROR then replaces EINPROGRESS in `error`, and 0 means
            // connected.
            ready = ::poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        socklen_t size = sizeof(error);
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        // Set again after close, which may have changed it, because the caller reads the reason
        // from errno.
        errno = error;
        return ConnectResult::ConnectFailed;
    }
    // Small messages go out at once instead of being held back to be merged with later ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::unique_lock lock(m_inUse);
    m_fd = fd;
    return ConnectResult::Connected;
}

void TcpClient::Close() {
    const int fd = m_fd;
    if (fd < 0) return;
    // Wakes a send or receive blocked on the socket, which then leaves.
    ::shutdown(fd, SHUT_RDWR);
    // Waits for running calls to leave. The shutdown has to come first: a Receive waiting without
    // limit would otherwise keep its shared lock and block this line.
    std::unique_lock lock(m_inUse);
    // Another Close may have released the socket during the wait.
    if (m_fd != fd) return;
    ::close(fd);
    m_fd = -1;
}

bool TcpClient::Send(const void* data, size_t length) {
    std::shared_lock lock(m_inUse);
    const int fd = m_fd;
    if (fd < 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t sent = 0;
    while (sent < length) {
        ssize_t n = ::send(fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            // The 30 seconds apply to each wait for room, not to the whole call. After a false
            // result part of the data may already have been sent.
            if (::poll(&p, 1, 30000) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
            continue;
        }
        return false;
    }
    return true;
}

TcpClient::ReceiveStatus TcpClient::Receive(void* buffer, size_t length, size_t& got, int timeoutMs) {
    got = 0;
    std::shared_lock lock(m_inUse);
    const int fd = m_fd;
    if (fd < 0) return ReceiveStatus::Error;
    // A recv of 0 bytes would return 0 and look like a closed connection.
    if (length == 0) return ReceiveStatus::Data;
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return ReceiveStatus::Timeout;
    if (r < 0) return ReceiveStatus::Error;
    for (;;) {
        ssize_t n = ::recv(fd, buffer, length, 0);
        if (n > 0) {
            got = static_cast<size_t>(n);
            return ReceiveStatus::Data;
        }
        if (n == 0) return ReceiveStatus::Closed;
        if (errno == EINTR) continue;
        // Poll can report input that is gone by the time of the recv; this counts as a time-out,
        // possibly before timeoutMs has passed.
        if (errno == EAGAIN) return ReceiveStatus::Timeout;
        return errno == ECONNRESET ? ReceiveStatus::Closed : ReceiveStatus::Error;
    }
}

} // namespace ax
