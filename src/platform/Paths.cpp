/*
 * Converts between wide strings and UTF-8 paths, and finds the program's folders from the
 * environment, the password database and /proc. The lookups use error codes or fallbacks, so a
 * missing variable or unreadable link gives a default or an empty result.
 */
#include "platform/Paths.h"

#include "platform/Text.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace ax {

namespace fs = std::filesystem;

fs::path ToPath(std::wstring_view widePath) {
    return fs::path(WideToUtf8(widePath));
}

std::wstring FromPath(const fs::path& path) {
    return Utf8ToWideLossy(path.native());
}

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::wstring_view name) {
    std::error_code ec;
    const fs::path exact = folder / ToPath(name);
    // The exact name is tried first, which spares the scan and settles which file wins when
    // several differ only in case.
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    // A folder (or anything else that is no file) of the same name does not hide a file that differs in case.
    for (const fs::directory_entry& entry : it) {
        if (entry.is_regular_file(ec) && EqualsNoCase(FromPath(entry.path().filename()), name))
            return entry.path();
    }
    return std::nullopt;
}

fs::path DataFolder() {
    const char* home = std::getenv("HOME");
    // A HOME that is set but empty counts as unset.
    std::string base = home && *home ? home : "";
    if (base.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    return fs::path(base) / "Ardelux4";
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> AllUsersDataFolders() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::vector<fs::path> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        // Empty entries are dropped: "/a::/b" gives "/a" and "/b". The loop ends because start
        // passes the list's size after the last entry.
        if (end > start) out.emplace_back(std::string(list.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

} // namespace ax
