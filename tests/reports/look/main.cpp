// The installation report host in real windows under a virtual display, on a terrestrial data logger file:
// its title as the X server holds it, the layout of the host, its report dialog and its branch and type panel
// (controls apart, texts fitting), in English and Castellano, with a picture of each (not part of the
// product). Then on a file of 18 channels, wider than the report: every channel is reached with the scroll bar
// and the wheel and used with the pointer, in both languages. Then on a file of 255 test points, the most the
// panel holds: the host comes up within a minute, the user scrolls the report down with the pointer, every
// row's lists stay beside their test point, and a branch list opened with the pointer offers every branch and
// shows the last, 255, whole. Then the wheel turned with the pointer over a branch list scrolls that file a
// few rows a notch and changes no list. Then a second input point refused with its box: the toolkit's lists
// show what the report uses; and the panel's rows with the keys alone (Tab, Home, End). Last the attenuation
// report asks for its remarks, typed in two lines.
//   ict_look <folder for the PNG files>
// Exit code 0 when the title reads whole, no layout fault is found, the rows line up, the lists show what the
// program holds, the pictures are not blank and the report prints both lines of the remarks.
#include "datalogger/DataLoggerTexts.h"
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/Native.h"
#include "look/Pointer.h"
#include "look/ReportFolders.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ObservationDlg.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "reports/ict/TdtReports.h"
#include "reports/InstallationFile.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <gtk/gtk.h>
#include <thread>
#include <wx/combobox.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// Five test points of three channels (two digital, one analog).
void WriteLoggerFile(const fs::path& path) {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.info = InfoBlock("SN4711", 3, 2, 2027, 10, 30);
    for (const char* name : {"C21", "C45", "E5"}) {
        DlChannel channel;
        channel.name = name;
        channel.params = {{2, uint8_t(name[0] == 'E' ? 3 : 0), 0, 0, 0}};
        channel.numbers = {3, 4};
        file.channels.push_back(channel);
    }
    for (int p = 0; p < 5; ++p) {
        DlPoint point;
        point.name = "Planta " + std::to_string(p + 1);
        for (int v = 0; v < 6; ++v)
            point.values.push_back(Tenths(600 + 10 * v + p));
        file.points.push_back(point);
    }
    std::ofstream(path, std::ios::binary) << file.Bytes();
}

// Checks the open host in the loaded language and leaves its picture.
std::string Drive(ax::ReportHolder& host, const fs::path& folder, const std::string& language) {
    if (!WaitUntil([&] { return ShownOnScreen(host); })) return "the host did not come up";
    const std::string title = ax::WideToUtf8(ax::ReportHolder::Title(0));
    const std::vector<ShownWindow> shown = ShownWindows();
    if (std::none_of(shown.begin(), shown.end(), [&](const ShownWindow& window) {
            return window.title.find(title) != std::string::npos;
        }))
        return "the X server shows no window titled \"" + title + "\"";
    for (const Window* window : {static_cast<const Window*>(&host), static_cast<const Window*>(host.ReportDialog()),
                                 static_cast<const Window*>(host.Panel())})
        for (const std::string& fault : wx::LayoutFaults(*window))
            return language + ": " + fault;
    const fs::path png = folder / ("ict_report_host_" + language + ".png");
    if (!SavePicture(host, png)) return "no picture " + png.string();
    std::printf("ict_look: %s\n", png.c_str());
    return "";
}

// The panel's row r beside the report's rows: its lists level with each other, their middle within the test
// point list's row r, and that row level with the grid's row r (screen coordinates); empty when they are.
std::string RowPlaceFault(ax::CTdt2006Dlg& report, ax::BranchType& panel, int r) {
    Rect point, cells;
    const ListCtrl points = panel.Item<ListCtrl>(ax::BranchType::kPointList);
    const ListCtrl grid = report.Item<ListCtrl>(ax::CTdt2006Dlg::kGrid);
    if (!points.GetItemRect(r, point, LVIR_BOUNDS) || !grid.GetItemRect(r, cells, LVIR_BOUNDS))
        return "no place of row " + std::to_string(r);
    points.ClientToScreen(point);
    grid.ClientToScreen(cells);
    const Rect type = panel.TypeList(r).GetWindowRect(), branch = panel.BranchList(r).GetWindowRect();
    const int middle = (type.top + type.bottom) / 2;
    if (branch.top == type.top && middle >= point.top && middle < point.bottom && std::abs(cells.top - point.top) <= 1)
        return "";
    return "row " + std::to_string(r) + ": lists at " + std::to_string(type.top) + ".." + std::to_string(type.bottom) +
           " (branch " + std::to_string(branch.top) + "), test point row " + std::to_string(point.top) + ".." +
           std::to_string(point.bottom) + ", grid row " + std::to_string(cells.top);
}

