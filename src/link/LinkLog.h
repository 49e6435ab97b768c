#pragma once
// The log lines of the command operations. Access codes are left out of every
// line (see Shown).
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Log.h"
#include "link/LinkExchange.h"

namespace eqlink {

enum class LogKind { None, Xon, Xoff, Nak, PortError, TelnetError, Unknown };

// The result word and log line of one failed outcome.
struct Failure {
    const wchar_t* word;
    LogKind log;
};

// An operation's failure words: no XON, no XOFF, NAK, no verdict.
struct FailureRow {
    Failure noXon, noXoff, nak, neither;
};

// The failure words of the operations (no XON, no XOFF, NAK, no verdict).
inline constexpr Failure kXonX{L"PROTXON", LogKind::Xon}, kXoffF{L"PROTXFF", LogKind::Xoff},
    kNakN{L"NAK", LogKind::Nak};
inline constexpr FailureRow kValueRow{
    {L"ERR", LogKind::Xon}, {L"ERR", LogKind::Xoff}, {L"ERR", LogKind::Nak}, {L"ERR", LogKind::Nak}};
inline constexpr FailureRow kReplyRow{kXonX, kXoffF, kNakN, {L"NAK", LogKind::PortError}};
inline constexpr FailureRow kLongRow{kXonX, kXoffF, kNakN, {L"", LogKind::PortError}};
inline constexpr FailureRow kCommandRow{kXonX, kXoffF, kNakN, {L"ERR", LogKind::PortError}};
inline constexpr FailureRow kNoXonRow{kXonX, kXoffF, kNakN, {L"", LogKind::None}};
inline constexpr FailureRow kHexRow{{L"PROTXON", LogKind::None},
                                    {L"PROTXOFF", LogKind::None},
                                    {L"NAK", LogKind::None},
                                    {L"", LogKind::PortError}};
// The counted senders answer false with these lines.
inline constexpr FailureRow kCountedRow{
    {L"", LogKind::Xon}, {L"", LogKind::Xoff}, {L"", LogKind::Nak}, {L"", LogKind::Unknown}};

// The failure word of an outcome, its line logged; nothing when the verdict was ACK.
std::optional<std::wstring> FailureWord(const Outcome& outcome, const FailureRow& row,
                                        const std::wstring& command);

void LogXon(const std::wstring& command);         // "XON not received for the command :"
void LogXoff(const std::wstring& command);        // "XOFF not received for the command :"
void LogNak(const std::wstring& command);         // "NAK received for the command :"
void LogPortError(const std::wstring& command);   // "Serial port error for the command : "
void LogTelnetError(const std::wstring& command); // "Telnet port error for the command : "
void LogResult(const std::wstring& command, const std::wstring& result);
void LogVersionResult(const std::wstring& version); // "Result for the version command :"
void LogNullValue(const std::wstring& command); // "NULL value received for the command :"
void LogUnknownVerdict(const std::wstring& command);
// The command that announced the blocks a transfer sends next on this thread (a file's name and size): the
// block senders' failure lines name it, as a block holds the file's own bytes, never a command.
void AnnounceBlocks(const std::wstring& command);
const std::wstring& AnnouncedBlocks();
// A name the unit listed goes into a command line and becomes a local file name: it must be one bare file
// name, so that it can neither leave its folder nor end the command early and start another. A refused name
// is logged after `refusal`, escaped to keep to its line.
bool AcceptedUnitName(const std::wstring& name, std::wstring_view refusal);
// Refuses a line longer than the equipment's buffer (CR included) with a log
// line.
bool LineFits(const std::string& line, size_t maxBytes, const std::wstring& command);
// Bytes from the equipment for the log (WriteLogBytes), after `lead`, the program's words that say what they
// are, with an echoed access code blanked out.
void LogRawBytes(std::string bytes, const std::wstring& command, const LogText& lead);
// What a delay drained from the link, when anything came.
void LogDrained(const std::string& bytes);
// What the unit sent right after `command`, when anything came.
void LogEcho(const std::string& bytes, const std::wstring& command);
// Writes `line` (`command` as the log shows it) once the unit is ready to take it; when it is not, logs that
// no XON came and writes nothing. False then.
bool SendWhenReady(LinkChannel& channel, const std::string& line, const std::wstring& command);

// The rate SetBaudRate gives the serial port: 115200 or 230400 as asked, else 115200; logs which.
int AssignBaudRate(int baudRate, const std::wstring& port);

} // namespace eqlink
