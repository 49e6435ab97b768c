/*
 * Turns the limits file and the texts of readings into numbers and judges one against the other,
 * in tenths. The grid's cells go through GridNumber, which rejects anything but a plain number,
 * and are then compared with a small tolerance. The certificate page uses the more lenient
 * LeadingNumber with Tenths and does its own comparison. The limits are read in one go by
 * ReadZellLimits and passed in by the caller, so the tests keep no state.
 */
#include "reports/certificate/CertificateRules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/ReportInfoDlg.h"

namespace ax {

namespace {

// Must stay in the order of ZellLimit, as the same index picks the XML key and the place of its
// value.
const wchar_t* const kLimitNames[kZellLimitCount] = {
    L"TerAnalogMin",       L"TerAnalogMax",       L"FMPowerMin",      L"FMPowerMax",
    L"DABPowerMin",        L"DABPowerMax",        L"TerDigitalCNMin", L"TerDigitalPowerMin",
    L"TerDigitalPowerMax", L"SatDigitalCNMin",    L"SatDigitalPowerMin", L"SatDigitalPowerMax"};

// The single-byte form of a text, which is what the numbers are read from.
std::string Narrow(std::wstring_view text) {
    // Gives one byte per character. Anything outside ASCII becomes "?", which ends a number just
    // as a unit would.
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Compares with the looked-up text for the name, whereas "C/N" is tested as a fixed word.
bool IsPowerName(std::wstring_view measurement) {
    return EqualsNoCase(measurement, ReportText(314, L"415"));
}

// A value on a limit passes, and the margin of 1e-6 absorbs binary rounding. Nothing is truncated:
// 80.05 gives 800.5 tenths and is outside a high limit of 800.
bool Outside(double tenths, int low, int high) {
    return double(low) > tenths + 1e-6 || tenths - 1e-6 > double(high);
}

} // namespace

const wchar_t* ZellLimitName(ZellLimit limit) {
    return kLimitNames[limit];
}

ZellLimits ReadZellLimits() {
    ZellLimits limits;
    const XmlTreeNode top = XmlTreeNode::OpenFile(DataFolderPath() + L"/ConfigFiles/Zell_Config.xml", nullptr);
    const XmlTreeNode root = DocumentElement(top, L"ZellReport");
    for (int i = 0; i < kZellLimitCount; ++i) {
        const wchar_t* text = root.GetChildNodeByName(kLimitNames[i]).GetText(0);
        // The text is kept beside the number so that a key holding 0 can be told from a missing
        // one.
        limits.Texts[i] = text ? Narrow(text) : "";
        limits.Values[i] = text ? LeadingInteger(text) : 0;
    }
    return limits;
}

int LeadingInteger(std::wstring_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t' || text[at] == L'\n' || text[at] == L'\r'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    long long value = 0;
    // Stopping once the value reaches ten thousand million keeps it far from overflowing long
    // long, and the clamp then brings it into the range of int: "99999999999" gives 2147483647.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9' && value < 10000000000LL; ++at)
        value = value * 10 + (text[at] - L'0');
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double LeadingNumber(std::wstring_view text) {
    std::string narrow = Narrow(text);
    size_t at = narrow.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) return 0;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over.
    if (narrow[at] == '+') ++at;
    double value = 0;
    const auto [end, error] = std::from_chars(narrow.data() + at, narrow.data() + narrow.size(), value);
    // A number too large for a double comes back as an error, and "inf" or "nan" would be parsed
    // as values; all of them give 0.
    return error == std::errc() && std::isfinite(value) ? value : 0;
}

int Tenths(double value) {
    // The margin is added away from zero, so it works for negative readings too: 59.96 gives 599
    // and -0.55 gives -5.
    const double tenths = value * 10;
    return int(std::trunc(tenths + (tenths < 0 ? -1e-6 : 1e-6)));
}

std::optional<double> GridNumber(std::wstring_view text) {
    std::wstring plain;
    for (wchar_t c : text)
        if (c != L'<' && c != L'>') plain += c;
    const double value = LeadingNumber(plain);
    // The longest double has 309 digits before the point, so with sign, point and six decimals it
    // fits.
    char rendered[400];
    const auto end = std::to_chars(rendered, rendered + sizeof rendered, value, std::chars_format::fixed, 6).ptr;
    // The text must occur in its own number written out: "45.6" is found in "45.600000", but "45.6
    // dB" and "4e1" (40.000000) are not found in theirs.
    if (std::string_view(rendered, size_t(end - rendered)).find(Narrow(plain)) == std::string_view::npos)
        return std::nullopt;
    return value;
}

bool TerrestrialCellFails(const ZellLimits& limits, std::wstring_view text, std::wstring_view standard,
                          std::wstring_view measurement, std::wstring_view service) {
    const std::optional<double> value = GridNumber(text);
    // A text that is no plain number cannot fail.
    if (!value) return false;
    const double tenths = *value * 10;
    // Comes before the measurement is looked at, so an analogue channel is held to the same two
    // limits whatever the column shows.
    if (IsAnalogueStandard(standard)) return Outside(tenths, limits[TerAnalogMin], limits[TerAnalogMax]);
    if (IsPowerName(measurement)) {
        if (EqualsNoCase(service, L"FM")) return Outside(tenths, limits[FMPowerMin], limits[FMPowerMax]);
        if (EqualsNoCase(service, L"DAB")) return Outside(tenths, limits[DABPowerMin], limits[DABPowerMax]);
        return Outside(tenths, limits[TerDigitalPowerMin], limits[TerDigitalPowerMax]);
    }
    // More C/N is better, so there is no upper limit; with a limit of 260, 25.9 fails and 26
    // passes.
    if (EqualsNoCase(measurement, L"C/N")) return double(limits[TerDigitalCNMin]) > tenths + 1e-6;
    return false;
}

bool SatelliteCellFails(const ZellLimits& limits, std::wstring_view text, std::wstring_view measurement) {
    const std::optional<double> value = GridNumber(text);
    if (!value) return false;
    const double tenths = *value * 10;
    if (IsPowerName(measurement)) return Outside(tenths, limits[SatDigitalPowerMin], limits[SatDigitalPowerMax]);
    if (EqualsNoCase(measurement, L"C/N")) return double(limits[SatDigitalCNMin]) > tenths + 1e-6;
    return false;
}

int MeasurementIdFromName(std::wstring_view name) {
    return CDataLoggerParser::GetMeasurementId(name);
}

bool IsAnalogueStandard(std::wstring_view standard) {
    // CertificateTable::CopyFrom tests for the same word when it picks a frequency, so the two
    // must stay alike.
    return EqualsNoCase(standard, L"ANOLOGIC");
}

std::array<std::wstring, 4> FlatTypeNames() {
    // The positions count: DrawResidentialRows takes entry 1 as the type of a flat.
    return {L"", ReportText(560, L"661"), ReportText(561, L"662"), ReportText(562, L"663")};
}

} // namespace ax
