/*
 * Carries out equipment commands over the one global serial port. A typical call trims the
 * command, builds the wire line, checks its length, opens the port if it is closed and runs one
 * Exchange on a short-lived SerialChannel. FailureWord then turns a failed outcome into the word
 * its failure row holds, and only without a failure is the answer cleaned, logged and returned.
 * The length check comes before the opening, so a line that is too long never touches the port.
 */
#include "link/EquipmentCommands.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/Serial.h"

using namespace eqlink;

namespace {

// The command buffers of the equipment, CR included.
constexpr size_t kShortLine = 99;
constexpr size_t kMediumLine = 255;
constexpr size_t kLongLine = 259;

// Fetched again at each call; nothing of the record is kept between commands.
EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

// Family "50" logs only the significant part of a few answers.
std::wstring ShortResult(const std::wstring& command, const std::wstring& result) {
    if (command.find(L"*?IDA") != std::wstring::npos) return result.substr(0, 6);
    bool version = command.find(L"*?VEA") != std::wstring::npos;
    // The name alone has five characters, so at least two more must follow it before the answer is
    // shortened.
    bool module = command.find(L"*?NTD") != std::wstring::npos && command.size() > 6;
    // Keeps the text up to the last dash and three characters after it: "AB-12-345678" has its
    // last dash at index 5, so nine characters remain, "AB-12-345". A shorter tail is kept whole.
    size_t dash = result.rfind(L'-');
    if ((version || module) && dash != std::wstring::npos) return result.substr(0, dash + 4);
    return result;
}

// The answer of a query, logged.
std::wstring LoggedAnswer(const Outcome& o, const std::wstring& cmd) {
    // The logged text is the cleaned one, and an empty answer is logged too; callers that treat
    // empty as a failure test for it afterwards.
    std::wstring answer = CleanAnswer(o.answer);
    LogResult(cmd, answer);
    return answer;
}

} // namespace

// This wait and the two below do not open the port, so it must be open already. The channel object
// lives for one wait only; the port behind it is shared.
std::wstring CEquipmentCommands::WaitForXon(int limit) {
    SerialChannel channel;
    return WaitFor(channel, kXon, limit);
}

std::wstring CEquipmentCommands::WaitForXoff(int limit) {
    SerialChannel channel;
    return WaitFor(channel, kXoff, limit);
}

std::wstring CEquipmentCommands::WaitForAck(int limit) {
    SerialChannel channel;
    return WaitFor(channel, kAck, limit);
}

void CEquipmentCommands::OpenEquipmentPort(const std::wstring& portName) {
    int baud = Record().BaudRate;
    // A rate outside these four falls back to 115200, so a record with 57600 opens at 115200.
    if (baud != 9600 && baud != 19200 && baud != 115200 && baud != 230400) baud = 115200;
    g_SerialPort.Open(portName, 0, 0, true);
    // Bytes left from before the opening are dropped, so the first exchange does not read them as
    // its reply.
    g_SerialPort.Purge();
    g_SerialPort.Setup(baud, 8, 0, 0);
}

// The name is ignored, because there is only one port to close.
void CEquipmentCommands::ClosePort(const std::wstring&) {
    g_SerialPort.Close();
}

void CEquipmentCommands::OpenWhenClosed() {
    // Only the open state is tested: a port that is already open is kept even when the record now
    // names another one.
    if (!g_SerialPort.IsOpen()) OpenEquipmentPort(Record().E_ComPort);
}

void CEquipmentCommands::LogXonError(const std::wstring& command) {
    LogXon(command);
}
void CEquipmentCommands::LogXoffError(const std::wstring& command) {
    LogXoff(command);
}
void CEquipmentCommands::LogNakError(const std::wstring& command) {
    LogNak(command);
}
void CEquipmentCommands::LogCommandResult(const std::wstring& command, const std::wstring& result) {
    LogResult(command, result);
}
void CEquipmentCommands::LogCommandResultShort(const std::wstring& command, const std::wstring& result) {
    LogResult(command, ShortResult(command, result));
}

// The port is opened before the pause so that what the equipment sends meanwhile can be collected.
// One read of up to 4096 bytes then takes it out and logs it, which keeps it away from the next
// command.
void CEquipmentCommands::DelaySeconds(int seconds) {
    OpenWhenClosed();
    WriteLog(L"Delay introduced for " + std::to_wstring(seconds) + L" seconds");
    SleepUnlessStopped(seconds * 1000);
    LogDrained(SerialChannel().ReadOnce(4096));
}

void CEquipmentCommands::SetBaudRate(int baudRate) {
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    std::wstring port = Record().E_ComPort;
    // Reopens at the record's rate first; the line below then sets the rate that AssignBaudRate
    // returns, which need not be the number requested.
    OpenEquipmentPort(port);
    g_SerialPort.Setup(AssignBaudRate(baudRate, port), 8, 0, 0);
}

std::wstring CEquipmentCommands::QueryEquipmentValue(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kLongLine, cmd)) return L"ERR";
    OpenWhenClosed();
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {0, 50, 0, 0, 200, 50});
    if (auto failed = FailureWord(o, kValueRow, cmd)) return *failed;
    // One copy of the record serves both the family test and the echo rule below, so the two
    // cannot disagree.
    EquipmentRecord record = Record();
    std::wstring cleaned = CleanAnswer(o.answer);
    if (record.E_FamilyID == L"50") {
        LogCommandResultShort(cmd, cleaned);
    } else {
        LogResult(cmd, cleaned);
    }
    // The result line is written before this test, so an empty answer leaves both an empty result
    // and a null value entry in the log.
    if (cleaned.empty()) {
        LogNullValue(cmd);
        return L"ERR";
    }
    // The echo is dropped only from the returned value; the log line above still shows the answer
    // with it.
    return DropEcho(cleaned, record.CommandType);
}

