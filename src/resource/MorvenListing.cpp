// The EQUIPMENT list of a Morven unit: its installations (the active one, zipped ones, others) and the kinds
// of its resource description at the top; inside the active installation its channel plans and kinds with
// their files; outside it the files of a kind's folder. Each level is asked with the "*?INSTALLATION" and
// "*?DIR" list queries, over Ethernet or the serial port.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "platform/Text.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceWindow.h"

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::ContainsNoCase;
using ax::resource::kFileImage;
using ax::resource::kFolderImage;
using ax::resource::kRootImage;
using ax::resource::kZipImage;
using ax::resource::Without;

namespace {

// The case must match exactly, as in the "Ter" and "Sat" rows that this code inserts.
bool IsChannelKind(const std::wstring& kind) {
    return kind == L"Sat" || kind == L"Ter";
}

// The level above a place inside an installation ("MAIN(Active)\ChannelPlan" -> "MAIN(Active)").
std::wstring RootParent(const std::wstring& root) {
    // Cuts only the last level; a root without a backslash gives the empty root, which stands for
    // the top.
    const size_t separator = root.rfind(L'\\');
    return separator == std::wstring::npos ? L"" : root.substr(0, separator);
}

} // namespace

// The link is chosen anew for each query, and the reply is trimmed before any caller checks or
// parses it.
std::wstring Resource_Update::Morven_ListQuery(const std::wstring& command) {
    const std::wstring answer = ResourceLink::UsesEthernet() ? CEquipmentCommands_Telnet().QueryListReply(command)
                                                              : ResourceLink().QueryListReply(command);
    return ax::Trim(answer);
}

// On false the failure has already been reported, so callers just return; `answer` then holds the
// rejected reply.
bool Resource_Update::Morven_ListAnswer(const std::wstring& command, std::wstring& answer) {
    answer = Morven_ListQuery(command);
    if (CheckCommandReply(answer, command)) return true;
    ReportEquipmentFailure();
    return false;
}

// Must come before a count is used for the progress range and the loop, since each entry costs one
// query.
bool Resource_Update::Morven_CredibleCount(int count, const std::wstring& command) {
    if (ax::resource::CredibleEntryCount(count)) return true;
    WriteLog(L"Entry count out of range for the command :" + command);
    ReportEquipmentFailure();
    return false;
}

// Lists the installations, then the complete kinds of the resource description. Rows are only
// added here, so the list has to be empty beforehand. The current installation is asked first
// because its name decides which row is marked active.
void Resource_Update::Morven_ListAllResource() {
    WriteLog(L"------Morven_ListAllResource()------");
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    std::wstring answer;
    if (!Morven_ListAnswer(L"*?INSTALLATION CURRENT", answer)) return;
    // Taken out now because the next query overwrites `answer`.
    const std::wstring active = ax::resource::ActiveInstallation(answer);
    WriteLog(L"Active Installation Name :" + LoggedName(active));
    if (!Morven_ListAnswer(L"*?INSTALLATION", answer)) return;
    const std::wstring installations = ax::resource::InstallationValue(answer);
    const int count = ax::LeadingInt(installations);
    if (!Morven_CredibleCount(count, L"*?INSTALLATION")) return;
    m_progress.SetRange(0, count);
    WriteLog(L"Start Reading Active and Zipped Installtion name :" + LoggedName(installations));
    for (int n = 0; n < count; ++n) {
        // Looked at before each query, so a stop takes effect between two queries and the rows
        // already inserted stay.
        if (!TransferRunning) return;
        m_progress.SetPos(n + 1);
        // Installations are numbered from 0, while the progress bar shows the number done: with 3
        // of them the queries go from 0 to 2 and the bar from 1 to 3.
        if (!Morven_ListAnswer(L"*?INSTALLATION NUMBER=" + std::to_wstring(n), answer)) return;
        const ax::resource::InstallationRow row = ax::resource::ListedInstallation(answer, active);
        if (AcceptEquipmentName(row.text))
            list.InsertItem(list.GetItemCount(), row.text, row.zipped ? kZipImage : kFolderImage);
    }
    for (const ax::resource::MorvenResource& entry : ax::resource::MorvenResources())
        if (entry.Complete()) list.InsertItem(list.GetItemCount(), entry.name, kFolderImage);
    // Inserted last at position 0, which puts it above all the rows already there.
    list.InsertItem(0, L"..", kFolderImage);
}

