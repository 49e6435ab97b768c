#pragma once
// Builds small zip archives for the tests with minizip's writer: any entry name, stored or deflated.
#include <filesystem>
#include <string>
#include <vector>

#include <minizip/zip.h>

struct ZipEntry {
    std::string name; // bytes as stored; a name ending in "/" is a folder
    std::string data;
};

// DOS date and time of every entry: 2021-06-15 13:45:30 local time.
inline constexpr unsigned kEntryDosDate =
    ((2021 - 1980) << 25) | (6 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 15;

inline bool MakeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
                    bool stored = false) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = kEntryDosDate;
        ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok &&
             zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