// The host on 255 test points: up within a bound far above the two seconds it takes (a return to minutes
// shows), scrolled down by a click in the report's scroll bar, every row still beside its test point, a row's
// branch list offering every branch when the user opens it, its type list all its types to the keyboard, and
// the scrolled panel's layout whole.
std::string DriveFullPanel(ax::ReportHolder& host, const fs::path& folder) {
    if (!WaitUntil([&] { return host.IsWindowVisible(); }, std::chrono::seconds(60)))
        return "255 test points: the host did not come up within a minute";
    ax::CTdt2006Dlg& report = *host.ReportDialog();
    ax::BranchType& panel = *host.Panel();
    if (panel.RowCount() != 255) return "255 test points: " + std::to_string(panel.RowCount()) + " rows";
    const Window grid = report.GetDlgItem(ax::CTdt2006Dlg::kGrid);
    const Rect bar = report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar).GetWindowRect();
    if (!ClickAfterSeen(grid, SpotInView(grid, report),
                        {(bar.left + bar.right) / 2, bar.top + bar.Height() * 2 / 3}))
        return "255 test points: the report did not see the pointer over its scroll bar";
    if (!WaitUntil([&] { return report.ScrollOffset().y > 0; }, std::chrono::seconds(10)))
        return "a click in the scroll bar did not scroll the report";
    // The panel follows the report: every row comes to stand beside its test point.
    std::string placeFault;
    if (!WaitUntil(
            [&] {
                placeFault.clear();
                for (int r = 0; r < panel.RowCount() && placeFault.empty(); ++r)
                    placeFault = RowPlaceFault(report, panel, r);
                return placeFault.empty();
            },
            std::chrono::seconds(10)))
        return "scrolled by " + std::to_string(report.ScrollOffset().y) + ", " + placeFault;
    for (const Window* window : {static_cast<const Window*>(&report), static_cast<const Window*>(&panel)})
        for (const std::string& fault : wx::LayoutFaults(*window))
            return "scrolled: " + fault;
    // A row shown in the middle of the scrolled panel.
    const Rect shown = panel.GetWindowRect();
    int row = 0;
    while (row < panel.RowCount() - 1 && panel.BranchList(row).GetWindowRect().top < (shown.top + shown.bottom) / 2)
        ++row;
    const std::string where = "row " + std::to_string(row) + "'s ";
    // The keyboard on a list the pointer never reached, given the focus by the program: Alt+Down
    // opens it on all its entries, and End and Enter choose its last; Home and Down then the best point.
    ax::ui::ComboBox type = panel.TypeList(row);
    const int last = type.GetCount() - 1;
    if (last < 1) return where + "type list offers " + std::to_string(last + 1) + " entries";
    type.SetFocus();
    if (!WaitUntil([&] { return type.HasFocus() && HasKeys(ax::WideToUtf8(host.GetWindowText())); },
                   std::chrono::seconds(10)))
        return where + "type list took no focus";
    for (const auto& [keys, wanted] : {std::pair{std::vector<std::string>{"End"}, last}, {{"Home", "Down"}, 1}}) {
        if (!Xdotool({"key", "alt+Down"})) return "xdotool failed";
        if (!WaitUntil(DropDownShown, std::chrono::seconds(10)))
            return where + "type list did not open at Alt+Down";
        for (const std::string& key : keys)
            if (!Xdotool({"key", key})) return "xdotool failed";
        if (!Xdotool({"key", "Return"})) return "xdotool failed";
        if (!WaitUntil([&, wanted = wanted] { return type.GetCurSel() == wanted; }, std::chrono::seconds(10)))
            return where + "type list chose \"" + ax::WideToUtf8(type.GetWindowText()) + "\", not \"" +
                   ax::WideToUtf8(type.GetLBText(wanted)) + "\"";
        if (!WaitUntil([] { return !DropDownShown(); }, std::chrono::seconds(10)))
            return where + "type list stayed open after Return";
    }
    // The branch list opened with the pointer offers every branch number: End and Enter choose the last, which
    // the list then shows whole.
    const Rect branch = panel.BranchList(row).GetWindowRect();
    if (!ClickOn(panel.BranchList(row), {branch.right - 6, (branch.top + branch.bottom) / 2}))
        return where + "branch list did not see the pointer";
    if (!WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return where + "branch list did not open at a click";
    if (!Xdotool({"key", "End"}) || !Xdotool({"key", "Return"})) return "xdotool failed";
    if (!WaitUntil([&] { return panel.BranchList(row).GetWindowText() == L"255"; }, std::chrono::seconds(10)))
        return where + "branch list chose \"" + ax::WideToUtf8(panel.BranchList(row).GetWindowText()) +
               "\", not the last branch 255";
    for (const std::string& fault : wx::LayoutFaults(panel))
        return where + "lists with branch 255 and the best point chosen: " + fault;
    const fs::path png = folder / "ict_report_host_255_points.png";
    if (!SavePicture(host, png)) return "no picture " + png.string();
    std::printf("ict_look: %s\n", png.c_str());
    return "";
}

