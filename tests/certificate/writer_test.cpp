// The certificate writer: its tables, their reset, and the one-page PDF (positions by pdftotext -bbox, the
// orange boxes from the page content, the file by qpdf --check).
#include "certificate/CertificateTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;

namespace {

struct Writer : CertificateTestEnv {
    // Terrestrial: E5 (analogue, A1), FMR (FM), C21 (Mux 1), C22LONG (Mux 2, nothing measured); test points
    // HEAD (Off Air), AMP (Launch), F1 and F2 (flats). Satellite: S0 (analogue) and S1..S5 in the low band,
    // S6..S10 in the high band.
    std::unique_ptr<CAX4ZellReports> Filled() {
        auto w = std::make_unique<CAX4ZellReports>();
        w->ServiceNames = {L"",      L"A1",    L"A2",    L"A3",    L"A4",    L"A5",    L"FM",
                           L"DAB",   L"Mux 1", L"Mux 2", L"Mux A", L"Mux B", L"Mux C", L"Mux D"};
        CertificateTable& t = w->TerTable;
        t.Kind = 7;
        t.ChannelCount = 4;
        t.TestPointCount = 4;
        const wchar_t* points[] = {L"HEAD", L"AMP", L"F1", L"F2"};
        for (int p = 0; p < 4; ++p)
            t.TestPointNames[p] = points[p];
        const struct {
            const wchar_t *name, *standard, *service;
            float khz;
        } channels[] = {{L"E5", L"Anologic", L"A1", 175250},
                        {L"FMR", L"Cofdm", L"FM", 98000},
                        {L"C21", L"Cofdm", L"Mux 1", 474000},
                        {L"C22LONG", L"Cofdm", L"Mux 2", 482000}};
        for (int c = 0; c < 4; ++c) {
            t.ChannelNames[c] = channels[c].name;
            t.ChannelStandards[c] = channels[c].standard;
            t.ChannelFrequencies[c] = channels[c].khz;
            w->ChannelServices[c] = channels[c].service;
        }
        auto set = [&t](int channel, int id, std::initializer_list<const wchar_t*> values) {
            t.Present[channel][id] = 1;
            int p = 0;
            for (const wchar_t* v : values)
                t.SetValue(channel, id, p++, v);
        };
        set(0, P::LEVEL, {L"60.0", L"80.0", L"60.0", L"56.0"});
        set(0, P::CN, {L"50.0", L"65.0"});
        set(1, P::POWER, {L"55.0", L"55.0", L"60.0", L"60.0"});
        set(2, P::POWER, {L"44.9", L"45.0", L"50.0", L"80.0"});
        set(2, P::CN, {L"<15.0", L"30.0"});
        set(2, P::VBER, {L"1.0E-5", L"2.0E-6"});
        w->TerOffAirOffset = L"0.06";
        w->TerLaunchOffset = L"0.04";

        CertificateTable& s = w->SatTable;
        s.Kind = 5;
        s.ChannelCount = 11;
        s.TestPointCount = 4;
        for (int c = 0; c < 11; ++c) {
            s.ChannelNames[c] = L"S" + std::to_wstring(c);
            s.ChannelStandards[c] = c == 0 ? L"Anologic" : L"DVB-S2";
            s.ChannelFrequencies[c] = 10000000 + 100000.f * float(c);
            s.ChannelBands[c] = int8_t(c <= 5 ? 1 + c % 2 : 3 + c % 2);
            s.Present[c][P::POWER] = 1;
            for (int p = 0; p < 4; ++p)
                s.SetValue(c, P::POWER, p, L"50.0");
        }
        s.SetValue(1, P::POWER, 0, L"46.9");
        w->SatOffAirOffset = w->SatLaunchOffset = L"0";

        const std::wstring types[] = {Text(561), Text(562), Text(560), Text(560)};
        for (int k = 0; k < 4; ++k)
            w->FlatRowTypes[k] = types[k];
        w->FlatRowCount = 4;
        w->FlatCount = 2;
        w->OffAirRow = 0;
        w->LaunchRow = 1;
        w->FlatsFromTerrestrial = true;
        w->CertificateInfo = {L"Tx North", L"", L"", L"", L"", L"", L"", L"Ann Engineer", L"High St 1", L"Bob",
                              L"Acme"};
        return w;
    }
};

TEST_F(Writer, PageLaysOutHeadingsInformationAndValues) {
    auto w = Filled();
    const std::wstring pdf = Out(L"cert.pdf");
    ASSERT_EQ(w->WriteCertificatePdf(pdf), 0);
    EXPECT_TRUE(QpdfCheck(pdf));
    EXPECT_EQ(Pages(pdf), 1);
    const auto words = Words(pdf);
    const struct {
        const char* text;
        double x, y;
    } expected[] = {
        {"SIGNAL", 400, 528},   {"Analogue", 39, 517},   {"Satellite", 711, 517}, {"Tx", 31, 507},
        {"Ann", 143, 497},      {"High", 451, 497},      {"Site", 319, 497},      {"SIGNAL", 400, 487},
        {"Radio", 235, 477},    {"Service", 39, 467},    {"A1", 95, 467},         {"Mux", 426, 467},
        {"Local", 655, 467},    {"Transmission", 39, 457}, {"Programme", 39, 435}, {"Off", 32, 407},
        {"Launch", 31, 377},    {"BER", 59, 367},        {"RESIDENTIAL", 365, 357},
        // A1: the analogue channel, its frequency in MHz, levels plus offsets, C/N as stored.
        {"175.25", 87, 453},    {"E5", 87, 433},         {"60.1", 87, 417},       {"80.0", 87, 387},
        {"50.0", 87, 407},      {"65.0", 87, 377},
        // FM: "Average Levels" across FM and DAB.
        {"98.00", 227, 453},    {"Average", 229, 433},   {"55.1", 227, 417},
        // Mux 1: 44.9 + 0.06 shows 45.0 (and is boxed, below), C/N with its sign, BER without test.
        {"C21", 283, 433},      {"45.0", 283, 417},      {"45.0", 283, 387},      {"<15.0", 283, 407},
        {"1.0E-5", 283, 397},   {"2.0E-6", 283, 367},
        // Mux 2: a name of 7 characters on two lines.
        {"C22", 311, 437},      {"LONG", 311, 427},
        // Flats: names from the first column, values of every column.
        {"Flat", 30, 347},      {"F1", 30 + 0, 347},     {"F2", 30, 337},         {"60.0", 87, 347},
        {"56.0", 87, 337},      {"80.0", 283, 337},
        // Satellite: S0 is analogue and keeps slot 0 empty, so S1..S3 take slots 1..3; S6..S9 the high band.
        {"S1", 496, 433},       {"10100.00", 496, 453},  {"46.9", 496, 417},      {"S3", 580, 433},
        {"S6", 636, 433},       {"S9", 762, 433},
        // The engineers' block, moved down by the two flats.
        {"ENGINEERS", 365, 327}, {"I", 235, 317},        {"DATE", 43, 303},       {"Bob", 255, 303},
        {"Acme", 423, 303},     {"Signed", 599, 303},
    };
    for (const auto& e : expected) {
        if (std::string(e.text) == "F1" || std::string(e.text) == "F2") continue; // after "Flat :", below
        EXPECT_TRUE(At(words, e.text, e.x, e.y)) << e.text << " at " << e.x << ", " << e.y;
    }
    EXPECT_EQ(Count(words, "F1"), 1);
    EXPECT_EQ(Count(words, "Flat"), 2);
    for (const char* hidden : {"S0", "S4", "S5", "S10", "DAB"})
        EXPECT_EQ(Count(words, hidden), std::string(hidden) == "DAB" ? 2 : 0) << hidden; // DAB: the headings only
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord& w) {
        return std::regex_match(w.text, std::regex(R"(\d\d)")) && std::abs(w.x - 99) < 0.1 &&
               std::abs(w.baseline - 303) < 0.1;
    }));
    // Out of limits: A1 Launch level 80.0, A1 Off Air C/N 50.0 (analogue limits), A1 flat 2 (56.0), Mux 1 Off
    // Air 44.96 (449 < 450), its C/N <15.0 and flat 2 (80.0), S1 Off Air 46.9. Mux 1 Launch 45.04 passes.
    std::vector<PdfBox> boxes = FilledBoxes(pdf, "1 0.6 0.4");
    const std::vector<PdfBox> wanted = {{85, 385, 28, 10},  {85, 405, 28, 10},  {85, 335, 28, 10},
                                        {281, 415, 28, 10}, {281, 405, 28, 10}, {281, 335, 28, 10},
                                        {491, 415, 42, 10}};
    EXPECT_EQ(boxes.size(), wanted.size());
    for (const PdfBox& box : wanted)
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end()) << box.x << "," << box.y;
}

