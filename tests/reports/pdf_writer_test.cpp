// The report PDFs' own writing of texts, rules and compressed pages: the same page content as the library's
// calls give, files that qpdf checks clean, and documents of more pages than one page node holds.
#include "reports/ReportsTestEnv.h"

#include "reports/generic/PdfText.h"

using namespace ax;

namespace {

struct PdfWriter : ReportsTestEnv {
    // The bodies of a PDF's streams once qpdf has written them uncompressed, in file order.
    std::vector<std::string> Streams(const std::wstring& pdf) {
        const std::string path = ToPath(pdf).string();
        if (Run("qpdf --qdf --object-streams=disable '" + path + "' '" + path + ".qdf'") != 0) return {};
        const std::string text = ReadFile(pdf + L".qdf");
        std::vector<std::string> streams;
        for (size_t at = 0; (at = text.find("\nstream\n", at)) != std::string::npos;) {
            at += 8;
            const size_t end = text.find("endstream", at);
            streams.push_back(text.substr(at, end - at));
            at = end;
        }
        return streams;
    }
    bool QpdfClean(const std::wstring& pdf) {
        return Run("qpdf --check '" + ToPath(pdf).string() + "' > /dev/null 2>&1") == 0;
    }
};

struct Drawn {
    float x, y;
    std::wstring text;
};
// Whole and fractional positions, ones out of the library's range, texts it escapes, one of ISO8859-3's own
// letters and a text of no width.
const Drawn kTexts[] = {{41, 752, L"Plan: A"},     {333.5f, 737.25f, L"12.5"}, {-20, 3, L"left"},
                       {40000, -40000, L"far"},   {60, 60, L"(a) \\ b"},   {100, 700.125f, L"Señal ĉ"},
                       {153, 662, L"\t"},         {0.000001f, 1, L"tiny"}};
const float kRules[][4] = {{40, 762, 565, 762}, {0.5f, 1.25f, 192, 687}, {-1, 40000, 2, 3}};

TEST_F(PdfWriter, TextsAndRulesAreWhatTheLibraryCallsWrite) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    ASSERT_NE(doc, nullptr);
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "ISO8859-3");
    HPDF_Page ours = HPDF_AddPage(doc), library = HPDF_AddPage(doc);
    for (HPDF_Page page : {ours, library}) {
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, 8);
    }
    for (const Drawn& t : kTexts) {
        SCOPED_TRACE(WideToUtf8(t.text));
        DrawPdfText(ours, t.x, t.y, t.text);
        HPDF_Page_TextOut(library, t.x, t.y, ToPdfText(t.text).c_str());
        const HPDF_Point a = HPDF_Page_GetCurrentTextPos(ours), b = HPDF_Page_GetCurrentTextPos(library);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    // The library's own calls go on from where the helpers left the page.
    for (HPDF_Page page : {ours, library}) {
        HPDF_Page_TextOut(page, 333, 647, "next");
        HPDF_Page_EndText(page);
        HPDF_Page_SetLineWidth(page, 0.5);
    }
    for (const auto& r : kRules) {
        DrawRule(ours, r[0], r[1], r[2], r[3]);
        HPDF_Page_MoveTo(library, r[0], r[1]);
        HPDF_Page_LineTo(library, r[2], r[3]);
        HPDF_Page_Stroke(library);
    }
    HPDF_Page_MoveTo(ours, 1, 2); // and a path the library began
    DrawRule(ours, 3, 4, 5, 6);
    HPDF_Page_MoveTo(library, 1, 2);
    HPDF_Page_MoveTo(library, 3, 4);
    HPDF_Page_LineTo(library, 5, 6);
    HPDF_Page_Stroke(library);
    EXPECT_EQ(HPDF_GetError(doc), HPDF_OK);
    const std::wstring path = Out(L"same.pdf");
    ASSERT_EQ(SaveReportDocument(doc, path), 0);

    const auto streams = Streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], streams[1]);
    EXPECT_NE(streams[0].find("(\\(a\\) \\\\ b) Tj"), std::string::npos) << streams[0];
}

TEST_F(PdfWriter, CompressedPagesReadAsTheirContent) {
    // The same two pages compressed as they are finished and left whole to the library.
    std::vector<std::string> streams[2];
    for (const bool early : {true, false}) {
        HPDF_Outline root = nullptr;
        HPDF_Doc doc = NewReportDocument(&root);
        ASSERT_NE(doc, nullptr);
        HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "ISO8859-3");
        for (int p = 0; p < 2; ++p) {
            HPDF_Page page = AddOutlinedPage(doc, root, 595, 842);
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 8);
            for (int row = 0; row < 80; ++row)
                DrawPdfText(page, 41, 820.0f - 10 * row, L"page " + std::to_wstring(p) + L" row " + std::to_wstring(row));
            HPDF_Page_EndText(page);
            if (early) CompressFinishedPage(page);
        }
        const std::wstring path = Out(early ? L"early.pdf" : L"late.pdf");
        ASSERT_EQ(SaveReportDocument(doc, path), 0);
        EXPECT_TRUE(QpdfClean(path));
        EXPECT_TRUE(InOrder(PdfText(path), {"page 0 row 0", "page 0 row 79", "page 1 row 0", "page 1 row 79"}));
        streams[early] = Streams(path);
    }
    ASSERT_EQ(streams[true].size(), 2u);
    EXPECT_EQ(streams[true], streams[false]);
}

TEST_F(PdfWriter, MorePagesThanOnePageNodeHolds) {
    HPDF_Outline root = nullptr;
    HPDF_Doc doc = NewReportDocument(&root);
    ASSERT_NE(doc, nullptr);
    constexpr int kPages = 32768;
    for (int p = 0; p < kPages; ++p)
        ASSERT_NE(AddOutlinedPage(doc, root, 595, 842), nullptr) << p;
    const std::wstring path = Out(L"many.pdf");
    ASSERT_EQ(SaveReportDocument(doc, path), 0);
    EXPECT_EQ(Pages(path), kPages);
    EXPECT_TRUE(QpdfClean(path));
}

} // namespace
