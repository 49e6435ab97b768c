// Resource transfers with the instrument, bytes per second per protocol, against the instrument double on a
// pseudo-terminal paced to 115200 baud (its output to the program) and on TCP. Each row reports, beside its
// rate, the two ceilings it cannot pass: the line limit (baud / 10 bytes a second on the serial line; none on
// TCP) and the ceiling the protocol's own fixed pauses set (the pause before the command and before each
// frame, with the frames the file needs). Turnarounds and the program's own work take the rest. A pty paces
// only what the instrument sends, so the block sends show the turnarounds alone, not the line.
//
// One run on a loaded 8-core machine: the Morven resource receive 2.80 kB/s on both links against its pause
// ceiling of 2.87 kB/s; the data logger receive 10.6 kB/s serial (line 11.52 kB/s) and 18.2 kB/s TCP (ceiling
// 18.7 kB/s); the classic receive 10.3 kB/s (line 11.52 kB/s).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"

namespace {

constexpr int kBaud = 115200;
constexpr double kLineLimit = kBaud / 10.0;

std::string RandomBytes(size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The instrument serving `file` under the names the requests use, the record pointing at it, the link open.
struct Line {
    Line(bool ethernet, const std::string& file) {
        std::filesystem::create_directories(tmp.path() / "data");
        g_strDataFolder = (tmp.path() / "data").wstring();
        g_pXmlGlobalObj = &settings;
        g_nXonTimeout = 3000;
        g_nAckTimeout = 15000;
        g_bRun = true;
        g_bSendRunning = true;
        sim::Options options;
        options.folder = tmp.path() / "unit";
        options.baud = ethernet ? 0 : kBaud;
        for (const char* name : {"f.bin", "CURRENT/LOGS/f.bin"}) {
            std::filesystem::create_directories((options.folder / name).parent_path());
            ax::ReplaceFile(options.folder / name, file);
        }
        instrument = ethernet ? sim::Simulator::OnTcp(options, 0) : sim::Simulator::OnPty(options);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
            r.BaudRate = kBaud;
            r.CommandType = 0;
            r.E_FamilyName = L"MORVEN";
            if (ethernet) {
                r.E_TelnetIP = L"127.0.0.1";
                r.TelnetPort = instrument->Port();
            }
        });
        if (ethernet)
            CEquipmentCommands_Telnet().OpenEquipmentPort();
        else
            CEquipmentCommands().OpenEquipmentPort(settings.Equipment().E_ComPort);
    }
    ~Line() {
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        instrument->Stop();
        g_bRun = false;
        g_bSendRunning = false;
        g_pXmlGlobalObj = nullptr;
    }
    std::wstring Local() const { return ax::FromPath(tmp.path() / "local.bin"); }

    TempFolder tmp;
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> instrument;
};

// The rate and the line limit; with `pausesSeconds`, the ceiling the fixed pauses set.
void Report(benchmark::State& state, size_t size, bool serial, double pausesSeconds = 0) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["line_limit_Bps"] = serial ? kLineLimit : 0.0;
    if (pausesSeconds > 0) state.counters["pause_ceiling_Bps"] = static_cast<double>(size) / pausesSeconds;
}

size_t MorvenFrames(size_t size) {
    return size / 2048 + 1;
}

// The Morven resource receive: 2000 ms before the command, 400 ms before each 2051-byte frame.
void BM_MorvenReceive(benchmark::State& state) {
    const bool serial = state.range(0) == 0;
    const size_t size = static_cast<size_t>(state.range(1));
    Line line(!serial, RandomBytes(size));
    for (auto _ : state)
        if (ResourceLink().EqToPcSending1(L"*?FILE NAME=f.bin BLOCK=2048", line.Local(), L"RESOURCE_UPDATE") !=
            L"Success")
            state.SkipWithError("receive failed");
    Report(state, size, serial, 2.0 + 0.1 + 0.4 * double(MorvenFrames(size)));
}

// The Morven data logger receive: 100 ms before the command, 100 ms before each frame.
void BM_MorvenDataLoggerReceive(benchmark::State& state) {
    const bool serial = state.range(0) == 0;
    const size_t size = static_cast<size_t>(state.range(1));
    Line line(!serial, RandomBytes(size));
    for (auto _ : state)
        if (ResourceLink().Morven_DLEqToPcSending(L"*?INSTALLATION CURRENT LOGS=f.bin BLOCK=2048", line.Local(),
                                                  false) != L"Success")
            state.SkipWithError("receive failed");
    Report(state, size, serial, 0.1 + 0.1 + 0.1 * double(MorvenFrames(size)));
}

// The classic receive: 500 ms before the command and 300 ms after its ACK, then one stream.
void BM_ClassicReceive(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Line line(false, RandomBytes(size));
    for (auto _ : state)
        if (ResourceLink().ReceiveEquipmentFile(L"*?FL01f.bin", 0, line.Local()) != L"Success")
            state.SkipWithError("receive failed");
    Report(state, size, true, 0.5 + 0.3);
}

// Block sends, as the Morven upload (2048-byte frames on the link in use) and the classic load (50-byte
// frames on the serial port) do them: the command, then one frame per XON, each answered XOFF and ACK. No
// fixed pause: the turnarounds are the whole cost.
void BM_BlockSend(benchmark::State& state) {
    const bool morven = state.range(0) != 0, serial = state.range(1) == 0;
    const size_t size = static_cast<size_t>(state.range(2)), block = morven ? 2048 : 50;
    Line line(!serial, "");
    const std::string file = RandomBytes(size);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%08zX", size);
    const std::wstring command = morven ? L"*FILE NAME=up.bin SIZE=" + std::to_wstring(size) + L" BLOCK=2048"
                                        : L"*FL" + ax::AnsiToWide(hex) + L"320Aup.bin";
    for (auto _ : state) {
        ResourceLink link;
        const std::wstring verdict = serial ? link.SendCommandHandshake2(command)
                                            : CEquipmentCommands_Telnet().SendCommandHandshake(command);
        if (verdict != L"ACK") {
            state.SkipWithError("command refused");
            break;
        }
        const size_t frames = morven ? size / block + 1 : (size + block - 1) / block;
        for (size_t k = 0; k < frames; ++k) {
            std::string frame = file.substr(k * block, block);
            if (!morven) frame.resize(block, '\0');
            uint8_t sum = 0;
            for (char c : frame)
                sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
            frame += static_cast<char>(-sum);
            const auto* data = reinterpret_cast<const uint8_t*>(frame.data());
            const int length = static_cast<int>(frame.size() - 1);
            if (!(morven ? link.SendBlockOnLink(data, length) : link.SendBlock1(data, length))) {
                state.SkipWithError("frame refused");
                break;
            }
        }
    }
    Report(state, size, serial);
}

} // namespace

BENCHMARK(BM_MorvenReceive)
    ->ArgNames({"tcp", "bytes"})
    ->Args({0, 16384})
    ->Args({1, 16384})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MorvenDataLoggerReceive)
    ->ArgNames({"tcp", "bytes"})
    ->Args({0, 65536})
    ->Args({1, 65536})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClassicReceive)->ArgName("bytes")->Arg(65536)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlockSend)
    ->ArgNames({"morven", "tcp", "bytes"})
    ->Args({1, 0, 65536})
    ->Args({1, 1, 65536})
    ->Args({0, 0, 5000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
