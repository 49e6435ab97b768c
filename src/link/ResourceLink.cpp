/*
 * Runs the dialogue with the equipment: a command goes out after an XON, then XOFF and ACK must
 * come back before an answer, a block or a file follows. Short commands hand this to Exchange,
 * while the block sender and the file receives step through the waits themselves. Results travel
 * as words such as "ACK", "ErrXON" or "Abort", which callers compare literally. The serial port
 * and the run flags are process-wide, so two operations at once would disturb each other. Received
 * files are collected in memory and reach the disk only after the transfer has passed its checks.
 */
#include "link/ResourceLink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"

using namespace eqlink;

namespace {

constexpr size_t kMaxCommand = 259;
constexpr size_t kFrame = 2048;

// How much of a data logger child is not kept: its XML declaration with its line end, whatever their length
// (a unit writing LF line ends has a 39-byte one), and no byte more; without a declaration, the unit's 40-byte
// header.
size_t ChildHeaderLength(std::string_view file) {
    constexpr std::string_view kOpen = "<?xml";
    const size_t close = file.find("?>");
    // The whitespace test keeps a longer name such as "<?xml-stylesheet" from passing as a
    // declaration. The size test before it protects the index when the file is exactly "<?xml".
    if (!file.starts_with(kOpen) || file.size() == kOpen.size() ||
        !std::isspace(uint8_t(file[kOpen.size()])) || close == std::string_view::npos)
        return 40;
    size_t end = close + 2;
    // CR LF is tested as a pair first, otherwise the single-character case below would leave the
    // LF at the start of the content. A declaration closing at offset 36 gives 40 with CR LF, 39
    // with LF alone and 38 with no line end.
    if (file.substr(end, 2) == "\r\n") return end + 2;
    if (end < file.size() && (file[end] == '\n' || file[end] == '\r')) ++end;
    return end;
}

EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

// The last two entries share one word, so a caller of the handshake cannot tell these failures
// apart. List queries report the same two as "ErrNAK", which is why the tables stay separate.
constexpr FailureRow kHandshakeRow{{L"ErrXON", LogKind::Xon},
                                   {L"ErrXOFF", LogKind::Xoff},
                                   {L"ErrACK", LogKind::Nak},
                                   {L"ErrACK", LogKind::Nak}};
constexpr FailureRow kListRow{{L"ErrXON", LogKind::Xon},
                              {L"ErrXOFF", LogKind::Xoff},
                              {L"ErrNAK", LogKind::Nak},
                              {L"ErrNAK", LogKind::Nak}};
// The words are empty because SendCommand2 tests only whether a failure came back and turns it
// into false.
constexpr FailureRow kCommand2Row{
    {L"", LogKind::Xon}, {L"", LogKind::Xoff}, {L"", LogKind::None}, {L"", LogKind::None}};

// While the access command is on the wire (CommonFlag 99) no log line names the command.
std::wstring Logged(const std::wstring& command) {
    return CArdelux40DlgShared::CommonFlag.load() == 99 ? std::wstring() : command;
}

// Values the format does not use are passed as zeros, which snprintf ignores. Text beyond 255
// bytes is cut off.
std::wstring Format(const char* format, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b, c, d, e);
    return FromWire(text);
}

// A Morven frame is XOFF, its data, their check byte and XON; data and check byte add up to 0 modulo 256.
bool CheckByteMatches(std::string_view frame) {
    // The three bytes taken off are XOFF, check byte and XON, so the frame must hold at least
    // three. A three-byte frame has no data: its checksum is 0x100, whose low byte is 0, so its
    // check byte must be 0.
    const std::string_view data = frame.substr(1, frame.size() - 3);
    return static_cast<uint8_t>(BlockChecksum(reinterpret_cast<const uint8_t*>(data.data()), data.size())) ==
           static_cast<uint8_t>(frame[frame.size() - 2]);
}

} // namespace

bool ResourceLink::UsesEthernet() {
    return LinkInUse().OnEthernet();
}

// The progress pointer is null by default; a transfer then runs the same way without showing
// anything.
void ResourceLink::Range(int low, int high) {
    if (m_progress) m_progress->SetRange(low, high);
}

void ResourceLink::Position(int position) {
    if (m_progress) m_progress->SetPos(position);
}

void ResourceLink::ClosePort() {
    g_SerialPort.Close();
}

