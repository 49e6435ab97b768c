// Feeds arbitrary file content to the data logger readers: content starting with the binary record tag goes
// to the ".dl" reader, anything else to the XML reader (each set name the content offers) and the child file
// join.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "FuzzCheck.h"
#include "datalogger/DataLoggerParser.h"
#include "foundation/Globals.h"
#include "foundation/XmlDocument.h"
#include "platform/Paths.h"
#include "ui/headless/Driver.h"

namespace {

using ax::fuzz::Check;

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("fuzz_datalogger_" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "data" / "Files" / "TEMP");
        g_strDataFolder = ax::FromPath(path / "data");
        static ax::ui::headless::Driver boxes; // answers the readers' message boxes
        SetXmlErrorBoxHandler([](const std::wstring&, const std::wstring&) {});
        return path;
    }();
    return folder;
}

// The counts stay within the tables, and the cells of the first and last point read back.
void CheckStore(const ax::CDataLoggerParser& store) {
    Check(store.ChannelCount >= 0 && store.ChannelCount <= ax::CDataLoggerParser::kMaxChannels);
    Check(store.TestPointCount >= 0 && store.TestPointCount <= ax::CDataLoggerParser::kMaxTestPoints);
    for (int c = 0; c < store.ChannelCount; ++c)
        for (int p : {0, store.TestPointCount - 1})
            for (int id = 0; id < ax::CDataLoggerParser::kMeasurements; ++id)
                if (store.Channels[c].Present[id]) Check(store.ValueText(c, id, p).size() < 1000000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto store = std::make_unique<ax::CDataLoggerParser>();
    if (size > 0 && data[0] == 0xDA) {
        store->ReadBinaryContent(bytes, L"fuzz.dl");
        Check(store->TestPointCount == int(store->TestPoints.size()));
        CheckStore(*store);
        return 0;
    }
    const std::wstring folder = ax::FromPath(Folder());
    std::ofstream(Folder() / "fuzz.xml", std::ios::binary | std::ios::trunc) << bytes;
    // The set names offered: every "name" attribute under TEST's points, plus one that matches nothing.
    std::vector<std::wstring> sets = {L"S"};
    XmlTreeNode root =
        XmlTreeNode::OpenFile(folder + L"/fuzz.xml", nullptr).GetChildNodeByName(L"DATALOGGER");
    XmlTreeNode test = root.GetChildNodeByName(L"TEST");
    for (int p = 0; p < test.ChildCount() && sets.size() < 4; ++p)
        for (int s = 0; s < test.GetChildNode(p).ChildCount() && sets.size() < 4; ++s)
            sets.push_back(
                ax::CDataLoggerParser::GetXmlAttribute(test.GetChildNode(p).GetChildNode(s), L"name"));
    for (const auto& set : sets) {
        store->ReadXmlDataLogger(folder, L"fuzz.xml", set, L"", 1);
        CheckStore(*store);
    }
    if (ax::CDataLoggerParser::HasChildFiles(folder, L"fuzz.xml"))
        ax::CDataLoggerParser::MergeChildFiles(folder, L"fuzz.xml");
    return 0;
}
