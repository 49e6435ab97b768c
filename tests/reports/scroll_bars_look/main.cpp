// The scroll bars of the certificate dialog (terrestrial and satellite grids, the flat-type lists beside them)
// and of the installation report host in real windows under a virtual display, each scrolled in turn by a
// table of ways: a wheel notch over each scroll bar and over the grids and lists, and a key on a list the wheel
// took out of view, which brings the list back. The satellite grid's measurement list (the one kind of list
// the satellite side has) takes every kind of key, each after the thumb or the wheel took it out of view: it
// comes into view before the key chooses. Then a satellite file of fewer test points chosen with the pointer
// after a scroll brings both grids and their thumbs to the top, every flat-type list beside its own row. With a
// satellite file alone, a flat-type list and the measurement list take every kind of key out of view alike;
// the installation report's channel list and the generic report window's too. Each such list takes the keys
// once with a click on its field and once on its arrow, after its drop-down closed with Escape. Every window
// whose dialog template scrolls is among those checked. A notch moves the window's rows by three rows wherever
// the pointer stands, and after every scroll each scroll bar's thumb, as the screen draws it, stands where its
// window is scrolled to, whoever made the scroll.
//   scroll_bars_look <gallery folder, asked for as by the other look tests; no pictures are made>
// Exit code 0 when every scroll moves and every thumb follows; 1, each fault told.
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/Native.h"
#include "look/Pointer.h"
#include "look/ReportFolders.h"
#include "look/RowLists.h"
#include "look/Session.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/generic/GenericReportView.h"
#include "reports/generic/QZToolRepDlg.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/scrolbar.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kPoints = 60, kFewerPoints = 20;
constexpr int kNotchRows = 3;

// One channel measured at `points` test points: terrestrial (kind 7) or satellite (kind 5).
std::string PointsFile(bool satellite, int points = kPoints) {
    dltest::DlFile file = dltest::CountedPoints(points, 500);
    if (satellite) {
        file.kind = 5;
        dltest::DlChannel& channel = file.channels.front();
        channel.name = "S1";
        channel.params = {{2, 2, 0, 0, 0}};
        channel.tune = channel.frequency = 1200000;
        channel.band = 1;
    }
    return file.Bytes();
}

// A window that scrolls with its own two scroll bars: how far it is scrolled, by the layer, and the pitch of
// its rows.
struct Scrolled {
    std::string name;
    Window window;
    int verticalBar, horizontalBar;
    std::function<Point()> offset;
    int pitch;
};

Scrolled GridScrolled(const std::string& name, const ax::CertificateGrid& g) {
    return {name, g, ax::CertificateGrid::kVerticalBar, ax::CertificateGrid::kHorizontalBar,
            [&g] { return g.ScrollOffset(); }, g.ShownRows().pitch};
}

Point OffsetNow(const Scrolled& s) {
    return OnUi<Point>([&] { return s.offset(); });
}

// Waits until the ui thread has handled the scroll's last moves: the offset reads the same on both sides of a
// turn of the ui thread, twice.
Point SteadyOffset(const Scrolled& s) {
    Point last{-1, -1};
    int same = 0;
    WaitUntil(
        [&] {
            const Point now = OffsetNow(s);
            same = now.x == last.x && now.y == last.y ? same + 1 : 0;
            last = now;
            return same >= 2;
        },
        std::chrono::seconds(20));
    return last;
}

// Where the screen shows the thumb of `bar`: its first pixel and its length along the bar, read from a picture
// of the line through the bar's middle, where the thumb is drawn darker than the trough; {-1, 0} when no thumb
// is drawn there.
struct DrawnThumb {
    int start = -1, length = 0;
};
DrawnThumb ThumbOnScreen(const Rect& bar, bool vertical) {
    const int length = vertical ? bar.Height() : bar.Width();
    const std::string line = vertical ? "1x" + std::to_string(length) + "+" +
                                            std::to_string((bar.left + bar.right) / 2) + "+" + std::to_string(bar.top)
                                      : std::to_string(length) + "x1+" + std::to_string(bar.left) + "+" +
                                            std::to_string((bar.top + bar.bottom) / 2);
    const std::string pixels =
        Output("import -window root -crop " + line + " +repage -depth 8 gray:- 2>/dev/null");
    if (int(pixels.size()) != length || length == 0) return {};
    const auto [darkest, lightest] = std::minmax_element(pixels.begin(), pixels.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    const int low = static_cast<unsigned char>(*darkest), high = static_cast<unsigned char>(*lightest);
    if (high - low < 40) return {};
    DrawnThumb thumb;
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(pixels[size_t(i)]) < (low + high) / 2) {
            if (thumb.start < 0) thumb.start = i;
            thumb.length = i - thumb.start + 1;
        }
    return thumb;
}

