// What the EQUIPMENT list shows below the family's kinds: the channel plan folders and the files of a kind,
// asked with the classic family's file list queries; the family's access command and the reply check the
// equipment operations share.
#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "platform/FileNames.h"
#include "platform/Text.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <cwchar>

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::ContainsNoCase;

namespace {

// Fills the equipment list one folder level at a time and holds the link helpers that receiving
// and sending also call. EqListing reads the selected row, sends the access command through
// CmdType and picks a branch; EquipmentRoot remembers the folder shown, so that ".." can go back
// up. For a classic unit Taliska_EqListKind leads to Taliska_ListKindFiles, which first asks for
// the counts and then has Taliska_ListFileCode fetch one name per query. TransferRunning is tested
// between those queries, and clearing it ends the listing.
constexpr int kAttempts = 3;

std::wstring TwoHexLower(int n) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02x", n & 0xFF);
    return text;
}

} // namespace

// Reopens the link and sends the access command that the record's CommandType selects. The result
// is true in every case, so callers learn about a closed port or a refused command only from their
// own queries.
bool Resource_Update::CmdType() {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    // Without a command the link is still (re)opened for the operation that follows.
    std::optional<std::wstring> command;
    if (record.CommandType >= 0 && record.CommandType <= 2)
        command = ConfiguredAccessCommand(record.CommandType);
    else
        WriteLog(L"Error in CmdType");
    // The shared flag holds 99 while the port is opened and the command sent, and 0 afterwards.
    // PcToEquipmentTransfer takes its dialog's answer from the same flag, so the two uses must not
    // overlap.
    CArdelux40DlgShared::CommonFlag = 99;
    if (ResourceLink::UsesEthernet()) {
        CEquipmentCommands_Telnet telnet;
        telnet.ClosePort();
        if (telnet.OpenEquipmentPort() && command) telnet.SendAckCommand(*command);
    } else {
        ResourceLink link;
        link.ClosePort();
        link.OpenEquipmentPort();
        if (command && ax::EqualsNoCase(record.E_FileFormat, L"XML"))
            link.SendCommandHandshake(*command);
        else if (command)
            link.SendCommandHandshake2(*command);
    }
    CArdelux40DlgShared::CommonFlag = 0;
    return true;
}

// Compares the reply with whole words, case included, and logs the matching line with the command.
// The last row makes an empty reply a failure as well. Any other text passes, even "Error" or
// "Abort", so callers that can get those must test for them themselves.
bool Resource_Update::CheckCommandReply(const std::wstring& reply, const std::wstring& command) {
    static const std::pair<const wchar_t*, const wchar_t*> kFailures[] = {
        {L"ErrXON", L"XON not received for the command : "},  {L"ErrXOFF", L"XOFF not received for the command : "},
        {L"ErrACK", L"NAK received for the command : "},      {L"ErrNAK", L"NAK  for the command : "},
        {L"ErrPort", L"Serial port error :"},                 {L"", L"Receive NULL values :"}};
    for (auto [word, line] : kFailures)
        if (reply == word) {
            WriteLog(line + command);
            return false;
        }
    return true;
}

void Resource_Update::ReportEquipmentFailure() {
    SetDlgItemText(kProgressCaption, Text(59) + L" " + Text(18));
    MessageBox(this, g_pXmlGlobalObj->Equipment().E_Name + L" " + Text(66), Text(99), MB_OK | MB_ICONERROR);
    SetDlgItemText(kProgressCaption, Text(39));
    ResetEquipmentList();
}

