/*
 * Extracts zip archives through minizip so that the target folder receives either the whole
 * archive or, when an entry is refused or damaged, none of it. UnzipTo first checks the names of
 * all entries, then unpacks them one by one into a staging folder inside the target, and finally
 * merges that folder into place. The open handle m_zip also holds minizip's current entry, which
 * the Goto methods move and GetFileInfo and UnzipFile work on, so one object cannot serve two
 * walks at once. Links found on disk are treated as links, not as the folders they point to.
 */
#include "server/Unzipper.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/Log.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kPiece = 20480;
// Bit 11 (0x800) of an entry's general purpose flags says that its name is stored as UTF-8.
constexpr unsigned long kUtf8NameFlag = 1u << 11;

// symlink_status looks at the path itself, so a link to a folder answers false, as does a path
// that cannot be read.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// True when MergeInto can place everything below `from`: no file of it lands where `to` holds a folder.
bool MergeFits(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const fs::path target = to / entry.path().filename();
        // A folder is blocked only by a conflict further down; a file or link in its place counts
        // as fitting, because MergeInto removes that first. A file is blocked by a folder of its
        // name: "a/b" does not fit where "a/b" is a folder.
        const bool blocked = entry.is_directory(error) ? IsFolder(target) && !MergeFits(entry.path(), target)
                                                       : IsFolder(target);
        if (blocked) return false;
    }
    return !error;
}

// Moves everything below `from` into `to`, replacing files of the same name; links in the way are replaced,
// never followed.
bool MergeInto(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const fs::path target = to / entry.path().filename();
        const auto existing = fs::symlink_status(target, error);
        if (entry.is_directory(error)) {
            // Removes the link, not what it points to. Left in place, a link to a folder would
            // lead the merged files out of `to`.
            if (fs::is_symlink(existing) || (fs::exists(existing) && !fs::is_directory(existing)))
                fs::remove(target, error);
            // IsFolder is asked first because create_directory also returns false for a folder
            // that already exists.
            if (!IsFolder(target) && !fs::create_directory(target, error)) return false;
            if (!MergeInto(entry.path(), target)) return false;
        } else {
            if (fs::is_directory(existing)) return false;
            // rename replaces an existing file in one step. It cannot cross file systems, which is
            // why UnzipTo puts the staging folder inside the target.
            fs::rename(entry.path(), target, error);
            if (error) return false;
        }
    }
    return !error;
}

} // namespace

// A failed open is not reported here; it shows when GetFileCount gives 0 and UnzipTo gives false.
CUnzipper::CUnzipper(const std::wstring& archive) {
    Open(archive);
}

CUnzipper::~CUnzipper() {
    Close();
}

// Can be called repeatedly: with nothing open it returns true. The result of closing the current
// entry is ignored, since often no entry is open.
bool CUnzipper::Close() {
    bool ok = true;
    if (m_zip) {
        unzCloseCurrentFile(m_zip);
        ok = unzClose(m_zip) == UNZ_OK;
    }
    m_zip = nullptr;
    m_baseName.clear();
    return ok;
}

bool CUnzipper::Open(const std::wstring& archive) {
    Close();
    m_zip = unzOpen64(ax::ToPath(archive).c_str());
    if (!m_zip) return false;
    // The extraction folder is the archive's name without its extension, beside it.
    const fs::path path = ax::ToPath(archive);
    // For "/tmp/pack.zip" this gives "/tmp/pack". After a failed open the name stays empty, as
    // Close cleared it.
    m_baseName = ax::FromPath(path.parent_path() / path.stem());
    return true;
}

bool CUnzipper::OpenFresh(const std::wstring& archive) {
    Close();
    const fs::path path = ax::ToPath(archive);
    std::wstring extension = ax::FromPath(path.extension());
    // Limited to ".zip" because the folder to delete is derived by dropping the extension.
    // IsFolder keeps a link of that name from being deleted, and a failed deletion is logged but
    // does not stop the opening.
    if (ax::EqualsNoCase(extension, L".zip")) {
        const fs::path old = path.parent_path() / path.stem();
        if (IsFolder(old)) {
            const std::wstring folder = ax::FromPath(old);
            WriteLog(LoggedName(folder) +
                     (DeleteFolder(folder) ? L" DELETED SUCCESSFULLY" : L" DELETION FALURE..."));
        }
    }
    return Open(archive);
}

