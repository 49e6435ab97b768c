// The installation report host in real windows under a virtual display, on files of 30 and 255 test points,
// scrolled down in three ways: with the mouse wheel to the end, by dragging the scroll bar's thumb, and with
// Tab walking the branch and type panel's rows. After each, the user clicks the type list beside a test point
// as the screen shows it, makes it the output point, and writes the ICT report: the PDF's amplifier table
// prints the power of the test point beside which the user chose. On the way every row's lists in view stand
// level with their test point's row, the end of the scroll shows no empty room below the last rows, and each
// list that Tab gives the keys is in view. Last, a type list the scroll bar took out of view takes End and
// Home: no choice changes out of view. A channel list and a row's type list each take every kind of key after
// the thumb or the wheel took them out of view: nothing changes out of view. With the thumb at the top, at a
// third and at the end, every list in view stands within its row as tall as the toolkit shows it, and the
// output point chosen at the edge of the first or last row shown reaches the report for that row.
//   ict_rows_look <folder for the PNG files and the reports>
// Exit code 0 when every choice reaches the report for its own test point; 1, told, at the first fault.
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
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ObservationDlg.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <wx/combobox.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// One digital channel measured at `points` test points "P0", "P1", ...: the power at test point p reads
// 1000.0 + p / 10, so that the report's value names its test point.
std::string RowsFile(int points) {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.kind = 7;
    file.info = InfoBlock("SN4711", 3, 2, 2027, 10, 30);
    DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}};
    c21.numbers = {3, 4, 6};
    file.channels = {c21};
    for (int p = 0; p < points; ++p) {
        DlPoint point;
        point.name = "P" + std::to_string(p);
        point.values = {Tenths(10000 + p), Tenths(300), Tenths(12)};
        file.points.push_back(point);
    }
    return file.Bytes();
}

struct Host {
    ax::ReportHolder& holder;
    ax::CTdt2006Dlg& report;
    ax::BranchType& panel;
    ListCtrl points;
};

// Test point row r as the screen shows it.
Rect PointRow(const Host& h, int r) {
    Rect row;
    if (!h.points.GetItemRect(r, row, LVIR_BOUNDS)) return {};
    h.points.ClientToScreen(row);
    return row;
}

// The part of the panel beside the report's view, on the screen.
Rect PanelView(const Host& h) {
    Rect view = h.panel.GetClientRect();
    h.panel.ClientToScreen(view);
    view.bottom = std::min(view.bottom, h.report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar).GetWindowRect().top);
    return view;
}

// Every row whose lists are in view stands level with its test point's row and the grid's; past the last row
// the test point list and the grid end within a row. Empty when they do.
std::string RowsFaultNow(const Host& h, const std::string& where) {
    const Rect view = PanelView(h);
    const ListCtrl grid = h.report.Item<ListCtrl>(ax::CTdt2006Dlg::kGrid);
    for (int r = 0; r < h.panel.RowCount(); ++r) {
        const Rect type = h.panel.TypeList(r).GetWindowRect(), branch = h.panel.BranchList(r).GetWindowRect();
        if (!InView(view, type)) continue;
        const Rect point = PointRow(h, r);
        Rect cells;
        grid.GetItemRect(r, cells, LVIR_BOUNDS);
        grid.ClientToScreen(cells);
        const int middle = (type.top + type.bottom) / 2;
        if (branch.top != type.top || middle < point.top || middle >= point.bottom || std::abs(cells.top - point.top) > 1)
            return where + ", scrolled by " + std::to_string(h.report.ScrollOffset().y) + ": row " + std::to_string(r) +
                   "'s lists at " + std::to_string(type.top) + ".." + std::to_string(type.bottom) + " (branch " +
                   std::to_string(branch.top) + "), its test point row at " + std::to_string(point.top) + ".." +
                   std::to_string(point.bottom) + ", its grid row at " + std::to_string(cells.top) +
                   " (the lists' top rows " + std::to_string(h.points.GetTopIndex()) + " and " +
                   std::to_string(grid.GetTopIndex()) + ")";
    }
    const int last = h.points.GetItemCount() - 1;
    const Rect lastRow = PointRow(h, last);
    for (const Window* list : {static_cast<const Window*>(&h.points), static_cast<const Window*>(&grid)}) {
        const int below = list->GetWindowRect().bottom - lastRow.bottom;
        if (below >= lastRow.Height())
            return where + ": " + std::to_string(below) + " pixels of the " +
                   (list == &grid ? "grid" : "test point list") + " stand empty below the last row (" +
                   std::to_string(lastRow.Height()) + " high)";
    }
    return "";
}

