// The certificate dialog in real windows under a virtual display, on terrestrial files of 30 test points and
// of the most the window takes, scrolled with the mouse wheel (over the flat-type lists and over the grid)
// and by dragging the scroll bar's thumb, to the middle and to the end. After each, the user clicks the
// flat-type list beside a test point as the screen shows it, makes it the Launch point and generates the
// certificate: the PDF's Launch level is that test point's. On the way every flat-type list in view stands
// level with its test point's row and the grid's, each wheel notch scrolls the grid, and the end of a scroll
// shows the last rows. Then a list the scroll bar took out of view takes End and Home: no choice changes out
// of view. A measurement list, a service list and a row's flat-type list each take every kind of key after
// the thumb or the wheel took them out of view: nothing changes out of view. With the thumb at the top, at a
// third and at the end, every flat-type list in view stands within its row as tall as the toolkit shows it,
// and Flat chosen with the pointer at the top edge of the first row shown and the bottom edge of the last
// reaches the PDF for those two test points.
//   certificate_rows_look <folder for the PNG files and the certificates>
// Exit code 0 when every choice reaches the certificate for its own test point; 1 otherwise, each run's fault
// told (and the runs a fault left unreachable named).
#include "datalogger/DataLoggerTexts.h"
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Look.h"
#include "look/OnScreen.h"
#include "look/Pointer.h"
#include "look/ReportFolders.h"
#include "look/RowLists.h"
#include "look/Session.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/certificate/CertificateRules.h"
#include "reports/certificate/CertificateTable.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <utility>
#include <vector>
#include <wx/combobox.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kMostPoints = ax::CertificateTable::kPoints;

// One digital channel measured at `points` test points "P0", "P1", ...: the power at test point p reads
// 1000.0 + p / 10, so that the certificate's Launch level names its test point.
std::string RowsFile(int points) {
    return dltest::CountedPoints(points, 10000).Bytes();
}

struct Cert {
    ax::CAX4ZellDlg& dialog;
    ax::CAX4ZellTerDlg& grid;
    ax::CAX4FlatType& panel;
};

Rect ScreenRow(const ListCtrl& list, int r) {
    Rect row;
    if (!list.GetItemRect(r, row, LVIR_BOUNDS)) return {};
    list.ClientToScreen(row);
    return row;
}

// The part of the flat panel beside the grid's view, on the screen.
Rect PanelView(const Cert& w) {
    Rect view = w.panel.GetClientRect();
    w.panel.ClientToScreen(view);
    view.bottom = std::min(view.bottom, w.grid.GetDlgItem(ax::CertificateGrid::kHorizontalBar).GetWindowRect().top);
    return view;
}

// Every flat-type list in view stands level with its test point's row and the grid's row; at the end of the
// scroll the last row is in view. Empty when they do.
std::string RowsFaultNow(const Cert& w, const std::string& where) {
    const Rect view = PanelView(w);
    const ListCtrl& names = w.panel.RowList;
    // The rows about the view, from the first row's place and the pitch: a list elsewhere shows nothing.
    const Rect first = ScreenRow(names, 0);
    const int pitch = std::max(1, ScreenRow(names, 1).top - first.top), count = int(w.panel.FlatTypeLists.size());
    const int from = std::max(0, (view.top - first.top) / pitch - 2),
              to = std::min(count, (view.bottom - first.top) / pitch + 2);
    for (int r = from; r < to; ++r) {
        const Rect type = w.panel.FlatTypeLists[size_t(r)]->GetWindowRect();
        if (!InView(view, type)) continue;
        const Rect point = ScreenRow(names, r), cells = ScreenRow(w.grid.GridList, r);
        const int middle = (type.top + type.bottom) / 2;
        if (middle < point.top || middle >= point.bottom || std::abs(cells.top - point.top) > 1)
            return where + ", scrolled by " + std::to_string(w.grid.ScrollOffset().y) + ": row " + std::to_string(r) +
                   "'s flat-type list at " + std::to_string(type.top) + ".." + std::to_string(type.bottom) +
                   ", its test point row at " + std::to_string(point.top) + ".." + std::to_string(point.bottom) +
                   ", its grid row at " + std::to_string(cells.top);
    }
    return "";
}

std::string RowsFault(const Cert& w, const std::string& where) {
    return OnUi<std::string>([&] { return RowsFaultNow(w, where); });
}

