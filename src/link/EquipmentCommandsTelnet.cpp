/*
 * Runs the equipment's command protocol over the one global Telnet socket, with the same path as
 * on the serial port: build the line, check its length, run one Exchange, map a failure to a word,
 * then clean and log the answer. Most of the plain send commands connect when the socket is
 * closed, but the queries, the hex line and the handshake and counted methods do not, so
 * OpenEquipmentPort must come before them. A block transfer sends its command first, which
 * announces the blocks, and then the blocks one by one.
 */
#include "link/EquipmentCommandsTelnet.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/CountedWaits.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"

using namespace eqlink;

namespace {

// Compared with the finished wire line, not with the command text, and used for all commands of
// this class.
constexpr size_t kMaxLine = 10239;

EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

// While the access command is on the wire (CommonFlag 99) no log line names the command.
std::wstring Logged(const std::wstring& command) {
    // RemoveCommandEnd takes its number of waits from the same flag, so the value 99 must be set
    // only around the access command.
    return CArdelux40DlgShared::CommonFlag.load() == 99 ? std::wstring() : command;
}

// A row holds, in order, the result word and log entry for a failed XON, XOFF and ACK step and for
// any other failure. These three rows differ only in the last place: "NAK", "ERR" or an empty
// word.
constexpr FailureRow kTelnetReplyRow{kXonX, kXoffF, kNakN, {L"NAK", LogKind::Nak}};
constexpr FailureRow kTelnetCommandRow{kXonX, kXoffF, kNakN, {L"ERR", LogKind::TelnetError}};
constexpr FailureRow kTelnetAckRow{kXonX, kXoffF, kNakN, {L"", LogKind::TelnetError}};
// The three protocol failures return their word without a log entry; only the last kind is logged,
// and its word is empty.
constexpr FailureRow kTelnetHexRow{{L"PROTXON", LogKind::None},
                                   {L"PROTXOFF", LogKind::None},
                                   {L"NAK", LogKind::None},
                                   {L"", LogKind::TelnetError}};
// Each step has a word of its own, so the caller of SendCommandHandshake can tell where it broke
// off.
constexpr FailureRow kHandshakeRow{{L"ErrXON", LogKind::Xon},
                                   {L"ErrXOFF", LogKind::Xoff},
                                   {L"ErrACK", LogKind::Nak},
                                   {L"ErrPort", LogKind::Unknown}};

} // namespace

// This wait and the two below use the socket as it is and do not connect it.
std::wstring CEquipmentCommands_Telnet::WaitForXon(int limit) {
    TelnetChannel channel;
    return WaitFor(channel, kXon, limit);
}

std::wstring CEquipmentCommands_Telnet::WaitForXoff(int limit) {
    TelnetChannel channel;
    return WaitFor(channel, kXoff, limit);
}

std::wstring CEquipmentCommands_Telnet::WaitForAck(int limit) {
    TelnetChannel channel;
    return WaitFor(channel, kAck, limit);
}

// Always makes a new connection, dropping one that is still up. The argument is ignored: address
// and port come from the record. True means connected and XON seen within two tries; when only the
// XON is missing, the socket stays connected.
bool CEquipmentCommands_Telnet::OpenEquipmentPort(const std::wstring&) {
    if (g_TelnetSocket.IsConnected()) g_TelnetSocket.Close();
    EquipmentRecord record = Record();
    if (!g_TelnetSocket.Connect(record.E_TelnetIP, record.TelnetPort)) {
        WriteLog(L"Error in connecting Telnet ...");
        return false;
    }
    WriteLog(L"Checking for XON");
    return WaitForXon(1) == L"XON";
}

bool CEquipmentCommands_Telnet::OpenWhenClosed() {
    // A live connection is kept as it is, with no new check for XON.
    return g_TelnetSocket.IsConnected() || OpenEquipmentPort();
}

void CEquipmentCommands_Telnet::ClosePort(const std::wstring&) {
    g_TelnetSocket.Close();
}

