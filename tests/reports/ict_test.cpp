// The installation reports' writer: its helpers, the branch and type check, the protocol XML exports and the PDF
// documents.
#include "reports/ReportsTestEnv.h"
#include "reports/ict/BranchTypeCheck.h"
#include "reports/ict/ObservationDlg.h"

#include <functional>
#include <map>
#include <thread>

using namespace ax;
using P = CDataLoggerParser;

namespace {

// Checks the reports' writer by filling a CTdtReports by hand, running one of its checks or
// exports, and reading back the return code, the stored records or the written file. The fixtures
// build on one another: this one holds the type texts and a sample protocol, Ictom and
// SatellitePdf add the layout files for the PDF documents, and TerrestrialPdf adds separate input
// and output points. A PDF writer stops to ask for observations, so it runs on a second thread
// while the test answers the dialog.
struct Ict : ReportsTestEnv {
    // Read once, when the fixture is built, so a later UseRussian() leaves these copies in the
    // earlier language.
    std::wstring best = Text(409), worst = Text(417), input = Text(321), output = Text(371);

    // E5 (analog, BG; LEVEL and VA) and C21 (COFDM; POWER, MER, VBER); five test points: input, output, the best
    // and worst of branch 1, and a best of branch 3 without its worst. Values read "v<channel>.<id>.<point>".
    std::unique_ptr<CTdtReports> Protocol() {
        auto r = std::make_unique<CTdtReports>();
        r->ChannelCount = 2;
        r->TestPointCount = 5;
        auto& e5 = r->Channels[0];
        // Frequencies are in kHz. E5 gets only Frequency and C21 only TuneFrequency, so an export
        // shows which of the two fields it reads. The tests rely on the spelling "Anologic" to
        // mark an analog channel.
        e5.Name = L"E5", e5.StandardWord = L"Anologic", e5.AnalogStandard = L"BG", e5.Frequency = 175250;
        e5.Present[P::LEVEL] = e5.Present[P::VA] = 1;
        auto& c21 = r->Channels[1];
        c21.Name = L"C21", c21.StandardWord = L"Cofdm", c21.TuneFrequency = 474000;
        c21.Present[P::POWER] = c21.Present[P::MER] = c21.Present[P::VBER] = 1;
        // Measurements that are not marked Present get a text as well, so an export that ignored
        // the flag would differ from the golden file.
        for (int c = 0; c < 2; ++c)
            for (int id = 0; id < P::kMeasurements; ++id)
                for (int p = 0; p < 5; ++p)
                    r->SetValueText(c, id, p,
                                    L"v" + std::to_wstring(c) + L"." + std::to_wstring(id) + L"." + std::to_wstring(p));
        // The "<" and ">" here and the "&" in the second channel name are reserved in XML; they
        // make the exports prove their escaping.
        r->SetValueText(1, P::POWER, 1, L">60.0");
        r->SetValueText(1, P::MER, 3, L"<30.0");
        r->ChannelNames[0] = L"La 1";
        r->ChannelNames[1] = L"TVE & co";
        // A row's index is its test point: 0 input, 1 output, 2 and 3 the best and worst of branch
        // 1, 4 the best of branch 3.
        const std::vector<BranchTypeRow> rows = {{L"", input}, {L"", output}, {L"1", best}, {L"1", worst}, {L"3", best}};
        // Two texts are stored per point, the branch at 2p and the type at 2p + 1; point 3 has "1"
        // at 6 and the worst text at 7.
        for (int p = 0; p < 5; ++p)
            r->PointTexts[2 * p] = rows[p].branch, r->PointTexts[2 * p + 1] = rows[p].type;
        // Set by hand because CheckBranchTypes, which would find these two points, is not run
        // here. BestList and WorstList stay empty for the same reason, so the protocol exports
        // have to work from PointTexts.
        r->InputPoint = 0;
        r->OutputPoint = 1;
        return r;
    }
};

TEST(IctHelpers, BandsSoundCarriersAndPages) {
    // 606 and 606.5 stand on the two sides of a band edge: 606 itself still belongs to the lower
    // band.
    struct Band {
        float mhz;
        const wchar_t* name;
    } bands[] = {{606.5f, L"UHF BV"}, {606, L"UHF BIV"}, {230, L"VHF BIII"}, {110, L"FM"}, {68, L"VHF BI"}};
    for (const auto& b : bands)
        EXPECT_EQ(CTdtReports::GetBandName(b.mhz), b.name) << b.mhz;
    // The system name is matched with its case, so "bg" gets 0 just as an empty name does.
    struct Offset {
        const wchar_t* system;
        float mhz;
    } offsets[] = {{L"BG", 5.5f}, {L"bg", 0}, {L"DK", 6.5f}, {L"L", 6.5f}, {L"I", 6.0f}, {L"M", 4.5f}, {L"N", 4.5f}, {L"", 0}};
    for (const auto& o : offsets)
        EXPECT_EQ(CTdtReports::GetSoundCarrierOffset(o.system), o.mhz) << WideToUtf8(o.system);

    auto r = std::make_unique<CTdtReports>();
    // Pages are numbered from 1. With ten rows a page, page 3 of the digital list starts after 2 *
    // 10 channels, at channel 20.
    r->RowsPerPage = 10;
    r->ChannelCount = 26;
    for (int c = 0; c < 26; ++c)
        r->Channels[c].StandardWord = c == 0 ? L"FM" : L"Cofdm";
    // The FM channel counts as digital here: 1 + 25 = 26. The BER pages below leave it out, so
    // their first page starts at channel 1 and their third at 1 + 20 = 21.
    EXPECT_EQ(r->CountDigitalChannels(), 26);
    EXPECT_EQ(r->GetDigitalPageStart(3), 20);
    EXPECT_EQ(r->GetBerPageStart(1), 1); // FM is no BER channel
    EXPECT_EQ(r->GetBerPageStart(3), 21);
    // The first argument is the number of rows, the second the page: 25 rows fill two pages of 10
    // and leave 5 for the third.
    EXPECT_EQ((std::vector<int>{r->RowsOnChannelPage(25, 1), r->RowsOnChannelPage(25, 2), r->RowsOnChannelPage(25, 3)}),
              (std::vector<int>{10, 10, 5}));
    // With no analog channel to find, the search runs to ChannelCount, returns it as the start and
    // clears the flag.
    r->AnalogPending = true;
    EXPECT_EQ(r->GetAnalogPageStart(1), 26); // no analog channel
    EXPECT_FALSE(r->AnalogPending);
}

// FindWorstByBranch takes the index of a best record and returns the index of the worst record
// with the same branch text, or -1. It looks only at the first WorstCount records, because the
// table may still hold older ones behind them.
TEST(IctHelpers, WorstOfABranchComesFromTheLastCheckOnly) {
    auto r = std::make_unique<CTdtReports>();
    // A record is the test point, the branch and the type text, in this order.
    r->BestList[0] = {2, L"01", L"Best"};
    r->WorstList[0] = {3, L"1", L"Worst"};
    r->WorstList[1] = {4, L"01", L"Worst"};
    r->WorstCount = 2;
    EXPECT_EQ(r->FindWorstByBranch(0), 1); // "01" is not "1"
    r->WorstCount = 1;                     // a later check left record 1 stale
    EXPECT_EQ(r->FindWorstByBranch(0), -1);
}

TEST_F(Ict, CheckRefusesEachInconsistencyWithItsText) {
    const std::wstring in = input, out = output, b = best, w = worst;
    struct Case {
        const char* what;
        // The position of a row is its test point number.
        std::vector<BranchTypeRow> rows;
        int reportType;
        // When set, a typed input point is refused with 324; when clear, a missing one is refused
        // with 322. That is why the two "nothing typed" cases end in different numbers.
        bool satIf;
        // The number of the refusal that the check returns; 0 means the rows are accepted.
        int refusal;
    } cases[] = {
        {"nothing typed", {{L"", L""}, {L"", L""}}, 1, false, 322},
        {"nothing typed, no points", {{L"", L""}}, 1, true, 319},
        {"branch without type", {{L"1", L""}}, 1, false, 327},
        {"input on a SAT IF test", {{L"1", b}, {L"1", w}, {L"", in}, {L"", out}}, 1, true, 324},
        {"two outputs", {{L"", out}, {L"", out}, {L"", in}}, 1, false, 328},
        {"same branch and type twice", {{L"2", b}, {L"2", w}, {L"2", b}, {L"", in}, {L"", out}}, 1, false, 330},
        {"no input", {{L"1", b}, {L"1", w}, {L"", out}}, 1, false, 322},
        {"best without branch", {{L"", b}, {L"", in}, {L"", out}}, 1, false, 316},
        {"odd branch", {{L"1", b}, {L"", in}, {L"", out}}, 1, false, 318},
        {"pair", {{L"1", b}, {L"1", w}, {L"", in}, {L"", out}}, 1, false, 0},
        {"best and output of one branch", {{L"4", b}, {L"4", out}, {L"", in}}, 1, false, 0},
    };
    for (const auto& c : cases) {
        // A new writer for each case keeps the records of one check out of the next.
        auto writer = std::make_unique<CTdtReports>();
        EXPECT_EQ(CheckBranchTypes(c.rows, c.reportType, c.satIf, *writer), c.refusal) << c.what;
    }
    // The attenuation test skips the input and output points, except for report type 0.
    auto writer = std::make_unique<CTdtReports>();
    writer->AttenuationTest = 1;
    // These rows have neither input nor output, so type 0 meets the same refusal, 322, as the "no
    // input" case above.
    const std::vector<BranchTypeRow> pair = {{L"1", b}, {L"1", w}};
    EXPECT_EQ(CheckBranchTypes(pair, 1, false, *writer), 0);
    EXPECT_EQ(CheckBranchTypes(pair, 0, false, *writer), 322);
}

TEST_F(Ict, PassingCheckFillsTheWriter) {
    auto writer = std::make_unique<CTdtReports>();
    // Input and output come last here, so the expected points 2 and 3 can only come from the row
    // positions, not from a fixed order.
    ASSERT_EQ(CheckBranchTypes({{L"1", best}, {L"1", worst}, {L"", input}, {L"", output}}, 1, false, *writer), 0);
    ASSERT_EQ(writer->BestCount, 1);
    ASSERT_EQ(writer->WorstCount, 1);
    EXPECT_EQ(writer->BestList[0].Point, 0);
    EXPECT_EQ(writer->BestList[0].Branch, L"1");
    EXPECT_EQ(writer->WorstList[0].Point, 1);
    EXPECT_EQ(writer->InputPoint, 2);
    EXPECT_EQ(writer->OutputPoint, 3);
    // Index 3 is 2 * 1 + 1, the type text of test point 1.
    EXPECT_EQ(writer->PointTexts[3], worst);
    EXPECT_EQ(writer->FindWorstByBranch(0), 0);
}

// More branch points than the branch tables hold are refused, never written past them.
TEST_F(Ict, BranchTablesAreNeverOverrun) {
    // Both a best and a worst are typed for each of the 300 branches, so no branch is odd and no
    // pair is repeated. The check also runs as a SAT IF test, which needs no input point. That
    // leaves the number of branches as the reason to refuse.
    std::vector<BranchTypeRow> rows;
    for (int b = 0; b < 300; ++b)
        rows.push_back({std::to_wstring(b + 1), best}), rows.push_back({std::to_wstring(b + 1), worst});
    auto writer = std::make_unique<CTdtReports>();
    EXPECT_EQ(CheckBranchTypes(rows, 1, true, *writer), kTooManyBranchPoints);
    // Later code uses BestCount as the bound for reading BestList, so it must not exceed the table
    // size even after a refusal.
    EXPECT_LE(writer->BestCount, CTdtReports::kBranchRecords);
}

TEST_F(Ict, TerrestrialProtocolMatchesItsGolden) {
    auto r = Protocol();
    ASSERT_EQ(r->WriteTerrestrialXml(Out(L"t.xml")), 0);
    EXPECT_EQ(Utf16File(Out(L"t.xml")), FixtureText("protocol_terrestrial.xml"));
    // xmllint exits with 0 only if the file parses, which covers the escaped "<", ">" and "&"
    // apart from the comparison with the golden file.
    EXPECT_EQ(Run("xmllint --noout '" + ToPath(Out(L"t.xml")).string() + "'"), 0);
    // Russian: level and power are still found (by their measurements, not by language texts).
    UseRussian();
    auto russian = Protocol();
    // Protocol() filled in the type texts read before the language switch, so they are replaced
    // here. The input and output types can stay empty because InputPoint and OutputPoint already
    // name those points.
    for (int p = 0; p < 5; ++p)
        russian->PointTexts[2 * p + 1] = p == 2 || p == 4 ? L"Best" : p == 3 ? L"Worst" : L"";
    ASSERT_EQ(russian->WriteTerrestrialXml(Out(L"r.xml")), 0);
    EXPECT_EQ(Utf16File(Out(L"r.xml")), FixtureText("protocol_terrestrial.xml"));
}

TEST_F(Ict, SatelliteProtocolVariants) {
    auto r = Protocol();
    // C21 becomes a second-generation satellite channel, for which the export must take LBER
    // instead of VBER; the flag below makes that measurement present.
    r->Channels[1].StandardWord = L"DVB-S2";
    r->Channels[1].Present[P::LBER] = 1;
    ASSERT_EQ(r->WriteSatelliteXml(Out(L"s.xml")), 0);
    const std::string s = Utf16File(Out(L"s.xml"));
    EXPECT_EQ(Run("xmllint --noout '" + ToPath(Out(L"s.xml")).string() + "'"), 0);
    EXPECT_NE(s.find("<CAPTACION_Y_DISTRIBUCION_SATELITE>"), std::string::npos);
    EXPECT_EQ(s.find("E5"), std::string::npos); // analog channels stay out
    // The value reads as channel 1, measurement 2, point 0: the level at the input point. The
    // angle brackets of the CDATA marks are expected in escaped form.
    EXPECT_NE(s.find("<NIVEL_ENTRADA>&lt;![CDATA[ v1.2.0 ]]&gt;</NIVEL_ENTRADA>"), std::string::npos);
    // v1.13.3 is channel 1, measurement 13, point 3, the worst point of branch 1.
    EXPECT_NE(s.find("<NOMBRE_PEOR>1</NOMBRE_PEOR>\n\t\t\t\t\t<VALOR_PEOR1>&lt;![CDATA[ v1.13.3 ]]&gt;"),
              std::string::npos)
        << s; // LBER for a second-generation standard

    // The same writer now exports a SAT IF test, where the choice of channels is reversed: analog
    // E5 is listed and digital C21 is left out.
    r->SatIfTest = 1;
    r->Channels[0].Present[P::REFERENCE] = 1;
    ASSERT_EQ(r->WriteSatelliteXml(Out(L"i.xml")), 0);
    const std::string i = Utf16File(Out(L"i.xml"));
    // The frequency is 0.00 because E5 has no TuneFrequency; its 175250 stands in Frequency, which
    // this list does not read. The level is measurement 10 at point 0.
    EXPECT_NE(i.find("<SENALESUSUARIOB>\n\t\t<SENALAB>\n\t\t\t<FRECUENCIA>0.00</FRECUENCIA>\n\t\t\t<NIVEL_SALIDA>&lt;![CDATA[ "
                     "v0.10.0 ]]&gt;</NIVEL_SALIDA>"),
              std::string::npos)
        << i;
    EXPECT_EQ(i.find("C21"), std::string::npos);
}

TEST_F(Ict, EmptyStoreWritesTheSkeleton) {
    auto r = std::make_unique<CTdtReports>();
    // A writer without channels or points still succeeds, and its channel groups come out as empty
    // elements.
    ASSERT_EQ(r->WriteTerrestrialXml(Out(L"e.xml")), 0);
    EXPECT_NE(Utf16File(Out(L"e.xml")).find("<SENALESRF>\n\t\t<TELEVISION_ANALOGICA_RF/>\n\t\t<TELEVISION_DIGITAL_RF/>"),
              std::string::npos);
    // The folder "missing" does not exist, so the file cannot be created and the writer returns
    // 15.
    EXPECT_EQ(r->WriteTerrestrialXml(Out(L"missing/e.xml")), 15);
}

} // namespace

