// "Equipment to PC": the items selected in the EQUIPMENT list are copied into the local store. A classic unit's
// file is asked for by its two-character code and name, its size first (except for a channel plan); a failed
// file leaves the others to go on, and the run reports failure when any file failed.
#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/ResourceLink.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <cwchar>
#include <filesystem>

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::ContainsNoCase;

namespace {

// Copies files from the unit to the PC and then shows the folder they went to. SendEqToPc collects
// the selection, lets ReceiveFromEquipment work through it and puts the window back in order
// whatever the result. For each classic file Taliska_GetEQtoPC_Command builds the command and
// leaves the size to expect in ReceiveSize, so it must run before the file is asked for.
// EquipmentKind and EquipmentRoot, set by the listing, decide the code and the folder. Clearing
// g_bRun ends a classic run before its next file.
EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

void Remove(const std::wstring& path) {
    std::error_code ignored;
    std::filesystem::remove(ax::ToPath(path), ignored);
}

} // namespace

void Resource_Update::SendEqToPc() {
    WriteLog(L"SendEqToPc() started...");
    if (!CollectEqSelection()) return;
    g_bRun = true;
    SetDlgItemText(kStatusLine, Text(167));
    const bool received = ReceiveFromEquipment();
    // The PC list shows where the files went, also what arrived before a failure.
    const bool installation = ContainsNoCase(EqTransferItem, L".zip");
    // With "getpath" only the folder comes back, and the name and mode play no part in it, so both
    // can be empty.
    const std::wstring folder =
        installation ? GetMorvenTargetFolder(EqTransferItem) : GetTargetPath(L"", L"", L"getpath");
    Pc.CurrentKindFolder = installation ? L"ZippedInstallation" : EquipmentKind;
    Pc.CurrentFamilyName = Record().E_FamilyName;
    Pc.CurrentLocalFolder = folder;
    Pc.LongNameSeen = false;
    Pc.List(folder, ax::resource::PcBrowser::Mode::ShowResourceFile);
    ShowPcItems();
    if (received) {
        Invalidate();
    } else {
        // A cleared g_bRun means the run was stopped: only a video gets a note about that, and the
        // error box further down is for runs that failed by themselves.
        if (!g_bRun && ax::EqualsNoCase(EquipmentKind, L"Video")) {
            g_strMode = L"";
            MessageBox(this, Text(186) + L"\n" + Text(79), Text(101), MB_OK | MB_ICONINFORMATION);
        }
        SetDlgItemText(kProgressCaption, Text(58) + L"  " + Text(108));
        if (g_bRun) MessageBox(this, Record().E_Name + L" " + Text(63), Text(99), MB_OK | MB_ICONERROR);
        ResetEquipmentList();
    }
    SetDlgItemText(kStatusLine, L"");
    m_progress.SetPos(0);
    SetDlgItemText(kProgressCaption, Text(39));
    GetDlgItem(kProgressCaption).ShowWindow(SW_SHOW); // the overwrite question hid it
    g_bRun = false;
    g_bSendRunning = false;
    EnableControls(true);
    EqSelection.clear();
}

