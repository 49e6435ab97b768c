// The certificate dialog with the largest terrestrial file the store holds (200 channels by 2000 test points,
// fifteen measurements each): opening it (list fill, read, table and grid), generating the certificate (25
// flats, 13 services) and the CSV save of all measurements. Beside them, the floor: the store's own read of
// the same file. The peak memory is that of a fresh process that opens, generates and saves once.
// Goal: under 2 s and under 200 MB for the three together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../FreshProcess.h"
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/headless/Driver.h"

namespace {

using ax::CAX4ZellDlg;
using Driver = ax::ui::headless::Driver;

std::string& Folder() {
    static std::string folder = "/tmp/bench_certificate_" + std::to_string(getpid());
    return folder;
}

void WriteLogger() {
    std::filesystem::create_directories(Folder() + "/data/ConfigFiles");
    if (std::filesystem::exists(Folder() + "/big.dl")) return;
    dltest::DlFile file = dltest::LargestFile(15);
    file.kind = 7;
    std::ofstream(Folder() + "/big.dl", std::ios::binary) << file.Bytes();
    for (const char* file : {"ConfigFiles/Zell_Config.xml", "Client.xml"})
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / file, Folder() + "/data/" + file);
}

// The program's settings with the English texts and the bench's data folder.
struct Installation {
    Installation() {
        g_strProgramFolder = ax::FromPath(ARDELUX_BIN);
        g_strDataFolder = ax::FromPath(Folder() + "/data");
        g_pXmlGlobalObj = settings.get();
        settings->LoadLanguage(L"English");
    }
    ~Installation() { g_pXmlGlobalObj = nullptr; }
    std::unique_ptr<Xml_GlobalObj> settings = std::make_unique<Xml_GlobalObj>();
};

struct OpenDialog {
    explicit OpenDialog(Driver& driver) : driver(driver) {
        dialog.SourceFolder = ax::FromPath(Folder());
        dialog.FileList = L"big.dl;";
        run = driver.StartModal(dialog);
    }
    ~OpenDialog() {
        driver.Close(dialog);
        run.get();
    }
    // Off Air, Launch, then 25 flats; the thirteen services on the first thirteen channels.
    void Choose() {
        driver.Run([this] {
            auto& lists = dialog.FlatPanel()->FlatTypeLists;
            for (size_t k = 0; k < 27; ++k)
                lists[k]->SetCurSel(k == 0 ? 2 : k == 1 ? 3 : 1);
            for (size_t c = 0; c < 13; ++c)
                dialog.TerGrid()->ServiceLists[c]->SetCurSel(int(c) + 1);
        });
    }
    // Presses a button whose file dialog gets `path`; the certificate's information dialog is closed.
    void Press(int button, const std::string& path, bool info) {
        driver.AnswerNextBox(ax::ui::IDYES); // the channels without a service
        driver.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(path)});
        std::thread press([this, button] { driver.Click(dialog.GetDlgItem(button)); });
        if (info) {
            driver.WaitFor([this] {
                return driver.FindDialog(ax::CReportInfoDlg::kTemplate).IsWindowVisible() && driver.Backend().LoopRunning();
            });
            driver.Close(driver.FindDialog(ax::CReportInfoDlg::kTemplate));
        }
        press.join();
    }
    Driver& driver;
    CAX4ZellDlg dialog{nullptr};
    std::future<int> run;
};

bool Written(const std::string& path) {
    return std::filesystem::exists(path) && std::filesystem::file_size(path) > 0;
}

void Open(benchmark::State& state) {
    Driver driver;
    Installation installation;
    for (auto _ : state) {
        OpenDialog open(driver);
        if (open.dialog.TerGrid()->RowCount != 2000) state.SkipWithError("not loaded");
    }
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void Generate(benchmark::State& state) {
    Driver driver;
    Installation installation;
    OpenDialog open(driver);
    open.Choose();
    const std::string pdf = Folder() + "/cert.pdf";
    for (auto _ : state) {
        std::filesystem::remove(pdf);
        open.Press(CAX4ZellDlg::kGenerate, pdf, true);
    }
    if (!Written(pdf)) state.SkipWithError("no certificate");
}
BENCHMARK(Generate)->Unit(benchmark::kMillisecond)->Iterations(3);

void SaveAllCsv(benchmark::State& state) {
    Driver driver;
    Installation installation;
    OpenDialog open(driver);
    const std::string csv = Folder() + "/all.csv";
    for (auto _ : state)
        open.Press(CAX4ZellDlg::kTerCsv, csv, false);
    if (!Written(csv)) state.SkipWithError("no CSV");
    state.counters["csv_MB"] = double(std::filesystem::file_size(csv)) / 1e6;
}
BENCHMARK(SaveAllCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the store alone reads the file.
void StoreRead(benchmark::State& state) {
    Driver driver;
    Installation installation;
    for (auto _ : state) {
        auto store = std::make_unique<ax::CGenericReports>();
        if (!store->ReadBinaryDataLogger(ax::FromPath(Folder()), L"big.dl")) state.SkipWithError("not read");
    }
}
BENCHMARK(StoreRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// A fresh process that opens the dialog, generates the certificate and saves the CSV once.
void LoneRun(benchmark::State& state) {
    for (auto _ : state) {
        const std::optional<bench::LoneResult> run = bench::RunAlone({"bench_certificate", "--once", Folder()});
        if (!run) state.SkipWithError("the lone run failed");
        state.counters["once_peak_RSS_MB"] = run ? run->peakMb : 0;
        state.counters["once_open_generate_save_s"] = run ? run->seconds : 0;
    }
}
BENCHMARK(LoneRun)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--once") {
        Folder() = argv[2];
        Driver driver;
        Installation installation;
        const auto start = std::chrono::steady_clock::now();
        bool written = false;
        {
            OpenDialog open(driver);
            open.Choose();
            open.Press(CAX4ZellDlg::kGenerate, Folder() + "/once.pdf", true);
            open.Press(CAX4ZellDlg::kTerCsv, Folder() + "/once.csv", false);
            written = Written(Folder() + "/once.pdf") && Written(Folder() + "/once.csv");
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%f %f\n", bench::PeakMb(), took.count());
        return written ? 0 : 1;
    }
    WriteLogger();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Folder());
    return 0;
}
