#pragma once
// Zip extraction on minizip. Every entry is checked against its CRC and confined to the target folder: an
// archive with an entry named with "..", an absolute or drive part, or a control character is refused whole,
// and an archive that fails part-way leaves nothing of itself in the target.
#include <cstdint>
#include <filesystem>
#include <string>

#include <minizip/unzip.h>

struct UnzipFileInfo {
    std::wstring name; // as stored in the archive ("/" between folders)
    unz_file_info info;
};

class CUnzipper {
public:
    CUnzipper() = default;
    // Opens the archive without deleting anything.
    explicit CUnzipper(const std::wstring& archive);
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool Close();
    // Deletes the folder an earlier extraction of a ".zip" archive of this name left beside it, then opens
    // the archive. True when it is open.
    bool OpenFresh(const std::wstring& archive);
    // Extracts into the folder beside the archive named as the archive without its extension.
    bool UnzipToBaseFolder();
    bool UnzipTo(const std::wstring& folder);
    // Extracts the current entry below the folder.
    bool UnzipFile(const std::wstring& folder);

    int GetFileCount();
    bool GotoFirstFile();
    bool GotoNextFile();
    bool GetFileInfo(UnzipFileInfo& info);

    std::wstring BaseName() const { return m_baseName; }

    static bool CreateFolder(const std::wstring& folder);
    // Deletes the folder with everything in it, read-only files and folders included.
    static bool DeleteFolder(const std::wstring& folder);
    // Sets the file's modification time from a DOS date (high 16 bits) and time (low 16 bits), local time.
    static bool SetFileModTime(const std::wstring& file, uint32_t dosDateTime);

private:
    bool Open(const std::wstring& archive);
    // The entry's path below the folder, or nothing when its name would leave the folder.
    static bool ConfinedPath(const std::wstring& name, std::filesystem::path& relative);
    bool AllEntriesConfined();

    unzFile m_zip = nullptr;
    std::wstring m_baseName;
};

// Unpacks every entry of the archive into an existing folder (the program's stand-in for the desktop shell's
// extraction). False for a missing folder, an archive without entries or anything that is not a zip archive.
bool ShellUnzip(const std::wstring& archive, const std::wstring& destination);
