// The equipment side of the data logger page: its handshake waits and command primitives, the listing and
// file transfers of the classic (Taliska) family, the Morven listing and receive, and the delete of both.
// Everything here runs on the page's worker.
#include "loggerpage/DataLoggerDlg.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/ResourceLink.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "loggerpage/LoggerAnswers.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/DataLoggerJoin.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <cstdio>
#include <optional>

using namespace ax::ui;
using namespace datalogger_ids;
using namespace eqlink;

namespace {

// Upper bound for header, file data and closing bytes together; it also sizes the exchange that
// Taliska_ReceiveFile opens on the link.
constexpr size_t kReceiveLimit = 1048576; // the whole answer stream of one classic file
constexpr size_t kStreamHeader = 11;      // "*FL" and the 8 hexadecimal digits of N
constexpr size_t kReadSize = 1024;
// File bytes carried by one block sent. The send header announces the same number, so the block
// loop and the header must both keep using this constant.
constexpr int kSendBlock = 50;
constexpr int kMaxLoneXons = 25;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

bool IsMorven() {
    return Record().E_FileFormat == L"XML";
}

// The family's access command, which also (re)opens the link.
void SendAccessCommand() {
    Resource_Update borrowed;
    borrowed.CmdType();
}

void LogXonMissing(const std::wstring& command) {
    WriteLog(L"XON not received for the command :" + Shown(command));
}
void LogXoffMissing(const std::wstring& command) {
    WriteLog(L"XOFF not received for the command :" + Shown(command));
}
void LogNakReceived(const std::wstring& command) {
    WriteLog(L"NAK received for the command :" + Shown(command));
}
void LogCommandResult(const std::wstring& command, const std::wstring& word) {
    WriteLog(L"Result for the command " + Shown(command) + L" : " + word);
}

// An equipment name becomes a PC file name and a part of a command line.
bool AcceptedName(const std::wstring& name) {
    // The check belongs before a name enters a command line or a PC path; each transfer and the
    // delete call it first and give up on a refusal.
    return AcceptedUnitName(name, L"Equipment file name refused : ");
}

// The Morven receive shares the resource window's frame receive, which runs while the transfer flags are up;
// the page's operations have no user stop, so they are up for the whole receive.
class TransferFlagsRaised {
public:
    // Each exchange raises a flag and takes its earlier value in one step. The destructor puts
    // those values back, so a flag that was already up stays up after the receive.
    TransferFlagsRaised() : m_run(g_bRun.exchange(true)), m_send(g_bSendRunning.exchange(true)) {}
    ~TransferFlagsRaised() {
        g_bRun = m_run;
        g_bSendRunning = m_send;
    }

private:
    bool m_run, m_send;
};

} // namespace

// --- Waits and primitives ---

std::wstring CDataLoggerDlg::WaitForXon(int limit) {
    LinkInUse link;
    // Callers compare the result with the word "XON"; whatever else comes back counts as a missing
    // XON. The two waits below follow the same pattern with their own byte.
    return WaitFor(link, kXon, limit);
}

std::wstring CDataLoggerDlg::WaitForXoff(int limit) {
    LinkInUse link;
    return WaitFor(link, kXoff, limit);
}

std::wstring CDataLoggerDlg::WaitForAck(int limit) {
    LinkInUse link;
    return WaitFor(link, kAck, limit);
}

// The XOFF is awaited before the ACK, and a missing one gives "ErrXOFF" whatever nakReply is. Only
// the ACK's failure word differs between callers: "ErrACK" for SendCommandHandshake, "ErrNAK" for
// queries and classic receives.
std::wstring CDataLoggerDlg::AwaitCommandAccepted(const std::wstring& command, const wchar_t* nakReply) {
    if (WaitForXoff(50) != L"XOFF") {
        LogXoffMissing(command);
        return L"ErrXOFF";
    }
    if (WaitForAck(0) != L"ACK") {
        LogNakReceived(command);
        return nakReply;
    }
    return {};
}

// For commands without an answer to read. Nothing is sent until the unit's XON has come, and
// success is the word "ACK" rather than an empty text, which is what DeleteEquipmentFiles tests
// for.
std::wstring CDataLoggerDlg::SendCommandHandshake(const std::wstring& command) {
    if (WaitForXon(0) != L"XON") {
        LogXonMissing(command);
        return L"ErrXON";
    }
    SerialChannel().Send(CommandLine(command));
    if (std::wstring error = AwaitCommandAccepted(command, L"ErrACK"); !error.empty()) return error;
    LogCommandResult(command, L"Success");
    return L"ACK";
}