// "ShowResource" lists the kinds found in the answer; any other mode lists the files of the
// current kind. For files, EquipmentKind and Pc.Resource must already be set, since both the count
// and the query key come from them.
void Resource_Update::Morven_EqListActive(const std::wstring& mode) {
    WriteLog(L"Morven_EqListActive(" + mode + L") started...");
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    std::wstring answer;
    if (!Morven_ListAnswer(L"*?INSTALLATION CURRENT", answer)) return;
    if (mode == L"ShowResource") {
        ParseInstallationReply(answer, mode);
        return;
    }
    // The answer that names the active installation also carries the file counts: a word KEY=12
    // leads to the queries KEY=0 to KEY=11.
    const int count = ParseInstallationReply(answer, L"GetFileCount");
    if (!Morven_CredibleCount(count, L"*?INSTALLATION CURRENT")) return;
    m_progress.SetRange(0, count);
    // "Sat" and "Ter" share one resource entry, so its rootPath cannot tell them apart and their
    // own tag is used instead.
    const std::wstring key =
        IsChannelKind(EquipmentKind) ? ax::resource::MapChannelTag(L"GetTag", EquipmentKind) : Pc.Resource.rootPath;
    for (int n = 0; n < count; ++n) {
        if (!TransferRunning) return;
        m_progress.SetPos(n + 1);
        SetDlgItemText(kProgressCaption, Text(121) + L" " + std::to_wstring(n));
        if (!Morven_ListAnswer(L"*?INSTALLATION CURRENT " + key + L"=" + std::to_wstring(n), answer)) return;
        const std::wstring name = ax::resource::InstallationFileName(answer);
        if (AcceptEquipmentName(name)) list.InsertItem(list.GetItemCount(), name, kFileImage);
    }
    list.InsertItem(0, L"..", kFolderImage);
}

// With "GetFileCount" it returns the count and leaves the list alone; with any other mode it fills
// the list, and the 0 it returns is no count.
int Resource_Update::ParseInstallationReply(const std::wstring& answer, const std::wstring& mode) {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    if (mode == L"GetFileCount") {
        // The empty tag of other kinds matches nothing, because InstallationEntries drops words
        // with an empty key.
        const std::wstring tag =
            IsChannelKind(EquipmentKind) ? ax::resource::MapChannelTag(L"GetTag", EquipmentKind) : L"";
        return ax::resource::InstallationFileCount(answer, Pc.Resource.rootPath, tag);
    }
    const std::vector<ax::resource::MorvenResource> entries = ax::resource::MorvenResources();
    bool channelPlans = false;
    for (const auto& [key, value] : ax::resource::InstallationEntries(answer)) {
        // This word names the installation itself and is not a kind.
        if (key == L"NAME") continue;
        // Both keys stand for the single ChannelPlan folder, so only the first one met adds the
        // row. It goes to position 0, above the kinds, wherever its word stands in the answer.
        if (key == L"TER-CH" || key == L"SAT-CH") {
            if (!channelPlans) list.InsertItem(0, L"ChannelPlan", kFolderImage);
            channelPlans = true;
            continue;
        }
        for (const ax::resource::MorvenResource& entry : entries)
            if (entry.rootPath == key || entry.fileExtension == key) {
                list.InsertItem(list.GetItemCount(), entry.name, kFolderImage);
                // One row at most for each key, even if several entries match; a key that matches
                // none gets no row.
                break;
            }
    }
    list.InsertItem(0, L"..", kFolderImage);
    return 0;
}

// Channel plans lie in a subfolder for their band: "Sat" with "x" passes "SAT/x" on. An empty name
// gives the folder itself, which is what the directory listing asks for.
std::wstring Resource_Update::Morven_KindPath(const std::wstring& kind, const std::wstring& name) const {
    const std::wstring band = kind == L"Sat" ? L"SAT/" : kind == L"Ter" ? L"TER/" : L"";
    return ax::resource::MorvenUnitPath(Pc.Resource.rootTag, band + name);
}

