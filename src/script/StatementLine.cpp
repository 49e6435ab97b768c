/*
 * Splits a raw script line into keyword and argument in a fixed order (comment, first gap,
 * bracket, quotes), each step working on what the earlier ones left.
 */
#include "script/StatementLine.h"

#include "script/ScriptText.h"

namespace qsx {

StatementLine PrepareLine(const std::wstring& rawLine) {
    StatementLine line;
    std::wstring text = Trim(rawLine);
    if (text.empty() || text[0] == L'#') {
        line.ignored = true;
        return line;
    }
    // A "#" ends the line anywhere, quotes included.
    if (size_t hash = text.find(L'#'); hash != std::wstring::npos) text = Trim(text.substr(0, hash));

    size_t gap = text.find_first_of(L" \t");
    if (gap == std::wstring::npos) {
        line.keyword = ToUpperAscii(text);
    } else {
        line.keyword = ToUpperAscii(text.substr(0, gap));
        line.argument = Trim(text.substr(gap + 1));
    }
    // SET(B1,FF): the keyword ends at its "(", which opens the argument.
    if (size_t paren = line.keyword.find(L'('); paren != std::wstring::npos) {
        // Cut from the whole text, because a blank inside the brackets has already split them:
        // "SET(B1, FF)" first gives "SET(B1," and "FF)", and ends as "SET" and "(B1, FF)".
        size_t inText = text.find(L'(');
        line.keyword = Trim(line.keyword.substr(0, paren));
        line.argument = Trim(text.substr(inText));
    }
    auto stripEnds = [&](wchar_t quote) {
        size_t begin = line.argument.find_first_not_of(quote);
        if (begin == std::wstring::npos) {
            line.argument.clear();
            return;
        }
        size_t end = line.argument.find_last_not_of(quote);
        line.argument = line.argument.substr(begin, end - begin + 1);
    };
    // Single quotes go first: '"A"' is reduced to A, while "'A'" keeps its single quotes.
    stripEnds(L'\'');
    stripEnds(L'"');
    return line;
}

} // namespace qsx