// Each scroll bar's thumb, as the screen shows it, where its window is scrolled to: its start stands as far
// along the room the bar leaves it as the window is along its range, within the few pixels the bar keeps at
// its ends. The first fault, or empty.
std::string ThumbFault(const std::vector<Scrolled>& windows, const std::string& after) {
    constexpr int kEnds = 4;
    std::string fault;
    for (const Scrolled& s : windows) {
        for (const bool vertical : {true, false}) {
            const Window bar = s.window.GetDlgItem(vertical ? s.verticalBar : s.horizontalBar);
            DrawnThumb drawn;
            int offset = -1, range = 0, expected = -1;
            const bool follows = WaitUntil(
                [&] {
                    Rect place;
                    OnUi([&] {
                        const auto* shown = NativeAt<wxScrollBar>(bar);
                        range = shown ? shown->GetRange() - shown->GetThumbSize() : 0;
                        offset = vertical ? s.offset().y : s.offset().x;
                        place = bar.GetWindowRect();
                    });
                    drawn = ThumbOnScreen(place, vertical);
                    const int room = (vertical ? place.Height() : place.Width()) - drawn.length;
                    expected = range > 0 ? room * offset / range : 0;
                    return drawn.start >= 0 && std::abs(drawn.start - expected) <= kEnds;
                },
                std::chrono::seconds(10));
            if (!follows && fault.empty())
                fault = "after " + after + ", the " + s.name + "'s " + (vertical ? "vertical" : "horizontal") +
                        " scroll bar's thumb is drawn from " + std::to_string(drawn.start) + " pixels where the " +
                        s.name + ", scrolled to " + std::to_string(offset) + " of " + std::to_string(range) +
                        ", puts it at " + std::to_string(expected);
        }
    }
    return fault;
}

// The pointer at `at`, over a part of `seen`'s window or over a scroll bar beside it (which tells no pointer
// events of its own: `seen` sees the pointer at `seenAt` first), and the wheel turned down one notch: the
// window `s` moves down by three of its rows.
std::string WheelNotch(const Scrolled& s, const Window& seen, Point seenAt, Point at, const std::string& how) {
    if (!PointAt(seen, seenAt, std::chrono::seconds(120)) || !MoveTo(at))
        return how + ": the window did not see the pointer";
    const Point before = SteadyOffset(s);
    if (!Xdotool({"click", "5"})) return "xdotool failed";
    if (!WaitUntil([&] { return OffsetNow(s).y != before.y; }, std::chrono::seconds(10)))
        return how + " did not scroll the " + s.name;
    const Point after = SteadyOffset(s);
    if (after.y - before.y != kNotchRows * s.pitch || after.x != before.x)
        return how + " moved the " + s.name + " by " + std::to_string(after.x - before.x) + ", " +
               std::to_string(after.y - before.y) + " pixels, not by " + std::to_string(kNotchRows) + " rows of " +
               std::to_string(s.pitch);
    return "";
}

Point BarMiddle(const Scrolled& s, int bar) {
    return Centre(s.window.GetDlgItem(bar));
}

// A list that has the keys, taken out of `view()` by the wheel over `over` where the scroll before has not
// done so, then Home: the key brings the list back into view before it acts.
std::string KeyBringsBack(const ComboBox& list, const std::string& name, const Window& over, Point at,
                          const std::function<Rect()>& view) {
    if (std::string fault = WheelOutOfView(over, at, list, view); !fault.empty()) return fault;
    if (!ListHasKeys(list)) return name + " had lost the keys";
    if (!Xdotool({"key", "Home"})) return "xdotool failed";
    if (!WaitUntil([&] { return InView(view(), list.GetWindowRect()); }, std::chrono::seconds(10)))
        return "Home left " + name + " out of view";
    return "";
}

