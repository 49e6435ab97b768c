// The poll cycle of a measurement screen against the instrument on a pseudo-terminal that answers at once,
// timed where the instrument receives the queries: from the last query of one cycle to the first of the next
// (the rule: the command layer's 300 ms before it reads that reply, then the 1000 ms wait), and from the
// first query of a cycle to its last (the floor: 300 ms for each query before the last).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "monitor/MeasurementScreen.h"
#include "monitor/ScreenLayouts.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/headless/Driver.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_DvbTHPollCycles(benchmark::State& state) {
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    auto instrument = sim::Simulator::OnPty({});
    EquipmentRecord e;
    e.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
    settings.SetEquipment(e);

    const monitor::ScreenLayout& layout = monitor::kDvbTHScreen;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Clock::time_point> starts, ends;
    const std::string first = ax::WideToAnsi(layout.cycle.front().query);
    const std::string last = ax::WideToAnsi(layout.cycle.back().query);
    for (const monitor::PollItem& item : layout.cycle) {
        const std::string query = ax::WideToAnsi(item.query);
        instrument->AddCommand({query, false, [&, query](sim::Session&, const sim::Request&) {
                                    std::lock_guard<std::mutex> guard(lock);
                                    if (query == first) starts.push_back(Clock::now());
                                    if (query == last) ends.push_back(Clock::now());
                                    changed.notify_all();
                                    return sim::Reply{true, "XX:+ 100"};
                                }});
    }

    ax::ui::headless::Driver drv;
    double pauseMs = 0, cycleMs = 0;
    int pauses = 0;
    for (auto _ : state) {
        monitor::MeasurementScreen screen(layout, nullptr);
        {
            std::lock_guard<std::mutex> guard(lock);
            starts.clear();
            ends.clear();
        }
        drv.Run([&] { screen.Create(layout.dialogId, nullptr); });
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return starts.size() >= 3; });
        }
        screen.Stop();
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i + 1 < starts.size() && i < ends.size(); ++i) {
            pauseMs += std::chrono::duration<double, std::milli>(starts[i + 1] - ends[i]).count();
            cycleMs += std::chrono::duration<double, std::milli>(ends[i] - starts[i]).count();
            ++pauses;
        }
    }
    g_SerialPort.Close();
    instrument->Stop();
    g_pXmlGlobalObj = nullptr;
    state.counters["last_to_next_ms"] = pauses ? pauseMs / pauses : 0;
    state.counters["rule_last_to_next_ms"] = 300 + 1000;
    state.counters["cycle_ms"] = pauses ? cycleMs / pauses : 0;
    state.counters["command_layer_floor_ms"] = 300.0 * static_cast<double>(layout.cycle.size() - 1);
}
BENCHMARK(BM_DvbTHPollCycles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
