/*
 * Turns the outcome of a link exchange into a log line and the result word for the caller, and
 * holds the checks made before a line is written to the unit. FailureWord takes the word and the
 * kind of line from the operation's FailureRow and hands the command to the matching log function.
 * Commands reach the log through Shown and raw bytes through LogRawBytes, so a new log line has to
 * take the same way to keep access codes out. The only state kept between calls is the announced
 * command, one per thread.
 */
#include "link/LinkLog.h"

#include "foundation/Log.h"
#include "link/LinkText.h"
#include "platform/FileNames.h"

namespace eqlink {

void LogXon(const std::wstring& command) {
    WriteLog(L"XON not received for the command :" + Shown(command));
}
void LogXoff(const std::wstring& command) {
    WriteLog(L"XOFF not received for the command :" + Shown(command));
}
void LogNak(const std::wstring& command) {
    WriteLog(L"NAK received for the command :" + Shown(command));
}
void LogPortError(const std::wstring& command) {
    WriteLog(L"Serial port error for the command : " + Shown(command));
}
void LogTelnetError(const std::wstring& command) {
    WriteLog(L"Telnet port error for the command : " + Shown(command));
}
void LogResult(const std::wstring& command, const std::wstring& result) {
    WriteLog(L"Result for the command " + Shown(command) + L" : " + LoggedName(result));
}
void LogVersionResult(const std::wstring& version) {
    WriteLog(L"Result for the version command :" + LoggedName(version));
}
void LogNullValue(const std::wstring& command) {
    WriteLog(L"NULL value received for the command :" + Shown(command));
}
void LogUnknownVerdict(const std::wstring& command) {
    WriteLog(L"Unknown error from serial port instead of ACK or NAK for the "
             L"command :" +
             Shown(command));
}

namespace {
// Stays set until the same thread announces again, so each transfer has to announce before its
// blocks are sent.
thread_local std::wstring t_announcedBlocks;
} // namespace

void AnnounceBlocks(const std::wstring& command) {
    t_announcedBlocks = command;
}

// The reference is to the calling thread's own string, and the next AnnounceBlocks on that thread
// changes what it reads.
const std::wstring& AnnouncedBlocks() {
    return t_announcedBlocks;
}

// An empty word is still a failure: kCountedRow gives L"" for a NAK, so callers must test whether
// there is a value, not whether the text is empty.
std::optional<std::wstring> FailureWord(const Outcome& outcome, const FailureRow& row,
                                        const std::wstring& command) {
    // Every Stage needs a case below, as the pointer is dereferenced right after the switch.
    const Failure* f = nullptr;
    switch (outcome.stage) {
    case Stage::Ack:
        return std::nullopt;
    case Stage::NoXon:
        f = &row.noXon;
        break;
    case Stage::NoXoff:
        f = &row.noXoff;
        break;
    case Stage::Nak:
        f = &row.nak;
        break;
    case Stage::Neither:
        f = &row.neither;
        break;
    }
    // The row decides the line, not the stage: with kValueRow, Neither logs the NAK line and
    // returns ERR.
    switch (f->log) {
    case LogKind::None:
        break;
    case LogKind::Xon:
        LogXon(command);
        break;
    case LogKind::Xoff:
        LogXoff(command);
        break;
    case LogKind::Nak:
        LogNak(command);
        break;
    case LogKind::PortError:
        LogPortError(command);
        break;
    case LogKind::TelnetError:
        LogTelnetError(command);
        break;
    case LogKind::Unknown:
        LogUnknownVerdict(command);
        break;
    }
    return std::wstring(f->word);
}

bool AcceptedUnitName(const std::wstring& name, std::wstring_view refusal) {
    if (ax::IsBareFileName(name)) return true;
    WriteLog(std::wstring(refusal) + LoggedName(name));
    return false;
}

// The limit itself is allowed: with maxBytes 80, 80 bytes pass and 81 are refused.
bool LineFits(const std::string& line, size_t maxBytes, const std::wstring& command) {
    if (line.size() <= maxBytes) return true;
    WriteLog(L"Command too long for the equipment : " + Shown(command));
    return false;
}

void LogRawBytes(std::string bytes, const std::wstring& command, const LogText& lead) {
    if (IsAccessCode(command)) {
        std::string code = ToWire(Trim(command));
        // Asterisks replace the code byte for byte, so the logged length still matches what was
        // received.
        for (size_t at = bytes.find(code); at != std::string::npos; at = bytes.find(code, at))
            bytes.replace(at, code.size(), code.size(), '*');
    }
    WriteLogBytes(bytes.data(), bytes.size(), lead);
}

void LogDrained(const std::string& bytes) {
    if (!bytes.empty())
        LogRawBytes(bytes, std::wstring(), L"Value received from the equipment after the delay is : ");
}

void LogEcho(const std::string& bytes, const std::wstring& command) {
    if (!bytes.empty()) LogRawBytes(bytes, command, L"Echo received from the equipment is : ");
}

// The result reports readiness only, not how the write went.
bool SendWhenReady(LinkChannel& channel, const std::string& line, const std::wstring& command) {
    if (!channel.ReadyToWrite()) {
        LogXon(command);
        return false;
    }
    channel.Send(line);
    return true;
}

// Only chooses and logs: 9600 returns 115200, and the caller has to apply it.
int AssignBaudRate(int baudRate, const std::wstring& port) {
    if (baudRate == 115200 || baudRate == 230400) {
        WriteLog(std::to_wstring(baudRate) + L" baud rate is assigned for the port :" + port +
                 L" successfully");
        return baudRate;
    }
    WriteLog(L"115200 baud rate is assigned for the port by default");
    return 115200;
}

} // namespace eqlink
