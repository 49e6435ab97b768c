// "Equipment to PC" on a Morven unit: each selected item (a file of a kind, a file of the active installation
// or a zipped installation) is asked for by name and received into the local store. A received main data
// logger file of the active installation brings its child files with it; a received installation archive is
// unpacked, its "DEFAULT" folder renamed after it, and its data logger folders joined.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/DataLoggerJoin.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <cwctype>
#include <filesystem>

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::ContainsNoCase;

namespace {

// The match is case-sensitive. The two kinds share a ChannelPlan parent folder in the local store
// and are requested from the active installation under a tag, so both the command and the target
// folder ask here.
bool IsChannelKind(const std::wstring& kind) {
    return kind == L"Sat" || kind == L"Ter";
}

// Cuts the last four characters whatever they are, so it suits names with a dot and three letters:
// "home.zip" gives "home". A name of four characters or fewer gives an empty string instead of
// making substr throw.
std::wstring WithoutExtension(const std::wstring& name) {
    return name.substr(0, name.size() - std::min<size_t>(4, name.size()));
}

// CString's MakeUpper over the names a unit lists.
std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

bool EndsWithZip(const std::wstring& name) {
    return name.size() >= 4 && ax::EqualsNoCase(name.substr(name.size() - 4), L".zip");
}

} // namespace

// Picks one of three request forms and appends the block size. The zip test comes first, so
// "home.zip" gives "*?INSTALLATION NAME=HOME.ZIP ZIP BLOCK=2048" even while EquipmentRoot is the
// active installation. Only the zip form changes the case of the name.
std::wstring Resource_Update::Morven_GetEQtoPC_Command(const std::wstring& name) {
    WriteLog(L"Morven_GetEQtoPC_Command(" + LoggedName(name) + L") started...");
    std::wstring command;
    if (ContainsNoCase(name, L".zip")) {
        command = L"*?INSTALLATION NAME=" + Upper(name) + L" ZIP";
    } else if (ContainsNoCase(EquipmentRoot, L"Active")) {
        // The key is the resource's root path, except for channel plans: kind "Sat" is sent as
        // SAT-CH and "Ter" as TER-CH.
        std::wstring key = Pc.Resource.rootPath;
        if (IsChannelKind(EquipmentKind)) {
            key = ax::resource::MapChannelTag(L"GetTag", EquipmentKind);
            WriteLog(L"Morven_GetChPlan() returned:: " + key);
        }
        command = L"*?INSTALLATION CURRENT " + key + L"=" + name;
    } else {
        command = L"*?FILE NAME=" + Morven_KindPath(EquipmentKind, name);
    }
    return command + L" BLOCK=2048";
}

// Mirrors the choices of Morven_GetEQtoPC_Command for the local side. Kind "Sat" of the active
// installation ends in /ActiveInstallation/ChannelPlan/Sat under the family folder, and the same
// kind from elsewhere in /ChannelPlan/Sat. A zip name ignores both root and kind.
std::wstring Resource_Update::GetMorvenTargetFolder(const std::wstring& name) {
    const std::wstring family = ax::resource::GetResourceRoot() + L"/" + g_pXmlGlobalObj->Equipment().E_FamilyName;
    if (ContainsNoCase(name, L".zip")) return family + L"/ZippedInstallation";
    const std::wstring installation = ContainsNoCase(EquipmentRoot, L"Active") ? L"/ActiveInstallation" : L"";
    if (IsChannelKind(EquipmentKind)) return family + installation + L"/ChannelPlan/" + EquipmentKind;
    return family + installation + L"/" + EquipmentKind;
}