// What the toolkit's own drop-down list at the control's place shows, read on the ui thread: its text and
// whether it takes input (not the layer's model of it).
struct ShownList {
    std::string text;
    bool takesInput = false;
    bool found = false;
};

ShownList Shown(const ComboBox& list) {
    return OnUi<ShownList>([&] {
        const wxComboBox* b = NativeAt<wxComboBox>(list);
        if (!b) return ShownList{};
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(b->GetHandle()));
        return ShownList{entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "",
                         gtk_widget_is_sensitive(b->GetHandle()) != 0, true};
    });
}

// Whether the screen rectangle lies whole within the window's client area.
bool WithinClient(const Window& window, const Rect& r) {
    Rect view = window.GetClientRect();
    window.ClientToScreen(view);
    return r.left >= view.left && r.right <= view.right && r.top >= view.top && r.bottom <= view.bottom;
}

// The host on 255 test points with a branch in every row, the wheel turned down notch by notch with the pointer
// over row 2's branch list, which the content then carries away under it: each notch scrolls the report and
// the panel a few rows, so that rows 84 to 111 each come into view, grid row and lists, and no list changes.
std::string DriveWheel(ax::ReportHolder& host) {
    const std::string where = "the wheel over a branch list: ";
    if (!WaitUntil([&] { return host.IsWindowVisible(); }, std::chrono::seconds(60)))
        return where + "the host did not come up within a minute";
    ax::CTdt2006Dlg& report = *host.ReportDialog();
    ax::BranchType& panel = *host.Panel();
    const ListCtrl grid = report.Item<ListCtrl>(ax::CTdt2006Dlg::kGrid);
    // Each row a branch of its own, as a user classifying the test points leaves them.
    for (int r = 0; r < panel.RowCount(); ++r)
        panel.BranchList(r).SetCurSel(1 + r % 9);
    if (!WaitUntil(
            [&] {
                for (int r = 0; r < panel.RowCount(); ++r)
                    if (Shown(panel.BranchList(r)).text != ax::WideToUtf8(panel.BranchList(r).GetLBText(1 + r % 9)))
                        return false;
                return true;
            },
            std::chrono::seconds(10)))
        return where + "the branch lists do not show the branches chosen";
    auto lists = [&] {
        std::vector<std::wstring> texts;
        for (int r = 0; r < panel.RowCount(); ++r) {
            texts.push_back(panel.BranchList(r).GetWindowText());
            texts.push_back(panel.TypeList(r).GetWindowText());
        }
        return texts;
    };
    const std::vector<std::wstring> chosen = lists();
    auto changedList = [&]() -> std::string {
        const std::vector<std::wstring> now = lists();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != chosen[i])
                return "row " + std::to_string(i / 2) + "'s " + (i % 2 ? "type" : "branch") + " list went from \"" +
                       ax::WideToUtf8(chosen[i]) + "\" to \"" + ax::WideToUtf8(now[i]) + "\"";
        return "";
    };
    constexpr int kFirst = 84, kLast = 111;
    std::vector<bool> seen(kLast + 1, false);
    auto look = [&] {
        Rect view = report.GetClientRect();
        report.ClientToScreen(view);
        view.right -= report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar).GetWindowRect().Width();
        view.bottom -= report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar).GetWindowRect().Height();
        for (int r = kFirst; r <= kLast; ++r) {
            Rect cells;
            if (!grid.GetItemRect(r, cells, LVIR_BOUNDS)) continue;
            grid.ClientToScreen(cells);
            if (cells.top >= view.top && cells.bottom <= view.bottom &&
                WithinClient(panel, panel.BranchList(r).GetWindowRect()) &&
                WithinClient(panel, panel.TypeList(r).GetWindowRect()))
                seen[r] = true;
        }
    };
    const Rect branch = panel.BranchList(2).GetWindowRect();
    const Point spot{(branch.left + branch.right) / 2, (branch.top + branch.bottom) / 2};
    if (!PointAt(panel.BranchList(2), spot)) return where + "the host did not see the pointer over row 2's branch list";
    for (int notch = 1; notch <= 60 && !std::all_of(seen.begin() + kFirst, seen.end(), [](bool b) { return b; });
         ++notch) {
        const int before = report.ScrollOffset().y;
        if (!Xdotool({"click", "5"})) return "xdotool failed";
        const bool scrolled =
            WaitUntil([&] { return report.ScrollOffset().y > before; }, std::chrono::seconds(20));
        // The notch handled whole, wherever the content carried the lists, before any list is read.
        if (!InputHandled(panel, spot))
            return where + "notch " + std::to_string(notch) + ": the host did not see the pointer after it";
        if (std::string fault = changedList(); !fault.empty())
            return where + "notch " + std::to_string(notch) + ": " + fault;
        if (!scrolled)
            return where + "notch " + std::to_string(notch) + " did not scroll the report (at " +
                   std::to_string(before) + ")";
        look();
    }
    for (int r = kFirst; r <= kLast; ++r)
        if (!seen[r])
            return where + "row " + std::to_string(r) + " never came into view (scrolled to " +
                   std::to_string(report.ScrollOffset().y) + ")";
    return "";
}