void CEquipmentCommands_Telnet::SetBaudRate(int baudRate) {
    // Reconnects even when the link is up, so the work below starts on a fresh connection.
    OpenEquipmentPort();
    // The TCP link has no rate. The serial port takes it only when it is already open: opening the port
    // named in the record could reach another instrument.
    const int assigned = AssignBaudRate(baudRate, Record().E_ComPort);
    if (g_SerialPort.IsOpen()) g_SerialPort.Setup(assigned, 8, 0, 0);
}

void CEquipmentCommands_Telnet::DelaySeconds(int seconds) {
    OpenWhenClosed();
    WriteLog(L"Delay introduced for " + std::to_wstring(seconds) + L" seconds");
    // The pause is 200 ms longer than asked: 3 seconds become 3200 ms.
    SleepUnlessStopped(seconds * 1000 + 200);
    // All that came in the delay, however the link grouped it; only the first read waits.
    TelnetChannel channel;
    std::string drained;
    // Each pass asks only for the room left: after 1500 bytes the next read may bring 2596. An
    // empty read or a total of 4096 bytes ends the loop, so a steady stream cannot hold the call
    // for good.
    for (std::string more;
         drained.size() < 4096 &&
         !(more = channel.ReadWithin(4096 - drained.size(), drained.empty() ? -1 : 0)).empty();)
        drained += more;
    LogDrained(drained);
}

void CEquipmentCommands_Telnet::LogXonError(const std::wstring& command) {
    LogXon(command);
}
void CEquipmentCommands_Telnet::LogXoffError(const std::wstring& command) {
    LogXoff(command);
}
void CEquipmentCommands_Telnet::LogNakError(const std::wstring& command) {
    LogNak(command);
}
void CEquipmentCommands_Telnet::LogCommandResult(const std::wstring& command, const std::wstring& result) {
    LogResult(command, result);
}
void CEquipmentCommands_Telnet::LogCommandResultShort(const std::wstring& command,
                                                      const std::wstring& result) {
    // The temporary serial object is used only for its shortening rule; it has no state, and this
    // call does not touch the serial port.
    CEquipmentCommands().LogCommandResultShort(command, result);
}

// The command is neither trimmed nor preceded by an attempt to connect, unlike in the serial
// class.
std::wstring CEquipmentCommands_Telnet::QueryEquipmentValue(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return L"ERR";
    TelnetChannel channel;
    Outcome o = Exchange(channel, line, {2, 30, 10, 100, 0, 100});
    if (auto failed = FailureWord(o, kValueRow, command)) return *failed;
    std::wstring cleaned = CleanAnswer(o.answer);
    // The short form is logged for every equipment family here, whereas the serial query first
    // checks for family "50". The returned value is not shortened.
    LogCommandResultShort(command, cleaned);
    if (cleaned.empty()) {
        LogNullValue(command);
        return L"ERR";
    }
    return DropEcho(cleaned, Record().CommandType);
}

std::wstring CEquipmentCommands_Telnet::QueryShortReply(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return L"NAK";
    bool update = command.find(L"*?UPDATEVER") != std::wstring::npos;
    TelnetChannel channel;
    // The update query sends without waiting for XON (-1); the others wait with limit 50.
    Outcome o = Exchange(channel, line, {update ? -1 : 50, 30, 10, 0, 100, 15});
    if (auto failed = FailureWord(o, kTelnetReplyRow, command)) return *failed;
    std::wstring answer = Trim(CleanAnswer(o.answer));
    // An answer of blanks has become empty by now. It is logged as a Telnet error and returned as
    // empty text, so callers must test for empty as well as for "NAK".
    if (answer.empty()) {
        LogTelnetError(command);
        return answer;
    }
    LogResult(command, answer);
    return answer;
}

