/*
 * Runs the page that moves data logger files between a PC folder and the connected equipment and
 * opens reports on the ticked PC files. Deleting on the PC and reporting run inside their
 * handlers, while equipment jobs go through StartWorker, which stores a mode name that
 * WorkerThread uses to pick the routine. SelectedNames carries the chosen files to those routines,
 * filled by OnSendToEquipment for sending and by ChooseEquipmentFiles for receiving and deleting.
 * SetBusy locks the controls around a job, and FollowChecksAndChoice afterwards sets the report
 * controls by the ticks.
 */
#include "loggerpage/DataLoggerDlg.h"

#include "datalogger/DataLoggerParser.h"
#include "datalogger/ReportLaunch.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/XmlDocument.h"
#include "link/Serial.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "reports/generic/QZToolRepDlg.h"
#include "resource/ResourceStore.h"
#include "tools/HostControls.h"
#include "tools/TabControl.h"
#include "ui/CommonDialogs.h"
#include "ui/Cursor.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"
#include "ui/FolderDialog.h"

#include <algorithm>
#include <filesystem>

using namespace ax::ui;
using namespace datalogger_ids;

namespace {

constexpr int kBackgroundBitmap = 354;
// The equipment list's images, one bitmap each: root, folder, file, data logger, parent.
const std::vector<int> kEquipmentImages = {163, 169, 167, 241, 242};
// An index into kEquipmentImages, counted from 0, so the root row takes bitmap 169.
constexpr int kRootImage = 1;
constexpr wchar_t kRootEntry[] = L"DATALOGGER";
constexpr wchar_t kUpEntry[] = L"..";
constexpr int kInstallationKinds = 4;
// Position matters: these titles take entries 0 to 3 of the report list, the generic report 4 and
// the certificate 5. SetLanguageTexts replaces entries 4 and 5 by number and ViewReport compares
// the chosen entry with 5, so another title here would shift both and needs those places changed
// too.
const wchar_t* const kInstallationReports[kInstallationKinds] = {
    L"España: Actualizaciones ICT. Orden ITC/1644/2011, de 10 de junio.",
    L"España: Nuevas ICT. Orden ITC/1644/2011, de 10 de junio.", L"FENITEL DIGITAL - Protocolo Nuevas ICT",
    L"FENITEL DIGITAL - Protocolo Actualizaciones ICT"};
constexpr int kGenericReportText = 500, kCertificateText = 252;
// The controls the worker disables on the page and on the host.
constexpr int kBusyControls[] = {kPcList,   kReportList,   kFolder,           kEquipmentList,
                                 kSendToPc, kBrowse,       kSendToEquipment,  kDeleteFromPc,
                                 kDeleteFromEquipment};
constexpr int kHostBusyControls[] = {host_ids::kPortList, host_ids::kDetect};

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

} // namespace

CDataLoggerDlg::CDataLoggerDlg(Window* parent) : Dialog(kTemplate, parent) {}

// The worker's function holds this object, so the wait for it comes before the report and the
// members go. The wait is bounded at five minutes.
CDataLoggerDlg::~CDataLoggerDlg() {
    WaitForWorker(std::chrono::minutes(5));
    ReleaseReports();
}

bool CDataLoggerDlg::FindDataLoggerFile(const std::wstring& folder, const std::wstring& name,
                                        const std::wstring& kind) {
    return ax::FindDataLoggerFile(folder, name, kind);
}

bool CDataLoggerDlg::WaitForWorker(std::chrono::milliseconds bound) {
    return m_worker.Wait(bound);
}

