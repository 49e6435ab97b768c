#pragma once
// The installation report host (template 330): a modal window titled with the regulation or protocol of the
// report type, with the customer logo, the "Block:" check box the report dialog's measurement lists obey, the
// branch and type panel on the left and the report dialog on the right. The report dialog belongs to the
// caller; the panel to the host:
//   CTdt2006Dlg report(nullptr); report.ReportType = 1; report.DataFolder = ...; report.FileListText = ...;
//   ReportHolder(nullptr, &report, 1).DoModal();
#include <memory>
#include <string>

#include "app/CaptionSkin.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace ax {

class BranchType;
class CTdt2006Dlg;

class ReportHolder : public ui::Dialog {
public:
    static constexpr int kTemplate = 330, kReportArea = 3798, kPanelArea = 3799, kLogo = 3836, kBlock = 1219,
                         kBlockLabel = 3801, kBroadcastLabel = 3802;

    ReportHolder(ui::Window* parent, CTdt2006Dlg* report, int reportType);
    ~ReportHolder() override;

    // The window title of a report type (empty outside 0 to 3).
    static std::wstring Title(int reportType);
    CTdt2006Dlg* ReportDialog() const { return m_report; }
    BranchType* Panel() const { return m_panel.get(); }

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    // Enter and Escape leave the host open; only its close button ends it.
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;

private:
    void EmbedReportDialog();
    void EmbedBranchPanel();

    app::CaptionSkin m_skin;
    CTdt2006Dlg* m_report;
    std::unique_ptr<BranchType> m_panel;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    int m_reportType;
};

} // namespace ax
