#pragma once
// Names that come from outside (the instrument, the server, an archive) used as file names.
#include <string_view>

namespace ax {

// True when `name` can stand as one file name inside a folder: not empty, not "." or "..", and without "/",
// "\", a drive ("C:"), or control characters.
bool IsBareFileName(std::wstring_view name);

} // namespace ax
