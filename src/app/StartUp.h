#pragma once
// Steps of the program's start that come before any window.
#include <string>

// The first log record of every run: 63 asterisks, the program's version with the system's product name, 63
// asterisks.
std::wstring StartBanner(const std::wstring& productName);

// What the user is told when the folders cannot be had: no language is loaded yet at that point.
inline constexpr wchar_t kFolderErrorText[] = L"Ardelux 4 cannot use its data folder or its program folder.";

// Fixes the folders, names the system, rotates the daily log and logs the banner. False when the folders
// cannot be had; the caller then tells the user and ends.
bool StartProgram();
