/*
 * Runs HTTP requests and downloads on a fresh curl handle each, set up by NewEasy and freed by its
 * deleter. HttpGet collects a reply in memory up to a limit, while DownloadToFile streams into a
 * temporary file and renames it at the end. The C callbacks get their state through sink
 * structures on the caller's stack, which outlive the transfer because curl_easy_perform blocks.
 */
#include "platform/Inet.h"

#include "platform/Curl.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace ax {

namespace {

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// Nothing when the library gives no handle.
Easy NewEasy(const std::string& url, std::chrono::milliseconds connectTimeout) {
    Easy easy(NewCurlEasy());
    if (!easy) return easy;
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // safe on worker threads
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    return easy;
}

struct ReplySink {
    std::string* reply;
    size_t limit;
    bool full = false;
};

size_t KeepReply(char* data, size_t, size_t size, void* user) {
    auto* sink = static_cast<ReplySink*>(user);
    // The reply never grows past the limit, so this cannot wrap. With a limit of 65536 and 60000
    // bytes held, a block of 10000 adds 5536 and stops the transfer. A block that just fills the
    // reply does not set full; the next one does.
    const size_t room = sink->limit - sink->reply->size();
    sink->reply->append(data, std::min(room, size));
    if (size > room) {
        sink->full = true;
        return 0; // ends the transfer: the rest is not wanted
    }
    return size;
}

} // namespace

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options) {
    HttpGetResult result;
    Easy easy = NewEasy(url, options.connectTimeout);
    if (!easy) return result;
    CURL* c = easy.get();
    ReplySink sink{&result.reply, options.replyLimit};
    if (!options.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepReply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpCode);
    // Stopping at the limit reaches curl as a write error, so full tells a wanted stop from a real
    // failure. Otherwise a response code above 0 shows that the server had answered.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.full))
        result.status = HttpGetStatus::Ok;
    else
        result.status = result.httpCode > 0 ? HttpGetStatus::ReadFailed : HttpGetStatus::NotOpened;
    return result;
}

namespace {

struct DownloadSink {
    FILE* file;
    const DownloadProgress* progress;
    bool aborted = false;
};

size_t WriteToFile(char* data, size_t, size_t size, void* user) {
    // A count short of size makes curl end the transfer with a write error.
    return std::fwrite(data, 1, size, static_cast<DownloadSink*>(user)->file);
}

int OnTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* sink = static_cast<DownloadSink*>(user);
    // An empty callback means that nobody follows the progress, and the transfer goes on.
    if (!*sink->progress || (*sink->progress)(static_cast<uint64_t>(now), static_cast<uint64_t>(total)))
        return 0;
    sink->aborted = true;
    return 1;
}

} // namespace

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& target,
                              const DownloadProgress& progress, std::chrono::milliseconds connectTimeout) {
    DownloadResult result;
    // The temporary file lies in the target's folder so that the final rename stays within one
    // file system.
    std::string partial =
        (target.parent_path() / (".download-" + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(partial.data());
    if (fd < 0) {
        result.code = CURLE_WRITE_ERROR;
        result.text = curl_easy_strerror(CURLE_WRITE_ERROR);
        return result;
    }
    FILE* file = fdopen(fd, "wb");
    DownloadSink sink{file, &progress};
    // This stays the result when there is no handle or no stream.
    CURLcode code = CURLE_FAILED_INIT;
    if (Easy easy = NewEasy(url, connectTimeout); easy && file) {
        CURL* c = easy.get();
        // Without this the body of a 404 page would be saved as the file.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
        // curl calls the progress function only when NOPROGRESS is 0.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        code = curl_easy_perform(c);
        if (code == CURLE_HTTP_RETURNED_ERROR) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpCode);
    }
    // fclose writes out what is still buffered, so a full disk may show only here; it must come
    // before the rename. It also closes fd, which needs its own close only when fdopen gave no
    // stream.
    const bool written = file && std::fclose(file) == 0;
    if (!file) ::close(fd);
    if (code == CURLE_OK && !written) code = CURLE_WRITE_ERROR;
    std::error_code error;
    if (code == CURLE_OK) {
        std::filesystem::rename(partial, target, error);
        if (error) code = CURLE_WRITE_ERROR;
    }
    // Also reached when the rename failed, so the temporary file goes in that case too.
    if (code != CURLE_OK) std::filesystem::remove(partial, error);
    result.ok = code == CURLE_OK;
    result.aborted = sink.aborted;
    result.code = static_cast<unsigned>(code);
    result.text = result.ok ? std::string() : curl_easy_strerror(code);
    return result;
}

} // namespace ax
