// The information editor of the reports in real windows under a virtual display, as a user fills it: the
// generic report and the certificate are generated with the pointer and the keyboard (xdotool), each value
// typed right after the click on its cell; keys typed into a cell that holds text already (typed before, or
// loaded with "Load From File") are added at its end, and of 40 keys typed into a cell the first 35 stay; a
// loaded value longer than that shows whole, takes no more keys and is shortened at its end. The cells and
// the written PDFs (pdftotext) show every text whole under its own label. Last the wheel turned over the
// column header of the generic report page's grid scrolls the page. "Load From File" with its file dialog
// cancelled (Escape) leaves every value typed as it was and says nothing (not part of the product).
//   info_look <folder for the PNG files>
// Exit code 0 when every typed text arrived whole where it belongs and each notch of the wheel scrolled.
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/certificate/AX4FlatType.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/generic/GenericReportView.h"
#include "reports/generic/QZToolRepDlg.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Input.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

fs::path g_pictures;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

std::string Utf8(const std::wstring& text) {
    return ax::WideToUtf8(text);
}

struct Typing {
    int row;
    std::wstring keys;
    std::vector<std::string> pressed = {}; // keys pressed after those typed ("BackSpace")
};

// Clicks the value cell of each row in turn and types its keys at once, as fast as a hand does; a row may
// come again, its keys then added to what it holds. The cells must then hold `cells` (row, text); then
// "Done". With `load`, "Load From File" is pressed first; with `cancelLoad`, before "Done", and its file
// dialog cancelled.
std::string FillInformation(const std::vector<Typing>& typing,
                            const std::vector<std::pair<int, std::wstring>>& cells, bool load = false,
                            bool cancelLoad = false) {
    Window info;
    if (!WaitUntil([&] {
            info = FindWindow(Text(305));
            return info.IsValid() && info.IsWindowVisible();
        }))
        return "the information dialog did not come up";
    if (!FocusWindow(Utf8(Text(305)))) return "the information dialog cannot be focused";
    const ListCtrl table = info.Item<ListCtrl>(ax::CReportInfoDlg::kTable);
    const Window editor = info.GetDlgItem(ax::CReportInfoDlg::kEditor);
    if (load) {
        if (!ClickOn(info.GetDlgItem(ax::CReportInfoDlg::kLoad))) return "the dialog did not see the pointer over Load";
        if (!WaitUntil([] { return AnswerBox(Utf8(Text(567))); })) return "no box after the load";
        if (!WaitUntil([&] { return FocusWindow(Utf8(Text(305))); }))
            return "the information dialog is not back";
    }
    // A click on a row's caption, near the row's left end, opens no editor: captions cannot be edited.
    Rect row0;
    if (!table.GetItemRect(0, row0, LVIR_BOUNDS)) return "no first row";
    Point caption{row0.left + 20, (row0.top + row0.bottom) / 2};
    table.ClientToScreen(caption);
    if (!SingleClickOn(table, caption))
        return "the dialog did not see the pointer over the first row's caption";
    if (!InputHandled(table, caption))
        return "the dialog did not see the pointer after the click on the caption";
    // Time for an editor that must not come, from the click handled on: one the table still meant to open
    // would show within it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (editor.IsWindowVisible()) return "a click on the first row's caption opened the editor";
    for (const auto& [row, keys, pressed] : typing) {
        Rect cell;
        if (!table.GetSubItemRect(row, 1, cell)) return "no cell for row " + std::to_string(row);
        Point at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        table.ClientToScreen(at);
        // Kept apart from the click before, so that the two make no double click.
        if (!SingleClickOn(table, at))
            return "the dialog did not see the pointer over row " + std::to_string(row);
        if (!TypeKeys(Utf8(keys), 30)) return "xdotool could not type";
        for (const std::string& key : pressed)
            if (!Xdotool({"key", key})) return "xdotool could not press " + key;
        // The editor covers the clicked cell, and only it.
        Rect shown = editor.GetWindowRect(), clicked = cell;
        table.ClientToScreen(clicked);
        if (!editor.IsWindowVisible() || std::abs(shown.top - clicked.top) > 3 ||
            std::abs(shown.bottom - clicked.bottom) > 3)
            return "the editor of row " + std::to_string(row) + " is not over its cell (editor " +
                   std::to_string(shown.top) + ".." + std::to_string(shown.bottom) + ", cell " +
                   std::to_string(clicked.top) + ".." + std::to_string(clicked.bottom) + ")";
    }
    // The row typed last is still in the editor; a busy window may still be taking its last keys.
    const int editing = typing.back().row;
    for (const auto& [row, text] : cells) {
        std::wstring shown;
        if (!WaitUntil([&, row = row, &text = text] {
                shown = row == editing ? editor.GetWindowText() : table.GetItemText(row, 1);
                return shown == text;
            }, std::chrono::seconds(10)))
            return "row " + std::to_string(row) + " holds \"" + Utf8(shown) + "\"";
    }
    if (!SavePicture(info, g_pictures /
                               ("report_information_" + std::to_string(table.GetItemCount()) + "_rows.png")))
        return "no picture of the information dialog";
    if (cancelLoad) {
        if (!ClickOn(info.GetDlgItem(ax::CReportInfoDlg::kLoad)))
            return "the dialog did not see the pointer over Load";
        if (!WaitUntil([] { return ReadFileDialog("Open").shown; })) return "Load From File showed no file dialog";
        if (!FocusWindow("Open") || !WaitUntil([] {
                const FileDialogState state = ReadFileDialog("Open");
                return state.active && (state.keysInChooser || state.locationHasKeys);
            }))
            return "Load From File's file dialog never had the keys";
        if (!Xdotool({"key", "Escape"}) || !WaitUntil([] { return !ReadFileDialog("Open").shown; }))
            return "Escape did not cancel Load From File's file dialog";
        TimeForWhatMustNotCome(); // the box of a load, which would follow the dialog's close at once
        // The box of a load bears the dialog's own title: a second window of that title.
        if (ShownWindowIds(Utf8(Text(567))).size() > 1) return "a cancelled Load From File said it loaded";
        for (const auto& [row, text] : cells)
            if (table.GetItemText(row, 1) != text)
                return "a cancelled Load From File left row " + std::to_string(row) + " holding \"" +
                       Utf8(table.GetItemText(row, 1)) + "\"";
    }
    if (!ClickOn(info.GetDlgItem(IDOK))) return "the dialog did not see the pointer over Done";
    return WaitUntil([&] { return !info.IsValid() || !info.IsWindowVisible(); })
               ? ""
               : "Done did not close the dialog";
}