bool CDataLoggerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_DATALOGGER"), *this, kTemplate, 96.0);
    SubclassDlgItem(kBrowse, m_browse);
    SubclassDlgItem(kView, m_view);
    SubclassDlgItem(kDeleteFromPc, m_deleteFromPc);
    SubclassDlgItem(kSendToPc, m_sendToPc);
    SubclassDlgItem(kDeleteFromEquipment, m_deleteFromEquipment);
    SubclassDlgItem(kSendToEquipment, m_sendToEquipment);
    SubclassDlgItem(kReportList, m_reportList);
    HandleCommand(kSendToPc, [this] { OnSendToPc(); });
    HandleCommand(kDeleteFromEquipment, [this] { OnDeleteFromEquipment(); });
    HandleCommand(kSendToEquipment, [this] { OnSendToEquipment(); });
    HandleCommand(kDeleteFromPc, [this] { OnDeleteFromPc(); });
    HandleCommand(kBrowse, [this] { OnBrowseFolder(); });
    HandleCommand(kView, [this] { ViewReport(); });
    HandleCommand(kReportList, [this] { OnReportKindChanged(); }, CBN_SELCHANGE);
    // m_equipmentMark follows the row last clicked or selected. OnEquipmentListDblClk falls back
    // on it when a double click brings a negative row number.
    HandleNotify(kEquipmentList, NM_CLICK, [this](const Notify& n) { m_equipmentMark = n.item; });
    HandleNotify(kEquipmentList, LVN_ITEMCHANGED, [this](const Notify& n) {
        if (n.newState & LVIS_SELECTED) m_equipmentMark = n.item;
    });
    HandleNotify(kEquipmentList, NM_DBLCLK, [this](const Notify& n) { OnEquipmentListDblClk(n.item); });
    HandleNotify(kPcList, NM_CLICK, [this](const Notify& n) { OnPcListClick(n); });
    HandleNotify(kPcList, LVN_ITEMCHANGED, [this](const Notify&) { FollowChecksAndChoice(); });
    HandleNotify(kPcList, LVN_KEYDOWN, [this](const Notify& n) { OnPcListKeyDown(n.key); });
    for (int list : {kPcList, kEquipmentList})
        HandleNotify(list, LVN_BEGINDRAG, [this, list](const Notify& n) { OnBeginDrag(list, n); });
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShow(shown != 0);
        return LRESULT(0);
    });
    HandleMessage(host_ids::kHostLeft, [this](WPARAM, LPARAM) {
        OnHostClosing();
        return LRESULT(0);
    });
    m_sendToEquipment.ShowWindow(SW_HIDE);

    const std::wstring stored = g_pXmlGlobalObj->GetResourceValue(L"3");
    std::error_code error;
    // The stored folder counts only if it exists as a directory; otherwise the Files folder under
    // the data folder is taken. With the error code passed in, a path that cannot be examined
    // gives false instead of an exception.
    PcFolder = !stored.empty() && std::filesystem::is_directory(ax::ToPath(stored), error)
                   ? stored
                   : g_strDataFolder.Get() + L"/Files";
    SetDlgItemText(kFolder, PcFolder);
    GetDlgItem(kFolder).SetCtlColors(kNoColour, RGB(255, 255, 255));
    // The lists get their column before they are filled.
    InitControls();
    ListPcFiles();
    Invalidate();
    return true;
}

void CDataLoggerDlg::InitControls() {
    for (const wchar_t* report : kInstallationReports)
        m_reportList.AddString(report);
    m_reportList.AddString(Text(kGenericReportText));
    m_reportList.AddString(Text(kCertificateText));
    // Nothing is ticked yet, so neither the report kinds nor View can be used until
    // FollowChecksAndChoice opens them.
    m_reportList.EnableWindow(false);
    EnableView(false);
    PcList().SetExtendedStyle(PcList().GetExtendedStyle() | LVS_EX_CHECKBOXES);
    for (ListCtrl list : {PcList(), EquipmentList()})
        list.InsertColumn(0, L"", LVCFMT_LEFT, 180);
    EquipmentList().SetImageList(ImageList(kEquipmentImages));
    ResetEquipmentList();
    for (int id : {kReportCaption, kFolderCaption}) {
        Item<Label>(id).SetTextColor(RGB(0, 0, 0));
        Item<Label>(id).SetTransparent();
    }
    for (int id : {kPcTitle, kEquipmentTitle}) {
        Item<Label>(id).SetTextColor(RGB(0, 0, 0));
        Item<Label>(id).SetFont(L"Arial", 14, 700);
        Item<Label>(id).SetTransparent();
    }
    Label progress = Item<Label>(kProgress);
    progress.SetTextColor(RGB(0, 0, 225));
    progress.SetWindowText(L"");
    progress.SetFont(L"Arial", 14, 700);
    progress.SetTransparent();
}

