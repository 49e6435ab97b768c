// Feeds arbitrary bytes as the equipment's answers to the data logger page: the classic listing answers, the
// start of a classic file answer (read whole and in pieces: both reads must announce the same length) and the
// Morven count of data logger files. The answers fuzzer covers the Morven names and sizes the page shares with
// the resource window.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkText.h"
#include "loggerpage/LoggerAnswers.h"
#include "resource/ListingAnswers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr size_t kStreamHeader = 11;

using ax::fuzz::Check;

// What the page's query hands back: the reply up to its first NUL.
void CheckClassicListing(std::string_view bytes) {
    const std::wstring reply = eqlink::FromWire(bytes.substr(0, bytes.find('\0')));
    // Two digits at most; a sign may make it negative, which lists nothing.
    Check(ax::resource::ListedCount(reply) <= 0xFF);
    const std::wstring name = ax::resource::ReadListedFile(reply).name;
    Check(name.size() <= 16 && name.find_first_of(L"\r\x11") == std::wstring::npos && name == eqlink::Trim(name));
}

// The length the page takes from the start of a file answer, or 0 when it refuses it.
uint32_t Announced(const std::string& start) {
    return start.size() < kStreamHeader ? 0 : eqlink::FileAnswerLength(start.substr(0, kStreamHeader));
}

void CheckStreamStart(std::string_view bytes, size_t piece) {
    const std::string whole = ax::loggerpage::StreamStart(std::string(bytes), [] { return std::string(); });
    std::string_view rest = bytes;
    const auto next = [&rest, piece] {
        const std::string_view taken = rest.substr(0, piece);
        rest.remove_prefix(taken.size());
        return std::string(taken);
    };
    const std::string pieces = ax::loggerpage::StreamStart(next(), next);
    // The pieces stop once the header is in: what they hold is the start of what the whole read holds.
    Check(whole.starts_with(pieces));
    Check((whole.size() >= kStreamHeader) == (pieces.size() >= kStreamHeader));
    const uint32_t length = Announced(whole);
    Check(length == Announced(pieces));
    Check(length == 0 || (length >= 4 && length <= eqlink::kMaxFileLength));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_bLogOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the size of the pieces.
    const size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckClassicListing(bytes);
    CheckStreamStart(bytes, piece);
    // The Morven query hands back the reply without CR and XON, trimmed.
    ax::loggerpage::DataLoggerFileCount(eqlink::Trim(eqlink::CleanAnswer(bytes)));
    return 0;
}
