#include "link/LinkLog.h"

#include "foundation/Log.h"
#include "link/LinkText.h"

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
    WriteLog(L"Result for the command " + Shown(command) + L" : " + result);
}
void LogNullValue(const std::wstring& command) {
    WriteLog(L"NULL value received for the command :" + Shown(command));
}
void LogUnknownVerdict(const std::wstring& command) {
    WriteLog(L"Unknown error from serial port instead of ACK or NAK for the "
             L"command :" +
             Shown(command));
}

bool LineFits(const std::string& line, size_t maxBytes, const std::wstring& command) {
    if (line.size() <= maxBytes) return true;
    WriteLog(L"Command too long for the equipment : " + Shown(command));
    return false;
}

void LogRawBytes(std::string bytes, const std::wstring& command) {
    if (IsAccessCode(command)) {
        std::string code = ToWire(TrimWhite(command));
        for (size_t at = bytes.find(code); at != std::string::npos; at = bytes.find(code, at))
            bytes.replace(at, code.size(), code.size(), '*');
    }
    WriteLogBytes(bytes.data(), bytes.size());
}

} // namespace eqlink