namespace {

// The observations dialog asked by the writer: Done gives "true" and the text, the other button "false".
TEST_F(Ict, ObservationQuestions) {
    auto writer = std::make_unique<CTdtReports>();
    auto answer = [&](int question, bool done, const std::wstring& typed) {
        // AskObservation returns only once the dialog is answered, so it runs on its own thread
        // while this one plays the user.
        std::thread ask([&] { writer->AskObservation(question, L"Notes for table 3.4:"); });
        // Waits for the message loop as well as the window, so that the typing and clicks below
        // reach a dialog that is already handling input.
        ASSERT_TRUE(driver_.WaitFor([&] {
            return driver_.FindDialog(CObservationDlg::kTemplate).IsWindowVisible() && driver_.Backend().LoopRunning();
        }));
        const ui::Window dialog = driver_.FindDialog(CObservationDlg::kTemplate);
        EXPECT_EQ(dialog.GetDlgItemText(CObservationDlg::kPrompt), L"Notes for table 3.4:");
        EXPECT_EQ(dialog.GetWindowText(), Text(301) + L"?");
        driver_.Type(dialog.GetDlgItem(CObservationDlg::kText), typed);
        // Escape must not count as an answer: the click below still needs the open dialog.
        driver_.PressKey(dialog, ui::VK_ESCAPE); // stays open
        driver_.Click(dialog.GetDlgItem(done ? ui::IDOK : ui::IDCANCEL));
        // Observations may be read only after the join, when the asking thread has stored its
        // answer.
        ask.join();
    };
    // Question q keeps its flag at Observations[2q] and its text at 2q + 1, so question 2 uses 4
    // and 5. The 600 characters are cut to kTextLimit.
    answer(2, true, std::wstring(600, L'a'));
    EXPECT_EQ(writer->Observations[4], L"true");
    EXPECT_EQ(writer->Observations[5], std::wstring(CObservationDlg::kTextLimit, L'a'));
    // Cancelling stores "false" and drops what was typed.
    answer(0, false, L"ignored");
    EXPECT_EQ(writer->Observations[0], L"false");
    EXPECT_EQ(writer->Observations[1], L"");
}

} // namespace

