#pragma once
// The resource window: the maker's FTP store (SERVER), the local resource store (PC) and the equipment
// (EQUIPMENT) side by side. Lists are browsed by double-clicking; downloads, transfers and deletions on the
// equipment run one at a time on the window's worker; deleting from the PC runs at once.
#include "app/CaptionSkin.h"
#include "app/MainWindowServices.h"
#include "app/WorkerThread.h"
#include "link/ResourceLink.h"
#include "resource/DataLoggerJoin.h"
#include "resource/FtpStore.h"
#include "resource/ResourceStore.h"
#include "server/Blinker.h"
#include "server/Unzipper.h"
#include "ui/Controls.h"
#include "ui/UnsavedWork.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/FileDropList.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace resource_ids {
inline constexpr int kTemplate = 135;
inline constexpr int kServerList = 1034, kPcList = 1095, kEquipmentList = 1083;
inline constexpr int kServerToPc = 1031, kPcToEquipment = 1002, kDeleteFromPc = 1017, kEquipmentToPc = 1029,
                     kDeleteFromEquipment = 1030, kExit = 1000, kOpenBrowse = 3796, kOptions = 1001;
inline constexpr int kServerHeading = 1007, kPcHeading = 1008, kEquipmentHeading = 1009;
inline constexpr int kServerDirCaption = 2139, kPcDirCaption = 2140, kEquipmentDirCaption = 2141;
inline constexpr int kServerFolder = 1105, kPcFolder = 1106, kEquipmentFolder = 1107;
inline constexpr int kProgressCaption = 1108, kProgress = 1010, kStatusLine = 1276, kTitle = 1023;
inline constexpr int kModelCaption = 3951, kModelName = 3952, kLogo = 1268, kAnimation = 1019;
} // namespace resource_ids

// A progress bar as the link's transfers drive it.
class ProgressBarDriver : public TransferProgress {
public:
    explicit ProgressBarDriver(ax::ui::ProgressCtrl& bar) : m_bar(bar) {}
    void SetRange(int low, int high) override { m_bar.SetRange(low, high); }
    void SetPos(int position) override { m_bar.SetPos(position); }

private:
    ax::ui::ProgressCtrl& m_bar;
};

class Resource_Update : public ax::ui::Dialog {
public:
    explicit Resource_Update(ax::ui::Window* parent = nullptr);
    ~Resource_Update() override;

    // Creates the window hidden, titled "Resource", owned by `parent` (the main window).
    bool CreatePage(ax::ui::Window* parent);

    // The main window's services its detection enumerates the ports with; null gives the program's own.
    void SetDetectionServices(MainWindowServices* services) { m_services = services; }

    // Operations other code borrows from an unshown object.
    static bool FindFileInFolder(const std::wstring& folder, const std::wstring& name);
    // The local store's folder tree under Resource.xml key "2" (the data folder when that is no folder).
    void PrepareResourceFolders();

    // The window.
    void ResetWindow();
    void ResetServerList();
    void ResetPcList();
    void ResetEquipmentList();
    void EnableControls(bool enable);
    void ApplyLanguageTexts();
    void ExitResourceWindow();
    // Asks whether to cancel the transfer that runs and stops it on Yes; false when it goes on.
    bool StopTransferAsked();
    // Starts the worker on an operation word unless it runs already.
    void StartWorker(const std::wstring& operation);
    bool WorkerRunning() const { return m_worker.IsRunning(); }

    // The SERVER side.
    void ServerConnectListing();
    void MainServerListing(const std::wstring& item);
    void ServerSidePreviousListing();
    void SubfamilyServerListing();
    void FindFamilyOfSubfamily(const std::wstring& subfamily);
    std::wstring CheckSubfamilyOnServer(const std::wstring& action, const std::wstring& value);
    void ServerConnectionLost();
    void ServerToPcTransfer();
    // One file into the local store: true when all of it arrived.
    bool DownloadServerFile(const std::wstring& remotePath, const std::wstring& localPath, uint64_t size);

    // The PC side.
    void NavigatePcList(const std::wstring& item);
    bool CollectPcSelection();
    void DeletePcFiles();
    void DeleteFromPc();
    void OpenBrowse();

    // Drag and drop between the lists: a drag begins on a list's rows; while it lasts the pointer tells which
    // list would take them; the drop onto the PC list downloads (from SERVER) or receives (from EQUIPMENT),
    // onto the EQUIPMENT list sends (from PC).
    void BeginListDrag(int listId, ax::ui::Point point);
    bool Dragging = false;
    int DragSourceId = 0;

    // The EQUIPMENT side.
    bool CollectEqSelection();
    bool Eq_CheckEquipment();
    bool CommonEquipment_Detection();
    bool EnsureEquipmentDetected();
    void ListEquipmentKinds();
    void EqListing();
    void EqListingUp();

