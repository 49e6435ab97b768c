#pragma once
// Small text operations the plan formats share: numbers read by their leading part, printf-style
// formatting into wide text, trimming and replacing.
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace plans {

// The longest leading decimal number of the text (white space before it skipped), 0 when there is none.
double LeadingNumber(std::wstring_view text);
// The leading number held as a 32-bit float, as every plan reader keeps frequencies and bandwidths.
inline float LeadingFloat(std::wstring_view text) {
    return static_cast<float>(LeadingNumber(text));
}
using ax::LeadingInt;

std::wstring Format(const wchar_t* format, ...);
using ax::Trim;
std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to);
std::wstring RemoveChars(std::wstring text, std::wstring_view chars);
bool Contains(std::wstring_view text, std::wstring_view part);

} // namespace plans
