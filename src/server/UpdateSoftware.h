#pragma once
// The program update offer (template 277, modeless): download the newer installer now, or be reminded later.
// The installer is saved where the user chooses and its folder is shown; the program never starts it.
#include <string>
#include <thread>

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

class UpdateSoftware : public ax::ui::Dialog {
public:
    UpdateSoftware(ax::ui::Window* parent, std::wstring installerUrl);
    ~UpdateSoftware() override;

    // Waits for a running download to end (tests; the program keeps the dialog until it ends).
    void WaitForDownload();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { EndDialog(ax::ui::IDCANCEL); }
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void OnOkButton();
    void DownloadInstallerThread();

    std::wstring m_installerUrl;
    ax::ui::ComboBox m_period;
    ax::ui::CXPButton m_ok, m_cancel;
    std::thread m_download;
};