void CDataLoggerDlg::SetLanguageTexts() {
    // The four installation titles stay as they are; only the two entries that come from Text()
    // are replaced. Each is deleted and put back at its own position, so the entry numbers
    // ViewReport passes on keep their meaning.
    for (auto [entry, text] : {std::pair{4, kGenericReportText}, std::pair{5, kCertificateText}}) {
        m_reportList.DeleteString(entry);
        m_reportList.InsertString(entry, Text(text));
    }
    const std::pair<int, int> texts[] = {{kFolderCaption, 240}, {kPcTitle, 51},         {kEquipmentTitle, 54},
                                         {kSendToPc, 243},      {kDeleteFromEquipment, 61}, {kDeleteFromPc, 60},
                                         {kView, 244}};
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
    SetDlgItemText(kReportCaption, Text(241) + L":");
    Invalidate();
}

void CDataLoggerDlg::CreateToolTips() {
    // A new control at every showing replaces the old one with its tools, so tips never pile up.
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    const std::pair<int, int> tips[] = {{kReportCaption, 382}, {kReportList, 387},       {kView, 388},
                                        {kSendToPc, 391},      {kBrowse, 392},           {kSendToEquipment, 524},
                                        {kDeleteFromPc, 525},  {kDeleteFromEquipment, 526}};
    for (auto [id, text] : tips)
        m_toolTips->AddTool(GetDlgItem(id), Text(text));
    m_toolTips->Activate(true);
}

// Refreshes the page on hiding as well as on showing; only the texts are tied to showing. The
// resource kind has to be loaded before ListPcFiles, which needs its root tag to accept XML files.
void CDataLoggerDlg::OnShow(bool shown) {
    if (shown) SetLanguageTexts();
    LoadDataLoggerResourceKind();
    CreateToolTips();
    ListPcFiles();
    ResetEquipmentList();
}

bool CDataLoggerDlg::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    return true;
}

bool CDataLoggerDlg::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
        // Neither Enter nor Escape closes the page.
        if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) return false;
        // Delete acts on whichever of the two lists has the focus and is then consumed. With the
        // focus elsewhere it goes on to the base class.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE) {
            if (PcList().HasFocus()) {
                OnDeleteFromPc();
                return true;
            }
            if (EquipmentList().HasFocus()) {
                OnDeleteFromEquipment();
                return true;
            }
        }
    }
    return Dialog::PreTranslateMessage(msg);
}

// Takes the first resource kind named Datalogger. The fields are emptied beforehand, so without
// such a kind the root tag stays empty and IsDataLoggerXml turns down every XML file.
void CDataLoggerDlg::LoadDataLoggerResourceKind() {
    DataLoggerKindName.clear();
    DataLoggerRootPath.clear();
    DataLoggerRootTag.clear();
    DataLoggerFileExtension.clear();
    for (const ax::resource::MorvenResource& kind : ax::resource::MorvenResources())
        if (kind.name == L"Datalogger") {
            // The entry's third field goes into the page's commands and names the root element of a data
            // logger file, as the resource window sends it in its commands for the same kind.
            DataLoggerKindName = kind.name;
            DataLoggerRootTag = kind.rootPath;
            DataLoggerRootPath = kind.rootTag;
            DataLoggerFileExtension = kind.fileExtension;
            return;
        }
}

void CDataLoggerDlg::ShowBox(const std::wstring& text, int caption, unsigned flags) {
    MessageBox(this, text, Text(caption), MB_OK | flags);
}

// Equipment counts as detected while its record has a name. A failure is logged and shown here, so
// callers simply return.
bool CDataLoggerDlg::EquipmentDetected() {
    if (!g_pXmlGlobalObj->Equipment().E_Name.empty()) return true;
    WriteLog(L"Equipment not detected");
    ShowBox(Text(69), 99, MB_ICONERROR);
    return false;
}

// --- The PC side ---

