/*
 * Converts text between wide strings and Windows-1252, UTF-8 and UTF-16LE, and adds case folding,
 * trimming and number parsing that do not depend on the locale. A wide character holds a whole
 * code point, so surrogate pairs exist only on the UTF-16 side. The UTF-8 readers share one strict
 * decoder and differ in what they do when it fails: reject the text, put in a replacement
 * character, or take the bytes for Windows-1252.
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ax {

namespace {

// Bytes 80..9F of Windows-1252; undefined positions keep their own value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr wchar_t kReplacement = 0xFFFD;

// Gives the Windows-1252 byte, or -1 when there is none. Outside 80..9F byte and code point are
// equal; inside, the table is searched, so 0x20AC is found at index 0 and gives 0x80.
int WideToAnsiChar(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == static_cast<char32_t>(c)) return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    // UTF-8 has no form for surrogates or for values above 0x10FFFF, so they are written as the
    // replacement character and the output stays well-formed.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Four, six and six bits: 0x20AC gives E2, 82, AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    // The lead byte sets the length, the first payload bits and the smallest value that needs this
    // length. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed, and the loop below may not read past
    // it.
    if (text.size() - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms fail the minimum: C0 AF decodes to 0x2F, which is below 0x80. This leaves one
    // accepted spelling for each character.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

} // namespace

wchar_t AnsiCharToWide(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return static_cast<wchar_t>(kCp1252High[byte - 0x80]);
    return static_cast<wchar_t>(byte);
}

std::wstring AnsiToWide(std::string_view text) {
    std::wstring out;
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = AnsiCharToWide(static_cast<unsigned char>(text[i]));
    return out;
}

std::string WideToAnsi(std::wstring_view text, bool* lossy) {
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    for (wchar_t c : text) {
        const int b = WideToAnsiChar(c);
        // A character without a byte becomes '?', so the output keeps one byte per character and
        // only `lossy` tells a replaced one from a real question mark.
        if (b < 0) lost = true;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    if (lossy) *lossy = lost;
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

bool Utf8ToWide(std::string_view text, std::wstring& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t len = DecodeUtf8(text, i, c);
        // On failure `out` keeps what was decoded before the bad sequence, so the caller must look
        // at the result first.
        if (len == 0) return false;
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return true;
}

// UTF-8 is chosen only when the whole text is valid and has at least one longer sequence. Pure
// ASCII reads the same either way and counts as Ansi, and so does text with a single malformed
// sequence.
TextEncoding TextFileEncoding(std::string_view bytes) {
    bool beyondAscii = false;
    for (size_t i = 0; i < bytes.size();) {
        char32_t c;
        const size_t len = DecodeUtf8(bytes, i, c);
        if (len == 0) return TextEncoding::Ansi;
        beyondAscii |= len > 1;
        i += len;
    }
    return beyondAscii ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

std::wstring DecodeText(std::string_view bytes, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? Utf8ToWideLossy(bytes) : AnsiToWide(bytes);
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
    // The Ansi branch does not ask for the lossy flag, so characters that do not fit turn into '?'
    // without notice.
    return encoding == TextEncoding::Utf8 ? WideToUtf8(text) : WideToAnsi(text);
}

// `out` needs room for text.size() characters, the worst case of one per byte. No terminator is
// written; the return value is the count.
size_t Utf8ToWideLossy(std::string_view text, wchar_t* out) {
    wchar_t* const start = out;
    size_t i = 0;
    // Runs of ASCII go straight through.
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            *out++ = static_cast<wchar_t>(text[i++]);
            continue;
        }
        char32_t c;
        const size_t len = DecodeUtf8(text, i, c);
        *out++ = len ? static_cast<wchar_t>(c) : kReplacement;
        // Moves on by one byte after a failure, so decoding picks up again at the next valid
        // start: E2 82 41 gives two replacement characters and then 'A'.
        i += len ? len : 1;
    }
    return static_cast<size_t>(out - start);
}

std::wstring Utf8ToWideLossy(std::string_view text) {
    std::wstring out(text.size(), L'\0');
    // Sized for the worst case first, then cut to the count the decoder returns.
    out.resize(Utf8ToWideLossy(text, out.data()));
    return out;
}

size_t Utf16ToWide(std::u16string_view units, wchar_t* out) {
    wchar_t* const start = out;
    for (size_t k = 0; k < units.size(); ++k) {
        const char32_t u = units[k];
        // Joins a high unit with the low unit after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A surrogate without its partner is passed on as it is.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size()) {
            const char32_t low = units[k + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                *out++ = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        *out++ = static_cast<wchar_t>(u);
    }
    return static_cast<size_t>(out - start);
}

std::u16string Utf16LeUnits(std::string_view bytes) {
    // An odd last byte is left out. The units are put together from single bytes, low one first,
    // so the byte order of the machine does not matter.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                         (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    return units;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
    const std::u16string units = Utf16LeUnits(bytes);
    std::wstring out(units.size(), L'\0');
    out.resize(Utf16ToWide(units, out.data()));
    return out;
}

void AppendUtf16Le(std::string& bytes, std::wstring_view text) {
    auto put = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>((u >> 8) & 0xFF);
    };
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF) c = kReplacement;
        // Splits the 20 bits left after the subtraction: 0x1F600 becomes 0xF600, whose upper ten
        // bits give D83D and lower ten DE00. A lone surrogate takes the other branch and is
        // written unchanged, so it survives a round trip through Utf16LeToWide.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
}

std::string WideToUtf16Le(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    AppendUtf16Le(bytes, text);
    return bytes;
}

// Lower-cases ASCII, Latin-1 and Latin Extended-A without the C locale. Other characters come back
// unchanged, so Greek or Cyrillic letters differing in case do not compare equal.
wchar_t FoldCase(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd, except the ranges 0x139..0x148 and 0x179..0x17E,
        // which pair odd/even; 0x130, 0x131, 0x138, 0x149 and 0x17F stand alone.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // Odd is upper case here, so 0x139 becomes 0x13A, while in the remaining ranges even is
        // upper and 0x100 becomes 0x101.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        // The lower case of this letter lies in Latin-1, outside the pairing.
        if (c == 0x178) return 0xFF;
        return (c & 1) ? c : c + 1;
    }
    return c;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool HasExtensionNoCase(std::wstring_view name, std::wstring_view extension) {
    // The name must be longer than the extension, so ".txt" alone does not have the extension
    // ".txt". The caller passes the dot, since none is checked for here.
    return name.size() > extension.size() && EqualsNoCase(name.substr(name.size() - extension.size()), extension);
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded; bytes of 0x80 and above must match exactly.
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

std::wstring Trim(std::wstring_view text) {
    constexpr std::wstring_view kBlanks = L" \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos) return {};
    // The count includes both ends: for "  ab " the positions 2 and 3 give 3 - 2 + 1 = 2.
    return std::wstring(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

// Reads blanks, one optional sign and digits, and stops at the first other character: " -12px"
// gives -12, and text without a leading number gives 0.
int LeadingInt(std::wstring_view text) {
    const size_t first = text.find_first_not_of(L" \t\r\n\v\f");
    size_t i = first == std::wstring_view::npos ? text.size() : first;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    // One more than the largest int, because the smallest int has this magnitude. Capping at every
    // digit keeps the product within long long however long the number is; "-99999999999" ends as
    // the smallest int and the same digits without the sign as the largest.
    constexpr long long kLimit = std::numeric_limits<int>::max() + 1LL;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min(value * 10 + (text[i] - L'0'), kLimit);
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

// Collects the longest leading number into plain characters and lets from_chars convert it, so the
// decimal point is '.' in any locale.
float LeadingDecimal(std::wstring_view text) {
    const auto digit = [&](size_t i) { return i < text.size() && text[i] >= L'0' && text[i] <= L'9'; };
    const size_t first = text.find_first_not_of(L" \t\r\n\v\f");
    size_t i = first == std::wstring_view::npos ? text.size() : first;
    std::string number;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        // A plus is skipped, not copied, because from_chars does not accept one in front of the
        // number.
        if (text[i] == L'-') number += '-';
        ++i;
    }
    size_t digits = 0;
    for (; digit(i); ++i, ++digits)
        number += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == L'.') {
        number += '.';
        for (++i; digit(i); ++i, ++digits)
            number += static_cast<char>(text[i]);
    }
    // Digits on either side of the point are enough, so ".5" and "5." are numbers, but a lone sign
    // or point gives 0.
    if (digits == 0) return 0.0f;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t at = i + 1;
        std::string exponent = "e";
        if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) exponent += static_cast<char>(text[at++]);
        // The exponent counts only with a digit in it: "5em" stays 5, while "1.5e3" becomes 1500.
        if (digit(at)) {
            for (; digit(at); ++at)
                exponent += static_cast<char>(text[at]);
            number += exponent;
        }
    }
    float value = 0.0f;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// Gives 0 to 15 for a digit of either case, so 'b' and 'B' are both 11; -1 marks another character
// and must be tested before the value is used.
int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

} // namespace ax