std::wstring CEquipmentCommands_Telnet::QueryLongReply(const std::wstring& command) {
    std::string line = CommandLine(command);
    // The words are the reverse of the serial method's: here a line that is too long gives "NAK"
    // and an empty answer gives empty text.
    if (!LineFits(line, kMaxLine, command)) return L"NAK";
    TelnetChannel channel;
    Outcome o = Exchange(channel, line, {10, 30, 10, 500, 0, 30});
    if (auto failed = FailureWord(o, kTelnetReplyRow, command)) return *failed;
    std::wstring cleaned = Trim(CleanAnswer(o.answer));
    if (cleaned.empty()) {
        WriteLog(L"Received Null value for the command : " + Shown(command));
        return cleaned;
    }
    std::wstring value = DropEcho(cleaned, Record().CommandType);
    // Logs the value after the echo has been dropped, so this entry shows exactly what the caller
    // receives.
    LogVersionResult(value);
    return value;
}

std::wstring CEquipmentCommands_Telnet::SendCommand(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return L"ERR";
    // The result is not used: the exchange is tried in any case, and its outcome decides what the
    // caller gets.
    OpenWhenClosed();
    TelnetChannel channel;
    bool remove = IsRemoveCommand(command);
    // A remove command leaves its ACK out of the exchange (-1), since it may take far longer than
    // limit 10 allows; RemoveCommandEnd then waits for it repeatedly.
    if (auto failed = FailureWord(Exchange(channel, line, {10, 30, remove ? -1 : 10, 0, 0, 0, true}),
                                  kTelnetCommandRow, command))
        return *failed;
    // Returns before the log line below, so a completed removal writes no "SUCCESS" entry here.
    if (remove) return RemoveCommandEnd(channel, 10);
    LogResult(command, L"SUCCESS");
    return L"SUCCESS";
}

std::wstring CEquipmentCommands_Telnet::SendCommandNoXon(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return std::wstring();
    OpenWhenClosed();
    TelnetChannel channel;
    // With -1 in the first place the line is sent without waiting for XON.
    if (auto failed = FailureWord(Exchange(channel, line, {-1, 30, 10, 0, 0, 0, true}), kNoXonRow, command))
        return *failed;
    LogResult(command, L"SUCCESS");
    return L"SUCCESS";
}

std::wstring CEquipmentCommands_Telnet::SendAckCommand(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return std::wstring();
    // Starts on a new connection even if one is up. A failed connection gives the same empty word
    // as a line that is too long.
    if (!OpenEquipmentPort()) return std::wstring();
    TelnetChannel channel;
    // The word is held back, not returned at once, so that the reconnection below also happens
    // after a failure.
    auto failed = FailureWord(Exchange(channel, line, {10, 30, 10, 0, 0, 0, true}), kTelnetAckRow, command);
    OpenEquipmentPort(); // always ends on a fresh connection that has seen its XON
    return failed ? *failed : L"ACK";
}

std::wstring CEquipmentCommands_Telnet::SendHexLine(const std::wstring& line) {
    std::string bytes = ToWire(line);
    if (!LineFits(bytes, kMaxLine, line)) return std::wstring();
    TelnetChannel channel;
    // Empty stands for a line that is too long as well as for a link failure; the three protocol
    // failures have words of their own.
    if (auto failed = FailureWord(Exchange(channel, bytes, {5, 50, 10}), kTelnetHexRow, line)) return *failed;
    return L"SUCCESS";
}

void CEquipmentCommands_Telnet::SendRawCommand(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, kMaxLine, cmd)) return;
    OpenWhenClosed();
    TelnetChannel channel;
    if (!SendWhenReady(channel, line, cmd)) return;
    WriteLog(L"RAWTX command issued to the equipment");
    // The read is meant to end at the next XON, with 4096 bytes as its bound. There is no purge
    // afterwards, unlike on the serial port.
    LogRawBytes(channel.ReadToXon(4096, false), cmd,
                L"Value received from the equipment after RAWTX command is : ");
}

// Hands the shared transfer its Telnet channel, answer source and steps; the result words are
// those of the shared code.
std::wstring CEquipmentCommands_Telnet::ReceiveEquipmentFile(const std::wstring& fileName,
                                                             const std::wstring& sourceCode,
                                                             const std::wstring& kind) {
    TelnetChannel channel;
    TelnetFileAnswerSource source;
    return ReceiveEquipmentFileOn(channel, source, FileRequestSteps::Telnet(), fileName, sourceCode, kind);
}

