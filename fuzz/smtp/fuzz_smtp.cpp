// Feeds arbitrary bytes as what an SMTP server sends: the replies cut from them all at once and as they
// arrive in pieces must be the same, and every reply ends with a line that is not a continuation line.
#include "FuzzCheck.h"
#include "tools/SmtpClient.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ax::fuzz::Check;

std::vector<std::string> Replies(std::string_view bytes, size_t piece) {
    std::vector<std::string> replies;
    std::string pending;
    while (!bytes.empty()) {
        const size_t take = std::min(piece, bytes.size());
        pending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        while (const size_t length = CSMTPConnection::CompleteReplyLength(pending)) {
            Check(length >= 2 && length <= pending.size() && pending.compare(length - 2, 2, "\r\n") == 0);
            const size_t lastLine = pending.rfind("\r\n", length - 3);
            const size_t start = lastLine == std::string::npos || length < 3 ? 0 : lastLine + 2;
            Check(length - 2 - start < 4 || pending[start + 3] != '-');
            replies.push_back(pending.substr(0, length));
            pending.erase(0, length);
        }
    }
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Check(Replies(bytes, bytes.size()) == Replies(bytes, piece));
    return 0;
}