namespace {

// Puts the layout file of the ICT documents where the writer looks for it. copy_file throws if the
// target exists, so the data folder must not hold one yet.
struct Ictom : Ict {
    Ictom() {
        const auto config = ToPath(g_strDataFolder.Get()) / "ConfigFiles";
        std::filesystem::create_directories(config);
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "ConfigFiles" / "ICT_Config.xml",
                                   config / "ICT_Config.xml");
    }
    // Two fibres measured at a best and a worst point of branch 1.
    std::unique_ptr<CTdtReports> Attenuation() {
        auto r = std::make_unique<CTdtReports>();
        r->AttenuationTest = 1;
        r->ChannelCount = 2;
        r->TestPointCount = 2;
        // Here TuneFrequency holds a fibre's wavelength, printed as it stands: 1310.00, without
        // the division by 1000 that channel frequencies get.
        r->Channels[0].TuneFrequency = 1310;
        r->Channels[1].TuneFrequency = 1550;
        for (int p = 0; p < 2; ++p) {
            // SetGridText takes the point before the channel, the other way round from
            // SetValueText.
            r->SetGridText(P::Grid::Reference, p, 0, L"3.456 dB");
            r->SetGridText(P::Grid::Level, p, 0, L"1.21 dB");
            // The Error grid holds the limit that the difference of Reference and Level is judged
            // against.
            r->SetGridText(P::Grid::Error, p, 0, L"2.5");
        }
        // Values without a decimal point keep their whole number: 12 - 2 = 10, above the limit 9.5.
        r->SetGridText(P::Grid::Reference, 0, 1, L"12 dB");
        // Only the best point of the second fibre has values; its worst point stays empty.
        r->SetGridText(P::Grid::Level, 0, 1, L"2 dB");
        r->SetGridText(P::Grid::Error, 0, 1, L"9.5");
        r->BestList[0] = {0, L"1", best};
        r->WorstList[0] = {1, L"1", worst};
        r->BestCount = r->WorstCount = 1;
        return r;
    }
    // Writes the report, answering its question with Done and `observation` (or "no observations").
    int Write(CTdtReports& r, const std::wstring& path, const std::wstring* observation) {
        // The tests expect 0 or -1 from the writers, so -2 shows that no result was stored.
        int result = -2;
        std::thread write([&] { result = r.WriteIctomPdf(1, 0, path); });
        EXPECT_TRUE(driver_.WaitFor([&] {
            return driver_.FindDialog(CObservationDlg::kTemplate).IsWindowVisible() && driver_.Backend().LoopRunning();
        }));
        const ui::Window dialog = driver_.FindDialog(CObservationDlg::kTemplate);
        // A null observation presses the cancel button, which leaves the report without an
        // observation.
        if (observation) driver_.Type(dialog.GetDlgItem(CObservationDlg::kText), *observation);
        driver_.Click(dialog.GetDlgItem(observation ? ui::IDOK : ui::IDCANCEL));
        write.join();
        return result;
    }
};

