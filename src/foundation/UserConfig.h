#pragma once
// The user's own configuration: "User.conf" in the data folder, readable by its owner only (mode 0600). It
// holds what belongs to the person rather than to the installation (the instruments' service access codes,
// the FTP and SMTP accounts) and lives outside the program folder, so no update or rebuild of the program
// touches it. Settings read it through Xml_GlobalObj::GetCredential.
//
// Format: UTF-8 text, one "key = value" per line. Blanks around the key and the value are ignored, a line that
// starts with "#" is a comment, keys ignore case, the last line of a key counts, and an empty value counts as
// not set.
#include <optional>
#include <string>

inline constexpr wchar_t kUserConfigFile[] = L"User.conf";

// The value of `key` in the user's file in `dataFolder`; nothing when the file, the key or its value is
// missing. A file that other users may read is first made private to its owner (and the log says so).
std::optional<std::wstring> ReadUserConfigValue(const std::wstring& dataFolder, const std::wstring& key);

// Writes the user's file, private and with every key commented out, when `dataFolder` has none; an existing
// file is never touched.
void CreateUserConfigFile(const std::wstring& dataFolder);