// Every kind of key on `list`, each after the thumb of the scroll bar `bar` or the wheel over `over` took the
// list out of `view()`: the list comes into view before the key acts, and chooses as it would in view.
std::string EveryKeyBringsBack(const ComboBox& list, const std::string& name, const Window& bar, const Window& over,
                               Point at, const std::function<Rect()>& view) {
    const std::vector<ScrollAway> ways = {{"the thumb", [&] { return ThumbToEnd(bar, 20, over, at); }},
                                          {"the wheel", [&] { return WheelOutOfView(over, at, list, view); }}};
    for (const bool onArrow : {false, true})
        if (std::string fault = KeyTableOutOfView(list, name + (onArrow ? " (keys on its arrow)" : ""), view, ways,
                                                  onArrow);
            !fault.empty())
            return fault;
    return "";
}

// A scroll made one way (or a list given the keys for the scroll a key makes later): its fault, or empty.
struct Step {
    std::string how;
    std::function<std::string()> scroll;
};

Step Notch(const std::string& how, const Scrolled& s, const Window& seen, Point seenAt, Point at) {
    return {how, [=] { return WheelNotch(s, seen, seenAt, at, how); }};
}

Step NotchOverBar(const std::string& how, const Scrolled& s, const Window& seen, Point seenAt, int bar) {
    return {how, [=] { return WheelNotch(s, seen, seenAt, BarMiddle(s, bar), how); }};
}

// The vertical scroll bar's thumb pressed `start` pixels below its top and dragged past its end.
Step ThumbDragged(const std::string& how, const Scrolled& s, int start, const Window& seen, Point seenAt) {
    return {how, [=] { return ThumbToEnd(s.window.GetDlgItem(s.verticalBar), start, seen, seenAt); }};
}

Step GiveKeys(const ComboBox& list, const std::string& name) {
    return {name + " given the keys", [=] { return ClickForKeys(list, name); }};
}

Step HomeOutOfView(const ComboBox& list, const std::string& name, const Window& over, Point at,
                   const std::function<Rect()>& view) {
    return {"Home on " + name + " out of view", [=] { return KeyBringsBack(list, name, over, at, view); }};
}

Step EveryKeyOutOfView(const ComboBox& list, const std::string& name, const Window& bar, const Window& over, Point at,
                       const std::function<Rect()>& view) {
    return {"every key on " + name + " out of view",
            [=] { return EveryKeyBringsBack(list, name, bar, over, at, view); }};
}

// Runs the steps in order, each checked by every thumb; every fault told, prefixed with `where`.
int RunSteps(const std::string& where, const std::vector<Step>& steps, const std::vector<Scrolled>& windows) {
    int failed = 0;
    for (const Step& step : steps) {
        std::string fault = step.scroll();
        if (fault.empty()) {
            for (const Scrolled& s : windows)
                SteadyOffset(s);
            fault = ThumbFault(windows, step.how);
        }
        if (!fault.empty()) {
            std::fprintf(stderr, "scroll_bars_look: %s: %s\n", where.c_str(), fault.c_str());
            ++failed;
        }
    }
    return failed;
}

