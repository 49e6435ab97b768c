/*
 * Tests the client against a listening socket on loopback in the same process. One test closes the
 * client while another thread waits in Receive; the other connects to a port whose listener has
 * just gone.
 */
#include "platform/TcpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback peer that accepts and then stays silent.
class SilentPeer {
public:
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. Connections
    // complete from the listen backlog, with no accept call.
    SilentPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), size);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
    }
    ~SilentPeer() { ::close(m_listen); }
    uint16_t Port() const { return m_port; }

private:
    int m_listen;
    uint16_t m_port = 0;
};

} // namespace

TEST(TcpClient, CloseFromAnotherThreadEndsABlockedReceive) {
    SilentPeer peer;
    ax::TcpClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", peer.Port(), 5000), ax::TcpClient::ConnectResult::Connected);
    // Starts as the value the test rules out, so the later check shows that Receive set another.
    ax::TcpClient::ReceiveStatus status = ax::TcpClient::ReceiveStatus::Data;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        char buffer[16];
        size_t got = 0;
        status = client.Receive(buffer, sizeof buffer, got, 60000);
    });
    // Gives the reader time to enter Receive before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.Close();
    // The reader thread writes status, so it may be read here only after the join.
    reader.join();
    // The bound is half the 60000 ms receive timeout, so passing means the wait did not simply run
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(status, ax::TcpClient::ReceiveStatus::Data);
    EXPECT_FALSE(client.IsOpen());
    char byte = 0;
    EXPECT_FALSE(client.Send(&byte, 1));
}

// A refused connect says why, as a blocking one would: the refusal's own code, not that it was under way.
TEST(TcpClient, ARefusedConnectTellsTheRefusal) {
    uint16_t port;
    {
        // Leaving this scope closes the listener, so the port just learned refuses connections.
        SilentPeer closed;
        port = closed.Port();
    }
    ax::TcpClient client;
    errno = 0;
    EXPECT_EQ(client.Connect("127.0.0.1", port, 5000), ax::TcpClient::ConnectResult::ConnectFailed);
    EXPECT_EQ(errno, ECONNREFUSED) << std::strerror(errno);
    EXPECT_FALSE(client.IsOpen());
}
