#pragma once
// Steps of the program's start that the main window runs before its set-up chain.
#include <string>

#include "foundation/Log.h"

// The first log record of every run: 63 asterisks, the program's version with the system's product name, 63
// asterisks.
LogText StartBanner(const std::wstring& productName);

// What the user is told when the folders cannot be had: no language is loaded yet at that point.
inline constexpr wchar_t kFolderErrorText[] = L"Ardelux 4 cannot use its data folder or its program folder.";
