#pragma once
// libcurl, loaded at its first use instead of linked (platform/SharedLibrary.h): the program's start does not
// load it and the two dozen libraries it brings. Its header gives the types and constants; the calls go through
// the table below.
#include "platform/SharedLibrary.h"

#include <curl/curl.h>

namespace ax {

inline constexpr char kCurlLibraryFile[] = "libcurl.so.4";

// The functions the program calls, by their names less the "curl_" prefix.
struct CurlFunctions {
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    char* (*easy_escape)(CURL*, const char*, int);
    void (*free)(void*);
};

// The library's table, the library initialised: CurlLibrary().Get() is nullptr when it cannot be loaded, and
// .Error() tells why.
LibraryFunctions<CurlFunctions>& CurlLibrary();

} // namespace ax
