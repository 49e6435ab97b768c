// Reading data logger files into a fresh store: the largest binary file the store holds (200 channels by 2000
// test points, every channel carrying all fifteen measurements the format stores), a small binary file, and
// XML files of 200 channels. Reports the read time and the peak memory of a process that does nothing but
// build a store and read the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DlFileBuilder.h"
#include "platform/Paths.h"
#include "ui/headless/Driver.h"
#include "../FreshProcess.h"

namespace {

// A binary file of `channels` channels by `points` test points, every channel carrying all fifteen
// measurements the format stores.
std::string BinaryFile(int channels, int points) {
    dltest::DlFile file;
    file.info = dltest::InfoBlock("BENCH0000000001", 1, 2, 2027, 3, 4);
    for (int c = 0; c < channels; ++c) {
        dltest::DlChannel channel;
        channel.name = "CH" + std::to_string(c);
        for (uint8_t n = 0; n < 15; ++n)
            channel.numbers.push_back(n);
        file.channels.push_back(channel);
    }
    file.points.resize(points);
    for (int p = 0; p < points; ++p) {
        auto& point = file.points[p];
        point.name = "Point " + std::to_string(p);
        point.unit = 1 + p % 3;
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < 15; ++n)
                point.values.push_back(
                    n == 8 ? dltest::Value{uint8_t(p % 3), 0, 0}
                           : dltest::Tenths((p * 7 + c * 13 + n) % 1200 - 200, (p + c) % 17 == 0 ? 0x80 : 0));
    }
    return file.Bytes();
}

// The binary files written in this run, by channels and points.
std::map<std::pair<int, int>, std::string>& BinaryPaths() {
    static std::map<std::pair<int, int>, std::string> paths;
    return paths;
}

// The path of that file, written once per run.
const std::string& FilePath(int channels, int points) {
    std::string& path = BinaryPaths()[{channels, points}];
    if (path.empty()) {
        path = "/tmp/bench_datalogger_" + std::to_string(getpid()) + "_" + std::to_string(channels) + "x" +
               std::to_string(points) + ".dl";
        std::ofstream(path, std::ios::binary) << BinaryFile(channels, points);
    }
    return path;
}

// An XML file of 200 channels by `points` test points, each channel with level, MER and lock status.
std::string LargeXml(int points) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n<TEST>\n";
    for (int p = 0; p < points; ++p) {
        xml += "<TESTPOINT name=\"P" + std::to_string(p) +
               "\"><GPS latitude=\"40.1\" longitude=\"-3.2\"/>"
               "<CHANNEL-SET name=\"Set\" date=\"1/1/2027\" time=\"10:00\" band=\"TERRESTRIAL\">\n";
        for (int c = 0; c < 200; ++c)
            xml += "<CHANNEL name=\"C" + std::to_string(c) + "\" downlink=\"" + std::to_string(100 + c * 8) +
                   ".000\"><MEASUREMENTS><DVB-T><MEASURES><LEVEL value=\"" +
                   std::to_string(40 + (p + c) % 30) + ".5\" range=\"IN\" units=\"dBuV\"/><MER value=\"" +
                   std::to_string(20 + c % 10) +
                   ".1\" range=\"IN\" units=\"dB\"/></MEASURES><STATUS locked=\"LOCKED\"/></DVB-T>"
                   "</MEASUREMENTS></CHANNEL>\n";
        xml += "</CHANNEL-SET></TESTPOINT>\n";
    }
    return xml + "</TEST>\n</DATALOGGER>\n";
}

// Reads a file into a fresh store: binary by its ".dl" name, else the XML set "Set" with `points` test
// points.
bool ReadOnce(const std::string& path, int points) {
    auto store = std::make_unique<ax::CDataLoggerParser>();
    const std::wstring name = ax::FromPath(std::filesystem::path(path).filename());
    if (path.ends_with(".dl"))
        return store->ReadBinaryDataLogger(L"/tmp", name) && store->TestPointCount == points;
    store->ReadXmlDataLogger(L"/tmp", name, L"Set", L"", 1);
    return store->TestPointCount == points && store->ChannelCount == 200;
}

// Peak memory of a fresh process that does nothing but read the file once.
void ReportPeak(benchmark::State& state, const std::string& path, int points) {
    state.counters["file_MB"] = std::filesystem::file_size(path) / 1e6;
    const std::optional<std::string> peak =
        bench::ChildOutput({"bench_datalogger", "--read-once", path, std::to_string(points)});
    state.counters["peak_RSS_MB"] = peak ? std::atof(peak->c_str()) : 0;
    if (!peak) state.SkipWithError("the lone read failed");
}

// Goals: 200 x 2000 under 1 s and 100 MB; a small file (about 20 KB) under 20 ms and 10 MB.
void BinaryRead(benchmark::State& state) {
    const int channels = int(state.range(0)), points = int(state.range(1));
    const std::string& path = FilePath(channels, points);
    for (auto _ : state)
        if (!ReadOnce(path, points)) state.SkipWithError("not read");
    ReportPeak(state, path, points);
}
BENCHMARK(BinaryRead)->Args({200, 2000})->Args({10, 40})->Unit(benchmark::kMillisecond)->Iterations(5);

void XmlRead200Channels(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::string path = "/tmp/bench_datalogger_" + std::to_string(getpid()) + ".xml";
    std::ofstream(path, std::ios::binary) << LargeXml(points);
    for (auto _ : state)
        if (!ReadOnce(path, points)) state.SkipWithError("not read");
    ReportPeak(state, path, points);
    std::remove(path.c_str());
}
// 477 test points make a 21.7 MB file; goal: under 0.6 s and 200 MB.
BENCHMARK(XmlRead200Channels)->Arg(100)->Arg(477)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    ax::ui::headless::Driver boxes; // answers any message box of the readers
    if (argc == 4 && std::string(argv[1]) == "--read-once") {
        const bool read = ReadOnce(argv[2], std::atoi(argv[3]));
        std::printf("%f\n", bench::PeakMb());
        return read ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [size, path] : BinaryPaths())
        std::remove(path.c_str());
    return 0;
}
