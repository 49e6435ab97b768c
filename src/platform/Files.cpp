/*
 * Reads and replaces whole files through POSIX calls, retrying reads and writes that a signal
 * interrupts. ReplaceFile is the careful path: it writes and syncs a temporary file, renames it
 * over the target, then syncs the folder.
 */
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ax {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take only part of the bytes, so the rest goes round again.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The rename itself lasts through a crash only once the folder is on disk. A failure is ignored,
// since the new content is already in place.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        // The size from fstat is only a first guess, as sysfs and growing files show. The buffer
        // grows whenever it is full, so only a read of 0 bytes ends the loop.
        if (got == data.size()) data.resize(data.size() + 65536);
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

bool ReplaceFile(const fs::path& path, std::string_view bytes, bool* created) {
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (created) *created = fd >= 0;
    if (fd < 0) return false;
    struct stat st {};
    // mkostemp makes the file with mode 0600, so the target's bits, or 0644 for a new file, are
    // set explicitly.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands on the left of the && so that it runs even after a failure.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(path.parent_path());
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

bool CopyFileNoOverwrite(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

bool RenameFile(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<fs::path> MakePrivateFolder(const fs::path& parent) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::string pattern = (parent / "tmpXXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return fs::path(pattern);
}

} // namespace ax
