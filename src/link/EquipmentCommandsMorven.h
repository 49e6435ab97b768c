#pragma once
// CEquipmentCommands_Morven: the command protocol with the Morven instruments
// on g_SerialPort. Most operations are those of CEquipmentCommands; the queries
// trim their values, "*RM "/"*RMV" end with counted waits, and the resource and
// boot transfers have their own command and block senders.
#include <cstdint>
#include <string>

#include "link/EquipmentCommands.h"

class CEquipmentCommands_Morven : private CEquipmentCommands {
public:
    using CEquipmentCommands::CheckEquipmentResponse;
    using CEquipmentCommands::ClosePort;
    using CEquipmentCommands::DelaySeconds;
    using CEquipmentCommands::LogCommandResult;
    using CEquipmentCommands::LogNakError;
    using CEquipmentCommands::LogXoffError;
    using CEquipmentCommands::LogXonError;
    using CEquipmentCommands::OpenEquipmentPort;
    using CEquipmentCommands::QueryLongReply;
    using CEquipmentCommands::ReceiveEquipmentFile;
    using CEquipmentCommands::SendAckCommand;
    using CEquipmentCommands::SendCommandNoXon;
    using CEquipmentCommands::SendHexLine;
    using CEquipmentCommands::SendRawCommand;
    using CEquipmentCommands::SetBaudRate;
    using CEquipmentCommands::WaitForAck;
    using CEquipmentCommands::WaitForXoff;
    using CEquipmentCommands::WaitForXon;
    using CEquipmentCommands::WriteCommand;

    // As the classic query, the result line always the full one, the value
    // trimmed.
    std::wstring QueryEquipmentValue(const std::wstring& command);
    // As the classic query with the full result line; no trim; lines up to 255
    // bytes.
    std::wstring QueryEquipmentValue2(const std::wstring& command);
    std::wstring QueryShortReply(const std::wstring& command);
    std::wstring SendCommand(const std::wstring& command);

    // Tries the XON wait (ACK wait) up to n + 2 (n + 1) times, 500 ms (1000 ms)
    // apart. Both end early when the run flag that was set at their start (g_bRun
    // or g_bSendRunning) is cleared: the user stopped.
    bool WaitForXonCounted(int n);
    bool WaitForAckCounted(int n);
    bool SendCommandCounted(const std::wstring& command);
    // Sends `length` data bytes and the check byte that follows them in `block`.
    bool SendBlockCounted(const uint8_t* block, int length);
};
