// The program's saves over an earlier file, each in its own window as the program shows it, framed by jwm: the
// user opens the save dialog, types in GTK's file chooser the name of the earlier file without its extension
// and Return; the question "<name> already exists. Do you want to replace it?" comes about the file the save
// writes, No brings the chooser back, Escape gives the save up, and the earlier file holds its bytes. (Save one
// Plan adds the extension itself and asks a question of its own.) Not part of the product.
//   saves_look
// Exit code 0 when every save asked and kept the earlier file; otherwise the first that did not, and the saves
// not run after it.
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Gtk.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/MenuKeys.h"
#include "look/TableProgram.h"
#include "planeditor/look/PlanPage.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "reports/certificate/AX4FlatType.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/generic/GenericReportView.h"
#include "reports/generic/QZToolRepDlg.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "server/UpdateSoftware.h"
#include "servers/ServletDouble.h"
#include "tools/TextEditor.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace ax::ui;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr char kSaveAs[] = "Save As", kQuestion[] = "Confirm Save As";

struct Folders {
    fs::path saves, measured; // where the saves go; the measurements the reports read
};

// Opens the save dialog of a window shown; false when it did not open.
using Reach = std::function<bool()>;
// Runs the window of a save with `user` beside it on a thread of its own, who `reach`es its save dialog (given
// by the window) and ends the program at once, told, on a fault: a box or a dialog may still wait for an
// answer. The window ends when `user` is done; what the window's own start or end found wrong.
using User = std::function<std::string(const Reach&)>;
using Session = std::function<std::string(const Folders&, const User& user)>;

struct Save {
    const char* name;
    const char *typed, *written; // the bare name typed, the file the save writes
    Session session;
};

// Runs the modal `dialog` with `user` beside it, who reaches its save dialog with `reach` once the dialog is
// shown on the screen, then ends it.
std::string Beside(Dialog& dialog, const User& user, const Reach& reach) {
    return look::BesideModal(dialog, [&] {
        const std::string fault = user(
            [&] { return look::WaitUntil([&] { return look::ShownOnScreen(look::TopLevelOf(dialog)); }) && reach(); });
        look::OnUi([&] { dialog.EndDialog(IDCANCEL); });
        return fault;
    });
}

// One digital channel at the test points `points`.
dltest::DlFile Measurements(std::initializer_list<const char*> points) {
    dltest::DlFile file;
    file.header = "PLAN1";
    file.info = dltest::InfoBlock("SN0103", 14, 12, 2026, 9, 5);
    dltest::DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}};
    c21.numbers = {3, 2};
    file.channels = {c21};
    for (const char* name : points) {
        dltest::DlPoint point;
        point.name = name;
        point.values = {dltest::Tenths(500), dltest::Tenths(300)};
        file.points.push_back(point);
    }
    return file;
}
// The test points an installation report names: the head end, the amplifier, a flat; and with a second flat,
// the two flats the ends of a branch.
constexpr wchar_t kMeasured[] = L"run.dl;", kBranched[] = L"branch.dl;";

// The generic report page on the measurements with the outputs `pdf` (beside the CSV file) ticked.
Session GenericReport(bool pdf) {
    return [pdf](const Folders& f, const auto& user) {
        ax::CGenericReportView view(nullptr, kMeasured, ax::FromPath(f.measured));
        return Beside(view, user, [&] {
            if (!look::WaitUntil([&] { return view.Page() && view.Page()->IsWindowVisible(); })) return false;
            const ax::CQZToolRepDlg& page = *view.Page();
            look::OnUi([&] { page.Item<Button>(ax::CQZToolRepDlg::kPdf).SetCheck(pdf); });
            return look::ClickOn(page.GetDlgItem(ax::CQZToolRepDlg::kGenerate));
        });
    };
}