// Handles the selected items in order and stops at the first failure or abort, leaving the later
// ones unrequested. An item the user declines to overwrite is skipped and does not count as a
// failure, so true can be returned with nothing received.
bool Resource_Update::Morven_EqToPc(int count) {
    g_bRun = true;
    EqTransferItem.clear();
    std::wstring lastPath;
    for (int i = 0; i < count && i < int(EqSelection.size()); ++i) {
        // g_bRun is looked at between items here; an abort during a transfer comes back as the
        // result "Abort" instead.
        if (!g_bRun) {
            WriteLog(L"User abort in receiving file from equipment : " + lastPath + L"<-->");
            return false;
        }
        // A selection entry may carry more fields after a comma: "news.dl,1200" gives "news.dl".
        // Without a comma, find returns npos and the whole entry is the name.
        const std::wstring name = EqSelection[i].substr(0, EqSelection[i].find(L','));
        EqTransferItem = name;
        // The name becomes a local file and part of the command: one clean component only.
        if (!AcceptEquipmentName(name)) return false;
        const std::wstring command = Morven_GetEQtoPC_Command(name);
        const std::wstring folder = GetMorvenTargetFolder(name);
        if (FindFileInFolder(folder, name)) {
            m_progress.SetPos(0);
            if (MessageBox(this, name + L" " + Text(552), Text(101), MB_YESNO | MB_ICONQUESTION) != IDYES) {
                SetDlgItemText(kProgressCaption, Text(39));
                continue;
            }
        }
        const bool installation = EndsWithZip(EqTransferItem);
        const std::wstring unpacked = folder + L"/" + WithoutExtension(name);
        // An earlier unpacking of the same installation has to go first, because the new DEFAULT
        // folder is renamed to exactly this path. A failed deletion is logged and the transfer
        // goes on.
        if (installation && !DeleteFolderTree(unpacked))
            WriteLog(LoggedName(unpacked) + L" DELETION FALURE...");

        const std::wstring path = folder + L"/" + name;
        lastPath = path;
        SetDlgItemText(kProgressCaption, Text(116) + L" " + name);
        std::error_code ignored;
        std::filesystem::create_directories(ax::ToPath(folder), ignored);

        // Data logger files of the active installation take their own route because child files
        // follow the main one. The continue at its end keeps them out of the single-file transfer
        // below.
        if (ContainsNoCase(EquipmentRoot, L"Active") && ax::EqualsNoCase(EquipmentKind, L"Datalogger")) {
            const ax::resource::DataLoggerReceipt receipt = Morven_AllFilesEqToPc(command, path, name);
            if (receipt.mainResult == L"Abort") {
                WriteLog(L"User abort in receiving file from equipment : " + name + L"<-->");
                return false;
            }
            if (receipt.mainResult != L"Success") return false;
            // The main file arrived but its set of children did not, so the port is closed and the
            // remaining items are given up.
            if (!receipt.complete) {
                g_SerialPort.Close();
                return false;
            }
            SetDlgItemText(kProgressCaption, Text(39));
            m_progress.SetPos(0);
            continue;
        }

        const std::wstring result = Link().EqToPcSending1(command, path, L"RESOURCE_UPDATE");
        if (result == L"Abort") {
            WriteLog(L"User abort in receiving file from equipment : " + path + L"<-->");
            return false;
        }
        if (result != L"Success") return false;
        if (installation) {
            const std::wstring target = ax::resource::ParentPath(path);
            // XP unpacks through the class's own unzipper, other systems through the shell. Both
            // routes must leave DEFAULT directly beside the archive, where the rename looks for
            // it.
            if (g_strOsName.Get() != L"WINXP") {
                if (!ShellUnzip(path, target)) {
                    WriteLog(L"Unzip Failed...");
                    return false;
                }
                WriteLog(LogText(L"Successfully unzipped...\nSourceFile :") + target +
                         L"/Active\nRename file :" + target + L"/" + name);
            } else {
                WriteLog(L"Start unzipping for XP :" + LoggedName(path));
                if (!UnzipForXP(path)) {
                    WriteLog(L"Error in  unzipped for XP :" + LoggedName(path));
                    return false;
                }
                WriteLog(L"Successfully unzipped for XP :" + LoggedName(path));
            }
            // The archive holds "DEFAULT"; it takes the installation's name before its data logger folders are
            // joined, since they are looked for under that name.
            if (!ax::RenameFile(ax::ToPath(target + L"/DEFAULT"), ax::ToPath(unpacked)))
                WriteLog(L"Error in Rename Zip file");
            // Names the same folder as unpacked, this time derived from the archive path:
            // ".../home.zip" becomes ".../home/DATALOG/".
            const std::wstring datalog = WithoutExtension(path) + L"/DATALOG/";
            WriteLog(L"strPath :" + LoggedName(datalog));
            ax::resource::MergeDataLogFolders(datalog);
        }
        SetDlgItemText(kProgressCaption, Text(39));
    }
    return true;
}

// Supplies the two transfer steps and leaves their sequence to ReceiveDataLoggerFile. The main
// file uses the command built by the caller; a child uses the command passed to its callback,
// whose parameter hides the outer one of the same name. The last argument of the link call tells a
// child from the main file.
ax::resource::DataLoggerReceipt Resource_Update::Morven_AllFilesEqToPc(const std::wstring& command,
                                                                       const std::wstring& path,
                                                                       const std::wstring& itemName) {
    auto receiveMain = [&](const std::wstring& target) {
        return Link().Morven_DLEqToPcSending(command, target, false);
    };
    auto receiveChild = [&](const std::wstring& command, const std::wstring& target, int number, int count) {
        // The first child switches the bar to counting files: with three children the range is 0
        // to 3 and the positions are 1, 2 and 3.
        if (number == 1) {
            m_progress.SetPos(0);
            m_progress.SetRange(0, count);
        }
        // Two ints of at most 11 characters plus the fixed text make 28, so 48 leaves room for the
        // terminator.
        wchar_t counter[48];
        swprintf(counter, std::size(counter), L"(%d of %d)", number, count);
        SetDlgItemText(kProgressCaption, Text(116) + L" " + itemName + counter);
        m_progress.SetPos(number);
        return Link().Morven_DLEqToPcSending(command, target, true);
    };
    return ax::resource::ReceiveDataLoggerFile(path, itemName, Pc.Resource.rootPath, receiveMain,
                                               receiveChild);
}

bool Resource_Update::UnzipForXP(const std::wstring& archive) {
    m_unzipper.OpenFresh(archive);
    if (!m_unzipper.UnzipToBaseFolder()) return false;
    m_unzipper.Close();
    return true;
}

// The leading :: selects the free function; without it the method would call itself without end.
bool Resource_Update::ShellUnzip(const std::wstring& archive, const std::wstring& destination) {
    return ::ShellUnzip(archive, destination);
}

bool Resource_Update::DeleteFolderTree(const std::wstring& folder) {
    return CUnzipper::DeleteFolder(folder);
}
