#pragma once
// Files that a script names, inside its folder.
#include <filesystem>
#include <optional>
#include <string>

namespace qsx {

// folder + name; an entry that differs only in letter case is found too.
std::filesystem::path ScriptFolderFile(const std::wstring& folder, const std::wstring& name);

// The same for a name written in a script: sub-folders allowed ("\" or "/"), but nothing that leaves the
// folder (no "..", no root or drive part). Nothing when the name is not allowed or empty.
std::optional<std::filesystem::path> ConfinedScriptFile(const std::wstring& folder, const std::wstring& name);

} // namespace qsx