    // Deleting the selected items on the equipment ("EqDeletion").
    void EqFileDeletion();
    bool DeleteEquipmentFiles();
    std::wstring Taliska_GetDeleteCommand(const std::wstring& item);
    bool Taliska_EqDelete(const std::wstring& command, const std::wstring& name);
    bool Morven_EqDelete(const std::wstring& mode, const std::wstring& name);

    // The Morven family's listing: the top level, the active installation's kinds and files, a kind's folder.
    void Morven_ListAllResource();
    void Morven_EqListActive(const std::wstring& mode);
    int ParseInstallationReply(const std::wstring& answer, const std::wstring& mode);
    void Morven_EqListDirectory();
    // Where `name` lies on the unit outside its installations: in the folder of the picked kind, for the
    // channel plan kinds "Sat" and "Ter" in its "SAT/" or "TER/" ("" names the folder itself).
    std::wstring Morven_KindPath(const std::wstring& kind, const std::wstring& name) const;
    void Morven_EqListingUp();
    // Opens a level inside the active installation: "ChannelPlan", "Sat"/"Ter" or a kind.
    void Morven_EqListInActive(const std::wstring& item);
    // A list query on the link in use, trimmed; the second form checks the reply and reports a failure.
    std::wstring Morven_ListQuery(const std::wstring& command);
    bool Morven_ListAnswer(const std::wstring& command, std::wstring& answer);
    // Whether the count the answer to `command` announced can be listed; otherwise the failure is reported.
    // Each listing loop also ends at the user's stop (TransferRunning cleared).
    bool Morven_CredibleCount(int count, const std::wstring& command);

    // The classic family's listing of a kind.
    void Taliska_EqListKind(const std::wstring& kind);
    bool Taliska_ListKindFiles(const std::wstring& kind);
    bool Taliska_ListFileCode(const std::wstring& query);
    std::wstring Taliska_FindIndexFile(const std::wstring& name);
    // The two-character file code of a kind ("Error", after its box, when the kind has none here).
    std::wstring Taliska_FileCode(const std::wstring& kind, bool readOnly);

    // Sending the PC list's selected files to the equipment ("Pc2Eq"), one after the other, stopping at the
    // first failure.
    void SendPcToEquipment();
    bool PcToEquipmentTransfer();
    std::wstring Morven_GetPCtoEQ_Command(const std::wstring& name);
    // One file to a Morven unit: the command, then the file in frames of data and check byte (2048 data bytes
    // on a serial link, 1048576 on Ethernet). The caller sets g_bSendRunning around the call.
    bool Morven_PCtoEQ(const std::wstring& command, const std::wstring& path, bool showProgress);
    // The file's length; -1 when it cannot be opened.
    static int64_t GetFileLength(const std::wstring& path);
    // False, with a log line, for a name with control characters: it would change the command it is put in.
    static bool IsSafeInCommand(const std::wstring& name);

    // Loading one file into a classic unit: "*FL"/"*LR" with its size and block size, then fixed-size frames.
    bool Taliska_CheckNameLength(const std::wstring& base);
    bool Taliska_PCtoEQ(const std::wstring& path, const std::wstring& name, const std::wstring& code,
                        const std::wstring& ext, const std::wstring& base);
    bool Taliska_LoadInBootMode(int length, int block, const std::wstring& name, const std::wstring& folder,
                                const std::wstring& path);
    bool Taliska_SendFile(int length, int block, const std::wstring& code, const std::wstring& base,
                          const std::wstring& path);

    // Receiving the EQUIPMENT list's selected items into the local store ("Eq2Pc"); a failed file lets the
    // others go on, and the run fails when any file failed.
    void SendEqToPc();
    bool ReceiveFromEquipment();
    std::wstring Taliska_GetEQtoPC_Command(const std::wstring& name, const std::wstring& attribute,
                                           const std::wstring& mode, int row);
    // The announced size plus 4, or -1 (also for a size beyond what a file may hold).
    int GetTaliskaFileSize(const std::wstring& prefix, int row);
    std::wstring GetTsiCommand(const std::wstring& index);
    // `word` "CheckFile": "OK" when the file may be written (absent, or the user lets it be replaced), else "";
    // "getpath": the target folder; anything else: the full target path.
    std::wstring GetTargetPath(const std::wstring& name, const std::wstring& mode, const std::wstring& word);

