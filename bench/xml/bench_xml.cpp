// Reading the same document with our model, with pugixml and with libxml2's tree parser, in UTF-16LE and UTF-8,
// at 1 MB and 20 MB. Each iteration of the repeated-parse benchmarks decodes, builds the whole tree and frees
// it; the alternating ones set ours against pugixml's round by round. The first-parse benchmarks start a fresh process per parse, alternating ours and pugixml's, and report
// the median CPU time of that first parse and the tree's memory (resident growth) per byte of file.
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "../FreshProcess.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

enum Encoding { kUtf16, kUtf8 };

// A settings- and plan-shaped document: nested entries with attributes, short texts, entities, a few comments
// and CDATA sections, and some non-ASCII text, grown to the wanted size in bytes of its encoding.
std::string MakeDocument(Encoding encoding, size_t bytes) {
    std::wstring text = encoding == kUtf16 ? L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<Plans>\n"
                                           : L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Plans>\n";
    const size_t unit = encoding == kUtf16 ? 2 : 1;
    for (unsigned i = 0; text.size() * unit < bytes; ++i) {
        const std::wstring n = std::to_wstring(i);
        text += L"\t<Plan id=\"" + n + L"\" name=\"Canal Fran\u00e7ais " + n + L"\" kind=\"Sat\">\n";
        text += L"\t\t<!-- entry " + n + L" -->\n";
        for (int k = 0; k < 4; ++k) {
            const std::wstring m = std::to_wstring(k);
            text += L"\t\t<Channel number=\"" + m + L"\" band=\"H&amp;L\">\n";
            text += L"\t\t\t<Frequency>" + std::to_wstring(10700 + 25 * k + i % 100) + L"</Frequency>\n";
            text += L"\t\t\t<Symbolrate>27500</Symbolrate>\n";
            text += L"\t\t\t<Name>Programme \u00e9t\u00e9 &lt;" + m + L"&gt; \u20ac</Name>\n";
            text += L"\t\t\t<Polarisation>Vertical</Polarisation>\n";
            text += L"\t\t</Channel>\n";
        }
        text += L"\t\t<Note><![CDATA[free text <b>" + n + L"</b>]]></Note>\n";
        text += L"\t</Plan>\n";
    }
    text += L"</Plans>\n";
    return encoding == kUtf16 ? "\xFF\xFE" + ax::WideToUtf16Le(text) : "\xEF\xBB\xBF" + ax::WideToUtf8(text);
}

const std::string& Document(Encoding encoding, size_t bytes) {
    static std::map<std::pair<int, size_t>, std::string> cache;
    auto& doc = cache[{encoding, bytes}];
    if (doc.empty()) doc = MakeDocument(encoding, bytes);
    return doc;
}

// One whole parse, the tree built and freed; false when the reader failed.
bool ParseOurs(const std::string& doc) {
    XmlParseResult r;
    const XmlTreeNode top = XmlTreeNode::ParseFileContent(doc, nullptr, &r);
    benchmark::DoNotOptimize(top.Data());
    return r.error == 0 && top.GetChildNodeByName(L"Plans").ChildCount() > 0;
}