// Three notches of the wheel (xdotool's `button`: 5 down, 7 right) with the pointer over the grid's column
// header, put back on the header before each notch as a user follows it: each notch scrolls the report.
std::string DriveHeaderWheel(ax::ReportHolder& host, const std::string& button) {
    const std::string where = "the wheel (button " + button + ") over the grid's header: ";
    if (!WaitUntil([&] { return host.IsWindowVisible(); }, std::chrono::seconds(60)))
        return where + "the host did not come up";
    ax::CTdt2006Dlg& report = *host.ReportDialog();
    const ListCtrl grid = report.Item<ListCtrl>(ax::CTdt2006Dlg::kGrid);
    Rect view = report.GetClientRect();
    report.ClientToScreen(view);
    for (int notch = 1; notch <= 3; ++notch) {
        // The header: the strip of the grid above its first row.
        Rect first;
        if (!grid.GetItemRect(0, first, LVIR_BOUNDS)) return where + "no place of the first row";
        grid.ClientToScreen(first);
        const Rect shown = grid.GetWindowRect();
        const int top = std::max(shown.top, view.top);
        if (first.top - top < 8)
            return where + "the header left the view before notch " + std::to_string(notch);
        if (!PointAt(grid, {std::max(shown.left, view.left) + 60, (top + first.top) / 2}))
            return where + "the host did not see the pointer over the header before notch " +
                   std::to_string(notch);
        const Point before = report.ScrollOffset();
        if (!Xdotool({"click", button})) return "xdotool failed";
        if (!WaitUntil([&] { return report.ScrollOffset() != before; }, std::chrono::seconds(20)))
            return where + "notch " + std::to_string(notch) + " did not scroll the report (at " +
                   std::to_string(before.x) + "," + std::to_string(before.y) + ")";
    }
    return "";
}

