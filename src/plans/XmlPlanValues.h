#pragma once
// The value words of XML channel plans and how they map to the display texts held in a plan.
#include "plans/ChannelPlanTable.h"

#include <string>
#include <string_view>

namespace plans {

// Signal standard between the XML element name and the display name; writing, "ANALOG" becomes "ANALOGSAT"
// or "ANALOGTER" by the band.
std::wstring ConvertSignalTypeName(std::wstring_view name, std::wstring_view band, bool toXml);
// Terrestrial constellation word to display text; an unknown word gives "16 QAM CONSTEL".
std::wstring ConvertConstellationName(std::wstring_view value);
// Satellite constellation word to display text; an unknown word is kept, followed by " CONSTEL".
std::wstring XmlConstellationToText(std::wstring_view value);

// Display text to XML word. Out-of-range values and unknown words become fixed defaults.
std::wstring LnbTextToXml(std::wstring_view text, std::wstring_view band);
std::wstring SpectralInversionToXml(std::wstring_view text);
std::wstring SymbolRateToXml(std::wstring_view text);
std::wstring CodeRateToXml(std::wstring_view text);
std::wstring SatConstellationToXml(std::wstring_view text);
std::wstring ConstellationToXml(std::wstring_view text);
std::wstring CarriersToXml(std::wstring_view text);
std::wstring GuardToXml(std::wstring_view text);
std::wstring BandwidthToXml(const ChannelPlanRecord& plan, int channel, std::wstring_view text,
                            std::wstring_view band);
// Today's local date: form 1 year-month-day, form 2 day-month-year.
std::wstring GetTodayText(int form);

} // namespace plans
