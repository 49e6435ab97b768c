/*
 * Carries a chosen file from the open dialog to a worker thread and moves the page between busy
 * and idle. Browse stores the choice and enables Update; the derived page then calls StartWorker,
 * which hands the worker its own copy. EnablePage(false) marks the page busy, and ResetPage undoes
 * that and returns to the main window if m_returnToMain was set.
 */
#include "update/ScriptFilePage.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/StopQuestion.h"
#include "ui/CommonDialogs.h"

using namespace ax::ui;

namespace ax::update {

// m_availability is declared before m_controls and so is built first: it reads `controls` before
// the move empties it. Its callback uses m_controls, and must therefore not run during
// construction.
ScriptFilePage::ScriptFilePage(int templateId, const wchar_t* templateName, const wchar_t* lookupTitle,
                               const wchar_t* availabilityLog, Controls controls, Window* parent)
    : PageWindow(templateId, templateName, lookupTitle, true, parent),
      m_availability({*this, lookupTitle, availabilityLog, controls.status, controls.exit,
                      [this](bool enable) {
                          EnablePage(enable);
                          GetDlgItem(m_controls.exit).EnableWindow(enable);
                          GetDlgItem(m_controls.update).EnableWindow(false);
                      }}),
      m_controls(std::move(controls)) {}

// Both are stopped here, while m_controls still exists; it is destroyed before either of them and
// their callbacks read it.
ScriptFilePage::~ScriptFilePage() {
    m_availability.Stop();
    m_worker.Join();
}

bool ScriptFilePage::OnInitDialog() {
    PageWindow::OnInitDialog();
    SubclassButtons({m_controls.browse, m_controls.update, m_controls.exit});
    SubclassButtons(m_controls.buttons);
    HandleCommand(m_controls.exit, [this] { LeavePage(); });
    m_returnToMain = false;
    return true;
}

void ScriptFilePage::Browse(const std::wstring& logLine, const std::wstring& folder, const wchar_t* filter,
                            const wchar_t* title) {
    FileDialog dialog(true, L"Korvan", L"", filter, this);
    Browse(logLine, dialog, folder, title);
}

void ScriptFilePage::Browse(const std::wstring& logLine, FileDialog& dialog, const std::wstring& folder,
                            const wchar_t* title) {
    WriteLog(logLine);
    dialog.SetTitle(title);
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() == IDOK) {
        m_filePath = dialog.GetPathName();
        WriteLog(L"File selected : " + m_filePath);
        m_fileName = dialog.GetFileName();
        // Keeps the final slash: "/a/b/x.qsx" gives "/a/b/". Without a slash, npos + 1 wraps to 0
        // and the folder is empty.
        m_fileFolder = m_filePath.substr(0, m_filePath.rfind(L'/') + 1);
        GetDlgItem(m_controls.update).EnableWindow(true);
        SetDlgItemText(m_controls.fileField, m_fileName);
    } else {
        GetDlgItem(m_controls.update).EnableWindow(false);
        SetDlgItemText(m_controls.fileField, L"");
        WriteLog(L"File not selected");
    }
}

void ScriptFilePage::StartWorker(std::function<void(const ChosenFile&)> work) {
    m_worker.Start([work = std::move(work), file = ChosenFile{m_fileName, m_filePath, m_fileFolder}] {
        WriteLog(L"Manual Update worker thread started");
        work(file);
    });
}

// Not symmetric: enabling leaves Update disabled and the Exit caption unchanged. ResetPage
// restores the caption, and Browse enables Update.
void ScriptFilePage::EnablePage(bool enable) {
    for (int id : m_controls.buttons)
        GetDlgItem(id).EnableWindow(enable);
    GetDlgItem(m_controls.browse).EnableWindow(enable);
    if (!enable) {
        GetDlgItem(m_controls.update).EnableWindow(false);
        SetDlgItemText(m_controls.exit, Text(40));
    }
}

void ScriptFilePage::ResetPage() {
    g_bRun = false;
    g_strMode = L"";
    EnablePage(true);
    GetDlgItem(m_controls.exit).EnableWindow(true);
    GetDlgItem(m_controls.update).EnableWindow(false);
    SetDlgItemText(m_controls.exit, Text(29));
    SetDlgItemText(m_controls.fileField, L"");
    SetDlgItemText(m_controls.status, L"");
    // The exchange clears the flag as it reads it, so one run leads to one return. The redetect
    // flag is set first because Go shows the main window.
    if (m_returnToMain.exchange(false)) {
        g_bRedetectOnShow = true;
        Go(kMainTitle);
    }
}

void ScriptFilePage::LeavePage() {
    {
        // The script waits at its next line while the user decides.
        StopQuestion question;
        // Either answer keeps the page open during a run; after a Yes the user leaves with a
        // second Exit, once the run has ended.
        if (g_bRun) {
            AskStopScript(*this);
            return;
        }
    }
    m_availability.Stop();
    ResetPage();
    Go(kMainTitle);
}

} // namespace ax::update
