#include "reports/generic/PdfText.h"

#include <array>
#include <iconv.h>
#include <unordered_map>

namespace ax {

namespace {

// Wide character -> ISO8859-3 byte, built once from the system's converter.
const std::unordered_map<wchar_t, char>& Latin3Bytes() {
    static const std::unordered_map<wchar_t, char> table = [] {
        std::unordered_map<wchar_t, char> bytes;
        iconv_t convert = iconv_open("WCHAR_T", "ISO-8859-3");
        for (int b = 0xA0; b <= 0xFF && convert != iconv_t(-1); ++b) {
            char in = char(b);
            wchar_t out = 0;
            char* from = &in;
            char* to = reinterpret_cast<char*>(&out);
            size_t inLeft = 1, outLeft = sizeof out;
            if (iconv(convert, &from, &inLeft, &to, &outLeft) != size_t(-1)) bytes[out] = char(b);
        }
        if (convert != iconv_t(-1)) iconv_close(convert);
        return bytes;
    }();
    return table;
}

} // namespace

std::string ToPdfText(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c < 0xA0) {
            out += c < 0x80 ? char(c) : '?';
            continue;
        }
        const auto& table = Latin3Bytes();
        auto found = table.find(c);
        out += found == table.end() ? '?' : found->second;
    }
    return out;
}

} // namespace ax