// Turns a kind into the two characters that stand behind *?FI, *?FL and *?CV in the commands. Only
// the channel plans look at readOnly: Sat gives 04 or 05, Ter 01 or 02. "Error" means no code, and
// a box has already told the user why.
std::wstring Resource_Update::Taliska_FileCode(const std::wstring& kind, bool readOnly) {
    struct Row {
        const wchar_t* kind;
        bool exact;
        const wchar_t* code;
        double version; // the least version of a family "20" unit; 0 for none
    };
    static constexpr Row kRows[] = {
        {L"Image", false, L"06", 0},    {L"Bitmap", true, L"07", 0},      {L"Sound", true, L"08", 0},
        {L"Datalogger", false, L"0A", 0}, {L"DiseqC", true, L"0E", 0},    {L"Fonts", true, L"10", 0},
        {L"Skins", false, L"11", 0},    {L"Video", false, L"12", 0},      {L"Spectrum", false, L"14", 1.2},
        {L"Constellation", false, L"15", 1.2}, {L"Carrier", false, L"16", 1.2}, {L"Generic", false, L"17", 1.22},
        {L"Printscreen", false, L"18", 1.22},  {L"Language", false, L"19", 0}};
    if (ax::EqualsNoCase(kind, L"Ter")) return readOnly ? L"01" : L"02";
    if (ax::EqualsNoCase(kind, L"Sat")) return readOnly ? L"04" : L"05";
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    for (const Row& row : kRows) {
        if (row.exact ? kind != row.kind : !ax::EqualsNoCase(kind, row.kind)) continue;
        // The version is read as a decimal number, and only for family 20: a unit at 1.2 gets
        // codes 14 to 16 but is refused 17 and 18, which need 1.22. Text that does not start with
        // a number counts as 0 and is refused too.
        if (row.version > 0 && record.E_FamilyID == L"20" && std::wcstod(record.E_Version.c_str(), nullptr) < row.version) {
            WriteLog(L"Equipment version is  not supported for sending the file from PC to Equipment");
            MessageBox(this, Text(187), Text(99), MB_OK | MB_ICONERROR);
            return L"Error";
        }
        return row.code;
    }
    WriteLog(L"Wrong folder in the list : " + kind + L"<--->");
    MessageBox(this, Text(366), Text(99), MB_OK | MB_ICONERROR);
    return L"Error";
}