// The installation report on the measurements with a branch with the one output `pdf` ticked, the CSV file
// else. The PDF needs the input and the output among the test points and a branch's best and worst points:
// the four rows are typed so.
Session InstallationReport(bool pdf) {
    return [pdf](const Folders& f, const auto& user) {
        ax::CTdt2006Dlg report(nullptr);
        report.ReportType = 1;
        report.DataFolder = ax::FromPath(f.measured);
        report.FileListText = kBranched;
        ax::ReportHolder holder(nullptr, &report, 1);
        return Beside(holder, user, [&] {
            if (!look::WaitUntil([&] { return report.IsWindowVisible() && holder.Panel(); })) return false;
            look::OnUi([&] {
                report.Item<Button>(ax::CTdt2006Dlg::kCsv).SetCheck(!pdf);
                report.Item<Button>(ax::CTdt2006Dlg::kPdf).SetCheck(pdf);
                constexpr int kBest = 1, kWorst = 2, kInput = 3, kOutput = 4; // in the type lists' order
                const ax::BranchType& panel = *holder.Panel();
                for (const auto& [row, type] : {std::pair{0, kInput}, {1, kOutput}, {2, kBest}, {3, kWorst}})
                    panel.TypeList(row).SetCurSel(type);
                for (const int row : {2, 3})
                    panel.BranchList(row).SetCurSel(panel.BranchList(row).FindStringExact(-1, L"1"));
            });
            return look::ClickOn(report.GetDlgItem(ax::CTdt2006Dlg::kGenerate));
        });
    };
}

// The certificate dialog on the measurements: its rows Off Air, Launch and a flat.
template <class Press> Session Certificate(Press press) {
    return [press](const Folders& f, const auto& user) {
        ax::CAX4ZellDlg dialog(nullptr);
        dialog.SourceFolder = ax::FromPath(f.measured);
        dialog.FileList = kMeasured;
        return Beside(dialog, user, [&] {
            if (!look::WaitUntil([&] { return dialog.FlatPanel() && dialog.TerGrid(); })) return false;
            look::OnUi([&] {
                const auto& lists = dialog.FlatPanel()->FlatTypeLists;
                for (const auto& [row, type] : {std::pair{0, 2}, {1, 3}, {2, 1}})
                    lists[size_t(row)]->SetCurSel(type);
            });
            return press(dialog);
        });
    };
}

const Save kSaves[] = {
    {"Save Plan Set in the plan editor", "myset", "myset.QSX",
     [](const Folders&, const auto& user) {
         return plan_look::OnPlanTab(plan_look::FillPlans, [&](ChannelPlanEditor& page) {
             return user([&] { return look::ClickOn(page.GetDlgItem(plan_editor_ids::kSavePlanSet)); });
         });
     }},
    {"the text editor's Save As", "nota", "nota.txt",
     [](const Folders& f, const auto& user) {
         const fs::path opened = f.measured / "opened.txt";
         ax::ReplaceFile(opened, "typed before\n");
         CTextEditor editor(nullptr, ax::FromPath(opened));
         constexpr int kSaveAsEntry = 4;
         return Beside(editor, user, [&] { return look::ChooseMenuCommand(ax::FromPath(opened), kSaveAsEntry); });
     }},
    {"the information dialog's Save To File", "info", "info.XML",
     [](const Folders&, const auto& user) {
         ax::CReportInfoDlg info(nullptr);
         info.RowCount = ax::CReportInfoDlg::kGenericRows;
         return Beside(
             info,
             [&](const Reach& reach) {
                 user(reach);
                 // A save given up says it did not save.
                 return look::WaitUntil([] { return look::AnswerBox(look::ShownText(99)); }, 20s)
                            ? std::string()
                            : std::string("no box after the save was given up");
             },
             [&] { return look::ClickOn(info.GetDlgItem(ax::CReportInfoDlg::kSave)); });
     }},
    {"the generic report's CSV", "report", "report.csv", GenericReport(false)},
    {"the generic report's PDF", "summary", "summary.pdf", GenericReport(true)},
    {"the installation report's CSV", "points", "points.csv", InstallationReport(false)},
    {"the installation report's PDF", "install", "install.pdf", InstallationReport(true)},
    {"the certificate's PDF", "cert", "cert.pdf", Certificate([](ax::CAX4ZellDlg& dialog) {
         // The channel has no service: the certificate goes on without.
         return look::ClickOn(dialog.GetDlgItem(ax::CAX4ZellDlg::kGenerate)) &&
                look::WaitUntil([] { return look::AnswerBox(look::ShownText(74)); }, 20s);
     })},
    {"the certificate's CSV", "grid", "grid.csv", Certificate([](ax::CAX4ZellDlg& dialog) {
         return look::ClickOn(dialog.GetDlgItem(ax::CAX4ZellDlg::kTerCsv));
     })},
    {"the installer's download", "Setup", "Setup.exe",
     [](const Folders&, const auto& user) {
         UpdateSoftware offer(nullptr, L"http://127.0.0.1:1/Setup.exe");
         offer.Create();
         offer.ShowWindow(SW_SHOW);
         constexpr int kOk = 1001;
         const std::string fault = look::AsUser<std::string>([&] {
             return user([&] {
                 return look::WaitUntil([&] { return look::ShownOnScreen(offer); }) &&
                        look::ClickOn(offer.GetDlgItem(kOk));
             });
         });
         offer.WaitForDownload();
         offer.DestroyWindow();
         return fault;
     }},
};

