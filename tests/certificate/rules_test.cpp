// The judging of readings: the grid colour rules against the limits, the names of the measurement lists, the
// limits file, and the numbers read from value texts.
#include "certificate/CertificateTestEnv.h"

#include "reports/certificate/CertificateRules.h"

using namespace ax;

namespace {

struct Rules : CertificateTestEnv {};

ZellLimits KnownLimits() {
    ZellLimits limits;
    limits.Values = {570, 770, 500, 700, 300, 650, 250, 450, 700, 110, 470, 770};
    return limits;
}

TEST_F(Rules, TerrestrialCellsFailOutsideTheirLimits) {
    const ZellLimits limits = KnownLimits();
    struct Case {
        const wchar_t *text, *standard, *measurement, *service;
        bool fails;
    } cases[] = {
        // C/N: the minimum passes, a tenth below fails; no upper bound.
        {L"25.0", L"Cofdm", L"C/N", L"Mux 1", false},
        {L"24.9", L"Cofdm", L"C/N", L"Mux 1", true},
        {L"99.0", L"Cofdm", L"c/n", L"", false},
        // POWER by service: FM, DAB, any other digital service.
        {L"50.0", L"Cofdm", L"POWER", L"FM", false},
        {L"49.9", L"Cofdm", L"POWER", L"fm", true},
        {L"70.1", L"Cofdm", L"POWER", L"FM", true},
        {L"30.0", L"Cofdm", L"POWER", L"DAB", false},
        {L"65.1", L"Cofdm", L"power", L"DAB", true},
        {L"44.9", L"Cofdm", L"POWER", L"", true},
        {L"45.0", L"Cofdm", L"POWER", L"Mux A", false},
        {L"70.0", L"DVB-T2", L"POWER", L"", false},
        // An analogue channel tests every measurement against the analogue limits.
        {L"57.0", L"Anologic", L"LEVEL", L"A1", false},
        {L"56.9", L"ANOLOGIC", L"LEVEL", L"A1", true},
        {L"40.0", L"anologic", L"C/N", L"", true},
        {L"77.1", L"Anologic", L"V/A", L"", true},
        // Other measurements pass; marks are taken off before the test.
        {L"1.0", L"Cofdm", L"MER", L"", false},
        {L"<20.5", L"Cofdm", L"C/N", L"", true},
        {L">25.5", L"Cofdm", L"C/N", L"", false},
        // No plain number: never tested.
        {L"!!", L"Anologic", L"LEVEL", L"", false},
        {L"1.0E-5", L"Anologic", L"LEVEL", L"", false},
        {L"60.0 dBuV", L"Anologic", L"LEVEL", L"", false},
        // A reading a hair under a whole tenth in binary is that tenth (4.1 x 10 against 41).
        {L"4.1", L"Cofdm", L"C/N", L"", false},
    };
    ZellLimits cn41 = limits;
    cn41.Values[TerDigitalCNMin] = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.text) + L" " + c.standard + L" " + c.measurement + L" " + c.service));
        const ZellLimits& used = std::wstring(c.text) == L"4.1" ? cn41 : limits;
        EXPECT_EQ(TerrestrialCellFails(used, c.text, c.standard, c.measurement, c.service), c.fails);
    }
}

TEST_F(Rules, SatelliteCellsAreJudgedByTheirMeasurementOnly) {
    const ZellLimits limits = KnownLimits();
    struct Case {
        const wchar_t *text, *measurement;
        bool fails;
    } cases[] = {
        {L"77.0", L"POWER", false}, {L"77.1", L"POWER", true},   {L"46.9", L"POWER", true},
        {L"11.0", L"C/N", false},   {L"10.9", L"C/N", true},     {L"2.0", L"C/N Auto", false},
        {L"10.0", L"LEVEL", false}, {L"!!", L"POWER", false},     {L"<10.0", L"C/N", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.text) + L" " + c.measurement));
        EXPECT_EQ(SatelliteCellFails(limits, c.text, c.measurement), c.fails);
    }
}