// Treats the selected row as a command: a folder opens, ".." goes up, a zip of an XML unit is
// received. The order of the branches matters: inside an XML unit's active installation a row
// named Sat has to reach Morven_EqListInActive before the test for the channel plan folders sees
// it.
void Resource_Update::EqListing() {
    // Receiving takes its file code and target folder from EquipmentKind, so the old kind must not
    // outlive the step to another folder; the branches below that open a kind set it anew.
    EquipmentKind.clear();
    const std::wstring item = SelectionMark(kEquipmentList);
    m_longNameSeen = false;
    WriteLog(L"******Start EqListing******* EqListValue = " + item);
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    const bool morven = ax::EqualsNoCase(record.E_FileFormat, L"XML");
    if (morven && ContainsNoCase(item, L"NoZip")) {
        MessageBox(this, Text(599), Text(99), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Before a detection there is no family to send the access command to.
    if (!record.E_FamilyID.empty()) CmdType();
    // The zip is received before the list is emptied, because SendEqToPc collects the selected
    // rows and DeleteAllItems would take them away.
    if (morven && ContainsNoCase(item, L".zip")) {
        SendEqToPc();
        return;
    }
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    list.DeleteAllItems();
    const bool inActive = morven && ContainsNoCase(EquipmentRoot, L"Active");
    if (ax::EqualsNoCase(item, L"Equipment")) {
        if (record.E_FamilyID.empty()) {
            if (!Eq_CheckEquipment()) return;
        } else if (morven) {
            Morven_ListAllResource();
        } else if (record.E_FamilyID == L"10" || record.E_FamilyID == L"20" || record.E_FamilyID == L"60") {
            ListEquipmentKinds();
        } else {
            WriteLog(L"Wrong Family Id found : " + record.E_FamilyID);
            MessageBox(this, Text(95), Text(101), MB_OK | MB_ICONINFORMATION);
        }
    } else if (item == L"..") {
        if (inActive)
            Morven_EqListingUp();
        else
            EqListingUp();
    } else if (morven && ContainsNoCase(item, L"Active")) {
        Morven_EqListActive(L"ShowResource");
        EquipmentRoot = item;
        SetDlgItemText(kEquipmentFolder, item);
    } else if (inActive) {
        Morven_EqListInActive(item);
    } else if (ax::EqualsNoCase(item, L"ChannelPlan")) {
        EquipmentRoot = L"ChannelPlan";
        for (const wchar_t* row : {L"..", L"Sat", L"Ter"})
            list.InsertItem(list.GetItemCount(), row, ax::resource::kFolderImage);
        SetDlgItemText(kEquipmentFolder, L"ChannelPlan");
    } else if (ax::EqualsNoCase(item, L"Sat") || ax::EqualsNoCase(item, L"Ter")) {
        // The window shows the full path, but EquipmentRoot gets the bare row name: EqListingUp
        // needs Sat or Ter there to know that one level up is ChannelPlan and not the list of
        // kinds.
        EquipmentKind = item;
        EquipmentRoot = item;
        SetDlgItemText(kEquipmentFolder, ax::EqualsNoCase(item, L"Sat") ? L"ChannelPlan/Sat" : L"ChannelPlan/Ter");
        if (morven) {
            Pc.AssignValues(L"ChannelPlan");
            Morven_EqListDirectory();
        } else {
            Taliska_EqListKind(item);
        }
    } else if (morven) {
        EquipmentKind = item;
        EquipmentRoot = item;
        SetDlgItemText(kEquipmentFolder, item);
        Pc.AssignValues(item);
        Morven_EqListDirectory();
    } else if (Pc.IsKindOfFamily(record.E_FamilyName, item)) {
        EquipmentRoot = item;
        SetDlgItemText(kEquipmentFolder, item);
        Taliska_EqListKind(item);
        EquipmentKind = item;
    } else {
        return;
    }
    SetColumnWidth(kEquipmentList);
    m_longNameSeen = false;
}

void Resource_Update::EqListingUp() {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    if (EquipmentRoot == L"Equipment" || EquipmentRoot.empty()) {
        list.InsertItem(0, L"Equipment", ax::resource::kRootImage);
        SetDlgItemText(kEquipmentFolder, L"");
        EquipmentRoot.clear();
    } else if (EquipmentRoot == L"Ter" || EquipmentRoot == L"Sat") {
        SetDlgItemText(kEquipmentFolder, L"ChannelPlan");
        EquipmentRoot = L"ChannelPlan";
        for (const wchar_t* row : {L"..", L"Ter", L"Sat"})
            list.InsertItem(list.GetItemCount(), row, ax::resource::kFolderImage);
    } else {
        // ChannelPlan leaves the root empty and another kind leaves "Equipment"; the first branch
        // treats both values alike as the top level.
        EquipmentRoot = EquipmentRoot == L"ChannelPlan" ? L"" : L"Equipment";
        SetDlgItemText(kEquipmentFolder, L"");
        if (ax::EqualsNoCase(g_pXmlGlobalObj->Equipment().E_FileFormat, L"XML"))
            Morven_ListAllResource();
        else
            ListEquipmentKinds();
    }
}

void Resource_Update::Taliska_EqListKind(const std::wstring& kind) {
    Item<ListCtrl>(kEquipmentList).InsertItem(0, L"..", ax::resource::kFolderImage);
    SetDlgItemText(kStatusLine, Text(167));
    if (!Taliska_ListKindFiles(kind)) ResetEquipmentList();
    SetDlgItemText(kStatusLine, L"");
    SetDlgItemText(kProgressCaption, Text(39));
}

// Runs through the codes twice: the first pass adds up the counts to give the progress bar its
// range, the second lists the names. Two read-only and three read-write plans give a range of 0 to
// 5. False covers a unit that is not reached, a refused kind, a listing that kept failing and a
// stop by TransferRunning; all but the last have shown a box.
bool Resource_Update::Taliska_ListKindFiles(const std::wstring& kind) {
    GetDlgItem(kExit).EnableWindow(false);
    const std::wstring notReached = g_pXmlGlobalObj->Equipment().E_Name + L" " + Text(66);
    if (!EnsureEquipmentDetected()) {
        MessageBox(this, notReached, Text(99), MB_OK | MB_ICONERROR);
        return false;
    }
    ResourceLink link;
    if (link.WaitForXon2(0) != L"XON") {
        MessageBox(this, Text(1), Text(99), MB_OK | MB_ICONERROR);
        return false;
    }
    // With true a channel plan yields its read-only code, 01 or 04, which below stands for both
    // codes of the plan.
    const std::wstring code = Taliska_FileCode(kind, true);
    if (code == L"Error") return false;
    g_bReplyEndedCrXon2 = false;
    std::vector<std::wstring> queries;
    if (code == L"01")
        queries = {L"*?FI01", L"*?FI02"};
    else if (code == L"04")
        queries = {L"*?FI04", L"*?FI05"};
    else
        queries = {L"*?FI" + code};
    int total = 0;
    for (const std::wstring& query : queries) {
        const std::wstring answer = ax::Trim(link.QueryListReply2(query));
        if (ContainsNoCase(answer, L"Err")) {
            MessageBox(this, notReached, Text(99), MB_OK | MB_ICONERROR);
            return false;
        }
        total += ax::resource::ListedCount(answer);
    }
    m_progress.SetRange(0, total);
    EqItemCount = 0;
    TransferRunning = true;
    SetDlgItemText(kStatusLine, L"");
    GetDlgItem(kExit).EnableWindow(true);
    for (const std::wstring& query : queries) {
        // A code whose every attempt fails is reported, and the listing ends there.
        for (int attempt = 1;; ++attempt) {
            if (Taliska_ListFileCode(query)) break;
            // A cleared flag means that the listing was stopped, not that the unit failed, so
            // there is no further try and no box.
            if (!TransferRunning) return false;
            if (attempt == kAttempts) {
                ReportEquipmentFailure();
                return false;
            }
            SetDlgItemText(kProgressCaption,
                           Text(107) + L" " + Text(59) + L"(" + std::to_wstring(attempt) + L")");
        }
    }
    return true;
}

// Asks for the count again and then for one file per query, with the index added as two hex
// digits: index 10 of the Image code is *?FI060a. False makes the caller try the code again or,
// with TransferRunning cleared, end the listing. A name that is not accepted is left out without
// failing the rest.
bool Resource_Update::Taliska_ListFileCode(const std::wstring& query) {
    ResourceLink link;
    const std::wstring count = ax::Trim(link.QueryListReply2(query));
    if (!CheckCommandReply(count, query)) return false;
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    const std::wstring familyId = g_pXmlGlobalObj->Equipment().E_FamilyID;
    for (int n = 0, files = ax::resource::ListedCount(count); n < files; ++n) {
        if (!TransferRunning) return false;
        m_progress.SetPos(++EqItemCount);
        SetDlgItemText(kProgressCaption, Text(121) + L" " + std::to_wstring(EqItemCount));
        const std::wstring answer = ax::Trim(link.QueryListReply2(query + TwoHexLower(n)));
        if (ContainsNoCase(answer, L"Err")) return false;
        const auto [code, name] = ax::resource::ReadListedFile(answer);
        // Names from the equipment become local names later: one clean component only.
        if (!AcceptEquipmentName(name)) continue;
        if (code == 12 && ax::EqualsNoCase(familyId, L"60")) {
            // A video of family 60 is listed only when its index file is found. "Error", a failed
            // count query, fails the whole code so that it is tried again; an empty result or
            // "Err" just leaves this video out.
            const std::wstring index = Taliska_FindIndexFile(name);
            if (ax::EqualsNoCase(index, L"Error")) return false;
            if (index != L"Success") continue;
        }
        // The suffix carries the plan's access in the row's text; ReceiveFromEquipment cuts it off
        // at the bracket and uses it to choose the code.
        const wchar_t* suffix = code == 1 || code == 4 ? L"(R)" : code == 2 || code == 5 ? L"(RW)" : L"";
        list.InsertItem(list.GetItemCount(), name + suffix, ax::resource::kFileImage);
        NoteLongName(name + suffix);
    }
    return true;
}

std::wstring Resource_Update::Taliska_FindIndexFile(const std::wstring& name) {
    std::wstring target = name + L"I";
    for (wchar_t& c : target)
        c = std::towupper(c);
    ResourceLink link;
    const std::wstring count = ax::Trim(link.QueryListReply2(L"*?FI13"));
    if (!CheckCommandReply(count, L"*?FI13")) return L"Error";
    for (int n = 0, files = ax::resource::ListedCount(count); n < files; ++n) {
        if (!TransferRunning) return L"";
        ++EqItemCount;
        const std::wstring answer = ax::Trim(link.QueryListReply2(L"*?FI13" + TwoHexLower(n)));
        if (ContainsNoCase(answer, L"Err")) return L"Err";
        if (ax::EqualsNoCase(ax::resource::ReadListedFile(answer).name, target)) return L"Success";
    }
    return L"";
}
