#pragma once
// What the equipment answers to the resource window's listing queries, read without the window: the classic
// families' "*?FI" count and file answers and the Morven "*INSTALLATION" answer.
#include <cstdint>
#include <string>
#include <vector>

namespace ax::resource {

// The two hex digits after the echo of a "*?FI" count answer; 0 when there are none.
int ListedCount(const std::wstring& answer);

// A "*?FI" file answer: its kind code (two decimal digits after the echo, 0 when unreadable) and the file
// name at positions 13 to 28, without CR and XON, trimmed.
struct ListedFile {
    int code = 0;
    std::wstring name;
};
ListedFile ReadListedFile(const std::wstring& answer);
// The size a "*?FI" file answer announces: its 8 hexadecimal digits at position 5; -1 when they are no number
// or exceed what a file may hold.
int64_t ListedFileSize(const std::wstring& answer);

// The "KEY=value" words of an "*INSTALLATION" answer, in order; words without "=" or with nothing before it
// are left out.
struct InstallationEntry {
    std::wstring key, value;
};
std::vector<InstallationEntry> InstallationEntries(const std::wstring& answer);

} // namespace ax::resource
