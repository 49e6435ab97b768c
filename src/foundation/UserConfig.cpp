/*
 * Looks up single keys in the user's configuration file and creates that file from a template of
 * comments. Each lookup reads the whole file again, so an edit counts from the next call. Nothing
 * is cached, and the lookup also tightens the file's permissions.
 */
#include "foundation/UserConfig.h"

#include "foundation/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

constexpr char kTemplate[] =
    "# Ardelux 4: your own settings, readable by you only. A value set here takes the place of the\n"
    "# installation's and stays through every update of the program. One \"key = value\" per line: remove "
    "the\n"
    "# \"#\" in front of a key to set it.\n"
    "#\n"
    "# The instruments' service access codes, by command type (0: \"*\", four digits, \"&\";\n"
    "# 1: \"*\", five digits, \"&\"; 2: \"*\" and five digits):\n"
    "# AccessCode0 =\n"
    "# AccessCode1 =\n"
    "# AccessCode2 =\n"
    "#\n"
    "# The account of the maker's FTP resource store:\n"
    "# ftpuser =\n"
    "# ftppass =\n"
    "#\n"
    "# The account on the mail server that sends the log, in the form the server receives it (Base64):\n"
    "# AuthUser =\n"
    "# AuthPassword =\n";

fs::path UserConfigPath(const std::wstring& dataFolder) {
    return ax::ToPath(dataFolder) / ax::ToPath(kUserConfigFile);
}

// Group and other users lose every right to the file: it holds passwords.
void KeepPrivate(const fs::path& file) {
    std::error_code ec;
    const fs::perms now = fs::status(file, ec).permissions();
    // Mode 0644 leaves read bits for group and others and becomes 0600; mode 0700 has none and is
    // left alone. If the status cannot be read, nothing is changed.
    if (ec || (now & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none) return;
    fs::permissions(file, kOwnerOnly, ec);
    WriteLog(std::wstring(kUserConfigFile) +
             L" could be read by other users; it is now private to its owner");
}

} // namespace

std::optional<std::wstring> ReadUserConfigValue(const std::wstring& dataFolder, const std::wstring& key) {
    if (dataFolder.empty()) return std::nullopt;
    const fs::path file = UserConfigPath(dataFolder);
    const auto bytes = ax::ReadWholeFile(file);
    if (!bytes) return std::nullopt;
    KeepPrivate(file);
    std::wstring text = ax::Utf8ToWideLossy(*bytes);
    // A byte order mark would otherwise become part of the first line, and a key there would not
    // be found.
    if (text.rfind(L'\xFEFF', 0) == 0) text.erase(0, 1);

    std::optional<std::wstring> value;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        // The last line may lack a newline; `start` then passes the end of the text and the loop
        // stops.
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = ax::Trim(std::wstring_view(text).substr(start, end - start));
        start = end + 1;
        // The first "=" divides the line, so a value may contain more of them: "AuthUser = abc=="
        // gives "abc==".
        const size_t equals = line.find(L'=');
        if (line.empty() || line[0] == L'#' || equals == std::wstring::npos) continue;
        if (!ax::EqualsNoCase(ax::Trim(std::wstring_view(line).substr(0, equals)), key)) continue;
        const std::wstring found = ax::Trim(std::wstring_view(line).substr(equals + 1));
        // No early exit, because the last line of a key counts; an empty last one also cancels a
        // value found before it.
        value = found.empty() ? std::nullopt : std::optional(found);
    }
    return value;
}

void CreateUserConfigFile(const std::wstring& dataFolder) {
    const fs::path file = UserConfigPath(dataFolder);
    std::error_code ec;
    // If the check itself fails, the file may well exist, so nothing is written over it.
    if (fs::exists(file, ec) || ec) return;
    if (ax::ReplaceFile(file, kTemplate)) fs::permissions(file, kOwnerOnly, ec);
}