// A picture of the report's band beside the host's fixed header (the logo, "Block"), above the branch and type
// panel's top: the pixels of grid cells it shows, told; empty when it shows none.
std::string GridUnderHeaderNow(const Host& h, const std::string& where) {
    const auto [band, offset] = OnUi<std::pair<Rect, int>>([&] {
        Rect report = h.report.GetWindowRect();
        report.bottom = h.panel.GetWindowRect().top;
        report.right = h.report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar).GetWindowRect().left;
        return std::pair{report, h.report.ScrollOffset().y};
    });
    const std::string crop = std::to_string(band.Width()) + "x" + std::to_string(band.Height()) + "+" +
                             std::to_string(band.left) + "+" + std::to_string(band.top);
    const std::string counted = Output("import -window root -crop " + crop +
                                       " +repage png:- 2>/dev/null | convert png:- -fill black +opaque "
                                       "'rgb(0,255,100)' -fill white -opaque 'rgb(0,255,100)' -format "
                                       "'%[fx:round(mean*w*h)]' info: 2>/dev/null");
    if (counted.empty()) return where + ": no picture of the report above the panel";
    if (const int cells = std::atoi(counted.c_str()); cells > 0)
        return where + ", scrolled by " + std::to_string(offset) + ": " + std::to_string(cells) +
               " pixels of grid rows show above the branch and type panel's top (" + std::to_string(band.bottom) +
               "), beside the host's header, with no test point name or list beside them";
    return "";
}

// The panel shows no test point name or list above its top, so the screen shows no grid row there either: a
// row shown stands with its name and lists. Retaken while the last scroll may still be drawing.
std::string GridUnderHeaderFault(const Host& h, const std::string& where) {
    std::string fault;
    WaitUntil([&] { return (fault = GridUnderHeaderNow(h, where)).empty(); }, std::chrono::seconds(10));
    return fault;
}

// The same, read on the ui thread: between two scroll steps, never halfway through one.
std::string RowsFault(const Host& h, const std::string& where) {
    return OnUi<std::string>([&] { return RowsFaultNow(h, where); });
}

// The wheel turned down over the grid until the report scrolls no further: a turn that scrolls nothing with
// the last test point's row in view. A busy display hands the notches over late, so a turn without a scroll
// before that row shows is followed by the next.
std::string WheelToEnd(Host& h) {
    const Rect grid = h.report.GetDlgItem(ax::CTdt2006Dlg::kGrid).GetWindowRect();
    Rect view = h.report.GetClientRect();
    h.report.ClientToScreen(view);
    if (!PointAt(h.report.GetDlgItem(ax::CTdt2006Dlg::kGrid),
                 {std::max(grid.left, view.left) + 40, view.top + view.Height() / 2}))
        return "the report did not see the pointer over its grid";
    const auto lastRowInView = [&] {
        const Rect row = PointRow(h, h.points.GetItemCount() - 1), panel = PanelView(h);
        const int middle = (row.top + row.bottom) / 2;
        return middle >= panel.top && middle < panel.bottom;
    };
    for (int turns = 0; turns < 200; ++turns) {
        const int before = h.report.ScrollOffset().y;
        if (!Xdotool({"click", "--repeat", "5", "--delay", "30", "5"})) return "xdotool failed";
        if (!WaitUntil([&] { return h.report.ScrollOffset().y != before; }, std::chrono::seconds(2))) {
            if (lastRowInView()) return "";
            continue;
        }
        if (std::string fault = RowsFault(h, "the wheel"); !fault.empty()) return fault;
    }
    return "the wheel never reached the end of the report";
}