// How long a dialog of the store's largest file may keep a busy machine's ui thread from the pointer, or from
// answering a click or writing the certificate.
constexpr std::chrono::seconds kBusyDialog(120);

// At the end of a scroll the last test point's row stands whole in view.
std::string EndFault(const Cert& w, const std::string& how) {
    return OnUi<std::string>([&]() -> std::string {
        const int last = w.panel.RowList.GetItemCount() - 1;
        const Rect row = ScreenRow(w.panel.RowList, last), view = PanelView(w);
        if (InView(view, row)) return "";
        return how + " to the end shows the last row at " + std::to_string(row.top) + ".." +
               std::to_string(row.bottom) + ", the view " + std::to_string(view.top) + ".." +
               std::to_string(view.bottom);
    });
}

// EndFault once the ui thread has handled the scroll's last moves, which a busy machine leaves queued after
// the pointer stopped: empty as soon as the last row stands in view.
std::string EndFaultOnceScrolled(const Cert& w, const std::string& how) {
    std::string fault;
    WaitUntil([&] { return (fault = EndFault(w, how)).empty(); }, kBusyDialog);
    return fault;
}

// The test point whose row stands in the middle of the view.
int MiddleRow(const Cert& w) {
    return OnUi<int>([&] {
        const Rect view = PanelView(w);
        const int middle = (view.top + view.bottom) / 2;
        for (int r = 0; r < w.panel.RowList.GetItemCount(); ++r)
            if (const Rect row = ScreenRow(w.panel.RowList, r); middle >= row.top && middle < row.bottom) return r;
        return -1;
    });
}

// The wheel turned down `notches` times with the pointer at `at`, each notch scrolling the grid; with no number
// of notches, ten at a time until the grid scrolls no further.
std::string Wheel(Cert& w, Point at, std::optional<int> notches, const std::string& how) {
    if (!PointAt(w.dialog, at, kBusyDialog)) return how + ": the dialog did not see the pointer";
    const std::string repeat = notches ? "1" : "10";
    for (int turn = 0; !notches || turn < *notches; ++turn) {
        const int before = w.grid.ScrollOffset().y;
        if (!Xdotool({"click", "--repeat", repeat, "--delay", "30", "5"})) return "xdotool failed";
        if (!WaitUntil([&] { return w.grid.ScrollOffset().y != before; }, std::chrono::seconds(2)))
            return notches ? how + ": notch " + std::to_string(turn + 1) + " did not scroll the grid" : "";
        if (std::string fault = RowsFault(w, how); !fault.empty()) return fault;
        if (turn > 2 * kMostPoints) return how + " never reached the end";
    }
    return "";
}

Point OverLists(const Cert& w) {
    const Rect lists = w.panel.FlatTypeLists[0]->GetWindowRect(), view = PanelView(w);
    return {lists.left + 20, (view.top + view.bottom) / 2};
}

Point OverGrid(const Cert& w) {
    const Rect grid = w.grid.GridList.GetWindowRect(), view = PanelView(w);
    return {grid.left + 40, (view.top + view.bottom) / 2};
}

// The scroll bar's thumb, at the top, dragged down a few pixels at a time to `fraction` of the bar (past its end
// above 1).
std::string DragThumb(Cert& w, double fraction) {
    const Window bar = w.grid.GetDlgItem(ax::CertificateGrid::kVerticalBar);
    // The scroll bar tells no pointer events of its own: the dialog sees the pointer over its grid first.
    if (!PointAt(w.grid.GridList, OverGrid(w), kBusyDialog)) return "the dialog did not see the pointer over its grid";
    if (std::string fault = DragThumbDown(bar, fraction, 20, 6, [&] { return RowsFault(w, "the scroll bar dragged"); });
        !fault.empty())
        return fault;
    if (!WaitUntil([&] { return w.grid.ScrollOffset().y > 0; }, std::chrono::seconds(10)))
        return "dragging the scroll bar's thumb did not scroll the grid";
    // The lists follow the grid's last scroll once the ui thread has handled it: level within the bound.
    std::string fault;
    WaitUntil([&] { return (fault = RowsFault(w, "the scroll bar dragged")).empty(); }, std::chrono::seconds(10));
    return fault;
}

