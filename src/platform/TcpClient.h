#pragma once
// A blocking TCP client over POSIX sockets: dotted IPv4 addresses only (no name look-up), a bounded connect,
// sends that never raise SIGPIPE, and receives that tell data, time-out and a closed connection apart.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>

namespace ax {

class TcpClient {
public:
    enum class ConnectResult { Connected, AddressNone, AddressAny, SocketFailed, ConnectFailed };
    enum class ReceiveStatus { Data, Timeout, Closed, Error };

    TcpClient() = default;
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;
    ~TcpClient() { Close(); }

    // `address` must be a dotted IPv4 address; 255.255.255.255 and 0.0.0.0 are refused. After SocketFailed or
    // ConnectFailed errno says why, as after a blocking connect (ECONNREFUSED, ETIMEDOUT when no answer came
    // within timeoutMs, ...).
    ConnectResult Connect(const std::string& address, uint16_t port, int timeoutMs);
    // Safe while another thread sends or receives: that call wakes and fails, and the socket is released only
    // after it has left, so it can never touch a descriptor the process has since reused.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Sends every byte; false when the connection failed.
    bool Send(const void* data, size_t length);
    // One receive of at most `length` bytes, waiting up to timeoutMs for the first.
    ReceiveStatus Receive(void* buffer, size_t length, size_t& got, int timeoutMs);

private:
    std::atomic<int> m_fd{-1};
    // Sends and receives hold it shared; releasing the socket takes it alone.
    std::shared_mutex m_inUse;
};

} // namespace ax
