// 255 .CAN plans sent to the zero-delay instrument double on a pseudo-terminal, each as its "*FL" command and
// 51-byte blocks with their XON, XOFF and ACK. Beside the program's own CPU time (user time of the sending
// thread) stands the time the same bytes would take on the wire at 115200 baud (10 bits a byte, both ways).
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "plans/CanFormat.h"
#include "plans/PlanText.h"
#include "plantransfer/PlanTransfer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>

namespace {

// 40 channels stay below the 50 frequency steps used in PlanImage, so no frequency occurs twice
// within one plan.
constexpr int kPlans = 255, kChannels = 40;

// Builds one plan in memory and returns its encoded bytes, or an empty string when the encoder
// gives no image. The number n shifts the frequencies, so neighbouring plans differ: channel 0 is
// at 474 in plan 0 and at 482 in plan 1, and channel 39 of plan 11 wraps round to 474 again.
std::string PlanImage(int n) {
    plans::ChannelPlanRecord plan;
    plan.Band = L"TER";
    plan.Protection = L"MOD";
    plan.DefaultSignalType = L"DVB-T/H";
    for (int k = 0; k < kChannels; ++k) {
        plan.ChannelNameList.push_back(L"CH" + std::to_wstring(k));
        plan.FrequencyList.push_back(plans::Format(L"%f", 474.0f + 8.0f * ((k + n) % 50)));
        plan.CentreFrequencyList.push_back(plan.FrequencyList.back());
        // Must come before the writes at index k, which need an entry for this channel in the
        // lists not pushed to above.
        plan.AppendEmptyChannelEntries();
        plan.SignalTypeList[k] = L"DVB-T/H";
        plan.BandwidthList[k] = L"8.00 MHz BW";
    }
    auto image = plans::EncodeCanPlan(plan, false, EquipmentRecord{});
    return image ? std::string(image->begin(), image->end()) : std::string();
}

// RUSAGE_THREAD counts the calling thread alone, so work done on other threads stays out, and so
// does system time. 2 s and 500000 us give 2.5.
double UserCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
}

void BM_Send255CanPlans(benchmark::State& state) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp.path() / "data");
    std::filesystem::create_directories(tmp.path() / "equipment" / "FI02");
    g_strDataFolder = ax::FromPath(tmp.path() / "data");
    g_bLogOn = false;
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    sim::Options options;
    options.folder = tmp.path() / "equipment";
    auto instrument = sim::Simulator::OnPty(options);
    // The path of the pseudo-terminal is known only once the double runs, and the settings must
    // hold it before the port is opened below.
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
        r.BaudRate = 115200;
        r.E_FileFormat = L"BINARY";
    });
    // The files are made ahead of the loop, so encoding and writing them is not timed.
    std::vector<std::wstring> files;
    for (int n = 0; n < kPlans; ++n) {
        files.push_back(ax::FromPath(tmp.path() / ("p" + std::to_string(n) + ".CAN")));
        ax::ReplaceFile(ax::ToPath(files.back()), PlanImage(n));
    }
    plantx::PlanTransfer transfer;
    transfer.OpenEquipmentPort();
    double cpu = 0, wireBytes = 0;
    for (auto _ : state) {
        // Emptied for each pass, so that the sizes added below cover the bytes of this pass only.
        instrument->GetTranscript().Clear();
        const double start = UserCpuSeconds();
        for (int n = 0; n < kPlans; ++n)
            if (!transfer.SendCanFileToEquipment(L"02", L"PLAN" + std::to_wstring(n), files[n]))
                state.SkipWithError("plan refused");
        cpu += UserCpuSeconds() - start;
        wireBytes += static_cast<double>(instrument->GetTranscript().FromPc().size() +
                                         instrument->GetTranscript().ToPc().size());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["own_cpu_s"] = cpu / runs;
    state.counters["wire_s_at_115200"] = wireBytes / runs * 10.0 / 115200.0;
    // Both figures are totals over the passes, so no division by runs is needed: 0.02 s of CPU
    // against 23040 bytes, 2 s on the wire, gives 1 percent.
    state.counters["own_cpu_pct_of_wire"] = cpu / (wireBytes * 10.0 / 115200.0) * 100.0;
    g_SerialPort.Close();
    instrument->Stop();
    // The settings are a local of this function, so the global pointer must not outlive it.
    g_pXmlGlobalObj = nullptr;
}
BENCHMARK(BM_Send255CanPlans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
