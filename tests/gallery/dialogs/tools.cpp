// The Advanced utilities window, its pages and the log e-mail dialog. The window borrows a main window object that is never shown.
#include "app/Ardelux40Dlg.h"
#include "Gallery.h"
#include "tools/CsvViewer.h"
#include "tools/PendingTabPage.h"
#include "tools/SendEmail.h"
#include "tools/Terminal.h"
#include "tools/TextEditor.h"
#include "tools/ToolsHost.h"

namespace {
CArdelux40Dlg& MainWindow() {
    static CArdelux40Dlg window;
    return window;
}
} // namespace

GALLERY_DIALOG(261, [] { return std::make_unique<QzToolsGui>(MainWindow()); });
GALLERY_DIALOG(264, [] { return std::make_unique<Terminal>(); });
GALLERY_DIALOG(kPendingTabTemplate, [] { return std::make_unique<PendingTabPage>(190); });
GALLERY_DIALOG(321, [] { return std::make_unique<Send_Email>(); });
// The editor shows an exported report: an empty field would make a blank picture.
GALLERY_DIALOG(224, [] {
    return std::make_unique<CTextEditor>(nullptr, L"" ARDELUX_FIXTURES L"/reports/binary_all.csv");
});
GALLERY_DIALOG(348, [] { return std::make_unique<CCSVEditor>(); });
