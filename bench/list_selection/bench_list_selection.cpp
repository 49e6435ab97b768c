// Rows selected with the user's pointer and keys (xdotool on the virtual display) in the CSV viewer's list in
// the real window, the viewer showing a file of 1,000, 60,000 or 200,000 rows. After a click on the first row:
// - ShiftClickAll: Ctrl+End (the last row shown and focused, the selection mark left on the first row), then
//   Shift+click on the last row: every row selected;
// - ShiftEndAll: Shift+End: every row selected;
// - ShiftClickNear: End, a click on the last row, then Shift+click on the row 20 above it: 21 rows selected.
// The time from the input until the viewer's list holds the selection. Goal: a selection takes no longer in a
// long list than in the list of 1,000 rows beyond the rows it changes: ShiftClickNear within 2 times its
// 1,000-row peer (counter x_1000_rows), and every row of 200,000 selected in under 1 s. Every measure runs in
// a fresh process; a step that does not reach its state within 60 s ends the run, which then reports that step
// as its error and no time, and the benchmark exits with 1. Started without a display, the benchmark runs
// itself under xvfb-run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "look/Pointer.h"
#include "tools/CsvViewer.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"
#include "../FreshProcess.h"
#include "../RealWindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using ax::ui::ListCtrl;

constexpr int kGrid = 1034, kNear = 20;
constexpr auto kGiveUp = 60s;

enum class Mode { ShiftClickAll, ShiftEndAll, ShiftClickNear };

// A measurement log of `rows` lines of five fields.
void WriteFile(const fs::path& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    for (int row = 0; row < rows; ++row)
        out << row / 3600 % 24 << ':' << row / 60 % 60 << ':' << row % 60 << ",CH" << 21 + row % 49 << ','
            << row % 1000 / 10.0 << ',' << row % 7 << ',' << row << "\r\n";
}

