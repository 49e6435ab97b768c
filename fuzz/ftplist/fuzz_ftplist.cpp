// Feeds arbitrary bytes as the FTP store's folder listings, in both layouts the client reads (MLSD facts and
// the Unix LIST lines). A listing must read the same with LF and with CR LF line ends; no entry is empty or a
// dots entry, or holds a line break; and the entries of an MLSD listing, written out again as Unix LIST
// lines, read back as the same entries.
#include "FuzzCheck.h"
#include "platform/Text.h"
#include "resource/FtpStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ax::fuzz::Check;
using ax::fuzz::WithCrLf;
using ax::resource::FtpEntry;

bool Same(const std::vector<FtpEntry>& a, const std::vector<FtpEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FtpEntry& x, const FtpEntry& y) {
        return x.name == y.name && x.folder == y.folder && x.size == y.size;
    });
}

void CheckEntries(const std::vector<FtpEntry>& entries) {
    for (const FtpEntry& entry : entries) {
        Check(!entry.name.empty() && entry.name != L"." && entry.name != L"..");
        Check(entry.name.find(L'\n') == std::wstring::npos && entry.name.back() != L'\r');
    }
}

// The Unix LIST line of an entry whose name that layout can carry: no blank at its start, no control
// character.
bool ListLine(const FtpEntry& entry, std::string& line) {
    if (entry.name.front() == L' ') return false;
    for (wchar_t c : entry.name)
        if (c < L' ') return false;
    line = std::string(entry.folder ? "drwxr-xr-x" : "-rw-r--r--") + " 1 owner group " +
           std::to_string(entry.size) + " Jan 01 2026 " + ax::WideToUtf8(entry.name) + "\r\n";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string crLf = WithCrLf(bytes);
    const std::vector<FtpEntry> mlsd = ax::resource::ParseMlsd(bytes);
    const std::vector<FtpEntry> list = ax::resource::ParseUnixList(bytes);
    CheckEntries(mlsd);
    CheckEntries(list);
    Check(Same(ax::resource::ParseMlsd(crLf), mlsd));
    Check(Same(ax::resource::ParseUnixList(crLf), list));

    std::string rewritten;
    std::vector<FtpEntry> expected;
    for (const FtpEntry& entry : mlsd) {
        std::string line;
        if (!ListLine(entry, line)) continue;
        rewritten += line;
        expected.push_back(entry);
    }
    Check(Same(ax::resource::ParseUnixList(rewritten), expected));
    return 0;
}