    // Receiving from a Morven unit: every selected item in turn; installations are unpacked into the store.
    bool Morven_EqToPc(int count);
    std::wstring Morven_GetEQtoPC_Command(const std::wstring& name);
    std::wstring GetMorvenTargetFolder(const std::wstring& name);
    // A main data logger file of the active installation received by `command`, joined with its children at
    // `path` (whose older file a failure keeps).
    ax::resource::DataLoggerReceipt Morven_AllFilesEqToPc(const std::wstring& command,
                                                          const std::wstring& path,
                                                          const std::wstring& itemName);
    bool UnzipForXP(const std::wstring& archive);
    static bool ShellUnzip(const std::wstring& archive, const std::wstring& destination);
    static bool DeleteFolderTree(const std::wstring& folder);
    // Whether a name the equipment gave may become a local name or part of a command; a refused one is logged.
    static bool AcceptEquipmentName(const std::wstring& name);
    // The link's operations, driving this window's progress bar.
    ResourceLink Link() { return ResourceLink(&m_linkProgress); }

    // The family's access command; the reply is not looked at.
    bool CmdType();
    // False (and a log line) for the equipment link's failure words and an empty reply.
    static bool CheckCommandReply(const std::wstring& reply, const std::wstring& command);
    void ReportEquipmentFailure();

    // Flags the worker and the user's stop share.
    std::atomic<bool> TransferRunning{false}, StopRequested{false}, BootModeFound{false};
    std::wstring WorkerOperation;
    std::wstring ServerFolder, ServerItemPath, FamilyFolder, SubfamilyReply;
    std::wstring EquipmentKind, EquipmentRoot;
    int ServerPlaceholder = 0;
    std::vector<std::wstring> PcSelection, EqSelection;
    ax::resource::PcBrowser Pc;
    int EqItemCount = 0;
    int EqRowsRemoved = 0; // rows a deletion run has taken out of the EQUIPMENT list so far
    int ReceiveSize = 0;   // the length a classic receive expects, kept from file to file
    std::wstring EqTransferItem; // the item a receive works on, kept after the run

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { ExitResourceWindow(); }
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnSysCommand(unsigned id, ax::ui::LPARAM lParam) override;
    // While a drag lasts: the pointer's shape over the lists, and the drop.
    void OnMouseMove(ax::ui::Point point) override;
    void OnLButtonUp(ax::ui::Point point) override;

private:
    void BindHandlers();
    void BindDragHandlers();
    void SetLabelStyles();
    void OnShow(bool shown);
    void CreateTooltips();
    // The id of the list under a point of this window's client area; 0 over anything else.
    int ListAt(ax::ui::Point point) const;
    void WorkerRoutine();
    void OnServerDoubleClick(int item);
    void OnPcDoubleClick(int item);
    void OnEquipmentDoubleClick(int item);
    void OnPcToEquipment();
    void OnEquipmentToPc();
    void OnDeleteFromEquipment();
    void OnOptions();
    // The item the user pointed at last in a list (its selection mark), or "".
    std::wstring SelectionMark(int listId) const;
    void ShowPcItems();
    void SetListRoot(int listId, const wchar_t* root);
    void AddListItem(int listId, int index, const std::wstring& text, int image);
    void NoteLongName(const std::wstring& name);
    void SetColumnWidth(int listId);
    // Whether a name from the server may become a local name; a refused name is logged.
    bool AcceptServerName(const std::wstring& name) const;
    bool IsReserved(const std::wstring& name) const;
    bool ListServerFolderLevel(const std::vector<ax::resource::FtpEntry>& entries, bool withFiles, bool mirror);
    void CreateLocalServerFolder(const std::wstring& serverPath);
    void ShowFtpError(const ax::resource::FtpError& error);
    void EndServerFailure();
    void StartBlink();
    void StopBlink();
    std::wstring Text(int n) const;
    // The frames of a classic load after its command was acknowledged; `of` follows the frame number shown.
    bool SendTaliskaFrames(int block, const std::wstring& path, const std::wstring& of);

    ax::app::CaptionSkin m_skin;
    MainWindowServices* m_services = nullptr;
    // A transfer under way: the program's end asks whether to cancel it, as the window's Exit does.
    WorkerThread m_worker{[this] {
        if (!TransferRunning) return true;
        ax::ui::BringForward(*this);
        return StopTransferAsked();
    }};
    WorkerThread m_browseThread{WorkerThread::kEndsWithProgram}; // the desktop's opener on the store's folder ("Open Browse")
    Blinker m_blinker;
    std::unique_ptr<ax::resource::FtpStore> m_ftp;
    std::vector<ax::resource::FtpEntry> m_serverEntries; // the level the SERVER list shows
    ax::ui::CFileDropListCtrl m_serverList, m_pcList, m_equipmentList;
    ax::ui::CXPButton m_buttons[8];
    ax::ui::ProgressCtrl m_progress;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    ax::ui::DragImage m_dragImage; // the dragged rows' picture; empty unless a drag with rows lasts
    ProgressBarDriver m_linkProgress{m_progress};
    CUnzipper m_unzipper; // extraction on Windows XP
    int m_selectionMark[3] = {-1, -1, -1};
    bool m_longNameSeen = false;
};

// The pages' maker for the main window.
void RegisterResourceWindow();
