/*
 * Carries out plan operations on the equipment: listing, receiving, deleting and sending. Two
 * choices run through the code: IsMorvenFamily picks the command syntax, and UsesEthernet picks
 * between the TCP link and the serial port. A listing hands out row texts through OnListed, and
 * the same texts come back to ReceivePlan and DeletePlansOnEquipment, where ParsePlanEntry takes
 * them apart; building and parsing a row must therefore stay in step. Resource has to be loaded
 * before a Morven operation, because its RootPath goes into the commands. Outcomes travel as words
 * such as "XON", "ACK" or "Success", and the comparisons are case-sensitive.
 */
#include "plantransfer/PlanTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/ResourceLink.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "plans/PlanReport.h"
#include "plans/SchemaReader.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceStore.h"
#include "resource/ResourceWindow.h"

namespace plantx {

namespace {

// Data bytes in one block. The same number goes into the "*FL" command as two hex digits (50 is
// "32"), so the announced size and the blocks sent change together.
constexpr int kCanBlock = 50;

std::wstring Hex2(int n) {
    wchar_t text[8];
    // The mask and the zero padding hold the result at two digits, so numbered list commands keep
    // one length: 0 gives "00", 10 gives "0a".
    std::swprintf(text, 8, L"%02x", n & 0xFF);
    return text;
}

// The name the equipment gave, as a local file name: trimmed, and only when it is one clean component.
std::optional<std::wstring> LocalName(const std::wstring& name) {
    std::wstring trimmed = ax::Trim(name);
    if (!ax::IsBareFileName(trimmed)) return std::nullopt;
    return trimmed;
}

// `name` in the data folder's "Files" folder; a file already there keeps its name and the plan goes beside
// it as "stem(1).ext", "stem(2).ext" ...
std::filesystem::path FreeFilesPath(const std::wstring& name) {
    std::filesystem::path folder = plans::DataFolder() / "Files";
    std::error_code ec;
    // A failure to make the folder is not thrown. It surfaces later, when the receive cannot write
    // its file.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path path = folder / ax::ToPath(name);
    // Each try starts from the original name, so the numbers do not pile up: with "a.CAN" and
    // "a(1).CAN" present the result is "a(2).CAN", not "a(1)(2).CAN". On an error exists() returns
    // false, which also ends the loop.
    for (int k = 1; std::filesystem::exists(path, ec); ++k)
        path = folder / ax::ToPath(ax::FromPath(std::filesystem::path(ax::ToPath(name)).stem()) + L"(" +
                                   std::to_wstring(k) + L")" +
                                   ax::FromPath(std::filesystem::path(ax::ToPath(name)).extension()));
    return path;
}

// A listed plan's name goes into its receive and delete commands.
constexpr std::wstring_view kRefusedName = L"Refused the equipment's file name : ";

// The handshake word of a Morven delete and its log line.
bool DeleteOutcome(const std::wstring& word, const std::wstring& command) {
    if (word == L"ACK") return true;
    // Deletes of both families are judged here. A word outside this table, such as the TCP link's
    // "ERR", falls through to the unknown-error line and still counts as a failure.
    static const std::pair<const wchar_t*, const wchar_t*> kLines[] = {
        {L"ErrXON", L"XON not received for the command : "},
        {L"ErrXOFF", L"XOFF not received for the command : "},
        {L"ErrACK", L"NAK received for the command : "},
        {L"ErrPort", L"Serial port error opening : "}};
    for (auto [failure, line] : kLines)
        if (word == failure) {
            WriteLog(line + command + L"<-->");
            return false;
        }
    WriteLog(L"Unknown error found in equipment file delete operation : " + command + L"<-->");
    return false;
}

} // namespace

ChannelPlanResource LoadChannelPlanResource() {
    ChannelPlanResource plan;
    // The description's fields in the order start-up writes them: name, plan folder, root element, extension.
    for (const ax::resource::MorvenResource& entry : ax::resource::MorvenResources())
        if (entry.name == L"ChannelPlan") {
            // Filled by position: the entry's rootTag goes into RootPath and its rootPath into
            // RootTag, because the plan folder comes second and the root element third. Pairing
            // the fields by name would put the root element into the unit paths and the folder
            // into the XML root.
            plan = {entry.name, entry.rootTag, entry.rootPath, entry.fileExtension};
            break;
        }
    // Without a root from the family, the root the writer gives every plan: the program reads back what it saved.
    if (plan.RootTag.empty()) plan.RootTag = plans::kPlanRootTag;
    return plan;
}

std::wstring ChannelPlanResource::UnitPath(const std::wstring& band, const std::wstring& name) const {
    return ax::resource::MorvenUnitPath(RootPath, band + L"/" + name);
}

// Reverses the mapping of OlderPlanEntry: type 5 is listed as "(SAT)...(MOD)" and becomes "05"
// again here. If only one of the two changes, a receive or delete addresses another type of plan
// than the row shows.
std::wstring PlanTypeCode(const std::wstring& band, const std::wstring& protection) {
    bool prot = protection == L"PROT";
    if (band == L"SAT") return prot ? L"04" : L"05";
    return prot ? L"01" : L"02";
}

// Cuts the row by position. "(TER)PLAN1(PROT)" gives Band "TER" from index 1, Name "PLAN1" from
// index 5 up to the last "(" at index 10, and Protection "PROT" with its brackets dropped. A
// Morven row has no protection part, so Protection stays empty there.
PlanEntry ParsePlanEntry(const std::wstring& entry, bool morven) {
    PlanEntry out;
    // The min keeps substr from throwing on an empty entry; Band is then empty.
    out.Band = entry.substr(std::min<size_t>(1, entry.size()), 3);
    if (morven) {
        // Only the band's own tag goes: a file named with "(SAT)" or "(TER)" in it keeps its name, so that
        // its receive and delete reach that file and no other.
        out.Name = entry;
        std::wstring tag = out.Band == L"SAT" ? L"(SAT)" : L"(TER)";
        if (size_t at = out.Name.find(tag); at != std::wstring::npos) out.Name.erase(at, tag.size());
        return out;
    }
    // Searching from the end keeps brackets inside a name: "(SAT)A(1)(MOD)" gives the name "A(1)".
    // When the last "(" lies before index 5, as in a bare "(TER)", there is no protection part and
    // the name stays empty.
    size_t open = entry.rfind(L'(');
    if (open == std::wstring::npos || open < 5) return out;
    out.Name = entry.substr(5, open - 5);
    for (wchar_t c : entry.substr(open))
        if (c != L'(' && c != L')') out.Protection += c;
    return out;
}

std::optional<std::wstring> OlderPlanEntry(const std::wstring& reply) {
    const int type = ax::resource::ReadListedFile(reply).code;
    if (type != 1 && type != 2 && type != 4 && type != 5) return std::nullopt;
    // Type 4 with the name field "ABC" gives "(SAT)ABC(PROT)", the form ParsePlanEntry expects
    // back.
    return (type == 1 || type == 2 ? L"(TER)" : L"(SAT)") + ax::resource::ListedNameField(reply) +
           (type == 1 || type == 4 ? L"(PROT)" : L"(MOD)");
}

// A reply without its word, or with a count no unit holds, is no answer to the query.
std::optional<int> MorvenPlanCount(const std::wstring& reply) {
    if (reply.find(L"*DIR FILES=") == std::wstring::npos) return std::nullopt;
    const std::wstring files = ax::resource::DirectoryCount(reply);
    // No answer and a count of 0 mean different things to ListMorvenPlans: the first fails the
    // listing, the second merely asks for no names. Text without a leading digit therefore must
    // not reach the number conversion.
    if (files.empty() || !iswdigit(files[0])) return std::nullopt;
    const int count = ax::LeadingInt(files);
    if (!ax::resource::CredibleEntryCount(count)) return std::nullopt;
    return count;
}

std::optional<std::wstring> MorvenPlanName(const std::wstring& reply) {
    if (reply.find(L"*DIR NAME=") == std::wstring::npos) return std::nullopt;
    return ax::resource::DirectoryFileName(reply);
}

bool IsMorvenFamily() {
    // Without the global object the answer is false, and callers take the older family's route.
    return g_pXmlGlobalObj && g_pXmlGlobalObj->Equipment().E_FileFormat == L"XML";
}

bool UsesEthernet() {
    return g_pXmlGlobalObj && ResourceLink::UsesEthernet();
}

void PlanTransfer::OpenEquipmentPort() {
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    CEquipmentCommands().OpenEquipmentPort(g_pXmlGlobalObj->Equipment().E_ComPort);
}

std::wstring PlanTransfer::WaitForXon(int limit) {
    // The TCP side uses the one m_telnet member, so what it knows of the first XON lasts from call
    // to call. The serial side makes a new ResourceLink each time, so nothing held in that object
    // carries over. The wrappers below follow the same split.
    return UsesEthernet() ? m_telnet.WaitForXon(limit) : ResourceLink().WaitForXon(limit);
}

std::wstring PlanTransfer::WaitForXoff(int limit) {
    return UsesEthernet() ? m_telnet.WaitForXoff(limit) : ResourceLink().WaitForXoff(limit);
}

std::wstring PlanTransfer::WaitForAck(int limit) {
    return UsesEthernet() ? m_telnet.WaitForAck(limit) : ResourceLink().WaitForAck(limit);
}

std::wstring PlanTransfer::SendCommandHandshake(const std::wstring& command) {
    return UsesEthernet() ? m_telnet.SendCommandHandshake(command) : ResourceLink().SendCommandHandshake2(command);
}

bool PlanTransfer::SendDataBlock(const uint8_t* block, int length) {
    return UsesEthernet() ? m_telnet.SendBlockCounted(block, length) : ResourceLink().SendBlock2(block, length);
}

std::wstring PlanTransfer::QueryListReply(const std::wstring& command) {
    return UsesEthernet() ? m_telnet.QueryListReply(command, true) : ResourceLink().QueryListReply2(command, true);
}

bool PlanTransfer::CheckReplyAndLog(const std::wstring& reply, const std::wstring& command) {
    // The TCP link's query answers "ERR" for every failure.
    if (reply == L"ERR") {
        WriteLog(L"Receive NULL values :" + command);
        return false;
    }
    return Resource_Update::CheckCommandReply(reply, command);
}

// Asks in two stages: the bare command, such as "*?FI01", returns the number of plans, then
// "*?FI0100", "*?FI0101" and so on return one plan each. ListedCount runs on across the types, so
// the status shows a running total. Any failure ends the listing, but rows already passed to
// OnListed stay with the receiver.
bool PlanTransfer::ListPlansOfType(const std::wstring& listCommand) {
    std::wstring reply = QueryListReply(listCommand);
    if (!CheckReplyAndLog(reply, listCommand) || reply.size() < 5) return false;
    const int count = ax::resource::ListedCount(reply);
    for (int i = 0; i < count; ++i) {
        ++ListedCount;
        if (OnStatus) OnStatus(plans::LanguageText(121) + L" " + std::to_wstring(ListedCount));
        std::wstring command = listCommand + Hex2(i);
        reply = QueryListReply(command);
        if (!CheckReplyAndLog(reply, command)) return false;
        std::optional<std::wstring> entry = OlderPlanEntry(reply);
        // A type that belongs to no plan fails the listing instead of being skipped.
        if (!entry) {
            WriteLog(L"Wrong filetype found in Channel Plan Listing");
            return false;
        }
        if (OnListed) OnListed(*entry, true);
    }
    return true;
}

bool PlanTransfer::ListOlderPlans() {
    // The global flag is down during the wait and goes up only once the XON has arrived, so the
    // queries below start with it set. A failed wait leaves it down.
    g_bReplyEndedCrXon2 = false;
    if (WaitForXon(0) != L"XON") return false;
    g_bReplyEndedCrXon2 = true;
    for (const wchar_t* command : {L"*?FI01", L"*?FI02", L"*?FI04", L"*?FI05"})
        if (!ListPlansOfType(command)) return false;
    return true;
}

// For each band, asks for the folder's file count and then for each name with " NUMBER=k",
// counting from 0. A false result can mean a failure or the user's stop, so the caller has to look
// at the run flag to tell them apart.
bool PlanTransfer::ListMorvenPlans() {
    const bool ethernet = UsesEthernet();
    const eqlink::RunWatch run; // the user's stop ends the listing between two entries
    // The member QueryListReply is not used here, because it takes the links' other variants and
    // returns the reply untrimmed for fixed field positions. Morven answers are searched for their
    // words, so trimming does not disturb them.
    auto query = [&](const std::wstring& command) {
        return ax::Trim(ethernet ? m_telnet.QueryListReply(command) : ResourceLink().QueryListReply(command));
    };
    for (const wchar_t* band : {L"SAT", L"TER"}) {
        std::wstring command = L"*?DIR PATH=" + Resource.UnitPath(band, L"");
        WriteLog(L" -->Command : " + command + L"***EQLISTDEFAULT");
        std::wstring reply = query(command);
        WriteLog(L" <--Command : " + LoggedName(reply) + L"***");
        if (!CheckReplyAndLog(reply, command)) return false;
        std::optional<int> count = MorvenPlanCount(reply);
        // An answer without a usable count fails the listing; taking it as zero would show a
        // broken reply as an empty band.
        if (!count) {
            WriteLog(L"Receive NULL values :" + command);
            return false;
        }
        for (int k = 0; k < *count; ++k) {
            if (run.Stopped()) return false;
            if (OnStatus)
                OnStatus(std::wstring(band) + L" " + plans::LanguageText(121) + L" " + std::to_wstring(k));
            std::wstring numbered = command + L" NUMBER=" + std::to_wstring(k);
            WriteLog(L" -->Command : " + numbered + L"***EQLISTDEFAULT");
            reply = query(numbered);
            WriteLog(L" <--Command : " + LoggedName(reply) + L"***");
            if (!CheckReplyAndLog(reply, numbered)) return false;
            std::optional<std::wstring> name = MorvenPlanName(reply);
            if (!name) {
                WriteLog(L"Receive NULL values :" + numbered);
                return false;
            }
            // The answer holds only the file name, so the band is put in front; ParsePlanEntry
            // removes that tag again. These rows go to the end and keep the equipment's order.
            if (OnListed) OnListed(L"(" + std::wstring(band) + L")" + *name, false);
        }
    }
    return true;
}

bool PlanTransfer::ListEquipmentPlans() {
    return IsMorvenFamily() ? ListMorvenPlans() : ListOlderPlans();
}

std::wstring PlanTransfer::QzEqToPc(const std::wstring& command, const std::wstring& localPath) {
    WriteLog(L"-----QzEqToPc----->command =" + command);
    if (!UsesEthernet()) return ResourceLink().ReceiveEquipmentFile(command, 0, localPath);
    // On the TCP link the command class's receive writes straight to the plan's own path, which no other file
    // holds: the resource window's receive folder is not touched.
    eqlink::TelnetChannel channel;
    eqlink::TelnetFileAnswerSource source;
    // The TCP receive wants type and name apart: in "*?FL01PLAN1" the type "01" stands at index 4
    // and the name starts at index 6. The command must have at least six characters, or substr
    // throws.
    std::wstring word = eqlink::ReceiveEquipmentFileTo(channel, source, eqlink::FileRequestSteps::Telnet(),
                                                       command.substr(6), command.substr(4, 2), L"",
                                                       ax::ToPath(localPath));
    // Turns the TCP receive's words into the ones callers know. "Success" has to be spelled this
    // way, since ReceivePlans compares it exactly and would take "SUCCESS" for a failure.
    if (word == L"SUCCESS") return L"Success";
    return word == L"PROTXON" ? L"ErrXON" : word == L"PROTXFF" ? L"ErrXOFF" : word == L"NAK" ? L"ErrNAK" : L"Error";
}

std::wstring PlanTransfer::Morven_QzEqToPc(const std::wstring& command, const std::wstring& localPath,
                                          const std::wstring& fileName) {
    const std::wstring family = g_pXmlGlobalObj->Equipment().E_FamilyName;
    MorvenReceiveSteps how;
    how.title = L"--------Morven_QzEqToPc----\ncommand :";
    how.logCommandWrite = true;
    how.xonCount = 5;
    how.xoffCount = how.ackCount = 50;
    how.answerPauseMs = how.framePauseMs = 250;
    how.answerLength = 40;
    how.fourValueLog = true;
    how.portFrameLines = true;
    how.xonFailure = L"NOT RECEIVED XON ";
    how.endLine = L"Total File Bytes received from " + family;
    // The callback refers to fileName by reference, so it must not be kept beyond this call.
    how.onFrame = [&](int received, int blocks) { ShowFrameStatus(fileName, received, blocks); };
    return ResourceLink().ReceiveMorvenFile(command, localPath, how);
}

// Runs the same ReceiveMorvenFile as Morven_QzEqToPc with other settings: a first pause of 2000
// ms, higher XON and XOFF limits (100 and 200 against 5 and 50) and a lower ACK limit (20 against
// 50).
std::wstring PlanTransfer::EqToPcSending1_New(const std::wstring& command, const std::wstring& localPath,
                                             const std::wstring&) {
    MorvenReceiveSteps how;
    how.title = L"--------EqToPcSending1_New----\ncommand :";
    how.firstPauseMs = 2000;
    how.xonCount = 100;
    how.xoffCount = 200;
    how.ackCount = 20;
    how.lastByteLine = true;
    how.onFrame = [&](int received, int blocks) { ShowFrameStatus(L"", received, blocks); };
    return ResourceLink().ReceiveMorvenFile(command, localPath, how);
}

void PlanTransfer::ShowFrameStatus(const std::wstring& fileName, int received, int blocks) {
    if (!OnStatus) return;
    // Two ints of at most 11 characters and the seven fixed ones fit well within 64.
    wchar_t count[64];
    std::swprintf(count, 64, L"(%d off %d)", received, blocks);
    OnStatus(plans::LanguageText(116) + L" " + fileName + count);
}

std::wstring PlanTransfer::ReceivePlan(const std::wstring& entry, std::wstring& localPath) {
    const bool morven = IsMorvenFamily();
    PlanEntry plan = ParsePlanEntry(entry, morven);
    // The name passes two separate tests before a command or path is built from it: this one for
    // use in a command, LocalName for use on disk. The command keeps the name as listed, while the
    // local file gets the trimmed one.
    if (!eqlink::AcceptedUnitName(plan.Name, kRefusedName)) return L"Error";
    std::optional<std::wstring> local = LocalName(plan.Name);
    if (!local) {
        WriteLog(L"Refused the equipment's file name for a local file : " + LoggedName(plan.Name));
        return L"Error";
    }
    if (morven) {
        std::wstring command =
            L"*?FILE NAME=" + Resource.UnitPath(plan.Band == L"SAT" ? L"SAT" : L"TER", plan.Name) + L" BLOCK=2048";
        // Set before the transfer starts, so a failed receive also leaves a path here. Callers
        // must go by the returned word.
        localPath = ax::FromPath(FreeFilesPath(*local));
        return UsesEthernet() ? EqToPcSending1_New(command, localPath, L"RECEIVE_PLAN")
                              : Morven_QzEqToPc(command, localPath, plan.Name);
    }
    if (OnStatus) OnStatus(plans::LanguageText(116) + L" " + plan.Name + L".CAN");
    // The extension is added before the search for a free name, so a number lands in front of it:
    // "P1.CAN", then "P1(1).CAN".
    localPath = ax::FromPath(FreeFilesPath(*local + L".CAN"));
    return QzEqToPc(L"*?FL" + PlanTypeCode(plan.Band, plan.Protection) + plan.Name, localPath);
}

// Works through the entries one at a time. When one fails, those before it are already gone from
// the equipment and have been reported through OnDeleted.
bool PlanTransfer::DeletePlansOnEquipment(const std::vector<std::wstring>& entries) {
    const bool morven = IsMorvenFamily();
    for (const std::wstring& entry : entries) {
        PlanEntry plan = ParsePlanEntry(entry, morven);
        if (!eqlink::AcceptedUnitName(plan.Name, kRefusedName)) return false;
        std::wstring command, word;
        if (morven) {
            command = L"*RM " + Resource.UnitPath(plan.Band == L"SAT" ? L"SAT" : L"TER", plan.Name);
            WriteLog(L"-->Command : " + command + L"***EQFILEDELETE");
            // The member SendCommandHandshake would use SendCommandHandshake2 on the serial port,
            // so the Morven delete calls the link directly.
            word = UsesEthernet() ? m_telnet.SendCommandHandshake(command)
                                  : ResourceLink().SendCommandHandshake(command);
            WriteLog(L"<--Command : " + word + L"***");
        } else {
            command = L"*FD" + PlanTypeCode(plan.Band, plan.Protection) + plan.Name;
            word = SendCommandHandshake(command);
        }
        if (!DeleteOutcome(word, command)) return false;
        WriteLog(L" files deleted successfully  :" + LoggedName(entry));
        if (OnDeleted) OnDeleted(entry);
    }
    return true;
}

bool PlanTransfer::SendCanFileToEquipment(const std::wstring& typeCode, const std::wstring& planName,
                                          const std::wstring& path) {
    std::ifstream file(ax::ToPath(path), std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const auto length = static_cast<uint32_t>(file.tellg());
    file.seekg(0);
    wchar_t sizes[16];
    // A 120-byte file with type "01" gives "*FL" + "00000078" + "32" + "01" + name.
    std::swprintf(sizes, 16, L"%08x%02x", length, kCanBlock);
    if (!UsesEthernet()) OpenEquipmentPort();
    if (SendCommandHandshake(L"*FL" + std::wstring(sizes) + typeCode + planName) != L"ACK") return false;
    // The short last block still goes as 51 bytes; what follows its check byte is zero, never stale data.
    uint8_t block[kCanBlock + 1] = {};
    bool sent = false;
    // A file of 120 bytes goes as blocks of 50, 50 and 20, and the short one ends the loop. At 100
    // bytes the third read gets nothing and the result of the second block is returned. An empty
    // file sends no block and returns false.
    for (;;) {
        file.read(reinterpret_cast<char*>(block), kCanBlock);
        const auto got = static_cast<size_t>(file.gcount());
        if (got == 0) return sent;
        std::fill(block + got, block + kCanBlock + 1, uint8_t{0});
        // The check byte follows the data directly: at index 50 in a full block, at index 20 when
        // 20 bytes were read.
        block[got] = static_cast<uint8_t>(eqlink::BlockChecksum(block, got));
        sent = SendDataBlock(block, kCanBlock);
        if (got < kCanBlock || !sent) return sent;
    }
}

} // namespace plantx