// The satellite grid's thumb dragged to the end, which scrolls both grids, then the satellite files list opened
// with a click and its second file, of fewer test points, chosen: both grids stand at their top, each thumb
// with them, and every flat-type list beside its own test point's row. The fault, or empty.
std::string NewSatelliteFileFault(ax::CAX4ZellDlg& dialog) {
    using ax::CertificateGrid;
    {
        ax::CAX4ZellSatDlg& sat = *dialog.SatGrid();
        if (std::string fault = ThumbToEnd(sat.GetDlgItem(CertificateGrid::kVerticalBar), 20, sat.GridList,
                                           SpotInView(sat.GridList, sat));
            !fault.empty())
            return fault;
        if (!WaitUntil([&] { return OnUi<bool>([&] { return dialog.TerGrid()->ScrollOffset().y > 0; }); },
                       std::chrono::seconds(10)))
            return "the satellite grid's thumb did not scroll the terrestrial grid";
    }
    const ComboBox files = dialog.Item<ComboBox>(ax::CAX4ZellDlg::kSatFiles);
    const Rect place = files.GetWindowRect();
    // The layer's rectangle of a drop-down list holds its drop-down part too: the field is at its top.
    if (!ClickOn(files, {place.right - 8, place.top + 10}))
        return "the satellite files list did not see the pointer";
    if (!WaitUntil(DropDownShown, std::chrono::seconds(10)))
        return "the satellite files list did not open at a click";
    if (!Xdotool({"key", "Home"}) || !Xdotool({"key", "Down"}) || !Xdotool({"key", "Return"}))
        return "xdotool failed";
    if (!WaitUntil(
            [&] {
                return OnUi<bool>([&] {
                    const ax::CAX4ZellSatDlg* sat = dialog.SatGrid();
                    return sat && sat->IsWindowVisible() && sat->RowCount == kFewerPoints;
                });
            },
            std::chrono::seconds(60)))
        return "the second satellite file never filled the satellite grid";
    const std::string chosen = "the second satellite file chosen after a scroll";
    const std::vector<Scrolled> windows = {GridScrolled("terrestrial grid", *dialog.TerGrid()),
                                           GridScrolled("satellite grid", *dialog.SatGrid())};
    for (const Scrolled& s : windows)
        if (const Point at = SteadyOffset(s); at.y != 0)
            return chosen + " left the " + s.name + " scrolled by " + std::to_string(at.y);
    if (std::string fault = ThumbFault(windows, chosen); !fault.empty()) return fault;
    return OnUi<std::string>([&]() -> std::string {
        const ax::CAX4FlatType& panel = *dialog.FlatPanel();
        for (size_t r = 0; r < panel.FlatTypeLists.size(); ++r) {
            Rect row;
            panel.RowList.GetItemRect(int(r), row, LVIR_BOUNDS);
            panel.RowList.ClientToScreen(row);
            const Rect list = panel.FlatTypeLists[r]->GetWindowRect();
            if (const int middle = (list.top + list.bottom) / 2; middle < row.top || middle >= row.bottom)
                return "after " + chosen + ", row " + std::to_string(r) + "'s flat-type list stands at " +
                       std::to_string(list.top) + ".." + std::to_string(list.bottom) + ", its row at " +
                       std::to_string(row.top) + ".." + std::to_string(row.bottom);
        }
        return "";
    });
}

// The certificate opened on `fileList` in the files folder, `user` acting on it from its own thread: its
// count of faults.
int WithCertificate(const fs::path& files, const wchar_t* fileList,
                    const std::function<int(ax::CAX4ZellDlg&)>& user) {
    ax::CAX4ZellDlg dialog(nullptr);
    dialog.SourceFolder = ax::FromPath(files);
    dialog.FileList = fileList;
    int failed = 0;
    std::thread acting([&] {
        failed = user(dialog);
        OnUi([&] { dialog.EndDialog(IDCANCEL); });
    });
    dialog.DoModal();
    acting.join();
    return failed;
}