// Digits after the first decimal are dropped, not rounded: 3.456 gives 3.4, and -0.75 gives -0.7,
// towards zero. Text without a number gives 0.
TEST(IctomValues, CutOneDigitAfterThePointOrKeepTheWholeNumber) {
    struct Case {
        const wchar_t* text;
        float value;
    } cases[] = {{L"3.456 dB", 3.4f}, {L"1.21", 1.2f}, {L"12 dB", 12}, {L"-0.75", -0.7f}, {L"", 0}, {L"!!", 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CTdtReports::CutValue(c.text), c.value) << WideToUtf8(c.text);
}

TEST_F(Ictom, OnePageWithVerdictsAndTheObservation) {
    auto r = Attenuation();
    // 300 characters that have to be broken into lines of 135, 135 and 30. A different letter for
    // each line lets the test find it whole and check the order.
    const std::wstring observation = std::wstring(135, L'a') + std::wstring(135, L'b') + std::wstring(30, L'c');
    ASSERT_EQ(Write(*r, Out(L"o.pdf"), &observation), 0);
    EXPECT_EQ(Run("pdfinfo '" + ToPath(Out(L"o.pdf")).string() + "' | grep -q '^Pages: *1$'"), 0);
    const std::string text = PdfText(Out(L"o.pdf"));
    const size_t header = text.find("Tabla ICTOM: Atenuación de la red de distribución");
    const size_t first = text.find("1310.00");
    const size_t second = text.find("1550.00");
    const size_t notes = text.find("Observaciones:");
    ASSERT_NE(header, std::string::npos) << text;
    ASSERT_TRUE(header < first && first < second && second < notes) << text;
    // Each row is cut off at its line end, so that a verdict in one row cannot satisfy the check
    // of the other.
    const std::string row1 = text.substr(first, text.find('\n', first) - first);
    const std::string row2 = text.substr(second, text.find('\n', second) - second);
    // 3.4 - 1.2 = 2.20: within the cut limit 2.5 at the best point, above the whole limit 2 at the worst.
    EXPECT_NE(row1.find("2.20"), std::string::npos) << row1;
    // The lower-case verdict belongs to the best point and the capitalised one to the worst, so
    // both can be told apart within a row.
    EXPECT_NE(row1.find("pasa"), std::string::npos) << row1;
    EXPECT_NE(row1.find("Falla"), std::string::npos) << row1;
    EXPECT_NE(row2.find("10.00"), std::string::npos) << row2;
    EXPECT_NE(row2.find("falla"), std::string::npos) << row2;
    // The search starts at the notes heading. If that is missing, the three finds fail too and the
    // check below does not pass.
    const size_t a = text.find(std::string(135, 'a'), notes), b = text.find(std::string(135, 'b'), notes),
                 c = text.find(std::string(30, 'c'), notes);
    EXPECT_TRUE(a < b && b < c && c != std::string::npos) << text.substr(notes);
}

// Twenty fibres: ten rows a page, the second page's rows where the first page's stand, inside its rules.
TEST_F(Ictom, FibresArePagedByTen) {
    auto r = Attenuation();
    r->ChannelCount = 20;
    for (int c = 0; c < 20; ++c)
        r->Channels[c].TuneFrequency = float(1000 + c);
    const std::wstring observation = L"Fin";
    ASSERT_EQ(Write(*r, Out(L"f.pdf"), &observation), 0);
    ASSERT_EQ(Pages(Out(L"f.pdf")), 2);
    const std::vector<std::string> pages = PagesOf(PdfText(Out(L"f.pdf")));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Tabla ICTOM"), std::string::npos);
    EXPECT_NE(pages[1].find("(Continuación)"), std::string::npos);
    EXPECT_EQ(pages[0].find("Observaciones:"), std::string::npos);
    EXPECT_NE(pages[1].find("Observaciones:"), std::string::npos);
    std::map<std::string, WordBox> rows; // the first column of each fibre's row
    // The first column is recognised by its left edge, between 255 and 265. Only the first box of
    // a text is kept.
    for (const WordBox& w : WordBoxes(Out(L"f.pdf")))
        if (w.xMin > 255 && w.xMin < 265 && !rows.count(w.text)) rows.emplace(w.text, w);
    for (int c = 0; c < 20; ++c) {
        const std::string fibre = std::to_string(1000 + c) + ".00";
        ASSERT_EQ(rows.count(fibre), 1u) << fibre;
        EXPECT_EQ(rows[fibre].page, c / 10) << fibre;
        // The fibre ten rows earlier, at the same place on the first page: 1013 is compared with
        // 1003.
        const std::string above = std::to_string(1000 + c % 10) + ".00";
        EXPECT_DOUBLE_EQ(rows[fibre].yMax, rows[above].yMax) << fibre;
    }
    // The last row's baseline (y 140) stays above the table's bottom rule (y 130).
    EXPECT_LT(rows["1019.00"].yMax, 530 - 130);
}

TEST_F(Ictom, MissingWorstPointDrawsEmptyCellsAndNoObservation) {
    auto r = Attenuation();
    // The count alone decides that there is no worst point; the record left in the table must not
    // be drawn.
    r->WorstCount = 0;
    r->WorstList[0].Point = 1; // stale from an earlier check
    ASSERT_EQ(Write(*r, Out(L"w.pdf"), nullptr), 0);
    const std::string text = PdfText(Out(L"w.pdf"));
    EXPECT_NE(text.find("pasa"), std::string::npos);
    // "Pasa" and "Falla" are the verdicts of the worst point, so neither may appear, while the
    // best point still shows its "pasa".
    EXPECT_EQ(text.find("Pasa"), std::string::npos);
    EXPECT_EQ(text.find("Falla"), std::string::npos);
    EXPECT_EQ(text.find("Observaciones:"), std::string::npos);
    EXPECT_EQ(r->Observations[0], L"false");
}

} // namespace

