// Feeds arbitrary bytes as the update server's answers, split as the update pages and the firmware picker
// split them, and as an update folder's ".INI" as the automatic and the manual page read it: the same file
// with LF and with CR LF line ends must read the same, and both pages must find the same block and id.
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "update/AutomaticUpdate.h"
#include "update/FirmwarePicker.h"
#include "update/UpdateFolderIni.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The log lines of the readers go to a folder of their own.
void UseOwnDataFolder() {
    static const bool done = [] {
        const auto path = std::filesystem::temp_directory_path() / ("fuzz_server_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        g_strDataFolder = ax::FromPath(path);
        return true;
    }();
    (void)done;
}

void CheckFields(const std::vector<std::wstring>& fields, std::wstring_view breaks, size_t limit) {
    Check(fields.size() <= limit);
    for (const std::wstring& field : fields)
        Check(!field.empty() && field.find_first_of(breaks) == std::wstring::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseOwnDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring answer = ax::AnsiToWide(bytes);
    CheckFields(ax::update::AnswerFields(answer, 5), L"<>", 5);
    CheckFields(ax::update::AvailabilityFields(answer), L"<>\r\n", 3);
    CheckFields(ax::update::FirmwareListNames(answer), L"<*>", 100);

    // The equipment name is the file's first line.
    const size_t firstLine = bytes.find('\n');
    const std::wstring name = ax::AnsiToWide(bytes.substr(0, std::min(firstLine, size_t(32))));
    std::string withCrLf;
    for (size_t i = 0; i < size; ++i)
        withCrLf += bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r') ? std::string("\r\n") : bytes.substr(i, 1);
    using ax::update::IniReading;
    const auto read = [&name](const std::string& file, IniReading reading) {
        std::istringstream in(file);
        return ax::update::ReadUpdateFolderIni(in, name, reading);
    };
    const ax::update::UpdateIniCheck manual = read(bytes, IniReading::WithVersion);
    const ax::update::UpdateIniCheck manualCrLf = read(withCrLf, IniReading::WithVersion);
    Check(manual.matched == manualCrLf.matched && manual.version == manualCrLf.version &&
          manual.iniId == manualCrLf.iniId);
    const ax::update::UpdateIniCheck automatic = read(bytes, IniReading::BlockOnly);
    const ax::update::UpdateIniCheck automaticCrLf = read(withCrLf, IniReading::BlockOnly);
    Check(automatic.version.empty() && automaticCrLf.version.empty());
    Check(automatic.matched == manual.matched && automatic.iniId == manual.iniId);
    Check(automaticCrLf.matched == manual.matched && automaticCrLf.iniId == manual.iniId);
    return 0;
}