// Sends one query and returns its answer, or "ErrXON", "ErrXOFF" or "ErrNAK". Error words and
// answers share the one return value, so the caller has to test for these words before parsing.
std::wstring CDataLoggerDlg::QueryCommand(const std::wstring& command) {
    SerialChannel serial;
    serial.Send(CommandLine(command));
    // When the previous answer was read together with the XON behind its CR, that XON is already
    // consumed. Waiting for it again would fail a working link, so the flag skips the wait.
    if (!ReplyEndedWithXon && WaitForXon(0) != L"XON") {
        LogXonMissing(command);
        return L"ErrXON";
    }
    if (std::wstring error = AwaitCommandAccepted(command, L"ErrNAK"); !error.empty()) return error;
    SleepMs(20);
    // The reply may come in several pieces at a low rate: it is read up to its CR and the byte after it.
    const std::string bytes = ReadAnswer(serial, 50);
    // The last CR in the answer decides. A CR followed by XON sets the flag and the next query
    // goes without its wait; a CR at the very end clears it, and the next query waits for the XON
    // itself.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == kCr) ReplyEndedWithXon = i + 1 < bytes.size() && bytes[i + 1] == kXon;
    LogCommandResult(command, L"SUCCESS");
    // The answer ends at its first zero byte; without one, find gives npos and the whole text is
    // kept.
    return FromWire(bytes.substr(0, bytes.find('\0')));
}

// --- Classic family ---

bool CDataLoggerDlg::Taliska_ListFiles() {
    SendAccessCommand();
    ReplyEndedWithXon = false;
    if (WaitForXon(5) != L"XON") {
        ShowBox(Text(1), 99, MB_ICONERROR);
        WriteLog(L"XON not received from the Equipment before sending Command");
        return false;
    }
    // The XON taken just above is the one the first QueryCommand would otherwise wait for.
    ReplyEndedWithXon = true;
    // These are the three error words QueryCommand can return. A match shows the box and logs
    // here, so the callers below only have to leave.
    const auto failed = [this](const std::wstring& reply) {
        if (reply != L"ErrXON" && reply != L"ErrXOFF" && reply != L"ErrNAK") return false;
        ShowBox(Text(291), 99, MB_ICONERROR);
        WriteLog(L"Datalogger file listing failed, check equipment connectivity");
        return true;
    };
    const std::wstring countReply = QueryCommand(L"*?FI0A");
    if (failed(countReply)) return false;
    const int count = ax::resource::ListedCount(countReply);
    ListCtrl list = EquipmentList();
    // The parent entry takes row 0. Each file then goes in at row 1, directly below it, and pushes
    // the files listed before it down.
    list.InsertItem(0, L"..", 1);
    for (int i = 0; i < count; ++i) {
        wchar_t query[16];
        // The index goes out in hexadecimal with at least two digits: file 10 is asked for as
        // "*?FI0A0a". Even an eight-digit index makes 14 characters, which fits the buffer.
        std::swprintf(query, std::size(query), L"*?FI0A%02x", i);
        const std::wstring reply = QueryCommand(query);
        if (failed(reply)) return false;
        // The name field is 16 characters wide; its padding is no part of the name.
        list.InsertItem(1, ax::resource::ReadListedFile(reply).name, 2);
    }
    return true;
}

