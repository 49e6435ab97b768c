/*
 * Runs FTP listings and downloads through one libcurl handle that lives as long as the store, so a
 * later request can reuse the open connection. A request takes the store's lock, checks the
 * handle, resets and refills its options, builds the escaped address, and then blocks until
 * libcurl is done. Listing replies are collected in memory and parsed by the MLSD or the Unix
 * parser, depending on which command succeeded. Downloads go block by block through callbacks
 * sharing one sink, whose flags later tell a user's stop from a local write failure.
 */
#include "resource/FtpStore.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Curl.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace ax::resource {

namespace {

// libcurl's block is not zero-terminated, so its length must be passed on; returning anything but
// that length would abort the transfer.
size_t AppendText(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The local file of a download and the user's stop.
struct DownloadSink {
    std::FILE* file = nullptr;
    uint64_t written = 0;
    // Dereferenced without a null test, so it must be set before the transfer starts; an empty
    // function means nobody is asked.
    const std::function<bool(uint64_t)>* progress = nullptr;
    // A stop and a failed write both reach libcurl as an aborted transfer; only these two flags
    // tell them apart afterwards.
    bool stopped = false;
    bool writeFailed = false;
};

// Returning 0 for a block makes libcurl end the transfer with an error, which is how a stop or a
// full disk gets out of curl_easy_perform.
size_t WriteBlock(char* data, size_t size, size_t count, void* target) {
    auto& sink = *static_cast<DownloadSink*>(target);
    const size_t length = size * count;
    if (sink.stopped) return 0;
    // Flushing each block brings a write error up here, and `written` grows only by bytes that
    // were flushed.
    if (std::fwrite(data, 1, length, sink.file) != length || std::fflush(sink.file) != 0) {
        sink.writeFailed = true;
        return 0;
    }
    sink.written += length;
    if (*sink.progress && !(*sink.progress)(sink.written)) {
        sink.stopped = true;
        return 0;
    }
    return length;
}

// libcurl calls this also while no data arrives, so a stop works during connecting or a stall. The
// callback may therefore get 0, or the same count several times. A nonzero return aborts the
// transfer.
int CheckStop(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& sink = *static_cast<DownloadSink*>(target);
    if (!sink.stopped && *sink.progress && !(*sink.progress)(sink.written)) sink.stopped = true;
    return sink.stopped ? 1 : 0;
}

// std::getline leaves the CR of a CRLF line end. Blanks stay, as they may belong to a file name.
std::string Trimmed(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

} // namespace

std::wstring ServerName(const std::string& bytes) {
    std::wstring name;
    return Utf8ToWide(bytes, name) ? name : AnsiToWide(bytes);
}

// The first space ends the facts, so later spaces stay in the name: "Type=file;Size=1200; a b.txt"
// gives the file "a b.txt" of 1200 bytes.
std::vector<FtpEntry> ParseMlsd(const std::string& reply) {
    std::vector<FtpEntry> entries;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        FtpEntry entry;
        entry.name = ServerName(line.substr(space + 1));
        std::string type;
        std::istringstream facts(line.substr(0, space));
        for (std::string fact; std::getline(facts, fact, ';');) {
            const size_t equals = fact.find('=');
            if (equals == std::string::npos) continue;
            // Fact names, and the type's value, are case-insensitive in MLSD, hence the
            // lower-casing before they are compared.
            std::string key = fact.substr(0, equals);
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const std::string value = fact.substr(equals + 1);
            if (key == "type") {
                type = value;
                for (char& c : type)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
            } else if (key == "size") {
                entry.size = std::strtoull(value.c_str(), nullptr, 10);
            }
        }
        // "cdir" and "pdir" mark the listed folder and its parent, which a server may send under a
        // full path that the dots test would not catch.
        if (entry.name.empty() || type == "cdir" || type == "pdir" || entry.name == L"." || entry.name == L"..")
            continue;
        // An entry with another type, or with none, counts as a file.
        entry.folder = type == "dir";
        entries.push_back(entry);
    }
    return entries;
}

// Eight blank-separated fields come before the name; field[0] starts with the kind and field[4] is
// the size. A "total 12" line has too few fields and drops out, and so do links, whose mode starts
// with 'l'.
std::vector<FtpEntry> ParseUnixList(const std::string& reply) {
    std::vector<FtpEntry> entries;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        // mode, links, owner, group, size, month, day, time or year, then the name
        std::istringstream fields(line);
        std::string field[8];
        bool complete = true;
        for (std::string& f : field)
            complete = complete && static_cast<bool>(fields >> f);
        if (!complete || (field[0][0] != 'd' && field[0][0] != '-')) continue;
        std::string name;
        // Only the padding before the name is skipped; the rest of the line is taken whole, so "my
        // file.bin" keeps its blank.
        std::getline(fields >> std::ws, name);
        if (name.empty() || name == "." || name == "..") continue;
        entries.push_back({ServerName(name), field[0][0] == 'd', std::strtoull(field[4].c_str(), nullptr, 10)});
    }
    return entries;
}

FtpSettings FtpSettingsFromConfiguration() {
    FtpSettings settings;
    settings.address = WideToUtf8(Trim(g_pXmlGlobalObj->GetServerValue(L"FtpAddress")));
    settings.user = WideToUtf8(g_pXmlGlobalObj->GetCredential(L"ftpuser"));
    settings.password = WideToUtf8(g_pXmlGlobalObj->GetCredential(L"ftppass"));
    // Any other text, a different case included, selects active mode.
    settings.passive = g_pXmlGlobalObj->GetClientValue(L"Others", L"FtpMode") == L"Passive";
    if (const char* caFile = std::getenv("SSL_CERT_FILE")) settings.caFile = caFile;
    return settings;
}

