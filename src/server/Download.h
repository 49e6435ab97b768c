#pragma once
// Downloads of firmware archives and of the program's installer, with progress and the user's stop.
#include <cstdint>
#include <string>

#include "platform/Inet.h"

// Progress of one download. The firmware downloads stop at the next progress report once g_nDownloadAbort is
// set; a caller that shows progress derives and overrides OnProgress (calling the base for the stop).
class CCallback {
public:
    virtual ~CCallback() = default;
    // False stops the download.
    virtual bool OnProgress(uint64_t progress, uint64_t progressMax);
};

// Downloads url into path; a failed or stopped download leaves no file at path. With a callback the download
// reports its progress to it and stops when it answers false.
ax::DownloadResult URLDownloadToFile(const std::wstring& url, const std::wstring& path, CCallback* callback);

// The language text of the box for a failed download: the server's own failure when it answered an error
// status (a file it lists but does not have included), else that it could not be reached.
int DownloadFailureText(const ax::DownloadResult& result);
