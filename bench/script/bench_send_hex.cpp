// Firmware records per second through the whole engine (runner, SENDHEX, command class) into the zero-delay
// instrument simulator on a pseudo-terminal (serial form) or on TCP (Ethernet form), beside what the wire
// alone carries at 230400 baud: a 16-byte record is 47 bytes out (prefix, record, CR) and XON, XOFF and ACK
// back, 50 bytes of 10 bits, 2.17 ms, about 460 records a second.
// The simulator answers from a thread of its own, so the CPU clock of the thread that runs the engine holds
// the engine's own work per record (command class and system calls included); engine_share_of_wire_pct sets
// it against the wire time of a record.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "script/QsxInterpreter.h"
#include "simulator/Simulator.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace {

constexpr int kRecords = 4097; // 4096 data records and the end record
constexpr double kWireSecondsPerRecord = 50 * 10 / 230400.0;

struct ThreadTimes {
    double user = 0;
    double system = 0;
    static ThreadTimes Now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
    }
};

template <class Form> void BM_SendHexRecords(benchmark::State& state) {
    const bool tcp = std::is_same_v<Form, CQsxScript_Telnet>;
    TempFolder tmp;
    g_strDataFolder = tmp.path().wstring();
    g_bLogOn = state.range(0) != 0;
    g_bRun = true;
    g_strMode = L"ManualUpdate";
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    {
        std::mt19937 random(1);
        std::string image(64 * 1024, '\0');
        for (auto& b : image)
            b = static_cast<char>(random());
        std::ofstream(tmp.path() / "fw.bin", std::ios::binary) << image;
        std::ofstream(tmp.path() / "send.qsx") << "OPENCOM\nSENDHEX fw.hex *HX\nCLOSECOM\n";
    }
    const std::string objcopy = "objcopy -I binary -O ihex '" + (tmp.path() / "fw.bin").string() + "' '" +
                                (tmp.path() / "fw.hex").string() + "'";
    if (std::system(objcopy.c_str()) != 0) state.SkipWithError("objcopy failed");
    sim::Options options;
    options.profile =
        sim::Profile::Load(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                           "tests" / "simulator" / "profiles" / "taliska.profile");
    auto instrument = tcp ? sim::Simulator::OnTcp(options, 0) : sim::Simulator::OnPty(options);
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        if (tcp) {
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = instrument->Port();
        } else {
            r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
        }
        r.BaudRate = 230400;
    });
    ThreadTimes spent;
    for (auto _ : state) {
        Form engine;
        const ThreadTimes before = ThreadTimes::Now();
        if (engine.RunQsxFile(tmp.path().wstring() + L"/", L"send.qsx", L"") != 9)
            state.SkipWithError("send failed");
        const ThreadTimes after = ThreadTimes::Now();
        spent.user += after.user - before.user;
        spent.system += after.system - before.system;
    }
    const double records = static_cast<double>(state.iterations()) * kRecords;
    state.SetItemsProcessed(static_cast<int64_t>(records));
    state.counters["wire_records_per_s"] = 1 / kWireSecondsPerRecord;
    state.counters["engine_user_us_per_record"] = spent.user / records * 1e6;
    state.counters["engine_sys_us_per_record"] = spent.system / records * 1e6;
    state.counters["engine_share_of_wire_pct"] =
        (spent.user + spent.system) / records / kWireSecondsPerRecord * 100;
    instrument->Stop();
    g_pXmlGlobalObj = nullptr;
    g_strDataFolder = L"";
}

// With the daily log on and off; three whole sends each.
void LogOnAndOff(benchmark::internal::Benchmark* b) {
    b->ArgName("log")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}
BENCHMARK(BM_SendHexRecords<CQsxScript>)->Name("BM_SendHexRecordsOnPty")->Apply(LogOnAndOff);
BENCHMARK(BM_SendHexRecords<CQsxScript_Telnet>)->Name("BM_SendHexRecordsOnTcp")->Apply(LogOnAndOff);

} // namespace