void ResourceLink::OpenEquipmentPort() {
    if (!g_SerialPort.IsOpen()) CEquipmentCommands().OpenEquipmentPort(Record().E_ComPort);
}

int ResourceLink::OpenPortAt230400() {
    // CSerial::Open refuses a port that is already open, so the old session has to be closed first
    // or the new one would not start.
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    // The last argument opens the port for overlapped use, without which CSerial rejects each read
    // or write that has a finite timeout.
    g_SerialPort.Open(Record().E_ComPort, 0, 0, true);
    g_SerialPort.Setup(230400, 8, 0, 0);
    g_SerialPort.Purge();
    // The results of the steps above are not passed on. The rate read back stands for them: it is
    // -1 when the line settings cannot be read, so callers should compare it with 230400.
    return g_SerialPort.GetBaudRate();
}

// This set gets no run flag, so a user's stop does not shorten it: all count + 1 tries are used
// unless an answer arrives.
std::wstring ResourceLink::WaitForXon(int count) {
    SerialChannel channel;
    return WaitFor(channel, kXon, count);
}

std::wstring ResourceLink::WaitForXoff(int count) {
    SerialChannel channel;
    return WaitFor(channel, kXoff, count);
}

std::wstring ResourceLink::WaitForAck(int count) {
    SerialChannel channel;
    return WaitFor(channel, kAck, count);
}

std::wstring ResourceLink::WaitForXon1(int count) {
    SerialChannel channel;
    return WaitFor(channel, kXon, count, &g_bSendRunning);
}

std::wstring ResourceLink::WaitForXoff1(int count) {
    SerialChannel channel;
    return WaitFor(channel, kXoff, count, &g_bSendRunning);
}

std::wstring ResourceLink::WaitForAck1(int count) {
    SerialChannel channel;
    return WaitFor(channel, kAck, count, &g_bSendRunning);
}

std::wstring ResourceLink::WaitForXonOnLink(int count) {
    LinkInUse channel;
    return WaitFor(channel, kXon, count, &g_bSendRunning);
}

std::wstring ResourceLink::WaitForXoffOnLink(int count) {
    LinkInUse channel;
    return WaitFor(channel, kXoff, count, &g_bSendRunning);
}

std::wstring ResourceLink::WaitForAckOnLink(int count) {
    LinkInUse channel;
    return WaitFor(channel, kAck, count, &g_bSendRunning);
}

void ResourceLink::LogXonError(const std::wstring& command) {
    LogXon(command);
}
void ResourceLink::LogXoffError(const std::wstring& command) {
    LogXoff(command);
}
void ResourceLink::LogNakError(const std::wstring& command) {
    LogNak(command);
}
void ResourceLink::LogCommandResult(const std::wstring& command, const std::wstring& value) {
    LogResult(command, value);
}

// Shared body of both handshake senders, which differ only in the half-second pause before the
// command. A line that does not fit is reported as "ErrXON" although nothing was sent, and it is
// refused before the pause.
std::wstring ResourceLink::Handshake(const std::wstring& command, bool pause) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxCommand, Logged(command))) return L"ErrXON";
    if (pause) SleepMs(500);
    SerialChannel channel;
    if (auto failed = FailureWord(Exchange(channel, line, {0, 50, 0}), kHandshakeRow, Logged(command)))
        return *failed;
    // For the access command the success line is left out altogether; SendCommand2 writes it with
    // an empty command instead.
    if (CArdelux40DlgShared::CommonFlag.load() != 99) LogResult(command, L"Success");
    // The blocks that follow carry no name of their own. SendBlock fetches its log text through
    // AnnouncedBlocks, so a masked command stays masked there too.
    AnnounceBlocks(Logged(command));
    return L"ACK";
}

std::wstring ResourceLink::SendCommandHandshake(const std::wstring& command) {
    return Handshake(command, true);
}

std::wstring ResourceLink::SendCommandHandshake2(const std::wstring& command) {
    return Handshake(command, false);
}

bool ResourceLink::SendCommand2(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxCommand, Logged(command))) return false;
    SerialChannel channel;
    if (FailureWord(Exchange(channel, line, {0, 50, 0}), kCommand2Row, Logged(command))) return false;
    LogResult(Logged(command), L"Success");
    return true;
}

