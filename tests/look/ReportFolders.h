#pragma once
// The folders a report window's look program stands on.
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <filesystem>
#include <initializer_list>

namespace look {

// A data folder in a folder of its own holding the build's Client.xml and the named files of its ConfigFiles
// folder, and a folder beside it for the measurement files; the program's folders are set to the build's and
// to that data folder.
struct ReportFolders {
    TempFolder temp;
    std::filesystem::path data = temp.path() / "data", files = temp.path() / "files";

    explicit ReportFolders(std::initializer_list<const char*> configs) {
        namespace fs = std::filesystem;
        fs::create_directories(data / "ConfigFiles");
        fs::create_directories(files);
        const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
        fs::copy_file(bin / "Client.xml", data / "Client.xml");
        for (const char* config : configs)
            fs::copy_file(bin / "ConfigFiles" / config, data / "ConfigFiles" / config);
        g_strProgramFolder = ax::FromPath(bin);
        g_strDataFolder = ax::FromPath(data);
    }
};

} // namespace look
