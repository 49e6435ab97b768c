#pragma once
// What the certificate's grids and page judge a reading by: the twelve limits of Zell_Config.xml (tenths of a
// dB, or of a dBµV for levels), the reading of a value text as a number, and the pass or fail of a grid cell.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ax {

enum ZellLimit {
    TerAnalogMin,
    TerAnalogMax,
    FMPowerMin,
    FMPowerMax,
    DABPowerMin,
    DABPowerMax,
    TerDigitalCNMin,
    TerDigitalPowerMin,
    TerDigitalPowerMax,
    SatDigitalCNMin,
    SatDigitalPowerMin,
    SatDigitalPowerMax,
    kZellLimitCount
};

struct ZellLimits {
    std::array<int, kZellLimitCount> Values{};
    std::array<std::string, kZellLimitCount> Texts; // as read, empty for a missing key
    int operator[](ZellLimit limit) const { return Values[limit]; }
};

// The limits of the data folder's ConfigFiles/Zell_Config.xml; an unreadable file shows the XML reader's box
// and gives every limit 0, as does a missing key.
ZellLimits ReadZellLimits();
const wchar_t* ZellLimitName(ZellLimit limit);

// The leading decimal integer of a text: leading blanks, one sign, then digits; 0 when there are none.
int LeadingInteger(std::wstring_view text);
// The leading decimal number of a text (exponent forms included); 0 when there is none.
double LeadingNumber(std::wstring_view text);
// A reading in tenths, truncated toward zero. The reading is a decimal text, so a product a hair below a whole
// number of tenths (4.1 x 10 = 40.999...) is taken as that number.
int Tenths(double value);

// The grid's number test: the text without its "<" and ">" marks when what is left reads wholly as a plain
// decimal number (no exponent, no unit); nothing otherwise.
std::optional<double> GridNumber(std::wstring_view text);

// Whether a terrestrial grid cell fails its limits; `measurement` is the name its column shows.
bool TerrestrialCellFails(const ZellLimits& limits, std::wstring_view text, std::wstring_view standard,
                          std::wstring_view measurement, std::wstring_view service);
// Whether a satellite grid cell fails its limits (only the measurement decides).
bool SatelliteCellFails(const ZellLimits& limits, std::wstring_view text, std::wstring_view measurement);

// The id of a measurement name shown in the grids (letter case ignored); -1 for any other name.
int MeasurementIdFromName(std::wstring_view name);
// Whether a channel's standard text names an analogue channel.
bool IsAnalogueStandard(std::wstring_view standard);
// The flat types of the flat panel: "", then flat, Off Air and Launch in the loaded language.
std::array<std::wstring, 4> FlatTypeNames();

} // namespace ax