// One handle, or none when the library gives none.
struct FtpStore::Handle {
    CURL* curl = NewCurlEasy();
    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

// The handle may be null after construction; that shows only when a request calls Usable.
FtpStore::FtpStore(FtpSettings settings) : m_settings(std::move(settings)), m_handle(std::make_unique<Handle>()) {}

// Prepare and Url use the handle without testing it, so this has to succeed before either is
// called.
bool FtpStore::Usable(FtpError& error) const {
    if (m_handle->curl) return true;
    error = {CURLE_FAILED_INIT, AnsiToWide(curl_easy_strerror(CURLE_FAILED_INIT))};
    return false;
}

// Defined here because unique_ptr can delete Handle only where that type is complete.
FtpStore::~FtpStore() = default;

// Segments are escaped one by one so that the slashes stay separators, and empty ones are dropped:
// "/a b//c" as a folder ends in "/a%20b/c/", and "/" gives just the closing slash. That slash
// makes libcurl treat the address as a directory.
std::string FtpStore::Url(const std::wstring& path, bool folder) const {
    std::string url = "ftp://" + m_settings.address;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'/', start);
        if (end == std::wstring::npos) end = path.size();
        const std::string part = WideToUtf8(path.substr(start, end - start));
        if (!part.empty()) {
            char* escaped = curl_easy_escape(m_handle->curl, part.data(), int(part.size()));
            url += "/";
            url += escaped ? escaped : "";
            curl_free(escaped);
        }
        start = end + 1;
    }
    if (folder) url += "/";
    return url;
}

// Options every request shares. The credentials stay out of the address, so no error text can carry them.
void FtpStore::Prepare() {
    CURL* curl = m_handle->curl;
    // Clears the previous request's options, such as its custom command and pointers to its local
    // variables, but keeps the live connection.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps libcurl from using signals for timeouts, which do not work reliably with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!m_settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m_settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Together with the next option this ends a transfer that stays below 1 byte per second for 60
    // seconds; a slow but moving download may take as long as it needs.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // "-" selects active mode with the default local address; null selects passive mode.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, m_settings.passive ? nullptr : "-");
    // Passive mode goes straight to PASV instead of trying EPSV first.
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    if (!m_settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_settings.password.c_str());
    }
}

std::optional<std::vector<FtpEntry>> FtpStore::List(const std::wstring& folder, FtpError& error) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Usable(error)) return std::nullopt;
    // MLSD names types and sizes exactly; servers without it get LIST in the Unix layout.
    for (const char* command : {"MLSD", "LIST"}) {
        Prepare();
        // Fresh for each command, so nothing of a failed MLSD reply reaches the LIST parser.
        std::string reply;
        const std::string url = Url(folder, true);
        curl_easy_setopt(m_handle->curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_handle->curl, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, AppendText);
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &reply);
        const CURLcode code = curl_easy_perform(m_handle->curl);
        if (code == CURLE_OK) return std::string(command) == "MLSD" ? ParseMlsd(reply) : ParseUnixList(reply);
        // Remains set when LIST then succeeds, so callers must go by the returned optional, not by
        // the error.
        error = {int(code), AnsiToWide(curl_easy_strerror(code))};
        // Only a refused command is worth the second try; a lost connection or a missing folder is not.
        if (code != CURLE_FTP_COULDNT_RETR_FILE && code != CURLE_QUOTE_ERROR && code != CURLE_FTP_WEIRD_SERVER_REPLY)
            break;
    }
    return std::nullopt;
}

FtpDownload FtpStore::Download(const std::wstring& remotePath, const std::wstring& localPath, uint64_t listedSize,
                               const std::function<bool(uint64_t)>& progress, FtpError& error) {
    // Held for the whole transfer, including the calls to `progress`; that callback must not call
    // List or Download on the same store, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Usable(error)) return FtpDownload::OpenFailed;
    DownloadSink sink;
    sink.progress = &progress;
    const std::filesystem::path local = ToPath(localPath);
    // Empties an existing file before the server is contacted, so its old content is lost whatever
    // the outcome.
    sink.file = std::fopen(local.c_str(), "wb");
    if (!sink.file) return FtpDownload::WriteFailed;
    Prepare();
    const std::string url = Url(remotePath, false);
    CURL* curl = m_handle->curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    // Closing can still report a write error, and it must come before the file is removed.
    const bool closed = std::fclose(sink.file) == 0;
    FtpDownload outcome = FtpDownload::Done;
    // The sink's flags go first because libcurl reports their cases as mere transfer errors. The
    // size is compared only after a transfer without error: 990 bytes received for 1000 listed is
    // a SizeMismatch.
    if (sink.stopped)
        outcome = FtpDownload::Stopped;
    else if (sink.writeFailed || (code == CURLE_OK && !closed))
        outcome = FtpDownload::WriteFailed;
    else if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_FTP_COULDNT_RETR_FILE ||
             code == CURLE_REMOTE_ACCESS_DENIED || code == CURLE_LOGIN_DENIED ||
             code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST)
        outcome = FtpDownload::OpenFailed;
    else if (code != CURLE_OK)
        outcome = FtpDownload::ReadFailed;
    else if (sink.written != listedSize)
        outcome = FtpDownload::SizeMismatch;
    if (code != CURLE_OK) error = {int(code), AnsiToWide(curl_easy_strerror(code))};
    if (outcome != FtpDownload::Done) {
        // With an error_code the removal does not throw, and its failure leaves the outcome
        // unchanged.
        std::error_code ignored;
        std::filesystem::remove(local, ignored);
    }
    return outcome;
}

} // namespace ax::resource