void CDataLoggerDlg::ListPcFiles() {
    ListCtrl list = PcList();
    list.DeleteAllItems();
    // Two groups, sorted separately, put the .DL files above the XML files. The sort compares
    // character codes, so B.DL comes before a.DL.
    std::vector<std::wstring> binary, xml;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list rather
    // than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(ax::ToPath(PcFolder), error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::wstring name = ax::FromPath(entry.path().filename());
        if (ax::HasExtensionNoCase(name, L".DL"))
            binary.push_back(name);
        else if (ax::HasExtensionNoCase(name, L".XML"))
            xml.push_back(name);
    }
    std::sort(binary.begin(), binary.end());
    std::sort(xml.begin(), xml.end());
    for (const std::wstring& name : binary)
        list.InsertItem(list.GetItemCount(), name);
    // The extension alone is not enough for XML: the root element must match too, so unrelated XML
    // files in the folder stay out of the list.
    for (const std::wstring& name : xml)
        if (IsDataLoggerXml(PcFolder, name)) list.InsertItem(list.GetItemCount(), name);
    FollowChecksAndChoice(); // the new rows are not ticked
}

bool CDataLoggerDlg::IsDataLoggerXml(const std::wstring& folder, const std::wstring& name) const {
    // Without a known root tag no XML file counts as a data logger file.
    return !DataLoggerRootTag.empty() && ax::CDataLoggerParser::IsXmlRoot(folder, name, DataLoggerRootTag);
}

// Decides whether a file may go into a report or a transfer, by extension, presence and content in
// that order. Presence is tested anew because the list may be older than the folder. A missing
// file or wrong content gets its box here; any other extension returns false without one.
bool CDataLoggerDlg::CheckDataLoggerFile(const std::wstring& folder, const std::wstring& name) {
    // Extensions count without regard to case, as the list's filters take them.
    const bool xml = ax::HasExtensionNoCase(name, L".XML");
    if (!xml && !ax::HasExtensionNoCase(name, L".DL")) return false;
    if (!FindDataLoggerFile(folder, name, xml ? L"XML" : L"DL")) {
        ShowBox(name + L": " + Text(91), 99, MB_ICONERROR);
        return false;
    }
    ax::CDataLoggerParser store;
    const bool right = xml ? ax::CDataLoggerParser::IsXmlRoot(folder, name, DataLoggerRootTag)
                           : store.IsBinaryFile(folder, name);
    if (!right) ShowBox(name + L":" + Text(320), 99, MB_ICONERROR);
    return right;
}

void CDataLoggerDlg::EnableView(bool enable) {
    m_view.EnableWindow(enable);
    // Black while it can be pressed, white while it cannot.
    m_view.SetCtlColors(enable ? RGB(0, 0, 0) : RGB(255, 255, 255), kNoColour);
}

int CDataLoggerDlg::CheckedCount() const {
    ListCtrl list = PcList();
    int checked = 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
        checked += list.GetCheck(i) ? 1 : 0;
    return checked;
}

// Derives both states afresh at each call, so it can be called after any change. Two files ticked
// and no kind chosen (GetCurSel gives -1) opens the kinds but leaves View off; unticking both
// files closes the kinds as well.
void CDataLoggerDlg::FollowChecksAndChoice() {
    // A report takes every ticked file: the kinds are offered while one is ticked, View once a kind is chosen.
    const bool ticked = CheckedCount() > 0;
    m_reportList.EnableWindow(ticked);
    EnableView(ticked && m_reportList.GetCurSel() >= 0);
}

