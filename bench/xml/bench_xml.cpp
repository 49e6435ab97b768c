// Reading the same document with our model and with libxml2's tree parser, in UTF-16LE and UTF-8, at 1 MB and
// 20 MB. Each iteration decodes, builds the whole tree and frees it.
#include "foundation/XmlDocument.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>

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

void Ours(benchmark::State& state, Encoding encoding, size_t size) {
    const std::string& doc = Document(encoding, size);
    for (auto _ : state) {
        XmlParseResult r;
        XmlTreeNode top = XmlTreeNode::ParseFileContent(doc, nullptr, &r);
        if (r.error != 0 || top.GetChildNodeByName(L"Plans").ChildCount() == 0) {
            state.SkipWithError("our reader failed");
            break;
        }
        benchmark::DoNotOptimize(top.Data());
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

constexpr size_t k1MB = 1 << 20, k20MB = 20 << 20;

// Side by side: each size and encoding with both readers.
BENCHMARK_CAPTURE(Ours, utf16_1MB, kUtf16, k1MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, utf16_1MB, kUtf16, k1MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, utf8_1MB, kUtf8, k1MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, utf8_1MB, kUtf8, k1MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, utf16_20MB, kUtf16, k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, utf16_20MB, kUtf16, k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, utf8_20MB, kUtf8, k20MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, utf8_20MB, kUtf8, k20MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