// One query and its answer. The flag passed in carries state from one query to the next: it tells
// whether the previous reply already brought the unit's XON. Each public query has its own flag,
// so the two do not influence each other.
std::wstring ResourceLink::ListReply(const std::wstring& command, std::atomic<bool>& endedCrXon,
                                     size_t length, bool successFirst, bool asReceived) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, 1023, cmd)) return L"ErrXON";
    SerialChannel channel;
    Outcome o =
        Exchange(channel, line, {endedCrXon.load() && !channel.AfterGiveUp() ? -1 : 0, 50, 0, 0, 200, 0});
    if (o.stage == Stage::NoXon) {
        LogXon(cmd);
        return L"ErrXON";
    }
    if (auto failed = FailureWord(o, kListRow, cmd)) return *failed;
    SleepMs(200);
    std::string bytes = ReadAnswer(channel, length);
    // Each CR overwrites the flag, so the last one decides: "AB", CR, XON sets it, while a CR
    // followed by anything else or by nothing clears it. A reply of 52 bytes or more reaches index
    // 51 and clears it whatever came before. Without a CR in a shorter reply the flag keeps its
    // value.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 50) {
            endedCrXon = false;
            break;
        }
        if (bytes[i] == kCr) endedCrXon = i + 1 < bytes.size() && bytes[i + 1] == kXon;
    }
    // Cleaning removes the very CR and XON the loop looks for, so the flag must be settled from
    // the raw bytes first.
    std::wstring answer = CleanAnswer(bytes);
    if (successFirst) {
        LogResult(cmd, L"SUCCESS");
        WriteLog(L"Result is : " + LoggedName(answer));
    } else {
        LogResult(cmd, answer);
    }
    return asReceived ? FromWire(bytes) : answer;
}

std::wstring ResourceLink::QueryListReply(const std::wstring& command) {
    return ListReply(command, g_bReplyEndedCrXon, 250, false, false);
}

std::wstring ResourceLink::QueryListReply2(const std::wstring& command, bool asReceived) {
    return ListReply(command, g_bReplyEndedCrXon2, 50, true, asReceived);
}

// Sends one prepared block: one XON try, the bytes, then XOFF and ACK. The check byte is the
// caller's work and must already stand at data[length], because length + 1 bytes are copied from
// there.
bool ResourceLink::SendBlock(const uint8_t* data, int length, int set) {
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(length) + 1);
    const std::wstring& shown = AnnouncedBlocks();
    // Set 1 ends with the user's stop; the link set also chooses the link (its ACK wait has 11 tries).
    LinkInUse onLink;
    SerialChannel serial;
    LinkChannel& channel = set == 3 ? static_cast<LinkChannel&>(onLink) : serial;
    // Set 2 waits without a run flag, so clearing g_bSendRunning does not interrupt its block.
    const std::atomic<bool>* run = set == 2 ? nullptr : &g_bSendRunning;
    if (WaitFor(channel, kXon, 0, run) != L"XON") {
        LogXon(shown);
        return false;
    }
    channel.Send(bytes);
    if (WaitFor(channel, kXoff, 50, run) != L"XOFF") {
        LogXoff(shown);
        return false;
    }
    // Silence and a NAK both end here and are both logged as a NAK; the caller sees just false.
    if (WaitFor(channel, kAck, set == 3 ? 10 : 0, run) != L"ACK") {
        LogNak(shown);
        return false;
    }
    return true;
}

bool ResourceLink::SendBlockOnLink(const uint8_t* data, int length) {
    return SendBlock(data, length, 3);
}

bool ResourceLink::SendBlock1(const uint8_t* data, int length) {
    return SendBlock(data, length, 1);
}

bool ResourceLink::SendBlock2(const uint8_t* data, int length) {
    return SendBlock(data, length, 2);
}

std::wstring ResourceLink::Morven_DLEqToPcSending(const std::wstring& command, const std::wstring& localPath,
                                                  bool skipHeader) {
    MorvenReceiveSteps how;
    how.title = L"--------Morven_DLEqToPcSending----\ncommand :";
    how.firstPauseMs = 100;
    how.xonCount = how.xoffCount = 100;
    how.framePauseMs = 100;
    // A data logger child is received without moving the progress bar and loses its header; any
    // other file does the opposite on both counts.
    how.progress = !skipHeader;
    how.skipHeader = skipHeader;
    how.fourValueLog = true;
    return ReceiveMorvenFile(command, localPath, how);
}

