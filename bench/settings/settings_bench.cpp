// Cost of the calls every subsystem makes all the time: a log record (the file is opened, appended to and
// closed per record) and a settings read or write (the file is parsed afresh at each call).
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One data folder for the whole run, with a Client.xml of the usual size.
struct Folders {
    Folders() {
        g_strDataFolder = tmp.path().wstring();
        std::wstring client = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client>\n\t<Others>\n"
                              L"\t\t<Language>English</Language>\n\t\t<LastLaunch/>\n\t</Others>\n";
        for (int i = 0; i < 40; ++i)
            client += L"\t<Section" + std::to_wstring(i) + L"><Key>value</Key></Section" +
                      std::to_wstring(i) + L">\n";
        std::string bytes = "\xFF\xFE";
        ax::AppendUtf16Le(bytes, client + L"</Client>\n");
        ax::ReplaceFile(tmp.path() / "Client.xml", bytes);
        g_pXmlGlobalObj = &settings;
    }
    TempFolder tmp;
    Xml_GlobalObj settings;
};

Folders& Shared() {
    static Folders folders;
    return folders;
}

void BM_WriteLog(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        WriteLog(L"Checking for XON on the serial port");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLog)->Threads(1)->Threads(8)->UseRealTime();

void BM_GetClientValue(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_pXmlGlobalObj->GetClientValue(L"Others", L"Language"));
}
BENCHMARK(BM_GetClientValue);

void BM_SetClientValue(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        g_pXmlGlobalObj->SetClientValue(L"Others", L"1-1-2026", L"LastLaunch");
}
BENCHMARK(BM_SetClientValue);

} // namespace

BENCHMARK_MAIN();