// Receives the selected files in order and stops at the first that fails. A file the user declines
// to overwrite is skipped and is no failure: the result can be true with OverwriteAccepted false,
// so a caller must look at both.
bool CDataLoggerDlg::DataLogger_FileReceive() {
    OverwriteAccepted = true;
    const bool morven = IsMorven();
    ReopenSerialPort();
    SendAccessCommand();
    for (size_t k = 0; k < SelectedNames.size(); ++k) {
        const std::wstring& name = SelectedNames[k];
        const bool last = k + 1 == SelectedNames.size();
        // A classic file is saved with ".dl" added: either name on the PC would be overwritten.
        const bool exists = Resource_Update::FindFileInFolder(PcFolder, name) ||
                            (!morven && Resource_Update::FindFileInFolder(PcFolder, name + L".dl"));
        if (exists && MessageBox(this, name + L" " + Text(552), Text(101), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Stays false for the rest of the run, even when later files are received.
            OverwriteAccepted = false;
            if (last) break;
            continue;
        }
        // The name check comes first and short-circuits, so a refused name reaches neither a
        // receive command nor a saved path. It ends the run just as a failed receive does.
        const bool received = AcceptedName(name) && (morven ? Morven_ReceiveFile(name)
                                                            : Taliska_ReceiveFile(L"*?FL0A" + name, name) ==
                                                                  L"Success");
        if (!received) {
            g_SerialPort.Close();
            return false;
        }
        // After a last file that was received, this method does not close the port. A last file
        // that was declined, or an empty selection, goes on to the Close below.
        if (last) return true;
        SleepMs(500);
    }
    g_SerialPort.Close();
    return true;
}

// Receives one classic file: the command is confirmed, the header tells the length, and reads go
// on until that many bytes are in. The file is written only from a complete stream, so a broken
// transfer leaves the PC folder untouched. The caller tests for "Success" alone.
std::wstring CDataLoggerDlg::Taliska_ReceiveFile(const std::wstring& command, const std::wstring& name) {
    if (WaitForXon(5) != L"XON") {
        LogXonMissing(command);
        return L"ErrXON";
    }
    SerialChannel serial;
    // A stream that fails leaves the link as any exchange that gave up, with the unit still sending it.
    ExchangeScope exchange(serial, kReceiveLimit);
    serial.Send(CommandLine(command));
    if (std::wstring error = AwaitCommandAccepted(command, L"ErrNAK"); !error.empty()) return error;
    SleepMs(300);

    // The header ("*FL" and N in 8 hexadecimal digits) may arrive in pieces.
    std::string stream =
        ax::loggerpage::StreamStart(serial.ReadOnce(kReadSize), [&serial] { return serial.ReadOnce(kReadSize); });
    // Kept only for the log line below; a stream too short for a header gives an empty text
    // instead of a failing substr.
    const std::string digits = stream.size() >= kStreamHeader ? stream.substr(3, 8) : std::string();
    const uint32_t announced = FileAnswerLength(stream.substr(0, kStreamHeader));
    // N counts the 4 closing bytes; the whole stream must fit the receive buffer.
    if (announced == 0 || announced + kStreamHeader > kReceiveLimit) {
        WriteLog(L"Wrong file length announced by the equipment : " + FromWire(digits) + L" : " + Shown(command));
        return L"Error";
    }
    // With N = 260 the stream is 271 bytes long: 11 of header, 256 of file and 4 closing bytes.
    // The largest N that passes the test above is 1048565.
    const size_t total = static_cast<size_t>(announced) + kStreamHeader;

    // silences is not reset when data arrives, so the second full time-out ends the receive even
    // if bytes came in between.
    int silences = 0, loneXons = 0;
    while (stream.size() < total) {
        // The time a read took tells an ordinary time-out from a read that came back at once,
        // which points to a lost port.
        const auto started = std::chrono::steady_clock::now();
        const int waitMs = g_SerialPort.ReadWaitMs();
        // The read asks for no more than what is missing, so it takes in nothing that follows the
        // announced stream. A closed port counts as an empty read and falls into the port check
        // below.
        std::string chunk = g_SerialPort.IsOpen() ? serial.ReadOnce(std::min(kReadSize, total - stream.size()))
                                                  : std::string();
        if (chunk.empty()) {
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited >= std::chrono::milliseconds(waitMs)) {
                if (++silences == 2) break;
                continue;
            }
            // Nothing, and sooner than the read's time-out: the port itself may be gone.
            g_SerialPort.Close();
            // A result other than 0 is taken as a pulled cable and ends the receive. With 0 the
            // link is opened again and the loop goes on with the bytes already gathered.
            if (CSerial::CheckPort(Record().E_ComPort) != 0) {
                WriteLog(L"Equipment cable disconnected while receiving file from the equipment.");
                break;
            }
            WriteLog(L"Opening port after checking the port.");
            SendAccessCommand();
            // Set after SendAccessCommand, because that call has just opened the link anew.
            g_SerialPort.SetReadTimeoutMode(4);
            continue;
        }
        if (chunk.size() == 1) {
            // Counts single-byte reads that bring an XON; the 26th in the run ends the receive.
            // Another single byte resets the count, while longer chunks leave it as it is. The
            // byte is still appended below, as it may belong to the file.
            loneXons = chunk[0] == kXon ? loneXons + 1 : 0;
            if (loneXons > kMaxLoneXons) break;
        }
        stream += chunk;
    }
    // Every break out of the loop ends up here with a short stream, which is dropped rather than
    // saved in part.
    if (stream.size() < total) {
        WriteLog(L"File not received properly :" + Shown(command));
        return L"Error";
    }
    // The announced stream is complete, so the exchange is ended before the file is saved: a
    // failed write on the PC does not make it count as given up.
    exchange.Done();
    const std::wstring path = PcFolder + L"/" + name + L".dl";
    if (!ax::ReplaceFile(ax::ToPath(path), std::string_view(stream).substr(kStreamHeader, total - kStreamHeader - 4))) {
        WriteLog(L"File not created properly in local system : " + LoggedName(path));
        return L"Error";
    }
    LogCommandResult(command, L"Success");
    return L"Success";
}

