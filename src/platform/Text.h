#pragma once
// Text in the program: wide text is std::wstring (one wchar_t per code point; UTF-16 surrogates that do not
// form a pair are kept as their own 16-bit value so that they survive a round trip). 8-bit text and raw bytes
// are std::string. The "ANSI" code page is Windows-1252 everywhere.
#include <string>
#include <string_view>

namespace ax {

// Windows-1252 byte -> wide character. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map
// to the control characters of the same value, so every byte converts and converts back.
wchar_t AnsiCharToWide(unsigned char byte);
std::wstring AnsiToWide(std::string_view text);

// Wide -> Windows-1252. A character the code page cannot show becomes '?'; *lossy (when given) tells whether
// that happened.
std::string WideToAnsi(std::wstring_view text, bool* lossy = nullptr);

// Wide -> UTF-8. Lone surrogates and values above U+10FFFF become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// UTF-8 -> wide. Returns false on malformed input (bad sequence, overlong form, surrogate, value above
// U+10FFFF); `out` then holds the text up to the fault.
bool Utf8ToWide(std::string_view text, std::wstring& out);
// The same, but malformed sequences become U+FFFD (for text from outside that is shown or logged).
std::wstring Utf8ToWideLossy(std::string_view text);
// The same into a buffer of at least text.size() characters; returns the number written.
size_t Utf8ToWideLossy(std::string_view text, wchar_t* out);

// A user's text file: bytes that are valid UTF-8 and hold a byte above 7F are UTF-8 (the normal text file of
// the system); any other bytes are in the code page, as the program's own files and the instrument's are.
enum class TextEncoding { Ansi, Utf8 };
TextEncoding TextFileEncoding(std::string_view bytes);
// Bytes of a file (or a piece of one cut at an ASCII character) in its encoding -> wide, and back.
std::wstring DecodeText(std::string_view bytes, TextEncoding encoding);
std::string EncodeText(std::wstring_view text, TextEncoding encoding);

// UTF-16LE bytes -> wide. Surrogate pairs join into one character; a lone surrogate stays as it is; an odd
// last byte is ignored. No byte-order mark is added or removed.
std::wstring Utf16LeToWide(std::string_view bytes);
// UTF-16LE bytes -> 16-bit units (the odd last byte is ignored).
std::u16string Utf16LeUnits(std::string_view bytes);
// 16-bit units -> wide, joining pairs as above, into a buffer of at least units.size() characters; returns
// the number written.
size_t Utf16ToWide(std::u16string_view units, wchar_t* out);
// Wide -> UTF-16LE bytes (characters above U+FFFF become surrogate pairs; values above U+10FFFF become
// U+FFFD).
std::string WideToUtf16Le(std::wstring_view text);
void AppendUtf16Le(std::string& bytes, std::wstring_view text);

// Case folding for comparisons "without regard to case": ASCII, Latin-1 and Latin Extended-A letters.
wchar_t FoldCase(wchar_t c);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// Whether a file name ends in the extension (".dl") after some other character, without regard to case.
bool HasExtensionNoCase(std::wstring_view name, std::wstring_view extension);
// ASCII-only case-insensitive comparison of 8-bit text.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// Without the leading and trailing ASCII blanks (space, tab, CR, LF, VT, FF).
std::wstring Trim(std::wstring_view text);

// The whole number a text starts with, read as atoi does: leading blanks, a sign, then decimal digits up to
// the first other character; 0 without digits; a value beyond the int range saturates.
int LeadingInt(std::wstring_view text);

// The decimal number a text starts with, in single precision: leading blanks, a sign, digits with at most one
// decimal point, an exponent, up to the first other character; 0 when no digit starts it. Words such as
// "INF" or "nan" and hexadecimal forms are no numbers here.
float LeadingDecimal(std::wstring_view text);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(wchar_t c);

} // namespace ax
