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
#include "link/EquipmentCommandsMorven.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"

namespace {

constexpr double kWireMsPerRecord = 45.0 * 10.0 / 230400.0 * 1000.0;

// A data folder, the record pointing at the double (on a pty, or on TCP), the link open.
struct Bench {
    explicit Bench(bool ethernet = false) {
        std::filesystem::create_directories(tmp.path() / "data");
        g_strDataFolder = (tmp.path() / "data").wstring();
        g_pXmlGlobalObj = &settings;
        g_nXonTimeout = 3000;
        g_nAckTimeout = 15000;
        instrument = ethernet ? sim::Simulator::OnTcp({}, 0) : sim::Simulator::OnPty({});
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
            r.BaudRate = 230400;
            r.CommandType = 0;
            if (ethernet) {
                r.E_TelnetIP = L"127.0.0.1";
                r.TelnetPort = instrument->Port();
            }
        });
        if (ethernet) {
            CEquipmentCommands_Telnet().OpenEquipmentPort();
        } else {
            CEquipmentCommands().OpenEquipmentPort(settings.Equipment().E_ComPort);
        }
    }
    ~Bench() {
        g_SerialPort.Close();
        g_TelnetSocket.Close();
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

template <typename Commands> void SendRecords(benchmark::State& state, bool ethernet) {
    Bench bench(ethernet);
    Commands commands;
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

void BM_SendHexLine(benchmark::State& state) {
    SendRecords<CEquipmentCommands>(state, false);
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

void BM_SendHexLineTcp(benchmark::State& state) {
    SendRecords<CEquipmentCommands_Telnet>(state, true);
}
BENCHMARK(BM_SendHexLineTcp)->UseRealTime()->MinTime(2.0);

// Blocks of 2048 bytes and their check byte, each with its XON, XOFF and counted ACK.
template <typename Commands> void SendBlocks(benchmark::State& state, bool ethernet) {
    Bench bench(ethernet);
    Commands commands;
    if (!commands.SendCommandCounted(L"*FILE NAME=bench.bin SIZE=2048000000 BLOCK=2048")) {
        state.SkipWithError("upload refused");
        return;
    }
    std::string block(2048, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31);
    block += static_cast<char>(sim::BlockCheckByte(block));
    for (auto _ : state) {
        if (!commands.SendBlockCounted(reinterpret_cast<const uint8_t*>(block.data()), 2048))
            state.SkipWithError("block refused");
    }
    state.counters["blocks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

void BM_SendBlockSerial(benchmark::State& state) {
    SendBlocks<CEquipmentCommands_Morven>(state, false);
}
BENCHMARK(BM_SendBlockSerial)->UseRealTime()->MinTime(2.0);

void BM_SendBlockTcp(benchmark::State& state) {
    SendBlocks<CEquipmentCommands_Telnet>(state, true);
}
BENCHMARK(BM_SendBlockTcp)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
