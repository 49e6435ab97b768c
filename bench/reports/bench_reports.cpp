// The generic report of the largest data logger file the store holds (200 channels by 2000 test points, every
// channel with all fifteen stored measurements): the PDF ("Shown Measurement", 3000 pages) and the two text
// exports. Each output is timed on a store read once; the floor beside it is one plain write of a file of the
// same size. The peak memory is that of a fresh process that reads the file and writes the output once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "../FreshProcess.h"
#include "datalogger/DlFileBuilder.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "reports/generic/QzToolReports.h"
#include "ui/headless/Driver.h"

namespace {

constexpr int kNumbers = 15;

// The run's folder; a lone run is given its parent's.
std::string& Folder() {
    static std::string folder = "/tmp/bench_reports_" + std::to_string(getpid());
    return folder;
}

// The logger file, written once per run: values vary with point, channel and measurement; every 17th cell
// is over range, STATUS cycles through its three states.
const std::wstring& LoggerName() {
    static const std::wstring name = [] {
        if (std::filesystem::exists(Folder() + "/big.dl")) return std::wstring(L"big.dl");
        const dltest::DlFile file = dltest::LargestFile(kNumbers);
        std::filesystem::create_directories(Folder());
        std::ofstream(Folder() + "/big.dl", std::ios::binary) << file.Bytes();
        return std::wstring(L"big.dl");
    }();
    return name;
}

std::unique_ptr<ax::CQzToolReports> ReadLogger() {
    auto report = std::make_unique<ax::CQzToolReports>();
    report->ReadBinaryDataLogger(ax::FromPath(Folder()), LoggerName());
    report->ShownMeasurements.fill(ax::CDataLoggerParser::LEVEL);
    return report;
}

enum Output { kPdf, kCsv, kText };
const char* const kExtension[] = {".pdf", ".csv", ".txt"};

int Write(ax::CQzToolReports& report, Output output, const std::string& path) {
    const std::wstring wide = ax::FromPath(path);
    switch (output) {
    case kPdf:
        return report.WritePdf(LoggerName(), wide);
    case kCsv:
        return report.ExportReportCsv(LoggerName(), wide);
    default:
        return report.ExportReportText(LoggerName(), wide);
    }
}

// Peak memory and time of a fresh process that reads the file and writes the output once.
void ReportOnce(benchmark::State& state, Output output) {
    const std::optional<bench::LoneResult> run =
        bench::RunAlone({"bench_reports", "--once", std::to_string(output), Folder()});
    if (!run) state.SkipWithError("the lone run failed");
    state.counters["once_peak_RSS_MB"] = run ? run->peakMb : 0;
    state.counters["once_read_and_write_s"] = run ? run->seconds : 0;
}

// Goal for the binary file: under 1 s and 100 MB from file to report.
void Report(benchmark::State& state) {
    const auto output = Output(state.range(0));
    auto report = ReadLogger();
    const std::string path = Folder() + "/out" + kExtension[output];
    for (auto _ : state)
        if (Write(*report, output, path) != 0) state.SkipWithError("not written");
    state.counters["output_MB"] = std::filesystem::file_size(path) / 1e6;
    ReportOnce(state, output);
}
BENCHMARK(Report)->ArgName("pdf0_csv1_text2")->Arg(kPdf)->Arg(kCsv)->Arg(kText)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: one write of a file as large as the output.
void PlainWrite(benchmark::State& state) {
    const auto output = Output(state.range(0));
    const std::string path = Folder() + "/out" + kExtension[output];
    const std::string bytes(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0, 'x');
    for (auto _ : state)
        ax::ReplaceFile(Folder() + "/plain", bytes);
}
BENCHMARK(PlainWrite)->ArgName("pdf0_csv1_text2")->Arg(kPdf)->Arg(kCsv)->Arg(kText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    ax::ui::headless::Driver boxes; // answers any message box of the reader
    if (argc == 4 && std::string(argv[1]) == "--once") {
        Folder() = argv[3];
        const auto start = std::chrono::steady_clock::now();
        auto report = ReadLogger();
        const int result = Write(*report, Output(std::atoi(argv[2])), Folder() + "/once");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%f %f\n", bench::PeakMb(), took.count());
        return result == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    LoggerName();
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Folder());
    return 0;
}
