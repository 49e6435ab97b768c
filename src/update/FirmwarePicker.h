#pragma once
// The server firmware pickers of the manual page: Check Server lists the firmware files the server holds for
// the detected equipment; Download to PC fetches the chosen one on a thread into the family's firmware folder,
// counts it on the server and unpacks it beside itself. Two windows carry the same panel: the stand-alone
// picker (template 501) and the Browse file dialog's server panel (template 178). Closing either stops its
// download and waits for the thread before the picker goes away.
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "update/PageFrame.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ax::update {

// The file names of a firmware list reply: the pieces between "<", "*" and ">", empty ones skipped, at most 100.
std::vector<std::wstring> FirmwareListNames(const std::wstring& reply);

// The local path of the file a picker class is downloading, one per class.
class SharedDownloadPath {
public:
    void Set(std::wstring path);
    std::wstring Get();

private:
    std::mutex m_lock;
    std::wstring m_path;
};

// The server panel's behaviour on the dialog that shows it: the list, the two buttons (ids 1 and 2), the
// progress bar, the status label (1003) and the busy picture.
class ServerPicker {
public:
    struct Controls {
        int list, busy, bar;
    };
    // `boxWhenDone`: a successful download ends with a box saying so.
    ServerPicker(ui::Dialog& dialog, Controls controls, SharedDownloadPath& path, bool boxWhenDone);
    ~ServerPicker();

    // Texts, states and command handlers; called from the dialog's OnInitDialog.
    void Init();
    // A running download stops at its next progress report, a finished one at its next step.
    void Stop();
    // Waits for the download thread.
    void Join();

private:
    void OnCheckServer();
    void OnServerListSelChange();
    void OnDownloadToPc();
    bool PickerDownloadWorker();
    void CheckFailed();

    ui::Dialog& m_dialog;
    Controls m_ids;
    ui::CXPButton m_checkServer, m_downloadToPc;
    SharedDownloadPath& m_path;
    bool m_boxWhenDone;
    std::wstring m_serverFileName, m_serverUrl;
    std::atomic<bool> m_downloadRunning{false};
    PageThread m_download;
};

class MyFileDialogWin7 : public ui::Dialog {
public:
    static constexpr int kTemplate = 501;
    explicit MyFileDialogWin7(ui::Window* parent = nullptr);
    ~MyFileDialogWin7() override;

    static std::wstring DownloadPath();

protected:
    bool OnInitDialog() override;
    // Enter sends Check Server's id and so checks the server; Escape does nothing (it must not start a
    // download).
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { Leave(); }
    bool PreTranslateMessage(ui::Message& msg) override;
    bool OnEraseBkgnd(ui::DC& dc) override;

private:
    void Leave();

    ServerPicker m_picker;
    ui::CXPButton m_cancel;
};

// The server panel that the manual page's Browse file dialog shows under its own controls (template 178).
class MyFileDialogPanel : public ui::Dialog {
public:
    static constexpr int kTemplate = 178;
    MyFileDialogPanel();
    ~MyFileDialogPanel() override;

    static std::wstring DownloadPath();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;

private:
    ServerPicker m_picker;
};

// The manual page's Browse: an open-file dialog with the server panel as its extension.
class MyFileDialog : public ui::FileDialog {
public:
    MyFileDialog(std::wstring_view defaultExt, std::wstring_view filter, const ui::Window* parent);

private:
    MyFileDialogPanel m_panel;
};

} // namespace ax::update