void Ours(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string& doc = Document(encoding, size);
    for (auto _ : state) {
        if (!ParseOurs(doc)) {
            state.SkipWithError("our reader failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void Libxml2(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string& doc = Document(encoding, size);
    for (auto _ : state) {
        xmlDocPtr tree = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr,
                                       XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
        if (!tree || !xmlDocGetRootElement(tree) || !xmlDocGetRootElement(tree)->children) {
            state.SkipWithError("libxml2 failed");
            xmlFreeDoc(tree);
            break;
        }
        xmlFreeDoc(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

constexpr unsigned kPugiFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype |
                                pugi::parse_declaration; // keeps what our tree keeps

bool ParsePugixml(const std::string& doc) {
    pugi::xml_document tree;
    const bool parsed = tree.load_buffer(doc.data(), doc.size(), kPugiFlags) && tree.child("Plans").first_child();
    benchmark::DoNotOptimize(tree.first_child());
    return parsed;
}

void Pugixml(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string& doc = Document(encoding, size);
    for (auto _ : state) {
        if (!ParsePugixml(doc)) {
            state.SkipWithError("pugixml failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The child's side: reads the file, then parses it once in this fresh process; prints the parse's CPU
// milliseconds and the resident growth while the tree lives.
int ParseInFreshProcess(const std::string& engine, const char* path) {
    std::string doc;
    if (FILE* f = std::fopen(path, "rb")) {
        std::fseek(f, 0, SEEK_END);
        doc.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(doc.data(), 1, doc.size(), f) != doc.size()) doc.clear();
        std::fclose(f);
    }
    if (doc.empty()) return 1;
    const size_t before = ResidentBytes();
    const double start = CpuMs();
    bool ok;
    size_t after;
    if (engine == "ours") {
        XmlParseResult r;
        const XmlTreeNode top = XmlTreeNode::ParseFileContent(doc, nullptr, &r);
        ok = r.error == 0 && !top.IsEmpty();
        after = ResidentBytes();
        std::printf("%f %zu\n", CpuMs() - start, after - before);
    } else {
        pugi::xml_document tree;
        ok = static_cast<bool>(tree.load_buffer(doc.data(), doc.size(), kPugiFlags));
        after = ResidentBytes();
        std::printf("%f %zu\n", CpuMs() - start, after - before);
    }
    return ok ? 0 : 1;
}

struct FirstParseResult {
    double cpuMs = 0;
    double treeBytes = 0;
};

FirstParseResult RunFirstParse(const char* engine, const std::string& path) {
    const std::optional<std::string> line = bench::ChildOutput({"bench_xml", "--first-parse", engine, path});
    FirstParseResult result;
    if (!line || std::sscanf(line->c_str(), "%lf %lf", &result.cpuMs, &result.treeBytes) != 2) return {};
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nine fresh processes each, alternating ours and pugixml's; the medians side by side.
void FirstParse(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string path = "/tmp/bench_xml_" + std::to_string(getpid()) + ".xml";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(Document(encoding, size).data(), 1, Document(encoding, size).size(), f);
        std::fclose(f);
    }
    std::vector<double> ourCpu, ourTree, pugiCpu, pugiTree;
    for (auto _ : state) {
        for (int run = 0; run < 9; ++run) {
            const FirstParseResult ours = RunFirstParse("ours", path);
            const FirstParseResult pugi = RunFirstParse("pugixml", path);
            if (ours.cpuMs == 0 || pugi.cpuMs == 0) {
                state.SkipWithError("a first parse failed");
                break;
            }
            ourCpu.push_back(ours.cpuMs);
            ourTree.push_back(ours.treeBytes);
            pugiCpu.push_back(pugi.cpuMs);
            pugiTree.push_back(pugi.treeBytes);
        }
    }
    std::remove(path.c_str());
    if (ourCpu.empty()) return;
    const double file = static_cast<double>(Document(encoding, size).size());
    state.counters["ours_ms"] = Median(ourCpu);
    state.counters["pugi_ms"] = Median(pugiCpu);
    state.counters["cpu_ratio"] = Median(ourCpu) / Median(pugiCpu);
    state.counters["ours_tree_B_per_B"] = Median(ourTree) / file;
    state.counters["pugi_tree_B_per_B"] = Median(pugiTree) / file;
    state.counters["tree_ratio"] = Median(ourTree) / Median(pugiTree);
}

// Repeated parses in rounds that alternate ours and pugixml's, so that both meet the machine in the same state;
// the medians of the rounds' CPU time per parse side by side.
void Alternating(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string& doc = Document(encoding, size);
    const int parsesPerRound = std::max(1, static_cast<int>((40u << 20) / doc.size()));
    auto cpuPerParse = [&](bool (*parse)(const std::string&)) {
        const double start = CpuMs();
        for (int i = 0; i < parsesPerRound; ++i)
            if (!parse(doc)) return 0.0;
        return (CpuMs() - start) / parsesPerRound;
    };
    std::vector<double> ours, pugi;
    for (auto _ : state) {
        for (int round = 0; round < 21; ++round) {
            ours.push_back(cpuPerParse(ParseOurs));
            pugi.push_back(cpuPerParse(ParsePugixml));
            if (ours.back() == 0 || pugi.back() == 0) {
                state.SkipWithError("a parse failed");
                return;
            }
        }
    }
    state.counters["ours_ms"] = Median(ours);
    state.counters["pugi_ms"] = Median(pugi);
    state.counters["cpu_ratio"] = Median(ours) / Median(pugi);
}

constexpr size_t k1MB = 1 << 20, k20MB = 20 << 20;

// Side by side: each size and encoding with every reader.
#define SIDE_BY_SIDE(name, encoding, size)                                                                      \
    BENCHMARK_CAPTURE(Ours, name, encoding, size)->Unit(benchmark::kMillisecond);                              \
    BENCHMARK_CAPTURE(Pugixml, name, encoding, size)->Unit(benchmark::kMillisecond);                           \
    BENCHMARK_CAPTURE(Libxml2, name, encoding, size)->Unit(benchmark::kMillisecond);                           \
    BENCHMARK_CAPTURE(Alternating, name, encoding, size)->Iterations(1)->Unit(benchmark::kMillisecond);          \
    BENCHMARK_CAPTURE(FirstParse, name, encoding, size)->Iterations(1)->Unit(benchmark::kMillisecond)

SIDE_BY_SIDE(utf16_1MB, kUtf16, k1MB);
SIDE_BY_SIDE(utf8_1MB, kUtf8, k1MB);
SIDE_BY_SIDE(utf16_20MB, kUtf16, k20MB);
SIDE_BY_SIDE(utf8_20MB, kUtf8, k20MB);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--first-parse") return ParseInFreshProcess(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
