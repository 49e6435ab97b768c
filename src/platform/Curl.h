#pragma once
// libcurl, with the library's one global set-up done before its first handle.
#include <curl/curl.h>

namespace ax {

// A new easy handle; null when the library cannot be set up or gives none.
CURL* NewCurlEasy();

} // namespace ax