// Sends one PC file as a header with the name, then as blocks that the unit must acknowledge one
// by one. The file is read whole before the link is opened, so an unreadable file sends nothing.
bool CDataLoggerDlg::SendFileToEquipment(const std::wstring& name, const std::wstring& path) {
    const std::optional<std::string> content = ax::ReadWholeFile(ax::ToPath(path));
    if (!content || !AcceptedName(name)) return false;
    wchar_t header[32];
    // A file of 1000 bytes gives "*FL000003e8320A": the length in eight hexadecimal digits, then
    // the block size 50 as 32. The name is added behind it.
    std::swprintf(header, std::size(header), L"*FL%08x%02x0A", static_cast<unsigned>(content->size()), kSendBlock);
    SendAccessCommand();
    ResourceLink link;
    if (link.SendCommandHandshake2(header + name) != L"ACK") return false;
    if (content->empty()) return false;
    bool acknowledged = false;
    for (size_t at = 0; at < content->size(); at += kSendBlock) {
        // A short last block still goes out whole: the bytes after its checksum are zeros.
        uint8_t block[kSendBlock + 1] = {};
        // A file of 120 bytes goes out as 50, 50 and 20 bytes. In the last block the checksum sits
        // at index 20, right after the data, and not at the block's end.
        const size_t length = std::min<size_t>(kSendBlock, content->size() - at);
        uint8_t sum = 0;
        for (size_t i = 0; i < length; ++i) {
            block[i] = static_cast<uint8_t>((*content)[at + i]);
            sum = static_cast<uint8_t>(sum + block[i]);
        }
        // The checksum brings the sum of the block to 0 modulo 256: for the bytes 10 and 20
        // (hexadecimal) the sum is 30 and the checksum D0. A full block puts it at index 50, hence
        // the extra byte in the buffer.
        block[length] = static_cast<uint8_t>(-sum);
        acknowledged = link.SendBlock2(block, kSendBlock);
        // There is no second try here: the first block without an acknowledgement ends the send.
        if (!acknowledged) return false;
    }
    return acknowledged;
}

// Deletes the selected files one by one and stops at the first failure. Files deleted before it
// stay deleted and have already left the list, so false does not mean that nothing changed.
bool CDataLoggerDlg::DeleteEquipmentFiles() {
    SendAccessCommand();
    WaitForXon(0);
    const bool morven = IsMorven();
    const bool ethernet = ResourceLink::UsesEthernet();
    for (const std::wstring& name : SelectedNames) {
        if (!AcceptedName(name)) return false;
        std::wstring command;
        if (morven) {
            command = L"*INSTALLATION CURRENT REMOVE " + DataLoggerRootTag + L"=" + name;
            WriteLog(L"Morven Del Command :" + command);
        } else {
            command = L"*FD0A" + name;
            WriteLog(L"Del Command :" + command);
        }
        // Both handshakes report success as "ACK", so one test serves both links. "ErrPort" below
        // cannot come from the serial handshake of this page, whose errors are "ErrXON", "ErrXOFF"
        // and "ErrACK".
        const std::wstring result =
            ethernet ? CEquipmentCommands_Telnet().SendCommandHandshake(command) : SendCommandHandshake(command);
        if (result != L"ACK") {
            const std::wstring reason = result == L"ErrXON"    ? L"XON not received for the command : "
                                        : result == L"ErrXOFF" ? L"XOFF not received for the command : "
                                        : result == L"ErrACK"  ? L"NAK received for the command : "
                                        : result == L"ErrPort" ? L"Serial port error opening : "
                                                   : L"Unknown error found in equipment file delete operation : ";
            WriteLog(reason + command + L"<-->");
            return false;
        }
        WriteLog(L" files deleted successfully  :" + LoggedName(name));
        ListCtrl list = EquipmentList();
        // Removes the first row still selected, not the row with this name. That is the right one
        // only while SelectedNames holds the names in row order from the top, each removal making
        // the next selected row the first.
        list.DeleteItem(list.GetNextItem(-1, LVNI_SELECTED));
    }
    // An empty selection deletes nothing and counts as a failure.
    return !SelectedNames.empty();
}