namespace {

struct SatellitePdf : Ictom {
    SatellitePdf() {
        // The Ictom constructor has already run and created the ConfigFiles folder.
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "ConfigFiles" / "TDT_Config.xml",
                                   ToPath(g_strDataFolder.Get()) / "ConfigFiles" / "TDT_Config.xml");
    }
    // `analog` analog channels, then `digital` digital ones (every third DVB-S2), `branches` branches with a
    // best and a worst point each. Grid texts read "P<channel>.<point>" (power), "V..." (VBER), "L..." (LBER).
    std::unique_ptr<CTdtReports> Satellite(int analog, int digital, int branches) {
        auto r = std::make_unique<CTdtReports>();
        r->ChannelCount = analog + digital;
        r->TestPointCount = 2 * branches;
        for (int c = 0; c < r->ChannelCount; ++c) {
            // Counting starts after the analog channels: without any, channels 2, 5 and 8 are
            // DVB-S2 and the others Qpsk.
            r->Channels[c].StandardWord = c < analog ? L"Anologic" : (c - analog) % 3 == 2 ? L"DVB-S2" : L"Qpsk";
            // In kHz, so channels 0, 1 and 2 print as 1000.00, 1010.00 and 1020.00.
            r->Channels[c].TuneFrequency = 1000000.0f + 10000.0f * c;
            for (int p = 0; p < r->TestPointCount; ++p) {
                const std::wstring at = std::to_wstring(c) + L"." + std::to_wstring(p);
                r->SetGridText(P::Grid::Power, p, c, L"P" + at);
                r->SetGridText(P::Grid::Vber, p, c, L"V" + at);
                r->SetGridText(P::Grid::Lber, p, c, L"L" + at);
            }
        }
        for (int j = 0; j < branches; ++j) {
            // Branch j + 1 has its best at point 2j and its worst at 2j + 1; branch 3 uses points
            // 4 and 5. Points 0 and 1 serve as input and output as well.
            r->BestList[j] = {2 * j, std::to_wstring(j + 1), best};
            r->WorstList[j] = {2 * j + 1, std::to_wstring(j + 1), worst};
        }
        r->BestCount = r->WorstCount = branches;
        return r;
    }
    // Runs a writer, answering its questions in turn (Done with a text, or cancel); the prompts asked.
    std::vector<std::wstring> Answering(const std::function<void()>& write, std::vector<const wchar_t*> answers) {
        std::vector<std::wstring> prompts;
        std::thread writer(write);
        // One answer is needed for each question. With too few, the writer would stay in its
        // dialog and the join below would not return.
        for (const wchar_t* answer : answers) {
            EXPECT_TRUE(driver_.WaitFor([&] {
                return driver_.FindDialog(CObservationDlg::kTemplate).IsWindowVisible() &&
                       driver_.Backend().LoopRunning();
            }));
            const ui::Window dialog = driver_.FindDialog(CObservationDlg::kTemplate);
            prompts.push_back(dialog.GetDlgItemText(CObservationDlg::kPrompt));
            if (answer) driver_.Type(dialog.GetDlgItem(CObservationDlg::kText), answer);
            driver_.Click(dialog.GetDlgItem(answer ? ui::IDOK : ui::IDCANCEL));
            // The next question uses the same dialog template, so the next turn could take this
            // dialog for the new one if it were still visible.
            EXPECT_TRUE(driver_.WaitFor([&] { return !dialog.IsWindowVisible(); }));
        }
        writer.join();
        return prompts;
    }
};