std::wstring CEquipmentCommands::QueryMeasurement(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    // A line that is too long gives "NAK" here, not the "ERR" of QueryEquipmentValue; callers must
    // test for the word of the method they use.
    if (!LineFits(line, kLongLine, cmd)) return L"NAK";
    OpenWhenClosed();
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {0, 50, 0, 0, 300, 21});
    if (auto failed = FailureWord(o, kReplyRow, cmd)) return *failed;
    return LoggedAnswer(o, cmd);
}

std::wstring CEquipmentCommands::QueryShortReply(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kLongLine, cmd)) return L"NAK";
    // Closing first forces OpenWhenClosed to open the port again, which purges it and restores the
    // record's rate before this query.
    if (cmd.find(L"*?UPDATEVER") != std::wstring::npos) g_SerialPort.Close();
    OpenWhenClosed();
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {0, 50, 0, 0, 250, 15});
    if (auto failed = FailureWord(o, kReplyRow, cmd)) return *failed;
    return LoggedAnswer(o, cmd);
}

std::wstring CEquipmentCommands::QueryLongReply(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    // Empty means the line was never sent, while an empty answer from the equipment becomes "NAK"
    // further down.
    if (!LineFits(line, kLongLine, cmd)) return std::wstring();
    OpenWhenClosed();
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {25, 150, 10, 0, 200, 30});
    if (auto failed = FailureWord(o, kLongRow, cmd)) return *failed;
    std::wstring cleaned = LoggedAnswer(o, cmd);
    if (cleaned.empty()) {
        LogPortError(cmd);
        return L"NAK";
    }
    return DropEcho(cleaned, Record().CommandType);
}

std::wstring CEquipmentCommands::SendCommand(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kLongLine, cmd)) return L"ERR";
    OpenWhenClosed();
    SerialChannel channel;
    // No answer is read: success means that the exchange itself completed.
    if (auto failed = FailureWord(Exchange(channel, line, {0, 50, 0, 0, 0, 0, true}), kCommandRow, cmd))
        return *failed;
    LogResult(cmd, L"SUCCESS");
    return L"SUCCESS";
}

std::wstring CEquipmentCommands::SendCommandNoXon(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kMediumLine, cmd)) return std::wstring();
    OpenWhenClosed();
    SerialChannel channel;
    // The leading -1 leaves out the wait for XON, so the line goes out at once.
    if (auto failed = FailureWord(Exchange(channel, line, {-1, 50, 0, 0, 0, 0, true}), kNoXonRow, cmd))
        return *failed;
    LogResult(cmd, L"SUCCESS");
    return L"SUCCESS";
}

// Unlike SendCommand, this passes the command on untrimmed and writes no log line on success.
std::wstring CEquipmentCommands::SendAckCommand(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMediumLine, command)) return std::wstring();
    OpenWhenClosed();
    SerialChannel channel;
    if (auto failed = FailureWord(Exchange(channel, line, {0, 50, 0, 0, 0, 0, true}), kLongRow, command))
        return *failed;
    return L"ACK";
}

std::wstring CEquipmentCommands::SendHexLine(const std::wstring& line) {
    std::string bytes = ToWire(line);
    if (!LineFits(bytes, kLongLine, line)) return std::wstring();
    SerialChannel channel;
    // Success is not logged here, and the bytes come from ToWire, not from CommandLine, so no line
    // ending is added.
    if (auto failed = FailureWord(Exchange(channel, bytes, {0, 50, 0}), kHexRow, line)) return *failed;
    return L"SUCCESS";
}

bool CEquipmentCommands::CheckEquipmentResponse() {
    OpenWhenClosed();
    WriteCommand(L"*");
    // The XOFF alone decides the result. WriteCommand returns nothing, so a command that could not
    // be sent also shows up here, as a missing XOFF after 21 tries.
    if (WaitForXoff(20) == L"XOFF") {
        // Takes the ACK that follows the XOFF off the line, so that it is not left for the next
        // exchange; its result does not matter.
        WaitForAck(0);
        return true;
    }
    LogXoff(L"No response received from the port : " + Record().E_ComPort +
            L". Possibly equipment connectivity problem or equipment may be "
            L"switched OFF.");
    return false;
}

// Sends without reporting a result: a line over the short limit is dropped and the caller is not
// told. The reply is the caller's to read, as CheckEquipmentResponse does.
void CEquipmentCommands::WriteCommand(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kShortLine, cmd)) return;
    OpenWhenClosed();
    SerialChannel channel;
    SendWhenReady(channel, line, cmd);
}

void CEquipmentCommands::SendRawCommand(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kShortLine, cmd)) return;
    OpenWhenClosed();
    SerialChannel channel;
    if (!SendWhenReady(channel, line, cmd)) return;
    // Changed only once the line has gone out, so a failed send leaves the port's timeout mode as
    // it was.
    g_SerialPort.SetReadTimeoutMode(4);
    WriteLog(L"RAWTX command issued to the equipment");
    LogRawBytes(channel.ReadToXon(4096, false), cmd,
                L"Value received from the equipment after RAWTX command is : ");
    // Drops what the read above left behind, so the next command does not take it for its own
    // reply.
    g_SerialPort.Purge();
}

// The transfer is shared with the Telnet class; this method supplies only the serial channel,
// answer source and steps. It does not call OpenWhenClosed.
std::wstring CEquipmentCommands::ReceiveEquipmentFile(const std::wstring& fileName,
                                                      const std::wstring& sourceCode,
                                                      const std::wstring& kind) {
    SerialChannel channel;
    SerialFileAnswerSource source;
    return ReceiveEquipmentFileOn(channel, source, FileRequestSteps::Serial(), fileName, sourceCode, kind);
}
