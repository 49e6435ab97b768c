// Feeds arbitrary bytes as the maker's server's replies that the main window reads: the family record of a
// detection, the catalogue replies whose names become the data folder's tree, the firmware answer, the
// technician login's reply and the program update's permission and installer address. The family record
// written out again reads back the same; the catalogue's folders stay inside the data folder, each a clean
// name; the password never reaches the log, whatever the login reply echoes; the installer's proposed name is
// a bare file name or nothing.
#include "FuzzCheck.h"
#include "app/EquipmentDetails.h"
#include "app/EquipmentIdentification.h"
#include "app/FamilyCatalogue.h"
#include "app/FolderTree.h"
#include "foundation/Globals.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "server/SelfUpdate.h"
#include "server/ServerChecks.h"
#include "server/ServiceLogin.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;

// The record's items in the reply's keys.
constexpr std::pair<const wchar_t*, std::wstring FamilyRecord::*> kKeys[] = {
    {L"fname", &FamilyRecord::fname},         {L"fid", &FamilyRecord::fid},
    {L"fbaud", &FamilyRecord::fbaud},         {L"fcname", &FamilyRecord::fcname},
    {L"fcver", &FamilyRecord::fcver},         {L"fceid", &FamilyRecord::fceid},
    {L"fformat", &FamilyRecord::fformat},     {L"fcmdtype", &FamilyRecord::fcmdtype},
    {L"frecovery", &FamilyRecord::frecovery}, {L"fpatch", &FamilyRecord::fpatch},
    {L"fbootflag", &FamilyRecord::fbootflag}};

void CheckFamilyRecord(const std::wstring& reply) {
    const FamilyRecord record = ParseFamilyReply(reply);
    std::wstring written;
    for (const auto& [key, field] : kKeys) {
        Check((record.*field).find_first_of(L"&#=") == std::wstring::npos);
        written += std::wstring(written.empty() ? L"" : L"&") + key + L"=" + record.*field;
    }
    const FamilyRecord again = ParseFamilyReply(written + L"#" + reply);
    for (const auto& [key, field] : kKeys)
        Check(again.*field == record.*field);
}

// Every folder the catalogue makes lies inside the data folder, and each step below it is a clean name.
void CheckCatalogueFolders(const std::wstring& reply, const fs::path& root) {
    std::wstring payload;
    if (!CatalogueReplyPayload(reply, payload)) return;
    const std::vector<std::wstring> entries = SplitPieces(payload, L'&');
    const fs::path data = root / "data";
    std::error_code error;
    fs::remove_all(data, error);
    fs::create_directories(data);
    CreateCatalogueFolders(entries, entries);
    for (fs::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error)) {
        Check(it->is_directory(error) && !it->is_symlink(error));
        for (const fs::path& step : it->path().lexically_relative(data))
            Check(IsCleanFolderName(ax::FromPath(step)));
    }
    // Nothing beside the data folder.
    Check(std::distance(fs::directory_iterator(root), fs::directory_iterator()) == 1);
}

// The login reply with a password that no log text of the check holds: whatever the reply echoes of it, the
// log shows none of it.
void CheckLoginReply(const std::wstring& reply, const std::wstring& typed, const fs::path& log) {
    const std::wstring password = L"\u00A7" + typed + L"\u00A7";
    std::error_code error;
    fs::remove(log, error);
    const LoginCheckResult result = ReadLoginReply(reply, password);
    Check(result.accepted == (reply.find(L"USER_AVAILABLE") != std::wstring::npos));
    const std::string written = ax::ReadWholeFile(log).value_or("");
    Check(written.find(ax::WideToAnsi(password)) == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder root;
    g_strDataFolder = ax::FromPath(root.path() / "data");
    g_bLogOn = false;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring reply = ax::AnsiToWide(bytes);
    CheckFamilyRecord(reply);
    CheckCatalogueFolders(reply, root.path());

    // The firmware answer's words decide alone: only the sanitizers watch its reading.
    ReadFirmwareAnswer(reply);
    const std::wstring name = ProposedInstallerName(reply);
    Check(name.empty() || ax::IsBareFileName(name));
    if (ReadDownloadPermission(reply) == DownloadPermission::Allow) Check(ax::Trim(reply) == L"ALLOW");

    // The typed password is the input's first line, the reply what follows it.
    const size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    g_bLogOn = true;
    CheckLoginReply(ax::Trim(ax::AnsiToWide(bytes.substr(std::min(lineEnd + 1, size)))),
                    ax::AnsiToWide(bytes.substr(0, std::min<size_t>(lineEnd, 16))),
                    root.path() / "data" / "Log" / "Day.log");
    g_bLogOn = false;
    return 0;
}