// --- Morven family ---

void CDataLoggerDlg::Morven_ListFiles() {
    SendAccessCommand();
    const bool ethernet = ResourceLink::UsesEthernet();
    CEquipmentCommands_Telnet telnet;
    ResourceLink serial;
    // Hides which link is in use, so the listing below is written once. The reply is trimmed, and
    // a reply of blanks therefore counts as empty in the tests below.
    const auto query = [&](const std::wstring& command) {
        WriteLog(L"-->Command : " + command + L"***EQLISTACTIVE");
        const std::wstring reply = ax::Trim(ethernet ? telnet.QueryListReply(command) : serial.QueryListReply(command));
        WriteLog(L"<--Command : " + LoggedName(reply) + L"***");
        return reply;
    };
    const std::wstring reply = query(L"*?INSTALLATION CURRENT");
    // A unit without this entry is no error: the list is reset without a message box.
    if (reply.find(L"DATALOGGER") == std::wstring::npos) {
        WriteLog(L"Datalogger Resource not found in Morven equipment");
        ResetEquipmentList();
        return;
    }
    const int count = ax::loggerpage::DataLoggerFileCount(reply);
    WriteLog(L"start Listing file : " + std::to_wstring(count));
    const auto fail = [this] {
        ShowBox(Text(291), 99, MB_ICONERROR);
        ResetEquipmentList();
    };
    // The count comes from the unit and sets how many queries follow, so it is checked before the
    // loop starts.
    if (!ax::resource::CredibleEntryCount(count)) {
        WriteLog(L"Entry count out of range for the command :*?INSTALLATION CURRENT");
        fail();
        return;
    }
    ListCtrl list = EquipmentList();
    for (int i = 0; i < count; ++i) {
        // Indexes start at 0 and go out in decimal, unlike the hexadecimal ones of the classic
        // listing.
        const std::wstring name = query(L"*?INSTALLATION CURRENT " + DataLoggerRootTag + L"=" + std::to_wstring(i));
        // One missing name gives up the whole listing instead of leaving a gap in it.
        if (name.empty() || name == L"ErrXON" || name == L"ErrXOFF" || name == L"ErrACK" || name == L"ErrNAK" ||
            name == L"ErrPort" || name == L"ERR") {
            fail();
            return;
        }
        list.InsertItem(i, ax::resource::InstallationFileName(name), 2);
    }
    // Added last, because the loop uses the file index as the row; a parent entry already in row 0
    // would end up below the files.
    list.InsertItem(0, L"..", 1);
}

// Supplies the two ways to fetch a part, main file and child files, and leaves it to
// ReceiveDataLoggerFile to call them and join the parts. Only a complete result counts as
// received.
bool CDataLoggerDlg::Morven_ReceiveFile(const std::wstring& name) {
    WriteLog(L"DataLogger_FileReceive() -> Start receiving Main DL file");
    SetDlgItemText(kProgress, Text(116) + L" " + name);
    // Lives until the method returns, so the flags stay up through the main file, the child files
    // and their joining.
    TransferFlagsRaised running;
    ResourceLink link;
    const auto receiveMain = [&](const std::wstring& target) {
        return link.Morven_DLEqToPcSending(
            L"*?INSTALLATION CURRENT " + DataLoggerRootTag + L"=" + name + L" BLOCK=2048", target, false);
    };
    const auto receiveChild = [&](const std::wstring& command, const std::wstring& target, int number,
                                  int count) {
        wchar_t counted[32];
        // The second of five child files shows as "(2 of 5)" right behind the name on the progress
        // line.
        std::swprintf(counted, std::size(counted), L"(%d of %d)", number, count);
        SetDlgItemText(kProgress, Text(116) + L" " + name + counted);
        WriteLog(L"Xml_GlobalObj->E_TelnetIP:" + Record().E_TelnetIP);
        return link.Morven_DLEqToPcSending(command, target, true);
    };
    return ax::resource::ReceiveDataLoggerFile(
               PcFolder + L"/" + name, name, DataLoggerRootTag, receiveMain, receiveChild,
               L"Morven_AllFilesEqToPc() -> Start concatening Main and Child DL file")
        .complete;
}