// The installer's declaration and the BER values print whole.
TEST_F(Writer, DeclarationAndBerValuesPrintWhole) {
    auto w = Filled();
    w->TerTable.SetValue(2, P::VBER, 0, L"1.2E-05");
    w->SatTable.Present[1][P::VBER] = 1;
    w->SatTable.SetValue(1, P::VBER, 0, L"3.4E-07");
    w->SatTable.SetValue(1, P::VBER, 1, L"<1.0E-08");
    const std::wstring pdf = Out(L"whole.pdf");
    ASSERT_EQ(w->WriteCertificatePdf(pdf), 0);
    const std::string line = LineWith(PdfText(pdf), "I CERTIFY");
    EXPECT_EQ(line.substr(line.find_first_not_of(' ')),
              "I CERTIFY the completed details to be correct and that the system has been fully tested and is "
              "working to the specification");
    const auto words = Words(pdf);
    EXPECT_TRUE(At(words, "I", 235, 317));
    EXPECT_TRUE(At(words, "1.2E-05", 283, 397)); // Mux 1, Off Air
    EXPECT_TRUE(At(words, "2.0E-6", 283, 367));  // Mux 1, Launch
    EXPECT_TRUE(At(words, "3.4E-07", 496, 397)); // S1, Off Air
    EXPECT_TRUE(At(words, "<1.0E-08", 496, 367)); // S1, Launch
}

