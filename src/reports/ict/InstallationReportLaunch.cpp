#include "reports/ict/InstallationReportLaunch.h"

#include "datalogger/ReportLaunch.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"

namespace ax {

// The page keeps the report dialog (and with it the report writer) until its next View; the host goes
// when it closes.
void RegisterInstallationReport() {
    RegisterReportLauncher(ReportKind::Installation, [](const ReportRequest& request) -> std::shared_ptr<void> {
        auto report = std::make_shared<CTdt2006Dlg>(request.page);
        report->ReportType = request.type;
        report->FileListText = request.fileList;
        report->DataFolder = request.folder;
        ReportHolder(nullptr, report.get(), request.type).DoModal();
        return report;
    });
}

} // namespace ax