bool CUnzipper::UnzipToBaseFolder() {
    return UnzipTo(m_baseName);
}

bool CUnzipper::ConfinedPath(const std::wstring& name, fs::path& relative) {
    relative.clear();
    if (name.empty() || name.front() == L'/' || name.front() == L'\\') return false;
    size_t start = 0;
    // Both slashes separate parts, and empty or "." parts are dropped: "a//./b.txt" becomes
    // "a/b.txt". For "dir/" the last round starts at size() and finds an empty part, then start
    // passes size() and the loop ends. A name with no part left, such as "./", is refused.
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = name.size();
        const std::wstring part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == L".") continue;
        if (!ax::IsBareFileName(part)) return false;
        relative /= ax::ToPath(part);
    }
    return !relative.empty();
}

// Moves the current entry through the archive, so a caller must go back with GotoFirstFile before
// extracting. An archive without entries passes, which is why UnzipTo tests the count itself.
bool CUnzipper::AllEntriesConfined() {
    UnzipFileInfo info;
    fs::path relative;
    for (bool more = GotoFirstFile(); more; more = GotoNextFile()) {
        if (!GetFileInfo(info) || !ConfinedPath(info.name, relative)) {
            WriteLog(L"Unzip refused: entry outside the target folder: " + LoggedName(info.name));
            return false;
        }
    }
    return true;
}

bool CUnzipper::UnzipTo(const std::wstring& folder) {
    // The order matters: names are checked before CreateFolder, so a refused archive does not even
    // create the target, and GotoFirstFile comes last to undo the walk of the check.
    if (!m_zip || GetFileCount() == 0 || !AllEntriesConfined() || !CreateFolder(folder) || !GotoFirstFile())
        return false;
    // Entries go to a staging folder first, so that a failed archive leaves nothing of itself behind.
    std::string staging = (ax::ToPath(folder) / ".unzip-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so `staging` holds the real path from
    // here on.
    if (!mkdtemp(staging.data())) return false;
    bool ok = true;
    do {
        ok = UnzipFile(ax::FromPath(staging));
    } while (ok && GotoNextFile());
    // Checked first, so that a failed merge has not moved part of the archive already.
    ok = ok && MergeFits(staging, ax::ToPath(folder)) && MergeInto(staging, ax::ToPath(folder));
    // Runs after success and failure alike; after a full merge only emptied folders are left in
    // it.
    DeleteFolder(ax::FromPath(staging));
    return ok;
}

bool CUnzipper::UnzipFile(const std::wstring& folder) {
    UnzipFileInfo info;
    fs::path relative;
    // Checked again here because this method is public and can be called without UnzipTo's check
    // of all names.
    if (!GetFileInfo(info) || !ConfinedPath(info.name, relative)) return false;
    const fs::path target = ax::ToPath(folder) / relative;
    std::error_code error;
    // ConfinedPath has refused empty names, so there is a last character; a slash there marks a
    // folder entry.
    const wchar_t last = info.name.back();
    if (last == L'/' || last == L'\\') {
        fs::create_directories(target, error);
        return IsFolder(target);
    }
    // An archive may hold "a/b.txt" without an entry for "a/", so the parent is made here.
    fs::create_directories(target.parent_path(), error);
    if (IsFolder(target)) return false;
    fs::remove(target, error); // replaces a file or link of that name, never writes through a link
    // The "x" makes fopen fail if something stands at that name again after the removal.
    FILE* file = std::fopen(target.c_str(), "wbx");
    if (!file) return false;
    bool ok = unzOpenCurrentFile(m_zip) == UNZ_OK;
    uint64_t copied = 0;
    if (ok) {
        std::vector<char> piece(kPiece);
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, piece.data(), static_cast<unsigned>(piece.size()));
            if (n == 0) break;
            if (n < 0 ||
                std::fwrite(piece.data(), 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
                ok = false;
                break;
            }
            copied += static_cast<uint64_t>(n);
        }
        // A corrupt entry shows in its CRC (or a short length) only once it was read to its end.
        const int closed = unzCloseCurrentFile(m_zip);
        ok = ok && closed == UNZ_OK && copied == info.info.uncompressed_size;
    }
    // fclose comes first so that the file is closed even after a failure; its own result counts
    // because buffered data may be written only now, for example to a full disk.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        fs::remove(target, error);
        return false;
    }
    // Set after closing, since a later write would change the time again. A failure here does not
    // fail the extraction.
    SetFileModTime(ax::FromPath(target), static_cast<uint32_t>(info.info.dosDate));
    return true;
}

