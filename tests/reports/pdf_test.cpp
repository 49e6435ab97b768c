// The generic report PDF in both variants: pages counted by pdfinfo, texts and their order by pdftotext.
#include "reports/ReportsTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;

namespace {

struct Pdf : ReportsTestEnv {
    // A store of `channels` channels named CH0.. (COFDM, 474 MHz) and `points` test points named T0..; each
    // channel carries the first `measurements` ids, every value reading "<id>.<point>".
    static std::unique_ptr<CQzToolReports> Store(int channels, int points, int measurements = 1) {
        auto report = std::make_unique<CQzToolReports>();
        report->Source = 1;
        report->ChannelCount = channels;
        report->TestPointCount = points;
        for (int p = 0; p < points; ++p)
            report->TestPoints.push_back({L"T" + std::to_wstring(p), L"", L"", L"", L""});
        for (int c = 0; c < channels; ++c) {
            auto& channel = report->Channels[c];
            channel.Name = L"CH" + std::to_wstring(c);
            channel.StandardWord = L"Cofdm";
            channel.TuneFrequency = 474000;
            for (int id = 0; id < measurements; ++id) {
                channel.Present[id] = 1;
                for (int p = 0; p < points; ++p)
                    report->SetValueText(c, id, p, std::to_wstring(id) + L"." + std::to_wstring(p));
            }
        }
        return report;
    }
};

TEST_F(Pdf, PagesFollowTestPointGroupsAndRowsPerPage) {
    struct Case {
        int channels, points, measurements;
        bool all;
        int pages;
    } cases[] = {
        {2, 5, 1, false, 2},   // two groups of test points
        {36, 4, 1, false, 1},  // 36 rows fill one page
        {37, 4, 1, false, 2},  // the 37th channel alone on the next
        {37, 8, 1, false, 4},  // ... in every group
        {36, 4, 1, true, 1},   // one row per measurement
        {3, 4, 17, true, 2},   // 17 + 17 rows, the third channel would cross row 36 and moves whole
        {12, 1, 3, true, 1},   // exactly 36 rows
        {13, 1, 3, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.points << " points, " << c.measurements
                                        << (c.all ? " all" : " shown"));
        auto report = Store(c.channels, c.points, c.measurements);
        const std::wstring path = Out(L"p.pdf");
        ASSERT_EQ(c.all ? report->WriteAllPdf(L"f.dl", path) : report->WritePdf(L"f.dl", path), 0);
        EXPECT_EQ(Pages(path), c.pages);
    }
}

// The headings and the measurement names stay apart in every language the program ships.
TEST_F(Pdf, NoTextRunsIntoAnotherInEitherLanguage) {
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        UseLanguage(language);
        for (bool all : {false, true}) {
            SCOPED_TRACE(testing::Message() << WideToUtf8(language) << (all ? " all" : " shown"));
            auto report = Store(3, 5, 17);
            const std::wstring path = Out(L"apart.pdf");
            ASSERT_EQ(all ? report->WriteAllPdf(L"f.dl", path) : report->WritePdf(L"f.dl", path), 0);
            for (const std::string& overlap : Overlaps(path))
                ADD_FAILURE() << overlap;
        }
    }
}