// The save dialog, once reached, named the earlier file without its extension: the question, No, the chooser
// back, Escape. A fault, or empty.
std::string RefusedReplace(const Save& s, const Folders& f, const Reach& reach) {
    const fs::path earlier = f.saves / s.written;
    const std::string bytes = "earlier " + std::string(s.written);
    ax::ReplaceFile(earlier, bytes);
    if (!reach()) return "its save dialog could not be opened";
    if (!look::ChooseFile(kSaveAs, f.saves / s.typed)) return "the bare name could not be typed and accepted";
    std::string asked;
    if (!look::WaitUntil([&] { return !(asked = look::MessageBoxText(kQuestion)).empty(); }, 20s))
        return "no question came; " + std::string(s.written) + " now holds \"" +
               ax::ReadWholeFile(earlier).value_or("<nothing>") + "\"";
    if (const std::string expected = std::string(s.written) + " already exists.\nDo you want to replace it?";
        asked != expected)
        return "the question read \"" + asked + "\"";
    if (!look::AnswerBoxWith(kQuestion, "alt+n")) return "the question did not take No";
    if (!look::WaitUntil([] { return look::ReadFileDialog(kSaveAs).shown; }, 20s))
        return "No did not bring the chooser back";
    // The chooser takes the keys back once the question's own run has let them go: Escape is pressed when it
    // has them, and once more should the first still have gone to the question on its way out.
    const auto chooserHasKeys = [] {
        const look::FileDialogState state = look::ReadFileDialog(kSaveAs);
        return state.active && (state.keysInChooser || state.locationHasKeys);
    };
    const auto givenUp = [] { return !look::ReadFileDialog(kSaveAs).shown; };
    for (int press = 0; press < 2 && !givenUp(); ++press)
        if (look::FocusWindow(kSaveAs) && look::WaitUntil(chooserHasKeys, 20s) && look::Xdotool({"key", "Escape"}))
            look::WaitUntil(givenUp, 10s);
    if (!look::WaitUntil(givenUp, 10s)) return "Escape did not give the save up";
    if (const std::string now = ax::ReadWholeFile(earlier).value_or("<nothing>"); now != bytes)
        return "No and Escape left " + std::string(s.written) + " holding \"" + now + "\"";
    return "";
}

} // namespace

int main(int argc, char** argv) {
    look::Installation installation;
    const Folders folders{installation.temp.path() / "saves", installation.temp.path() / "measured"};
    fs::create_directories(folders.saves);
    fs::create_directories(folders.measured);
    fs::copy(fs::path(ARDELUX_SOURCE_DIR) / "data" / "ConfigFiles", installation.data / "ConfigFiles");
    std::ofstream(folders.measured / "run.dl", std::ios::binary) << Measurements({"HEAD", "AMP", "F1"}).Bytes();
    std::ofstream(folders.measured / "branch.dl", std::ios::binary)
        << Measurements({"HEAD", "AMP", "F1", "F2"}).Bytes();
    // The update servlet allows the installer's download.
    ServletDouble servlets(installation.temp.path(), R"({"/servlet/SoftwareUpdate": "ALLOW"})");
    std::ofstream(installation.program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << servlets.BaseUrl()
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<10>SoftwareUpdate</10>\n</Server>\n";
    look::EndStopping([&] { servlets.Stop(); });
    return look::CheckUnderWindowManager(
        "saves_look", argc, argv,
        [&](const fs::path&) {
            for (std::size_t i = 0; i < std::size(kSaves); ++i) {
                const Save& s = kSaves[i];
                const auto fail = [&](const std::string& fault) {
                    const std::string notRun = look::NamesFrom(kSaves, i + 1);
                    look::EndNow(1, std::string(s.name) + ", \"" + s.typed + "\" over " + s.written + ": " +
                                        fault + (notRun.empty() ? "" : "; not run: " + notRun));
                };
                const std::string fault = s.session(folders, [&](const Reach& reach) {
                    if (const std::string refused = RefusedReplace(s, folders, reach); !refused.empty())
                        fail(refused);
                    return std::string();
                });
                if (!fault.empty()) fail(fault);
            }
            return std::string();
        },
        "", std::to_string(std::size(kSaves)) + " saves asked before replacing the file they write, and No kept it");
}
