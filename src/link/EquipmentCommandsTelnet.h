#pragma once
// CEquipmentCommands_Telnet: the command protocol with an instrument on Ethernet, through g_TelnetSocket.
// Each wait try is one receive (5 s); a closed connection or a time-out is a failed try, never data.
#include <cstdint>
#include <string>

class CEquipmentCommands_Telnet {
public:
    virtual ~CEquipmentCommands_Telnet() = default;

    // "XON"/"XOFF"/"ACK"/"NAK" or "ERR" after limit + 2 tries.
    std::wstring WaitForXon(int limit);
    std::wstring WaitForXoff(int limit);
    std::wstring WaitForAck(int limit);

    // Connects to the record's address and port afresh and waits for the instrument's XON.
    bool OpenEquipmentPort(const std::wstring& portName = std::wstring());
    void ClosePort(const std::wstring& portName = std::wstring());
    void SetBaudRate(int baudRate);
    void DelaySeconds(int seconds);
    void LogXonError(const std::wstring& command);
    void LogXoffError(const std::wstring& command);
    void LogNakError(const std::wstring& command);
    void LogCommandResult(const std::wstring& command, const std::wstring& result);
    void LogCommandResultShort(const std::wstring& command, const std::wstring& result);

    std::wstring QueryEquipmentValue(const std::wstring& command);
    std::wstring QueryShortReply(const std::wstring& command);
    std::wstring QueryLongReply(const std::wstring& command);
    std::wstring SendCommand(const std::wstring& command);
    std::wstring SendCommandNoXon(const std::wstring& command);
    std::wstring SendAckCommand(const std::wstring& command);
    std::wstring SendHexLine(const std::wstring& line);
    void SendRawCommand(const std::wstring& command);
    std::wstring ReceiveEquipmentFile(const std::wstring& fileName, const std::wstring& sourceCode,
                                      const std::wstring& kind);

    // "ACK", "ErrACK", "ErrPort", "ErrXOFF" or "ErrXON".
    std::wstring SendCommandHandshake(const std::wstring& command);
    // Waits for XON only until one list query of this object had it, and again after an exchange on the link
    // gave up. The answer is cleaned of CR and XON unless `asReceived`, for callers that take fields at fixed
    // positions.
    std::wstring QueryListReply(const std::wstring& command, bool asReceived = false);
    bool SendCommandCounted(const std::wstring& command);
    // Sends `length` data bytes and the check byte that follows them in `block`.
    bool SendBlockCounted(const uint8_t* block, int length);
    bool WaitForXonCounted(int n);
    bool WaitForAckCounted(int n);

private:
    bool OpenWhenClosed();
    bool m_xonReceived = false;
};
