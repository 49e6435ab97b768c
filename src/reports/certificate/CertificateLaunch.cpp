#include "reports/certificate/CertificateLaunch.h"

#include "datalogger/ReportLaunch.h"
#include "reports/certificate/AX4ZellDlg.h"

namespace ax {

void RegisterCertificateReport() {
    RegisterReportLauncher(ReportKind::Certificate, [](const ReportRequest& request) -> std::shared_ptr<void> {
        // A writer made and dropped at once reads the limits file, so a missing one is reported before the
        // dialog opens.
        std::make_unique<CAX4ZellReports>().reset();
        auto dialog = std::make_shared<CAX4ZellDlg>(request.page);
        dialog->SourceFolder = request.folder;
        dialog->FileList = request.fileList;
        dialog->DoModal();
        return dialog;
    });
}

} // namespace ax
