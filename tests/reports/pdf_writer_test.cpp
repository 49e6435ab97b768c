// The report PDFs' documents: more pages than one page node holds.
#include "reports/ReportsTestEnv.h"

#include "reports/generic/PdfText.h"

using namespace ax;

namespace {

struct PdfWriter : ReportsTestEnv {
    bool QpdfClean(const std::wstring& pdf) {
        return Run("qpdf --check '" + ToPath(pdf).string() + "' > /dev/null 2>&1") == 0;
    }
};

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