TEST_F(SatellitePdf, PagesPerTableFollowPointAndChannelPages) {
    struct Case {
        bool tdt, ifTest;
        // Channel pages hold ten rows, so 23 channels need 3 and 12 need 2. The first table
        // repeats them for each page of branches; the BER table here needs one page of branches.
        // -1 means no file at all.
        int analog, digital, branches, pages;
    } cases[] = {
        {false, false, 0, 23, 5, 6 + 3}, // 4.3: 2 point pages of 3 channel pages; 4.4: one of 3
        {false, true, 3, 23, 5, 2 + 3},  // 3.3B-b lists the analog channels
        {false, false, 4, 0, 2, -1},     // only analog channels: no table, no file
        {true, false, 0, 12, 9, 6 + 2},  // 4.2: 3 point pages of 2; 4.3: one of 2
        {true, false, 2, 0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tdt ? "TDT " : "ICT ") << c.analog << "+" << c.digital);
        auto r = Satellite(c.analog, c.digital, c.branches);
        r->SatIfTest = c.ifTest;
        const std::wstring path = Out(L"sat.pdf");
        // The cases share one path, and a file left by the previous case would spoil the check
        // that none was written.
        std::filesystem::remove(ToPath(path));
        int result = -2;
        const auto prompts = Answering(
            [&] { result = c.tdt ? r->WriteTdtSatellitePdf(1, 0, path) : r->WriteIctSatellitePdf(1, 0, path); },
            {nullptr, nullptr});
        if (c.pages < 0) {
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(std::filesystem::exists(ToPath(path)));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Pages(path), c.pages);
        }
        // Both questions are asked before it is known that a document has no table, so two answers
        // are due in the -1 cases too.
        ASSERT_EQ(prompts.size(), 2u);
        EXPECT_NE(prompts[0].find(c.tdt ? L"tabla 4.2" : c.ifTest ? L"tabla 3.3B-b" : L"tabla 4.3"), std::wstring::npos);
    }
}

TEST_F(SatellitePdf, TablesShowHeadersRowsAndObservationsInOrder) {
    auto r = Satellite(0, 12, 5);
    const auto prompts = Answering([&] { r->WriteIctSatellitePdf(1, 0, Out(L"t.pdf")); }, {L"Cable nuevo", L"Sin BER"});
    const auto pages = PagesOf(PdfText(Out(L"t.pdf")));
    // Twelve channels take 2 pages and five branches 2 point pages, which gives 4 pages for table
    // 4.3, followed by 2 for table 4.4.
    ASSERT_EQ(pages.size(), 2u * 2 + 2);
    // Table 4.3: its header on the first page only; input and output powers, the best and worst of each
    // branch, with the branch numbers over the columns.
    EXPECT_NE(pages[0].find("Tabla 4.3: Niveles de señal de satélite"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("(Continuación)"), std::string::npos);
    const std::string row = LineWith(pages[0], "1000.00");
    // Input and output come first, then the best points 0, 2, 4 and 6 of branches 1 to 4, then
    // their worst points from 1 on. Branch 5 goes to the next point page.
    EXPECT_TRUE(InOrder(row, {"1000.00", "P0.0", "P0.1", "P0.0", "P0.2", "P0.4", "P0.6", "P0.1", "P0.3"})) << row;
    // The last page of 4.3 (second point page, second channel page) carries its observation.
    EXPECT_NE(pages[3].find("Observaciones:"), std::string::npos);
    EXPECT_NE(pages[3].find("Cable nuevo"), std::string::npos);
    EXPECT_EQ(pages[2].find("Observaciones:"), std::string::npos);
    // Table 4.4: BER at each branch's worst point, LBER for DVB-S2 (channel 2), VBER otherwise.
    EXPECT_NE(pages[4].find("Tabla 4.4"), std::string::npos) << pages[4];
    // Channel 2 at points 1, 3 and 5, the worst points of branches 1 to 3.
    EXPECT_TRUE(InOrder(LineWith(pages[4], "1020.00"), {"L2.1", "L2.3", "L2.5"}));
    EXPECT_TRUE(InOrder(LineWith(pages[4], "1010.00"), {"V1.1", "V1.3", "V1.5"}));
    EXPECT_NE(pages[5].find("Sin BER"), std::string::npos);
}

} // namespace

