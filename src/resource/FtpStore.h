#pragma once
// The maker's FTP resource store over libcurl: one control connection kept between requests, folders listed
// one level at a time, files fetched into local files. Active or passive mode as configured; explicit TLS is
// used (and the certificate verified) whenever the server offers it. The user name and password are given to
// libcurl apart from the address and never logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ax::resource {

struct FtpEntry {
    std::wstring name;
    bool folder = false;
    uint64_t size = 0;
};

struct FtpSettings {
    std::string address; // host, or host:port
    std::string user, password;
    bool passive = false;
    // A PEM file of the certificates the server's TLS certificate must chain to; empty: the system's.
    std::string caFile;
};
// Server.xml "FtpAddress"; the account "ftpuser", "ftppass" from the user's own configuration or Server.xml;
// Client.xml Others/FtpMode "Passive" (exact) for passive; the certificates to trust from SSL_CERT_FILE, the
// variable by which the mail client's TLS trusts another file as well.
FtpSettings FtpSettingsFromConfiguration();

struct FtpError {
    int code = 0;      // libcurl's error number
    std::wstring text; // its text, or why libcurl could not be loaded
};

enum class FtpDownload {
    Done,         // the whole file, of the listed size, is in the local file
    Stopped,      // the progress callback asked to stop; the partial file is gone
    OpenFailed,   // the remote file could not be opened (nothing written)
    ReadFailed,   // the transfer broke off; the partial file is gone
    SizeMismatch, // the file that arrived is not of the listed size; it is gone
    WriteFailed,  // the local file could not be created or written; the partial file is gone
};

class FtpStore {
public:
    explicit FtpStore(FtpSettings settings);
    ~FtpStore();
    FtpStore(const FtpStore&) = delete;
    FtpStore& operator=(const FtpStore&) = delete;

    const FtpSettings& Settings() const { return m_settings; }
    // The entries of a folder ("/" or "/a/b"), dots entries left out, in the server's order; nothing when the
    // folder cannot be listed.
    std::optional<std::vector<FtpEntry>> List(const std::wstring& folder, FtpError& error);
    // Fetches a file into `localPath` (replaced). `progress` gets the bytes written so far after each block
    // and returns false to stop.
    FtpDownload Download(const std::wstring& remotePath, const std::wstring& localPath, uint64_t listedSize,
                         const std::function<bool(uint64_t)>& progress, FtpError& error);

private:
    struct Handle;
    // False, with the error, when libcurl could not be loaded or gave no handle.
    bool Usable(FtpError& error) const;
    std::string Url(const std::wstring& path, bool folder) const;
    void Prepare();

    FtpSettings m_settings;
    std::mutex m_lock;
    std::unique_ptr<Handle> m_handle;
};

// Entries of an MLSD reply, or of a LIST reply in the common Unix layout; lines without a name and the dots
// entries are left out.
std::vector<FtpEntry> ParseMlsd(const std::string& reply);
std::vector<FtpEntry> ParseUnixList(const std::string& reply);
// A server name as text: UTF-8 when it is valid UTF-8, else the ANSI code page.
std::wstring ServerName(const std::string& bytes);

} // namespace ax::resource