// The scroll bar's thumb, at the top, dragged down a few pixels at a time to `fraction` of the bar; `target`
// becomes the test point whose row then stands in the middle of the panel's view.
std::string DragThumb(Host& h, double fraction, int& target) {
    const Window grid = h.report.GetDlgItem(ax::CTdt2006Dlg::kGrid);
    const Window bar = h.report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar);
    // The scroll bar tells no pointer events of its own: the report sees the pointer over its grid first.
    if (!PointAt(grid, SpotInView(grid, h.report))) return "the report did not see the pointer over its grid";
    if (std::string fault = DragThumbDown(bar, fraction, 4, 3, [&] { return RowsFault(h, "the scroll bar dragged"); });
        !fault.empty())
        return fault;
    if (!WaitUntil([&] { return h.report.ScrollOffset().y > 0; }, std::chrono::seconds(10)))
        return "dragging the scroll bar's thumb did not scroll the report";
    // The drag's last moves are handled once the report's scroll reads the same on both sides of a turn of the
    // ui thread.
    int last = -1;
    if (!WaitUntil(
            [&] {
                const int now = OnUi<int>([&] { return h.report.ScrollOffset().y; });
                return std::exchange(last, now) == now;
            },
            std::chrono::seconds(20)))
        return "the report went on scrolling after the drag";
    const Rect view = PanelView(h);
    const int middle = (view.top + view.bottom) / 2;
    target = -1;
    for (int r = 0; r < h.points.GetItemCount() && target < 0; ++r)
        if (const Rect row = PointRow(h, r); middle >= row.top && middle < row.bottom) target = r;
    if (target < 0) return "no test point row in the middle of the view";
    return RowsFault(h, "the scroll bar dragged");
}

// Row 0's branch list clicked, then Tab until test point `target`'s type list has the keys: each list that
// takes them is brought into view.
std::string TabDown(Host& h, int target) {
    if (std::string fault = ClickForKeys(h.panel.BranchList(0), "row 0's branch list"); !fault.empty())
        return fault;
    for (int step = 1; step <= 2 * target + 1; ++step) {
        const ComboBox to = step % 2 ? h.panel.TypeList(step / 2) : h.panel.BranchList(step / 2);
        if (!Xdotool({"key", "Tab"})) return "xdotool failed";
        if (!WaitUntil([&] { return to.HasFocus(); }, std::chrono::seconds(10)))
            return "Tab " + std::to_string(step) + " did not reach row " + std::to_string(step / 2) + "'s " +
                   (step % 2 ? "type" : "branch") + " list";
        if (!WaitUntil([&] { return InView(PanelView(h), to.GetWindowRect()); }, std::chrono::seconds(10)))
            return "Tab " + std::to_string(step) + " gave the keys to row " + std::to_string(step / 2) + "'s " +
                   (step % 2 ? "type" : "branch") + " list out of view (at " +
                   std::to_string(to.GetWindowRect().top) + ", the panel shows " + std::to_string(PanelView(h).top) +
                   ".." + std::to_string(PanelView(h).bottom) + ")";
        if (std::string fault = RowsFault(h, "Tab"); !fault.empty()) return fault;
    }
    return "";
}

// Where a click on a row lands: its middle, or a pixel within its top or bottom edge as the view shows it.
enum class Height { Middle, TopEdge, BottomEdge };

