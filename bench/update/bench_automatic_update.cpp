// A 1 MiB firmware image through the whole automatic update: the page's worker asks the servlet double for
// the firmware, downloads and unpacks the archive, checks the update folder and sends the 65,537 Intel-HEX
// records into the zero-delay instrument simulator on a pseudo-terminal. The simulator and the servlet double
// run as processes of their own, so this process's CPU time is the program's own work (page, download,
// unzip, engine, command class, system calls). It is set per record beside the wire time of one record at
// 230400 baud: 47 bytes out (prefix, record, CR) and XON, XOFF and ACK back, 50 bytes of 10 bits, 2.17 ms.
#include "app/PendingPage.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "server/ZipFixture.h"
#include "servers/ServletDouble.h"
#include "ui/headless/Driver.h"
#include "update/AutomaticUpdate.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// At the 16 data bytes objcopy puts in a record, 1,048,576 bytes make 65,536 data records. The
// byte rate reported at the end counts these image bytes, not the longer hexadecimal text that is
// sent.
constexpr size_t kImageBytes = 1024 * 1024;
// 500 bits / 230400 baud = 0.00217 s. The rate has to match the BaudRate given to the equipment
// record below, or the wire figures compare against another line.
constexpr double kWireSecondsPerRecord = 50 * 10 / 230400.0;

// RUSAGE_SELF adds up user and system time over all threads of this process, so work done on a
// page's worker thread counts too. Child processes are left out, which keeps the simulator's own
// time out of the figure.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// The simulator program on a pseudo-terminal; its slave device path.
class SimulatorProcess {
public:
    // Starts the simulator with its standard output on a pipe and takes the first line it prints
    // as the slave path. If the pipe, the fork or the exec fails, the path stays empty, and that
    // is the caller's only sign of failure.
    SimulatorProcess() {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string program = std::string(ARDELUX_BIN) + "/instrument_simulator";
            const std::string profile = std::string(ARDELUX_SOURCE_DIR) + "/tests/simulator/profiles/taliska.profile";
            execl(program.c_str(), program.c_str(), "--profile", profile.c_str(), "--pty", nullptr);
            _exit(127);
        }
        // The parent has to drop its copy of the write end: with it open, a child that died
        // without printing would never give end of file, and fgets would wait forever.
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[256] = {};
        if (std::fgets(line, sizeof line, in)) m_slave = std::string(line, strcspn(line, "\n"));
        std::fclose(in);
    }
    ~SimulatorProcess() {
        // The pid is still -1 when the pipe or the fork failed, and kill(-1) would signal every
        // process this user may signal.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    const std::string& Slave() const { return m_slave; }

private:
    pid_t m_pid = -1;
    std::string m_slave;
};