int RunCertificate(const fs::path& files) {
    return WithCertificate(files, L"ter.dl;sat.dl;fewer.dl;", [](ax::CAX4ZellDlg& dialog) {
        if (!WaitUntil(
                [&] {
                    return dialog.IsWindowVisible() && dialog.TerGrid() &&
                           dialog.TerGrid()->IsWindowVisible() && dialog.SatGrid() &&
                           dialog.SatGrid()->IsWindowVisible();
                },
                std::chrono::seconds(120))) {
            std::fprintf(stderr, "scroll_bars_look: the certificate did not come up with both grids\n");
            return 1;
        }
        ax::CAX4ZellTerDlg& ter = *dialog.TerGrid();
        ax::CAX4ZellSatDlg& sat = *dialog.SatGrid();
        ax::CAX4FlatType& panel = *dialog.FlatPanel();
        using ax::CertificateGrid;
        const std::vector<Scrolled> windows = {GridScrolled("terrestrial grid", ter),
                                               GridScrolled("satellite grid", sat)};
        const Scrolled &terScrolled = windows[0], &satScrolled = windows[1];
        const auto page = [](const CertificateGrid& g) {
            return [&g] { return ViewAboveBar(g, g.GetDlgItem(CertificateGrid::kHorizontalBar)); };
        };
        const auto panelView = [&] {
            Rect view = panel.GetClientRect();
            panel.ClientToScreen(view);
            view.bottom = std::min(view.bottom, page(ter)().bottom);
            return view;
        };
        const Point overTer = SpotInView(ter.GridList, ter), overSat = SpotInView(sat.GridList, sat);
        const Point overLists = SpotInView(*panel.FlatTypeLists[0], panel, 4);
        using Bar = CertificateGrid;
        const ComboBox terList = *ter.MeasurementLists[0], satList = *sat.MeasurementLists[0],
                       flatList = *panel.FlatTypeLists[1];
        // The measurement list takes the keys at the top; the notches take it out of view.
        const std::vector<Step> steps = {
            GiveKeys(terList, "the terrestrial measurement list"),
            NotchOverBar("a notch over the terrestrial grid's vertical scroll bar", terScrolled, ter.GridList,
                         overTer, Bar::kVerticalBar),
            NotchOverBar("a notch over the satellite grid's vertical scroll bar", satScrolled, sat.GridList,
                         overSat, Bar::kVerticalBar),
            NotchOverBar("a notch over the terrestrial grid's horizontal scroll bar", terScrolled,
                         ter.GridList, overTer, Bar::kHorizontalBar),
            NotchOverBar("a notch over the satellite grid's horizontal scroll bar", satScrolled, sat.GridList,
                         overSat, Bar::kHorizontalBar),
            Notch("a notch over the terrestrial grid", terScrolled, ter.GridList, overTer, overTer),
            Notch("a notch over the satellite grid", satScrolled, sat.GridList, overSat, overSat),
            Notch("a notch over the flat-type lists", terScrolled, panel, overLists, overLists),
            ThumbDragged("the terrestrial grid's thumb dragged to the end", terScrolled, 20, ter.GridList,
                         overTer),
            HomeOutOfView(terList, "the terrestrial measurement list", ter.GridList, overTer, page(ter)),
            GiveKeys(satList, "the satellite measurement list"),
            ThumbDragged("the satellite grid's thumb dragged to the end", satScrolled, 20, sat.GridList,
                         overSat),
            HomeOutOfView(satList, "the satellite measurement list", sat.GridList, overSat, page(sat)),
            EveryKeyOutOfView(satList, "the satellite measurement list", sat.GetDlgItem(Bar::kVerticalBar),
                              sat.GridList, overSat, page(sat)),
            GiveKeys(flatList, "row 1's flat-type list"),
            ThumbDragged("the terrestrial grid's thumb dragged to the end again", terScrolled, 20,
                         ter.GridList, overTer),
            HomeOutOfView(flatList, "row 1's flat-type list", ter.GridList, overTer, panelView),
        };
        const int failed = RunSteps("the certificate", steps, windows);
        if (const std::string fault = NewSatelliteFileFault(dialog); !fault.empty()) {
            std::fprintf(stderr, "scroll_bars_look: the certificate: %s\n", fault.c_str());
            return failed + 1;
        }
        return failed;
    });
}

