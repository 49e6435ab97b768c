/*
 * Turns a file name taken from a script into a path inside the script's folder; names that could
 * lead out of it are refused before the disk is looked at.
 */
#include "script/ScriptFiles.h"

#include "platform/Paths.h"

namespace qsx {

namespace fs = std::filesystem;

fs::path ScriptFolderFile(const std::wstring& folder, const std::wstring& name) {
    const fs::path exact = ax::ToPath(folder) / ax::ToPath(name);
    std::error_code error;
    if (fs::is_regular_file(exact, error)) return exact;
    // Not path::wstring(): the program runs in the "C" locale, where it throws on any non-ASCII name.
    if (auto found = ax::FindFileNoCase(exact.parent_path(), ax::FromPath(exact.filename()))) return *found;
    // With no match the path as asked comes back, so a returned path need not exist.
    return exact;
}

std::optional<fs::path> ConfinedScriptFile(const std::wstring& folder, const std::wstring& name) {
    std::wstring relative = name;
    // Done before the path is split, so that "..\a.txt" shows its ".." on every system.
    for (auto& c : relative)
        if (c == L'\\') c = L'/';
    if (relative.empty() || relative[0] == L'/' || (relative.size() > 1 && relative[1] == L':'))
        return std::nullopt;
    const fs::path path = ax::ToPath(relative);
    for (const auto& part : path)
        if (part == "..") return std::nullopt;
    if (!path.has_filename()) return std::nullopt;
    return ScriptFolderFile(folder, relative);
}

} // namespace qsx
