/*
 * Switches starting with the desktop session on and off by writing or deleting one desktop entry
 * file. Both directions take the path from AutostartEntryPath, so they act on the same file as
 * long as the environment is unchanged.
 */
#include "app/Autostart.h"

#include "foundation/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kFailure[] = L"Error while processing registry settings.";

// One argument of an Exec line: quoted, with the characters the entry format reserves escaped, and "%"
// doubled so that no field code is read into a path.
std::string QuotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // An entry is unescaped twice, as a string value and then as a quoted argument, so two
        // backslashes go into the file: a$b becomes a\\$b.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

fs::path AutostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = config && *config ? fs::path(config) : ax::DataFolder().parent_path() / ".config";
    return base / "autostart" / "Ardelux4.desktop";
}

std::string AutostartEntryText(const fs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ardelux 4\n"
           "Exec=" +
           QuotedExecArgument(program.string()) +
           " -Hide\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void SetRunAtStartup() {
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    // The error is not examined here: without the folder the write below fails, and that is
    // logged.
    fs::create_directories(entry.parent_path(), ec);
    if (!ax::ReplaceFile(entry, AutostartEntryText(ax::ProgramFolder() / "Ardelux4"))) WriteLog(kFailure);
}

void RemoveRunAtStartup() {
    std::error_code ec;
    // remove returns false without an error when no entry exists, so that case is logged too.
    if (!fs::remove(AutostartEntryPath(), ec) || ec) WriteLog(kFailure);
}
