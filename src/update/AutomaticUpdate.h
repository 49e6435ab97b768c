#pragma once
// The automatic update page (template 130, lookup title "Automatic"): shows the firmware the server offers for
// the detected equipment (the availability answer arrives in g_strMode behind "Ardelux" or "Manual"); Update
// runs the worker that asks the server for the firmware, downloads and unpacks the archive, checks the update
// folder against the equipment and hands it to the script engine.
#include "app/WorkerThread.h"
#include "server/Blinker.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "update/PageFrame.h"

#include <atomic>
#include <string>
#include <memory>
#include <vector>

namespace ax::update {

// The fields of a server answer: the pieces between runs of "<" and ">", empty ones skipped, at most `limit`.
std::vector<std::wstring> AnswerFields(const std::wstring& answer, size_t limit);
// The feature text and the version of an availability answer (the part after its first "E").
std::vector<std::wstring> AvailabilityFields(std::wstring answer);
// The registration link of a "Newuser" answer: the answer itself, where the first item after its first "&" that
// holds "model=" becomes "model=" + the equipment's name ("+" spelt "PLUS") wherever its text occurs.
std::wstring RegistrationLink(const std::wstring& answer, const std::wstring& equipmentName);

class AutomaticUpdate : public PageWindow {
public:
    static constexpr int kTemplate = 130;
    explicit AutomaticUpdate(ui::Window* parent = nullptr);
    ~AutomaticUpdate() override;

    // The update folder's ".INI" checked against the detected equipment (name block and subfamily id).
    bool CheckUpdateFolder(const std::wstring& folder);
    const std::wstring& AvailableVersion() const { return m_availableVersion; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnUpdate(); }
    void OnCancel() override { StopAutomaticUpdate(); }
    void OnClose() override { StopAutomaticUpdate(); }
    void OnShow(bool shown) override;
    int LogoPicture() const override { return 3515; }

private:
    void ApplyStyles();
    void ApplyTexts();
    void OnUpdate();
    void StopAutomaticUpdate();
    void SetAutomaticControls(bool enable);
    void LeaveAutomaticPage();

    void AutomaticUpdateWorker();
    bool QueryFirmware();
    bool ParseServerError(const std::wstring& answer);
    std::wstring CreateFirmwareFolders();
    // The download of the firmware archive: what went wrong, as the error box tells it; empty when the archive
    // is there or the user stopped the download.
    std::wstring StartFirmwareDownload();
    std::wstring DownloadFirmwareFile();
    // Unpacks the archive beside itself; false (and nothing left of it) when it does not unpack.
    bool UnzipFirmware();
    void GiveUp();
    // The user stopped the worker (Cancel while it works between a download and a script, or a move away).
    bool Stopped() const;

    std::wstring m_availableVersion, m_firmwareUrl, m_firmwareFileName, m_firmwareFolder, m_zipPath;
    std::atomic<bool> m_downloadRunning{false};
    PageThread m_worker;
    WorkerThread m_browser{WorkerThread::kEndsWithProgram}; // the registration page's browser, which may run until it is closed
    Blinker m_statusBlinker;
};

} // namespace ax::update
