#pragma once
// The resource window's own protocol operations: its three wait sets and the link-choosing waits, command and
// block senders, list queries, and the file receives. Resource_Update forwards to them; they keep no state of
// their own (only the process-wide flags), so any instance serves.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Log.h"

// How a Morven file receive (a size answer, then frames of 2048 bytes, each asked for with an ACK) runs. The
// windows that receive files each have their own pauses, wait limits and log lines; the pauses are part of the
// protocol's timing.
struct MorvenReceiveSteps {
    LogText title;                // the start line; the command and the local path follow it
    int firstPauseMs = 0;         // before anything goes out
    bool logCommandWrite = false; // "Command writing in  port : " + the command, before it goes out
    int xonCount = 0, xoffCount = 0, ackCount = 0;
    int answerPauseMs = 100; // before the size answer is read
    size_t answerLength = 30;
    int framePauseMs = 100;       // between a frame's ACK and its read
    bool progress = false;        // the progress bar follows the frames
    bool skipHeader = false;      // a data logger child: its declaration (or first 40 bytes) goes
    bool echoAfterSend = false;   // Ethernet: one receive after the command, logged
    bool fourValueLog = false;    // the size line with the bytes of the size answer
    bool lastByteLine = false;    // a frame error also logs the frame's last byte
    bool portFrameLines = false;  // each frame logged with the bytes read and kept, and the XOFF and XON found
    std::wstring xonFailure = L"NOT RECEIVED XON FROM "; // the family name follows
    std::wstring endLine = L"Total File Bytes received from Morven -> SUCCESS";
    // Told before each frame is asked for and once after the last: the full blocks received so far, of the
    // file's full blocks, as the log counts them (the last, shorter frame is the remainder, not a block).
    std::function<void(int received, int blocks)> onFrame;
};

// The resource window's progress bar, as the transfers drive it.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int position) = 0;
};

class ResourceLink {
public:
    explicit ResourceLink(TransferProgress* progress = nullptr) : m_progress(progress) {}

    // The Ethernet link is in use when the record holds an address and a port.
    static bool UsesEthernet();

    void ClosePort();
    void ClosePort1() { ClosePort(); }
    void OpenEquipmentPort();
    void OpenEquipmentPort1() { OpenEquipmentPort(); }
    // Reopens the serial port at 230400 baud; the rate read back.
    int OpenPortAt230400();

    // Serial waits: "XON"/"XOFF"/"ACK"/"NAK" or "ERR" after count + 1 tries. Set 1 also ends after a failed
    // try once g_bSendRunning is false; the link waits choose the link and end the same way.
    std::wstring WaitForXon(int count);
    std::wstring WaitForXoff(int count);
    std::wstring WaitForAck(int count);
    std::wstring WaitForXon1(int count);
    std::wstring WaitForXoff1(int count);
    std::wstring WaitForAck1(int count);
    std::wstring WaitForXon2(int count) { return WaitForXon(count); }
    std::wstring WaitForXoff2(int count) { return WaitForXoff(count); }
    std::wstring WaitForAck2(int count) { return WaitForAck(count); }
    std::wstring WaitForXonOnLink(int count);
    std::wstring WaitForXoffOnLink(int count);
    std::wstring WaitForAckOnLink(int count);

    // "ACK", "ErrACK", "ErrXOFF" or "ErrXON".
    std::wstring SendCommandHandshake(const std::wstring& command);
    std::wstring SendCommandHandshake2(const std::wstring& command);
    bool SendCommand2(const std::wstring& command);
    // The answer, or "ErrNAK", "ErrXOFF", "ErrXON". A query after a reply that ended with CR XON goes without
    // an XON wait, unless an exchange on the link gave up since. The answer is cleaned of CR and XON unless
    // `asReceived`, for callers that take fields at fixed positions.
    std::wstring QueryListReply(const std::wstring& command);
    std::wstring QueryListReply2(const std::wstring& command, bool asReceived = false);
    // `length` data bytes and the check byte that follows them.
    bool SendBlockOnLink(const uint8_t* data, int length);
    bool SendBlock1(const uint8_t* data, int length);
    bool SendBlock2(const uint8_t* data, int length);

    void LogXonError(const std::wstring& command);
    void LogXoffError(const std::wstring& command);
    void LogNakError(const std::wstring& command);
    void LogCommandResult(const std::wstring& command, const std::wstring& value);
    void LogXonError2(const std::wstring& command) { LogXonError(command); }
    void LogXoffError2(const std::wstring& command) { LogXoffError(command); }
    void LogNakError2(const std::wstring& command) { LogNakError(command); }
    void LogCommandResult2(const std::wstring& command, const std::wstring& value) {
        LogCommandResult(command, value);
    }

    // Morven file receives: "Success", "Error", "Abort", "ErrNAK", "ErrXOFF" or "ErrXON".
    std::wstring Morven_DLEqToPcSending(const std::wstring& command, const std::wstring& localPath,
                                        bool skipHeader);
    std::wstring EqToPcSending1(const std::wstring& command, const std::wstring& localPath,
                                const std::wstring& marker);
    // A Morven file receive on the link in use, run as `how` says.
    std::wstring ReceiveMorvenFile(const std::wstring& command, const std::wstring& localPath,
                                   const MorvenReceiveSteps& how);
    // The other families' file receive on the serial port.
    std::wstring ReceiveEquipmentFile(const std::wstring& command, int expectedLength,
                                      const std::wstring& localPath);

private:
    std::wstring Handshake(const std::wstring& command, bool pause);
    std::wstring ListReply(const std::wstring& command, std::atomic<bool>& endedCrXon, size_t length,
                           bool successFirst, bool asReceived);
    bool SendBlock(const uint8_t* data, int length, int set);
    void Range(int low, int high);
    void Position(int position);

    TransferProgress* m_progress;
};