// The flat-type list beside test point `target`'s row as the screen shows it, opened with a click and made the
// Launch point with End and Return.
std::string ChooseLaunchBeside(Cert& w, int target) {
    const Rect row = OnUi<Rect>([&] { return ScreenRow(w.panel.RowList, target); }), view = PanelView(w);
    const int middle = (row.top + row.bottom) / 2;
    if (middle < view.top || middle >= view.bottom) return "test point " + std::to_string(target) + " is not in view";
    const Rect column = w.panel.FlatTypeLists[0]->GetWindowRect();
    if (!ClickOn(w.panel, {column.right - 8, middle}) || !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return "the flat-type list beside test point " + std::to_string(target) + " did not open at a click";
    if (!Xdotool({"key", "End"}) || !Xdotool({"key", "Return"})) return "xdotool failed";
    const std::wstring launch = ax::FlatTypeNames()[3];
    if (!WaitUntil(
            [&] {
                for (const auto& list : w.panel.FlatTypeLists)
                    if (list->GetWindowText() == launch) return true;
                return false;
            },
            std::chrono::seconds(10)))
        return "no flat-type list beside test point " + std::to_string(target) + " took the Launch point";
    return "";
}

// The key table on each kind of list of the scrolled area (a measurement list, a service list below it, a
// row's flat-type list), each key after the scroll bar's thumb or the wheel took the list out of view: no
// choice changes out of view. Each list is clicked where the table on the list before left the view, at the
// top.
std::string KeysOnEveryKindOfList(Cert& w) {
    const Window bar = w.grid.GetDlgItem(ax::CertificateGrid::kVerticalBar);
    const auto page = [&] {
        return ViewAboveBar(w.grid, w.grid.GetDlgItem(ax::CertificateGrid::kHorizontalBar));
    };
    const struct {
        ComboBox list;
        std::string name;
        std::function<Rect()> view;
    } lists[] = {
        {*w.grid.MeasurementLists[0], "C21's measurement list", page},
        {*w.grid.ServiceLists[0], "C21's service list", page},
        {*w.panel.FlatTypeLists[3], "row 3's flat-type list", [&] { return PanelView(w); }},
    };
    for (const auto& [list, name, view] : lists) {
        const std::vector<ScrollAway> ways = {
            {"the scroll bar's thumb", [&] { return ThumbToEnd(bar, 20, w.grid.GridList, OverGrid(w)); }},
            {"the wheel", [&] { return WheelOutOfView(w.dialog, OverGrid(w), list, view); }}};
        if (std::string fault = KeyTableOutOfView(list, name, view, ways); !fault.empty()) return fault;
    }
    return "";
}

// "GENERATE CERTIFICATE" into `pdf`, the information dialog closed with Done, the outcome box answered: the
// certificate's text read back from its PDF, empty with `fault` told when it was not written.
std::string GenerateText(Cert& w, const fs::path& pdf, std::string& fault) {
    // The picture folder outlives the run (the layout tests run twice): an earlier run's certificate would bring
    // the question about replacing it.
    fs::remove(pdf.string() + ".pdf");
    Press(w.dialog, ax::CAX4ZellDlg::kGenerate);
    if (!ChooseFile("Save As", pdf)) {
        fault = "no save dialog to name the certificate in";
        return "";
    }
    Window info;
    if (!WaitUntil(
            [&] {
                info = FindWindow(ax::LanguageText(305));
                return info.IsValid() && info.IsWindowVisible();
            },
            kBusyDialog)) {
        fault = "the certificate information was not asked";
        return "";
    }
    if (!ClickOn(info.GetDlgItem(IDOK))) {
        fault = "the certificate information did not see the pointer over Done";
        return "";
    }
    if (!WaitUntil([&] { return !info.IsValid() || !info.IsWindowVisible(); }, kBusyDialog)) {
        fault = "Done did not end the certificate information";
        return "";
    }
    if (!WaitUntil([] { return AnswerBox(ax::WideToUtf8(ax::LanguageText(101))); }, kBusyDialog)) {
        fault = "no box told the certificate written";
        return "";
    }
    return Output("pdftotext '" + pdf.string() + ".pdf' -");
}

// GenerateText's certificate, row 0 holding the Off Air point and row 1 the flat: the test point whose power
// it prints as the Launch level, -1 when it prints none.
int GenerateLaunchPoint(Cert& w, const fs::path& pdf, std::string& fault) {
    const std::string text = GenerateText(w, pdf, fault);
    if (!fault.empty()) return -1;
    // Off Air is P0 (1000.0) and the flat P1 (1000.1): the one other power is the Launch level.
    const std::regex power("\\b1([0-9]{3})\\.([0-9])\\b");
    std::set<int> points;
    for (std::sregex_iterator m(text.begin(), text.end(), power), end; m != end; ++m)
        if (const int point = std::stoi((*m)[1]) * 10 + std::stoi((*m)[2]); point > 1) points.insert(point);
    if (points.size() == 1) return *points.begin();
    fault = "the certificate prints no single Launch level:\n" + text;
    return -1;
}

// The first and the last test point rows whose middle stands in the panel's view.
struct RowsShown {
    int first = -1, last = -1;
};

RowsShown RowsInView(const Cert& w) {
    return OnUi<RowsShown>([&] {
        RowsShown shown;
        const Rect view = PanelView(w);
        for (int r = 0; r < w.panel.RowList.GetItemCount(); ++r) {
            const Rect row = ScreenRow(w.panel.RowList, r);
            if (const int middle = (row.top + row.bottom) / 2; middle < view.top || middle >= view.bottom)
                continue;
            if (shown.first < 0) shown.first = r;
            shown.last = r;
        }
        return shown;
    });
}

// Each flat-type list beside a row in view stands, as tall as the toolkit shows it, from its test point's
// row's top to the next row's at most: none reaches into the next row, where a click would choose for it.
// Empty when they do.
std::string ListsWithinRowsFault(const Cert& w, const RowsShown& shown, const std::string& where) {
    return OnUi<std::string>([&]() -> std::string {
        const int pitch = w.grid.ShownRows().pitch;
        for (int r = shown.first; r <= shown.last; ++r) {
            const ComboBox& list = *w.panel.FlatTypeLists[size_t(r)];
            const int row = ScreenRow(w.panel.RowList, r).top, top = list.GetWindowRect().top,
                      height = ShownHeight<wxComboBox>(list);
            if (top < row || top + height > row + pitch)
                return where + ": row " + std::to_string(r) + "'s flat-type list stands " +
                       std::to_string(height) + " pixels tall at " + std::to_string(top) + ", its row at " +
                       std::to_string(row) + ", the next at " + std::to_string(row + pitch);
        }
        return "";
    });
}

// Flat chosen with the pointer in the flat-type list at height `y` of the screen: a click there opens it,
// Home and Down reach Flat, Return takes it; some list takes it.
std::string ChooseFlatAt(Cert& w, int y, const std::string& spot) {
    const Rect column = w.panel.FlatTypeLists[0]->GetWindowRect();
    const auto flats = [&] {
        int count = 0;
        for (const auto& list : w.panel.FlatTypeLists)
            count += list->GetCurSel() == 1;
        return count;
    };
    const int before = OnUi<int>(flats);
    if (!ClickOn(w.panel, {column.right - 8, y}) || !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return "no flat-type list opened at a click " + spot;
    if (!Xdotool({"key", "Home"}) || !Xdotool({"key", "Down"}) || !Xdotool({"key", "Return"}))
        return "xdotool failed";
    if (!WaitUntil([&] { return flats() > before; }, std::chrono::seconds(10)))
        return "no flat-type list took Flat chosen " + spot;
    return "";
}

// The thumb left at the top, or dragged to `fraction` of the bar (its `place`): each list beside a row in
// view keeps within its row, and Flat is chosen with the pointer at the top edge of the first row shown and
// at the bottom edge of the last, the Off Air and Launch points on rows out of view. The certificate's PDF
// names those two rows' test points as its flats, and no other.
std::string FlatsAtThumb(Cert& w, const std::string& place, double fraction, const fs::path& pdf) {
    if (fraction > 0)
        if (std::string fault = DragThumb(w, fraction); !fault.empty()) return fault;
    const RowsShown shown = RowsInView(w);
    const std::string where = "the thumb at the " + place + ", rows P" + std::to_string(shown.first) +
                              " to P" + std::to_string(shown.last) + " shown (scrolled by " +
                              std::to_string(w.grid.ScrollOffset().y) + ")";
    if (std::string fault = ListsWithinRowsFault(w, shown, where); !fault.empty()) return fault;
    // Off Air and Launch on the first two rows wholly out of view, every other list empty.
    const bool placed = OnUi<bool>([&] {
        std::vector<int> types = {2, 3};
        for (int r = 0; r < int(w.panel.FlatTypeLists.size()); ++r) {
            const bool away = r < shown.first - 1 || r > shown.last + 1;
            w.panel.FlatTypeLists[size_t(r)]->SetCurSel(away && !types.empty() ? types.front() : 0);
            if (away && !types.empty()) types.erase(types.begin());
        }
        return types.empty();
    });
    if (!placed) return where + ": too few rows out of view for the Off Air and Launch points";
    const auto [view, first, last] = OnUi<std::array<Rect, 3>>([&] {
        return std::array<Rect, 3>{PanelView(w), ScreenRow(w.panel.RowList, shown.first),
                                   ScreenRow(w.panel.RowList, shown.last)};
    });
    if (std::string fault = ChooseFlatAt(w, std::max(first.top, view.top) + 1,
                                         "at the top edge of P" + std::to_string(shown.first));
        !fault.empty())
        return where + ": " + fault;
    if (std::string fault = ChooseFlatAt(w, std::min(last.bottom, view.bottom) - 2,
                                         "at the bottom edge of P" + std::to_string(shown.last));
        !fault.empty())
        return where + ": " + fault;
    std::string fault;
    const std::string text = GenerateText(w, pdf, fault);
    if (!fault.empty()) return where + ": " + fault;
    const std::regex flat("Flat : P([0-9]+)");
    std::string named;
    for (std::sregex_iterator m(text.begin(), text.end(), flat), end; m != end; ++m)
        named += " P" + (*m)[1].str();
    const std::string chosen = " P" + std::to_string(shown.first) + " P" + std::to_string(shown.last);
    if (named != chosen)
        return where + ": Flat chosen beside" + chosen + ", the certificate names the flats" +
               (named.empty() ? " of no row" : named);
    return "";
}

// Runs the certificate dialog on `file` while `scroll` brings test point `target` into view (or names the one it
// brought there); the user then chooses the Launch point beside it, row 0 holding the Off Air point and row 1 the
// flat. The fault, told, or empty. A fault that leaves a window open the dialog cannot end past ends the
// program, naming `notRun`, the runs left.
std::string RunDialog(const fs::path& files, const std::wstring& file, const std::string& how,
                      const std::function<std::string(Cert&, int&)>& scroll, const fs::path& out,
                      const std::string& notRun) {
    ax::CAX4ZellDlg dialog(nullptr);
    dialog.SourceFolder = ax::FromPath(files);
    dialog.FileList = file + L";";
    const std::string where = ax::WideToUtf8(file) + ", " + how + ": ";
    std::string failure;
    std::atomic<bool> ended{false};
    std::thread user([&] {
        failure = [&]() -> std::string {
            if (!WaitUntil([&] { return dialog.IsWindowVisible() && dialog.TerGrid() && dialog.TerGrid()->IsWindowVisible(); },
                           std::chrono::seconds(120)))
                return "the dialog did not come up with its terrestrial grid";
            Cert w{dialog, *dialog.TerGrid(), *dialog.FlatPanel()};
            // The rows' places are read once the grid is on the screen and takes the pointer.
            if (!PointAt(w.grid.GridList, SpotInView(w.grid.GridList, w.grid), kBusyDialog))
                return "the dialog did not see the pointer over its grid";
            OnUi([&] {
                w.panel.FlatTypeLists[0]->SetCurSel(2);
                w.panel.FlatTypeLists[1]->SetCurSel(1);
                w.grid.ServiceLists[0]->SetCurSel(8);
            });
            if (std::string fault = RowsFault(w, "at the top"); !fault.empty()) return fault;
            int target = -1;
            if (std::string fault = scroll(w, target); !fault.empty()) return fault;
            if (target < 0) return "";
            if (std::string fault = ChooseLaunchBeside(w, target); !fault.empty()) return fault;
            const std::string name = "certificate_rows_" + ax::WideToUtf8(file) + "_" + how;
            if (!SavePicture(dialog, out / (name + ".png"))) return "no picture " + name;
            std::printf("certificate_rows_look: %s\n", (out / (name + ".png")).c_str());
            std::string fault;
            const int named = GenerateLaunchPoint(w, out / name, fault);
            if (!fault.empty()) return fault;
            if (named != target)
                return "the Launch point chosen beside P" + std::to_string(target) + " went to P" + std::to_string(named);
            return "";
        }();
        if (!failure.empty()) std::fprintf(stderr, "certificate_rows_look: %s%s\n", where.c_str(), failure.c_str());
        OnUi([&] { dialog.EndDialog(IDCANCEL); });
        // A failed step may leave a box or a question open over the dialog, which no one answers: then the
        // program ends at once, naming the runs it could not reach.
        if (!failure.empty() && !WaitUntil([&] { return ended.load(); }, std::chrono::seconds(20)))
            EndNow(1,
                   "a window stayed open after the fault" + (notRun.empty() ? "" : "; not run: " + notRun));
    });
    dialog.DoModal();
    ended = true;
    user.join();
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "certificate_rows_look");
    if (!folder) return 2;
    const ReportFolders folders({"Zell_Config.xml"});
    const fs::path& files = folders.files;
    std::ofstream(files / "thirty.dl", std::ios::binary) << RowsFile(30);
    std::ofstream(files / "full.dl", std::ios::binary) << RowsFile(kMostPoints);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
    if (!StartDisplay(argc, argv, "certificate_rows_look")) return 1;
    EndWith("certificate_rows_look", folders.temp.path());
    struct Run {
        std::wstring file;
        std::string how;
        std::function<std::string(Cert&, int&)> scroll;
    };
    std::vector<Run> runs;
    for (const wchar_t* file : {L"thirty.dl", L"full.dl"}) {
        // Near the top: two notches over the lists, the test point then in the middle of the view.
        runs.push_back({file, "wheel-over-lists", [](Cert& w, int& target) {
            std::string fault = Wheel(w, OverLists(w), 2, "the wheel over the flat-type lists");
            target = MiddleRow(w);
            return fault;
        }});
        runs.push_back({file, "scroll-bar-middle", [](Cert& w, int& target) {
            std::string fault = DragThumb(w, 0.5);
            target = MiddleRow(w);
            return fault;
        }});
        runs.push_back({file, "wheel-to-end", [](Cert& w, int& target) {
            std::string fault = Wheel(w, OverGrid(w), std::nullopt, "the wheel over the grid");
            if (fault.empty()) fault = EndFaultOnceScrolled(w, "the wheel");
            target = int(w.panel.FlatTypeLists.size()) - 1;
            return fault;
        }});
        runs.push_back({file, "scroll-bar-end", [](Cert& w, int& target) {
            std::string fault = DragThumb(w, 2.0);
            if (fault.empty()) fault = EndFaultOnceScrolled(w, "the scroll bar's thumb dragged");
            target = int(w.panel.FlatTypeLists.size()) - 2;
            return fault;
        }});
    }
    // Flat chosen beside the first and the last row shown at several places of the thumb, read back from the
    // PDF.
    const fs::path out = *folder;
    for (const auto& [place, fraction] : {std::pair{"top", 0.0}, {"third", 0.37}, {"end", 2.0}})
        runs.push_back(
            {L"thirty.dl", std::string("flats-thumb-") + place, [out, place, fraction](Cert& w, int&) {
                 return FlatsAtThumb(w, place, fraction,
                                     out / (std::string("certificate_rows_flats_") + place));
             }});
    runs.push_back({L"thirty.dl", "keys", [](Cert& w, int&) {
        return KeysOutOfView(*w.panel.FlatTypeLists[3], "row 3's flat-type list", [&] { return PanelView(w); },
                             [&] { return DragThumb(w, 2.0); });
    }});
    runs.push_back({L"thirty.dl", "key-table", [](Cert& w, int&) { return KeysOnEveryKindOfList(w); }});
    // Each run goes on whatever the one before found.
    int failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::string notRun;
        for (size_t later = i + 1; later < runs.size(); ++later)
            notRun += (notRun.empty() ? "" : ", ") + ax::WideToUtf8(runs[later].file) + " " + runs[later].how;
        if (!RunDialog(files, runs[i].file, runs[i].how, runs[i].scroll, *folder, notRun).empty()) ++failed;
    }
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    return failed == 0 ? 0 : 1;
}