std::wstring ResourceLink::EqToPcSending1(const std::wstring& command, const std::wstring& localPath,
                                          const std::wstring& marker) {
    // The marker decides between two behaviours: the resource window gets the progress bar, other
    // callers get the logged echo read on Ethernet. The long pauses and wait limits are the same
    // for both.
    bool window = marker == L"RESOURCE_UPDATE";
    MorvenReceiveSteps how;
    how.title = L"--------EqToPcSending1----\ncommand :";
    how.firstPauseMs = 2000;
    how.xonCount = 50;
    how.xoffCount = 200;
    how.framePauseMs = 400;
    how.progress = window;
    how.echoAfterSend = !window;
    how.lastByteLine = true;
    return ReceiveMorvenFile(command, localPath, how);
}

// Sends the command, reads the announced size, then fetches the frames one by one and writes the
// file at the end. A failed or stopped transfer returns before ReplaceFile is called, so it never
// puts partial content at the local path.
std::wstring ResourceLink::ReceiveMorvenFile(const std::wstring& command, const std::wstring& localPath,
                                             const MorvenReceiveSteps& how) {
    WriteLog(how.title + command + L"\nFilepath :" + localPath);
    SleepMs(how.firstPauseMs);
    std::string line = CommandLine(command);
    if (!LineFits(line, 1023, command)) return L"Error";
    if (how.logCommandWrite) WriteLog(L"Command writing in  port : " + command);
    LinkInUse link;
    link.StopWhen(RunCleared);
    ExchangeScope exchange(link);
    // The stop ends the waits of the command's exchange too: a step it cut short is the user's stop, not a
    // silent unit.
    if (WaitFor(link, kXon, how.xonCount, &g_bSendRunning) != L"XON") {
        if (RunCleared()) return L"Abort";
        LogXon(command);
        return L"ErrXON";
    }
    link.Send(line);
    if (how.echoAfterSend && link.OnEthernet()) LogEcho(g_TelnetSocket.ReceiveBuffer(100).bytes, command);
    if (WaitFor(link, kXoff, how.xoffCount, &g_bSendRunning) != L"XOFF") {
        if (RunCleared()) return L"Abort";
        LogXoff(command);
        return L"ErrXOFF";
    }
    std::wstring verdict = WaitFor(link, kAck, how.ackCount, &g_bSendRunning);
    // A NAK is a real answer and is reported as such even if the user has stopped meanwhile. Only
    // the missing verdict below is checked against the stop.
    if (verdict == L"NAK") {
        LogNak(command);
        return L"ErrNAK";
    }
    if (verdict != L"ACK") {
        if (RunCleared()) return L"Abort";
        WriteLog(L"Not received ACK or NAK,Serial port error");
        return L"Error";
    }
    SleepMs(how.answerPauseMs);
    // Mode 4 takes its first-byte wait from the ACK timeout. It is set once here and stays in
    // force for the frame reads too; the Ethernet link does not use the serial port.
    if (!link.OnEthernet()) g_SerialPort.SetReadTimeoutMode(4);
    std::string sizeBytes = ReadAnswer(link, how.answerLength, true);
    const std::wstring sizeText = Trim(CleanAnswer(sizeBytes));
    WriteLog(L"Result for the Command :" + LoggedName(sizeText));
    const int64_t announced = MorvenFileSize(sizeText);
    // A negative size means the answer held no usable number. A stop can cut the answer short as
    // well, so it is ruled out before the unit is blamed.
    if (announced < 0) {
        if (RunCleared()) return L"Abort";
        WriteLog(L"Unknow result from our equipment");
        return L"Error";
    }
    int size = static_cast<int>(announced);
    // For 5000 bytes this gives 2 blocks and a rest of 904, hence 3 frames. For 4096 bytes the
    // rest is 0, yet a third frame without data is still read.
    int blocks = size / static_cast<int>(kFrame), rest = size % static_cast<int>(kFrame);
    // The full frames and the last, shorter one: the count shown never passes the frames there are.
    const int frames = blocks + 1;
    if (how.progress) Range(0, frames);
    LogText sizes = LogText(L"Total file size :") + std::to_wstring(size) + L"\nTotal Block :" +
                    std::to_wstring(blocks) + L"\nRemaining Bytes :" + std::to_wstring(rest);
    if (how.fourValueLog)
        sizes = LogText(L"Total Bytes Read from Port :") + std::to_wstring(sizeBytes.size()) + L"\n" + sizes;
    WriteLog(sizes);
    if (!g_bRun) return L"Abort";

    std::string file;
    std::wstring family = Record().E_FamilyName;
    bool failed = false;
    // Each round begins with an ACK that confirms the frame before it and asks for the next. With
    // 2 blocks, rounds 0 and 1 read full frames, round 2 the last one, and round 3 only sends the
    // closing ACK.
    for (int k = 0;; ++k) {
        // The stop is tested before the closing round, so a stop during the last frame still sends
        // NAK and not the final ACK.
        if (!g_bRun) {
            link.Send(std::string(1, kNak));
            WriteLog(L"Issuing NACK command when User abort while receiving resource file in Resource Update "
                     L"PaneL");
            return L"Abort";
        }
        if (how.progress) Position(k);
        // The closing round has k one above the block count; the minimum keeps the reported number
        // within it.
        if (how.onFrame) how.onFrame(std::min(k, blocks), blocks);
        if (k > blocks) {
            link.Send(std::string(1, kAck));
            WriteLog(how.endLine);
            break;
        }
        bool last = k == blocks;
        // The 3 extra bytes are XOFF, check byte and XON: a full frame is 2051 bytes, a last one
        // with 904 data bytes is 907.
        size_t length = last ? static_cast<size_t>(rest) + 3 : kFrame + 3;
        link.Send(std::string(1, kAck));
        SleepMs(how.framePauseMs);
        std::string frame;
        LinkFrameSource source(link);
        const FrameEnd end = ReadMorvenFrame(source, length, last, frame);
        if (!g_bRun) continue; // the stop cut the frame short: the equipment is told at the top
        // The kept count is taken before this frame is appended, so the size minus it is what was
        // outstanding when the frame arrived. For the last frame that is the rest.
        const int read = static_cast<int>(frame.size()), kept = static_cast<int>(file.size());
        if (how.portFrameLines)
            WriteLog(LogText(L"Bytes Read from  port :") + std::to_wstring(read) + L"\nTotal File Size : " +
                     std::to_wstring(kept) + L" off " + std::to_wstring(size) + L"\n" +
                     (last ? LogText(L"Remaining Bytes Received :") + std::to_wstring(size - kept)
                           : LogText(L"Block Count Number : ") + std::to_wstring(k + 1) + L" off " +
                                 std::to_wstring(blocks)) +
                     L" ");
        // A frame cut short is an error, whichever frame it is: its missing bytes are not made up, neither by
        // zeros nor by the XONs of a unit that went idle.
        if (end != FrameEnd::Whole) {
            WriteLog(L"Error while receiving data from the equipemnt : " + LoggedName(localPath));
            failed = true;
            break;
        }
        // The two end bytes are checked before the check byte, since CheckByteMatches takes its
        // positions from them.
        if (frame[0] != kXoff) {
            WriteLog(L"NOT RECEIVED XOFF FROM " + family);
            failed = true;
        } else {
            if (how.portFrameLines) WriteLog(L"RECEIVED XOFF FROM " + family);
            if (frame.back() != kXon) {
                WriteLog(how.xonFailure + family);
                failed = true;
            } else if (!CheckByteMatches(frame)) {
                WriteLog(L"CHECK BYTE NOT MATCHING FROM " + family);
                failed = true;
            } else if (!last && how.portFrameLines) {
                WriteLog(L"RECEIVED XON FROM " + family);
            }
        }
        if (failed) {
            if (how.lastByteLine)
                WriteLogBytes(frame.data() + frame.size() - 1, 1, L"Last byte of the failed frame : ");
            break;
        }
        // Only a frame received whole is said to be.
        if (!how.portFrameLines)
            WriteLog(last ? Format("Remaining Bytes Received :%d -> SUCCESS", size - kept)
                          : Format("Block Count Number : %d off %d -> SUCCESS", k + 1, blocks));
        // Copying starts after the XOFF and stops before the check byte, so a full frame adds
        // exactly 2048 bytes and the file stays free of framing.
        file.append(frame, 1, length - 3);
    }
    if (how.progress || how.lastByteLine) Position(0);
    if (failed) return L"Error";
    // The equipment's part is complete here, and early returns above leave the scope without this
    // call. Errors below concern only the local file and do not count against the link.
    exchange.Done();
    const size_t header = how.skipHeader ? ChildHeaderLength(file) : 0;
    // Only the fixed 40-byte header can exceed the file, for example with 30 bytes and no
    // declaration. Without this test substr would throw.
    if (header > file.size()) {
        WriteLog(L"File shorter than its 40-byte header : " + LoggedName(localPath));
        return L"Error";
    }
    std::string_view content = std::string_view(file).substr(header);
    if (!ax::ReplaceFile(std::filesystem::path(localPath), content)) {
        WriteLog(L"File not created properly in local system : " + LoggedName(localPath));
        return L"Error";
    }
    WriteLog(how.skipHeader ? LogText(L"File is creating in the local system -> SUCCESS")
                            : LogText(L"File is creating in the local system."));
    return L"Success";
}

