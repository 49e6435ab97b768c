/*
 * Stateless helpers that read, split and clean script text. The blank, upper-case and digit tests
 * compare characters directly, so the locale has no say in them.
 */
#include "script/ScriptText.h"

#include <climits>

namespace qsx {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring ToUpperAscii(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return out;
}

bool Contains(std::wstring_view text, std::wstring_view part) {
    return text.find(part) != std::wstring_view::npos;
}

// "-1" gives 0xFFFFFFFF, "0x1F" gives 31, and "1F" with maxDigits 1 gives 1. Beyond eight digits
// the high ones are pushed out: "123456789" gives 0x23456789.
std::optional<uint32_t> ReadHex(std::wstring_view text, size_t maxDigits) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // The prefix is skipped only when a hex digit follows it, so "0xZ" reads as the digit 0 and
    // not as "no number".
    if (i + 2 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X') &&
        ax::HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && digits < maxDigits && ax::HexDigitValue(text[i]) >= 0; ++i, ++digits)
        value = value * 16 + static_cast<uint32_t>(ax::HexDigitValue(text[i]));
    if (digits == 0) return std::nullopt;
    return negative ? 0u - value : value;
}

std::vector<std::wstring> SplitFields(std::wstring_view text, std::wstring_view separators,
                                      size_t maxFields) {
    std::vector<std::wstring> fields;
    size_t i = 0;
    // What lies beyond the limit is dropped: "1.2.3.4.5" split at "." with a limit of 4 gives 1,
    // 2, 3 and 4.
    while (fields.size() < maxFields) {
        i = text.find_first_not_of(separators, i);
        if (i == std::wstring_view::npos) break;
        size_t end = text.find_first_of(separators, i);
        if (end == std::wstring_view::npos) end = text.size();
        fields.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return fields;
}

bool ReadTextLine(std::istream& in, std::wstring& line) {
    std::string bytes;
    // getline still succeeds for a last line that has no line end.
    if (!std::getline(in, bytes)) return false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = ax::AnsiToWide(bytes);
    return true;
}

std::wstring RemoveChars(std::wstring_view text, std::wstring_view chars) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (chars.find(c) == std::wstring_view::npos) out += c;
    return out;
}

LogText MaskAccessCodes(LogText text) {
    const std::wstring& raw = text.Raw();
    for (size_t star = raw.find(L'*'); star != std::wstring::npos; star = raw.find(L'*', star + 1)) {
        size_t end = star + 1;
        while (end < raw.size() && raw[end] >= L'0' && raw[end] <= L'9')
            ++end;
        // The whole run of digits is measured first: "*1234" and "*12345" are masked, "*123" and
        // "*123456" stay as they are.
        const size_t digits = end - star - 1;
        if (digits == 4 || digits == 5) text.Replace(star, end - star, L"****");
    }
    return text;
}

} // namespace qsx
