/*
 * Text helpers for the plan formats: reading a number from the start of a text, formatting,
 * replacing, removing and searching. They keep no state; the editing functions take their text by
 * value and return the changed copy.
 */
#include "plans/PlanText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>

namespace plans {

namespace {
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
} // namespace

double LeadingNumber(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) number += static_cast<char>(text[i++]);
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        number += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == L'.') {
        number += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits)
            number += static_cast<char>(text[i]);
    }
    // A sign or point without a digit is no number. "12.5MHz" stops at the M and gives 12.5.
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) exponent += static_cast<char>(text[j++]);
        size_t expDigits = 0;
        for (; j < text.size() && IsDigit(text[j]) && expDigits < 6; ++j, ++expDigits)
            exponent += static_cast<char>(text[j]);
        // The exponent joins only when it has digits, so "5e" and "5e+x" both read as 5.
        if (expDigits > 0) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    // vswprintf returns a negative number when the text and its terminator do not fit in the 512
    // characters, so an overlong result becomes empty text, not a cut one.
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to) {
    if (from.empty()) return text;
    // The search continues behind the inserted text, so replacing "a" with "aa" ends.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::wstring RemoveChars(std::wstring text, std::wstring_view chars) {
    std::erase_if(text, [&](wchar_t c) { return chars.find(c) != std::wstring_view::npos; });
    return text;
}

bool Contains(std::wstring_view text, std::wstring_view part) {
    return text.find(part) != std::wstring_view::npos;
}

} // namespace plans