// Opens the list with a click on its arrow and chooses its entry `index` with the keys.
bool ChooseWithKeys(const ComboBox& list, int index) {
    const Rect r = list.GetWindowRect();
    if (!ClickOn(list, {r.right - 8, (r.top + r.bottom) / 2}) ||
        !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return false;
    if (!Xdotool({"key", "Home"})) return false;
    for (int i = 0; i < index; ++i)
        if (!Xdotool({"key", "Down"})) return false;
    return Xdotool({"key", "Return"});
}

// Rows 1 and 2 both made the input point with the pointer and the keys: the second is refused with a box that
// has the keys at once (Return answers it), and then the screen shows what the report uses: row 2's type list
// empty and its branch list taking input, which a click then opens to choose a branch; row 1 keeps its type.
std::string DriveSecondInput(ax::ReportHolder& host) {
    const std::string where = "a second input point: ";
    if (!WaitUntil([&] { return host.IsWindowVisible(); })) return where + "the host did not come up";
    ax::BranchType& panel = *host.Panel();
    const ComboBox firstType = panel.TypeList(0), secondType = panel.TypeList(1), secondBranch = panel.BranchList(1);
    const std::string input = ax::WideToUtf8(ax::BranchType::TypeTexts()[3]);
    if (!ChooseWithKeys(firstType, 3)) return where + "row 1's type list did not open at a click";
    if (!WaitUntil([&] { return Shown(firstType).text == input; }, std::chrono::seconds(10)))
        return where + "row 1's type list shows \"" + Shown(firstType).text + "\", not \"" + input + "\"";
    if (!ChooseWithKeys(secondType, 3)) return where + "row 2's type list did not open at a click";
    const std::string box = ax::WideToUtf8(ax::LanguageText(99));
    if (!WaitUntil([&] { return !VisibleWindowId(box).empty(); }, std::chrono::seconds(10)))
        return where + "no box \"" + box + "\" came up";
    if (!Xdotool({"key", "Return"})) return "xdotool failed";
    if (!WaitUntil([&] { return VisibleWindowId(box).empty(); }, std::chrono::seconds(5)))
        return where + "the box \"" + box + "\" did not take Return: it does not have the keys";
    // The host has the keys back and its lists show what the box left: the branch list takes input.
    WaitUntil([&] { return HasKeys(ax::WideToUtf8(host.GetWindowText())) && Shown(secondBranch).takesInput; },
              std::chrono::seconds(10));
    const ShownList first = Shown(firstType), type = Shown(secondType), branch = Shown(secondBranch);
    if (!first.found || !type.found || !branch.found) return where + "a row's list is not on the screen";
    std::string faults;
    if (first.text != input) faults += "; row 1's type list shows \"" + first.text + "\"";
    if (secondType.GetCurSel() != -1 || !type.text.empty())
        faults += "; row 2's type list shows \"" + type.text + "\" (chosen entry " +
                  std::to_string(secondType.GetCurSel()) + ")";
    if (!secondBranch.IsWindowEnabled() || !branch.takesInput)
        faults += std::string("; row 2's branch list is ") + (branch.takesInput ? "" : "greyed on the screen, ") +
                  (secondBranch.IsWindowEnabled() ? "enabled" : "disabled") + " for the program";
    if (!faults.empty()) return where + "after the box" + faults;
    if (!ChooseWithKeys(secondBranch, 2)) return where + "row 2's branch list did not open at a click";
    if (!WaitUntil([&] { return Shown(secondBranch).text == "2" && secondBranch.GetWindowText() == L"2"; },
                   std::chrono::seconds(10)))
        return where + "row 2's branch list clicked and chosen shows \"" + Shown(secondBranch).text + "\"";
    return "";
}

// The keyboard alone on rows 3 and 4, the real keys typed into the real window: Tab goes from row 3's branch
// list to its type list, then to row 4's branch list, Shift+Tab back; in the closed lists End and Home choose
// the last and the first entry, as the screen shows: branch 5, then none; the output point, which greys the
// branch list, then no type.
std::string DriveRowKeys(ax::ReportHolder& host) {
    ax::BranchType& panel = *host.Panel();
    const ComboBox branch = panel.BranchList(2), type = panel.TypeList(2), next = panel.BranchList(3);
    const std::string output = ax::WideToUtf8(ax::BranchType::TypeTexts()[4]);
    OnUi([&] { panel.BranchList(2).SetFocus(); });
    if (!WaitUntil([&] { return branch.HasFocus(); }, std::chrono::seconds(10)))
        return "row 3's branch list took no focus";
    if (!WaitUntil([&] { return HasKeys(ax::WideToUtf8(host.GetWindowText())); }, std::chrono::seconds(10)))
        return "the host did not get the keys";
    const std::pair<const char*, const ComboBox*> walk[] = {
        {"Tab", &type}, {"Tab", &next}, {"shift+Tab", &type}, {"shift+Tab", &branch}};
    for (const auto& [key, to] : walk) {
        if (!Xdotool({"key", key})) return "xdotool failed";
        if (!WaitUntil([&, to = to] { return to->HasFocus(); }, std::chrono::seconds(5)))
            return std::string(key) + " on the panel's rows did not reach " +
                   (to == &branch ? "row 3's branch list" : to == &type ? "row 3's type list" : "row 4's branch list");
    }
    // What the list shows and the program reads, after the key.
    const auto choose = [&](const ComboBox& list, const char* key, const std::string& shown) -> std::string {
        if (!Xdotool({"key", key})) return "xdotool failed";
        if (WaitUntil([&] { return Shown(list).text == shown && ax::WideToUtf8(list.GetWindowText()) == shown; },
                      std::chrono::seconds(5)))
            return "";
        return std::string(key) + " in a closed list: it shows \"" + Shown(list).text + "\", the program reads \"" +
               ax::WideToUtf8(list.GetWindowText()) + "\", not \"" + shown + "\"";
    };
    for (const auto& [key, shown] : {std::pair{"End", "5"}, {"Home", ""}})
        if (std::string fault = choose(branch, key, shown); !fault.empty()) return "row 3's branch list: " + fault;
    if (!Xdotool({"key", "Tab"})) return "xdotool failed";
    if (!WaitUntil([&] { return type.HasFocus(); }, std::chrono::seconds(5))) return "Tab did not reach the type list";
    if (std::string fault = choose(type, "End", output); !fault.empty()) return "row 3's type list: " + fault;
    if (!WaitUntil([&] { return !Shown(branch).takesInput; }, std::chrono::seconds(5)))
        return "row 3 made the output point with End: its branch list is not greyed on the screen";
    if (std::string fault = choose(type, "Home", ""); !fault.empty()) return "row 3's type list: " + fault;
    if (!WaitUntil([&] { return Shown(branch).takesInput; }, std::chrono::seconds(5)))
        return "row 3 left without a type with Home: its branch list stays greyed on the screen";
    return "";
}

// Whether the control lies whole within the report's client area left free by its scroll bars.
bool InView(ax::CTdt2006Dlg& report, const Window& control) {
    Rect view = report.GetClientRect();
    report.ClientToScreen(view);
    view.right -= report.GetDlgItem(ax::CTdt2006Dlg::kVerticalBar).GetWindowRect().Width();
    view.bottom -= report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar).GetWindowRect().Height();
    const Rect r = control.GetWindowRect();
    return r.left >= view.left && r.right <= view.right && r.top >= view.top && r.bottom <= view.bottom;
}

