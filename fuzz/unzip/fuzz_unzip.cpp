// Feeds arbitrary bytes as a zip archive, extracted as the pages extract the server's and the equipment's
// archives: into a given folder, and into the folder beside the archive after the old one is deleted. Nothing
// may be written outside the folder extracted into, not even through a link that stood in it; a failed
// extraction leaves the folder as it was; both ways must write the same.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "server/Unzipper.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;

// Every path below `folder` (links not followed) with its file's size, -1 for a folder or a link.
std::map<fs::path, intmax_t> Tree(const fs::path& folder) {
    std::map<fs::path, intmax_t> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const bool file = it->is_regular_file(error) && !it->is_symlink(error);
        tree[it->path().lexically_relative(folder)] = file ? intmax_t(it->file_size(error)) : -1;
    }
    return tree;
}

// A folder as an earlier extraction or a user may have left it: a folder with a file, and a link that points
// outside.
void PrepareTarget(const fs::path& target, const fs::path& outside) {
    fs::create_directories(target / "old");
    std::ofstream(target / "old" / "keep.txt") << "kept";
    fs::create_directory_symlink(outside, target / "link");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_bLogOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder root;
    const fs::path run = root.path() / "run", outside = run / "outside", zone = run / "zone";
    std::error_code error;
    fs::remove_all(run, error);
    fs::create_directories(outside);
    fs::create_directories(zone);
    const fs::path archive = zone / "a.zip";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    // Into a folder of the caller's choice, as the shell's extraction does.
    const fs::path chosen = zone / "chosen";
    PrepareTarget(chosen, outside);
    const auto before = Tree(chosen);
    const bool intoChosen = ShellUnzip(ax::FromPath(archive), ax::FromPath(chosen));
    const auto chosenTree = Tree(chosen);
    if (!intoChosen) Check(chosenTree == before);

    // Into the folder beside the archive, named as the archive, after the old one of that name is deleted:
    // what the first way left in its folder may only stand in the way of the first way.
    const fs::path beside = zone / "a";
    PrepareTarget(beside, outside);
    CUnzipper unzipper;
    const bool intoBeside = unzipper.OpenFresh(ax::FromPath(archive)) && unzipper.UnzipToBaseFolder();
    unzipper.Close();
    const auto besideTree = Tree(beside);
    Check(intoBeside || (!intoChosen && besideTree.empty()));
    if (intoChosen) {
        for (const auto& [path, length] : besideTree) {
            const auto same = chosenTree.find(path);
            Check(same != chosenTree.end() && same->second == length);
        }
        for (const auto& [path, length] : chosenTree) {
            const auto old = before.find(path);
            if (old == before.end() || old->second != length) Check(besideTree.count(path) == 1);
        }
    }

    Check(Tree(outside).empty());
    const auto zoneTree = Tree(zone);
    for (const auto& [path, length] : zoneTree) {
        const fs::path top = *path.begin();
        Check(top == "a.zip" || top == "chosen" || top == "a");
        Check(path.filename().string().rfind(".unzip-", 0) != 0); // no staging folder is left
    }
    // Nothing beside the zone and the outside folders themselves.
    Check(Tree(root.path()).size() == zoneTree.size() + 3);
    return 0;
}
