/*
 * Runs the dialog that lists the equipment's plans and receives or deletes the selected rows.
 * Opening it starts one worker, which fills the list through the callbacks of m_transfer;
 * receiving uses a second worker, which ends the dialog when it is done, while deleting runs in
 * the button handler. The workers raise the global g_bRun for the length of a transfer, and
 * StopWorkers lowers it to make them give up. Received plans are left in ReceivedPaths and
 * ReceivedNames.
 */
#include "plantransfer/ReceivePlans.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Text.h"
#include "plans/PlanReport.h"
#include "resource/ResourceWindow.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Cursor.h"

using namespace ax::ui;
using namespace receive_plans_ids;
using plans::LanguageText;

namespace {

// How long closing waits for a worker that was asked to stop (each of its waits ends within a slice).
constexpr std::chrono::minutes kStopBound{2};

int Box(int text, int caption, unsigned flags) {
    return MessageBox(nullptr, LanguageText(text), LanguageText(caption), flags);
}

} // namespace

ReceivePlans::ReceivePlans(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, ax::app::SkinVariant::CloseOnly) {}

ReceivePlans::~ReceivePlans() {
    // The workers use this object's members, so they must have ended before those are destroyed.
    StopWorkers();
}

bool ReceivePlans::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_RECEIVEPLAN");
    SetWindowText(LanguageText(116));
    SubclassDlgItem(kPlanList, m_planList);
    SubclassDlgItem(kReceive, m_receive);
    SubclassDlgItem(kDelete, m_delete);
    HandleCommand(kReceive, [this] { OnReceive(); });
    HandleCommand(kDelete, [this] { OnDeleteSelected(); });
    m_planList.InsertColumn(0, L"", LVCFMT_LEFT, 150);
    EnableButtons(false);
    Label status = Item<Label>(kStatus);
    status.SetBkColor(RGB(0xCC, 0xCC, 0xCC), RGB(0xCC, 0xCC, 0xCC), true);
    status.SetTextColor(RGB(0, 0, 0xFF));
    status.SetFont(L"Arial", 14, 700);
    status.SetTransparent(true);
    SetStatus(LanguageText(167));
    m_receive.SetWindowText(LanguageText(381));
    m_delete.SetWindowText(LanguageText(206));
    m_receive.SetTipText(LanguageText(381));
    m_delete.SetTipText(LanguageText(206));
    m_transfer.Resource = plantx::LoadChannelPlanResource();
    m_transfer.OnStatus = [this](const std::wstring& text) { SetStatus(text); };
    m_transfer.OnListed = [this](const std::wstring& entry, bool onTop) {
        m_planList.InsertItem(onTop ? 0 : m_planList.GetItemCount(), entry);
    };
    m_transfer.OnDeleted = [this](const std::wstring&) {
        // The entries were collected from the top row down, and one row goes with each success.
        // The first row still selected is therefore the entry just deleted, as long as the
        // selection does not change meanwhile.
        int row = m_planList.GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0) m_planList.DeleteItem(row);
    };
    // Comes last because the worker uses the list, the callbacks and the resource as soon as it
    // runs.
    StartListThread();
    return true;
}

bool ReceivePlans::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void ReceivePlans::SetStatus(const std::wstring& text) {
    SetDlgItemText(kStatus, text);
}

void ReceivePlans::EnableButtons(bool enable) {
    m_receive.EnableWindow(enable);
    m_delete.EnableWindow(enable);
}

void ReceivePlans::ShowListed(const std::vector<std::wstring>& entries) {
    for (const std::wstring& entry : entries)
        m_planList.InsertItem(m_planList.GetItemCount(), entry);
    SetStatus(L"");
    EnableButtons(true);
}

void ReceivePlans::SendAccessCommand() {
    // The resource window object clears the send flag when it goes.
    Resource_Update resource;
    resource.CmdType();
}

void ReceivePlans::StartListThread() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_listStarted) return;
    // The running flag goes up before the thread starts, so StopWorkers cannot take a worker that
    // is just starting for a finished one. m_listStarted stays set, which allows one listing per
    // dialog.
    m_listStarted = m_listRunning = true;
    m_listThread.Start([this] { ListThread(); });
}

void ReceivePlans::ListThread() {
    WriteLog(L"Worker thread created to list the Channel Plans in the connected equipment");
    ListEquipmentPlans();
    SetStatus(L"");
    // Must stay the last step: StopWorkers waits for this flag before it joins.
    m_listRunning = false;
}