// The host on 18 channels, more than the report area shows: the user brings the last channel into view with
// clicks in the horizontal scroll bar, opens its measurement list with the pointer and chooses with the keys,
// types its broadcast name, makes the first test point the input point, and scrolls back, down and (Shift
// held) right with the mouse wheel; a picture at each end.
std::string DriveWideReport(ax::ReportHolder& host, const fs::path& folder, const std::string& language) {
    const std::string where = "18 channels, " + language + ": ";
    if (!WaitUntil([&] { return ShownOnScreen(host); })) return where + "the host did not come up";
    ax::CTdt2006Dlg& report = *host.ReportDialog();
    const fs::path left = folder / ("ict_report_host_18_channels_" + language + "_left.png");
    if (!SavePicture(host, left)) return where + "no picture " + left.string();
    std::printf("ict_look: %s\n", left.c_str());
    const ComboBox last = report.Item<ComboBox>(ax::CTdt2006Dlg::kFirstChannelList + 17);
    const Window name = report.GetDlgItem(ax::CTdt2006Dlg::kFirstNameBox + 17);
    if (InView(report, last)) return where + "the 18th channel is in view before any scrolling";
    // Clicks near the right end of the horizontal bar, until the last column stands in view.
    for (int click = 0; click < 20 && !InView(report, last); ++click) {
        const Window grid = report.GetDlgItem(ax::CTdt2006Dlg::kGrid);
        const Rect bar = report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar).GetWindowRect();
        const int before = report.ScrollOffset().x;
        if (!ClickAfterSeen(grid, SpotInView(grid, report), {bar.right - 24, (bar.top + bar.bottom) / 2}))
            return where + "the report did not see the pointer over its horizontal scroll bar";
        if (!WaitUntil([&] { return report.ScrollOffset().x != before; }, std::chrono::seconds(5)))
            return where + "a click in the horizontal scroll bar at " + std::to_string(bar.right - 24) + "," +
                   std::to_string((bar.top + bar.bottom) / 2) + " did not scroll the report (at " +
                   std::to_string(before) + ")";
    }
    if (!InView(report, last) || !InView(report, name))
        return where + "the 18th channel never came into view";
    const Rect list = last.GetWindowRect();
    if (!ClickOn(last, {list.right - 8, (list.top + list.bottom) / 2}) ||
        !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return where + "the 18th channel's list did not open at a click";
    if (!Xdotool({"key", "End"}) || !Xdotool({"key", "Return"})) return "xdotool failed";
    const int lastEntry = last.GetCount() - 1;
    if (!WaitUntil([&] { return lastEntry > 0 && last.GetCurSel() == lastEntry; }, std::chrono::seconds(10)))
        return where + "the 18th channel's list opened with the pointer chose \"" +
               ax::WideToUtf8(last.GetWindowText()) + "\", not its last entry";
    if (!ClickOn(name)) return where + "the 18th broadcast name box did not see the pointer";
    if (!TypeKeys("Canal 38", 40)) return "xdotool failed";
    if (!WaitUntil([&] { return name.GetWindowText() == L"Canal 38"; }, std::chrono::seconds(10)))
        return where + "the 18th broadcast name box clicked and typed into holds \"" +
               ax::WideToUtf8(name.GetWindowText()) + "\"";
    // The first row made an input point with the pointer and the keys: its type reads whole.
    const ComboBox type = host.Panel()->TypeList(0);
    const Rect typeRect = type.GetWindowRect();
    if (!ClickOn(type, {typeRect.right - 8, (typeRect.top + typeRect.bottom) / 2}) ||
        !WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return where + "the first row's type list did not open at a click";
    if (!Xdotool({"key", "Home"}) || !Xdotool({"key", "Down"}) || !Xdotool({"key", "Down"}) ||
        !Xdotool({"key", "Down"}) || !Xdotool({"key", "Return"}))
        return "xdotool failed";
    if (!WaitUntil([&] { return type.GetCurSel() == 3; }, std::chrono::seconds(10)))
        return where + "the first row's type list chose \"" + ax::WideToUtf8(type.GetWindowText()) +
               "\", not the input point";
    for (const Window* window : {static_cast<const Window*>(&report), static_cast<const Window*>(host.Panel())})
        for (const std::string& fault : wx::LayoutFaults(*window))
            return where + "scrolled right: " + fault;
    const fs::path right = folder / ("ict_report_host_18_channels_" + language + "_right.png");
    if (!SavePicture(host, right)) return where + "no picture " + right.string();
    std::printf("ict_look: %s\n", right.c_str());
    // The wheel over the grid: turned left it scrolls back, turned down it scrolls the rows.
    const Rect grid = report.GetDlgItem(ax::CTdt2006Dlg::kGrid).GetWindowRect();
    Rect view = report.GetClientRect();
    report.ClientToScreen(view);
    if (!PointAt(report.GetDlgItem(ax::CTdt2006Dlg::kGrid),
                 {std::max(grid.left, view.left) + 40, std::max(grid.top, view.top) + 60}))
        return where + "the report did not see the pointer over the grid";
    const ax::ui::Point scrolled = report.ScrollOffset();
    if (!Xdotool({"click", "--repeat", "3", "--delay", "100", "6"})) return "xdotool failed";
    if (!WaitUntil([&] { return report.ScrollOffset().x < scrolled.x; }, std::chrono::seconds(10)))
        return where + "the wheel turned left did not scroll the report back";
    if (!Xdotool({"click", "--repeat", "3", "--delay", "100", "5"})) return "xdotool failed";
    if (!WaitUntil([&] { return report.ScrollOffset().y > scrolled.y; }, std::chrono::seconds(10)))
        return where + "the wheel turned down did not scroll the report down";
    // With Shift held, the wheel turned down scrolls to the right.
    const int back = report.ScrollOffset().x;
    const bool shifted = Xdotool({"keydown", "shift"}) && Xdotool({"click", "--repeat", "2", "--delay", "100", "5"});
    if (!Xdotool({"keyup", "shift"}) || !shifted) return "xdotool failed";
    if (!WaitUntil([&] { return report.ScrollOffset().x > back; }, std::chrono::seconds(10)))
        return where + "the wheel turned down with Shift held did not scroll the report to the right";
    return "";
}

// The attenuation report of one fibre asks for its remarks while it is written (`pdf`): in the real window
// the user clicks into the box, types two lines broken with Ctrl+Return and presses Return, which presses
// Done; the PDF prints the two lines apart.
std::string WriteWithObservation(const fs::path& pdf) {
    auto report = std::make_unique<ax::CTdtReports>();
    report->AttenuationTest = 1;
    report->ChannelCount = 1;
    report->TestPointCount = 2;
    report->Channels[0].TuneFrequency = 1310;
    report->BestList[0] = {0, L"1", L"best"};
    report->WorstList[0] = {1, L"1", L"worst"};
    report->BestCount = report->WorstCount = 1;
    std::thread user([] {
        // The writer waits in the dialog for an answer that a failed step never gives: the program ends.
        const auto fail = [](const std::string& failure) { EndNow(1, "observations: " + failure); };
        Window dialog;
        if (!WaitUntil([&] {
                dialog = FindWindow(ax::LanguageText(301) + L"?");
                return dialog.IsValid() && dialog.IsWindowVisible();
            }))
            fail("the dialog did not come up");
        const Window box = dialog.GetDlgItem(ax::CObservationDlg::kText);
        if (!ClickOn(box)) fail("the dialog did not see the pointer over its box");
        if (!TypeKeys("se\u00f1al OK", 40) || !Xdotool({"key", "ctrl+Return"}) ||
            !TypeKeys("Segunda linea", 40))
            fail("xdotool could not type");
        const std::wstring typed = L"se\u00f1al OK\nSegunda linea";
        if (!WaitUntil([&] { return box.GetWindowText() == typed; }, std::chrono::seconds(10)))
            fail("the box reads \"" + ax::WideToUtf8(box.GetWindowText()) + "\"");
        if (!Xdotool({"key", "Return"})) fail("xdotool could not type");
        if (!WaitUntil([&] { return !dialog.IsValid() || !dialog.IsWindowVisible(); },
                       std::chrono::seconds(10)))
            fail("Return did not press Done; the box reads \"" + ax::WideToUtf8(box.GetWindowText()) + "\"");
    });
    const int written = report->WriteIctomPdf(1, 0, ax::FromPath(pdf));
    user.join();
    if (written != 0) return "observations: the report was not written (" + std::to_string(written) + ")";
    const std::string text = Output("pdftotext '" + pdf.string() + "' -");
    if (text.find("se\u00f1al OK Segunda linea") == std::string::npos)
        return "observations: the PDF reads:\n" + text.substr(text.find("Observaciones:"));
    return "";
}

// Runs the host of report type `type` on the files of `fileList` in `language` while `user` plays the user;
// what the user found wrong.
std::string RunHost(Xml_GlobalObj& settings, const char* language, int type, const std::wstring& fileList,
                    const fs::path& files, const std::function<std::string(ax::ReportHolder&)>& user) {
    settings.LoadLanguage(ax::AnsiToWide(language));
    ax::CTdt2006Dlg report(nullptr);
    report.ReportType = type;
    report.DataFolder = ax::FromPath(files);
    report.FileListText = fileList;
    ax::ReportHolder host(nullptr, &report, type);
    std::string failure;
    std::thread playing([&] {
        failure = user(host);
        host.EndDialog(IDOK);
    });
    host.DoModal();
    playing.join();
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "ict_look");
    if (!folder) return 2;
    const ReportFolders folders({"ICT_Config.xml"});
    const fs::path& files = folders.files;
    WriteLoggerFile(files / "roof.dl");
    std::ofstream(files / "full.dl", std::ios::binary) << InstallationFile(7, 255);
    std::ofstream(files / "wide.dl", std::ios::binary) << WideInstallationFile();
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    if (!StartDisplay(argc, argv, "ict_look")) return 1;
    EndWith("ict_look", folders.temp.path());
    // Every step runs, each on a host of its own, whatever the one before found: each fault is told at once.
    bool failed = false;
    const auto told = [&](const std::string& failure) {
        if (failure.empty()) return;
        std::fprintf(stderr, "ict_look: %s\n", failure.c_str());
        std::fflush(stderr);
        failed = true;
    };
    for (const char* language : {"English", "Castellano"})
        told(RunHost(settings, language, 0, L"roof.dl;", files,
                     [&](ax::ReportHolder& host) { return Drive(host, *folder, language); }));
    for (const char* language : {"English", "Castellano"})
        told(RunHost(settings, language, 1, L"wide.dl;", files,
                     [&](ax::ReportHolder& host) { return DriveWideReport(host, *folder, language); }));
    told(RunHost(settings, "English", 1, L"full.dl;", files,
                 [&](ax::ReportHolder& host) { return DriveFullPanel(host, *folder); }));
    told(RunHost(settings, "English", 1, L"full.dl;", files, DriveWheel));
    for (const auto& [file, button] : {std::pair{L"wide.dl;", "7"}, {L"full.dl;", "5"}})
        told(RunHost(settings, "English", 1, file, files,
                     [button = std::string(button)](ax::ReportHolder& host) {
                         return DriveHeaderWheel(host, button);
                     }));
    told(RunHost(settings, "English", 0, L"roof.dl;", files, [](ax::ReportHolder& host) {
        // A box the second input point left open would hold up the keys on the rows.
        const std::string fault = DriveSecondInput(host);
        return fault.empty() ? DriveRowKeys(host) : fault + " (the rows' keys not reached)";
    }));
    told(WriteWithObservation(folders.temp.path() / "observation.pdf"));
    wx::Stop();
    g_pXmlGlobalObj = nullptr;
    return failed ? 1 : 0;
}