// Waits until `done` holds, as long as `bound`.
bool Await(const std::function<bool()>& done, Clock::duration bound) {
    const Clock::time_point end = Clock::now() + bound;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The middle of row `row` on the screen, a little in from its left edge.
ax::ui::Point RowOnScreen(const ListCtrl& grid, int row) {
    ax::ui::Rect place;
    grid.GetItemRect(row, place, ax::ui::LVIR_BOUNDS);
    ax::ui::Point at{place.left + 30, (place.top + place.bottom) / 2};
    grid.ClientToScreen(at);
    return at;
}

bool ClickRow(const ListCtrl& grid, int row, bool shift) {
    if (!look::MoveTo(RowOnScreen(grid, row))) return false;
    return shift ? look::Xdotool({"keydown", "shift", "click", "1", "keyup", "shift"})
                 : look::Xdotool({"click", "1"});
}

bool SelectedAlone(const ListCtrl& grid, int row) {
    return grid.GetSelectedCount() == 1 && grid.GetNextItem(-1, ax::ui::LVNI_SELECTED) == row;
}

// Ends the lone run at a step that did not reach its state: `what` is printed in place of the time.
void Require(bool reached, const std::string& what) {
    if (reached) return;
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
    // A list still busy would hold the process past any bound.
    std::_Exit(0);
}

// The user's part: the selection made and timed; prints "<seconds> <rows selected>", or the step that failed.
void Select(CCSVEditor& viewer, const fs::path& file, int rows, Mode mode) {
    Require(Await([&] { return viewer.IsValid() && viewer.IsWindowVisible(); }, 30s),
            "the viewer did not come up");
    std::atomic<bool> loaded{false};
    ax::ui::RunOnUiThread([&] {
        viewer.Load(ax::FromPath(file), ',');
        loaded = true;
    });
    const ListCtrl grid = viewer.Item<ListCtrl>(kGrid);
    Require(Await([&] { return loaded && grid.GetItemCount() == rows; }, kGiveUp), "the file was not listed");
    std::this_thread::sleep_for(1s);
    // A later click must not count as the second half of a double click.
    const auto pause = [] { std::this_thread::sleep_for(600ms); };
    ClickRow(grid, 0, false);
    Require(Await([&] { return SelectedAlone(grid, 0); }, kGiveUp), "a click did not select the first row alone");
    pause();
    const int last = rows - 1;
    if (mode == Mode::ShiftClickAll) {
        // Ctrl+End shows and focuses the last row and leaves the selection mark on the first.
        look::Xdotool({"key", "ctrl+End"});
        Require(Await(
                    [&] {
                        return grid.GetItemState(last, ax::ui::LVIS_FOCUSED) && SelectedAlone(grid, 0) &&
                               grid.GetTopIndex() + grid.GetCountPerPage() > last;
                    },
                    kGiveUp),
                "Ctrl+End did not show and focus the last row, the first alone selected");
        pause();
    } else if (mode == Mode::ShiftClickNear) {
        look::Xdotool({"key", "End"});
        Require(Await([&] { return SelectedAlone(grid, last); }, kGiveUp),
                "End did not select the last row alone");
        pause();
        // Shift+click extends from the row clicked last without Shift.
        ClickRow(grid, last, false);
        pause();
    }
    const int want = mode == Mode::ShiftClickNear ? kNear + 1 : rows;
    const Clock::time_point start = Clock::now();
    if (mode == Mode::ShiftEndAll)
        look::Xdotool({"key", "shift+End"});
    else
        ClickRow(grid, mode == Mode::ShiftClickAll ? last : last - kNear, true);
    const bool done = Await([&] { return grid.GetSelectedCount() == want; }, kGiveUp);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Require(done, std::to_string(grid.GetSelectedCount()) + " of " + std::to_string(want) +
                      " rows selected after 60 s");
    std::printf("%f %d\n", seconds, grid.GetSelectedCount());
    std::fflush(stdout);
    viewer.PostMessage(ax::ui::WM_COMMAND, ax::ui::MAKEWPARAM(ax::ui::IDCANCEL, 0), 0);
}

int RunInstalled(int argc, char** argv, const fs::path& file, int rows, Mode mode) {
    const bench::Installation installation;
    ax::ui::wx::EndOnToolkitAssertion();
    if (!ax::ui::wx::Start(argc, argv)) return 2;
    {
        CCSVEditor viewer;
        std::thread user([&] { Select(viewer, file, rows, mode); });
        viewer.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    return 0;
}

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

fs::path FileOf(int rows) {
    const fs::path file = Folder() / ("rows" + std::to_string(rows) + ".csv");
    if (!fs::exists(file)) WriteFile(file, rows);
    return file;
}

// Whether a run failed to reach what it names; the benchmark then exits with 1.
bool g_failed = false;

// Runs the selection in a fresh process; the ShiftClickNear peer of 1,000 rows is kept for the longer lists.
void Measure(benchmark::State& state, Mode mode) {
    static std::map<Mode, double> peer;
    const int rows = int(state.range(0));
    double seconds = 0, selected = 0;
    for (auto _ : state) {
        const std::optional<std::string> out = bench::ChildOutput(
            {"bench_list_selection", "--select", FileOf(rows).string(), std::to_string(rows),
             std::to_string(int(mode))});
        int count = 0;
        if (!out || std::sscanf(out->c_str(), "%lf %d", &seconds, &count) != 2) {
            g_failed = true;
            const std::string why = out ? out->substr(0, out->find('\n')) : "the lone run failed";
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        selected = count;
    }
    if (rows == 1000) peer[mode] = seconds;
    state.counters["selected"] = selected;
    // Kept for comparing with earlier reports, whose runs that gave up told done = 0.
    state.counters["done"] = 1;
    if (mode == Mode::ShiftClickNear && rows != 1000 && peer.count(mode))
        state.counters["x_1000_rows"] = seconds / peer[mode];
}

void ShiftClickAll(benchmark::State& state) {
    Measure(state, Mode::ShiftClickAll);
}
void ShiftEndAll(benchmark::State& state) {
    Measure(state, Mode::ShiftEndAll);
}
void ShiftClickNear(benchmark::State& state) {
    Measure(state, Mode::ShiftClickNear);
}
BENCHMARK(ShiftClickAll)->Arg(1000)->Arg(60000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ShiftEndAll)->Arg(1000)->Arg(60000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ShiftClickNear)->Arg(1000)->Arg(60000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--select")
        return RunInstalled(argc, argv, argv[2], std::atoi(argv[3]), Mode(std::atoi(argv[4])));
    if (!std::getenv("DISPLAY")) bench::RunUnderVirtualDisplay(argv);
    benchmark::Initialize(&argc, argv);
    TempFolder temp;
    Folder() = temp.path();
    benchmark::RunSpecifiedBenchmarks();
    return g_failed ? 1 : 0;
}
