#pragma once
// The vocabulary of plan values: every value of a plan is held as one of these display texts.
#include <array>
#include <string>
#include <string_view>

namespace plans {

class SignalTypeInfo {
public:
    // Code of a signal type name (case ignored); names outside the table give 0, the code of "DSS".
    int GetSignalTypeCode(std::wstring_view name) const;
    // " kHz" for OTHER, DAB and FM, " MHz" for every other name.
    std::wstring GetFrequencyUnit(std::wstring_view band, std::wstring_view name) const;
    // Bandwidth choices of a signal type code, in MHz (kHz for DAB and FM), separated by "&".
    std::wstring GetBandwidthList(int code, std::wstring_view band) const;
    // True when text contains part, both compared in upper case; an empty part is always contained.
    static bool ContainsNoCase(std::wstring_view text, std::wstring_view part);
};

// Signal type names in code order (index = GetSignalTypeCode).
inline constexpr std::array<std::wstring_view, 15> kSignalTypeNames = {
    L"DSS",    L"DVB-S",  L"DVB-S2", L"ANALOG", L"ATSC(8-VSB)", L"DVB-T/H", L"ITU J.83B", L"DVB-C",
    L"DVB-T2", L"ISDB-T", L"DVB-C2", L"OTHER",  L"DAB",         L"DTMB",    L"FM"};

inline constexpr std::array<std::wstring_view, 9> kTerAnalogStandards = {
    L"PAL BG", L"PAL DK", L"PAL I", L"PAL M", L"PAL N", L"NTSC M", L"SECAM BG", L"SECAM DK", L"SECAM L"};
inline constexpr std::wstring_view kSatAnalogStandard = L"SAT.ANALOG";

inline constexpr std::array<std::wstring_view, 8> kLnbTexts = {L"EXTERNAL LNB",  L"5V LNB",       L"13V LNB",
                                                               L"15V LNB",       L"18V LNB",      L"24V LNB",
                                                               L"13V+22kHz LNB", L"18V+22kHz LNB"};

inline constexpr std::array<std::wstring_view, 2> kSpectralInversionTexts = {L"SP.INV.OFF", L"SP.INV.ON"};

inline constexpr std::array<std::wstring_view, 13> kCodeRateTexts = {
    L"1/2 CODE RATE", L"2/3 CODE RATE", L"3/4 CODE RATE", L"4/5 CODE RATE", L"5/6 CODE RATE",
    L"6/7 CODE RATE", L"7/8 CODE RATE", L"1/4 CODE RATE", L"1/3 CODE RATE", L"2/5 CODE RATE",
    L"3/5 CODE RATE", L"8/9 CODE RATE", L"9/10 CODE RATE"};

inline constexpr std::array<std::wstring_view, 14> kConstellationTexts = {
    L"16 QAM CONSTEL",   L"32 QAM CONSTEL",   L"64 QAM CONSTEL", L"128 QAM CONSTEL", L"256 QAM CONSTEL",
    L"1024 QAM CONSTEL", L"4096 QAM CONSTEL", L"QPSK CONSTEL",   L"8PSK CONSTEL",    L"BPSK CONSTEL",
    L"DQPSK CONSTEL",    L"16APSK CONSTEL",   L"32APSK CONSTEL", L"8VSB CONSTEL"};

inline constexpr std::array<std::wstring_view, 3> kCarriersTexts = {L"2K CARRIERS", L"4K CARRIERS",
                                                                    L"8K CARRIERS"};
inline constexpr std::array<std::wstring_view, 4> kGuardTexts = {L"1/4 GUARD", L"1/8 GUARD", L"1/16 GUARD",
                                                                 L"1/32 GUARD"};

// The largest typed values the channel configuration accepts: a symbol rate below 75000, a satellite
// bandwidth (any type but OTHER) above 0 and up to 80. The XML writer keeps every value it accepts.
inline constexpr int kMaxSymbolRate = 74999;
inline constexpr double kMaxSatBandwidth = 80;

// Forms built from numbers.
std::wstring BandwidthText(float megahertz);  // "%.2f MHz BW"
std::wstring SymbolRateText(int kiloSymbols); // "%d SYMB.RATE"
std::wstring FrequencyOffsetText(int offset); // "%d FR OFFSET"
std::wstring FrequencyText(float megahertz);  // "%f"

// Distance in MHz from a terrestrial channel's vision carrier to its centre, for a bandwidth text.
float GetVideoCarrierOffset(std::wstring_view bandwidth);
// The bandwidth, "%.1f0", from a vision carrier and a centre text: 497.25 and 500 give "8.00".
std::wstring GetBandwidthFromCarriers(std::wstring_view vision, std::wstring_view centre);

} // namespace plans
