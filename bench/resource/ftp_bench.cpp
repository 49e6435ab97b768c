// FTP download speed on loopback: the resource window's store fetching a 32 MB file from the FTP double,
// beside curl's own command-line client fetching the same file from the same server in the same run.
#include <benchmark/benchmark.h>

#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "resource/FtpStore.h"
#include "servers/FtpDouble.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

namespace {

constexpr size_t kFileSize = 32u << 20;

struct Store {
    Store() {
        std::filesystem::create_directories(temp.path() / "store" / "TALISKA");
        std::mt19937 random(7);
        std::string bytes(kFileSize, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        std::ofstream(temp.path() / "store" / "TALISKA" / "big.ts", std::ios::binary) << bytes;
        ftp = std::make_unique<FtpDouble>(temp.path() / "store", "reader", "s3cret");
    }
    TempFolder temp;
    std::unique_ptr<FtpDouble> ftp;
};

Store& Shared() {
    static Store store;
    return store;
}

void BM_FtpStoreDownload(benchmark::State& state) {
    Store& store = Shared();
    ax::resource::FtpStore ftp({store.ftp->Address(), "reader", "s3cret", state.range(0) != 0});
    const std::wstring local = ax::FromPath(store.temp.path() / "local.ts");
    for (auto _ : state) {
        ax::resource::FtpError error;
        if (ftp.Download(L"/TALISKA/big.ts", local, kFileSize, [](uint64_t) { return true; }, error) !=
            ax::resource::FtpDownload::Done)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FtpStoreDownload)->ArgName("passive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: curl's command-line client writing the same file to disk (its process start included).
void BM_CurlCommandLineDownload(benchmark::State& state) {
    Store& store = Shared();
    const std::string local = (store.temp.path() / "curl.ts").string();
    const std::string command = std::string("curl -s ") + (state.range(0) ? "" : "-P - ") +
                                "-u reader:s3cret -o " + local + " ftp://" + store.ftp->Address() + "/TALISKA/big.ts";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_CurlCommandLineDownload)->ArgName("passive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