struct Word {
    std::string text;
    double x, y;
};

// The words of a PDF with their boxes' top left corners, from pdftotext -bbox.
std::vector<Word> PdfWords(const fs::path& pdf) {
    const std::string html = Output("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<Word> words;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return words;
}

// The words on the line of `label` (tops within 6 points), left to right, joined by spaces.
std::string LineOf(const std::vector<Word>& words, const std::string& label) {
    const auto found =
        std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == label; });
    if (found == words.end()) return "";
    std::vector<Word> line;
    for (const Word& w : words)
        if (std::abs(w.y - found->y) < 6) line.push_back(w);
    std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.x < b.x; });
    std::string text;
    for (const Word& w : line)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
}

// The words that start at x from `left` (within 3 points) on the line whose top is `top` (within 6 points).
std::string TextAt(const std::vector<Word>& words, double left, double right, double top) {
    std::vector<Word> line;
    for (const Word& w : words)
        if (std::abs(w.y - top) < 6 && w.x > left - 3 && w.x < right) line.push_back(w);
    std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.x < b.x; });
    std::string text;
    for (const Word& w : line)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
}

// ---- The generic report
// ------------------------------------------------------------------------------------

dltest::DlFile GenericFile() {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.kind = 7;
    file.info = InfoBlock("SN0001", 14, 12, 2026, 9, 5);
    DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}};
    c21.numbers = {0, 2};
    file.channels = {c21};
    for (const char* name : {"Roof", "Hall"}) {
        DlPoint point;
        point.name = name;
        point.values = {Tenths(452), Tenths(301)};
        file.points.push_back(point);
    }
    return file;
}

