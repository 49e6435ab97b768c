/*
 * Fills the table of libcurl calls: Fill resolves the symbols first and then runs the library's
 * global set-up, so a filled table means an initialised library. CurlLibrary hands out one shared
 * instance.
 */
#include "platform/CurlLibrary.h"

namespace ax {

namespace {

bool Fill(SharedLibrary& library, CurlFunctions& f) {
    CURLcode (*globalInit)(long) = nullptr;
    if (!(library.Resolve("curl_global_init", globalInit) && library.Resolve("curl_easy_init", f.easy_init) &&
          library.Resolve("curl_easy_cleanup", f.easy_cleanup) && library.Resolve("curl_easy_reset", f.easy_reset) &&
          library.Resolve("curl_easy_setopt", f.easy_setopt) && library.Resolve("curl_easy_perform", f.easy_perform) &&
          library.Resolve("curl_easy_getinfo", f.easy_getinfo) &&
          library.Resolve("curl_easy_strerror", f.easy_strerror) &&
          library.Resolve("curl_easy_escape", f.easy_escape) && library.Resolve("curl_free", f.free)))
        return false;
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        // easy_strerror is already resolved at this point, so the error text can come from the
        // library itself.
        library.SetError(f.easy_strerror(code));
        return false;
    }
    return true;
}

} // namespace

LibraryFunctions<CurlFunctions>& CurlLibrary() {
    static LibraryFunctions<CurlFunctions> library(kCurlLibraryFile, Fill);
    return library;
}

} // namespace ax