// The type list beside test point `target`'s row as the screen shows it, opened with a click at `height` of
// the row and made the output point with End and Return.
std::string ChooseOutputBeside(Host& h, int target, Height height = Height::Middle) {
    const Rect row = PointRow(h, target), view = PanelView(h);
    const int middle = (row.top + row.bottom) / 2;
    if (middle < view.top || middle >= view.bottom) return "test point " + std::to_string(target) + " is not in view";
    const int y = height == Height::Middle    ? middle
                  : height == Height::TopEdge ? std::max(row.top, view.top) + 1
                                              : std::min(row.bottom, view.bottom) - 2;
    const Rect column = h.panel.TypeList(0).GetWindowRect();
    if (!ClickOn(h.panel, {column.right - 8, y}) || !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return "the type list beside test point " + std::to_string(target) + " did not open at a click";
    if (!Xdotool({"key", "End"}) || !Xdotool({"key", "Return"})) return "xdotool failed";
    const std::wstring output = ax::BranchType::TypeTexts()[4];
    if (!WaitUntil(
            [&] {
                for (int r = 0; r < h.panel.RowCount(); ++r)
                    if (h.panel.TypeList(r).GetWindowText() == output) return true;
                return false;
            },
            std::chrono::seconds(10)))
        return "no type list beside test point " + std::to_string(target) + " took the output point";
    return "";
}

// The first or the last test point row whose middle stands in the panel's view.
int RowInView(const Host& h, bool last) {
    return OnUi<int>([&] {
        const Rect view = PanelView(h);
        int found = -1;
        for (int r = 0; r < h.points.GetItemCount(); ++r) {
            const Rect row = PointRow(h, r);
            if (const int middle = (row.top + row.bottom) / 2; middle < view.top || middle >= view.bottom)
                continue;
            if (!last) return r;
            found = r;
        }
        return found;
    });
}

// Each row's branch and type lists in view stand, as tall as the toolkit shows them, from their test point's
// row's top to the next row's at most: none reaches into the next row, where a click would choose for it.
std::string ListsWithinRowsFault(const Host& h, const std::string& where) {
    const int first = RowInView(h, false), last = RowInView(h, true);
    return OnUi<std::string>([&]() -> std::string {
        const int pitch = PointRow(h, 1).top - PointRow(h, 0).top;
        for (int r = first; r <= last && r < h.panel.RowCount(); ++r)
            for (const ComboBox& list : {h.panel.BranchList(r), h.panel.TypeList(r)}) {
                const int row = PointRow(h, r).top, top = list.GetWindowRect().top,
                          height = ShownHeight<wxComboBox>(list);
                if (top < row || top + height > row + pitch)
                    return where + ": a list of row " + std::to_string(r) + " stands " +
                           std::to_string(height) + " pixels tall at " + std::to_string(top) +
                           ", its row at " + std::to_string(row) + ", the next at " +
                           std::to_string(row + pitch);
            }
        return "";
    });
}

// The key table on each kind of list of the scrolled area (a channel list, a row's type list), each key after
// the scroll bar's thumb or the wheel took the list out of view: no choice changes out of view. Each list is
// clicked where the table on the list before left the view, at the top.
std::string KeysOnEveryKindOfList(Host& h) {
    const Window grid = h.report.GetDlgItem(ax::CTdt2006Dlg::kGrid);
    const Window bar = h.report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar);
    const auto page = [&] {
        return ViewAboveBar(h.report, h.report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar));
    };
    const struct {
        ComboBox list;
        std::string name;
        std::function<Rect()> view;
    } lists[] = {
        {h.report.Item<ComboBox>(ax::CTdt2006Dlg::kFirstChannelList), "C21's channel list", page},
        {h.panel.TypeList(5), "row 5's type list", [&] { return PanelView(h); }},
    };
    // The table's Up chooses the input point on row 5, which only one row may hold.
    OnUi([&] { h.panel.TypeList(0).SetCurSel(-1); });
    for (const auto& [list, name, view] : lists) {
        const std::vector<ScrollAway> ways = {
            {"the scroll bar's thumb", [&] { return ThumbToEnd(bar, 4, grid, SpotInView(grid, h.report)); }},
            {"the wheel", [&] { return WheelOutOfView(grid, SpotInView(grid, h.report), list, view); }}};
        if (std::string fault = KeyTableOutOfView(list, name, view, ways); !fault.empty()) return fault;
    }
    return "";
}