void ReceivePlans::ListEquipmentPlans() {
    m_planList.SetColumnWidth(0, 150);
    SetStatus(LanguageText(167));
    EnableButtons(false);
    ax::ui::SetCursor(Cursor::Wait);
    // A plan transfer is a run: closing the dialog clears the flags and so stops its waits.
    g_bRun = true;
    SendAccessCommand();
    // Set only after SendAccessCommand, which leaves the send flag cleared. Copying g_bRun instead
    // of writing true respects a stop that came in during that command.
    g_bSendRunning = g_bRun.load();
    const bool listed = g_bRun && m_transfer.ListEquipmentPlans();
    // Read before g_bRun is lowered below; afterwards a stop and a normal end would look the same.
    const bool stopped = !g_bRun;
    g_bRun = false;
    g_bSendRunning = false;
    // The watch goes with the listing however it ended, or it would stay over every window of the program.
    ax::ui::SetCursor(Cursor::Arrow);
    if (listed) {
        SetStatus(L"");
        EnableButtons(true);
        Invalidate();
        return;
    }
    // After a stop the dialog is already closing, so it needs neither an error box nor another
    // close message.
    if (stopped) return;
    Box(312, 99, MB_OK | MB_ICONERROR);
    WriteLog(L"XON not received from the Equipment before sending Command");
    // Posted, not called: OnClose waits for this very worker, which could then never finish.
    PostMessage(WM_CLOSE);
}

std::vector<std::wstring> ReceivePlans::SelectedEntries() const {
    std::vector<std::wstring> entries;
    for (int row = m_planList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_planList.GetNextItem(row, LVNI_SELECTED))
        entries.push_back(m_planList.GetItemText(row, 0));
    return entries;
}

void ReceivePlans::OnReceive() {
    if (m_planList.GetSelectedCount() == 0) {
        Box(311, 101, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (EditorPlanCount != 0 && MessageBox(nullptr, LanguageText(601) + L" " + LanguageText(602),
                                           LanguageText(74), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_receiveStarted) return;
    m_receiveStarted = m_receiveRunning = true;
    EnableButtons(false);
    // The selection is read here and handed over as a copy, so later changes in the list do not
    // affect the worker.
    m_receiveThread.Start([this, selection = SelectedEntries()] { ReceiveThread(selection); });
}

void ReceivePlans::ReceiveThread(std::vector<std::wstring> selection) {
    WriteLog(L"Worker thread created to list the Channel Plans in the connected equipment");
    SetStatus(LanguageText(512));
    ReceiveSelectedPlans(selection);
    EnableButtons(true);
    // Lowered before EndDialog, so the closing that follows does not wait for this worker as if it
    // were still busy.
    m_receiveRunning = false;
    EndDialog(kReceiveEnded);
}

// Receives the entries in order and stops at the first failure; plans received before it stay in
// the result lists.
bool ReceivePlans::ReceiveSelectedPlans(const std::vector<std::wstring>& selection) {
    WriteLog(L"Started receiving file(s) from equipment");
    SetStatus(LanguageText(512));
    g_bRun = true;
    SendAccessCommand();
    g_bSendRunning = g_bRun.load();
    bool received = true;
    for (const std::wstring& entry : selection) {
        std::wstring path;
        // After a stop no further plan is requested. "Abort" is simply a word other than "Success"
        // and takes the failure branch.
        const std::wstring word = g_bRun ? m_transfer.ReceivePlan(entry, path) : L"Abort";
        const std::wstring name = plantx::ParsePlanEntry(entry, plantx::IsMorvenFamily()).Name;
        if (word != L"Success") {
            WriteLog(L"Failed to receive file(s) : " + LoggedName(name));
            received = false;
            break;
        }
        WriteLog(L"Receiving file(s) success : " + LoggedName(name));
        // Path and name are added together, so equal positions in the two lists belong to one
        // plan.
        ReceivedPaths.push_back(path);
        ReceivedNames.push_back(ax::Trim(name));
    }
    const bool stopped = !g_bRun;
    g_bRun = false;
    g_bSendRunning = false;
    if (!stopped) Box(received ? 313 : 63, received ? 100 : 99, MB_OK | (received ? MB_ICONINFORMATION : MB_ICONERROR));
    SetStatus(L"");
    return received;
}

void ReceivePlans::OnDeleteSelected() {
    std::vector<std::wstring> entries = SelectedEntries();
    if (entries.empty()) {
        Box(160, 101, MB_OK | MB_ICONINFORMATION);
        return;
    }
    SetStatus(LanguageText(167));
    if (Box(111, 74, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        SetStatus(L"");
        return;
    }
    // Rows vanish one by one through OnDeleted, so after a failure the list still holds the
    // entries whose deletion was not confirmed.
    if (m_transfer.DeletePlansOnEquipment(entries)) {
        SetStatus(L"");
        Box(176, 100, MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBox(nullptr, plans::CurrentEquipment().E_Name + L" " + LanguageText(62), LanguageText(99),
                   MB_OK | MB_ICONERROR);
    }
}

void ReceivePlans::StopWorkers() {
    // The flags are global, so they are lowered only while a worker of this dialog is running;
    // otherwise closing could stop a run started elsewhere.
    if (m_listRunning || m_receiveRunning) {
        g_bRun = false;
        g_bSendRunning = false;
    }
    // Messages are pumped during the wait because the workers still call into this dialog's
    // controls, and a plain join could leave both sides waiting for each other.
    WaitPumping([this] { return !m_listRunning && !m_receiveRunning; }, kStopBound);
    m_listThread.Join();
    m_receiveThread.Join();
}

void ReceivePlans::OnClose() {
    StopWorkers();
    // Once a receive has started, closing gives the same result as its normal end, so plans that
    // already arrived are not reported as a cancel.
    EndDialog(m_receiveStarted ? kReceiveEnded : IDCANCEL);
}