// For a classic unit the run ends at once on a stop, a command that cannot be built, "Abort" or
// one of the error words of CheckCommandReply. Other failures only set anyFailed and the next file
// follows, so false can also come after the last file.
bool Resource_Update::ReceiveFromEquipment() {
    CmdType();
    PrepareResourceFolders();
    const std::wstring mode = g_pXmlGlobalObj->GetResourceValue(L"1");
    g_bSendRunning = true;
    // A Morven unit's items are asked for by name, not by the classic file codes below.
    if (ax::EqualsNoCase(Record().E_FileFormat, L"XML")) return Morven_EqToPc(int(EqSelection.size()));
    ResourceLink link = Link();
    bool anyFailed = false;
    for (const std::wstring& entry : EqSelection) {
        if (!g_bRun) return false;
        // An entry is the row's text, a comma and the row number. "news(RW),3" splits into the
        // name news, the attribute RW and the index 02; the last comma counts, so a comma inside
        // the name stays. Without a comma the row is 0 and the index FF.
        const size_t comma = entry.rfind(L',');
        const std::wstring item = entry.substr(0, comma);
        const int row = comma == std::wstring::npos ? 0 : ax::LeadingInt(entry.substr(comma + 1));
        wchar_t index[8];
        std::swprintf(index, 8, L"%02X", (row - 1) & 0xFF);
        const size_t open = item.find(L'(');
        const std::wstring name = item.substr(0, open);
        std::wstring attribute = open == std::wstring::npos ? L"" : item.substr(open + 1);
        std::erase(attribute, L')');

        const std::wstring command = Taliska_GetEQtoPC_Command(name, attribute, mode, row);
        if (command == L"Error") return false;
        if (GetTargetPath(name, mode, L"CheckFile") != L"OK") continue; // the user keeps the file there
        const std::wstring path = GetTargetPath(name, mode, L"");
        std::error_code ignored;
        std::filesystem::create_directories(ax::ToPath(GetTargetPath(name, mode, L"getpath")), ignored);
        GetDlgItem(kProgressCaption).ShowWindow(SW_SHOW);

        const bool video = ax::EqualsNoCase(Record().E_FamilyName, L"TALISKA-HD") &&
                           ax::EqualsNoCase(EquipmentKind, L"Video");
        if (video) WriteLog(L"Testing Morven start : " + LoggedName(path));
        // A receive that fails writes nothing, so a file that was there before stays.
        std::wstring result = link.ReceiveEquipmentFile(command, ReceiveSize, path);
        if (result == L"Success" && video) {
            WriteLog(L"File sent successfully from Equipment To PC :" + LoggedName(name) + L"<-1->");
            // The index file is asked for at the video's own position in the 13 listing.
            // GetTsiCommand also overwrites ReceiveSize, so it can run only after the video has
            // been received.
            const std::wstring indexCommand = GetTsiCommand(index);
            result = indexCommand.empty() ? L"Error" : link.ReceiveEquipmentFile(indexCommand, ReceiveSize, path + L"I");
            if (result == L"Success") {
                WriteLog(L"File sent successfully from Equipment To PC :" + LoggedName(name) + L"I <-2->");
                continue;
            }
            Remove(path + L"I"); // an older index file does not belong to the new video
        } else if (result == L"Success") {
            WriteLog(L"File sent successfully from Equipment To PC :" + LoggedName(name) + L"<-->");
            continue;
        }
        if (result == L"Abort") {
            WriteLog(L"User abort in receiving file from equipment : " + LoggedName(name) + L"<-->");
            return false;
        }
        if (!CheckCommandReply(result, name)) return false;
        anyFailed = true;
    }
    return !anyFailed;
}

// Builds the command for one file and sets ReceiveSize as a side effect. A channel plan gets a
// fixed 0x200000, 2097152 bytes, without asking the unit; for other kinds the size comes from a
// query. The Sat plan astra gives *?FL05astra with attribute RW and *?FL04astra with R.
std::wstring Resource_Update::Taliska_GetEQtoPC_Command(const std::wstring& name, const std::wstring& attribute,
                                                        const std::wstring& mode, int row) {
    ReceiveSize = 0;
    const bool plan = ax::EqualsNoCase(EquipmentKind, L"Sat") || ax::EqualsNoCase(EquipmentKind, L"Ter");
    SetDlgItemText(kProgressCaption, Text(116) + L" " + name +
                                         (ax::EqualsNoCase(EquipmentKind, L"Datalogger") ? L".DL"
                                          : plan                                         ? L".CAN"
                                                                                         : L""));
    // The name goes into the command and becomes a local name: one clean component only.
    if (!AcceptEquipmentName(name)) return L"Error";
    if (plan) ReceiveSize = 0x200000;
    const std::wstring code = Taliska_FileCode(EquipmentKind, plan && attribute == L"R");
    if (code == L"Error") return L"Error";
    if (!plan) ReceiveSize = GetTaliskaFileSize(L"*?FI" + code, row);
    if (ReceiveSize == -1) return L"Error";
    // Text mode changes the command for these four kinds only; the others are asked for with *?FL
    // in either mode.
    const bool convertible = EquipmentKind == L"Carrier" || EquipmentKind == L"Constellation" ||
                             EquipmentKind == L"Generic" || EquipmentKind == L"Spectrum";
    return (convertible && mode == L"Text" ? L"*?CV" : L"*?FL") + code + name;
}

