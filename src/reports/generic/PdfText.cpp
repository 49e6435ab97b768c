#include "reports/generic/PdfText.h"

#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <hpdf_pages.h>
#include <hpdf_utils.h>
#include <iconv.h>
#include <unordered_map>
#include <zlib.h>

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

// A number as the library writes it: whole numbers directly, any other through its own formatting.
char* WriteNumber(char* out, HPDF_REAL value) {
    if (value == std::trunc(value) && std::fabs(value) <= HPDF_LIMIT_MAX_REAL)
        return std::to_chars(out, out + 8, int(value)).ptr;
    return HPDF_FToA(out, value, out + HPDF_REAL_LEN);
}

char* WritePair(char* out, HPDF_REAL x, HPDF_REAL y, const char* op) {
    out = WriteNumber(out, x);
    *out++ = ' ';
    out = WriteNumber(out, y);
    const size_t length = std::strlen(op);
    return std::copy_n(op, length, out);
}

bool Untransformed(const HPDF_TransMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
}

// The filter entry of a content stream that already holds compressed bytes, in the library's own form.
HPDF_STATUS WriteFlateFilter(HPDF_Dict, HPDF_Stream out) {
    return HPDF_Stream_WriteStr(out, "/Filter [ /FlateDecode ]\012");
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

// The library's text and line calls clear a 512-byte buffer and format each number in general form every
// time, which was most of a large report's cost. In the usual state (inside a text block, a font set, no text
// matrix; outside any path for a rule) the two helpers below write the very bytes those calls would and keep
// the page's state as they would; in any other state they leave it to the library and its error reporting.
void DrawPdfText(HPDF_Page page, float x, float y, const std::wstring& text) {
    if (text.empty()) return;
    const std::string bytes = ToPdfText(text);
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    if (attr->gmode != HPDF_GMODE_TEXT_OBJECT || !attr->gstate->font || !Untransformed(attr->text_matrix)) {
        HPDF_Page_TextOut(page, x, y, bytes.c_str());
        return;
    }
    // "Td" moves relative to the start of the current line.
    HPDF_TransMatrix& m = attr->text_matrix;
    const HPDF_REAL dx = x - m.x, dy = y - m.y;
    char move[40];
    HPDF_Stream_Write(attr->stream, reinterpret_cast<HPDF_BYTE*>(move), WritePair(move, dx, dy, " Td\012") - move);
    m.x += dx;
    m.y += dy;
    attr->text_pos = {m.x, m.y};
    // Like the library, a text the font gives no width is not shown; the text ends at its first NUL.
    const HPDF_REAL width = HPDF_Page_TextWidth(page, bytes.c_str());
    if (!width) return;
    const size_t length = std::min<size_t>(std::strlen(bytes.c_str()), HPDF_LIMIT_MAX_STRING_LEN);
    HPDF_Stream_WriteEscapeText2(attr->stream, bytes.c_str(), HPDF_UINT(length));
    HPDF_Stream_WriteStr(attr->stream, " Tj\012");
    attr->text_pos.x += width;
}

void DrawRule(HPDF_Page page, float x1, float y1, float x2, float y2) {
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    if (attr->gmode != HPDF_GMODE_PAGE_DESCRIPTION) {
        HPDF_Page_MoveTo(page, x1, y1);
        HPDF_Page_LineTo(page, x2, y2);
        HPDF_Page_Stroke(page);
        return;
    }
    char rule[80];
    char* end = WritePair(rule, x1, y1, " m\012");
    end = WritePair(end, x2, y2, " l\012S\012");
    HPDF_Stream_Write(attr->stream, reinterpret_cast<HPDF_BYTE*>(rule), end - rule);
    attr->str_pos = {x1, y1};
    attr->cur_pos = {0, 0};
}

void CompressFinishedPage(HPDF_Page page) {
    auto* attr = static_cast<HPDF_PageAttr>(page->attr);
    HPDF_Dict contents = attr->contents;
    HPDF_Stream stream = contents->stream;
    if (contents->filter != HPDF_STREAM_FILTER_FLATE_DECODE || contents->write_fn ||
        stream->type != HPDF_STREAM_MEMORY || HPDF_Stream_Size(stream) == 0)
        return;
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return;
    std::string packed(deflateBound(&z, HPDF_Stream_Size(stream)), '\0');
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    const HPDF_UINT chunks = HPDF_MemStream_GetBufCount(stream);
    int result = Z_OK;
    for (HPDF_UINT i = 0; i < chunks && result == Z_OK; ++i) {
        HPDF_UINT length = 0;
        z.next_in = HPDF_MemStream_GetBufPtr(stream, i, &length);
        z.avail_in = length;
        result = deflate(&z, i + 1 == chunks ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return;
    HPDF_MemStream_FreeData(stream);
    HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(packed.data()), HPDF_UINT(packed.size()));
    contents->filter = HPDF_STREAM_FILTER_NONE;
    contents->write_fn = WriteFlateFilter;
}

HPDF_Doc NewReportDocument(HPDF_Outline* root) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return nullptr;
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    // One page node holds at most 32,767 pages; a tree of smaller nodes lets the largest logger file's
    // all-measurement report have its tens of thousands.
    constexpr HPDF_UINT kPagesPerNode = 1000;
    HPDF_SetPagesConfiguration(doc, kPagesPerNode);
    HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE);
    *root = HPDF_CreateOutline(doc, nullptr, "Encoding list", nullptr);
    HPDF_Outline_SetOpened(*root, HPDF_TRUE);
    return doc;
}

HPDF_Page AddOutlinedPage(HPDF_Doc doc, HPDF_Outline root, float width, float height) {
    HPDF_Page page = HPDF_AddPage(doc);
    if (!page) return nullptr;
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    HPDF_Outline entry = HPDF_CreateOutline(doc, root, "ISO8859-3", nullptr);
    HPDF_Destination destination = HPDF_Page_CreateDestination(page);
    HPDF_Destination_SetXYZ(destination, 0, HPDF_Page_GetHeight(page), 1);
    HPDF_Outline_SetDestination(entry, destination);
    return page;
}

void EmptyTextBlock(HPDF_Page page, float x, float y) {
    HPDF_Page_BeginText(page);
    HPDF_Page_MoveTextPos(page, x, y);
    HPDF_Page_EndText(page);
}

int SaveReportDocument(HPDF_Doc doc, const std::wstring& path) {
    HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_NONE);
    const int result = int(HPDF_SaveToFile(doc, ToPath(path).c_str()));
    HPDF_Free(doc);
    return result;
}

} // namespace ax