void CDataLoggerDlg::OnPcListClick(const Notify& n) {
    if (n.item < 0) return;
    ListCtrl list = PcList();
    // A click on the item's text toggles its check box as a click on the box does.
    unsigned where = 0;
    list.HitTest(n.point, &where);
    // On the box itself the list control does the toggling, so a second toggle here would undo it.
    if (!(where & LVHT_ONITEMSTATEICON)) list.SetCheck(n.item, !list.GetCheck(n.item));
    list.SetItemState(n.item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDataLoggerDlg::OnPcListKeyDown(int key) {
    if (key != VK_DOWN && key != VK_UP) return;
    ListCtrl list = PcList();
    const int selected = list.GetNextItem(-1, LVNI_SELECTED);
    // With nothing selected, selected is -1, so Down goes to row 0 while Up gives -2 and is
    // dropped. Up on row 0 gives -1, and Down on the last of 5 rows gives 5; both leave the
    // selection where it is.
    const int next = key == VK_DOWN ? selected + 1 : selected - 1;
    if (next < 0 || next >= list.GetItemCount() || (key == VK_UP && selected < 0)) return;
    if (selected >= 0) list.SetItemState(selected, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(next);
    list.SetFocus();
}

// Works on the ticked rows, not the highlighted one, and runs to its end here without the worker.
// The names are gathered before the question, so an empty choice is refused without asking.
void CDataLoggerDlg::OnDeleteFromPc() {
    ListCtrl list = PcList();
    SelectedNames.clear();
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetCheck(i)) SelectedNames.push_back(list.GetItemText(i, 0));
    ValidFileCount = static_cast<int>(SelectedNames.size());
    if (SelectedNames.empty()) {
        ShowBox(Text(289), 99, MB_ICONERROR);
        m_reportList.SetCurSel(-1);
        FollowChecksAndChoice();
        SetCursor(Cursor::Arrow);
        return;
    }
    if (MessageBox(this, Text(111), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    SetBusy(true);
    const std::wstring folder = GetDlgItemText(kFolder);
    for (const std::wstring& name : SelectedNames) {
        std::error_code ignored; // what could not be deleted stays in the refilled list
        std::filesystem::remove(ax::ToPath(folder + L"/" + name), ignored);
    }
    // Refilling comes before SetBusy(false), whose call of FollowChecksAndChoice then judges the
    // new, unticked rows.
    ListPcFiles();
    SetBusy(false);
}

void CDataLoggerDlg::OnBrowseFolder() {
    const std::wstring current = GetDlgItemText(kFolder);
    CFolderDialog dialog(L"Default Path : " + current + L"\n\n" + Text(579), current.c_str(), this, 0x51);
    // Any result but 1, or an empty path, keeps the present folder, its list and the open report.
    if (dialog.DoModal() != 1 || dialog.GetFolderPath().empty()) return;
    // PcFolder and the control must change together: ListPcFiles reads the first, while deleting,
    // sending and reporting read the control. If they differed, names listed from one folder would
    // be looked up in another.
    PcFolder = dialog.GetFolderPath();
    SetDlgItemText(kFolder, PcFolder);
    m_reportList.EnableWindow(false);
    ReleaseReports();
    ListPcFiles();
}

// --- Reports ---

void CDataLoggerDlg::ReleaseReports() {
    m_report.reset();
}

void CDataLoggerDlg::OnReportKindChanged() {
    const int kind = m_reportList.GetCurSel();
    FollowChecksAndChoice();
    // A change of kind drops the report opened for the earlier one; choosing the same kind again
    // keeps it. Here -1 stands for no earlier choice.
    if (LastReportKind != -1 && LastReportKind != kind) ReleaseReports();
    LastReportKind = kind;
}

void CDataLoggerDlg::OnHostClosing() {
    m_reportList.EnableWindow(false);
    ReleaseReports();
}

// Checks each ticked file, joins the accepted ones into one list and hands it to the launcher of
// the chosen kind. The previous report is released at the start, so it is gone even if this call
// ends early. A refused file does not stop the report as long as another one passes.
void CDataLoggerDlg::ViewReport() {
    SetCursor(Cursor::Wait);
    ReleaseReports();
    ReportFolder = GetDlgItemText(kFolder);
    ValidFileCount = 0;
    ReportFileList.clear();
    ListCtrl list = PcList();
    bool ticked = false;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (!list.GetCheck(i)) continue;
        ticked = true;
        const std::wstring name = list.GetItemText(i, 0);
        if (!CheckDataLoggerFile(ReportFolder, name)) continue;
        ++ValidFileCount;
        // Each name is followed by a semicolon, the last one too: a.DL and b.XML give
        // "a.DL;b.XML;".
        ReportFileList += name + L";";
    }
    if (ValidFileCount == 0) {
        // Each refused file has said why in its own box; the ticks and the kind stay for the next try.
        if (!ticked) {
            ShowBox(Text(289), 99, MB_ICONERROR);
            m_reportList.SetCurSel(-1);
            FollowChecksAndChoice();
        }
        SetCursor(Cursor::Arrow);
        return;
    }
    const int kind = m_reportList.GetCurSel();
    if (kind < 0) {
        ShowBox(Text(290), 99, MB_ICONERROR);
        SetCursor(Cursor::Arrow);
        return;
    }
    // The watch covers the checks; the report's own window is used with the arrow.
    SetCursor(Cursor::Arrow);
    ax::ReportRequest request{this, kind, ReportFileList, ReportFolder, m_reportList.GetLBText(kind)};
    if (kind == 5) ReportTitle = request.title;
    // The list position is first turned into a report kind, and the launcher is looked up by that.
    // An empty launcher means there is none for the kind, which is told to the user by the
    // report's title.
    const ax::ReportLauncher launch = ax::FindReportLauncher(ax::ReportKindOfEntry(kind));
    if (!launch) {
        WriteLog(L"Report not available in this version : " + request.title);
        ShowBox(request.title + L"\n\nThis report is not available in this version of the program.", 100,
                MB_ICONINFORMATION);
        return;
    }
    // m_report keeps the result until ReleaseReports drops it, on the next view, a change of kind
    // or folder, or the host's closing.
    m_report = launch(request);
}

// --- Drag and drop between the lists ---

void CDataLoggerDlg::OnBeginDrag(int listId, const Notify& n) {
    ListCtrl list = Item<ListCtrl>(listId);
    // Without a selected row in view there is no picture and no drag.
    m_dragImage.emplace(DragImage::OfSelectedRows(list));
    // The picture is made first and then tested. An m_dragImage that holds a value is what
    // OnMouseMove and EndDrag take as a drag in progress, so a refused drag has to empty it again.
    if (m_dragImage->Empty()) {
        m_dragImage.reset();
        return;
    }
    SetCursor(Cursor::Hand);
    m_dragSource = listId;
    m_dragImage->StartAt(n.point);
    SetCapture();
}

void CDataLoggerDlg::OnMouseMove(Point point) {
    if (!m_dragImage) return;
    ClientToScreen(point);
    m_dragImage->DragMove(point);
}

void CDataLoggerDlg::OnLButtonUp(Point point) {
    // EndDrag sets m_dragSource back to 0, so the source is read before it. The reset also keeps a
    // later button release without a drag from counting as a drop.
    const int source = m_dragSource;
    EndDrag();
    ReleaseCapture();
    ClientToScreen(point);
    // Only equipment rows dropped on the PC list do anything: they are received as Send to PC does.
    if (source == kEquipmentList && WindowFromPoint(point) == PcList()) OnSendToPc();
}

void CDataLoggerDlg::EndDrag() {
    if (!m_dragImage) return;
    m_dragImage.reset();
    m_dragSource = 0;
    // The hand lasts as long as the drag.
    SetCursor(Cursor::Arrow);
}

// --- The equipment side ---

void CDataLoggerDlg::ResetEquipmentList() {
    // Back to the starting state: one root row, whose double click asks for the listing. The mark
    // goes to -1 because the row it pointed at is gone.
    ListCtrl list = EquipmentList();
    list.DeleteAllItems();
    list.InsertItem(0, kRootEntry, kRootImage);
    m_equipmentMark = -1;
}

void CDataLoggerDlg::OnSendToPc() {
    if (EquipmentDetected()) StartWorker(L"Eq2Pc");
}

void CDataLoggerDlg::OnDeleteFromEquipment() {
    if (EquipmentDetected()) StartWorker(L"EqDeletion");
}

void CDataLoggerDlg::OnEquipmentListDblClk(int item) {
    if (!EquipmentDetected()) return;
    ListCtrl list = EquipmentList();
    // Item 3 is used as it is, while -1 gives way to the remembered row, which is then checked
    // against the present row count. Only the root and ".." rows lead anywhere; a double click on
    // a file name does nothing.
    const int mark = item >= 0 ? item : m_equipmentMark;
    if (mark < 0 || mark >= list.GetItemCount()) return;
    const std::wstring text = list.GetItemText(mark, 0);
    if (text == kRootEntry)
        StartWorker(L"EqListing");
    else if (text == kUpEntry)
        ResetEquipmentList();
}

// Gathers the ticked files that pass CheckDataLoggerFile and match the equipment's format, then
// starts the worker if there are any. Refused files get a box each and the rest still go: with
// format BINARY, ticking a.DL and b.XML leaves only a.DL in SelectedNames.
void CDataLoggerDlg::OnSendToEquipment() {
    if (!EquipmentDetected()) return;
    const std::wstring folder = GetDlgItemText(kFolder);
    const std::wstring format = g_pXmlGlobalObj->Equipment().E_FileFormat;
    ValidFileCount = 0;
    SelectedNames.clear();
    ListCtrl list = PcList();
    int checked = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (!list.GetCheck(i)) continue;
        ++checked;
        const std::wstring name = list.GetItemText(i, 0);
        if (!CheckDataLoggerFile(folder, name)) continue;
        if ((ax::HasExtensionNoCase(name, L".DL") && format == L"BINARY") ||
            (ax::HasExtensionNoCase(name, L".XML") && format == L"XML")) {
            SelectedNames.push_back(name);
            ++ValidFileCount;
        } else {
            ShowBox(name + L" : " + Text(142), 99, MB_ICONERROR);
            WriteLog(L"Wrong File format equipment");
        }
    }
    // This counts ticks, not accepted files, so the message for an empty choice does not follow
    // the boxes of refused files.
    if (checked == 0) ShowBox(Text(289), 99, MB_ICONERROR);
    if (ValidFileCount > 0) StartWorker(L"Pc2Eq");
}

// One job at a time: a call while the worker runs is ignored. Mode is written after that test
// because the running worker reads it to choose its routine.
void CDataLoggerDlg::StartWorker(const std::wstring& mode) {
    if (m_worker.IsRunning()) return;
    Mode = mode;
    m_worker.Start([this] { WorkerThread(); });
}

// Locks or frees the page's controls, then the host's port list, detect button and menu bar. Calls
// do not nest: the first false frees everything, however many calls with true came before.
void CDataLoggerDlg::SetBusy(bool busy) {
    g_bDataLoggerBusy = busy;
    for (int id : kBusyControls)
        GetDlgItem(id).EnableWindow(!busy);
    // The loop has just enabled the report list whatever the ticks say; this brings it back under
    // the rule of ticks and choice.
    if (!busy) FollowChecksAndChoice();
    Window host = GetParent();
    if (!host.IsValid()) return;
    for (int id : kHostBusyControls)
        host.GetDlgItem(id).EnableWindow(!busy);
    if (busy)
        DisableMenuBar(host);
    else
        EnableMenuBar(host);
}

// Runs the one job named by Mode, with the controls locked around it. The routines show their own
// failures and return normally, so the progress text, Mode and the lock are cleared after a failed
// job too. A new mode needs a branch here, since an unknown one passes through without doing
// anything.
void CDataLoggerDlg::WorkerThread() {
    SetBusy(true);
    SetDlgItemText(kProgress, Text(167));
    if (Mode == L"Eq2Pc") {
        ReceiveSelectedFiles();
    } else if (Mode == L"Pc2Eq") {
        SendSelectedFiles();
    } else if (Mode == L"EqListing") {
        ListEquipmentFiles();
    } else if (Mode == L"EqDeletion") {
        DeleteSelectedFiles();
    }
    SetDlgItemText(kProgress, L"");
    Mode.clear();
    SetBusy(false);
}

// Fills SelectedNames from the highlighted equipment rows, or shows a box and returns false. When
// a row is refused the names already taken are dropped, so a partial selection is not acted on.
bool CDataLoggerDlg::ChooseEquipmentFiles() {
    if (!EquipmentDetected()) return false;
    ListCtrl list = EquipmentList();
    const int selected = list.GetSelectedCount();
    if (selected == 0) {
        ShowBox(Text(292), 99, MB_ICONERROR);
        return false;
    }
    SelectedNames.clear();
    // The first entry ("DATALOGGER" or "..") is never taken; a selection that holds it is refused.
    int item = 0;
    // The search starts after row 0, so a selected first row is counted but not found. With rows 0
    // and 2 selected the count is 2: row 2 is taken, the next search gives -1, the name is empty
    // and the whole selection is refused. Rows 1 and 2 give two names and end the loop.
    while (static_cast<int>(SelectedNames.size()) < selected) {
        item = list.GetNextItem(item, LVNI_SELECTED);
        const std::wstring name = item < 0 ? std::wstring() : list.GetItemText(item, 0);
        if (name.empty() || name == kUpEntry || name == kRootEntry) {
            ShowBox(Text(160), 99, MB_ICONERROR);
            SelectedNames.clear();
            return false;
        }
        SelectedNames.push_back(name);
    }
    return true;
}

void CDataLoggerDlg::ReceiveSelectedFiles() {
    WriteLog(L"Receiving Datalogger files");
    if (!ChooseEquipmentFiles()) return;
    const bool received = DataLogger_FileReceive();
    // Whatever came, even before a failure, is shown.
    ListPcFiles();
    if (!received) {
        ShowBox(Text(63), 99, MB_ICONERROR);
        WriteLog(L"Failed to receive file(s), check equipment connectivity");
        ResetEquipmentList();
        return;
    }
    // A single file with OverwriteAccepted false ends without the success message; with two or
    // more names the message comes whatever the flag says.
    if (SelectedNames.size() == 1 && !OverwriteAccepted) return;
    ShowBox(Text(293), 100, MB_ICONINFORMATION);
    WriteLog(L"DataLogger file(s) received successfully");
}

void CDataLoggerDlg::DeleteSelectedFiles() {
    WriteLog(L"Deleting Datalogger files");
    if (!ChooseEquipmentFiles()) return;
    // The question comes after the choice is checked, so an unusable selection is refused without
    // asking. Any answer but Yes leaves the equipment and its list alone.
    if (MessageBox(this, Text(111), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (DeleteEquipmentFiles()) {
        ShowBox(Text(529), 100, MB_ICONINFORMATION);
        WriteLog(L"DataLogger file(s) Deleted successfully");
    } else {
        ShowBox(Text(530), 99, MB_ICONERROR);
        WriteLog(L"Failed to Deleted file(s), check equipment connectivity");
        ResetEquipmentList();
    }
}

// Asks the equipment for its files according to its format and family. The old rows go before the
// request, so the failure branches here call ResetEquipmentList; without it there would be no root
// row to double-click for another try.
void CDataLoggerDlg::ListEquipmentFiles() {
    WriteLog(L"Listing Datalogger files");
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    if (record.E_Name.empty()) {
        ShowBox(Text(59), 99, MB_ICONERROR);
        WriteLog(L"Check equipment connectivity");
        ResetEquipmentList();
        return;
    }
    EquipmentList().DeleteAllItems();
    // The format is tested before the family: an XML unit of family 10 goes to Morven_ListFiles,
    // and the family IDs decide only for other formats.
    if (record.E_FileFormat == L"XML") {
        Morven_ListFiles();
    } else if (record.E_FamilyID == L"10" || record.E_FamilyID == L"20" || record.E_FamilyID == L"60") {
        if (!Taliska_ListFiles()) ResetEquipmentList();
    } else {
        ShowBox(Text(142), 99, MB_ICONERROR);
        WriteLog(L"Wrong family ID found.");
        ResetEquipmentList();
    }
}

// Sends SelectedNames one after another and stops at the first failure; files sent before it are
// not taken back. The folder is read from the control again, and SetBusy keeps Browse locked
// meanwhile.
void CDataLoggerDlg::SendSelectedFiles() {
    const std::wstring folder = GetDlgItemText(kFolder);
    for (const std::wstring& name : SelectedNames) {
        // The name sent loses its extension at the last dot, so site.1.DL goes as site.1, while
        // the path beside it keeps the full file name.
        const size_t dot = name.rfind(L'.');
        const std::wstring sent = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
        if (!SendFileToEquipment(sent, folder + L"/" + name)) {
            WriteLog(L"Datalogger file sending failed");
            ShowBox(Text(528), 100, MB_ICONINFORMATION);
            return;
        }
    }
    ResetEquipmentList();
    ShowBox(Text(527), 100, MB_ICONINFORMATION);
}

// Starts the serial port afresh with the port and speed in the equipment's record. An open port is
// closed first, and Purge and Setup follow Open because they act on the port it opens. The line
// gets 8 data bits, with code 0 for parity and for stop bits.
void CDataLoggerDlg::ReopenSerialPort() {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    g_SerialPort.Open(record.E_ComPort);
    g_SerialPort.Purge();
    g_SerialPort.Setup(record.BaudRate, 8, 0, 0);
}

// What is registered is a function, not a page: each call of it makes a new CDataLoggerDlg.
void RegisterDataLoggerPage() {
    RegisterToolsTab(kDataLoggerTab, [] { return std::make_unique<CDataLoggerDlg>(); });
}
