#pragma once
// What a benchmark of the program's real window needs: a virtual display of its own when it is started without
// one, and the program's files with the English texts.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// Runs this program again, with its arguments, under xvfb-run.
[[noreturn]] inline void RunUnderVirtualDisplay(char** argv) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24"), const_cast<char*>(self.c_str())};
    for (char** a = argv + 1; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(2);
}

// The program installed beside the benchmark, with a data folder of its own and the English texts loaded, for
// as long as this lives.
class Installation {
public:
    Installation() {
        const std::filesystem::path data = temp_.path() / "data";
        std::filesystem::create_directories(data);
        const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
        std::filesystem::copy_file(bin / "Client.xml", data / "Client.xml");
        g_strProgramFolder = ax::FromPath(bin);
        g_strDataFolder = ax::FromPath(data);
        g_pXmlGlobalObj = &settings_;
        settings_.LoadLanguage(L"English");
    }
    ~Installation() { g_pXmlGlobalObj = nullptr; }
    // A folder of the run's own, for the files the benchmark writes.
    const std::filesystem::path& Folder() const { return temp_.path(); }

private:
    TempFolder temp_;
    Xml_GlobalObj settings_;
};

} // namespace bench