int CUnzipper::GetFileCount() {
    unz_global_info global;
    if (!m_zip || unzGetGlobalInfo(m_zip, &global) != UNZ_OK) return 0;
    return static_cast<int>(global.number_entry);
}

bool CUnzipper::GotoFirstFile() {
    return m_zip && unzGoToFirstFile(m_zip) == UNZ_OK;
}

bool CUnzipper::GotoNextFile() {
    return m_zip && unzGoToNextFile(m_zip) == UNZ_OK;
}

bool CUnzipper::GetFileInfo(UnzipFileInfo& info) {
    if (!m_zip) return false;
    char name[1024];
    if (unzGetCurrentFileInfo(m_zip, &info.info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The length comes from the archive's header, not from a terminator, which minizip leaves out
    // when the name fills the buffer. It is capped at 1023 bytes to stay inside `name`.
    const std::string_view bytes(name, std::min<size_t>(info.info.size_filename, sizeof name - 1));
    // Names are 8-bit text unless the archive marks them as UTF-8.
    info.name = (info.info.flag & kUtf8NameFlag) ? ax::Utf8ToWideLossy(bytes) : ax::AnsiToWide(bytes);
    return true;
}

bool CUnzipper::CreateFolder(const std::wstring& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    fs::create_directories(ax::ToPath(folder), error);
    // Asked separately because create_directories returns false when the folder already existed.
    return fs::is_directory(ax::ToPath(folder), error);
}

bool CUnzipper::DeleteFolder(const std::wstring& folder) {
    const fs::path path = ax::ToPath(folder);
    std::error_code error;
    // A read-only folder's entries can only go once the folder itself is writable again.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    fs::directory_iterator entries(path, error);
    if (error) return false;
    for (const auto& entry : entries) {
        // is_directory follows links, so the second test sends a link to a folder to remove, which
        // deletes the link and leaves its target's contents alone. The first failure ends the
        // deletion with the rest still in place.
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            if (!DeleteFolder(ax::FromPath(entry.path()))) return false;
        } else if (!fs::remove(entry.path(), error)) {
            return false;
        }
    }
    return fs::remove(path, error);
}

bool CUnzipper::SetFileModTime(const std::wstring& file, uint32_t dosDateTime) {
    std::tm local{};
    const uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    // DOS years count from 1980, tm_year from 1900, and seconds are stored halved. Example:
    // 0x586F73C5 has date 0x586F, giving 44 + 80 = 124 (2024), month 3 and day 15, and time
    // 0x73C5, giving 14:30 and 5 * 2 = 10 seconds.
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    // Lets mktime work out whether daylight saving time applied on that date.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == -1) return false;
    // The first element is the access time, left untouched by UTIME_OMIT; the second is the
    // modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    return utimensat(AT_FDCWD, ax::ToPath(file).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ShellUnzip(const std::wstring& archive, const std::wstring& destination) {
    // UnzipTo would create a missing folder, so its absence has to be caught here.
    if (!IsFolder(ax::ToPath(destination))) return false;
    CUnzipper unzipper(archive);
    return unzipper.UnzipTo(destination);
}