// Asks first for the folder's file count, then for each name with the same query plus " NUMBER=n",
// n counting from 0. EquipmentKind and Pc.Resource must describe the kind beforehand.
void Resource_Update::Morven_EqListDirectory() {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    const std::wstring query = ax::Trim(L"*?DIR PATH=" + Morven_KindPath(EquipmentKind, L""));
    std::wstring answer;
    if (!Morven_ListAnswer(query, answer)) return;
    const std::wstring files = ax::resource::DirectoryCount(answer);
    WriteLog(L"IMG :" + files);
    const int count = ax::LeadingInt(files);
    if (!Morven_CredibleCount(count, query)) return;
    m_progress.SetRange(0, count);
    for (int n = 0; n < count; ++n) {
        if (!TransferRunning) return;
        m_progress.SetPos(n + 1);
        SetDlgItemText(kProgressCaption, Text(121) + L" " + std::to_wstring(n));
        if (!Morven_ListAnswer(query + L" NUMBER=" + std::to_wstring(n), answer)) return;
        const std::wstring name = ax::resource::DirectoryFileName(answer);
        // A name that is not accepted is left out, and the loop goes on with the next number.
        if (AcceptEquipmentName(name)) list.InsertItem(list.GetItemCount(), name, kFileImage);
    }
    list.InsertItem(0, L"..", kFolderImage);
}

// Opens a row inside the active installation: ChannelPlan shows its two bands without a query,
// while any other item becomes the current kind and has its files listed. EquipmentRoot grows by
// one backslash level, which RootParent later takes off.
void Resource_Update::Morven_EqListInActive(const std::wstring& item) {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    if (ax::EqualsNoCase(item, L"ChannelPlan")) {
        EquipmentRoot += L"\\ChannelPlan";
        // Each row goes in at position 0, so they end up in reverse: "..", "Sat", "Ter".
        for (const wchar_t* row : {L"Ter", L"Sat", L".."})
            list.InsertItem(0, row, kFolderImage);
        SetDlgItemText(kEquipmentFolder, EquipmentRoot);
        return;
    }
    // This and the resource values must be set before Morven_EqListActive, which derives its key
    // from them.
    EquipmentKind = item;
    Pc.AssignValues(item); // "Sat" and "Ter" take the channel plans' entry
    if (ax::EqualsNoCase(item, L"Sat") || ax::EqualsNoCase(item, L"Ter")) {
        EquipmentRoot += L"\\" + item;
        SetDlgItemText(kEquipmentFolder, EquipmentRoot);
        Morven_EqListActive(L"ShowResourceFile");
        return;
    }
    Morven_EqListActive(L"ShowResourceFile");
    EquipmentRoot += L"\\" + item;
    SetDlgItemText(kEquipmentFolder, EquipmentRoot);
}

// Fills the list for the level above the current one, judging the place by the text of
// EquipmentRoot alone; an empty root leads to the single "Equipment" row.
void Resource_Update::Morven_EqListingUp() {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    // The last 7 characters of "MAIN(Active)" are "Active)", which leaves "Active" without the
    // bracket. The minimum keeps the cut in range for roots that are shorter or empty.
    const std::wstring last = Without(EquipmentRoot.substr(EquipmentRoot.size() - std::min<size_t>(7, EquipmentRoot.size())), L")");
    if (EquipmentRoot.empty()) {
        list.InsertItem(0, L"Equipment", kRootImage);
        SetDlgItemText(kEquipmentFolder, L"");
    } else if (last == L"Active") {
        // An installation's own level lies directly below the top, so the root is emptied and
        // everything is asked again.
        EquipmentRoot.clear();
        SetDlgItemText(kEquipmentFolder, L"");
        Morven_ListAllResource();
    } else if (ContainsNoCase(EquipmentRoot, L"Ter") || ContainsNoCase(EquipmentRoot, L"Sat")) {
        // "MAIN(Active)\ChannelPlan\Sat" goes back to "MAIN(Active)\ChannelPlan", whose rows are
        // fixed and need no query.
        EquipmentRoot = RootParent(EquipmentRoot);
        SetDlgItemText(kEquipmentFolder, EquipmentRoot);
        for (const wchar_t* row : {L"..", L"Ter", L"Sat"})
            list.InsertItem(list.GetItemCount(), row, kFolderImage);
    } else {
        // From "MAIN(Active)\ChannelPlan" this leaves "MAIN(Active)", whose kinds are read again
        // from the unit.
        EquipmentRoot = RootParent(EquipmentRoot);
        Morven_EqListActive(L"ShowResource");
        SetDlgItemText(kEquipmentFolder, EquipmentRoot);
    }
}
