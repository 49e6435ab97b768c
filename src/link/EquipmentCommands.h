#pragma once
// CEquipmentCommands: the equipment's command protocol on g_SerialPort. Each
// operation is one whole exchange (XON, command line, XOFF, ACK or NAK, answer)
// reduced to one result word; failures go to the daily log. The class holds no
// state; any number of objects may exist, all on the one port.
#include <string>

class CEquipmentCommands {
public:
    virtual ~CEquipmentCommands() = default;

    // The waits: "XON"/"XOFF"/"ACK"/"NAK" or "ERR" after limit + 1 tries.
    std::wstring WaitForXon(int limit);
    std::wstring WaitForXoff(int limit);
    std::wstring WaitForAck(int limit);

    void OpenEquipmentPort(const std::wstring& portName);
    void ClosePort(const std::wstring& portName = std::wstring());
    void LogXonError(const std::wstring& command);
    void LogXoffError(const std::wstring& command);
    void LogNakError(const std::wstring& command);
    void LogCommandResult(const std::wstring& command, const std::wstring& result);
    void LogCommandResultShort(const std::wstring& command, const std::wstring& result);
    void DelaySeconds(int seconds);
    void SetBaudRate(int baudRate);

    std::wstring QueryEquipmentValue(const std::wstring& command);
    std::wstring QueryMeasurement(const std::wstring& command);
    std::wstring QueryShortReply(const std::wstring& command);
    std::wstring QueryLongReply(const std::wstring& command);
    std::wstring SendCommand(const std::wstring& command);
    std::wstring SendCommandNoXon(const std::wstring& command);
    std::wstring SendAckCommand(const std::wstring& command);
    // The line goes out unchanged: the caller ends it with CR. The port is not
    // opened here.
    std::wstring SendHexLine(const std::wstring& line);
    bool CheckEquipmentResponse();
    void WriteCommand(const std::wstring& command);
    void SendRawCommand(const std::wstring& command);

    // Fetches a file of the equipment into the data folder's "GetResource"
    // folder: "SUCCESS", "ReceiveError", "NAK", "PROTXFF", "PROTXON", or empty
    // when the run was stopped.
    std::wstring ReceiveEquipmentFile(const std::wstring& fileName, const std::wstring& sourceCode,
                                      const std::wstring& kind);

protected:
    void OpenWhenClosed();
};
