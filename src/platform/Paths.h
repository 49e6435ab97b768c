#pragma once
// Paths and the program's folders. Paths use "/" only; wide paths convert to the file system's bytes as
// UTF-8.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

std::filesystem::path ToPath(std::wstring_view widePath);
std::wstring FromPath(const std::filesystem::path& path);

// The file of `folder` whose name equals `name` without regard to case (an exact match wins), as a full
// path; entries that are no regular file are passed over; nothing when there is none or the folder cannot be
// read. Stands in for a case-insensitive file
// system.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::wstring_view name);

// The user's data folder: $HOME/Ardelux4 (the password database's home when HOME is unset). Not created here.
std::filesystem::path DataFolder();
// The folder of the running executable; empty when it cannot be read.
std::filesystem::path ProgramFolder();
// The all-users application data folders, in order: each entry of $XDG_DATA_DIRS, default /usr/local/share
// and /usr/share.
std::vector<std::filesystem::path> AllUsersDataFolders();

} // namespace ax
