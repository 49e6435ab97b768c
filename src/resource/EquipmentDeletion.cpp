// "Delete from Equipment": after the user's yes, every selected item of the EQUIPMENT list is deleted on the
// equipment in row order, stopping at the first failure; each deleted item's own row leaves the list.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "platform/Text.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;

namespace {

// An entry holds fields separated by commas, the name first and the list row last: "LOG1,12,7"
// gives "LOG1" here and 7 from `RowOf`. An entry without a comma is all name.
std::wstring NamePart(const std::wstring& entry) {
    return entry.substr(0, entry.find(L','));
}

int RowOf(const std::wstring& entry) {
    const size_t comma = entry.rfind(L',');
    return comma == std::wstring::npos ? -1 : ax::LeadingInt(entry.substr(comma + 1));
}

} // namespace

// The question is asked only when the selection could be collected. After success the list is
// already right, since each row went with its item; after a failure it is reset, because the run
// may have stopped between a deletion and the removal of its row. The selection is emptied on
// every path, a "no" included.
void Resource_Update::EqFileDeletion() {
    WriteLog(L"EqFileDeletion() started...");
    if (CollectEqSelection() && MessageBox(this, Text(111), Text(74), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        if (DeleteEquipmentFiles()) {
            MessageBox(this, Text(176), Text(100), MB_OK | MB_ICONINFORMATION);
        } else {
            MessageBox(this, g_pXmlGlobalObj->Equipment().E_Name + L" " + Text(62), Text(99), MB_OK | MB_ICONERROR);
            ResetEquipmentList();
        }
        SetDlgItemText(kProgressCaption, Text(39));
        m_progress.SetPos(0);
    }
    EqSelection.clear();
}

bool Resource_Update::DeleteEquipmentFiles() {
    CmdType();
    const bool morven = ax::EqualsNoCase(g_pXmlGlobalObj->Equipment().E_FileFormat, L"XML");
    m_progress.SetRange(0, int(EqSelection.size()));
    // Has to start at 0 for each run, as the row arithmetic at the end of the loop counts only the
    // rows removed in this one.
    EqRowsRemoved = 0;
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    for (size_t i = 0; i < EqSelection.size(); ++i) {
        // Looked at before each item, so clearing the flag stops the run between two items, not
        // within one. The caller handles this like any other failure; items deleted so far stay
        // deleted.
        if (!TransferRunning) return false;
        m_progress.SetPos(int(i) + 1);
        const std::wstring name = NamePart(EqSelection[i]);
        if (!AcceptEquipmentName(name)) return false; // it would go into the delete command
        bool deleted;
        if (!morven) {
            const std::wstring command = Taliska_GetDeleteCommand(name);
            if (ax::EqualsNoCase(command, L"Error")) return false;
            deleted = Taliska_EqDelete(command, name);
            if (deleted && ax::EqualsNoCase(EquipmentKind, L"Video") && g_pXmlGlobalObj->Equipment().E_FamilyID == L"60") {
                // The video's index file goes with it; its row is the video's.
                const std::wstring index = name + L"I";
                // For "CLIP" the second command names "CLIPI". If it fails, the video itself is
                // already gone but its row has not been removed here; the caller's reset of the
                // list covers that.
                if (!Taliska_EqDelete(L"*FD13" + index, index)) return false;
            }
        } else {
            SetDlgItemText(kProgressCaption, Text(117) + L" " + name + L" " + Text(105));
            // The archive test comes first, so a ".zip" item is removed as an archive even when
            // the root holds "Active".
            const std::wstring mode = ax::resource::ContainsNoCase(name, L".zip")             ? L"Zipfile"
                                      : EquipmentRoot.find(L"Active") != std::wstring::npos ? L"Active"
                                                                                             : L"Default";
            deleted = Morven_EqDelete(mode, name);
        }
        if (!deleted) return false;
        // The row of the item just deleted, counted in the list as it now stands.
        list.DeleteItem(RowOf(EqSelection[i]) - EqRowsRemoved++);
    }
    m_progress.SetPos(0);
    return true;
}

// Splits an attribute in parentheses off the name, because the command carries the name alone:
// "NEWS(R)" gives the name "NEWS" and the attribute "R", which selects the read-only code for the
// kinds "Sat" and "Ter". "Error" is the failure word; it cannot be mistaken for a command, as
// those begin with "*FD".
std::wstring Resource_Update::Taliska_GetDeleteCommand(const std::wstring& item) {
    const size_t open = item.find(L'(');
    const std::wstring name = item.substr(0, open);
    std::wstring attribute = open == std::wstring::npos ? L"" : item.substr(open + 1);
    std::erase(attribute, L')');
    const bool readOnly = (EquipmentKind == L"Sat" || EquipmentKind == L"Ter") && attribute == L"R";
    const std::wstring code = Taliska_FileCode(EquipmentKind, readOnly);
    if (ax::EqualsNoCase(code, L"Error")) return L"Error";
    SetDlgItemText(kProgressCaption, Text(117) + L" " + name + L" " + Text(105));
    return L"*FD" + code + name;
}

// Sends the command up to three times over the same link: once at once, then twice more, each
// after a one-second wait. Anything but exactly "ACK" counts as a failure. The waits block the
// calling thread, so a deletion that fails takes at least two seconds.
bool Resource_Update::Taliska_EqDelete(const std::wstring& command, const std::wstring& name) {
    ResourceLink link;
    if (link.SendCommandHandshake2(command) == L"ACK") {
        WriteLog(EquipmentKind + L" resource files deleted successfully  :" + LoggedName(name));
        return true;
    }
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SetDlgItemText(kProgressCaption, Text(107) + L" " + Text(117) + L"( " + std::to_wstring(attempt) + L" )");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (link.SendCommandHandshake2(command) == L"ACK") return true;
    }
    return false;
}

// The mode only decides how the command is worded; sending and checking are the same for all
// three. A mode outside these three returns false before anything is sent.
bool Resource_Update::Morven_EqDelete(const std::wstring& mode, const std::wstring& name) {
    WriteLog(L"Morven_EqDelete(" + mode + L"," + LoggedName(name) + L") started...");
    std::wstring command;
    if (mode == L"Zipfile") {
        command = L"*INSTALLATION NAME=" + name + L" REMOVE";
    } else if (mode == L"Active") {
        // "Sat" and "Ter" get their tag from the channel mapping; the other kinds use the root
        // path of the current resource.
        const std::wstring tag = EquipmentKind == L"Sat" || EquipmentKind == L"Ter"
                                     ? ax::resource::MapChannelTag(L"GetTag", EquipmentKind)
                                     : Pc.Resource.rootPath;
        command = L"*INSTALLATION CURRENT REMOVE " + tag + L"=" + name;
    } else if (mode == L"Default") {
        command = L"*RM " + Morven_KindPath(EquipmentKind, name);
    } else {
        return false;
    }
    command = ax::Trim(command);
    std::wstring reply;
    if (ResourceLink::UsesEthernet())
        reply = CEquipmentCommands_Telnet().SendCommandHandshake(command);
    else
        reply = ResourceLink().SendCommandHandshake(command);
    // The reply is judged together with the trimmed command that was actually sent. A refusal is
    // reported here, before the caller learns of it, so the reason is shown ahead of the general
    // failure message.
    if (CheckCommandReply(ax::Trim(reply), command)) return true;
    ReportEquipmentFailure();
    return false;
}
