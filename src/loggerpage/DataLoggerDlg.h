#pragma once
// The data logger page, the second tab of the Advanced utilities window (template 262): the data logger files
// of a PC folder beside those stored on the equipment. The user lists the equipment's files, receives them to
// the PC, deletes them on either side and opens a report on the checked PC files. Equipment work runs on one
// worker at a time; meanwhile g_bDataLoggerBusy is set and the page and the host's controls are disabled.
#include "app/SharedControls.h"
#include "app/WorkerThread.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/FlatButton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace datalogger_ids {
inline constexpr int kTemplate = 262;
inline constexpr int kFolder = 1159, kFolderCaption = 3449, kBrowse = 1254;
inline constexpr int kReportList = 1220, kReportCaption = 2135, kView = 1162;
inline constexpr int kPcTitle = 1106, kPcList = 1156, kDeleteFromPc = 1001;
inline constexpr int kEquipmentTitle = 1107, kEquipmentList = 1157, kSendToPc = 1158, kDeleteFromEquipment = 1002;
inline constexpr int kSendToEquipment = 1000, kProgress = 3456;
} // namespace datalogger_ids

class CDataLoggerDlg : public ax::ui::Dialog {
public:
    explicit CDataLoggerDlg(ax::ui::Window* parent = nullptr);
    ~CDataLoggerDlg() override;

    // Whether `folder` holds the file `name` of that kind ("XML" or "DL").
    static bool FindDataLoggerFile(const std::wstring& folder, const std::wstring& name, const std::wstring& kind);

    // Handlers.
    void OnSendToPc();
    void OnDeleteFromEquipment();
    void OnEquipmentListDblClk(int item);
    void OnSendToEquipment();
    void OnDeleteFromPc();
    void OnBrowseFolder();
    void ViewReport();
    void OnReportKindChanged();
    void OnHostClosing();

    bool IsBusy() const { return m_worker.IsRunning(); }
    // Waits for the running operation to end (tests, and the page's end).
    bool WaitForWorker(std::chrono::milliseconds bound);

    // The PC side.
    void ListPcFiles();
    bool IsDataLoggerXml(const std::wstring& folder, const std::wstring& name) const;
    bool CheckDataLoggerFile(const std::wstring& folder, const std::wstring& name);
    void ResetEquipmentList();
    void LoadDataLoggerResourceKind();

    // The equipment side (DataLoggerTransfer.cpp); these run on the worker.
    std::wstring WaitForXon(int limit);
    std::wstring WaitForXoff(int limit);
    std::wstring WaitForAck(int limit);
    // The XOFF and ACK that confirm a command sent: empty when both came, else the error reply (nakReply
    // when the ACK is missing), logged.
    std::wstring AwaitCommandAccepted(const std::wstring& command, const wchar_t* nakReply);
    std::wstring SendCommandHandshake(const std::wstring& command);
    std::wstring QueryCommand(const std::wstring& command);
    bool Taliska_ListFiles();
    bool DataLogger_FileReceive();
    std::wstring Taliska_ReceiveFile(const std::wstring& command, const std::wstring& name);
    bool SendFileToEquipment(const std::wstring& name, const std::wstring& path);
    bool DeleteEquipmentFiles();
    void Morven_ListFiles();
    bool Morven_ReceiveFile(const std::wstring& name);

    std::wstring PcFolder;
    std::wstring DataLoggerKindName, DataLoggerRootPath, DataLoggerRootTag, DataLoggerFileExtension;
    std::wstring Mode;
    std::vector<std::wstring> SelectedNames;
    bool ReplyEndedWithXon = false;
    int LastReportKind = -1;
    int ValidFileCount = 0;
    bool OverwriteAccepted = true;
    std::wstring ReportTitle, ReportFolder, ReportFileList;

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    void OnMouseMove(ax::ui::Point point) override;
    void OnLButtonUp(ax::ui::Point point) override;

private:
    void InitControls();
    void SetLanguageTexts();
    void CreateToolTips();
    void OnShow(bool shown);
    // The report kinds and View follow the ticked PC files and the chosen kind.
    void FollowChecksAndChoice();
    void EnableView(bool enable);
    void OnPcListClick(const ax::ui::Notify& n);
    void OnPcListKeyDown(int key);
    void OnBeginDrag(int listId, const ax::ui::Notify& n);
    void EndDrag();
    void StartWorker(const std::wstring& mode);
    void WorkerThread();
    void SetBusy(bool busy);
    void ReceiveSelectedFiles();
    void DeleteSelectedFiles();
    void ListEquipmentFiles();
    void SendSelectedFiles();
    // The selected equipment names into SelectedNames; false after its box.
    bool ChooseEquipmentFiles();
    bool EquipmentDetected();
    void ReopenSerialPort();
    void ReleaseReports();
    int CheckedCount() const;
    void ShowBox(const std::wstring& text, int caption, unsigned flags);
    ax::ui::ListCtrl PcList() const { return Item<ax::ui::ListCtrl>(datalogger_ids::kPcList); }
    ax::ui::ListCtrl EquipmentList() const { return Item<ax::ui::ListCtrl>(datalogger_ids::kEquipmentList); }

    ax::ui::CXPButton m_browse, m_view, m_deleteFromPc, m_sendToPc, m_deleteFromEquipment, m_sendToEquipment;
    CComboBox m_reportList;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    ::WorkerThread m_worker;
    int m_equipmentMark = -1;
    // The list a drag of rows started from (0 when none runs) and their picture under the pointer.
    int m_dragSource = 0;
    std::optional<ax::ui::DragImage> m_dragImage;
    // What the last View opened; released at the next View, a change of report kind or folder, the host's
    // closing and the page's end.
    std::shared_ptr<void> m_report;
};

// Makes the Advanced utilities window show this page on its data logger tab.
void RegisterDataLoggerPage();
