// Extraction speed of a firmware-sized archive (CRC checked, staged, moved into place).
#include <benchmark/benchmark.h>

#include <random>

#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "server/Unzipper.h"
#include "server/ZipFixture.h"

namespace {

void BM_UnzipFirmwareArchive(benchmark::State& state) {
    TempFolder temp;
    g_strDataFolder = ax::FromPath(temp.path());
    // Half random (incompressible) and half text-like data, in a few files as a firmware folder holds.
    std::mt19937 random(1);
    std::vector<ZipEntry> entries;
    size_t total = 0;
    for (int i = 0; i < 8; ++i) {
        std::string data(2 << 20, '\0');
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = i % 2 ? static_cast<char>(random()) : static_cast<char>('A' + (k * 7 + i) % 23);
        total += data.size();
        entries.push_back({"FW/part" + std::to_string(i) + ".hex", std::move(data)});
    }
    const auto archive = temp.path() / "fw.zip";
    MakeZip(archive, entries);
    for (auto _ : state) {
        CUnzipper unzipper;
        if (!unzipper.OpenFresh(ax::FromPath(archive)) || !unzipper.UnzipToBaseFolder())
            state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_UnzipFirmwareArchive)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
