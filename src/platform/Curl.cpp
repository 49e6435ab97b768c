#include "platform/Curl.h"

namespace ax {

CURL* NewCurlEasy() {
    // curl_global_init is not safe to run beside other threads' calls: once, before any handle.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready ? curl_easy_init() : nullptr;
}

} // namespace ax
