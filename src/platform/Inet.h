#pragma once
// HTTP(S) requests and downloads over libcurl, each a failure when the library cannot be loaded. Only http
// and https are allowed, redirects included; certificates are verified; the proxy settings of the
// environment apply.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ax {

struct HttpGetOptions {
    std::string userAgent;
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds totalTimeout{10000}; // the whole request, reply included
    size_t replyLimit = 64 * 1024;                 // bytes kept; the transfer ends there
};

enum class HttpGetStatus {
    Ok,         // the whole reply (up to the limit) arrived
    NotOpened,  // no answer from the server: bad address, refused, no reply header within the time-out
    ReadFailed, // the server answered but the reply broke off or did not end within the time-out
};

struct HttpGetResult {
    HttpGetStatus status = HttpGetStatus::NotOpened;
    long httpCode = 0; // an error status is no failure: its body is the reply
    std::string reply; // what arrived, at most replyLimit bytes
};

// One GET, read to its end (or to the limit), within the overall time-out.
HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options);

// Progress of a download: bytes so far and the total (0 while unknown). Return false to abort it.
using DownloadProgress = std::function<bool(uint64_t now, uint64_t total)>;

struct DownloadResult {
    bool ok = false;
    bool aborted = false; // the progress callback asked to stop
    unsigned code = 0;    // the transfer's error code, 0 on success
    long httpCode = 0;    // the error status the server answered (404, 500...), 0 when it answered none
    std::string text;     // the system's text for that code, or why libcurl could not be loaded
};

// Downloads `url` into `target`. The data goes to a temporary file beside the target, which replaces the
// target only when the whole file arrived: a failed or aborted download leaves no partial file. An HTTP error
// status is a failure. The connect time-out applies; the transfer itself has no overall limit (a stalled
// transfer ends after 60 s without data).
DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& target,
                              const DownloadProgress& progress,
                              std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(2000));

} // namespace ax
