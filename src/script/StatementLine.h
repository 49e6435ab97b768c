#pragma once
// One line of an update script made ready for its statement: comments cut off, keyword and argument apart.
#include <string>

namespace qsx {

struct StatementLine {
    bool ignored = false; // empty or a comment
    std::wstring keyword; // upper-cased
    std::wstring argument;
};

StatementLine PrepareLine(const std::wstring& rawLine);

} // namespace qsx