// The certificate with a satellite file alone: the flat-type panel holds a list for each satellite test
// point, scrolled with the satellite grid. The satellite measurement list and then row 1's flat-type list
// take every kind of key, each after the satellite grid's thumb or the wheel over it took the list out of
// view.
int RunSatelliteAlone(const fs::path& files) {
    return WithCertificate(files, L"sat.dl;", [](ax::CAX4ZellDlg& dialog) {
        if (!WaitUntil(
                [&] {
                    return OnUi<bool>([&] {
                        return dialog.IsWindowVisible() && dialog.SatGrid() &&
                               dialog.SatGrid()->IsWindowVisible() && dialog.FlatPanel() &&
                               dialog.FlatPanel()->FlatTypeLists.size() == size_t(kPoints);
                    });
                },
                std::chrono::seconds(120))) {
            std::fprintf(stderr, "scroll_bars_look: the certificate with a satellite file alone did not come "
                                 "up with a flat-type list for each test point\n");
            return 1;
        }
        using Bar = ax::CertificateGrid;
        ax::CAX4ZellSatDlg& sat = *dialog.SatGrid();
        ax::CAX4FlatType& panel = *dialog.FlatPanel();
        const std::vector<Scrolled> windows = {GridScrolled("satellite grid", sat)};
        const auto panelView = [&] {
            Rect view = panel.GetClientRect();
            panel.ClientToScreen(view);
            return view;
        };
        const auto satView = [&] { return ViewAboveBar(sat, sat.GetDlgItem(Bar::kHorizontalBar)); };
        const Point overSat = SpotInView(sat.GridList, sat);
        const Window satBar = sat.GetDlgItem(Bar::kVerticalBar);
        const std::vector<Step> steps = {
            EveryKeyOutOfView(*sat.MeasurementLists[0], "the satellite measurement list", satBar,
                              sat.GridList, overSat, satView),
            EveryKeyOutOfView(*panel.FlatTypeLists[1], "row 1's flat-type list", satBar, sat.GridList,
                              overSat, panelView),
        };
        return RunSteps("the certificate with a satellite file alone", steps, windows);
    });
}

int RunInstallationReport(const fs::path& files) {
    ax::CTdt2006Dlg report(nullptr);
    report.ReportType = 1;
    report.DataFolder = ax::FromPath(files);
    report.FileListText = L"ter.dl;";
    ax::ReportHolder holder(nullptr, &report, 1);
    int failed = 0;
    std::thread user([&] {
        failed = [&] {
            if (!WaitUntil([&] { return holder.IsWindowVisible() && report.IsWindowVisible(); },
                           std::chrono::seconds(120))) {
                std::fprintf(stderr, "scroll_bars_look: the installation report host did not come up\n");
                return 1;
            }
            ax::BranchType& panel = *holder.Panel();
            const ListCtrl points = panel.Item<ListCtrl>(ax::BranchType::kPointList);
            const Window grid = report.GetDlgItem(ax::CTdt2006Dlg::kGrid);
            const int pitch = OnUi<int>([&] {
                Rect first, second;
                points.GetItemRect(0, first, LVIR_BOUNDS);
                points.GetItemRect(1, second, LVIR_BOUNDS);
                return second.top - first.top;
            });
            const std::vector<Scrolled> windows = {{"report", report, ax::CTdt2006Dlg::kVerticalBar,
                                                    ax::CTdt2006Dlg::kHorizontalBar,
                                                    [&] { return report.ScrollOffset(); }, pitch}};
            const Scrolled& s = windows[0];
            const auto page = [&] { return ViewAboveBar(report, report.GetDlgItem(ax::CTdt2006Dlg::kHorizontalBar)); };
            const auto panelView = [&] {
                Rect view = panel.GetClientRect();
                panel.ClientToScreen(view);
                view.bottom = std::min(view.bottom, page().bottom);
                return view;
            };
            const Point overGrid = SpotInView(grid, report);
            const Point overLists = SpotInView(panel.TypeList(0), panel, 4);
            const ComboBox channels = report.Item<ComboBox>(ax::CTdt2006Dlg::kFirstChannelList),
                           types = panel.TypeList(5);
            using Bar = ax::CTdt2006Dlg;
            // The channel list takes the keys at the top; the notches take it out of view.
            const std::vector<Step> steps = {
                GiveKeys(channels, "C21's channel list"),
                NotchOverBar("a notch over the vertical scroll bar", s, grid, overGrid, Bar::kVerticalBar),
                NotchOverBar("a notch over the horizontal scroll bar", s, grid, overGrid, Bar::kHorizontalBar),
                Notch("a notch over the grid", s, grid, overGrid, overGrid),
                Notch("a notch over the branch and type lists", s, panel, overLists, overLists),
                ThumbDragged("the thumb dragged to the end", s, 4, grid, overGrid),
                HomeOutOfView(channels, "C21's channel list", grid, overGrid, page),
                EveryKeyOutOfView(channels, "C21's channel list", report.GetDlgItem(Bar::kVerticalBar), grid,
                                  overGrid, page),
                GiveKeys(types, "row 5's type list"),
                ThumbDragged("the thumb dragged to the end again", s, 4, grid, overGrid),
                HomeOutOfView(types, "row 5's type list", grid, overGrid, panelView),
            };
            return RunSteps("the installation report", steps, windows);
        }();
        OnUi([&] { holder.EndDialog(IDOK); });
    });
    holder.DoModal();
    user.join();
    return failed;
}

