// The installation report host ("España: Nuevas ICT") opened in the real window on a binary data logger file
// of 4, 50, 200 and 255 test points, as the data logger page's View opens it, and closed again. Opening runs
// from the creation of the report dialog to the first turn of the host's modal loop (the file read, the grid,
// the branch and type panel built and the window shown); closing from the end of the modal run until the host
// and its children are gone. Goal: 255 test points open in at most 2 s, and the time grows no faster than the
// number of test points ("per_point_ms" stays level). Started without a display, it runs itself under
// xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "reports/InstallationFile.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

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

void OpenAndClose(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::string name = "points" + std::to_string(points) + ".dl";
    std::ofstream(Files() / name, std::ios::binary) << InstallationFile(7, points);
    double opening = 0, closing = 0;
    for (auto _ : state) {
        Clock::time_point shown, closed;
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
        closed = Clock::now();
        state.SetIterationTime(Seconds(shown - start));
        opening += Seconds(shown - start);
        closing += Seconds(closed - shown);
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

// Runs this program again under a virtual display.
[[noreturn]] void RunUnderVirtualDisplay(char** argv) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24"), const_cast<char*>(self.c_str())};
    for (char** a = argv + 1; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) RunUnderVirtualDisplay(argv);
    benchmark::Initialize(&argc, argv);
    TempFolder temp;
    const fs::path data = temp.path() / "data";
    Files() = temp.path() / "files";
    fs::create_directories(data);
    fs::create_directories(Files());
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::copy_file(bin / "Client.xml", data / "Client.xml");
    g_strProgramFolder = ax::FromPath(bin);
    g_strDataFolder = ax::FromPath(data);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
    ax::ui::wx::EndOnToolkitAssertion();
    if (!ax::ui::wx::Start(argc, argv)) {
        std::fprintf(stderr, "bench_ict_window: no display\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    return 0;
}
