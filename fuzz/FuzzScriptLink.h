#pragma once
// The equipment link of the script targets: every reply the engine asks for is the target's next one, every
// frame's acknowledgement too unless that reply is "NAK"; the waits and the port are not real.
#include "FuzzCheck.h"
#include "script/ScriptLink.h"

#include <cstdint>
#include <string>

namespace ax::fuzz {

class FuzzScriptLink : public qsx::ScriptLink {
public:
    virtual std::wstring Next() = 0;
    // Each command the engine sends, before its reply is taken.
    virtual void Sending(const std::wstring&) {}

    std::wstring SendCommand(const std::wstring& command) override { return Reply(command); }
    std::wstring SendCommandNoXon(const std::wstring& command) override { return Reply(command); }
    std::wstring SendAckCommand(const std::wstring& command) override { return Reply(command); }
    std::wstring QueryShortReply(const std::wstring& command) override { return Reply(command); }
    std::wstring QueryLongReply(const std::wstring& command) override { return Reply(command); }
    std::wstring QueryEquipmentValue(const std::wstring& command) override { return Reply(command); }
    void SendRawCommand(const std::wstring&) override {}
    void DelaySeconds(int seconds) override { Check(seconds >= 0); }
    void SetBaudRate(int) override {}
    std::wstring SendHexLine(const std::wstring&) override { return Next(); }
    void Open() override {}
    void Close() override {}
    std::wstring WaitForXon(int) override { return L"XON"; }
    std::wstring SendResourceHeader(const std::wstring& header) override { return Reply(header); }
    bool SendResourceFrame(const uint8_t*, int length) override {
        Check(length > 0);
        return Next() != L"NAK";
    }
    bool SendCommandCounted(const std::wstring&) override { return Next() != L"NAK"; }
    bool SendBlockCounted(const uint8_t*, int length) override {
        Check(length >= 0);
        return Next() != L"NAK";
    }
    std::wstring ReceiveEquipmentFile(const std::wstring&, const std::wstring&,
                                      const std::wstring&) override {
        return Next();
    }

private:
    std::wstring Reply(const std::wstring& command) {
        Sending(command);
        return Next();
    }
};

} // namespace ax::fuzz