// Everything up to the loop is untimed preparation: folders, archive, servlet double, settings,
// simulator and windows. Each iteration then runs one whole update from the click to the return of
// the main window. The globals must point at the temporary folders and at the settings before the
// pages are created.
void BM_AutomaticUpdateOneMiB(benchmark::State& state) {
    TempFolder tmp;
    const fs::path program = tmp.path() / "program", data = tmp.path() / "data", work = tmp.path() / "work";
    for (const fs::path& folder : {program, data, work / "FW"})
        fs::create_directories(folder);
    fs::copy(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Language", program / "Language", fs::copy_options::recursive);
    fs::copy_file(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml", data / "Client.xml");
    g_strProgramFolder = ax::FromPath(program);
    g_strDataFolder = ax::FromPath(data);
    g_strOsName = L"WIN10";
    g_bLogOn = state.range(0) != 0;

    // The update archive: the .INI, the script and the image as Intel-HEX made by objcopy.
    std::mt19937 random(1);
    std::string image(kImageBytes, '\0');
    // The fixed seed gives the same image in each run, so the rows with and without the log send
    // identical records.
    for (auto& b : image)
        b = static_cast<char>(random());
    std::ofstream(work / "fw.bin", std::ios::binary) << image;
    const std::string objcopy = "objcopy -I binary -O ihex '" + (work / "fw.bin").string() + "' '" +
                                (work / "FW" / "fw.hex").string() + "'";
    if (std::system(objcopy.c_str()) != 0) return state.SkipWithError("objcopy failed");
    std::ofstream(work / "FW" / "update.ini") << "VERSION ID=2.10\nNAME=TALISKA-HD QSX\nID=42\nPATCHFILE=upd.qsx\n";
    std::ofstream(work / "FW" / "upd.qsx") << "OPENCOM\nSENDHEX fw.hex *HX\nCLOSECOM\n";
    const std::string hex = *ax::ReadWholeFile(work / "FW" / "fw.hex");
    // Each record stands on a line of its own, so the line ends count them all, the end record and
    // any address records included, not just those carrying data.
    const double recordsPerUpdate = static_cast<double>(std::count(hex.begin(), hex.end(), '\n'));
    std::vector<ZipEntry> entries;
    for (const char* name : {"update.ini", "upd.qsx", "fw.hex"})
        entries.push_back({name, *ax::ReadWholeFile(work / "FW" / name)});
    if (!MakeZip(work / "FW.zip", entries)) return state.SkipWithError("zip failed");

    ServletDouble server(tmp.path(), "{}");
    // The table needs the server's own address for the download link, so the server starts with an
    // empty table and gets the real one here. The availability answer joins the archive's address
    // and the version with "<>".
    server.SetTable(R"({"/servlet/FirmwareAvailability": ")" + server.BaseUrl() + R"(/dl/FW.zip<>2.10",
        "/dl/FW.zip": {"file": ")" + (work / "FW.zip").string() + R"("},
        "/servlet/FirmwareDownloadCounter": "COUNTED", "/servlet/CatalogAction": "RESULT_OK42"})");
    // The servlet names listed here, put behind the path /servlet/, are the keys the table above
    // answers.
    std::ofstream(program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << server.BaseUrl()
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<1>FirmwareAvailability</1>"
           "<14>FirmwareDownloadCounter</14><16>CatalogAction</16>\n</Server>\n";
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");

    SimulatorProcess instrument;
    if (instrument.Slave().empty()) return state.SkipWithError("no simulator");
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"TALISKA-HD QSX";
        r.E_FamilyName = L"TALISKA";
        r.E_FileFormat = L"BINARY";
        r.E_SerialNo = L"123";
        r.E_ComPort = ax::AnsiToWide(instrument.Slave());
        r.BaudRate = 230400;
        r.CommandType = 0;
        r.E_FamilyID = L"12";
        r.EquipmentId = 42;
    });

    ax::ui::headless::Driver driver;
    PendingPage mainWindow;
    ax::update::AutomaticUpdate page;
    driver.Run([&] {
        mainWindow.CreatePage(nullptr, kMainWindowTitle);
        page.Create(ax::update::AutomaticUpdate::kTemplate, nullptr);
        page.SetWindowText(L"Automatic");
        page.ShowWindow(ax::ui::SW_HIDE);
    });
    double cpu = 0;
    for (auto _ : state) {
        // The main window becoming visible marks the end of an update, so it must be hidden first.
        // Otherwise the second iteration would find it still showing and stop waiting at once.
        driver.Run([&] { mainWindow.ShowWindow(ax::ui::SW_HIDE); });
        g_strMode = L"ArdeluxAVAILABLE<>Faster scans<>2.10";
        driver.Run([&] { ShowWindowNotified(page); });
        // The driver's list of boxes grows over the iterations, so the check below compares with
        // the count before the click: starting from 2 boxes, a good update ends with 4.
        const size_t boxes = driver.Boxes().size();
        // Read after the page is shown, so the CPU figure covers the update alone, while the
        // wall-clock time of the iteration includes showing the page.
        const double before = ProcessCpuSeconds();
        driver.Click(page.GetDlgItem(1));
        if (!driver.WaitFor([&] { return mainWindow.IsWindowVisible(); }, std::chrono::minutes(10)))
            return state.SkipWithError("the update did not end");
        cpu += ProcessCpuSeconds() - before;
        const auto shown = driver.Boxes();
        // Success means exactly two new boxes, the last captioned with language text 101. An error
        // box in its place, or one box more, fails the run.
        if (shown.size() != boxes + 2 || shown.back().caption != settings.GetLanguageText(101))
            return state.SkipWithError("the update failed");
    }
    const double records = static_cast<double>(state.iterations()) * recordsPerUpdate;
    state.SetItemsProcessed(static_cast<int64_t>(records));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageBytes));
    state.counters["wire_records_per_s"] = 1 / kWireSecondsPerRecord;
    state.counters["program_cpu_us_per_record"] = cpu / records * 1e6;
    // For example, 21.7 microseconds of CPU per record against 2,170 on the wire gives 1 percent.
    state.counters["program_share_of_wire_pct"] = cpu / records / kWireSecondsPerRecord * 100;
    // Both globals outlive this function: the port would stay open on a simulator about to end,
    // and the pointer would refer to the destroyed local settings when the next row starts.
    g_SerialPort.Close();
    g_pXmlGlobalObj = nullptr;
}
// One row with the log and one without, two updates each. Rates use wall-clock time because the
// benchmark thread mostly waits while the update runs elsewhere.
BENCHMARK(BM_AutomaticUpdateOneMiB)
    ->ArgName("log")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
