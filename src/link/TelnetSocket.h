#pragma once
// CTelnetSocket: the TCP client of the Ethernet link. Dotted IPv4 addresses only, a bounded connect, a fixed
// receive time-out (5 s), and receives that tell a time-out or a closed connection apart from data.
#include <cstdint>
#include <string>

#include "platform/TcpClient.h"

class CTelnetSocket {
public:
    enum class ReceiveStatus { Data, Timeout, Closed, Error };

    // One receive: the bytes (none unless Data) and how it ended.
    struct Received {
        std::string bytes;
        ReceiveStatus status = ReceiveStatus::Error;
    };

    bool Connect(const std::wstring& host, int port);
    // The text's 8-bit bytes, without a terminating NUL; at most 10239 bytes.
    bool Send(const std::wstring& text);
    // `length` bytes and the check byte that follows them.
    bool SendBuffer(const uint8_t* data, int length);
    // Raw bytes as they are.
    bool SendBytes(const std::string& bytes);
    // One receive of at most maxBytes bytes; the text stops at the first NUL.
    std::wstring Receive(int maxBytes);
    // `timeoutMs` below 0: the receive time-out.
    Received ReceiveBuffer(int maxBytes, int timeoutMs = -1);
    // How the last Receive ended.
    ReceiveStatus LastStatus() const { return m_lastStatus; }
    void Close();
    bool IsConnected() const { return m_connected; }

    // How long a receive waits for its first byte (5000 ms); tests shorten it.
    void SetReceiveTimeout(int ms) { m_receiveTimeoutMs = ms; }
    int ReceiveTimeout() const { return m_receiveTimeoutMs; }

private:
    bool m_connected = false;
    std::string m_host;
    int m_port = 0;
    ax::TcpClient m_client;
    int m_receiveTimeoutMs = 5000;
    ReceiveStatus m_lastStatus = ReceiveStatus::Error;
};

// The program's one TCP client.
extern CTelnetSocket g_TelnetSocket;