// The identification is typed in two goes, the second added to the first; the observations are typed with
// 40 keys, of which the cell keeps 35.
const std::wstring kIdentification = L"Torre Norte", kAddress = L"Calle Mayor 12",
                   kObservations = L"abcdefghijklmnopqrstuvwxyzABCDEFGHI";

std::string GenerateGenericReport(ax::CGenericReportView& view, const fs::path& out) {
    if (!WaitUntil([&] { return view.IsWindowVisible() && view.Page() && view.Page()->IsWindowVisible(); }) ||
        !WaitUntil([&] { return ShownOnScreen(TopLevelOf(view)); }))
        return "the report view did not come up";
    ax::CQZToolRepDlg& page = *view.Page();
    // The PDF output, then "Generate report".
    OnUi([&] { input::Click(page.GetDlgItem(ax::CQZToolRepDlg::kPdf).GetNodePtr()); });
    Press(page, ax::CQZToolRepDlg::kGenerate);
    if (!ChooseFile("Save As", out)) return "no save dialog to name the report in";
    const std::string filled = FillInformation(
        {{0, L"Torre"}, {1, kAddress}, {2, L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"}, {0, L" Norte"}},
        {{0, kIdentification}, {1, kAddress}, {2, kObservations}}, false, true);
    if (!filled.empty()) return filled;
    if (!WaitUntil([] { return AnswerBox(Utf8(Text(100))); })) return "no box after the report";
    OnUi([&] { view.EndDialog(IDCANCEL); });
    return "";
}

std::string CheckGenericReport(const fs::path& out) {
    const std::vector<Word> words = PdfWords(out.string() + ".pdf");
    if (words.empty()) return "no PDF report";
    const struct {
        std::wstring label, value;
    } lines[] = {{Text(235), kIdentification}, {Text(278), kAddress}, {Text(286), kObservations}};
    for (const auto& line : lines) {
        const std::string label = Utf8(line.label);
        const std::string shown = LineOf(words, label.substr(0, label.find(' ')));
        if (shown != label + " " + Utf8(line.value)) return "the PDF reads \"" + shown + "\"";
    }
    return "";
}

// ---- The certificate
// ---------------------------------------------------------------------------------------

// C21 measured at HEAD, AMP and F1, at one level.
dltest::DlFile TerrestrialFile() {
    dltest::DlFile file = dltest::CountedPoints(3, 500);
    const char* names[] = {"HEAD", "AMP", "F1"};
    for (std::size_t p = 0; p < file.points.size(); ++p) {
        file.points[p].name = names[p];
        file.points[p].values.front() = dltest::Tenths(500);
    }
    return file;
}

// The site address loaded from Zell_Config.xml is longer than a cell takes from the keys: a key typed at its
// end is refused, and BackSpace takes its last letter.
const std::string kLoadedAddress = "Avenida de la Constitucion 128, Bloque 3B";
const std::wstring kSiteAddress = L"Avenida de la Constitucion 128, Bloque 3", kEngineer = L"José Núñez",
                   kOnBehalfOf = L"Antenas Sur";

std::string GenerateCertificate(ax::CAX4ZellDlg& dialog, const fs::path& out) {
    if (!WaitUntil([&] { return dialog.IsWindowVisible() && dialog.FlatPanel() && dialog.TerGrid(); }) ||
        !WaitUntil([&] { return ShownOnScreen(TopLevelOf(dialog)); }))
        return "the certificate dialog did not come up";
    // The rows' kinds: Off Air, Launch, one flat.
    OnUi([&] {
        const auto& lists = dialog.FlatPanel()->FlatTypeLists;
        for (int row : {0, 1, 2})
            input::Select(lists[size_t(row)]->GetNodePtr(), row == 0 ? 2 : row == 1 ? 3 : 1);
    });
    Press(dialog, ax::CAX4ZellDlg::kGenerate);
    // The channel has no service: go on without.
    if (!WaitUntil([] { return AnswerBox(Utf8(Text(74))); })) return "no question about the services";
    if (!ChooseFile("Save As", out)) return "no save dialog to name the certificate in";
    const std::string filled = FillInformation({{8, L"4", {"BackSpace"}}, {9, kEngineer}, {10, kOnBehalfOf}},
                                               {{8, kSiteAddress}, {9, kEngineer}, {10, kOnBehalfOf}}, true);
    if (!filled.empty()) return filled;
    if (!WaitUntil([] { return AnswerBox(Utf8(Text(101))); })) return "no box after the certificate";
    OnUi([&] { dialog.EndDialog(IDCANCEL); });
    return "";
}

std::string CheckCertificate(const fs::path& pdf) {
    const std::vector<Word> words = PdfWords(pdf);
    if (words.empty()) return "no certificate";
    const auto label =
        std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "behalf"; });
    if (label == words.end()) return "the certificate has no \"On behalf of\"";
    // The page's coordinates count from the bottom; pdftotext's from the top of the 595-point page.
    const double line = label->y;
    const struct {
        std::wstring value;
        double left, right, top;
        const char* where;
    } cells[] = {{kSiteAddress, 451, 813, 595 - 497 - 7, "Site Address"},
                 {kEngineer, 255, 365, line, "Engineers Name"},
                 {kOnBehalfOf, 423, 575, line, "On behalf of"}};
    for (const auto& cell : cells) {
        const std::string shown = TextAt(words, cell.left, cell.right, cell.top);
        if (shown != Utf8(cell.value))
            return std::string("the certificate shows \"") + shown + "\" under " + cell.where;
    }
    return "";
}

