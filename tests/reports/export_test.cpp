// The text exports and the XML document of the generic report, against goldens written from the layouts.
#include "reports/ReportsTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;

namespace {

// Builds a filled store for the export tests; a test that needs a state no file gives makes its
// own CGenericReports instead.
struct Exports : ReportsTestEnv {
    // Shown measurements: C21 LEVEL, E5 LEVEL, X9 nothing chosen (binary); C21 MER, S1 MER, C45 nothing (XML).
    std::unique_ptr<CQzToolReports> Report(bool xml) {
        auto report = xml ? XmlReport() : BinaryReport();
        report->ShownMeasurements[0] = xml ? P::MER : P::LEVEL;
        report->ShownMeasurements[1] = xml ? P::MER : P::LEVEL;
        // The id is looked up from an empty name rather than written as a number, so it follows
        // what the parser gives for nothing chosen.
        report->ShownMeasurements[2] = P::GetMeasurementId(L"");
        return report;
    }
};

// The two exports differ in what they list: ExportReportCsv writes the measurement chosen in
// ShownMeasurements for each channel, ExportReportText all that a channel has.
TEST_F(Exports, MatchGoldensForBinaryAndXmlFiles) {
    struct Case {
        bool xml;
        bool all;
        const char* golden;
    } cases[] = {{false, false, "binary_shown.csv"},
                 {false, true, "binary_all.csv"},
                 {true, false, "report_xml_shown.csv"},
                 {true, true, "report_xml_all.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        auto report = Report(c.xml);
        const std::wstring name = c.xml ? L"report.xml" : L"run.dl", path = Out(L"out.csv");
        // An assertion, not an expectation: after a failed export there may be no file to compare,
        // or the one the previous case left under the same name.
        ASSERT_EQ(c.all ? report->ExportReportText(name, path) : report->ExportReportCsv(name, path), 0);
        const std::string written = ReadFile(path);
        EXPECT_EQ(WithoutStamp(written), FixtureText(c.golden));
        // WithoutStamp puts a fixed word in place of the stamp, so equal strings here would mean
        // that the export wrote no stamp at all.
        EXPECT_NE(WithoutStamp(written), written); // the stamp was there
    }
}

TEST_F(Exports, XmlMatchesGoldensAndXmllintAcceptsIt) {
    struct Case {
        bool xml;
        const char* golden;
    } cases[] = {{false, "binary.xml"}, {true, "report_xml.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        auto report = Report(c.xml);
        // The ampersand has to come out escaped for the document to stay well formed, and the
        // empty last entry covers a field left blank.
        if (c.xml) report->ReportInfo = {L"Head end & co", L"Main St 1", L""};
        const std::wstring path = Out(L"out.xml");
        ASSERT_EQ(report->WriteXml(c.xml ? L"report.xml" : L"run.dl", path), 0);
        EXPECT_EQ(Utf16File(path), FixtureText(c.golden));
        // The golden alone would accept a malformed document if it held the same mistake; xmllint
        // judges the file by itself.
        EXPECT_EQ(Run("xmllint --noout '" + ToPath(path).string() + "'"), 0);
    }
}

TEST_F(Exports, UnwritablePathsAreFailures) {
    auto report = Report(false);
    const std::wstring missing = Out(L"no/such/folder/out");
    EXPECT_EQ(report->ExportReportCsv(L"run.dl", missing + L".csv"), 1);
    EXPECT_EQ(report->ExportReportText(L"run.dl", missing + L".csv"), 1);
    // WriteXml has its own failure code, 15, where the two text exports return 1.
    EXPECT_EQ(report->WriteXml(L"run.dl", missing + L".xml"), 15);
    // A failed export must not leave the missing folders behind it either.
    EXPECT_FALSE(std::filesystem::exists(ToPath(missing).parent_path()));
}

// The row of 50 "#" carries one comma for each heading below it: four with the MHz column, three
// in the text export, which has none. The last line ends without a line break.
TEST_F(Exports, EmptyStoreWritesTitlesHeadingsAndLastLine) {
    CGenericReports empty;
    ASSERT_EQ(empty.ExportReportCsv(L"f.dl", Out(L"a.csv")), 0);
    EXPECT_EQ(WithoutStamp(ReadFile(Out(L"a.csv"))),
              "## Data Logger Report STAMP\nData logger file: f.dl\n\n" + std::string(50, '#') +
                  ",,,,\nType,Channel,MHz,Measurement,\nEnd of report");
    ASSERT_EQ(empty.ExportReportText(L"f.dl", Out(L"b.csv")), 0);
    EXPECT_EQ(WithoutStamp(ReadFile(Out(L"b.csv"))), "## Data Logger Report STAMP\nData logger file: f.dl\n\n" +
                                                         std::string(50, '#') +
                                                         ",,,\nType,Channel,Measurement,\nEnd of report");
}

// kHz counts only together with the non-dB flag: {0, 1, 1} gives "( dB )" and {1, 1, 1} gives "(
// kHz & dB )". The non-dB flag alone leaves the brackets empty.
TEST_F(Exports, UnitsCellFollowsTheFlags) {
    struct Case {
        int nonDb, db, khz;
        const char* cell;
    } cases[] = {{0, 0, 0, "(  )"}, {0, 1, 1, "( dB )"}, {1, 1, 1, "( kHz & dB )"}, {1, 0, 0, "(  )"}};
    for (const auto& c : cases) {
        CGenericReports report;
        // The count is kept apart from the vector, so both must be set to describe the one test
        // point whose units cell is checked.
        report.TestPointCount = 1;
        report.TestPoints.push_back({L"P", L"", L"", L"", L""});
        report.NonDbUnitSeen = c.nonDb, report.DbSeen = c.db, report.KhzSeen = c.khz;
        ASSERT_EQ(report.ExportReportCsv(L"f", Out(L"u.csv")), 0);
        EXPECT_NE(ReadFile(Out(L"u.csv")).find(std::string(50, '#') + ",,,," + c.cell + ",\n"), std::string::npos)
            << c.cell;
    }
}

// A channel whose list offered nothing to choose, or any id outside 0..16, gives an empty measurement and
// empty values; an id is never folded into range (256 would read as LEVEL).
TEST_F(Exports, ShownIdsOutsideTheMeasurementsGiveEmptyCells) {
    // -1 and 17 lie just outside the range; 256 and 1 << 20 have a zero low byte, so cutting the
    // id to a byte would turn them into a valid one.
    for (int id : {-1, 17, 255, 256, 1 << 20}) {
        auto report = Report(false);
        report->ShownMeasurements[0] = id;
        ASSERT_EQ(report->ExportReportCsv(L"run.dl", Out(L"e.csv")), 0);
        // The row itself stays. Its four last commas close the frequency, the empty measurement
        // and the empty values of two test points.
        EXPECT_NE(ReadFile(Out(L"e.csv")).find("\nDVB-T/H,C21,474.00 MHz,,,,\n"), std::string::npos) << id;
    }
}

TEST_F(Exports, AttenuationTestFrequencies) {
    CGenericReports report;
    report.AttenuationTest = 1;
    report.ChannelCount = 1;
    report.Channels[0].Name = L"P1";
    report.Channels[0].TuneFrequency = 1310;
    // The text export writes a channel's name on its first row and its frequency on the second, so
    // two measurements must be present for the frequency to appear.
    report.Channels[0].Present[P::LEVEL] = report.Channels[0].Present[P::REFERENCE] = 1;
    ASSERT_EQ(report.ExportReportCsv(L"f", Out(L"a.csv")), 0);
    EXPECT_NE(ReadFile(Out(L"a.csv")).find("\nP1,1310.00 MHz,LEVEL,"), std::string::npos);
    ASSERT_EQ(report.ExportReportText(L"f", Out(L"a.csv")), 0);
    EXPECT_NE(ReadFile(Out(L"a.csv")).find("\n1310.00 nm,,REFERENCE,"), std::string::npos);
    report.XmlAttenuationTest = 1;
    ASSERT_EQ(report.ExportReportText(L"f", Out(L"a.csv")), 0);
    EXPECT_NE(ReadFile(Out(L"a.csv")).find("\n1.31 nm,,REFERENCE,"), std::string::npos);
}

TEST_F(Exports, StreamBlocksAreLabelledPerEntry) {
    CGenericReports report;
    report.ChannelCount = 1;
    report.Channels[0].Name = L"C";
    report.ChannelParams[0] = L"[A&B]";
    // The parameters stand on a channel's third row, so three measurements are needed, CBER being
    // the last.
    for (int id : {P::LEVEL, P::MER, P::CBER})
        report.Channels[0].Present[id] = 1;
    auto labels = [](const std::string& rows) {
        std::vector<std::string> found;
        // Captures the first cell of each CBER row, which gives one label per block, in the order
        // written.
        static const std::regex third(R"(\n([^\n]*),,CBER,)");
        for (std::sregex_iterator it(rows.begin(), rows.end(), third), end; it != end; ++it)
            found.push_back((*it)[1]);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(labels(report.FormatIsiRows(L"1,2,", 0)), (V{"[ISI 1] [A&B]", "[ISI 2] [A&B]"}));
    EXPECT_EQ(labels(report.FormatProfileRows(L"0:3,3,", 0)), (V{"[PROFILE 0][PLP 3][A&B]", "[PROFILE 3][PLP ][A&B]"}));
    // "&" parts the slices and a comma the PLPs within one: "1:4,5," gives two blocks, "2:6," one.
    // ":7" has no slice number and "8" no colon, so neither gives a block.
    EXPECT_EQ(labels(report.FormatDsliceRows(L"1:4,5,&2:6,&:7,&8", 0)),
              (V{"[DSLICE 1][PLP 4] [A&B]", "[DSLICE 1][PLP 5] [A&B]", "[DSLICE 2][PLP 6] [A&B]"}));
    // Ordinary rows drop the "&" of the parameters.
    report.SetGridText(P::Grid::Isi, 0, 0, L"");
    // With this standard and the empty Isi cell set above, the channel gets ordinary rows instead
    // of one block per stream.
    report.Channels[0].StandardWord = L"DVB-S2";
    ASSERT_EQ(report.ExportReportText(L"f", Out(L"s.csv")), 0);
    EXPECT_NE(ReadFile(Out(L"s.csv")).find("\n[AB],,CBER,"), std::string::npos);
}

TEST_F(Exports, ListSeparatorFollowsTheDecimalPoint) {
    EXPECT_EQ(CGenericReports::ListSeparator(), ',');
    // The locale is built in the test's own folder, so the result does not hang on which locales
    // the machine has installed.
    const std::string locales = ToPath(Temp()).string() + "/locales";
    std::filesystem::create_directories(locales);
    if (Run("localedef -i es_ES -f UTF-8 '" + locales + "/es_ES.UTF-8' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "localedef cannot build a decimal-comma locale here";
    // LOCPATH makes the C library look for locales in that folder; without it the name set next
    // would not be found there.
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    // The separator was already asked for once above, so this also shows that it is worked out
    // anew and not remembered.
    EXPECT_EQ(CGenericReports::ListSeparator(), ';');
    auto report = Report(false);
    ASSERT_EQ(report->ExportReportText(L"run.dl", Out(L"l.csv")), 0);
    // Only the separator changes: the numbers keep their decimal point, as in 30.1.
    EXPECT_NE(ReadFile(Out(L"l.csv")).find("\n474.00 MHz;;CN;30.1;28.0;\n"), std::string::npos);
    unsetenv("LOCPATH");
}

TEST_F(Exports, RussianTakesTheEnglishReportTexts) {
    // The language is switched before the report is built, so loading and export both run under
    // it.
    UseRussian();
    auto report = Report(false);
    ASSERT_EQ(report->ExportReportCsv(L"run.dl", Out(L"r.csv")), 0);
    const std::string csv = ReadFile(Out(L"r.csv"));
    for (const char* text : {"## Data Logger Report", "Data logger file: run.dl",
                             "\nType,Channel,MHz,Measurement,", "\nEnd of report"})
        EXPECT_NE(csv.find(text), std::string::npos) << text;
    EXPECT_EQ(csv.find("R57"), std::string::npos);
}

// Each character not allowed in an XML name becomes one underscore, so the three in a row before
// "c" give three. A digit or hyphen, allowed but not in first place, is kept behind an added
// underscore, and an empty name becomes a single one. Accented letters are valid and stay.
TEST(ReportXmlNames, InvalidTestPointNamesBecomeValidElementNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* element;
    } cases[] = {{L"Roof", L"Roof"},       {L"x.y-z_1", L"x.y-z_1"}, {L"Ático", L"Ático"},
                 {L"2nd point", L"_2nd_point"}, {L"a<b>&\"c", L"a_b___c"}, {L"", L"_"},
                 {L"-x", L"_-x"},        {L"Serial number", L"Serial_number"}};
    for (const auto& c : cases)
        EXPECT_EQ(CQzToolReports::ElementName(c.name), c.element) << WideToUtf8(c.name);
}

} // namespace