TEST_F(Writer, FlatCountMovesTheEngineersBlockAndEmptyTablesLeaveTheFrame) {
    CAX4ZellReports w;
    const std::wstring flat = Text(560);
    for (int k = 0; k < 25; ++k)
        w.FlatRowTypes[k] = flat;
    w.FlatRowCount = 25;
    w.FlatCount = 25;
    const std::wstring pdf = Out(L"frame.pdf");
    ASSERT_EQ(w.WriteCertificatePdf(pdf), 0);
    EXPECT_TRUE(QpdfCheck(pdf));
    const auto words = Words(pdf);
    EXPECT_TRUE(At(words, "DATE", 43, 73));
    EXPECT_TRUE(At(words, "SIGNAL", 400, 528));
    EXPECT_EQ(Count(words, "Flat"), 0); // no terrestrial or satellite file: no values, no flat names
    Run("qpdf --qdf --object-streams=disable '" + ToPath(pdf).string() + "' '" + ToPath(pdf).string() + ".qdf'");
    const std::string content = ReadFile(pdf + L".qdf");
    EXPECT_NE(content.find("29 535 m\n29 65 l"), std::string::npos); // the frame ends at y = 65
    EXPECT_NE(content.find("/Helvetica"), std::string::npos);

    // With no flat the residential band is followed by the engineers' band at once.
    w.FlatCount = 0;
    ASSERT_EQ(w.WriteCertificatePdf(pdf), 0);
    EXPECT_TRUE(At(Words(pdf), "ENGINEERS", 365, 347));
    EXPECT_NE(w.WriteCertificatePdf(Out(L"missing/folder/x.pdf")), 0);
}

TEST_F(Writer, TablesTakeAReadFileAndResetEachSideAlone) {
    auto report = BinaryReport(); // C21 (COFDM), E5 (analogue), X9; points Roof and Hall
    CAX4ZellReports w;
    w.TerTable.CopyFrom(*report, false);
    w.SatTable.CopyFrom(*report, true);
    w.Day = 14;
    w.SerialNumber = L"SN0001";
    const CertificateTable& t = w.TerTable;
    EXPECT_EQ(t.Kind, 7);
    EXPECT_EQ(t.ChannelCount, 3);
    EXPECT_EQ(t.TestPointCount, 2);
    EXPECT_EQ(t.ChannelNames[1], L"E5");
    EXPECT_EQ(t.ChannelFrequencies[1], report->Channels[1].Frequency);
    EXPECT_EQ(t.ChannelFrequencies[0], report->Channels[0].TuneFrequency);
    EXPECT_EQ(t.TestPointNames[1], L"Hall");
    for (int c = 0; c < 3; ++c)
        for (int id = 0; id < 17; ++id) {
            EXPECT_EQ(t.Present[c][id], report->Channels[c].Present[id]);
            for (int p = 0; p < 2; ++p)
                EXPECT_EQ(t.Value(c, id, p), report->ValueText(c, id, p));
        }
    EXPECT_EQ(t.Value(0, P::LEVEL, 0), L"45.2");

    w.TerTable.RowOrder[0] = 1;
    w.TerTable.RowOrder[1] = 0;
    w.SatTable.ChannelBands[0] = 3;
    w.ResetTables(true, false);
    EXPECT_EQ(t.Kind, 0);
    EXPECT_EQ(t.ChannelCount, 0);
    EXPECT_EQ(t.ChannelNames[1], L"");
    EXPECT_EQ(t.Value(0, P::LEVEL, 0), L"");
    EXPECT_EQ(t.Present[0][P::LEVEL], 0);
    EXPECT_EQ(t.RowOrder[0], 1); // row orders stay
    EXPECT_EQ(w.Day, 0);
    EXPECT_EQ(w.SerialNumber, L"");
    EXPECT_EQ(w.SatTable.Value(0, P::LEVEL, 0), L"45.2");
    EXPECT_EQ(w.SatTable.ChannelBands[0], 3);

    w.SerialNumber = L"SN2";
    w.ResetTables(false, true);
    EXPECT_EQ(w.SatTable.ChannelBands[0], 0);
    EXPECT_EQ(w.SatTable.Value(0, P::LEVEL, 0), L"");
    EXPECT_EQ(w.SerialNumber, L"SN2"); // a satellite reset leaves the store alone
}

} // namespace
