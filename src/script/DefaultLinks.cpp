// The command objects of each form: the link layer's command classes behind the script's link interface.
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "link/ResourceLink.h"
#include "link/Serial.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptLink.h"

namespace qsx {

namespace {

std::wstring ComPort() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment().E_ComPort : std::wstring();
}

// A command class on the program's serial port.
template <class Commands> class SerialCommandLink : public ScriptLink {
public:
    std::wstring SendCommand(const std::wstring& c) override { return m_commands.SendCommand(c); }
    std::wstring SendCommandNoXon(const std::wstring& c) override { return m_commands.SendCommandNoXon(c); }
    std::wstring SendAckCommand(const std::wstring& c) override { return m_commands.SendAckCommand(c); }
    std::wstring QueryShortReply(const std::wstring& c) override { return m_commands.QueryShortReply(c); }
    std::wstring QueryLongReply(const std::wstring& c) override { return m_commands.QueryLongReply(c); }
    std::wstring QueryEquipmentValue(const std::wstring& c) override {
        return m_commands.QueryEquipmentValue(c);
    }
    void SendRawCommand(const std::wstring& text) override { m_commands.SendRawCommand(text); }
    void DelaySeconds(int seconds) override { m_commands.DelaySeconds(seconds); }
    void SetBaudRate(int baudRate) override { m_commands.SetBaudRate(baudRate); }
    std::wstring SendHexLine(const std::wstring& record) override { return m_commands.SendHexLine(record); }
    std::string ReadAvailable(size_t maximum) override {
        std::string bytes(maximum, '\0');
        uint32_t read = 0;
        g_SerialPort.Read(bytes.data(), static_cast<uint32_t>(maximum), &read);
        bytes.resize(read);
        return bytes;
    }
    void Open() override { m_commands.OpenEquipmentPort(ComPort()); }
    void Close() override { m_commands.ClosePort(); }
    std::wstring WaitForXon(int limit) override { return m_commands.WaitForXon(limit); }
    std::wstring SendResourceHeader(const std::wstring& header) override {
        return ResourceLink().SendCommandHandshake2(header);
    }
    bool SendResourceFrame(const uint8_t* frame, int length) override {
        return ResourceLink().SendBlock2(frame, length);
    }
    bool SendCommandCounted(const std::wstring& c) override {
        return CEquipmentCommands_Morven().SendCommandCounted(c);
    }
    bool SendBlockCounted(const uint8_t* block, int length) override {
        return CEquipmentCommands_Morven().SendBlockCounted(block, length);
    }
    std::wstring ReceiveEquipmentFile(const std::wstring& name, const std::wstring& code,
                                      const std::wstring& kind) override {
        return m_commands.ReceiveEquipmentFile(name, code, kind);
    }

private:
    Commands m_commands;
};

// Stands in until the Ethernet command class is bound: no equipment answers.
class NoEquipment : public ScriptLink {
public:
    std::wstring SendCommand(const std::wstring&) override { return L"ERR"; }
    std::wstring SendCommandNoXon(const std::wstring&) override { return L""; }
    std::wstring SendAckCommand(const std::wstring&) override { return L""; }
    std::wstring QueryShortReply(const std::wstring&) override { return L"NAK"; }
    std::wstring QueryLongReply(const std::wstring&) override { return L""; }
    std::wstring QueryEquipmentValue(const std::wstring&) override { return L"ERR"; }
    void SendRawCommand(const std::wstring&) override {}
    void DelaySeconds(int) override {}
    void SetBaudRate(int) override {}
    std::wstring SendHexLine(const std::wstring&) override { return L""; }
    std::string ReadAvailable(size_t) override { return {}; }
    void Open() override {}
    void Close() override {}
    std::wstring WaitForXon(int) override { return L"ERR"; }
    std::wstring SendResourceHeader(const std::wstring&) override { return L"ErrXON"; }
    bool SendResourceFrame(const uint8_t*, int) override { return false; }
    bool SendCommandCounted(const std::wstring&) override { return false; }
    bool SendBlockCounted(const uint8_t*, int) override { return false; }
    std::wstring ReceiveEquipmentFile(const std::wstring&, const std::wstring&,
                                      const std::wstring&) override {
        return L"PROTXON";
    }
};

} // namespace

ScriptLinks DefaultScriptLinks(QsxForm form) {
    static SerialCommandLink<CEquipmentCommands> serial;
    static SerialCommandLink<CEquipmentCommands_Morven> morven;
    static NoEquipment ethernet;
    return {form == QsxForm::Morven ? static_cast<ScriptLink*>(&morven) : &serial, &ethernet};
}

} // namespace qsx
