/*
 * Adapts the program's wide strings and callback object to the platform's download function, and
 * sorts failures by whether a server answered.
 */
#include "server/Download.h"

#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Servlets.h"

bool CCallback::OnProgress(uint64_t, uint64_t) {
    // Any nonzero value stops the download; the byte counts play no part here.
    return g_nDownloadAbort.load() == 0;
}

ax::DownloadResult URLDownloadToFile(const std::wstring& url, const std::wstring& path, CCallback* callback) {
    ax::DownloadProgress progress;
    if (callback)
        progress = [callback](uint64_t now, uint64_t total) { return callback->OnProgress(now, total); };
    return ax::DownloadToFile(ax::WideToUtf8(url), ax::ToPath(path), progress);
}

int DownloadFailureText(const ax::DownloadResult& result) {
    return result.httpCode != 0 ? kServerFailureText : kServerNotReachedText;
}
