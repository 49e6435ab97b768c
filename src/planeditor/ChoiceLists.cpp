/*
 * Each function returns a reference to a constant list built on its first call and kept until the
 * program ends, so callers may hold the reference without copying. The items are views of string
 * literals and own no text. Position turns a stored plan text into its index in such a list, which
 * ties the spelling and order here to both the texts and the indexes in use.
 */
#include "planeditor/ChoiceLists.h"

#include <algorithm>

namespace choice_lists {

// The two lists number their items independently, so an index only has meaning with the same
// satellite flag: OTHER is 4 in the satellite list and 10 in the other.
const Items& SignalTypes(bool satellite) {
    static const Items sat = {L"ANALOG", L"DSS", L"DVB-S", L"DVB-S2", L"OTHER"};
    static const Items ter = {L"ANALOG", L"DVB-T2",      L"DVB-C",   L"DVB-C2",    L"ISDB-T", L"DTMB",
                              L"FM",     L"ATSC(8-VSB)", L"DVB-T/H", L"ITU J.83B", L"OTHER",  L"DAB"};
    return satellite ? sat : ter;
}

const Items& Systems() {
    static const Items items = {L"NTSC M",   L"PAL BG",   L"PAL DK",  L"PAL I",     L"PAL M",
                                L"PAL N",    L"SECAM BG", L"SECAM DK", L"SECAM L", L"SAT.ANALOG"};
    return items;
}

const Items& LnbSupplies() {
    static const Items items = {L"EXTERNAL LNB", L"5V LNB",  L"13V LNB",       L"15V LNB",
                                L"18V LNB",      L"24V LNB", L"13V+22kHz LNB", L"18V+22kHz LNB"};
    return items;
}

const Items& SpectralInversions() {
    static const Items items = {L"SP.INV.OFF", L"SP.INV.ON"};
    return items;
}

const Items& CodeRates() {
    static const Items items = {L"1/2 CODE RATE", L"1/3 CODE RATE", L"1/4 CODE RATE", L"2/3 CODE RATE",
                                L"2/5 CODE RATE", L"3/4 CODE RATE", L"3/5 CODE RATE", L"4/5 CODE RATE",
                                L"5/6 CODE RATE", L"6/7 CODE RATE", L"7/8 CODE RATE", L"8/9 CODE RATE",
                                L"9/10 CODE RATE"};
    return items;
}

const Items& Constellations() {
    static const Items items = {L"16 QAM CONSTEL",   L"32 QAM CONSTEL",  L"64 QAM CONSTEL",  L"128 QAM CONSTEL",
                                L"256 QAM CONSTEL",  L"QPSK CONSTEL",    L"8PSK CONSTEL",    L"1024 QAM CONSTEL",
                                L"16APSK CONSTEL",   L"32APSK CONSTEL",  L"4096 QAM CONSTEL", L"BPSK CONSTEL",
                                L"DQPSK CONSTEL",    L"8VSB CONSTEL"};
    return items;
}

const Items& CarrierModes() {
    static const Items items = {L"2K CARRIERS", L"4K CARRIERS", L"8K CARRIERS"};
    return items;
}

const Items& GuardIntervals() {
    static const Items items = {L"1/4 GUARD", L"1/8 GUARD", L"1/16 GUARD", L"1/32 GUARD"};
    return items;
}

// Searches from the front, so a duplicate would yield its first place. In Systems, "PAL I" gives
// 3, while "pal i" or an empty text gives -1, which callers must check before indexing.
int Position(const Items& items, std::wstring_view text) {
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : int(found - items.begin());
}

} // namespace choice_lists
