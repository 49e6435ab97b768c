/*
 * Converts text to and from wire bytes, cleans answers, computes the frame check byte and
 * recognizes the commands whose text a log line must leave blank.
 */
#include "link/LinkText.h"

#include <cwctype>

#include "platform/Text.h"

namespace eqlink {

std::string ToWire(const std::wstring& text) {
    return ax::WideToAnsi(text);
}

std::wstring FromWire(std::string_view bytes) {
    return ax::AnsiToWide(bytes);
}

std::string CommandLine(const std::wstring& command) {
    return ToWire(command) + kCr;
}

std::wstring CleanAnswer(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string kept;
    for (char c : bytes)
        if (c != kCr && c != kXon) kept += c;
    return FromWire(kept);
}

std::wstring DropEcho(const std::wstring& cleaned, int commandType) {
    size_t echo = commandType == 0 ? 3 : 4;
    return cleaned.size() > echo ? cleaned.substr(echo) : std::wstring();
}

int BlockChecksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(data[i])));
    // The XOR flips only the low eight bits, so higher bits of the sum survive: for "abc" the sum
    // 0x126 becomes 0x1DA, and callers must cut it to a byte before comparing.
    return static_cast<int>((sum ^ 0xFFu) + 1u);
}

bool IsAccessCode(const std::wstring& command) {
    std::wstring c = Trim(command);
    if (c.size() < 5 || c[0] != L'*') return false;
    size_t digits = 1;
    while (digits < c.size() && std::iswdigit(c[digits]))
        ++digits;
    // The scan began at 1, past the star, so one comes off: "*1234&" gives 4 and needs its
    // ampersand.
    digits -= 1;
    bool amp = c.size() == digits + 2 && c.back() == L'&';
    if (c.size() != digits + 1 && !amp) return false;
    return (digits == 4 && amp) || digits == 5;
}

std::wstring Shown(const std::wstring& command) {
    return IsAccessCode(command) ? std::wstring() : command;
}

} // namespace eqlink
