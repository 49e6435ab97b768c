/*
 * Registers the Generic launcher, which builds the view from a request, runs it modally and
 * returns it only after it has closed.
 */
#include "reports/generic/GenericReportLaunch.h"

#include "datalogger/ReportLaunch.h"
#include "reports/generic/GenericReportView.h"

namespace ax {

void RegisterGenericReport() {
    RegisterReportLauncher(ReportKind::Generic, [](const ReportRequest& request) -> std::shared_ptr<void> {
        auto view = std::make_shared<CGenericReportView>(nullptr, request.fileList, request.folder);
        view->DoModal();
        return view;
    });
}

} // namespace ax
