/*
 * Gathers the libharu calls that the report PDFs share. A document is made by NewReportDocument,
 * gets its pages from AddOutlinedPage under the returned root, and ends in SaveReportDocument,
 * which also frees it. Text goes through ToPdfText, whose reverse table is built on first use and
 * then kept.
 */
#include "reports/generic/PdfText.h"

#include "platform/Paths.h"

#include <iconv.h>
#include <unordered_map>

namespace ax {

namespace {

// Wide character -> ISO8859-3 byte, built once from the system's converter.
const std::unordered_map<wchar_t, char>& Latin3Bytes() {
    static const std::unordered_map<wchar_t, char> table = [] {
        std::unordered_map<wchar_t, char> bytes;
        iconv_t convert = iconv_open("WCHAR_T", "ISO-8859-3");
        // The loop starts at A0 because ToPdfText deals with lower characters itself. A byte that
        // the code page leaves undefined fails to convert and gets no entry; without a converter
        // the table stays empty.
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
        // Characters below 80 hex pass unchanged and those from 80 to 9F become "?". From A0 on
        // the table decides: U+0126 becomes byte A1.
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

void DrawPdfText(HPDF_Page page, float x, float y, const std::wstring& text) {
    if (text.empty()) return;
    HPDF_Page_TextOut(page, x, y, ToPdfText(text).c_str());
}

void DrawRule(HPDF_Page page, float x1, float y1, float x2, float y2) {
    HPDF_Page_MoveTo(page, x1, y1);
    HPDF_Page_LineTo(page, x2, y2);
    HPDF_Page_Stroke(page);
}

HPDF_Doc NewReportDocument(HPDF_Outline* root) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc) return nullptr;
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    // One page node holds at most 32,767 pages; a tree of smaller nodes lets the largest logger file's
    // all-measurement report have its tens of thousands.
    constexpr HPDF_UINT kPagesPerNode = 1000;
    // Has to come before the first page, since the library refuses the setting once a page exists.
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
    // Points at the top left corner at full size, so the page height must be set before this line.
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
    // Undoes the outline mode set at creation, so a viewer opens the file without the outline
    // panel.
    HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_NONE);
    const int result = int(HPDF_SaveToFile(doc, ToPath(path).c_str()));
    // The document is freed even when the save failed, so the handle must not be used afterwards.
    HPDF_Free(doc);
    return result;
}

} // namespace ax
