// Round trips of the serial command layer against the zero-delay instrument double on a pseudo-terminal. A
// 45-byte firmware record takes 1.953 ms on the wire at 230400 baud (10 bits a byte); the time per record
// here is the program's own overhead (the double answers at once and a pty has no wire time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sys/resource.h>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"

namespace {

constexpr double kWireMsPerRecord = 45.0 * 10.0 / 230400.0 * 1000.0;

// A data folder, the record pointing at the double, the port open.
struct Bench {
    Bench() {
        std::filesystem::create_directories(tmp.path() / "data");
        g_strDataFolder = (tmp.path() / "data").wstring();
        g_pXmlGlobalObj = &settings;
        g_nXonTimeout = 3000;
        g_nAckTimeout = 15000;
        instrument = sim::Simulator::OnPty({});
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
            r.BaudRate = 230400;
            r.CommandType = 0;
        });
        CEquipmentCommands().OpenEquipmentPort(settings.Equipment().E_ComPort);
    }
    ~Bench() {
        g_SerialPort.Close();
        instrument->Stop();
        g_pXmlGlobalObj = nullptr;
    }
    TempFolder tmp;
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> instrument;
};

// "X" + an Intel-HEX data record of 16 bytes + CR: 45 bytes.
std::wstring Record(uint32_t address) {
    char line[64];
    unsigned sum = 0x10 + (address >> 8 & 0xFF) + (address & 0xFF);
    std::string data;
    for (int i = 0; i < 16; ++i) {
        unsigned byte = (address + i * 7) & 0xFF;
        sum += byte;
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02X", byte);
        data += hex;
    }
    std::snprintf(line, sizeof(line), "X:10%04X00%s%02X\r", address & 0xFFFF, data.c_str(),
                  (0x100 - sum) & 0xFF);
    return ax::AnsiToWide(line);
}

// User-mode CPU time of this thread: the program's own work, without the kernel's pty path and the
// scheduling.
double UserCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0;
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration total, double fixedMs,
            double userMs) {
    double n = static_cast<double>(state.iterations());
    double ms = std::chrono::duration<double, std::milli>(total).count() / n;
    state.counters["user_cpu_ms_per_op"] = userMs / n;
    state.counters["user_cpu_pct_of_wire"] = userMs / n / kWireMsPerRecord * 100.0;
    state.counters["ms_per_op"] = ms;
    state.counters["overhead_ms"] = ms - fixedMs;
    state.counters["overhead_pct_of_wire"] = (ms - fixedMs) / kWireMsPerRecord * 100.0;
    state.counters["ops_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SendHexLine(benchmark::State& state) {
    Bench bench;
    CEquipmentCommands commands;
    uint32_t address = 0;
    double user = UserCpuMs();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (commands.SendHexLine(Record(address)) != L"SUCCESS") state.SkipWithError("record refused");
        address += 16;
    }
    Report(state, std::chrono::steady_clock::now() - start, 0.0, UserCpuMs() - user);
    state.counters["wire_ms_per_record"] = kWireMsPerRecord;
}
BENCHMARK(BM_SendHexLine)->UseRealTime()->MinTime(2.0);

// The query pauses 200 ms after the ACK by design before it reads the answer; the overhead is the rest.
void BM_QueryEquipmentValue(benchmark::State& state) {
    Bench bench;
    CEquipmentCommands commands;
    double user = UserCpuMs();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (commands.QueryEquipmentValue(L"*?VE") != L"1.02.3") state.SkipWithError("wrong answer");
    }
    Report(state, std::chrono::steady_clock::now() - start, 200.0, UserCpuMs() - user);
}
BENCHMARK(BM_QueryEquipmentValue)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
