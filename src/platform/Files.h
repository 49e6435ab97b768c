#pragma once
// Whole-file reads and writes that never leave a half-written file behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ax {

// The whole content of a regular file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces `path` with `bytes` at once: the bytes go to a temporary file beside it, are flushed to disk, and
// the temporary file is renamed over the target. Readers see the old or the new content, never a mix; a crash
// leaves the old file. An existing file keeps its permission bits. Returns false (target untouched) on any
// failure; *created (when given) tells whether the temporary file could be made at all.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, bool* created = nullptr);

// Copies a regular file; fails when the target exists.
bool CopyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames a file or folder (replacing a target file, as rename(2) does).
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// A new, empty folder of a name no other has, under `parent` (made when missing), that only its user may
// enter; nothing when it cannot be made.
std::optional<std::filesystem::path> MakePrivateFolder(const std::filesystem::path& parent);

} // namespace ax
