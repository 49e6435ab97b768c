#pragma once
// What the equipment answers to the resource window's listing queries, read without the window: the classic
// families' "*?FI" count, file and size answers and the Morven "*INSTALLATION" and "*DIR" answers.
#include <cstdint>
#include <string>
#include <vector>

namespace ax::resource {

// The text with every `word` taken out; the search goes on where a word was taken out.
std::wstring Without(std::wstring text, const std::wstring& word);

// The two hex digits after the echo of a "*?FI" count answer; 0 when there are none.
int ListedCount(const std::wstring& answer);

// The 16-character name field of a "*?FI" file answer (positions 13 to 28) without CR and XON, spaces kept.
std::wstring ListedNameField(const std::wstring& answer);

// A "*?FI" file answer: its kind code (two decimal digits after the echo, 0 when unreadable) and its name
// field trimmed.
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

// The Morven answers as the EQUIPMENT list reads them; each word the answer starts with is taken out wherever
// it stands, and a count is the leading decimal number of its text (0 when there is none).

// The active installation's name in the answer to "*?INSTALLATION CURRENT": what stands before the first
// blank after "*INSTALLATION NAME="; empty when no blank follows.
std::wstring ActiveInstallation(const std::wstring& answer);
// The files of a kind in the answer to "*?INSTALLATION CURRENT": the value of the first word whose key is
// `rootPath` or `tag`; 0 when none is.
int InstallationFileCount(const std::wstring& answer, const std::wstring& rootPath, const std::wstring& tag);
// The text after the first "=" of the answers to "*?INSTALLATION" (how many installations) and
// "*?INSTALLATION NUMBER=n" (the name of installation n); empty without "=".
std::wstring InstallationValue(const std::wstring& answer);
// The row installation n gets: a name that holds "zip" in any case is a zipped installation, listed without
// its "ZIP" (that case only), trimmed, followed by ".zip"; any other is followed by "(Active)" when it holds
// the active name (any case), else by "(NoZip)".
struct InstallationRow {
    std::wstring text;
    bool zipped = false;
};
InstallationRow ListedInstallation(const std::wstring& answer, const std::wstring& active);
// The name of file n of a kind of the active installation ("*?INSTALLATION CURRENT key=n").
std::wstring InstallationFileName(const std::wstring& answer);
// The most entries one Morven listing asks for, one query each. A unit holds far fewer in one place: a larger
// announced count is a garbled answer, and believing it would keep the link busy for days.
inline constexpr int kMostListedEntries = 9999;
// Whether a count a Morven listing answer announces can be believed: 0 to kMostListedEntries.
bool CredibleEntryCount(int count);

// The file count of a folder ("*?DIR PATH=folder"), as text: the answer without "*DIR FILES=".
std::wstring DirectoryCount(const std::wstring& answer);
// The name of file n of a folder ("*?DIR PATH=folder NUMBER=n").
std::wstring DirectoryFileName(const std::wstring& answer);

} // namespace ax::resource
