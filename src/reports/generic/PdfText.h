#pragma once
// Text for the report PDFs: the fonts draw ISO8859-3, so wide text is converted to that code page (a
// character it cannot show becomes "?").
#include <string>
#include <string_view>

namespace ax {

std::string ToPdfText(std::wstring_view text);

} // namespace ax
