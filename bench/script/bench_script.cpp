// Lines per second of the interpreter on a 10,000-line script of SET, IF blocks and comments, with every line
// logged to the daily log as in a real update.
#include "foundation/Globals.h"
#include "platform/TempFolder.h"
#include "script/QsxInterpreter.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

void BM_RunSetIfCommentScript(benchmark::State& state) {
    TempFolder tmp;
    g_strDataFolder = tmp.path().wstring();
    g_bLogOn = state.range(0) != 0;
    g_bRun = true;
    g_strMode = L"ManualUpdate";
    {
        std::ofstream script(tmp.path() / "bench.qsx", std::ios::binary);
        for (int i = 0; i < 2500; ++i)
            script << "# step " << i << "\r\nSET (B" << (i % 10) << "," << std::hex << i << std::dec
                   << ")\r\nIF (B" << (i % 10) << " = " << std::hex << (i & 0xFF) << std::dec
                   << ")\r\nENDIF\r\n";
    }
    CQsxScript engine;
    for (auto _ : state) {
        if (engine.RunQsxFile(tmp.path().wstring() + L"/", L"bench.qsx", L"") != 9)
            state.SkipWithError("run failed");
        std::filesystem::remove(tmp.path() / "Log" / "Day.log");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    g_strDataFolder = L"";
}
BENCHMARK(BM_RunSetIfCommentScript)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