TEST_F(Rules, MeasurementNamesMapBackToTheirIds) {
    const struct {
        const wchar_t* name;
        int id;
    } cases[] = {{L"LEVEL", 0},         {L"level", 0},        {L"V/A", 1},          {L"VA", 1},
                 {L"POWER", 2},         {L"C/N", 3},          {L"cn", 3},           {L"MER", 4},
                 {L"CBER", 5},          {L"VBER", 6},         {L"OFFSET", 7},       {L"STATUS", 8},
                 {L"LM", 9},            {L"LINK MARGIN", 9},  {L"noise margin", 9}, {L"REF ICT", 10},
                 {L"REFERENCE", 10},    {L"C/N Auto", 11},    {L"CN-REFERENCED", 11}, {L"SER", 12},
                 {L"LBER", 13},         {L"Max Error", 14},   {L"ERROR", 14},       {L"FMDEVIATION", 15},
                 {L"FSM", 16},          {L"", -1},            {L"C/N ", -1},        {L"Margin", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(MeasurementIdFromName(c.name), c.id) << WideToUtf8(c.name);
    // Every name a list shows leads back to its id, for either kind of channel.
    for (const wchar_t* standard : {L"DVB-T2", L"Cofdm"})
        for (int id = 0; id < 17; ++id)
            EXPECT_EQ(MeasurementIdFromName(ShownMeasurementName(id, standard)), id) << id;
    EXPECT_EQ(ShownMeasurementName(9, L"DVB-S2"), L"LINK MARGIN");
    EXPECT_EQ(ShownMeasurementName(9, L"dvb-s2"), L"NOISE MARGIN");
}

TEST_F(Rules, LimitsAreTheLeadingIntegersOfTheirKeys) {
    WriteLimits("<TerAnalogMin>45.5</TerAnalogMin><TerAnalogMax> -3</TerAnalogMax><FMPowerMin>abc</FMPowerMin>"
                "<SatDigitalPowerMax>+12x</SatDigitalPowerMax>");
    const ZellLimits limits = ReadZellLimits();
    EXPECT_EQ(limits[TerAnalogMin], 45);
    EXPECT_EQ(limits[TerAnalogMax], -3);
    EXPECT_EQ(limits[FMPowerMin], 0);
    EXPECT_EQ(limits[FMPowerMax], 0); // missing key
    EXPECT_EQ(limits[SatDigitalPowerMax], 12);
    EXPECT_EQ(limits.Texts[TerAnalogMin], "45.5");
    EXPECT_TRUE(MessageBoxes().empty());

    // A file of another root, and no file at all: every limit 0.
    std::ofstream(ToPath(DataFolder()) / "ConfigFiles" / "Zell_Config.xml") << "<Other><TerAnalogMin>5</TerAnalogMin></Other>";
    EXPECT_EQ(ReadZellLimits().Values, (std::array<int, kZellLimitCount>{}));
    std::filesystem::remove(ToPath(DataFolder()) / "ConfigFiles" / "Zell_Config.xml");
    EXPECT_EQ(ReadZellLimits().Values, (std::array<int, kZellLimitCount>{}));
}

TEST_F(Rules, ReadingsAndDates) {
    EXPECT_EQ(Tenths(44.96), 449);
    EXPECT_EQ(Tenths(45.04), 450);
    EXPECT_EQ(Tenths(4.1), 41);
    EXPECT_EQ(Tenths(-2.3), -23);
    EXPECT_EQ(LeadingNumber(L" 12.5dB"), 12.5);
    EXPECT_EQ(LeadingNumber(L"<15.0"), 0);
    EXPECT_EQ(LeadingNumber(L""), 0);
    EXPECT_EQ(LeadingInteger(L"  +7.9"), 7);
    EXPECT_EQ(CAX4ZellReports::CertificateDate(5, 3, 2026), "05 - 03 - 2026");
    EXPECT_EQ(CAX4ZellReports::CertificateDate(5, 11, 2026), "05 - 11 - 2026");
    EXPECT_EQ(CAX4ZellReports::CertificateDate(12, 3, 2026), "12 - 03 - 2026");
    EXPECT_EQ(CAX4ZellReports::CertificateDate(31, 12, 2026), "31 - 12 - 2026");
}

} // namespace
