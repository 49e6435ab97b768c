/*
 * Tests a name as a single path component; separators of both kinds are refused, whatever the
 * platform.
 */
#include "platform/FileNames.h"

namespace ax {

bool IsBareFileName(std::wstring_view name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.size() >= 2 && name[1] == L':') return false;
    for (const wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace ax
