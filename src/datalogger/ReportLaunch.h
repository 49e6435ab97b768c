#pragma once
// The reports the data logger page opens with its View button. Each report library registers the way its
// report runs before the page is used (the program's main() does so); a kind without a registration tells the
// user that this version does not offer it.
#include <functional>
#include <memory>
#include <string>

namespace ax {

namespace ui {
class Window;
}

// The page's report list: entries 0 to 3 are the installation reports, 4 the generic report, 5 the
// broadcaster certificate.
enum class ReportKind { Installation, Generic, Certificate };

// Which report kind an entry of the page's report list opens.
ReportKind ReportKindOfEntry(int entry);

struct ReportRequest {
    ui::Window* page = nullptr;
    int type = 0;          // the entry of the report list (the installation report type for 0 to 3)
    std::wstring fileList; // the checked files' names, each followed by ";"
    std::wstring folder;   // the folder they lie in
    std::wstring title;    // the entry's text in the current language
};

// Runs the report modally. What it returns is kept by the page until its next View, a change of the report
// kind or of the folder, the host's closing or the page's end, and released then.
using ReportLauncher = std::function<std::shared_ptr<void>(const ReportRequest& request)>;

void RegisterReportLauncher(ReportKind kind, ReportLauncher launcher);
// An empty launcher when the kind has none.
ReportLauncher FindReportLauncher(ReportKind kind);
// Forgets every launcher (tests).
void ClearReportLaunchers();

} // namespace ax
