// Firmware records per second through the whole engine (runner, SENDHEX, serial command class) into the
// zero-delay instrument simulator on a pseudo-terminal. The wire alone at 230400 baud carries about 460 such
// records a second (a 16-byte record: 47 bytes out, XON, XOFF and ACK back, 10 bits a byte).
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "script/QsxInterpreter.h"
#include "simulator/Simulator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace {

void BM_SendHexRecordsOnPty(benchmark::State& state) {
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
        std::ofstream(tmp.path() / "send.qsx") << "OPENCOM\nSENDHEX fw.hex *HX\n";
    }
    const std::string objcopy = "objcopy -I binary -O ihex '" + (tmp.path() / "fw.bin").string() + "' '" +
                                (tmp.path() / "fw.hex").string() + "'";
    if (std::system(objcopy.c_str()) != 0) state.SkipWithError("objcopy failed");
    sim::Options options;
    options.profile =
        sim::Profile::Load(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                           "tests" / "simulator" / "profiles" / "taliska.profile");
    auto instrument = sim::Simulator::OnPty(options);
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
        r.BaudRate = 230400;
    });
    for (auto _ : state) {
        CQsxScript engine;
        if (engine.RunQsxFile(tmp.path().wstring() + L"/", L"send.qsx", L"") != 9)
            state.SkipWithError("send failed");
        g_SerialPort.Close();
    }
    state.SetItemsProcessed(state.iterations() * 4097); // 4096 data records and the end record
    instrument->Stop();
    g_pXmlGlobalObj = nullptr;
    g_strDataFolder = L"";
}
BENCHMARK(BM_SendHexRecordsOnPty)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
