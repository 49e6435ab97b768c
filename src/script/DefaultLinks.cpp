// The command objects of each form: the link layer's command classes behind the script's link interface.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/LinkExchange.h"
#include "link/ResourceLink.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptLink.h"

namespace qsx {

namespace {

std::wstring ComPort() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment().E_ComPort : std::wstring();
}

// The operations every command class has under the same name.
template <class Commands> class CommandLink : public ScriptLink {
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
    std::wstring WaitForXon(int limit) override { return m_commands.WaitForXon(limit); }
    std::wstring ReceiveEquipmentFile(const std::wstring& name, const std::wstring& code,
                                      const std::wstring& kind) override {
        return m_commands.ReceiveEquipmentFile(name, code, kind);
    }

protected:
    Commands m_commands;
};

// A command class on the program's serial port.
template <class Commands> class SerialCommandLink : public CommandLink<Commands> {
public:
    std::string ReadAvailable(size_t maximum) override {
        return eqlink::SerialChannel().ReadToXon(maximum, false);
    }
    void Open() override { this->m_commands.OpenEquipmentPort(ComPort()); }
    void Close() override { this->m_commands.ClosePort(); }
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
};

// The Ethernet class on the program's TCP link. Every statement stays on TCP: an instrument on Ethernet may
// share the PC with another on the serial port, which a script for this one must not reach.
class TcpCommandLink : public CommandLink<CEquipmentCommands_Telnet> {
public:
    std::string ReadAvailable(size_t maximum) override {
        return eqlink::TelnetChannel().ReadToXon(maximum, false);
    }
    void Open() override { m_commands.OpenEquipmentPort(); }
    void Close() override { m_commands.ClosePort(); }
    // The "*FL"/"*LR" header and frames with the Ethernet class's own waits.
    std::wstring SendResourceHeader(const std::wstring& header) override {
        return m_commands.SendCommandHandshake(header);
    }
    bool SendResourceFrame(const uint8_t* frame, int length) override {
        return m_commands.SendBlockCounted(frame, length);
    }
    bool SendCommandCounted(const std::wstring& c) override { return m_commands.SendCommandCounted(c); }
    bool SendBlockCounted(const uint8_t* block, int length) override {
        return m_commands.SendBlockCounted(block, length);
    }
};

} // namespace

ScriptLinks DefaultScriptLinks(QsxForm form) {
    static SerialCommandLink<CEquipmentCommands> serial;
    static SerialCommandLink<CEquipmentCommands_Morven> morven;
    static TcpCommandLink ethernet;
    return {form == QsxForm::Morven ? static_cast<ScriptLink*>(&morven) : &serial, &ethernet};
}

} // namespace qsx
