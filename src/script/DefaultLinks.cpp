// The command objects of each form.
#include "script/QsxInterpreter.h"
#include "script/ScriptLink.h"

namespace qsx {

namespace {

// Stands in until the link layer's command classes are bound: no equipment answers.
class NoEquipment : public ScriptLink {
public:
    std::wstring SendCommand(const std::wstring&) override { return L"ERR"; }
    std::wstring SendCommandNoXon(const std::wstring&) override { return L""; }
    std::wstring SendAckCommand(const std::wstring&) override { return L""; }
    std::wstring QueryShortReply(const std::wstring&) override { return L"NAK"; }
    std::wstring QueryLongReply(const std::wstring&) override { return L""; }
    void SendRawCommand(const std::wstring&) override {}
    void DelaySeconds(int) override {}
    void SetBaudRate(int) override {}
    std::string ReadAvailable(size_t) override { return {}; }
    void Open() override {}
    void Close() override {}
    std::wstring WaitForXon(int) override { return L"ERR"; }
};

} // namespace

ScriptLinks DefaultScriptLinks(QsxForm) {
    static NoEquipment none;
    return {&none, &none};
}

} // namespace qsx
