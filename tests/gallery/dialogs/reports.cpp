// The reports' dialogs: the generic report view with its page and grid on a small binary data logger file (the
// page's template alone opens as a plain dialog), the certificate information dialog in its generic mode, and
// the installation reports' host with its report dialog and branch and type panel on a satellite file (the
// dialog, the panel and the cover over the grid also alone), and their observations dialog.
#include <filesystem>
#include <fstream>

#include "Gallery.h"
#include "datalogger/DlFileBuilder.h"
#include "platform/Paths.h"
#include "reports/generic/GenericReportView.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ObservationDlg.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"

namespace {

// A file of four channels and ten test points in a folder of the gallery's own: run.dl terrestrial, sat.dl
// satellite.
std::wstring LoggerFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "ardelux_gallery_reports";
    std::filesystem::create_directories(folder);
    dltest::DlFile file;
    file.header = "PLAN1";
    file.info = dltest::InfoBlock("SN0001", 14, 12, 2026, 9, 5);
    for (const char* name : {"C21", "C27", "C34", "C45"}) {
        dltest::DlChannel channel;
        channel.name = name;
        channel.params = {{2, 0, 0, 0, 0}};
        channel.numbers = {0, 2, 4};
        file.channels.push_back(channel);
    }
    for (int p = 0; p < 10; ++p) {
        dltest::DlPoint point;
        point.name = "Flat " + std::to_string(p + 1);
        for (size_t v = 0; v < 3 * file.channels.size(); ++v)
            point.values.push_back(dltest::Tenths(int(450 + 7 * v + 3 * p)));
        file.points.push_back(point);
    }
    std::ofstream(folder / "run.dl", std::ios::binary) << file.Bytes();
    file.kind = 5;
    std::ofstream(folder / "sat.dl", std::ios::binary) << file.Bytes();
    return ax::FromPath(folder);
}

std::unique_ptr<ax::CTdt2006Dlg> InstallationReport() {
    auto report = std::make_unique<ax::CTdt2006Dlg>(nullptr);
    report->ReportType = 1;
    report->DataFolder = LoggerFolder();
    report->FileListText = L"sat.dl;run.dl;";
    return report;
}

// Each row of a branch and type panel as the user fills it: the widest branch number and type text of its
// lists, so that the check measures what they show.
void ChooseWidest(const ax::BranchType& panel) {
    for (int r = 0; r < panel.RowCount(); ++r)
        for (ax::ui::ComboBox list : {panel.BranchList(r), panel.TypeList(r)}) {
            int widest = 0;
            for (int i = 1; i < list.GetCount(); ++i)
                if (list.GetLBText(i).size() > list.GetLBText(widest).size()) widest = i;
            list.SetCurSel(widest);
        }
}

// The host with the report dialog it shows, which its caller owns.
struct OwnedReport {
    std::unique_ptr<ax::CTdt2006Dlg> report = InstallationReport();
};
struct GalleryReportHolder : OwnedReport, ax::ReportHolder {
    GalleryReportHolder() : ReportHolder(nullptr, report.get(), 1) {}
    bool OnInitDialog() override {
        ReportHolder::OnInitDialog();
        if (Panel()) ChooseWidest(*Panel());
        return true;
    }
};

struct GalleryBranchType : ax::BranchType {
    GalleryBranchType() : BranchType(nullptr) {
        report->TestPointCount = 4;
        report->TestPoints.resize(4);
        for (int p = 0; p < 4; ++p)
            report->TestPoints[p].Name = L"Flat " + std::to_wstring(p + 1);
        SetReport(report.get());
    }
    bool OnInitDialog() override {
        BranchType::OnInitDialog();
        ChooseWidest(*this);
        return true;
    }
    std::unique_ptr<ax::CTdtReports> report = std::make_unique<ax::CTdtReports>();
};

} // namespace

GALLERY_DIALOG(ax::CGenericReportView::kTemplate,
               [] { return std::make_unique<ax::CGenericReportView>(nullptr, L"run.dl;", LoggerFolder()); });
GALLERY_DIALOG(ax::CReportInfoDlg::kTemplate, [] {
    auto dialog = std::make_unique<ax::CReportInfoDlg>(nullptr);
    dialog->RowCount = 3;
    return dialog;
});
GALLERY_DIALOG(ax::CObservationDlg::kTemplate, [] {
    auto dialog = std::make_unique<ax::CObservationDlg>(nullptr);
    dialog->Prompt = L"Ahora puede añadir anotaciones a la tabla 3.4 (medidas de BER):";
    return dialog;
});
GALLERY_DIALOG(ax::ReportHolder::kTemplate, [] { return std::make_unique<GalleryReportHolder>(); });
GALLERY_DIALOG(ax::CTdt2006Dlg::kTemplate, [] { return InstallationReport(); });
GALLERY_DIALOG(ax::BranchType::kTemplate, [] { return std::make_unique<GalleryBranchType>(); });
GALLERY_DIALOG(ax::CTdt2006Dlg::kCoverTemplate, [] { return std::make_unique<ax::GridCover>(nullptr); });
