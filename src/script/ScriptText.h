#pragma once
// Text rules of the update scripts: trimming, the C-style number readers the statements rely on, token
// splitting, and the masking of access codes in log lines.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Log.h"
#include "platform/Text.h"

namespace qsx {

bool IsBlank(wchar_t c);
using ax::Trim;
std::wstring ToUpperAscii(std::wstring_view text);
bool Contains(std::wstring_view text, std::wstring_view part);

// A leading signed decimal integer ("%d").
using ax::LeadingInt;
// A leading hexadecimal number ("%x"): white space, an optional sign and "0x" skipped; the low 32 bits;
// nothing when no digit follows. `maxDigits` limits the digits read ("%2x").
std::optional<uint32_t> ReadHex(std::wstring_view text, size_t maxDigits = SIZE_MAX);

// Fields between separators, as strtok gives them: a run of separators counts once, empty fields are dropped;
// at most `maxFields`.
std::vector<std::wstring> SplitFields(std::wstring_view text, std::wstring_view separators,
                                      size_t maxFields = SIZE_MAX);

std::wstring RemoveChars(std::wstring_view text, std::wstring_view chars);

// The next line of a script or of an update folder's ".INI", in the code page, without its line end (LF or
// CR LF, so a folder written on either system reads the same); false at the end.
bool ReadTextLine(std::istream& in, std::wstring& line);

// Service-mode access codes ("*" and four or five digits) shown as "****", wherever they stand in a line.
LogText MaskAccessCodes(LogText text);

} // namespace qsx
