// Feeds arbitrary bytes as a main data logger file and its child files (the parts between "\0\1"), names the
// children as the main file lists them, and joins them: the joined file must end with the children's content
// in list order inside TEST, and the children must be gone. The collection from the unit runs on the same main
// file with one child's receive failing, and the installation folder's join (by "href" lines) on the same files.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "foundation/XmlDocument.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/DataLoggerJoin.h"
#include "ui/headless/Driver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ax::fuzz::Check;

const fs::path& Folder() {
    static const fs::path folder = [] {
        auto path = fs::temp_directory_path() / ("fuzz_join_" + std::to_string(getpid()));
        g_strDataFolder = ax::FromPath(path);
        g_bLogOn = false;
        static ax::ui::headless::Driver boxes; // answers the readers' message boxes
        SetXmlErrorBoxHandler([](const std::wstring&, const std::wstring&) {});
        return path;
    }();
    return folder;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> Parts(std::string_view bytes) {
    std::vector<std::string_view> parts;
    for (size_t at; (at = bytes.find(std::string_view("\0\1", 2))) != std::string_view::npos && parts.size() < 8;) {
        parts.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + 2);
    }
    parts.push_back(bytes);
    return parts;
}

// Every listed child already has a file of that name beside the main file; the receive of child `failing`
// (from 0) fails. The children arrive in a folder of their own, so every file beside the main file stays as
// it was, and a failed collection keeps the main file as it came.
void CheckCollection(const fs::path& main, std::string_view mainBytes, const std::vector<std::wstring>& listed,
                     size_t failing) {
    std::set<std::wstring> present;
    for (const std::wstring& name : listed)
        if (ax::IsBareFileName(name) && !ax::EqualsNoCase(name, L"main.xml") && name.size() <= 60 &&
            present.insert(name).second)
            Write(Folder() / ax::ToPath(name), "old " + ax::WideToUtf8(name));
    auto receive = [&](const std::wstring&, const std::wstring& target, int number, int) {
        if (size_t(number - 1) == failing) return std::wstring(L"ErrNAK");
        Write(ax::ToPath(target), "new");
        return std::wstring(L"Success");
    };
    const std::wstring mainPath = ax::FromPath(main);
    if (!ax::resource::CollectDataLoggerChildren(mainPath, L"main.xml", L"LOGS", receive))
        Check(Read(main) == mainBytes);
    for (const std::wstring& name : present)
        Check(Read(Folder() / ax::ToPath(name)) == "old " + ax::WideToUtf8(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size));
    std::error_code error;
    fs::remove_all(Folder(), error);
    fs::create_directories(Folder());
    const fs::path main = Folder() / "main.xml";
    const std::wstring mainPath = ax::FromPath(main), folder = ax::FromPath(Folder());
    Write(main, parts[0]);
    auto child = [&](size_t n) { return parts.size() > 1 ? parts[1 + n % (parts.size() - 1)] : std::string_view(); };

    if (const auto listed = ax::resource::DataLoggerChildNames(mainPath)) {
        std::vector<std::wstring> names;
        std::set<std::wstring> written;
        std::string content;
        for (const std::wstring& name : *listed) {
            if (names.size() == 8) break;
            // Names the folder cannot hold (too long for one) are left to the unit tests.
            if (!ax::IsBareFileName(name) || ax::EqualsNoCase(name, L"main.xml") || name.size() > 60) continue;
            // A name listed twice (or in another case on a folder that tells cases apart) is one file.
            if (written.insert(name).second) Write(Folder() / ax::ToPath(name), child(written.size() - 1));
            names.push_back(name);
        }
        for (const std::wstring& name : names) content += Read(Folder() / ax::ToPath(name));
        Check(ax::resource::JoinDataLoggerFiles(mainPath, folder, names, ax::resource::ChildContent::Whole, false));
        const std::string joined = Read(main);
        Check(joined.ends_with("<TEST>\r\n" + content + "</TEST>\r\n</DATALOGGER>"));
        for (const std::wstring& name : names) Check(!fs::exists(Folder() / ax::ToPath(name)));
        Write(main, parts[0]);
        CheckCollection(main, parts[0], *listed, parts.back().size() % (listed->size() + 1));
        Write(main, parts[0]);
    }

    // The installation's join reads the names from the "href" lines; give each a child where it may be one.
    for (size_t n = 1; n < parts.size(); ++n) Write(Folder() / ("c" + std::to_string(n) + ".xml"), parts[n]);
    ax::resource::MergeDataLogFile(folder, mainPath);
    return 0;
}
