#pragma once
// The data folder (settings, logs, working files) and the program folder (the program and its installation
// data), and the default files the data folder receives.
#include <string>

// True when the folder holds a file (not a sub-folder) whose name equals `name` without regard to case.
bool FileExistsInFolder(const std::wstring& folder, const std::wstring& name);

// The data folder after creating it when missing and copying in the default files it lacks, and the user's own
// configuration file (UserConfig.h) when it has none; "Error" when it cannot be had. The defaults come from
// "KORVAN/Ardelux4" under the first all-users data folder that has it, else from the program folder, whatever
// the current directory. A file that exists is never overwritten.
std::wstring GetDataFolder();
void CopyMissingSettingsFiles(const std::wstring& dataFolder, const std::wstring& sourceFolder);
void CopyMissingConfigFiles(const std::wstring& dataFolder, const std::wstring& sourceFolder);

// Sets g_strDataFolder and g_strProgramFolder. False when either cannot be had: the caller then tells the
// user and ends the program.
bool InitFolders();
