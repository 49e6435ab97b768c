/*
 * Takes apart the equipment's listing answers as plain text functions without shared state. The
 * "*?FI" answers are cut at fixed positions: code or count at 3, size at 5, name at 13. The Morven
 * answers are read by removing their leading words or splitting at blanks and "=".
 */
#include "resource/ListingAnswers.h"

#include "link/EquipmentFileReceive.h"
#include "platform/Text.h"
#include "resource/ResourceStore.h"

#include <cwchar>

namespace ax::resource {

int ListedCount(const std::wstring& answer) {
    return answer.size() < 5 ? 0 : int(std::wcstol(answer.substr(3, 2).c_str(), nullptr, 16));
}

// The cut comes before CR and XON are dropped, so the result can be shorter than 16 characters.
std::wstring ListedNameField(const std::wstring& answer) {
    std::wstring field;
    for (wchar_t c : answer.size() > 13 ? answer.substr(13, 16) : L"")
        if (c != L'\r' && c != 0x11) field += c;
    return field;
}

ListedFile ReadListedFile(const std::wstring& answer) {
    ListedFile file;
    // Decimal, unlike the count: "10" is 10 here but 16 in ListedCount.
    if (answer.size() >= 5) file.code = int(std::wcstol(answer.substr(3, 2).c_str(), nullptr, 10));
    file.name = Trim(ListedNameField(answer));
    return file;
}

// `word` must not be empty, or the loop would not end. Text joined by a removal is not searched
// again from its start: "aabb" without "ab" stays "ab".
std::wstring Without(std::wstring text, const std::wstring& word) {
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at))
        text.erase(at, word.size());
    return text;
}

int64_t ListedFileSize(const std::wstring& answer) {
    if (answer.size() < 13) return -1;
    const std::wstring digits = answer.substr(5, 8);
    // wcstoll alone would accept blanks, a sign or a partial number. "00001000" gives 4096.
    if (digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) return -1;
    const int64_t size = std::wcstoll(digits.c_str(), nullptr, 16);
    return size > eqlink::kMaxFileLength ? -1 : size;
}

std::vector<InstallationEntry> InstallationEntries(const std::wstring& answer) {
    const std::wstring rest = Without(answer, L"*INSTALLATION ");
    std::vector<InstallationEntry> entries;
    for (size_t start = 0; start < rest.size();) {
        // Without a further blank, find gives npos and the minimum ends the last word at the end
        // of the text.
        const size_t end = std::min(rest.find(L' ', start), rest.size());
        const std::wstring token = rest.substr(start, end - start);
        start = end + 1;
        const size_t equals = token.find(L'=');
        if (equals == std::wstring::npos || equals == 0) continue;
        entries.push_back({token.substr(0, equals), token.substr(equals + 1)});
    }
    return entries;
}

std::wstring ActiveInstallation(const std::wstring& answer) {
    const std::wstring rest = Without(answer, L"*INSTALLATION NAME=");
    const size_t blank = rest.find(L' ');
    return blank == std::wstring::npos ? L"" : rest.substr(0, blank);
}

int InstallationFileCount(const std::wstring& answer, const std::wstring& rootPath, const std::wstring& tag) {
    for (const auto& [key, value] : InstallationEntries(answer))
        if (key == rootPath || key == tag) return LeadingInt(value);
    return 0;
}

std::wstring InstallationValue(const std::wstring& answer) {
    const size_t equals = answer.find(L'=');
    return equals == std::wstring::npos ? L"" : answer.substr(equals + 1);
}

InstallationRow ListedInstallation(const std::wstring& answer, const std::wstring& active) {
    const std::wstring name = InstallationValue(answer);
    // "MAIN ZIP" becomes "MAIN.zip"; with "MAIN" active, "MAIN" becomes "MAIN(Active)", the suffix
    // Morven_EqListingUp looks for.
    if (ContainsNoCase(name, L"zip")) return {Trim(Without(name, L"ZIP")) + L".zip", true};
    return {name + (ContainsNoCase(name, active) ? L"(Active)" : L"(NoZip)"), false};
}

std::wstring InstallationFileName(const std::wstring& answer) {
    return Without(answer, L"*INSTALLATION NAME=");
}

bool CredibleEntryCount(int count) {
    return count >= 0 && count <= kMostListedEntries;
}

// Stays text because the caller logs it before taking its leading number.
std::wstring DirectoryCount(const std::wstring& answer) {
    return Without(answer, L"*DIR FILES=");
}

std::wstring DirectoryFileName(const std::wstring& answer) {
    return Without(answer, L"*DIR NAME=");
}

} // namespace ax::resource
