#pragma once
// The log lines of the command operations. Access codes are left out of every
// line (see Shown).
#include <string>

namespace eqlink {

void LogXon(const std::wstring& command);         // "XON not received for the command :"
void LogXoff(const std::wstring& command);        // "XOFF not received for the command :"
void LogNak(const std::wstring& command);         // "NAK received for the command :"
void LogPortError(const std::wstring& command);   // "Serial port error for the command : "
void LogTelnetError(const std::wstring& command); // "Telnet port error for the command : "
void LogResult(const std::wstring& command, const std::wstring& result);
void LogNullValue(const std::wstring& command); // "NULL value received for the command :"
void LogUnknownVerdict(const std::wstring& command);
// Refuses a line longer than the equipment's buffer (CR included) with a log
// line.
bool LineFits(const std::string& line, size_t maxBytes, const std::wstring& command);
// Raw bytes from the equipment for the log, with an echoed access code blanked
// out.
void LogRawBytes(std::string bytes, const std::wstring& command);

} // namespace eqlink
