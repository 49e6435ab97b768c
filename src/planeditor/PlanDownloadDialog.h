#pragma once
// The plan download site list (template 394): web sites offering channel plans, from the "PlanWebsite" entries
// of Client.xml or, when it lists none, three built-in ones; "Go" or a double click opens the chosen site in
// the user's browser.
#include "app/WorkerThread.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/FlatButton.h"

#include <string>
#include <vector>

class ChannelPlan_Download : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 394;
    static constexpr int kGo = 1000, kExit = 1001, kSites = 1034, kPrompt = 3931, kMessage = 3945;

    explicit ChannelPlan_Download(ax::ui::Window* parent = nullptr) : Dialog(kTemplate, parent) {}

    // The sites offered: Client.xml's, else the built-in ones.
    static std::vector<std::wstring> PlanWebsites();

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void OnGoButton();
    void OnSiteDoubleClick();

    ax::ui::CXPButton m_go, m_exit;
    ax::ui::CFileDropListCtrl m_sites;
    WorkerThread m_browser{WorkerThread::kEndsWithProgram}; // the browser of the chosen site, which may run until it is closed
};
