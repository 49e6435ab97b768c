/*
 * Drives a window of three lists, for the FTP server, the local store and the connected equipment,
 * and moves resource files between them. Buttons, double clicks and the Delete key arrive as
 * handlers on the window's thread. Browsing the server and the PC store is done there and then,
 * while transfers, equipment listing and equipment deletion go by name through StartWorker to
 * WorkerRoutine. The two sides share TransferRunning and StopRequested, which the loops test
 * between steps, so a stop takes effect at the next test. The PC list mirrors the Pc browser
 * object and is redrawn by ShowPcItems after that object changes. Server browsing needs the FTP
 * store that opening the root item "Server" creates.
 */
#include "resource/ResourceWindow.h"

#include "app/Ardelux40Dlg.h"
#include "app/DesktopOpener.h"
#include "app/DetectionServices.h"
#include "app/EquipmentIdentification.h"
#include "app/FamilyCatalogue.h"
#include "app/FolderTree.h"
#include "app/PageRegistry.h"
#include "app/WindowPosition.h"
#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/LinkLog.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/ResourceDialogs.h"
#include "server/Servlets.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Cursor.h"

#include <algorithm>
#include <climits>
#include <filesystem>

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::FtpDownload;
using ax::resource::FtpEntry;
using ax::resource::FtpError;
using ax::resource::kFileImage;
using ax::resource::kFolderImage;
using ax::resource::kRootImage;

namespace fs = std::filesystem;