// The generic report window on a file of many test points: its channel list takes every kind of key, each
// after the page's thumb or the wheel over its grid took the list out of view.
int RunGenericReport(const fs::path& files) {
    ax::CGenericReportView view(nullptr, L"ter.dl;", ax::FromPath(files));
    int failed = 0;
    std::thread user([&] {
        failed = [&] {
            if (!WaitUntil([&] { return view.IsWindowVisible() && view.Page() && view.Page()->IsWindowVisible(); },
                           std::chrono::seconds(120))) {
                std::fprintf(stderr, "scroll_bars_look: the generic report window did not come up\n");
                return 1;
            }
            using Page = ax::CQZToolRepDlg;
            const Page& page = *view.Page();
            const Window grid = page.GetDlgItem(Page::kGrid);
            const auto shown = [&] { return ViewAboveBar(page, page.GetDlgItem(Page::kHorizontalBar)); };
            const std::vector<Step> steps = {EveryKeyOutOfView(page.Item<ComboBox>(Page::kFirstChannelList),
                                                               "C21's channel list",
                                                               page.GetDlgItem(Page::kVerticalBar), grid,
                                                               SpotInView(grid, page), shown)};
            return RunSteps("the generic report window", steps, {});
        }();
        OnUi([&] { view.EndDialog(IDCANCEL); });
    });
    view.DoModal();
    user.join();
    return failed;
}

// Every window whose template scrolls (a STYLE with VSCROLL among the program's dialog templates) is one this
// program opens: a window that scrolls and is added tomorrow fails here until its lists are checked too.
int ScrolledTemplatesCovered() {
    const std::set<int> opened = {ax::CAX4ZellTerDlg::kTemplate, ax::CAX4ZellSatDlg::kTemplate,
                                  ax::CQZToolRepDlg::kTemplate, ax::CTdt2006Dlg::kTemplate};
    int failed = 0, id = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ARDELUX_SOURCE_DIR) / "resources" / "dialogs")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("DIALOG ", 0) == 0) id = std::atoi(line.c_str() + 7);
            if (line.rfind("STYLE ", 0) == 0 && line.find(" VSCROLL") != std::string::npos && !opened.count(id)) {
                std::fprintf(stderr, "scroll_bars_look: the scrolled window of template %d is not checked\n", id);
                ++failed;
            }
        }
    }
    return failed;
}

} // namespace

int main(int argc, char** argv) {
    if (!PictureFolder(argc, argv, "scroll_bars_look")) return 2;
    const ReportFolders folders({"Zell_Config.xml", "ICT_Config.xml"});
    const fs::path& files = folders.files;
    std::ofstream(files / "ter.dl", std::ios::binary) << PointsFile(false);
    std::ofstream(files / "sat.dl", std::ios::binary) << PointsFile(true);
    std::ofstream(files / "fewer.dl", std::ios::binary) << PointsFile(true, kFewerPoints);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
    if (!StartDisplay(argc, argv, "scroll_bars_look")) return 1;
    EndWith("scroll_bars_look", folders.temp.path());
    const int failed = ScrolledTemplatesCovered() + RunCertificate(files) + RunSatelliteAlone(files) +
                       RunInstallationReport(files) + RunGenericReport(files);
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    return failed == 0 ? 0 : 1;
}
