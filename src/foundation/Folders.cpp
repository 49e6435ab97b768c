#include "foundation/Folders.h"

#include "foundation/Globals.h"
#include "foundation/UserConfig.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kSettingsFiles[] = {L"Resource.xml", L"Client.xml"};
constexpr const wchar_t* kConfigFiles[] = {L"Generic_Config.xml", L"ICT_Config.xml", L"Zell_Config.xml",
                                           L"TDT_Config.xml"};

void CopyMissing(const fs::path& toFolder, const fs::path& fromFolder, const wchar_t* name) {
    if (FileExistsInFolder(ax::FromPath(toFolder), name)) return;
    if (const auto source = ax::FindFileNoCase(fromFolder, name))
        ax::CopyFileNoOverwrite(*source, toFolder / ax::ToPath(name));
}

// The installation's defaults lie beside the program, whatever folder it was started from; an all-users copy
// takes their place. Empty when neither can be had.
fs::path DefaultFilesFolder() {
    std::error_code ec;
    for (const fs::path& allUsers : ax::AllUsersDataFolders()) {
        const fs::path candidate = allUsers / "KORVAN" / "Ardelux4";
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return ax::ProgramFolder();
}

// Creates a folder that only its user may enter; false when it is not there afterwards.
bool CreatePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::create_directory(folder, ec)) fs::permissions(folder, fs::perms::owner_all, ec);
    return fs::is_directory(folder, ec);
}

} // namespace

bool FileExistsInFolder(const std::wstring& folder, const std::wstring& name) {
    // Only a file of the folder itself: an update folder's INI names the script to run here.
    if (!ax::IsBareFileName(name)) return false;
    const auto found = ax::FindFileNoCase(ax::ToPath(folder), name);
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

void CopyMissingSettingsFiles(const std::wstring& dataFolder, const std::wstring& sourceFolder) {
    for (const wchar_t* name : kSettingsFiles)
        CopyMissing(ax::ToPath(dataFolder), ax::ToPath(sourceFolder), name);
}

void CopyMissingConfigFiles(const std::wstring& dataFolder, const std::wstring& sourceFolder) {
    const fs::path to = ax::ToPath(dataFolder) / "ConfigFiles";
    const fs::path from = ax::ToPath(sourceFolder) / "ConfigFiles";
    for (const wchar_t* name : kConfigFiles)
        CopyMissing(to, from, name);
}

std::wstring GetDataFolder() {
    const fs::path dataFolder = ax::DataFolder();
    if (!dataFolder.is_absolute()) return L"Error";
    const fs::path source = DefaultFilesFolder();
    const std::wstring data = ax::FromPath(dataFolder);
    CreatePrivateFolder(dataFolder);
    std::error_code ec;
    fs::create_directory(dataFolder / "ConfigFiles", ec);
    // An empty source would name the current folder.
    if (!source.empty()) {
        CopyMissingSettingsFiles(data, ax::FromPath(source));
        CopyMissingConfigFiles(data, ax::FromPath(source));
    }
    CreateUserConfigFile(data);
    return data;
}

bool InitFolders() {
    const std::wstring dataFolder = GetDataFolder();
    if (dataFolder == L"Error") return false;
    const fs::path programFolder = ax::ProgramFolder();
    if (programFolder.empty()) return false;
    g_strDataFolder = dataFolder;
    g_strProgramFolder = ax::FromPath(programFolder);
    return true;
}