// "Generate Report" with the outputs named `pdf` (".pdf" and ".csv" added): the three remarks left empty, the outcome box answered. The test
// point whose power the PDF's amplifier table prints for the output, -1 when it prints none.
int GenerateOutputPoint(Host& h, const fs::path& pdf, std::string& fault) {
    // The picture folder outlives the run (the layout tests run twice): an earlier run's report would bring the
    // question about replacing it.
    for (const char* extension : {".pdf", ".csv"})
        fs::remove(pdf.string() + extension);
    Press(h.report, ax::CTdt2006Dlg::kGenerate);
    if (!ChooseFile("Save As", pdf)) {
        fault = "no save dialog to name the report in";
        return -1;
    }
    // Each remark is left empty: a click on Done.
    for (int question = 0; question < 3; ++question) {
        Window remark;
        if (!WaitUntil(
                [&] {
                    remark = FindWindow(ax::LanguageText(301) + L"?");
                    return remark.IsValid() && remark.IsWindowVisible();
                },
                std::chrono::seconds(20))) {
            fault = "remark " + std::to_string(question + 1) + " was not asked";
            return -1;
        }
        if (!ClickOn(remark.GetDlgItem(IDOK))) {
            fault = "remark " + std::to_string(question + 1) + " did not see the pointer over Done";
            return -1;
        }
        if (!WaitUntil([&] { return !remark.IsValid() || !remark.IsWindowVisible(); }, std::chrono::seconds(10))) {
            fault = "Done did not end remark " + std::to_string(question + 1);
            return -1;
        }
    }
    if (!WaitUntil([] { return AnswerBox(ax::WideToUtf8(ax::LanguageText(100))); }, std::chrono::seconds(20))) {
        fault = "no box told the report written";
        return -1;
    }
    const std::string text = Output("pdftotext -f 1 -l 1 '" + pdf.string() + ".pdf' -");
    const std::regex power("\\b10([0-9]{2})\\.([0-9])\\b");
    for (std::sregex_iterator m(text.begin(), text.end(), power), end; m != end; ++m)
        if (const int point = std::stoi((*m)[1]) * 10 + std::stoi((*m)[2]); point != 0) return point;
    fault = "the report prints no output point's power:\n" + text;
    return -1;
}

