#pragma once
// The equipment link as the script statements use it: one command class of the link layer behind each form.
#include <cstddef>
#include <string>

namespace qsx {

class ScriptLink {
public:
    virtual ~ScriptLink() = default;
    // Reply words: "SUCCESS", "ACK", "NAK", "PROTXON", "PROTXFF", "PROTXOFF", "ERR", "ReceiveError", empty.
    virtual std::wstring SendCommand(const std::wstring& command) = 0;
    virtual std::wstring SendCommandNoXon(const std::wstring& command) = 0;
    virtual std::wstring SendAckCommand(const std::wstring& command) = 0;
    virtual std::wstring QueryShortReply(const std::wstring& command) = 0;
    virtual std::wstring QueryLongReply(const std::wstring& command) = 0;
    virtual void SendRawCommand(const std::wstring& text) = 0;
    virtual void DelaySeconds(int seconds) = 0;
    virtual void SetBaudRate(int baudRate) = 0;
    // One read of what has arrived, up to `maximum` bytes, with the link's current read time-out.
    virtual std::string ReadAvailable(size_t maximum) = 0;
    // OPENCOM and CLOSECOM: the serial port at the record's rate, or the TCP link.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // One firmware record, its CR included; the link is not opened here.
    virtual std::wstring SendHexLine(const std::wstring& record) = 0;
    // One XON wait of limit + 1 reads: "XON" or "ERR".
    virtual std::wstring WaitForXon(int limit) = 0;
};

} // namespace qsx
