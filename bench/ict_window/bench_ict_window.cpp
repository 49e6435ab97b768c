// The installation report host ("España: Nuevas ICT") opened in the real window on a binary data logger file
// of 4, 50, 200 and 255 test points, as the data logger page's View opens it, and closed again. Opening runs
// from the creation of the report dialog to the first turn of the host's modal loop (the file read, the grid,
// the branch and type panel built and the window shown); closing from the end of the modal run until the host
// and its children are gone. Goal: 255 test points open in at most 2 s, and the time grows no faster than the
// number of test points ("per_point_ms" stays level); twenty openings of 255 test points leave the resident
// memory level. Started without a display, it runs itself under xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "reports/InstallationFile.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"
#include "../FreshProcess.h"
#include "../RealWindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

fs::path& Files() {
    static fs::path files;
    return files;
}

// Writes a data logger file of `points` test points; its name.
std::string WriteFile(int points) {
    const std::string name = "points" + std::to_string(points) + ".dl";
    std::ofstream(Files() / name, std::ios::binary) << InstallationFile(7, points);
    return name;
}

struct Run {
    double opening = 0, closing = 0; // seconds
};

// Opens the report host on the file `name` as the data logger page's View does; closes it at its first turn.
Run OpenAndCloseOnce(const std::string& name) {
    Clock::time_point shown;
    const Clock::time_point start = Clock::now();
    auto report = std::make_unique<ax::CTdt2006Dlg>(nullptr);
    report->ReportType = 1;
    report->DataFolder = ax::FromPath(Files());
    report->FileListText = ax::FromPath(name) + L";";
    {
        ax::ReportHolder host(nullptr, report.get(), 1);
        ax::ui::GetBackend().Post([&] {
            shown = Clock::now();
            host.EndDialog(ax::ui::IDOK);
        });
        host.DoModal();
    }
    report.reset();
    return {Seconds(shown - start), Seconds(Clock::now() - shown)};
}

void OpenAndClose(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::string name = WriteFile(points);
    double opening = 0, closing = 0;
    for (auto _ : state) {
        const Run run = OpenAndCloseOnce(name);
        state.SetIterationTime(run.opening);
        opening += run.opening;
        closing += run.closing;
    }
    const double runs = double(state.iterations());
    state.counters["close_s"] = closing / runs;
    state.counters["per_point_ms"] = 1e3 * opening / runs / points;
}
BENCHMARK(OpenAndClose)
    ->ArgName("test_points")
    ->Arg(4)
    ->Arg(50)
    ->Arg(200)
    ->Arg(255)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The host with 255 test points opened and closed twenty times, the program at rest after each closing as
// when the user looks at the page again (the toolkit frees a closed window's widgets at its next idle turn):
// the resident memory after each closing (printed) stays level ("growth_mb" per opening near 0) once the
// toolkit's own caches are filled by the first openings.
void ResidentAfterReopening(benchmark::State& state) {
    constexpr int kOpenings = 20;
    const std::string name = WriteFile(255);
    std::vector<double> resident;
    double before = 0;
    for (auto _ : state) {
        before = bench::ResidentMb();
        resident.clear();
        for (int i = 0; i < kOpenings; ++i) {
            OpenAndCloseOnce(name);
            ax::ui::wx::Settle(200);
            resident.push_back(bench::ResidentMb());
        }
    }
    std::fprintf(stderr, "resident MB after each closing:");
    for (double mb : resident)
        std::fprintf(stderr, " %.1f", mb);
    std::fprintf(stderr, "\n");
    state.counters["before_mb"] = before;
    state.counters["first_mb"] = resident.front();
    state.counters["last_mb"] = resident.back();
    // From the fifth closing on, when the toolkit's caches are filled.
    state.counters["growth_mb"] = (resident.back() - resident[4]) / (kOpenings - 5);
}
BENCHMARK(ResidentAfterReopening)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) bench::RunUnderVirtualDisplay(argv);
    benchmark::Initialize(&argc, argv);
    const bench::Installation installation;
    Files() = installation.Folder() / "files";
    fs::create_directories(Files());
    ax::ui::wx::EndOnToolkitAssertion();
    if (!ax::ui::wx::Start(argc, argv)) {
        std::fprintf(stderr, "bench_ict_window: no display\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    ax::ui::wx::Stop();
    return 0;
}
