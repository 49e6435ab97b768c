// Port enumeration on a computer with the 32 legacy ttyS ports the serial driver may register (argument: how
// many) and one instrument on a pseudo-terminal. The empty legacy ports must cost no probe: the whole walk
// should stay well under a second (a silent probe alone takes about 1.7 s).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Ardelux40Dlg.h"
#include "app/PortEnumeration.h"
#include "detect/SysfsTree.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "platform/DeviceListing.h"
#include "platform/TempFolder.h"
#include "simulator/Simulator.h"

namespace {

// A data folder for the log, the tree with `placeholders` empty ttyS ports and the instrument as `usb`
// (known by its ids) or as a board UART that answers the probe.
struct Bench {
    Bench(bool usb, int placeholders) {
        std::filesystem::create_directories(tmp.path() / "data");
        g_strDataFolder = (tmp.path() / "data").wstring();
        g_pXmlGlobalObj = &settings;
        g_strFamilyUsbIds = L"VID_0403&PID_6001$TALISKA#";
        for (int i = 0; i < placeholders; ++i)
            sysfs.AddPlaceholder("ttyS" + std::to_string(i));
        instrument = sim::Simulator::OnPty({});
        if (usb) {
            sysfs.AddUsbPort("ttyUSB0", "0403", "6001", instrument->SlavePath());
        } else {
            sysfs.AddBoardPort("ttyS" + std::to_string(placeholders), instrument->SlavePath());
        }
    }
    ~Bench() {
        g_SerialPort.Close();
        instrument->Stop();
        g_pXmlGlobalObj = nullptr;
    }
    TempFolder tmp;
    SysfsTree sysfs{tmp.path() / "sys"};
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> instrument;
    CArdelux40Dlg window;
};

void Listing(benchmark::State& state) {
    Bench bench(true, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ax::ListSerialPorts());
}
BENCHMARK(Listing)->Arg(0)->Arg(32)->Unit(benchmark::kMillisecond);

void EnumerationUsbInstrument(benchmark::State& state) {
    Bench bench(true, static_cast<int>(state.range(0)));
    for (auto _ : state)
        EnumerateEquipmentPorts(bench.window);
    if (bench.window.DetectedPortCount != 1) state.SkipWithError("the instrument was not found");
}
BENCHMARK(EnumerationUsbInstrument)->Arg(0)->Arg(32)->Unit(benchmark::kMillisecond);

void EnumerationProbedInstrument(benchmark::State& state) {
    Bench bench(false, static_cast<int>(state.range(0)));
    for (auto _ : state)
        EnumerateEquipmentPorts(bench.window);
    if (bench.window.DetectedPortCount != 1) state.SkipWithError("the instrument was not found");
}
BENCHMARK(EnumerationProbedInstrument)->Arg(0)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