namespace {

// The single column of a list is 130 wide, or 205 once a listed name has more than kLongName
// characters.
constexpr int kNarrowColumn = 130, kWideColumn = 205;
constexpr size_t kLongName = 17;
// Position i here goes with m_buttons[i] in OnInitDialog, so that array needs a place for each id.
constexpr int kButtonIds[] = {kServerToPc, kPcToEquipment, kDeleteFromPc, kEquipmentToPc,
                              kDeleteFromEquipment, kExit, kOpenBrowse, kOptions};
constexpr int kListIds[] = {kServerList, kPcList, kEquipmentList};
// The longest time the destructor gives a running worker to end.
constexpr std::chrono::seconds kWorkerBound{10};
constexpr int kFolderNotOpened = 610; // language text: the folder could not be opened, open it yourself
// Images 0 to 6 of the three lists: root item, folder, file, data logger, parent, locked file, zip file.
const std::vector<int> kListBitmaps = {163, 169, 167, 241, 242, 332, 417};

// The slot of a list in m_selectionMark. Code elsewhere uses slot 0 for the server list and slot 1
// for the PC list directly, so the numbering must stay.
int ListIndex(int listId) {
    return listId == kServerList ? 0 : listId == kPcList ? 1 : 2;
}

// Returns a copy of the record. A caller that holds it across a detection keeps the old values,
// which is why the record is read again after one.
EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

// The length test comes first because the subtraction would wrap for a text shorter than the
// ending. "plan.ZIP" ends with ".zip": 8 - 4 = 4, and the text from position 4 is ".ZIP".
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && ax::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The text after the last "/", and the first component of a "/a/b" path ("" when it has one component).
std::wstring LastComponent(const std::wstring& path) {
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back.
    // "/A/B" gives "B", and a path that ends in "/" gives "".
    return path.substr(path.rfind(L'/') + 1);
}
// The search starts at 1 to pass over the leading "/". For "/AB/C" the second "/" is at 3 and
// substr(1, 2) gives "AB"; "/AB" has no second one and gives "".
std::wstring FirstOfTwoOrMore(const std::wstring& path) {
    const size_t second = path.find(L'/', 1);
    return second == std::wstring::npos ? L"" : path.substr(1, second - 1);
}

// Every component of a "/a/b" server path is one clean name.
bool IsCleanServerPath(const std::wstring& path) {
    // Position 1 lies behind the leading "/". Since the loop also runs for start equal to the
    // size, a path ending in "/" has its empty last component checked too. An empty path has no
    // component to check and passes.
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find(L'/', start);
        if (end == std::wstring::npos) end = path.size();
        if (!IsCleanFolderName(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

Resource_Update::Resource_Update(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, ax::app::SkinVariant::Full) {
    Pc.Reset();
}

// The flags go down before the wait, so a running operation can see them and end early. The wait
// is needed because the worker's function uses this object, whose members are gone once the
// destructor has finished.
Resource_Update::~Resource_Update() {
    TransferRunning = false;
    StopRequested = true;
    g_bSendRunning = false;
    m_worker.Wait(kWorkerBound);
    m_blinker.Stop();
}

// The page is created hidden. The plain title "Resource" stays until OnShow puts the translated
// one in its place, and ExitResourceWindow sets the plain one again.
bool Resource_Update::CreatePage(Window* parent) {
    if (!Create(kTemplate, parent)) return false;
    SetWindowText(L"Resource");
    ShowWindow(SW_HIDE);
    return true;
}

std::wstring Resource_Update::Text(int n) const {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Both parts are trimmed before the lookup, so blanks around a name make no difference.
// ServerToPcTransfer uses the answer to ask before it replaces a local file.
bool Resource_Update::FindFileInFolder(const std::wstring& folder, const std::wstring& name) {
    if (FileExistsInFolder(ax::Trim(folder), ax::Trim(name))) return true;
    WriteLog(L"File is not found");
    return false;
}

bool Resource_Update::AcceptEquipmentName(const std::wstring& name) {
    return eqlink::AcceptedUnitName(name, L"Name from the equipment refused : ");
}

void Resource_Update::PrepareResourceFolders() {
    ::CreateDataFolders(ax::resource::ResourceBaseFolder(), false);
}

// The order matters: the list controls are subclassed and m_progress is fetched before
// ResetWindow, which fills the lists and sets the bar's position. The handlers are bound before
// that first reset as well.
bool Resource_Update::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_RESOURCE", kLogo);
    SubclassDlgItem(kServerList, m_serverList);
    SubclassDlgItem(kPcList, m_pcList);
    SubclassDlgItem(kEquipmentList, m_equipmentList);
    for (size_t i = 0; i < std::size(kButtonIds); ++i)
        SubclassDlgItem(kButtonIds[i], m_buttons[i]);
    m_progress = Item<ProgressCtrl>(kProgress);
    SetLabelStyles();
    ApplyLanguageTexts();
    for (int id : kListIds) {
        ListCtrl list = Item<ListCtrl>(id);
        list.InsertColumn(0, L"", LVCFMT_LEFT, 125);
        list.SetColumnWidth(0, kNarrowColumn);
    }
    BindHandlers();
    ResetWindow();
    return true;
}

// Connects the controls with their methods. The loop's id is captured by value, since the handlers
// run long after the loop has ended.
void Resource_Update::BindHandlers() {
    HandleCommand(kServerToPc, [this] { StartWorker(L"Server2Pc"); });
    HandleCommand(kPcToEquipment, [this] { OnPcToEquipment(); });
    HandleCommand(kEquipmentToPc, [this] { OnEquipmentToPc(); });
    HandleCommand(kDeleteFromEquipment, [this] { OnDeleteFromEquipment(); });
    HandleCommand(kDeleteFromPc, [this] { DeleteFromPc(); });
    HandleCommand(kOpenBrowse, [this] { OpenBrowse(); });
    HandleCommand(kOptions, [this] { OnOptions(); });
    HandleCommand(kExit, [this] { ExitResourceWindow(); });
    for (int id : kListIds) {
        // Two notifications keep the mark current: a click stores the row it reports, and a change
        // of state stores a row that becomes selected by other means, such as the arrow keys.
        HandleNotify(id, NM_CLICK, [this, id](const Notify& n) { m_selectionMark[ListIndex(id)] = n.item; });
        HandleNotify(id, LVN_ITEMCHANGED, [this, id](const Notify& n) {
            // The notification also comes for a row that loses its selection, and such a row must
            // not become the mark.
            if (n.newState & LVIS_SELECTED) m_selectionMark[ListIndex(id)] = n.item;
        });
    }
    HandleNotify(kServerList, NM_DBLCLK, [this](const Notify& n) { OnServerDoubleClick(n.item); });
    HandleNotify(kPcList, NM_DBLCLK, [this](const Notify& n) { OnPcDoubleClick(n.item); });
    HandleNotify(kEquipmentList, NM_DBLCLK, [this](const Notify& n) { OnEquipmentDoubleClick(n.item); });
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return LRESULT(0);
    });
    BindDragHandlers();
}

void Resource_Update::SetLabelStyles() {
    struct Style {
        int id, height, weight;
        Colour colour;
    };
    const Colour heading = RGB(15, 33, 145), black = RGB(0, 0, 0);
    const Style styles[] = {
        {kServerHeading, 16, 700, heading},         {kPcHeading, 16, 700, heading},
        {kEquipmentHeading, 16, 700, heading},      {kServerDirCaption, 11, 700, black},
        {kPcDirCaption, 11, 700, black},            {kEquipmentDirCaption, 11, 700, black},
        {kServerFolder, 11, 700, black},            {kPcFolder, 11, 700, black},
        {kEquipmentFolder, 11, 700, black},         {kProgressCaption, 14, 400, RGB(22, 7, 222)},
        {kStatusLine, 14, 700, black},              {kTitle, 18, 700, RGB(0, 0, 255)},
        {kModelCaption, 14, 700, black},            {kModelName, 14, 700, heading}};
    for (const Style& s : styles) {
        Label label = Item<Label>(s.id);
        label.SetTransparent(true);
        label.SetFont(L"Arial", s.height, s.weight);
        label.SetTextColor(s.colour);
    }
}

void Resource_Update::ApplyLanguageTexts() {
    const std::pair<int, int> texts[] = {
        {kServerToPc, 56},      {kPcToEquipment, 57},   {kDeleteFromPc, 60},     {kEquipmentToPc, 58},
        {kDeleteFromEquipment, 61}, {kOpenBrowse, 426}, {kOptions, 553},         {kServerHeading, 49},
        {kPcHeading, 51},       {kEquipmentHeading, 54}, {kServerDirCaption, 153}, {kPcDirCaption, 153},
        {kEquipmentDirCaption, 153}, {kProgressCaption, 39}, {kTitle, 90}};
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
    // Exit shows text 40 while a transfer runs and 29 otherwise, the same pair that EnableControls
    // uses.
    SetDlgItemText(kExit, Text(TransferRunning ? 40 : 29));
    // Without a known model both the caption and the name are emptied. Eq_CheckEquipment calls
    // this method again after a detection so that the new model appears.
    const std::wstring name = Record().E_Name;
    SetDlgItemText(kModelCaption, name.empty() ? L"" : Text(20));
    SetDlgItemText(kModelName, name);
}

// Runs when the window is hidden as well as when it is shown, so the lists are back at their root
// items either way. The reset comes before the texts, because the Exit button's text depends on
// TransferRunning, which the reset clears.
void Resource_Update::OnShow(bool shown) {
    if (!g_strWindowPos.IsEmpty()) MoveToSavedPosition(*this);
    if (shown) SetWindowText(L"Ardelux 4 - " + Text(90));
    ResetWindow();
    ApplyLanguageTexts();
    CreateTooltips();
}

// A new control at every showing replaces the old one with its tools. The PC folder's tip is the label's text
// as it stands now, which the reset has just emptied.
void Resource_Update::CreateTooltips() {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    m_toolTips->AddTool(GetDlgItem(kExit), Text(450));
    m_toolTips->AddTool(GetDlgItem(kPcFolder), GetDlgItemText(kPcFolder));
    m_toolTips->Activate(true);
}

bool Resource_Update::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void Resource_Update::OnSysCommand(unsigned id, LPARAM lParam) {
    if (id == 16) return; // the About entry of the caption skin
    Dialog::OnSysCommand(id, lParam);
}

bool Resource_Update::PreTranslateMessage(Message& msg) {
    // The tooltip control learns of the mouse through these relayed messages. It does not exist
    // before the first showing, hence the test for null.
    if (msg.message == WM_MOUSEMOVE && m_toolTips) m_toolTips->RelayEvent(msg);
    // Only the key going down deletes, so one press deletes once.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE) {
        // The list with the focus decides what is deleted. Returning true uses the key up; with
        // the focus elsewhere it goes on to the dialog's normal handling.
        if (GetDlgItem(kPcList).HasFocus()) {
            DeleteFromPc();
            return true;
        }
        if (GetDlgItem(kEquipmentList).HasFocus()) {
            OnDeleteFromEquipment();
            return true;
        }
    }
    return Dialog::PreTranslateMessage(msg);
}

// ---- The window's state ----

void Resource_Update::SetListRoot(int listId, const wchar_t* root) {
    // Leaves the list with its root item alone. The mark is set to -1 because the row it named has
    // just been removed.
    ListCtrl list = Item<ListCtrl>(listId);
    list.DeleteAllItems();
    list.InsertItem(0, root, kRootImage);
    list.SetColumnWidth(0, kNarrowColumn);
    m_selectionMark[ListIndex(listId)] = -1;
}

// The index is limited to the number of rows, because callers also count entries they leave out.
// With 2 rows present, an item meant for row 4 is put at row 2, the end of the list.
void Resource_Update::AddListItem(int listId, int index, const std::wstring& text, int image) {
    ListCtrl list = Item<ListCtrl>(listId);
    list.InsertItem(std::min(index, list.GetItemCount()), text, image);
}

// A name of 17 characters keeps the narrow column and one of 18 asks for the wide one.
// MainServerListing clears the flag before it lists anew.
void Resource_Update::NoteLongName(const std::wstring& name) {
    if (name.size() > kLongName) m_longNameSeen = true;
}

void Resource_Update::SetColumnWidth(int listId) {
    Item<ListCtrl>(listId).SetColumnWidth(0, m_longNameSeen ? kWideColumn : kNarrowColumn);
}

// Puts the three lists, the labels, the selections and the transfer flags back to the start. The
// FTP store is left as it is: opening "Server" replaces it with a new one.
void Resource_Update::ResetWindow() {
    Dragging = false;
    Pc.Reset();
    EquipmentKind.clear();
    EquipmentRoot.clear();
    ServerFolder.clear();
    ServerItemPath.clear();
    PcSelection.clear();
    EqSelection.clear();
    SetListRoot(kServerList, L"Server");
    SetListRoot(kPcList, L"PC");
    SetListRoot(kEquipmentList, L"Equipment");
    for (int id : kListIds)
        Item<ListCtrl>(id).SetImageList(ImageList(kListBitmaps));
    for (int id : {kServerFolder, kPcFolder, kEquipmentFolder, kStatusLine})
        SetDlgItemText(id, L"");
    ServerPlaceholder = 0;
    m_serverEntries.clear();
    m_progress.SetPos(0);
    SetDlgItemText(kProgressCaption, Text(39));
    TransferRunning = false;
    BootModeFound = false;
    g_strMode = L"";
    g_bRun = false;
    EnableControls(true);
    GetDlgItem(kExit).EnableWindow(true);
}

// Brings the server side back to its root item after a failure, leaving the PC and equipment lists
// alone. Opening "Server" from there connects anew.
void Resource_Update::ResetServerList() {
    SetListRoot(kServerList, L"Server");
    SetDlgItemText(kServerFolder, L"");
    m_progress.SetPos(0);
    SetDlgItemText(kProgressCaption, Text(39));
    ServerFolder.clear();
    m_serverEntries.clear();
    SetDlgItemText(kStatusLine, L"");
}

void Resource_Update::ResetPcList() {
    Pc.Reset();
    ShowPcItems();
    m_progress.SetPos(0);
    SetDlgItemText(kProgressCaption, Text(39));
}

void Resource_Update::ResetEquipmentList() {
    SetListRoot(kEquipmentList, L"Equipment");
    SetDlgItemText(kEquipmentFolder, L"");
    m_progress.SetPos(0);
    SetDlgItemText(kProgressCaption, Text(39));
    EquipmentKind.clear();
    EquipmentRoot.clear();
    GetDlgItem(kExit).EnableWindow(true);
}

// Exit is not among the ids, because the user needs it to stop a running transfer. Its text
// changes along with the state of the others.
void Resource_Update::EnableControls(bool enable) {
    for (int id : {kServerToPc, kPcToEquipment, kDeleteFromPc, kEquipmentToPc, kDeleteFromEquipment, kOpenBrowse,
                   kOptions, kServerList, kPcList, kEquipmentList})
        GetDlgItem(id).EnableWindow(enable);
    SetDlgItemText(kExit, Text(enable ? 29 : 40));
}

// Row i of the list is Pc.Items[i], so this has to follow each change of the browser's items. The
// old mark would point at a row of the previous list and is dropped.
void Resource_Update::ShowPcItems() {
    ListCtrl list = Item<ListCtrl>(kPcList);
    list.DeleteAllItems();
    for (size_t i = 0; i < Pc.Items.size(); ++i)
        list.InsertItem(int(i), Pc.Items[i].name, Pc.Items[i].image);
    list.SetColumnWidth(0, Pc.LongNameSeen ? kWideColumn : kNarrowColumn);
    m_selectionMark[1] = -1;
    SetDlgItemText(kPcFolder, ax::resource::PcFolderLabel(Pc.ListedFolder));
}

// Gives the text of the marked row. A mark outside the list, such as 5 in a list of 3 rows, falls
// back to the first selected row. With no selection either the result is "", which callers have to
// handle.
std::wstring Resource_Update::SelectionMark(int listId) const {
    ListCtrl list = Item<ListCtrl>(listId);
    int mark = m_selectionMark[ListIndex(listId)];
    if (mark < 0 || mark >= list.GetItemCount()) mark = list.GetNextItem(-1, LVNI_SELECTED);
    return mark < 0 ? L"" : list.GetItemText(mark, 0);
}

// A request made while the worker runs is dropped, not queued. That test also protects
// WorkerOperation, which the worker reads after it has started; for the same reason the name is
// set before Start.
void Resource_Update::StartWorker(const std::wstring& operation) {
    if (m_worker.IsRunning()) return;
    WorkerOperation = operation;
    m_worker.Start([this] { WorkerRoutine(); });
}

// Runs on the worker thread. The controls, the flag, the captions and the bar are restored here
// after the operation, so an operation may return early without leaving the window disabled. An
// unknown name does nothing but this restoring.
void Resource_Update::WorkerRoutine() {
    EnableControls(false);
    TransferRunning = true;
    SetDlgItemText(kProgressCaption, Text(39));
    const std::wstring operation = WorkerOperation;
    if (operation == L"Server2Pc")
        ServerToPcTransfer();
    else if (operation == L"EqListing")
        EqListing();
    else if (operation == L"EqDeletion")
        EqFileDeletion();
    else if (operation == L"Pc2Eq")
        SendPcToEquipment();
    else if (operation == L"Eq2Pc")
        SendEqToPc();
    EnableControls(true);
    TransferRunning = false;
    WorkerOperation.clear();
    SetDlgItemText(kProgressCaption, Text(39));
    SetDlgItemText(kStatusLine, L"");
    m_progress.SetPos(0);
}

// Returns false when the user wants to go on, and nothing has changed then. Otherwise it lowers
// the flags that the running loops test; the worker itself is not ended here but stops at its next
// test.
bool Resource_Update::StopTransferAsked() {
    if (MessageBox(this, Text(188), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    TransferRunning = false;
    g_bSendRunning = false;
    g_bRun = false;
    if (g_strMode.Get() == L"Video") {
        // The equipment needs this long to settle after a video load is broken off.
        SetDlgItemText(kStatusLine, Text(167));
        // The condition stays false, so the wait lasts the full 18 seconds. Messages are handled
        // meanwhile, which keeps the window painted.
        WaitPumping([] { return false; }, std::chrono::seconds(18));
        g_strMode = L"";
        SetDlgItemText(kStatusLine, L"");
    }
    // ServerToPcTransfer reads this flag before each selected file and clears it as it reads.
    StopRequested = true;
    WriteLog(L"User aborted in Resource Update and Resource Update exited");
    return true;
}

// During a transfer the user is asked first, and the window stays open when the answer is not Yes.
void Resource_Update::ExitResourceWindow() {
    if (TransferRunning) {
        if (!StopTransferAsked()) return;
    } else {
        WriteLog(L"Resource Update exited");
    }
    SetWindowText(L"Resource");
    ReturnToMainWindow(*this);
}

// Refused during a transfer. After the dialog closes, the PC list starts again from its root item,
// whatever was chosen there.
void Resource_Update::OnOptions() {
    if (TransferRunning) {
        MessageBox(this, Text(345), Text(100), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CResourceOption options(this);
    options.DoModal();
    ResetPcList();
}

// Turns the status line blue for the blinking text. Both detection methods set it back to black
// after StopBlink.
void Resource_Update::StartBlink() {
    Item<Label>(kStatusLine).SetTextColor(RGB(0, 0, 255));
    m_blinker.Start(Item<Label>(kStatusLine), Text(152));
}

// Waits up to 2 seconds for the blinker to end, handling messages meanwhile. The callers clear the
// status line next, and a blinker still at work could write to it again.
void Resource_Update::StopBlink() {
    m_blinker.Stop();
    WaitPumping([this] { return !m_blinker.IsRunning(); }, std::chrono::seconds(2));
}

// ---- The PC side ----

void Resource_Update::OnPcDoubleClick(int) {
    const std::wstring item = SelectionMark(kPcList);
    // Inside a kind folder the rows are files, which a double click does not open, so ".." is the
    // one item let through there. Outside it the item goes on to the browser.
    if (item.empty() || (item != L".." && !Pc.CurrentKindFolder.empty())) {
        WriteLog(L"May be PC list selected value is empty, or else PC list selected value is not equal to (..) and "
                 L"Resource is not selected.");
        return;
    }
    NavigatePcList(item);
}

// The flag is cleared before the browser lists the new folder, so that names of the old one do not
// keep the column wide. When Navigate reports no change, the rows stay as they are.
void Resource_Update::NavigatePcList(const std::wstring& item) {
    Pc.LongNameSeen = false;
    if (Pc.Navigate(item)) ShowPcItems();
}

// Copies the selected names into PcSelection. It needs an open kind folder and at least one
// selected row, and ".." among the rows refuses the whole selection. Each refusal shows its own
// box, so a caller just returns on false.
bool Resource_Update::CollectPcSelection() {
    PcSelection.clear();
    ListCtrl list = Item<ListCtrl>(kPcList);
    if (Pc.CurrentKindFolder.empty() || list.GetSelectedCount() == 0) {
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return false;
    }
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        const std::wstring name = list.GetItemText(row, 0);
        if (name == L"..") {
            MessageBox(this, Text(584), Text(101), MB_OK | MB_ICONINFORMATION);
            return false;
        }
        PcSelection.push_back(name);
    }
    return true;
}

void Resource_Update::DeleteFromPc() {
    // Inside a kind folder an empty text passes the test below too; DeletePcFiles then turns it
    // down by the number of selected rows.
    const std::wstring item = SelectionMark(kPcList);
    if ((item != L".." && !Pc.CurrentKindFolder.empty()) || ax::resource::ContainsNoCase(item, L".zip"))
        DeletePcFiles();
    else
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
}

void Resource_Update::DeletePcFiles() {
    ListCtrl list = Item<ListCtrl>(kPcList);
    // Row 0 is ".." or the root item, so a list of fewer than two rows holds no file to delete.
    if (list.GetItemCount() < 2 || list.GetSelectedCount() == 0) {
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return;
    }
    if (!CollectPcSelection()) return;
    if (MessageBox(this, Text(111), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (PcSelection.empty()) {
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return;
    }
    // The browser lists the folder again after deleting, and what remains to be done here is to
    // show its new items.
    Pc.DeleteFiles(PcSelection);
    ShowPcItems();
}

void Resource_Update::OpenBrowse() {
    const std::wstring root = ax::resource::GetResourceRoot();
    // The current folder is opened when its path contains the store's root, compared without case.
    // Before any folder has been entered the path is empty, and the root itself is opened.
    const std::wstring folder = ax::resource::ContainsNoCase(Pc.CurrentLocalFolder, root) ? Pc.CurrentLocalFolder : root;
    OpenWithDesktop(m_browseThread, folder, kFolderNotOpened);
}

// ---- The EQUIPMENT side ----

void Resource_Update::OnPcToEquipment() {
    // The parent entry is refused here, before a worker is started for it.
    if (SelectionMark(kPcList) == L"..") {
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return;
    }
    StartWorker(L"Pc2Eq");
}

void Resource_Update::OnEquipmentToPc() {
    WriteLog(L"Equipment to PC is invoked <-->");
    if (SelectionMark(kEquipmentList) == L"..") return;
    StartWorker(L"Eq2Pc");
}

void Resource_Update::OnDeleteFromEquipment() {
    if (CollectEqSelection() && !m_worker.IsRunning()) StartWorker(L"EqDeletion");
}

void Resource_Update::OnEquipmentDoubleClick(int) {
    const std::wstring item = SelectionMark(kEquipmentList);
    // The root item stands for a fresh start, so a kind left from earlier is forgotten. Otherwise
    // the next test would take the item for a file and ignore it.
    if (ax::EqualsNoCase(item, L"Equipment")) EquipmentKind.clear();
    if (item.empty() || (item != L".." && !EquipmentKind.empty())) return;
    StartWorker(L"EqListing");
}

// Fills EqSelection with entries of the form "name,row": "plan.bin" selected in row 3 becomes
// "plan.bin,3". A name may itself contain commas, so the row is what follows the last one. On
// false the user has already been told.
bool Resource_Update::CollectEqSelection() {
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    const int count = list.GetSelectedCount();
    EqSelection.clear();
    auto refuse = [this](bool logged) {
        if (logged) {
            WriteLog(L"Error:" + Text(160));
            WriteLog(L"Quit without selected files");
        }
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return false;
    };
    // Row 0 holds ".." or the root item, and neither is a file, so selecting it refuses
    // everything.
    if (list.GetItemCount() > 0 && (list.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED)) return refuse(true);
    // With the XML file format and no kind open, the rows are taken as installations, and just the
    // ".zip" entries among them are accepted.
    const bool installations = Record().E_FileFormat == L"XML" && EquipmentKind.empty();
    if (!installations && EquipmentKind.empty()) return refuse(true);
    if (count == 0) return refuse(false);
    for (int row = 0; row < list.GetItemCount() && int(EqSelection.size()) < count; ++row) {
        if (!(list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        const std::wstring text = list.GetItemText(row, 0);
        if (installations) {
            // Tested before the ending, so that such an entry gets its own message, text 599, in
            // place of the general one.
            if (ax::resource::ContainsNoCase(text, L"NoZip")) {
                MessageBox(this, Text(599), Text(99), MB_OK | MB_ICONINFORMATION);
                return false;
            }
            if (!EndsWithNoCase(text, L".zip")) return refuse(true);
        }
        EqSelection.push_back(text + L"," + std::to_wstring(row));
    }
    return true;
}

// Offers the kinds of the detected family as folders below "..". A family id without kinds ends
// with a message and the root item.
void Resource_Update::ListEquipmentKinds() {
    const std::vector<std::wstring> kinds = ax::resource::EquipmentKinds(Record().E_FamilyID);
    if (kinds.empty()) {
        MessageBox(this, Text(69), Text(99), MB_OK | MB_ICONERROR);
        ResetEquipmentList();
        return;
    }
    ListCtrl list = Item<ListCtrl>(kEquipmentList);
    list.DeleteAllItems();
    list.InsertItem(0, L"..", kFolderImage);
    for (const std::wstring& kind : kinds)
        list.InsertItem(list.GetItemCount(), kind, kFolderImage);
    EquipmentRoot = L"Equipment";
}

// Detects the unit and then fills the equipment list by its type. The whole window is disabled
// meanwhile, so no other action can start from it. True means that a listing step was reached; on
// false after a failed detection the user has seen one box and the list is back at its root item.
bool Resource_Update::Eq_CheckEquipment() {
    WriteLog(L"Eq_CheckEquipment() started...");
    EnableControls(false);
    TransferRunning = true;
    StartBlink();
    GetDlgItem(kExit).EnableWindow(false);
    EnableWindow(false);
    const bool detected = CommonEquipment_Detection();
    StopBlink();
    EnableWindow(true);
    GetDlgItem(kExit).EnableWindow(true);
    Item<Label>(kStatusLine).SetTextColor(RGB(0, 0, 0));
    SetDlgItemText(kStatusLine, L"");
    // TransferRunning was raised before the detection. Finding it down here means a stop came in
    // between, so neither a listing nor a message follows.
    if (!TransferRunning) return false;
    TransferRunning = false;
    EnableControls(true);
    ApplyLanguageTexts();
    const EquipmentRecord record = Record();
    if (detected) {
        if (ax::EqualsNoCase(record.E_FileFormat, L"XML")) {
            // The listing that follows asks the unit entry by entry: a transfer the user can stop.
            TransferRunning = true;
            Morven_ListAllResource();
            return true;
        }
        // These three ids take their kinds from the fixed table of the classic families. Any other
        // id that is not of the XML format is refused with a message.
        if (record.E_FamilyID == L"10" || record.E_FamilyID == L"20" || record.E_FamilyID == L"60") {
            ListEquipmentKinds();
            return true;
        }
        WriteLog(L"Wrong Family Id found : " + record.E_FamilyID);
        MessageBox(this, Text(95), Text(101), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (BootModeFound) {
        // CommonEquipment_Detection raises this flag. It is cleared once used, or a later failure
        // of another sort would be reported as boot mode again.
        BootModeFound = false;
        WriteLog(L"Equipment is in BOOT mode");
        MessageBox(this, Text(365), Text(101), MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBox(this, Text(69) + L"\n" + Text(76), Text(101), MB_OK | MB_ICONINFORMATION);
    }
    ResetEquipmentList();
    return false;
}

bool Resource_Update::CommonEquipment_Detection() {
    // The main window's port scan and identification steps, on an unshown main-window object. A failure is
    // only logged, the record keeps what the failed reading left, and the caller gives the one box.
    CArdelux40Dlg main(nullptr);
    DetectionServices ownServices(main);
    // Services set on this window take precedence; without them the local object does the work.
    main.SetServices(m_services ? m_services : &ownServices);
    WriteLog(L"Detection_Process method start");
    main.Services().EnumerateEquipmentPorts(main);
    if (main.DetectedPortCount == 0) {
        WriteLog(L"No KORVAN equipment connected to the PC");
        return false;
    }
    const std::wstring list = g_strPortList.Get();
    // Takes the first port of the list. When one of the two characters is absent, find gives npos,
    // the largest value, so the minimum picks the one present; with neither, the whole text is
    // kept. "COM3(USB),COM5" gives min(4, 9) = 4 and so "COM3".
    const std::wstring port = list.substr(0, std::min(list.find(L'('), list.find(L',')));
    WriteLog(L"CommonEquipment_Detection start");
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    const std::wstring kind = main.GetFamilyPort(port);
    WriteLog(L"Port : " + port + L" Type : " + kind);
    std::wstring subfamily;
    // An RS232 port does not tell the model by itself, so the subfamily is asked for. For the
    // other kinds it stays empty in the family lookup.
    if (kind == L"RS232") {
        subfamily = QuerySubFamilyNameOnce();
        if (subfamily == L"ERR") {
            WriteLog(L"Error in geting subfamily name");
            return false;
        }
    }
    const FamilyRecord family = FindFamilyRecord(kind, subfamily);
    // This has to be a named object: it must last through ReadFamilyDetails, and an unnamed one
    // would end with its own statement.
    const DetectionBoxesLeftToCaller quiet;
    // The shared flag has the value 9 for this one reading. It goes back to 0 before the result is
    // looked at, so no failure path can leave it set.
    CArdelux40DlgShared::CommonFlag = 9;
    const std::optional<int> result = ReadFamilyDetails(main, port, family);
    CArdelux40DlgShared::CommonFlag = 0;
    if (!result) {
        WriteLog(L"-------CommonEquipment_Detection() end ----------");
        return false;
    }
    // There are three sorts of outcome: no value at all, kDetailsRead as the one success, and the
    // other codes as failures, of which boot mode is remembered for the caller's message.
    if (*result == kDetailsRead) {
        WriteLog(L"-------CommonEquipment_Detection() end 1----------");
        return true;
    }
    if (*result == kDetailsBootMode) BootModeFound = true;
    WriteLog(*result == kDetailsFailed || *result == kDetailsBootMode
                 ? LogText(L"--------CommonEquipment_Detection() end 0----------")
                 : LogText(L"---------CommonEquipment_Detection() end else---------"));
    return false;
}

// A model name in the record counts as detected, and the ports are not scanned again. Unlike
// Eq_CheckEquipment this shows no box and leaves TransferRunning alone, so it can be called within
// a running operation and the caller reports a failure.
bool Resource_Update::EnsureEquipmentDetected() {
    if (!Record().E_Name.empty()) return true;
    EnableWindow(false);
    StartBlink();
    const bool detected = CommonEquipment_Detection();
    StopBlink();
    EnableWindow(true);
    Item<Label>(kStatusLine).SetTextColor(RGB(0, 0, 0));
    SetDlgItemText(kStatusLine, L"");
    return detected;
}

// ---- The SERVER side ----

bool Resource_Update::AcceptServerName(const std::wstring& name) const {
    // Names from the server become part of local paths, so one that is not a bare file name is
    // logged and left out.
    if (ax::IsBareFileName(name)) return true;
    WriteLog(L"Name from the server refused : " + LoggedName(name));
    return false;
}

// Folders that the server list hides. A service user misses just "Firmware", while for others
// "PrivateFiles" and the rest are hidden too. The comparison is exact in case.
bool Resource_Update::IsReserved(const std::wstring& name) const {
    if (g_bServiceUser) return name == L"Firmware";
    for (const wchar_t* reserved : {L"Firmware", L"PrivateFiles", L"Bitmap", L"Fonts", L"Sound", L"DiseqC"})
        if (name == reserved) return true;
    return false;
}

// Repeats a server folder below the store's root: "/A/B" becomes "<base>/Resource/A/B". An
// existing folder is no error, and a failure here is ignored because browsing does not depend on
// the local copy.
void Resource_Update::CreateLocalServerFolder(const std::wstring& serverPath) {
    if (!IsCleanServerPath(serverPath)) return;
    std::error_code ignored;
    fs::create_directories(ax::ToPath(ax::resource::GetResourceRoot() + serverPath), ignored);
}

void Resource_Update::ShowFtpError(const FtpError& error) {
    const std::wstring text = error.text + Text(362) + std::to_wstring(error.code);
    WriteLog(text);
    MessageBox(this, text, Text(99), MB_OK | MB_ICONERROR);
}

// The common end for a failed listing and, in several callers, for an empty one. It enables the
// controls again, since callers may have disabled them, and forgets the family so that browsing
// restarts from "Server".
void Resource_Update::ServerConnectionLost() {
    MessageBox(this, Text(363), Text(99), MB_OK | MB_ICONERROR);
    WriteLog(L"Connection timed out or problem with internet connectivity");
    m_progress.SetPos(0);
    SetDlgItemText(kStatusLine, L"");
    SetDlgItemText(kProgressCaption, Text(39));
    EnableControls(true);
    ResetServerList();
    FamilyFolder.clear();
}

void Resource_Update::OnServerDoubleClick(int) {
    const std::wstring item = SelectionMark(kServerList);
    if (item.empty()) return;
    // The listing runs on this thread and the window does not answer until it is done, hence the
    // wait cursor.
    ax::ui::SetCursor(Cursor::Wait);
    MainServerListing(item);
    ax::ui::SetCursor(Cursor::Arrow);
}

// Adds one server folder's entries below "..", hence the count from 1. Folders left out are
// counted too and AddListItem closes the gap: with "Firmware" first and "Sat" second, "Sat" asks
// for row 2 and lands in row 1. Files appear just when withFiles is set, without the ".bak" ones;
// mirror also creates each listed folder locally.
bool Resource_Update::ListServerFolderLevel(const std::vector<FtpEntry>& entries, bool withFiles, bool mirror) {
    int n = 1;
    for (const FtpEntry& entry : entries) {
        if (entry.folder) {
            if (!IsReserved(entry.name) && AcceptServerName(entry.name)) {
                m_progress.SetPos(n);
                if (mirror) CreateLocalServerFolder(ServerFolder + L"/" + entry.name);
                AddListItem(kServerList, n, entry.name, kFolderImage);
                m_progress.SetPos(80);
                NoteLongName(entry.name);
            }
            ++n;
        } else if (withFiles && !EndsWithNoCase(entry.name, L".bak") && AcceptServerName(entry.name)) {
            m_progress.SetPos(n);
            AddListItem(kServerList, n, entry.name, kFileImage);
            m_progress.SetPos(80);
            ++n;
            NoteLongName(entry.name);
        }
    }
    return true;
}

// Makes a new connection object and shows the top level, which depends on what is known. Without a
// detected model the subfamilies are offered, a service user sees the folders of the server's
// root, and others are taken straight into their family's folder.
void Resource_Update::ServerConnectListing() {
    m_ftp = std::make_unique<ax::resource::FtpStore>(ax::resource::FtpSettingsFromConfiguration());
    ServerItemPath = L"/";
    ServerPlaceholder = 0;
    SetDlgItemText(kStatusLine, Text(167));
    WriteLog(m_ftp->Settings().passive ? LogText(L"Open FTP in Passive Mode") : LogText(L"Open FTP in Active Mode"));
    FtpError error;
    const auto root = m_ftp->List(L"/", error);
    SetDlgItemText(kStatusLine, L"");
    if (!root) {
        // Dropping the object makes the later steps, which test m_ftp, report a lost connection
        // instead of using it.
        m_ftp.reset();
        ShowFtpError(error);
        EnableControls(true);
        m_progress.SetPos(0);
        ResetServerList();
        return;
    }
    m_progress.SetPos(30);
    ListCtrl list = Item<ListCtrl>(kServerList);
    list.DeleteAllItems();
    list.InsertItem(0, L"..", kFolderImage);
    m_selectionMark[0] = 0;
    // A root without entries is treated like a broken connection.
    if (root->empty()) {
        ServerConnectionLost();
        return;
    }
    const EquipmentRecord record = Record();
    if (record.E_Name.empty() || record.E_FamilyID.empty()) {
        SubfamilyServerListing();
    } else if (g_bServiceUser) {
        int n = 1;
        for (const FtpEntry& entry : *root) {
            if (!entry.folder || !AcceptServerName(entry.name)) continue;
            CreateLocalServerFolder(L"/" + entry.name);
            AddListItem(kServerList, n, entry.name, kFolderImage);
            m_progress.SetPos(n++);
            NoteLongName(entry.name);
        }
    } else {
        FamilyFolder = record.E_FamilyName;
        // With an empty ServerFolder the call below looks the family up in the root "/".
        ServerFolder.clear();
        MainServerListing(FamilyFolder);
    }
    m_progress.SetPos(100);
    m_progress.SetPos(0);
    EnableControls(true);
}

// Opens one item of the server list: "Server" connects, ".." goes up, a folder is entered and a
// file is downloaded. The item's own level is listed again first, because the list shows just a
// name and the fresh entry tells whether it is a folder.
void Resource_Update::MainServerListing(const std::wstring& item) {
    WriteLog(L"MainServerListing(" + LoggedName(item) + L") started...");
    m_longNameSeen = false;
    if (item == L"Server") {
        SetDlgItemText(kServerFolder, L"");
        ServerPlaceholder = 1;
        Item<ListCtrl>(kServerList).DeleteAllItems();
        ServerConnectListing();
        m_selectionMark[0] = 0;
    } else if (item == L"..") {
        ServerSidePreviousListing();
        m_selectionMark[0] = 0;
    } else {
        EnableControls(false);
        if (!m_ftp) {
            ServerConnectionLost();
            return;
        }
        std::wstring name = item;
        std::wstring searched = ServerFolder;
        // An empty ServerFolder means the top level. The search then uses "/", while ServerFolder
        // itself stays empty so that the new path becomes "/" + name without a doubled slash.
        if (ServerFolder.empty()) {
            ServerItemPath = L"/";
            searched = L"/";
            // Without a detected family the top level shows subfamilies, for which the server has
            // no folder at this level to look up. The chosen one is translated into its family,
            // and it is the family's folder that is opened.
            if (Record().E_FamilyName.empty()) {
                FindFamilyOfSubfamily(item);
                name = FamilyFolder;
                CreateLocalServerFolder(L"/" + FamilyFolder);
            }
        }
        FtpError error;
        const auto entries = m_ftp->List(searched, error);
        if (!entries || entries->empty()) {
            ServerConnectionLost();
            return;
        }
        const auto match = std::find_if(entries->begin(), entries->end(),
                                        [&](const FtpEntry& e) { return e.name == name; });
        // A file goes to the worker, which reads the selected rows itself. The controls stay
        // disabled on this return, and WorkerRoutine enables them at its end.
        if (match != entries->end() && !match->folder) {
            m_serverEntries = *entries;
            StartWorker(L"Server2Pc");
            return;
        }
        if (match != entries->end()) {
            const std::wstring folder = ServerFolder + L"/" + name;
            SetDlgItemText(kServerFolder, folder);
            m_progress.SetPos(20);
            ServerItemPath = folder;
            ServerFolder = folder;
            ListCtrl list = Item<ListCtrl>(kServerList);
            list.DeleteAllItems();
            list.InsertItem(0, L"..", kFolderImage);
            const auto inside = m_ftp->List(ServerFolder, error);
            m_progress.SetPos(40);
            // An empty folder is accepted here, in contrast to the level above, where at least the
            // chosen item must exist. The list then shows ".." alone.
            if (!inside) {
                ServerConnectionLost();
                return;
            }
            m_serverEntries = *inside;
            ListServerFolderLevel(*inside, true, true);
        }
        m_progress.SetPos(0);
    }
    SetColumnWidth(kServerList);
    EnableControls(true);
}

void Resource_Update::ServerSidePreviousListing() {
    WriteLog(L"ServerSidePreviousListing() started...");
    // Going up depends on the level and on the user. From the family's folder an undetected model
    // returns to the subfamily list and a detected one to the root item, while a service user goes
    // on up to the server's root. Deeper folders go up one level.
    const std::wstring family = L"/" + FamilyFolder;
    if (!m_ftp) {
        ServerConnectionLost();
        return;
    }
    auto placeholder = [this] {
        SetDlgItemText(kServerFolder, L"");
        ServerPlaceholder = 1;
        SetListRoot(kServerList, L"Server");
        m_progress.SetPos(100);
        m_progress.SetPos(0);
        m_serverEntries.clear();
    };
    const bool detected = !Record().E_FamilyName.empty();
    // The placeholder is 0 after a connection, so this is ".." on the top level, and it leads back
    // to the root item.
    if (ServerFolder.empty() && ServerPlaceholder == 0) {
        placeholder();
    } else if (ServerFolder == family && !detected) {
        SubfamilyServerListing();
        SetDlgItemText(kServerFolder, L"");
        ServerFolder.clear();
        FamilyFolder.clear();
    } else if (ServerFolder == family && !g_bServiceUser) {
        placeholder();
        ServerFolder.clear();
    } else {
        // Cuts the last component: "/A/B" becomes "/A", and "/A" becomes "", for which the root
        // "/" is listed below.
        ServerFolder = ServerFolder.substr(0, ServerFolder.rfind(L'/') == std::wstring::npos ? 0 : ServerFolder.rfind(L'/'));
        SetDlgItemText(kServerFolder, ServerFolder);
        ServerItemPath = ServerFolder;
        FtpError error;
        const auto entries = m_ftp->List(ServerFolder.empty() ? L"/" : ServerFolder, error);
        if (!entries || entries->empty()) {
            ServerConnectionLost();
            return;
        }
        ListCtrl list = Item<ListCtrl>(kServerList);
        list.DeleteAllItems();
        list.InsertItem(0, L"..", kFolderImage);
        m_serverEntries = *entries;
        // On the way up just the folders are shown, and no local ones are created.
        ListServerFolderLevel(*entries, false, false);
        m_progress.SetPos(0);
    }
}

// Returns the whole reply on success and "" otherwise. Callers see no difference between an
// unknown subfamily, a server error and a missing connection; that is found in the log.
std::wstring Resource_Update::CheckSubfamilyOnServer(const std::wstring& action, const std::wstring& value) {
    WriteLog(L"Checking DB Server : action =" + action + L" value=" + value);
    const std::wstring reply = ax::Trim(ServletFamilyAction(action, value));
    if (ax::resource::ContainsNoCase(reply, L"RESULT_OK")) {
        WriteLog(L"DB Result : " + reply);
        return reply;
    }
    if (reply.find(L"SUBFAMILY_NOTFOUND") != std::wstring::npos)
        WriteLog(L"DB Result : " + reply);
    else if (reply.find(L"ServerError") != std::wstring::npos)
        WriteLog(L"Server Error in DB");
    else
        WriteLog(L"Internet Connection Failed ");
    return L"";
}

namespace {
// The "family,subfamily" records of a subfamily reply: at most 100, up to the first empty one.
std::vector<std::pair<std::wstring, std::wstring>> SubfamilyRecords(const std::wstring& reply) {
    std::vector<std::pair<std::wstring, std::wstring>> records;
    size_t start = 0;
    while (start < reply.size() && records.size() < 100) {
        size_t end = reply.find(L'&', start);
        if (end == std::wstring::npos) end = reply.size();
        const std::wstring record = reply.substr(start, end - start);
        // Two "&" in a row end the reading: "A,x&A,y&&B,z" gives two records.
        if (record.empty()) break;
        // A record without a comma is taken whole as the family, with an empty subfamily.
        const size_t comma = record.find(L',');
        records.emplace_back(record.substr(0, comma),
                             comma == std::wstring::npos ? L"" : record.substr(comma + 1));
        start = end + 1;
    }
    return records;
}
} // namespace

// Lists the subfamilies from the server's reply, or from the equipment file when there is none.
// The reply is kept in SubfamilyReply, because FindFamilyOfSubfamily later has to search the same
// source.
void Resource_Update::SubfamilyServerListing() {
    ListCtrl list = Item<ListCtrl>(kServerList);
    list.DeleteAllItems();
    list.InsertItem(0, L"..", kFolderImage);
    SubfamilyReply = CheckSubfamilyOnServer(L"RESOURCEUPDATE_SUBFAMILY", L"");
    if (!SubfamilyReply.empty()) {
        // Nine is the length of "RESULT_OK", which stands before the records: "RESULT_OKA,x&A,y"
        // leaves "A,x&A,y".
        SubfamilyReply = SubfamilyReply.substr(std::min<size_t>(9, SubfamilyReply.size()));
        int k = 0;
        for (const auto& [family, subfamily] : SubfamilyRecords(SubfamilyReply)) {
            AddListItem(kServerList, ++k, subfamily, kFolderImage);
            NoteLongName(subfamily);
        }
        return;
    }
    const XmlTreeNode top = OpenEquipmentFile();
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlTreeNode models = top.GetChildNode(i).GetChildNodeByName(L"Subfamily");
        for (int j = 0; j < models.ChildCount(); ++j) {
            const std::wstring name = ChildText(models.GetChildNode(j), L"SubFamilyName");
            // Each name is inserted at row 1, directly below ".." and ahead of those added before
            // it.
            AddListItem(kServerList, 1, name, kFolderImage);
            NoteLongName(name);
        }
    }
}

// Sets FamilyFolder to the family of a subfamily, or leaves it unchanged when there is no match.
// For a name that occurs twice, the first record of the reply counts, but in the equipment file
// the last one, as that search runs on.
void Resource_Update::FindFamilyOfSubfamily(const std::wstring& subfamily) {
    if (!SubfamilyReply.empty()) {
        for (const auto& [family, name] : SubfamilyRecords(SubfamilyReply))
            if (name == subfamily) {
                FamilyFolder = family;
                return;
            }
        return;
    }
    const XmlTreeNode top = OpenEquipmentFile();
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlTreeNode entry = top.GetChildNode(i);
        const XmlTreeNode models = entry.GetChildNodeByName(L"Subfamily");
        for (int j = 0; j < models.ChildCount(); ++j)
            if (ChildText(models.GetChildNode(j), L"SubFamilyName") == subfamily)
                FamilyFolder = ChildText(entry.GetChildNodeByName(L"Configuration"), L"FamilyName");
    }
}

// ---- Downloads ----

void Resource_Update::ServerToPcTransfer() {
    // A stop left over from an earlier transfer would otherwise end this one before its first
    // file.
    StopRequested = false;
    ListCtrl servers = Item<ListCtrl>(kServerList);
    std::vector<std::wstring> selected;
    for (int row = servers.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = servers.GetNextItem(row, LVNI_SELECTED))
        selected.push_back(servers.GetItemText(row, 0));
    if (selected.empty()) {
        MessageBox(this, Text(160), Text(99), MB_OK | MB_ICONERROR);
        return;
    }
    ListCtrl pcList = Item<ListCtrl>(kPcList);
    for (int row = 0; row < pcList.GetItemCount(); ++row)
        pcList.SetItemState(row, 0, LVIS_SELECTED);
    // Ends a stopped or failed transfer with the server list back at its root item. Files fetched
    // before that point stay in the store, but the PC list is not moved to them.
    auto endFailed = [this] {
        SetDlgItemText(kStatusLine, L"");
        TransferRunning = false;
        ResetServerList();
        m_progress.SetPos(0);
        SetDlgItemText(kProgressCaption, Text(39));
        EnableControls(true);
    };
    bool storeReady = false;
    std::wstring localFolder;
    for (const std::wstring& item : selected) {
        if (StopRequested.exchange(false)) return;
        // The top level offers folders to open and no files, and ".." is no file either. The loop
        // ends, but the steps after it still show what was fetched before.
        if (ServerFolder.empty() || item == L"..") {
            MessageBox(this, Text(364), Text(99), MB_OK | MB_ICONERROR);
            break;
        }
        // Raised again for each item, because a finished download lowers it.
        TransferRunning = true;
        EnableControls(false);
        if (!m_ftp) {
            ServerConnectionLost();
            TransferRunning = false;
            return;
        }
        FtpError error;
        // The folder is listed again for each selected file, so the size that the download is
        // checked against is a current one.
        const auto entries = m_ftp->List(ServerFolder, error);
        // The listing can take a while, and a stop given during it is noticed here before its
        // result is used.
        if (!TransferRunning) {
            WriteLog(L"User abort when downloading file ");
            endFailed();
            return;
        }
        if (!entries || entries->empty()) {
            ServerConnectionLost();
            TransferRunning = false;
            return;
        }
        WriteLog(L"Server To PC");
        for (const FtpEntry& entry : *entries) {
            if (!TransferRunning) {
                WriteLog(L"User abort while downloading file ");
                endFailed();
                return;
            }
            // Sub-folders beside the file are passed over: only a file is fetched.
            if (entry.folder) continue;
            // The folders are prepared once per transfer, at the first file entry met.
            if (!storeReady) {
                PrepareResourceFolders();
                storeReady = true;
            }
            TransferRunning = true;
            SetDlgItemText(kStatusLine, Text(88));
            if (!ax::EqualsNoCase(entry.name, item)) continue;
            // The name comes from the new listing, not from the row on display, so it is checked
            // again before it enters a local path.
            if (!AcceptServerName(entry.name) || !IsCleanServerPath(ServerFolder)) continue;
            // The local folder follows the server's: "/A/B" is stored in "<base>/Resource/A/B".
            localFolder = ax::resource::GetResourceRoot() + ServerFolder;
            std::error_code ignored;
            fs::create_directories(ax::ToPath(localFolder), ignored);
            // An existing file is replaced after a Yes. Any other answer skips this file, and the
            // transfer goes on with the next one.
            if (FindFileInFolder(localFolder, entry.name)) {
                GetDlgItem(kStatusLine).ShowWindow(SW_HIDE);
                if (MessageBox(this, entry.name + L" " + Text(552), Text(101), MB_YESNO | MB_ICONQUESTION) != IDYES)
                    continue;
            }
            GetDlgItem(kStatusLine).ShowWindow(SW_SHOW);
            SetDlgItemText(kProgressCaption, Text(116) + L" " + entry.name);
            // One failed file ends the whole transfer, and the remaining selected files are not
            // tried.
            if (!DownloadServerFile(ServerFolder + L"/" + entry.name, localFolder + L"/" + entry.name, entry.size)) {
                WriteLog(L"File download failed ");
                endFailed();
                return;
            }
            SetDlgItemText(kStatusLine, L"");
            TransferRunning = false;
            WriteLog(L"File download success :" + LoggedName(entry.name));
            break;
        }
    }
    SetDlgItemText(kStatusLine, L"");
    // The folder is set once a selected file was found on the server, even if the user then kept
    // the local copy. The browser is placed there directly, without navigating: "/A/B" gives
    // family "A" and kind "B", and "/A" gives kind "A" with no family.
    if (!localFolder.empty()) {
        Pc.CurrentKindFolder = LastComponent(ServerFolder);
        Pc.CurrentFamilyName = FirstOfTwoOrMore(ServerFolder);
        Pc.CurrentLocalFolder = localFolder;
        if (Pc.CurrentFamilyName.find(L"MORVEN") != std::wstring::npos) {
            const std::wstring kind = Pc.CurrentKindFolder;
            // "Sat" and "Ter" have no description entry under their own names and share that of
            // "ChannelPlan".
            Pc.AssignValues(ax::EqualsNoCase(kind, L"Sat") || ax::EqualsNoCase(kind, L"Ter") ? L"ChannelPlan" : kind);
        }
        Pc.LongNameSeen = false;
        Pc.List(localFolder, ax::resource::PcBrowser::Mode::ShowResourceFile);
        ShowPcItems();
    }
    SetDlgItemText(kProgressCaption, Text(39));
    TransferRunning = false;
    EnableControls(true);
    m_progress.SetPos(0);
    if (pcList.GetItemCount() > 0) pcList.EnsureVisible(0);
    pcList.SetFocus();
}

// Fetches one file and turns the outcome into messages; true means that it is complete. The
// callback runs as data is written, moves the bar, and returns false to break the download off
// once TransferRunning is down.
bool Resource_Update::DownloadServerFile(const std::wstring& remotePath, const std::wstring& localPath,
                                         uint64_t size) {
    // The bar counts in int, so range and position are both limited to INT_MAX. Beyond that size
    // the bar stands full while the download goes on.
    m_progress.SetRange(0, int(std::min<uint64_t>(size, INT_MAX)));
    FtpError error;
    const FtpDownload outcome = m_ftp->Download(
        remotePath, localPath, size,
        [this](uint64_t written) {
            if (!TransferRunning) return false;
            m_progress.SetPos(int(std::min<uint64_t>(written, INT_MAX)));
            return true;
        },
        error);
    switch (outcome) {
    case FtpDownload::Done:
        return true;
    // The user asked for this, so it is logged without a box.
    case FtpDownload::Stopped:
        WriteLog(L"User abort when writing file " + LoggedName(localPath));
        return false;
    case FtpDownload::WriteFailed:
        WriteLog(L"Error while writing file : " + LoggedName(localPath));
        MessageBox(this, Text(367), Text(99), MB_OK | MB_ICONERROR);
        return false;
    // A file that does not have the listed size counts as failed, although its reading and writing
    // reported no error.
    case FtpDownload::SizeMismatch:
        WriteLog(L"Downloaded file does not have the size the server lists : " + LoggedName(localPath));
        MessageBox(this, Text(364), Text(99), MB_OK | MB_ICONERROR);
        return false;
    case FtpDownload::OpenFailed:
    case FtpDownload::ReadFailed:
        ShowFtpError(error);
        WriteLog(L"Internet connection down while downloading " + LoggedName(localPath));
        return false;
    }
    return false;
}

// Stores a function that builds the page, and the window itself is created when the registry calls
// it with an owner. This has to run before anyone asks for the page by its name "Resource".
void RegisterResourceWindow() {
    RegisterPage(L"Resource", [](Window* owner) {
        auto page = std::make_unique<Resource_Update>();
        page->CreatePage(owner);
        return std::unique_ptr<Dialog>(std::move(page));
    });
}
