#pragma once
// The equipment link as the script statements use it: one command class of the link layer behind each form.
#include <cstddef>
#include <cstdint>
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
    // A value query: the answer after its echo, or "ERR".
    virtual std::wstring QueryEquipmentValue(const std::wstring& command) = 0;
    virtual void SendRawCommand(const std::wstring& text) = 0;
    virtual void DelaySeconds(int seconds) = 0;
    // SWBAUD: the link is opened afresh (the serial port at that rate).
    virtual void SetBaudRate(int baudRate) = 0;
    // What the unit sends, up to the XON that ends it or `maximum` bytes, each read with the link's current
    // read time-out: a text that comes in pieces is read whole.
    virtual std::string ReadAvailable(size_t maximum) = 0;
    // OPENCOM and CLOSECOM: the serial port at the record's rate, or the TCP link.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // One firmware record, its CR included; the link is not opened here.
    virtual std::wstring SendHexLine(const std::wstring& record) = 0;
    // One XON wait of limit + 1 reads: "XON" or "ERR".
    virtual std::wstring WaitForXon(int limit) = 0;

    // Resource transfers. A "*FL"/"*LR" header: "ACK" when the equipment took it.
    virtual std::wstring SendResourceHeader(const std::wstring& header) = 0;
    // A "*FL"/"*LR" frame: `length` data bytes and the check byte after them; true when acknowledged.
    virtual bool SendResourceFrame(const uint8_t* frame, int length) = 0;
    // The Morven header and frames; a frame's acknowledgement may take many tries.
    virtual bool SendCommandCounted(const std::wstring& command) = 0;
    virtual bool SendBlockCounted(const uint8_t* block, int length) = 0;
    // A file of the equipment into the data folder's "GetResource" folder: "SUCCESS", "NAK", "PROTXFF",
    // "PROTXON", "ReceiveError", or empty when the run was stopped.
    virtual std::wstring ReceiveEquipmentFile(const std::wstring& fileName, const std::wstring& code,
                                              const std::wstring& kind) = 0;
};

} // namespace qsx
