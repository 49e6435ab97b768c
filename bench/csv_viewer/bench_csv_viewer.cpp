// A CSV file of 60,000 rows of 10 fields shown in the CSV viewer in the real window, as the viewer's Open
// shows a picked file: the time from the start of the load until the rows are on the screen (read back from
// the X server), and the memory the process took for it (resident growth, and the peak of the whole process).
// Beside it, in the same run, the floor: reading the same file, splitting every line and turning each field
// into text, kept in memory as the grid keeps it. Goal: on the screen in under 1 s, with no more memory than
// the viewer took before. Every measure runs in a fresh process; started without a display, the benchmark
// runs itself under xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/CsvViewer.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"
#include "../FreshProcess.h"
#include "../RealWindow.h"
#include "../ScreenText.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 60000, kColumns = 10, kGrid = 1034;
constexpr char kSeparator = ',';

// A measurement log as the program's exports write them: a time, a channel name and eight readings a line.
void WriteFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int row = 0; row < kRows; ++row) {
        out << row / 3600 % 24 << ':' << row / 60 % 60 << ':' << row % 60 << ",CH" << 21 + row % 49;
        for (int column = 2; column < kColumns; ++column)
            out << ',' << (row * 7 + column * 13) % 1000 / 10.0;
        out << "\r\n";
    }
}

// What one lone run measured.
struct Figures {
    double seconds = 0, grownMb = 0, peakMb = 0;
};

void Print(const Figures& f) {
    std::printf("%f %f %f\n", f.seconds, f.grownMb, f.peakMb);
}

// The floor: the file read, every line split and every field turned into text and kept.
int ReadAndSplit(const fs::path& path) {
    const double before = bench::ResidentMb();
    const Clock::time_point start = Clock::now();
    std::vector<std::vector<std::wstring>> rows;
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const ax::TextEncoding encoding = ax::TextFileEncoding(bytes);
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = std::min(bytes.find('\n', at), bytes.size());
            const std::size_t next = end + 1;
            if (end > at && bytes[end - 1] == '\r') --end;
            std::vector<std::wstring>& cells = rows.emplace_back();
            for (const std::string& field : CCSVEditor::SplitLine({bytes.data() + at, end - at}, kSeparator))
                cells.push_back(ax::DecodeText(field, encoding));
            at = next;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Print({seconds, bench::ResidentMb() - before, bench::PeakMb()});
    return rows.size() == kRows ? 0 : 1;
}

// The viewer opened on the screen loads the file; the time until its first rows show.
int ShowInViewer(const fs::path& path) {
    CCSVEditor viewer;
    Figures figures;
    bool blankBefore = false, shown = false;
    ax::ui::GetBackend().Post([&] {
        ax::ui::wx::Settle(300);
        // The rows' area of the grid: below its header, inside its frame and scroll bars.
        const ax::ui::Rect grid = viewer.Item<ax::ui::ListCtrl>(kGrid).GetWindowRect();
        const ax::ui::Rect rows{grid.left + 4, grid.top + 30, grid.right - 24, grid.bottom - 24};
        const bench::Screen screen;
        blankBefore = !screen.ShowsText(rows);
        const double before = bench::ResidentMb();
        const Clock::time_point start = Clock::now();
        if (viewer.Load(ax::FromPath(path), kSeparator))
            while (!(shown = screen.ShowsText(rows)) && Clock::now() - start < std::chrono::seconds(120))
                ax::ui::wx::Settle(1);
        figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.grownMb = bench::ResidentMb() - before;
        viewer.EndDialog(ax::ui::IDOK);
    });
    viewer.DoModal();
    figures.peakMb = bench::PeakMb();
    Print(figures);
    return blankBefore && shown ? 0 : 1;
}

fs::path& File() {
    static fs::path file;
    return file;
}

// Runs `mode` on the file in a fresh process, as often as the benchmark asks.
void Measure(benchmark::State& state, const char* mode) {
    Figures sum;
    for (auto _ : state) {
        const std::optional<std::string> out = bench::ChildOutput({"bench_csv_viewer", mode, File().string()});
        Figures f;
        if (!out || std::sscanf(out->c_str(), "%lf %lf %lf", &f.seconds, &f.grownMb, &f.peakMb) != 3) {
            state.SkipWithError("the lone run failed");
            return;
        }
        state.SetIterationTime(f.seconds);
        sum.grownMb += f.grownMb;
        sum.peakMb += f.peakMb;
    }
    const double runs = double(state.iterations());
    state.counters["grown_MB"] = sum.grownMb / runs;
    state.counters["peak_MB"] = sum.peakMb / runs;
    state.counters["file_MB"] = double(fs::file_size(File())) / 1e6;
}

void ReadAndSplitFloor(benchmark::State& state) {
    Measure(state, "--split");
}
BENCHMARK(ReadAndSplitFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void ViewerShowsFile(benchmark::State& state) {
    Measure(state, "--show");
}
BENCHMARK(ViewerShowsFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The viewer of the program installed beside the benchmark shows the file.
int ShowInstalled(int argc, char** argv, const fs::path& path) {
    const bench::Installation installation;
    ax::ui::wx::EndOnToolkitAssertion();
    if (!ax::ui::wx::Start(argc, argv)) return 2;
    const int code = ShowInViewer(path);
    ax::ui::wx::Stop();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--split") return ReadAndSplit(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--show") return ShowInstalled(argc, argv, argv[2]);
    if (!std::getenv("DISPLAY")) bench::RunUnderVirtualDisplay(argv);
    benchmark::Initialize(&argc, argv);
    TempFolder temp;
    File() = temp.path() / "measurements.csv";
    WriteFile(File());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