std::wstring ResourceLink::ReceiveEquipmentFile(const std::wstring& command, int expectedLength,
                                                const std::wstring& localPath) {
    // The two characters at positions 4 and 5 select where the file length comes from; a shorter
    // command leaves the code empty.
    std::wstring code = command.size() >= 6 ? command.substr(4, 2) : std::wstring();
    WriteLog(L"File name to be stored in equipment is : " + command);
    SleepMs(500);
    std::string line = CommandLine(command);
    if (!LineFits(line, kMaxCommand, command)) return L"Error";
    if (WaitForXon1(5) != L"XON") {
        LogXon(command);
        return L"ErrXON";
    }
    WriteLog(L"Command writing in serial port : " + command);
    SerialChannel serial;
    ExchangeScope exchange(serial, kLongestFileAnswer);
    serial.Send(line);
    if (WaitForXoff1(50) != L"XOFF") {
        LogXoff(command);
        return L"ErrXOFF";
    }
    if (WaitForAck1(0) != L"ACK") {
        LogNak(command);
        return L"ErrNAK";
    }
    SleepMs(300);
    LogResult(command, L"Success");
    if (!g_bRun) return L"Abort";

    // For these commands the length is taken from the answer's own header. For the rest the
    // caller's expectedLength is used, so it must be right for them.
    bool fromHeader = code == L"01" || code == L"02" || code == L"04" || code == L"05" ||
                      command.find(L"CV") != std::wstring::npos;
    StreamRules rules;
    rules.readSize = 1 << 20;
    rules.length = [&](const std::string& header) -> uint32_t {
        WriteLog(L"File size in the equipment  : " + FromWire(header.substr(3, 8)));
        uint32_t length =
            fromHeader ? FileAnswerLength(header) : static_cast<uint32_t>(std::max(expectedLength, 0));
        // A length outside 4 to kMaxFileLength becomes 0. A negative expectedLength is first
        // raised to 0 and ends here as well.
        if (length < 4 || length > kMaxFileLength) return 0;
        Range(0, static_cast<int>(length) + 100);
        return length;
    };
    rules.loneXon = [] {
        WriteLog(L"XON received while receiving file from equipment. Possibly bytes lost.");
    };
    rules.progress = [this](size_t held) { Position(static_cast<int>(held)); };
    SerialFileAnswerSource source(L"Opening port after checking the port.");
    std::string held;
    StreamEnd end = ReceiveFileStream(source, rules, held);
    if (end == StreamEnd::Stopped) return L"Abort";
    // This case logs its own line and then falls into the general error below, so it leaves two
    // lines and returns "Error".
    if (end == StreamEnd::TooManyXons)
        WriteLog(
            L"XON received more than 25 times while receiving file from equipment. Possibly bytes lost.");
    if (end != StreamEnd::Complete) {
        WriteLog(L"Error while receiving data from the equipemnt : " + LoggedName(localPath));
        return L"Error";
    }
    exchange.Done();
    WriteLog(L"Exact bytes read from the equipment");
    // The first 11 and the last 4 bytes surround the content and are dropped: 1015 held bytes give
    // a file of 1000.
    if (!ax::ReplaceFile(std::filesystem::path(localPath),
                         std::string_view(held).substr(11, held.size() - 15))) {
        WriteLog(L"File not created properly in local system : " + LoggedName(localPath));
        return L"Error";
    }
    WriteLog(L"File is creating in the local system.");
    return L"Success";
}
