/*
 * Sends and receives over one ax::TcpClient, turning wide text into 8-bit bytes on the way out and
 * back on the way in. Send and SendBuffer both end in SendBytes, and Receive is built on
 * ReceiveBuffer, which stores each outcome for LastStatus. Connect sets the connected flag and
 * only Close clears it, so a failed send or a closed connection shows in the result, not in
 * IsConnected.
 */
#include "link/TelnetSocket.h"

#include "foundation/Log.h"
#include "platform/Text.h"

CTelnetSocket g_TelnetSocket;

namespace {

constexpr size_t kMaxText = 10239;
constexpr int kConnectTimeoutMs = 5000;

} // namespace

bool CTelnetSocket::Connect(const std::wstring& host, int port) {
    m_host = ax::WideToAnsi(host);
    m_port = port;
    switch (m_client.Connect(m_host, static_cast<uint16_t>(port & 0xFFFF), kConnectTimeoutMs)) {
    case ax::TcpClient::ConnectResult::Connected:
        m_connected = true;
        return true;
    case ax::TcpClient::ConnectResult::AddressNone:
        WriteLog(L"Error addr == INADDR_NONE");
        break;
    case ax::TcpClient::ConnectResult::AddressAny:
        WriteLog(L"Error addr == INADDR_ANY");
        break;
    case ax::TcpClient::ConnectResult::SocketFailed:
        WriteLog(L"Error Invalid Socket : conn==INVALID_SOCKET");
        break;
    case ax::TcpClient::ConnectResult::ConnectFailed:
        WriteLog(L"Error connect(conn,(struct sockaddr*)&server,sizeof(server))");
        break;
    }
    return false;
}

bool CTelnetSocket::SendBytes(const std::string& bytes) {
    if (m_client.Send(bytes.data(), bytes.size())) return true;
    WriteLog(L"-----------> Send() iStat == -1 return FALSE");
    return false;
}

bool CTelnetSocket::Send(const std::wstring& text) {
    std::string bytes = ax::WideToAnsi(text);
    // The limit counts converted bytes, not characters: 10239 pass, 10240 are refused before
    // anything is sent.
    if (bytes.size() > kMaxText) {
        WriteLog(L"-----------> Send() iStat == -1 return FALSE");
        return false;
    }
    return SendBytes(bytes);
}

bool CTelnetSocket::SendBuffer(const uint8_t* data, int length) {
    // One byte more than length is read, so the array must hold the check byte too: length 4 sends
    // 5 bytes.
    return SendBytes(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length) + 1));
}

CTelnetSocket::Received CTelnetSocket::ReceiveBuffer(int maxBytes, int timeoutMs) {
    Received out;
    std::string buffer(static_cast<size_t>(std::max(maxBytes, 0)), '\0');
    size_t got = 0;
    // A negative time-out selects the stored one; 0 is passed on as 0.
    switch (m_client.Receive(buffer.data(), buffer.size(), got, timeoutMs < 0 ? m_receiveTimeoutMs : timeoutMs)) {
    case ax::TcpClient::ReceiveStatus::Data:
        buffer.resize(got);
        out.bytes = std::move(buffer);
        out.status = ReceiveStatus::Data;
        break;
    case ax::TcpClient::ReceiveStatus::Timeout:
        out.status = ReceiveStatus::Timeout;
        break;
    case ax::TcpClient::ReceiveStatus::Closed:
        WriteLog(L"<----------> nBytesRead == 0 Connection Closed...");
        out.status = ReceiveStatus::Closed;
        break;
    case ax::TcpClient::ReceiveStatus::Error:
        out.status = ReceiveStatus::Error;
        break;
    }
    m_lastStatus = out.status;
    return out;
}

std::wstring CTelnetSocket::Receive(int maxBytes) {
    Received r = ReceiveBuffer(maxBytes);
    // Without a NUL, find gives npos and the whole text is kept. Anything but Data gives an empty
    // string.
    return ax::AnsiToWide(r.bytes.substr(0, r.bytes.find('\0')));
}

void CTelnetSocket::Close() {
    m_client.Close();
    m_connected = false;
}