// Asks for one file's entry by prefix and index: row 3 of *?FI0A gives *?FI0A02. The result is the
// listed size plus 4, so 1000 becomes 1004, or -1 when the reply is an error word or yields no
// size. A failed access command is only logged, and the query goes out all the same.
int Resource_Update::GetTaliskaFileSize(const std::wstring& prefix, int row) {
    WriteLog(L"Determining the file size to be received from the equipment");
    wchar_t index[8];
    std::swprintf(index, 8, L"%02X", (row - 1) & 0xFF);
    const std::wstring query = prefix + index;
    ResourceLink link;
    const std::optional<std::wstring> access = ConfiguredAccessCommand(0);
    if (access && !link.SendCommand2(*access))
        WriteLog(L"Error while issuing password command before determining the file size.");
    ax::SleepMs(200);
    const std::wstring reply = link.QueryListReply2(query);
    const int64_t size = reply.empty() || CheckCommandReply(reply, query + L"<-->") ? ax::resource::ListedFileSize(reply) : -1;
    if (size < 0) {
        WriteLog(L"File size cannot be determined.");
        return -1;
    }
    return static_cast<int>(size) + 4;
}

// Returns the command for the index file, or an empty text on a failure, which the caller turns
// into "Error". The listed size plus 4 goes into ReceiveSize, as for the video before it.
std::wstring Resource_Update::GetTsiCommand(const std::wstring& index) {
    const std::wstring query = L"*?FI13" + index;
    const std::wstring reply = ResourceLink().QueryListReply2(query);
    if (!CheckCommandReply(reply, query)) return L"";
    const int64_t size = ax::resource::ListedFileSize(reply);
    if (size < 0) {
        WriteLog(L"File size cannot be determined for the TSI file.");
        return L"";
    }
    ReceiveSize = static_cast<int>(size) + 4;
    // The name is what follows the first 13 characters of the reply.
    const std::wstring name = ax::Trim(reply.substr(13));
    if (!AcceptEquipmentName(name)) return L"";
    return L"*?FL13" + name;
}

// The word picks the answer: "getpath" gives the folder, "CheckFile" OK or an empty text, anything
// else the full path. The folder is built from family, installation and kind, so the Sat plan
// astra ends as ChannelPlan/Sat/astra.CAN below the family's folder.
std::wstring Resource_Update::GetTargetPath(const std::wstring& name, const std::wstring& mode,
                                            const std::wstring& word) {
    std::wstring folder = ax::resource::GetResourceRoot() + L"/" + Record().E_FamilyName;
    if (ContainsNoCase(EquipmentRoot, L"Active"))
        folder += L"/ActiveInstallation";
    else if (ContainsNoCase(EquipmentRoot, L"ZippedInstallation"))
        folder += L"/ZippedInstallation";
    std::wstring file = name;
    const std::wstring& kind = EquipmentKind;
    if (ax::EqualsNoCase(kind, L"Sat") || ax::EqualsNoCase(kind, L"Ter")) {
        folder += L"/ChannelPlan/" + kind;
        file += L".CAN";
    } else if (ax::EqualsNoCase(kind, L"Datalogger")) {
        folder += L"/Datalogger";
        file += L".dl";
    } else if (ax::EqualsNoCase(kind, L"Carrier")) {
        folder += L"/Carrier";
        file += L".cr";
    } else if (ax::EqualsNoCase(kind, L"Constellation")) {
        folder += L"/Constellation";
        file += L".con";
    } else if (ax::EqualsNoCase(kind, L"Generic")) {
        folder += L"/Generic";
        file += L".gen";
    } else {
        folder += L"/" + kind;
        // In Text mode the ending gives way to .csv: scan.sp loses three characters and becomes
        // scan.csv, while a .con name loses four.
        if (ax::EqualsNoCase(mode, L"Text")) {
            if ((ContainsNoCase(file, L".sp") || ContainsNoCase(file, L".cr")) && file.size() >= 3)
                file = file.substr(0, file.size() - 3) + L".csv";
            else if (ContainsNoCase(file, L".con") && file.size() >= 4)
                file = file.substr(0, file.size() - 4) + L".csv";
        }
    }
    if (word == L"CheckFile") {
        if (!FindFileInFolder(folder, file)) return L"OK";
        // The caption is hidden for the question; ReceiveFromEquipment shows it again before the
        // next transfer and SendEqToPc at the end.
        GetDlgItem(kProgressCaption).ShowWindow(SW_HIDE);
        m_progress.SetPos(0);
        return MessageBox(this, file + L" " + Text(552), Text(101), MB_YESNO | MB_ICONQUESTION) == IDYES ? L"OK"
                                                                                                        : L"";
    }
    if (word == L"getpath") return folder;
    return folder + L"/" + file;
}
