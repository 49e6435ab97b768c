// Feeds arbitrary bytes as the update server's answers, split as the update pages and the firmware picker
// split them, and as an update folder's ".INI" as the automatic and the manual page read it: the same file
// with LF and with CR LF line ends must read the same, and both pages must find the same block and id. A
// "Newuser" answer becomes the registration link that the automatic page offers to open in the browser.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "foundation/WebPage.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/WebForm.h"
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

using ax::fuzz::Check;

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

bool StartsAsWebAddress(std::wstring_view link) {
    for (std::wstring_view scheme : {L"http://", L"https://"})
        if (link.size() > scheme.size() && ax::EqualsNoCase(link.substr(0, scheme.size()), scheme)) return true;
    return false;
}

// The link keeps the answer up to the model item (the first item after the first one that holds "model="), the
// equipment's name stands there as a whole item, and what goes to the browser is printable ASCII that is a web
// address only when the link starts as one.
void CheckRegistrationLink(const std::wstring& answer, const std::wstring& name) {
    const std::wstring link = ax::update::RegistrationLink(answer, name);
    const std::wstring opened = UrlEncode(link, false);
    for (wchar_t c : opened)
        Check(c > L' ' && c < 0x7F);
    Check(IsWebAddress(opened) == StartsAsWebAddress(link));

    const size_t first = answer.find_first_not_of(L'&');
    const size_t firstEnd = first == std::wstring::npos ? first : answer.find(L'&', first);
    const size_t model = firstEnd == std::wstring::npos ? firstEnd : answer.find(L"model=", firstEnd);
    if (model == std::wstring::npos) {
        Check(link == answer);
        return;
    }
    const size_t begin = answer.rfind(L'&', model) + 1;
    const std::wstring item = answer.substr(begin, answer.find(L'&', model) - begin);
    const size_t kept = answer.find(item);
    Check(link.compare(0, kept, answer, 0, kept) == 0);
    std::wstring named = L"&model=";
    for (wchar_t c : name)
        named += c == L'+' ? std::wstring(L"PLUS") : std::wstring(1, c);
    bool placed = false;
    for (size_t at = link.find(named); !placed && at != std::wstring::npos; at = link.find(named, at + 1))
        placed = at + named.size() == link.size() || link[at + named.size()] == L'&';
    Check(placed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseOwnDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring answer = ax::AnsiToWide(bytes);
    CheckFields(ax::update::AnswerFields(answer, 5), L"<>", 5);
    CheckFields(ax::update::AvailabilityFields(answer), L"<>\r\n", 3);
    CheckFields(ax::update::FirmwareListNames(answer), L"<*>", 100);

    // The equipment name is the input's first line.
    const size_t firstLine = bytes.find('\n');
    const std::wstring name = ax::AnsiToWide(bytes.substr(0, std::min(firstLine, size_t(32))));
    CheckRegistrationLink(answer, name);

    const std::string withCrLf = ax::fuzz::WithCrLf(bytes);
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
