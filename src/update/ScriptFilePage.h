#pragma once
// What the manual and QSX file pages share: a file chosen on the PC with Browse, a worker that runs it, the
// availability check that leads to the automatic page, the page's busy and idle states, and the way back.
#include "ui/CommonDialogs.h"
#include "update/AvailabilityCheck.h"
#include "update/PageFrame.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace ax::update {

class ScriptFilePage : public PageWindow {
protected:
    struct Controls {
        int fileField, browse, update, exit, status;
        std::vector<int> buttons; // disabled while busy, besides Browse and Update
    };
    ScriptFilePage(int templateId, const wchar_t* templateName, const wchar_t* lookupTitle,
                   const wchar_t* availabilityLog, Controls controls, ui::Window* parent);
    ~ScriptFilePage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { LeavePage(); }

    // The open dialog in `folder` (the process's current folder stays as it is); OK enables Update.
    void Browse(const std::wstring& logLine, const std::wstring& folder, const wchar_t* filter,
                const wchar_t* title);
    void Browse(const std::wstring& logLine, ui::FileDialog& dialog, const std::wstring& folder,
                const wchar_t* title);
    // The file the user chose, as a worker takes it when it starts: Browse may choose again meanwhile.
    struct ChosenFile {
        std::wstring name, path, folder;
    };
    // Starts the worker with the chosen file unless one runs.
    void StartWorker(std::function<void(const ChosenFile&)> work);
    void EnablePage(bool enable);
    // Idle again; back at the main window, which forgets the equipment, when m_returnToMain was set.
    void ResetPage();
    void LeavePage();

    std::wstring m_fileName, m_filePath, m_fileFolder;
    std::atomic<bool> m_returnToMain{false};
    PageThread m_worker;
    AvailabilityCheck m_availability;

private:
    Controls m_controls;
};

} // namespace ax::update
