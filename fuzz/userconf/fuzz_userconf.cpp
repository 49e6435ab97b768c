// Feeds arbitrary bytes as the user's User.conf, the key looked up being the one its first line names. Keys
// ignore case; LF and CR LF line ends and a leading byte order mark read alike; a value is never blank at either
// end; the last line of a key counts, whether it sets or empties the key, and a comment changes nothing. A file
// that others could read is theirs no longer once read.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "foundation/UserConfig.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;

std::optional<std::wstring> ReadAs(const fs::path& folder, const std::string& file, const std::wstring& key) {
    const fs::path path = folder / "User.conf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    std::optional<std::wstring> value = ReadUserConfigValue(ax::FromPath(folder), key);
    Check((fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none);
    return value;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder root;
    g_strDataFolder = ax::FromPath(root.path());
    g_bLogOn = false;
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string firstLine = file.substr(0, file.find('\n'));
    const std::wstring key = ax::Trim(ax::Utf8ToWideLossy(firstLine.substr(0, firstLine.find('='))));
    if (key.empty() || key[0] == L'#' || key[0] == L'\xFEFF') return 0;

    const std::optional<std::wstring> value = ReadAs(root.path(), file, key);
    if (value) Check(!value->empty() && ax::Trim(*value) == *value && value->find(L'\n') == std::wstring::npos);
    Check(ReadAs(root.path(), file, Upper(key)) == value);
    Check(ReadAs(root.path(), ax::fuzz::WithCrLf(file), key) == value);
    Check(ReadAs(root.path(), "\xEF\xBB\xBF" + file, key) == value);

    const std::string line = "\n" + ax::WideToUtf8(key);
    Check(ReadAs(root.path(), file + line + " = \xC3\xA9t\xC3\xA9 \n", key) == L"\u00E9t\u00E9");
    Check(!ReadAs(root.path(), file + line + " =\t\n", key));
    Check(ReadAs(root.path(), file + "\n#" + ax::WideToUtf8(key) + "= other\n", key) == value);
    return 0;
}