std::wstring CEquipmentCommands_Telnet::SendCommandHandshake(const std::wstring& command) {
    std::string line = CommandLine(command);
    // A line that is too long gives the same word as a missing XON, since in both cases the
    // command was not sent.
    if (!LineFits(line, kMaxLine, Logged(command))) return L"ErrXON";
    TelnetChannel channel;
    if (auto failed = FailureWord(Exchange(channel, line, {10, 20, 10}), kHandshakeRow, Logged(command)))
        return *failed;
    LogResult(Logged(command), L"Success");
    // The announced name is blank as well while the access command is under way, so later block
    // failures do not reveal it.
    AnnounceBlocks(Logged(command));
    return L"ACK";
}

std::wstring CEquipmentCommands_Telnet::QueryListReply(const std::wstring& command, bool asReceived) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, command)) return L"ERR";
    TelnetChannel channel;
    // The XON is awaited before the first query and remembered in m_xonReceived, so later queries
    // of a list go out directly. AfterGiveUp brings the wait back even when the XON was seen
    // before.
    if (!m_xonReceived || channel.AfterGiveUp()) {
        if (WaitFor(channel, kXon, 100) != L"XON") {
            LogXon(command);
            return L"ERR";
        }
        m_xonReceived = true;
    }
    // No XON wait here (-1): the one above, or an earlier query, has already taken it, and a
    // second wait would look for an XON that need not come.
    Outcome o = Exchange(channel, line, {-1, 30, 10, 0, 0, 150});
    if (auto failed = FailureWord(o, kValueRow, command)) return *failed;
    std::wstring answer = CleanAnswer(o.answer);
    LogCommandResultShort(command, answer);
    if (answer.empty()) {
        LogNullValue(command);
        return L"ERR";
    }
    // The emptiness test uses the cleaned text in both cases; asReceived only chooses whether the
    // caller gets the raw answer, echo and control characters included.
    return asReceived ? FromWire(o.answer) : answer;
}

bool CEquipmentCommands_Telnet::SendCommandCounted(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxLine, Logged(command))) return false;
    TelnetChannel channel;
    // Must be set before the exchange, so that the user's stop can end even the long wait for XON
    // with limit 100.
    channel.StopWhen(UserStop());
    // The command name is withheld from the failure entry as well as from the success entry, and
    // the failure word is reduced to false.
    if (FailureWord(Exchange(channel, line, {100, 20, 10}), kCountedRow, Logged(command))) return false;
    LogResult(Logged(command), L"Success");
    AnnounceBlocks(Logged(command));
    return true;
}

bool CEquipmentCommands_Telnet::SendBlockCounted(const uint8_t* block, int length) {
    // The check byte lies right behind the data, so the block must have length + 1 readable bytes.
    std::string bytes(reinterpret_cast<const char*>(block), static_cast<size_t>(length) + 1);
    TelnetChannel channel;
    channel.StopWhen(UserStop());
    // The ACK is left out here (-1) because writing a block can outlast one wait; the counted wait
    // below takes it over with up to 121 tries, one second apart.
    if (FailureWord(Exchange(channel, bytes, {10, 20, -1}), kCountedRow, AnnouncedBlocks())) return false;
    return WaitForAckCounted(120);
}

bool CEquipmentCommands_Telnet::WaitForXonCounted(int n) {
    TelnetChannel channel;
    // The two counts multiply: with n = 2 there are up to four waits, each with limit 10 and so
    // eleven tries, 44 in all.
    return eqlink::WaitForXonCounted(channel, 10, n);
}

bool CEquipmentCommands_Telnet::WaitForAckCounted(int n) {
    TelnetChannel channel;
    // For n = 2 at most three waits follow, one fewer than for XON, and a NAK ends them early.
    return eqlink::WaitForAckCounted(channel, 10, n);
}