// Runs the ICT report host on `file` while `scroll` brings test point `target` into view (or names the one it
// brought there); the user then chooses the output point beside it with a click at `height` of its row, rows
// 0 to 2 holding the input point and branch 1's best and worst points. Ends the program, told, on the first
// fault, naming the runs it leaves
// (`after`).
void RunHost(const fs::path& files, const std::wstring& file, int target, const std::string& how,
             const std::function<std::string(Host&, int&)>& scroll, Height height, const fs::path& out,
             const std::string& after) {
    ax::CTdt2006Dlg report(nullptr);
    report.ReportType = 1;
    report.DataFolder = ax::FromPath(files);
    report.FileListText = file + L";";
    ax::ReportHolder holder(nullptr, &report, 1);
    const std::string where = ax::WideToUtf8(file) + ", " + how + ": ";
    std::string failure;
    std::thread user([&] {
        failure = [&]() -> std::string {
            if (!WaitUntil([&] { return holder.IsWindowVisible(); }, std::chrono::seconds(60)))
                return "the host did not come up";
            Host h{holder, report, *holder.Panel(), holder.Panel()->Item<ListCtrl>(ax::BranchType::kPointList)};
            OnUi([&] {
                for (const auto& [row, type] : {std::pair{0, 3}, {1, 1}, {2, 2}})
                    h.panel.TypeList(row).SetCurSel(type);
                for (int row : {1, 2})
                    h.panel.BranchList(row).SetCurSel(1);
            });
            if (std::string fault = RowsFault(h, "at the top"); !fault.empty()) return fault;
            if (std::string fault = scroll(h, target); !fault.empty()) return fault;
            if (std::string fault = GridUnderHeaderFault(h, how); !fault.empty()) return fault;
            if (target < 0) return "";
            if (std::string fault = ChooseOutputBeside(h, target, height); !fault.empty()) return fault;
            const fs::path picture = out / ("ict_rows_" + ax::WideToUtf8(file) + "_" + how + ".png");
            if (!SavePicture(holder, picture)) return "no picture " + picture.string();
            std::printf("ict_rows_look: %s\n", picture.c_str());
            std::string fault;
            const int named = GenerateOutputPoint(h, out / ("ict_rows_" + ax::WideToUtf8(file) + "_" + how), fault);
            if (!fault.empty()) return fault;
            if (named != target)
                return "the output point chosen beside P" + std::to_string(target) + " went to P" +
                       std::to_string(named);
            return "";
        }();
        // A failed step may leave a box or a question open, which no one answers: the program ends at once.
        if (!failure.empty()) EndNow(1, where + failure + (after.empty() ? "" : "; not reached: " + after));
        OnUi([&] { holder.EndDialog(IDOK); });
    });
    holder.DoModal();
    user.join();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "ict_rows_look");
    if (!folder) return 2;
    const ReportFolders folders({"ICT_Config.xml"});
    const fs::path& files = folders.files;
    std::ofstream(files / "thirty.dl", std::ios::binary) << RowsFile(30);
    std::ofstream(files / "full.dl", std::ios::binary) << RowsFile(255);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
    if (!StartDisplay(argc, argv, "ict_rows_look")) return 1;
    EndWith("ict_rows_look", folders.temp.path());
    const struct {
        const wchar_t* file;
        int last, tabTarget;
    } cases[] = {{L"thirty.dl", 29, 25}, {L"full.dl", 254, 40}};
    struct Run {
        const wchar_t* file;
        int target;
        const char* how;
        std::function<std::string(Host&, int&)> scroll;
        Height height = Height::Middle;
    };
    std::vector<Run> runs;
    for (const auto& c : cases) {
        runs.push_back({c.file, c.last, "wheel", [](Host& h, int&) { return WheelToEnd(h); }});
        runs.push_back(
            {c.file, -1, "scroll-bar", [](Host& h, int& target) { return DragThumb(h, 0.6, target); }});
        runs.push_back({c.file, c.tabTarget, "Tab", [](Host& h, int& target) { return TabDown(h, target); }});
    }
    // The thumb at the top, at a third and at the end: the lists in view keep within their rows, and the
    // output point chosen at the bottom edge of the last row shown (rows 0 to 2 take the other points) or at
    // the top edge of the first reaches the report for that row.
    const struct {
        const char* how;
        double fraction;
        Height height;
    } places[] = {{"thumb-top", 0, Height::BottomEdge},
                  {"thumb-third", 0.37, Height::TopEdge},
                  {"thumb-end", 2.0, Height::TopEdge}};
    for (const auto& place : places)
        runs.push_back({L"thirty.dl", -1, place.how,
                        [place](Host& h, int& target) {
                            int middle;
                            if (place.fraction > 0)
                                if (std::string fault = DragThumb(h, place.fraction, middle); !fault.empty())
                                    return fault;
                            target = RowInView(h, place.height == Height::BottomEdge);
                            return ListsWithinRowsFault(h, std::string("the ") + place.how + ", row " +
                                                               std::to_string(target) + " at its edge");
                        },
                        place.height});
    runs.push_back({L"thirty.dl", -1, "keys", [](Host& h, int&) {
                        return KeysOutOfView(h.panel.TypeList(5), "row 5's type list", [&] { return PanelView(h); },
                                             [&] {
                                                 int middle;
                                                 return DragThumb(h, 2.0, middle);
                                             });
                    }});
    runs.push_back({L"thirty.dl", -1, "key-table", [](Host& h, int&) { return KeysOnEveryKindOfList(h); }});
    for (size_t r = 0; r < runs.size(); ++r) {
        std::string after;
        for (size_t later = r + 1; later < runs.size(); ++later)
            after += (after.empty() ? "" : "; ") + ax::WideToUtf8(runs[later].file) + ", " + runs[later].how;
        RunHost(files, runs[r].file, runs[r].target, runs[r].how, runs[r].scroll, runs[r].height, *folder,
                after);
    }
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    return 0;
}
