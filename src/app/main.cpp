/*
 * Registers the program's pages and tools, starts the ui toolkit and hands control to the
 * application object until the program ends. The registrations come before InitInstance, which
 * receives the arguments and the single-instance object. The exit status is 1 when the toolkit
 * cannot start, else 0.
 */
#include "app/Ardelux40App.h"
#include "foundation/Log.h"
#include "foundation/WinVersion.h"
#include "loggerpage/DataLoggerDlg.h"
#include "planeditor/ChannelPlanEditor.h"
#include "reports/certificate/CertificateLaunch.h"
#include "reports/generic/GenericReportLaunch.h"
#include "reports/ict/InstallationReportLaunch.h"
#include "resource/ResourceWindow.h"
#include "tools/SendEmail.h"
#include "tools/TextEditor.h"
#include "tools/ToolsHost.h"
#include "ui/wx/WxBackend.h"
#include "update/UpdatePages.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The program's own name is left out: "Ardelux4 Hide" gives the one argument "Hide".
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    WinVersionInfo versionDetection;
    ax::update::RegisterUpdatePages();
    RegisterResourceWindow();
    RegisterToolsHost();
    RegisterPlanEditor();
    RegisterLogMail();
    RegisterTextEditor();
    RegisterDataLoggerPage();
    ax::RegisterGenericReport();
    ax::RegisterInstallationReport();
    ax::RegisterCertificateReport();
    CArdelux40App app;
    // What the toolkit finds wrong goes to the daily log for support; the user is never asked about it.
    ax::ui::wx::ReportToolkitAssertions(WriteLog);
    if (!ax::ui::wx::Start(argc, argv)) {
        std::fprintf(stderr,
                     "Ardelux4 needs a desktop session, and no display could be opened. Start it from a "
                     "desktop terminal, or under a virtual display: xvfb-run -a Ardelux4\n");
        return 1;
    }
    // Lives in main, so a lock it acquires is held until the toolkit has stopped and main returns.
    SingleInstance instance;
    app.InitInstance(arguments, instance);
    ax::ui::wx::Stop();
    return 0;
}