TEST_F(Pdf, ShownPagesCarryHeaderHeadingsAndRowsInOrder) {
    auto report = Store(2, 5, 3);
    report->ShownMeasurements[0] = P::POWER;
    report->ShownMeasurements[1] = -1; // nothing chosen: empty cells
    report->ReportInfo = {L"Tower 7", L"Calle Mayor 1", L"Señal ¡bien!"};
    report->HeaderText = L"Plan A";
    report->Channels[1].StandardWord = L"UNKNOWN";
    const std::wstring path = Out(L"s.pdf");
    ASSERT_EQ(report->WritePdf(L"f.dl", path), 0);
    const auto pages = PagesOf(PdfText(path));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(InOrder(pages[0], {"## Data Logger Report", "Identification Tower 7", "Address Calle Mayor 1",
                                   "Observations Se", "Data logger file: f.dl", "Plan: Plan A", "Channel",
                                   "MHz", "Type:", "Measurement", "Unit", "T0", "T1", "T2", "T3"}))
        << pages[0];
    // Drawn in ISO8859-3: "ñ" prints as itself, "¡" (not in that code page) as "?", never as another letter.
    EXPECT_NE(pages[0].find("Observations Señal ?bien!"), std::string::npos);
    EXPECT_TRUE(InOrder(LineWith(pages[0], "CH0"), {"CH0", "474.00", "DVB-T/H", "POWER", "2.0", "2.1", "2.2", "2.3"}));
    EXPECT_TRUE(InOrder(LineWith(pages[0], "CH1"), {"CH1", "474.00", "UNKWN"}));
    EXPECT_EQ(LineWith(pages[0], "CH1").find("0."), std::string::npos);
    // The second group: one test point column, the continued title.
    EXPECT_EQ(pages[1].find("## "), std::string::npos);
    EXPECT_TRUE(InOrder(pages[1], {"Data Logger Report (continued)", "T4", "CH0"}));
    EXPECT_TRUE(InOrder(LineWith(pages[1], "CH0"), {"CH0", "POWER", "2.4"}));
    EXPECT_EQ(pages[1].find("T3"), std::string::npos);
}

TEST_F(Pdf, AllMeasurementsLabelEachChannelOnceInItsMiddleRows) {
    auto report = Store(2, 1, 4);
    report->Channels[1].Present = {};
    report->Channels[1].Present[P::LEVEL] = 1;
    const std::wstring path = Out(L"a.pdf");
    ASSERT_EQ(report->WriteAllPdf(L"f.dl", path), 0);
    const std::string page = PdfText(path);
    // Four rows: the name on the second, the frequency (binary file: no unit) on the third.
    EXPECT_TRUE(InOrder(page, {"LEVEL", "VA", "POWER", "CN", "LEVEL"}));
    EXPECT_NE(LineWith(page, "CH0").find(" VA "), std::string::npos) << page;
    EXPECT_NE(LineWith(page, "474.00").find("POWER"), std::string::npos) << page;
    EXPECT_EQ(LineWith(page, "474.00").find("MHz"), std::string::npos);
    // One row: its name on it, no frequency.
    EXPECT_NE(LineWith(page, "CH1").find("LEVEL"), std::string::npos);
    EXPECT_EQ(page.find("474.00", page.find("CH1")), std::string::npos);
}

TEST_F(Pdf, FileDetailsOfBinaryAndXmlStores) {
    auto binary = BinaryReport();
    binary->ShownMeasurements.fill(P::LEVEL);
    ASSERT_EQ(binary->WritePdf(L"run.dl", Out(L"b.pdf")), 0);
    const std::string b = PdfText(Out(L"b.pdf"));
    EXPECT_TRUE(InOrder(b, {"Plan: PLAN1", "Serial number: SN0001", "Date: 14 December 2026 9:5", "Channel",
                            "Roof", "Hall", "C21", "E5", "X9"}))
        << b;

    auto xml = XmlReport();
    ASSERT_EQ(xml->WriteAllPdf(L"report.xml", Out(L"x.pdf")), 0);
    const std::string x = PdfText(Out(L"x.pdf"));
    EXPECT_TRUE(InOrder(x, {"DATE:", "14/12/2026", "14/12/2026", "TIME:", "09:30", "10:15", "GPS LATITUDE:",
                            "40.4168", "40.5", "GPS LONGITUDE:", "-3.7038", "-3.8", "Roof", "2nd point"}))
        << x;
    EXPECT_NE(x.find("474.00 MHz"), std::string::npos); // the all-measurements frequency of an XML store
}

TEST_F(Pdf, NoTestPointsAndUnwritablePaths) {
    // Without test points one page lists the channels, so the file opens.
    auto report = Store(3, 0);
    const std::wstring path = Out(L"n.pdf");
    EXPECT_EQ(report->WriteAllPdf(L"f.dl", path), 0);
    EXPECT_EQ(Pages(path), 1);
    EXPECT_TRUE(InOrder(PdfText(path), {"## Data Logger Report", "CH0", "CH1", "CH2"}));
    EXPECT_NE(Store(1, 1)->WritePdf(L"f.dl", Out(L"missing/p.pdf")), 0);
    EXPECT_FALSE(std::filesystem::exists(ToPath(Out(L"missing"))));
}

} // namespace
