// The report PDFs' shared writing: texts in the fonts' code page, files that qpdf checks clean, and documents
// of more pages than one page node holds.
#include "reports/ReportsTestEnv.h"

#include "reports/generic/PdfText.h"

using namespace ax;

namespace {

struct PdfWriter : ReportsTestEnv {
    bool QpdfClean(const std::wstring& pdf) {
        return Run("qpdf --check '" + ToPath(pdf).string() + "' > /dev/null 2>&1") == 0;
    }
};

TEST_F(PdfWriter, TextsReadBackInTheFontsCodePage) {
    HPDF_Outline root = nullptr;
    HPDF_Doc doc = NewReportDocument(&root);
    ASSERT_NE(doc, nullptr);
    HPDF_Page page = AddOutlinedPage(doc, root, 595, 842);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, HPDF_GetFont(doc, "Helvetica", "ISO8859-3"), 8);
    // Texts the library escapes, one of ISO8859-3's own letters, one it cannot show, and an empty one.
    DrawPdfText(page, 41, 752, L"(a) \\ b");
    DrawPdfText(page, 41, 737, L"Se\u00f1al \u0109");
    DrawPdfText(page, 41, 722, L"n\u00ba \u20ac");
    DrawPdfText(page, 41, 707, L"");
    HPDF_Page_EndText(page);
    HPDF_Page_SetLineWidth(page, 0.5);
    DrawRule(page, 40, 762, 565, 762);
    EXPECT_EQ(HPDF_GetError(doc), HPDF_OK);
    const std::wstring path = Out(L"texts.pdf");
    ASSERT_EQ(SaveReportDocument(doc, path), 0);
    EXPECT_TRUE(QpdfClean(path));
    EXPECT_TRUE(InOrder(PdfText(path), {"(a) \\ b", "Se\u00f1al \u0109", "n? ?"})) << PdfText(path);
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
