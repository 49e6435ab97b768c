/*
 * Reads equipment answers for the data logger page with no link of its own: StreamStart gets
 * further bytes through the caller's function, DataLoggerFileCount works on a finished reply.
 */
#include "loggerpage/LoggerAnswers.h"

#include "app/FamilyCatalogue.h"
#include "platform/Text.h"
#include "resource/ListingAnswers.h"

#include <algorithm>

namespace ax::loggerpage {

namespace {

constexpr size_t kStreamHeader = 11;

} // namespace

std::string StreamStart(std::string bytes, const std::function<std::string()>& readMore) {
    for (;;) {
        // Repeated after each read, since blanks may fill whole pieces; for these the search gives
        // npos and min clears everything.
        bytes.erase(0, std::min(bytes.size(), bytes.find_first_not_of(" \t\r\n")));
        if (bytes.size() >= kStreamHeader) return bytes;
        std::string more = readMore();
        if (more.empty()) return bytes;
        bytes += more;
    }
}

int DataLoggerFileCount(const std::wstring& reply) {
    for (const std::wstring& word : SplitPieces(resource::Without(reply, L"*INSTALLATION CURRENT "), L' '))
        if (word.find(L"DATALOGGER") != std::wstring::npos) return LeadingInt(resource::Without(word, L"DATALOGGER="));
    return 0;
}

} // namespace ax::loggerpage
