#pragma once
// The "Plan details" dialog: on opening it lists the channel plans stored in the connected equipment; the user
// receives the selected plans into the data folder's "Files" folder (the dialog then closes and the caller
// reads ReceivedPaths) or deletes them in the equipment. Listing and receiving run on the dialog's own
// threads; closing stops them and waits for them, so the dialog never goes while one still runs.
#include "app/CaptionSkin.h"
#include "app/WorkerThread.h"
#include "plantransfer/PlanTransfer.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace receive_plans_ids {
inline constexpr int kTemplate = 274;
inline constexpr int kPlanList = 1170, kReceive = 1171, kDelete = 1000, kStatus = 3456;
// The code the dialog ends with after a receive.
inline constexpr int kReceiveEnded = 8;
} // namespace receive_plans_ids

class ReceivePlans : public ax::ui::Dialog {
public:
    explicit ReceivePlans(ax::ui::Window* parent = nullptr);
    ~ReceivePlans() override;

    // The number of plans the editor holds; a receive asks before it replaces them.
    int EditorPlanCount = 0;
    // The local files received, in the order of the selection, and the plans' names in the equipment.
    std::vector<std::wstring> ReceivedPaths, ReceivedNames;

    void OnReceive();
    void OnDeleteSelected();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    // Starts the listing; the gallery shows sample rows instead.
    virtual void StartListThread();
    // Rows shown and buttons enabled, as after a listing.
    void ShowListed(const std::vector<std::wstring>& entries);

private:
    void ListThread();
    void ReceiveThread(std::vector<std::wstring> selection);
    void ListEquipmentPlans();
    bool ReceiveSelectedPlans(const std::vector<std::wstring>& selection);
    std::vector<std::wstring> SelectedEntries() const;
    void SetStatus(const std::wstring& text);
    void EnableButtons(bool enable);
    void StopWorkers();
    // Sends the family's access command, as the resource window does.
    static void SendAccessCommand();

    ax::app::CaptionSkin m_skin;
    ax::ui::CFileDropListCtrl m_planList;
    ax::ui::CXPButton m_receive, m_delete;
    plantx::PlanTransfer m_transfer;
    std::mutex m_lock; // the starts of the threads
    // The listing ends with the program; the program's end waits for a receive under way.
    WorkerThread m_listThread{WorkerThread::kEndsWithProgram}, m_receiveThread;
    std::atomic<bool> m_listRunning{false}, m_receiveRunning{false};
    bool m_listStarted = false, m_receiveStarted = false; // one of each per dialog
};
