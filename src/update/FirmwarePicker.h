#pragma once
// The server firmware picker of the manual page (template 501): Check Server lists the firmware files the
// server holds for the detected equipment; Download to PC fetches the chosen one on a thread into the family's
// firmware folder, counts it on the server and unpacks it beside itself. Closing the picker stops its download
// and waits for the thread before the picker goes away.
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "update/PageFrame.h"

#include <atomic>
#include <string>
#include <vector>

namespace ax::update {

// The file names of a firmware list reply: the pieces between "<", "*" and ">", empty ones skipped, at most 100.
std::vector<std::wstring> FirmwareListNames(const std::wstring& reply);

class MyFileDialogWin7 : public ui::Dialog {
public:
    static constexpr int kTemplate = 501;
    explicit MyFileDialogWin7(ui::Window* parent = nullptr);
    ~MyFileDialogWin7() override;

    // The local path of the file being downloaded, shared by every picker of this class.
    static std::wstring DownloadPath();

protected:
    bool OnInitDialog() override;
    // Enter checks the server; Escape does nothing (it must not start a download).
    void OnOK() override { OnCheckServer(); }
    void OnCancel() override {}
    void OnClose() override { Leave(); }
    bool PreTranslateMessage(ui::Message& msg) override;
    bool OnEraseBkgnd(ui::DC& dc) override;

private:
    void OnCheckServer();
    void OnServerListSelChange();
    void OnDownloadToPc();
    bool PickerDownloadWorker();
    void Leave();
    void CheckFailed();

    std::wstring m_serverFileName, m_serverUrl;
    std::atomic<bool> m_downloadRunning{false};
    PageThread m_download;
};

} // namespace ax::update