namespace {

struct TerrestrialPdf : SatellitePdf {
    // Channel 0 FM at 98 MHz, channel 1 without a standard word, then `digital` DVB-T channels from 650 MHz
    // and `analog` analog ones; test point 0 is the input, 1 the output, then a best and a worst point for
    // each of `branches` branches. Grid texts read "P<channel>.<point>" (power), "L..." (level), "M..." (MER)
    // and "V..." (VBER).
    std::unique_ptr<CTdtReports> Terrestrial(int digital, int analog, int branches) {
        auto r = std::make_unique<CTdtReports>();
        r->ChannelCount = 2 + digital + analog;
        r->TestPointCount = 2 + 2 * branches;
        for (int c = 0; c < r->ChannelCount; ++c) {
            auto& channel = r->Channels[c];
            channel.Name = L"K" + std::to_wstring(c);
            channel.StandardWord = c == 0 ? L"FM" : c == 1 ? L"" : c < 2 + digital ? L"DVB-T" : L"Anologic";
            // In kHz: channel 2, the first DVB-T one, gets 650000 + 16000 and prints as 666.00.
            channel.Frequency = channel.TuneFrequency = c == 0 ? 98000.0f : 650000.0f + 8000.0f * c;
            for (int p = 0; p < r->TestPointCount; ++p) {
                const std::wstring at = std::to_wstring(c) + L"." + std::to_wstring(p);
                r->SetGridText(P::Grid::Power, p, c, L"P" + at);
                r->SetGridText(P::Grid::Level, p, c, L"L" + at);
                r->SetGridText(P::Grid::Mer, p, c, L"M" + at);
                r->SetGridText(P::Grid::Vber, p, c, L"V" + at);
            }
        }
        for (int j = 0; j < branches; ++j) {
            // Points 0 and 1 are taken by input and output, so branch 1 uses points 2 and 3 and
            // branch 2 points 4 and 5.
            r->BestList[j] = {2 + 2 * j, std::to_wstring(j + 1), best};
            r->WorstList[j] = {3 + 2 * j, std::to_wstring(j + 1), worst};
        }
        r->BestCount = r->WorstCount = branches;
        r->InputPoint = 0;
        r->OutputPoint = 1;
        return r;
    }
    // Hides Ictom::Write, which has to be called by its qualified name from here on.
    int Write(CTdtReports& r, bool tdt, const std::wstring& path, std::vector<const wchar_t*> answers,
              std::vector<std::wstring>* prompts = nullptr) {
        int result = -2;
        auto asked = Answering(
            [&] {
                // The output point goes before the input point.
                result = tdt ? r.WriteTdtTerrestrialPdf(r.OutputPoint, r.InputPoint, path)
                             : r.WriteIctTerrestrialPdf(r.OutputPoint, r.InputPoint, path);
            },
            answers);
        if (prompts) *prompts = asked;
        return result;
    }
};

TEST_F(TerrestrialPdf, PagesPerTableFollowTheChannelsEachLists) {
    struct Case {
        const char* what;
        bool tdt;
        // The sum of the three tables' pages. Without branches the second and third are dropped.
        // With only analog channels beside FM and the one without a standard, the first two take a
        // page each and the BER table has no row.
        int digital, analog, branches, pages;
    } cases[] = {
        // 3.3A: 14 rows (FM, no standard, 12 DVB-T) on 2 pages; 3.3B-a: 4 point pages (4, 4, 4, 1 columns) of
        // 2; 3.4: 12 BER rows on 2 pages, 3 point pages (6, 6, 1).
        {"ICT, 13 branches", false, 12, 2, 13, 2 + 8 + 6},
        {"TDT, 13 branches", true, 12, 2, 13, 2 + 8 + 6},
        {"no branch: only the amplifier table", false, 3, 0, 0, 1},
        {"analog channels stay out", true, 0, 30, 1, 1 + 1 + 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Terrestrial(c.digital, c.analog, c.branches);
        const std::wstring path = Out(L"ter.pdf");
        std::vector<std::wstring> prompts;
        ASSERT_EQ(Write(*r, c.tdt, path, {nullptr, nullptr, nullptr}, &prompts), 0);
        EXPECT_EQ(Pages(path), c.pages);
        // qpdf checks the structure of the file, which a page count alone would not show to be
        // sound.
        EXPECT_EQ(Run("qpdf --check '" + ToPath(path).string() + "' > /dev/null"), 0);
        // The three questions come even when a table has no page.
        ASSERT_EQ(prompts.size(), 3u);
        EXPECT_NE(prompts[0].find(c.tdt ? L"tabla 3.4(i) (Entrada" : L"tabla 3.3A (Entrada"), std::wstring::npos);
        EXPECT_NE(prompts[2].find(c.tdt ? L"tabla 3.5 (medidas de BER)" : L"tabla 3.4 (medidas de BER)"),
                  std::wstring::npos);
    }
}

TEST_F(TerrestrialPdf, TdtTablesShowBandsValuesAndObservations) {
    // This gives K0 FM, K1 without a standard, K2 and K3 DVB-T and K4 analog, with points 2 to 5
    // for two branches.
    auto r = Terrestrial(2, 1, 2);
    r->ChannelNames[2] = L"La 1";
    ASSERT_EQ(Write(*r, true, Out(L"tdt.pdf"), {L"Cabecera nueva", L"Ramal 2 largo", L"Sin errores"}), 0);
    const auto pages = PagesOf(PdfText(Out(L"tdt.pdf")));
    ASSERT_EQ(pages.size(), 3u);
    // 3.4(i): FM shows its label and levels without a band; DVB-T its band in parentheses and its powers.
    EXPECT_NE(pages[0].find("Tabla 3.4 (i)"), std::string::npos) << pages[0];
    EXPECT_TRUE(InOrder(LineWith(pages[0], "K0"), {"FM", "K0"})) << pages[0];
    EXPECT_TRUE(InOrder(LineWith(pages[0], "98.00"), {"98.00", "L0.0", "L0.1"})) << pages[0];
    EXPECT_TRUE(InOrder(LineWith(pages[0], "666.00"), {"666.00", "La 1", "P2.0", "P2.1"})) << pages[0];
    EXPECT_NE(pages[0].find("(UHF BV)"), std::string::npos);
    EXPECT_EQ(LineWith(pages[0], "K0").find("("), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("K4"), std::string::npos); // the analog channel
    EXPECT_NE(pages[0].find("Cabecera nueva"), std::string::npos);
    // 3.4(ii): the best and worst points of both branches, branch numbers over the columns.
    EXPECT_NE(pages[1].find("Tabla 3.4 (ii)"), std::string::npos) << pages[1];
    // The best points of both branches, 2 and 4, come before the worst, 3 and 5. FM shows levels
    // in the same order.
    EXPECT_TRUE(InOrder(LineWith(pages[1], "666.00"), {"666.00", "P2.2", "P2.4", "P2.3", "P2.5"})) << pages[1];
    EXPECT_TRUE(InOrder(LineWith(pages[1], "98.00"), {"98.00", "L0.2", "L0.4", "L0.3", "L0.5"})) << pages[1];
    EXPECT_NE(pages[1].find("Ramal 2 largo"), std::string::npos);
    // 3.5: MER and VBER at each branch's worst point, neither FM nor the channel without a standard.
    EXPECT_NE(pages[2].find("Tabla 3.5"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("Ramal:1"), std::string::npos) << pages[2];
    // MER and VBER stand side by side for each branch: point 3 for branch 1, point 5 for branch 2.
    EXPECT_TRUE(InOrder(LineWith(pages[2], "666.00"), {"M2.3", "V2.3", "M2.5", "V2.5"})) << pages[2];
    EXPECT_EQ(pages[2].find("98.00"), std::string::npos);
    EXPECT_EQ(pages[2].find("P1."), std::string::npos);
    EXPECT_EQ(pages[2].find("M1."), std::string::npos);
    EXPECT_NE(pages[2].find("Sin errores"), std::string::npos);
}

// A branch with only its best point (beside the input and output) and no input point: empty cells, no values
// of another test point.
TEST_F(TerrestrialPdf, MissingWorstAndInputPointsDrawEmptyCells) {
    auto r = Terrestrial(1, 0, 1);
    r->WorstCount = 0; // the check kept no worst record; the old one is stale
    // -1 stands for no input point; Write passes it on to the writer as it is.
    r->InputPoint = -1;
    ASSERT_EQ(Write(*r, false, Out(L"ict.pdf"), {nullptr, nullptr, nullptr}), 0);
    const std::string text = PdfText(Out(L"ict.pdf"));
    const auto pages = PagesOf(text);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("Tabla 3.3A"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("UHF BV"), std::string::npos);
    // The ICT table prints the band bare, where the TDT table puts it in parentheses.
    EXPECT_EQ(pages[0].find("(UHF BV)"), std::string::npos);
    // The output value stays in place while the input cell beside it is empty.
    EXPECT_NE(pages[0].find("P2.1"), std::string::npos);
    EXPECT_EQ(pages[0].find("P2.0"), std::string::npos);
    EXPECT_NE(pages[1].find("P2.2"), std::string::npos);
    EXPECT_EQ(pages[1].find("P2.3"), std::string::npos);
    EXPECT_EQ(pages[2].find("M2.3"), std::string::npos);
    EXPECT_EQ(text.find("Observaciones:"), std::string::npos);
}

} // namespace

namespace {

// A path far longer than 259 bytes, with characters outside ASCII, is written whole.
TEST_F(TerrestrialPdf, LongPathsAreWrittenWhole) {
    std::wstring folder = Temp();
    for (int i = 0; i < 6; ++i)
        folder += L"/carpeta_de_informes_de_instalación_número_" + std::to_wstring(i);
    std::filesystem::create_directories(ToPath(folder));
    const std::wstring path = folder + L"/informe.pdf";
    // Counts bytes, not characters: the accented letters take more than one byte each in UTF-8.
    ASSERT_GT(ToPath(path).string().size(), 300u);
    auto r = Terrestrial(2, 0, 1);
    ASSERT_EQ(Write(*r, false, path, {nullptr, nullptr, nullptr}), 0);
    EXPECT_EQ(Pages(path), 3);
}

} // namespace

namespace {

// Every document laid out from the shipped layout files, with values as the instruments write them: no text
// runs into another.
TEST_F(TerrestrialPdf, LayoutTextsNeverRunIntoEachOther) {
    // Replaces the short marker texts of the builders, whose width says nothing about how real
    // values fit their columns.
    auto realistic = [](CTdtReports& r) {
        for (int c = 0; c < r.ChannelCount; ++c)
            for (int p = 0; p < r.TestPointCount; ++p) {
                for (auto grid : {P::Grid::Power, P::Grid::Level, P::Grid::Mer, P::Grid::Reference})
                    r.SetGridText(grid, p, c, L"65.3");
                for (auto grid : {P::Grid::Vber, P::Grid::Lber})
                    r.SetGridText(grid, p, c, L"1.2E-05");
            }
    };
    std::vector<std::pair<std::string, std::function<int(const std::wstring&)>>> documents;
    for (bool tdt : {false, true}) {
        // tdt is captured by value because the writers run only after this loop has ended.
        documents.push_back({tdt ? "TDT terrestrial" : "ICT terrestrial", [&, tdt](const std::wstring& path) {
                                 auto r = Terrestrial(3, 0, 5);
                                 realistic(*r);
                                 return Write(*r, tdt, path, {L"Nota", L"Nota", L"Nota"});
                             }});
        for (bool ifTest : {false, true}) {
            if (tdt && ifTest) continue;
            documents.push_back({tdt ? "TDT satellite" : ifTest ? "ICT satellite IF" : "ICT satellite",
                                 [&, tdt, ifTest](const std::wstring& path) {
                                     // The IF table lists analog channels, so that variant needs
                                     // some; the other satellite tables leave them out.
                                     auto r = Satellite(ifTest ? 3 : 0, 3, 5);
                                     r->SatIfTest = ifTest;
                                     realistic(*r);
                                     int result = -2;
                                     Answering([&] { result = tdt ? r->WriteTdtSatellitePdf(1, 0, path)
                                                                  : r->WriteIctSatellitePdf(1, 0, path); },
                                               {L"Nota", L"Nota"});
                                     return result;
                                 }});
        }
    }
    documents.push_back({"ICTOM", [&](const std::wstring& path) {
                             auto r = Attenuation();
                             const std::wstring note = L"Nota";
                             return Ictom::Write(*r, path, &note);
                         }});
    for (const auto& [what, write] : documents) {
        SCOPED_TRACE(what);
        const std::wstring path = Out(L"layout.pdf");
        ASSERT_EQ(write(path), 0);
        // Overlaps returns one description per pair of colliding texts, and each is reported as
        // its own failure.
        for (const std::string& overlap : Overlaps(path))
            ADD_FAILURE() << overlap;
    }
}

} // namespace