// Ends the program at once when a step failed (the dialogs it was driving are still open), with a picture of
// the screen, told with what went wrong before and the steps `notRun`.
void EndOnFailure(const std::string& before, const std::string& failure, const std::string& notRun) {
    if (failure.empty()) return;
    std::system(("import -window root '" + (g_pictures / "info_look_failure.png").string() + "'").c_str());
    EndNow(1, (before.empty() ? "" : before + "; ") + failure +
                  (notRun.empty() ? "" : " (not run: " + notRun + ")"));
}

} // namespace

// The generic report page on a long file: three notches of the wheel down with the pointer over the grid's
// column header, put back on the header before each notch as a user follows it, each scroll the page.
std::string WheelOverGridHeader(ax::CGenericReportView& view) {
    if (!WaitUntil([&] { return view.IsWindowVisible() && view.Page() && view.Page()->IsWindowVisible(); }) ||
        !WaitUntil([&] { return ShownOnScreen(TopLevelOf(view)); }))
        return "the report view did not come up";
    const ax::CQZToolRepDlg& page = *view.Page();
    const ListCtrl grid = page.Item<ListCtrl>(ax::CQZToolRepDlg::kGrid);
    Rect shownArea = page.GetClientRect();
    page.ClientToScreen(shownArea);
    for (int notch = 1; notch <= 3; ++notch) {
        // The header: the strip of the grid above its first row.
        Rect first;
        if (!grid.GetItemRect(0, first, LVIR_BOUNDS)) return "no place of the grid's first row";
        grid.ClientToScreen(first);
        const Rect shown = grid.GetWindowRect();
        const int top = std::max(shown.top, shownArea.top);
        if (first.top - top < 8)
            return "the grid's header left the view before notch " + std::to_string(notch);
        if (!PointAt(grid, {std::max(shown.left, shownArea.left) + 60, (top + first.top) / 2}))
            return "the page did not see the pointer over the grid's header before notch " + std::to_string(notch);
        if (!Xdotool({"click", "5"})) return "xdotool failed";
        if (!WaitUntil([&] { return grid.GetWindowRect().top < shown.top; }, std::chrono::seconds(20)))
            return "notch " + std::to_string(notch) +
                   " of the wheel over the grid's header did not scroll the page";
    }
    OnUi([&] { view.EndDialog(IDCANCEL); });
    return "";
}

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "info_look");
    if (!folder) return 2;
    g_pictures = *folder;
    TempFolder temp;
    const fs::path data = temp.path() / "data", files = temp.path() / "files";
    fs::create_directories(data / "ConfigFiles");
    fs::create_directories(files);
    setenv("HOME", temp.path().c_str(), 1);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::copy_file(bin / "Client.xml", data / "Client.xml");
    fs::copy_file(bin / "ConfigFiles" / "Generic_Config.xml", data / "ConfigFiles" / "Generic_Config.xml");
    // The shipped file is UTF-16LE.
    const auto utf16 = [](const std::string& ascii) {
        std::string bytes;
        for (char c : ascii)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    std::string zell = ax::ReadWholeFile(bin / "ConfigFiles" / "Zell_Config.xml").value_or("");
    const std::string empty = utf16("<SiteAddress/>");
    if (const std::size_t at = zell.find(empty); at != std::string::npos)
        zell.replace(at, empty.size(), utf16("<SiteAddress>" + kLoadedAddress + "</SiteAddress>"));
    std::ofstream(data / "ConfigFiles" / "Zell_Config.xml", std::ios::binary) << zell;
    std::ofstream(files / "run.dl", std::ios::binary) << GenericFile().Bytes();
    std::ofstream(files / "ter.dl", std::ios::binary) << TerrestrialFile().Bytes();
    g_strProgramFolder = ax::FromPath(bin);
    g_strDataFolder = ax::FromPath(data);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    if (!StartDisplay(argc, argv, "info_look")) return 1;
    EndWith("info_look", temp.path());
    settings.LoadLanguage(L"English");
    // Each step runs whatever the one before found in its file.
    std::string failure;
    const auto told = [&](const std::string& fault) { look::AddFault(failure, fault); };
    {
        ax::CGenericReportView view(nullptr, L"run.dl;", ax::FromPath(files));
        std::thread user([&] {
            EndOnFailure(failure, GenerateGenericReport(view, files / "report"),
                         "the certificate; the wheel over the grid's header");
        });
        view.DoModal();
        user.join();
        told(CheckGenericReport(files / "report"));
    }
    {
        ax::CAX4ZellDlg dialog(nullptr);
        dialog.SourceFolder = ax::FromPath(files);
        dialog.FileList = L"ter.dl;";
        std::thread user([&] {
            EndOnFailure(failure, GenerateCertificate(dialog, files / "certificate.pdf"),
                         "the wheel over the grid's header");
        });
        dialog.DoModal();
        user.join();
        told(CheckCertificate(files / "certificate.pdf"));
    }
    {
        dltest::DlFile file = GenericFile();
        const std::vector<dltest::DlPoint> two = file.points;
        for (int copy = 0; copy < 60; ++copy)
            file.points.insert(file.points.end(), two.begin(), two.end());
        std::ofstream(files / "long.dl", std::ios::binary) << file.Bytes();
        ax::CGenericReportView view(nullptr, L"long.dl;", ax::FromPath(files));
        std::thread user([&] { EndOnFailure(failure, WheelOverGridHeader(view), ""); });
        view.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    if (!failure.empty()) {
        std::fprintf(stderr, "info_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("info_look: every typed text is in the reports\n");
    return 0;
}
