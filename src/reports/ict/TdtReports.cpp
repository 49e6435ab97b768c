/*
 * Sorts the channels and test points of one data logger file for the installation reports and
 * exports them as protocol XML. A channel's class follows from its standard word, and the paging
 * helpers count and page the channels of one class in store order. Test points find their branch
 * through the typed texts in PointTexts, which BranchPoints reads afresh for each branch. The XML
 * writers go over the channels once per section and take their values through FindMeasurement and
 * AddBranchValues. PointTexts, ChannelNames, InputPoint, OutputPoint and BranchLimit must be set
 * before a writer runs, and RowsPerPage before the paging helpers.
 */
#include "reports/ict/TdtReports.h"

#include <tuple>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/ict/ObservationDlg.h"

namespace ax {

namespace {

XmlTreeNode Add(XmlTreeNode parent, const wchar_t* name) {
    return parent.AddChild(name, false);
}

// Adds a leaf element with its text and returns nothing; an element that takes children needs the
// overload above, which returns the node.
void Add(XmlTreeNode parent, const wchar_t* name, const std::wstring& text) {
    parent.AddChild(name, false).AddText(text.c_str());
}

} // namespace

// Takes MHz, so a stored frequency in kHz must be divided by 1000 first. The limits are exclusive
// and tested from the highest down: 606 is still UHF BIV, 606.5 is UHF BV, and 68 falls through to
// VHF BI.
std::wstring CTdtReports::GetBandName(float megahertz) {
    if (megahertz > 606) return L"UHF BV";
    if (megahertz > 230) return L"UHF BIV";
    if (megahertz > 110) return L"VHF BIII";
    if (megahertz > 68) return L"FM";
    return L"VHF BI";
}

// The system is compared with its letter case. An unknown or empty system gives 0, which puts the
// sound carrier on the vision carrier's frequency in the XML.
float CTdtReports::GetSoundCarrierOffset(const std::wstring& system) {
    if (system == L"BG") return 5.5f;
    if (system == L"DK" || system == L"L") return 6.5f;
    if (system == L"I") return 6.0f;
    if (system == L"M" || system == L"N") return 4.5f;
    return 0;
}

// Only the records of the last check count: an earlier check's records beyond WorstCount are stale.
int CTdtReports::FindWorstByBranch(int j) const {
    if (j < 0 || j >= kBranchRecords) return -1;
    // The first matching record wins when a branch has several worst records.
    for (int i = 0; i < WorstCount && i < kBranchRecords; ++i)
        if (EqualsNoCase(WorstList[i].Branch, BestList[j].Branch)) return i;
    return -1;
}

void CTdtReports::AskObservation(int i, const std::wstring& prompt) {
    // Question i owns elements 2i and 2i + 1, so with six elements only 0 to 2 pass; another index
    // leaves the observations as they are and shows no dialog.
    if (i < 0 || 2 * i + 1 >= int(Observations.size())) return;
    CObservationDlg dialog(nullptr);
    dialog.Prompt = prompt;
    const bool given = dialog.DoModal() == ui::IDOK;
    // Both elements are written on either answer, so a refused question also clears the text left
    // by an earlier report.
    Observations[2 * i] = given ? L"true" : L"false";
    Observations[2 * i + 1] = given ? dialog.Observation : L"";
}

// The channel index is not checked here; the loops that call this stay below both ChannelCount and
// kChannelRecords.
bool CTdtReports::IsAnalogChannel(int channel) const {
    return EqualsNoCase(Channels[channel].StandardWord, L"Anologic");
}

// A channel without a standard word has no BER measured, so the BER class leaves it out with FM.
bool CTdtReports::InClass(PageClass kind, int c) const {
    const bool analog = IsAnalogChannel(c);
    const std::wstring& word = Channels[c].StandardWord;
    // Digital means merely not analog, so FM channels and channels without a standard word belong
    // to it. Ber is the narrower class, which is why the two need separate counts and page starts.
    return kind == PageClass::Analog    ? analog
           : kind == PageClass::Digital ? !analog
                                        : !analog && !word.empty() && !EqualsNoCase(word, L"FM");
}

int CTdtReports::PageStart(PageClass kind, int k) {
    int member = 0;
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (!InClass(kind, c)) continue;
        // Counts the class members passed so far: with 10 rows a page, page 2 starts at the
        // channel that has 10 members before it. A k below 1 matches no channel and ends like a
        // page past the last.
        if (member == (k - 1) * RowsPerPage && k >= 1) return c;
        ++member;
    }
    // Reached for each of the three classes, not just the analog one. The ChannelCount returned
    // means "no such page" and must not be used as a channel index.
    AnalogPending = false;
    return ChannelCount;
}

int CTdtReports::GetAnalogPageStart(int k) {
    return PageStart(PageClass::Analog, k);
}

int CTdtReports::GetDigitalPageStart(int k) {
    return PageStart(PageClass::Digital, k);
}

int CTdtReports::GetBerPageStart(int k) {
    return PageStart(PageClass::Ber, k);
}

int CTdtReports::CountInClass(PageClass kind) const {
    int count = 0;
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c)
        count += InClass(kind, c);
    return count;
}

int CTdtReports::CountDigitalChannels() const {
    return CountInClass(PageClass::Digital);
}

int CTdtReports::CountBerChannels() const {
    return CountInClass(PageClass::Ber);
}

int CTdtReports::RowsOnChannelPage(int count, int k) const {
    // With 10 rows a page and 23 channels, pages 1 and 2 have 10 rows and page 3 has 23 % 10 = 3.
    // With 20 channels page 2 is still full, since 20 / 10 >= 2. A k past the last page also gets
    // the remainder, so k must be a page that exists. The max keeps the remainder from dividing by
    // zero.
    return RowsPerPage > 0 && count / RowsPerPage >= k ? RowsPerPage : count % std::max(RowsPerPage, 1);
}

// ---- Protocol XML ----------------------------------------------------------------------------------------

// The measurement id when the channel carries it, else -1. Level and power are taken by their ids, so the
// lookup does not depend on the loaded language's texts.
int CTdtReports::FindMeasurement(int channel, const std::wstring& name) const {
    // The name must match exactly, and the lowest id wins. The id returned is the one ValueText
    // takes, and callers leave out the element when it is -1.
    for (int id = 0; id < kMeasurements; ++id)
        if (Channels[channel].Present[id] == 1 && GetMeasurementName(uint8_t(id)) == name) return id;
    return -1;
}

std::pair<int, int> CTdtReports::BranchPoints(int branch) const {
    const std::wstring number = std::to_wstring(branch);
    // The type words come from the report texts, so they have to be the same words that PointTexts
    // was filled with.
    const std::wstring best = ReportText(409, L"510"), worst = ReportText(417, L"518");
    int bestPoint = -1, worstPoint = -1;
    for (int p = 0; p < TestPointCount && p < kMaxTestPoints; ++p) {
        // Compared as text: a point typed "01" does not belong to branch 1.
        if (PointTexts[2 * p] != number) continue;
        const std::wstring& type = PointTexts[2 * p + 1];
        // An empty word would be found in every type text, so it is skipped. When several points
        // of a branch have the same type, the last one in store order is taken. A text that holds
        // both words counts as best.
        if (!best.empty() && type.find(best) != std::wstring::npos)
            bestPoint = p;
        else if (!worst.empty() && type.find(worst) != std::wstring::npos)
            worstPoint = p;
    }
    return {bestPoint, worstPoint};
}

std::wstring CTdtReports::FrequencyText(float stored) const {
    // An attenuation test stores its frequencies in MHz already; other files are divided by 1000,
    // so 474000 is written as 474 MHz.
    return FixedTwo(AttenuationTest ? stored : stored / 1000.0f);
}

// One RAMAL per branch with a best and a worst point: its number twice, then the best and worst values of
// the first measurement and of the second (each pair left out when the channel lacks the measurement).
void CTdtReports::AddBranchValues(XmlTreeNode branches, int c, int first, int second) const {
    for (int b = 1; b <= BranchLimit; ++b) {
        const auto [best, worst] = BranchPoints(b);
        // A branch with only one of its two points gets no RAMAL at all.
        if (best < 0 || worst < 0) continue;
        XmlTreeNode branch = Add(branches, L"RAMAL");
        Add(branch, L"NOMBRE_MEJOR", std::to_wstring(b));
        Add(branch, L"NOMBRE_PEOR", std::to_wstring(b));
        // The literals decay to pointers, so both tuples have the same type, as the braced list
        // requires. An id of -1 drops its pair but keeps the RAMAL with its two names.
        for (auto [id, bestName, worstName] : {std::tuple{first, L"VALOR_MEJOR1", L"VALOR_PEOR1"},
                                               std::tuple{second, L"VALOR_MEJOR2", L"VALOR_PEOR2"}}) {
            if (id < 0) continue;
            Add(branch, bestName, WrappedValue(ValueText(c, id, best)));
            Add(branch, worstName, WrappedValue(ValueText(c, id, worst)));
        }
    }
}

// Writes the terrestrial protocol in five passes over the channels: amplifier values of analog and
// of other channels, branch values of the same two groups, then the BER section. The result is
// that of WriteReportXml.
int CTdtReports::WriteTerrestrialXml(std::wstring path) const {
    XmlTreeNode declaration = XmlTreeNode::CreateTopNode(L"xml", true);
    declaration.AddAttribute(L"version", L"1.0");
    XmlTreeNode top = Add(declaration, L"CAPTACION_Y_DISTRIBUCION_TERRENAL");
    // A pair of values of one measurement at two test points, both or neither.
    auto pair = [this](XmlTreeNode parent, int c, int id, const wchar_t* first, int firstPoint, const wchar_t* second,
                       int secondPoint) {
        if (id < 0 || firstPoint < 0 || secondPoint < 0) return;
        Add(parent, first, WrappedValue(ValueText(c, id, firstPoint)));
        Add(parent, second, WrappedValue(ValueText(c, id, secondPoint)));
    };
    // The same scaling as FrequencyText, but kept as a number for the band and the sound carrier:
    // a stored 471250 with system BG gives 471.25 + 5.5 = 476.75.
    auto video = [this](int c) { return AttenuationTest ? Channels[c].Frequency : Channels[c].Frequency / 1000.0f; };
    auto sound = [&](int c) { return FixedTwo(video(c) + GetSoundCarrierOffset(Channels[c].AnalogStandard)); };

    // The section nodes are made before the passes, so their order in the document is fixed and a
    // section without channels is still present.
    XmlTreeNode rf = Add(top, L"SENALESRF");
    XmlTreeNode analogRf = Add(rf, L"TELEVISION_ANALOGICA_RF");
    XmlTreeNode digitalRf = Add(rf, L"TELEVISION_DIGITAL_RF");
    XmlTreeNode user = Add(top, L"SENALESUSUARIOA");
    XmlTreeNode analogUser = Add(user, L"TELEVISION_ANALOGICA_A");
    XmlTreeNode digitalUser = Add(user, L"TELEVISION_DIGITAL_A");
    XmlTreeNode ber = Add(top, L"BER_TERRENAL");
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        const DataLoggerChannelRecord& channel = Channels[c];
        if (!IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(analogRf, L"SENALRFA");
        Add(signal, L"CANAL", channel.Name);
        Add(signal, L"BANDA", GetBandName(video(c)));
        Add(signal, L"FRECUENCIA_PV_EMISOR", FrequencyText(channel.Frequency));
        Add(signal, L"FRECUENCIA_PS_EMISOR", sound(c));
        Add(signal, L"NOMBRE_EMISION", ChannelNames[c]);
        pair(signal, c, FindMeasurement(c, L"LEVEL"), L"PV_ENTRADA", InputPoint, L"PV_SALIDA", OutputPoint);
        pair(signal, c, FindMeasurement(c, L"VA"), L"PV-PS_ENTRADA", InputPoint, L"PV-PS_SALIDA", OutputPoint);
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        // The analog word is the only filter, so FM channels are listed here with the digital
        // ones.
        if (IsAnalogChannel(c)) continue;
        const DataLoggerChannelRecord& channel = Channels[c];
        XmlTreeNode signal = Add(digitalRf, L"SENALRFD");
        // The band and carrier come from TuneFrequency here, while the analog pass reads
        // Frequency.
        Add(signal, L"CANAL", channel.Name);
        Add(signal, L"BANDA",
            GetBandName(AttenuationTest ? channel.TuneFrequency : channel.TuneFrequency / 1000.0f));
        Add(signal, L"FRECUENCIA_PORTADORA_EMISOR", FrequencyText(channel.TuneFrequency));
        Add(signal, L"NOMBRE_EMISION", ChannelNames[c]);
        pair(signal, c, FindMeasurement(c, L"POWER"), L"FC_ENTRADA", InputPoint, L"FC_SALIDA", OutputPoint);
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (!IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(analogUser, L"SENALAA");
        Add(signal, L"CANAL", Channels[c].Name);
        // In this section PV and PV-PS hold the vision and sound frequencies; the measured LEVEL
        // and VA values go into RAMALES.
        Add(signal, L"PV", FrequencyText(Channels[c].Frequency));
        Add(signal, L"PV-PS", sound(c));
        AddBranchValues(Add(signal, L"RAMALES"), c, FindMeasurement(c, L"LEVEL"), FindMeasurement(c, L"VA"));
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(digitalUser, L"SENALAD");
        Add(signal, L"CANAL", Channels[c].Name);
        Add(signal, L"FC", FrequencyText(Channels[c].TuneFrequency));
        AddBranchValues(Add(signal, L"RAMALES"), c, FindMeasurement(c, L"POWER"), -1);
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(ber, L"SENALBER");
        Add(signal, L"FRECUENCIA", FrequencyText(Channels[c].TuneFrequency));
        XmlTreeNode branches = Add(signal, L"RAMALES");
        for (int b = 1; b <= BranchLimit; ++b) {
            // BER needs just the worst point, so a branch without a best point is listed here
            // though AddBranchValues leaves it out.
            const int worst = BranchPoints(b).second;
            if (worst < 0) continue;
            XmlTreeNode branch = Add(branches, L"RAMAL");
            const std::wstring number = std::to_wstring(b);
            // Each name is written only along with its value, as "BER1" or "MER1" for branch 1. A
            // channel with neither measurement leaves an empty RAMAL.
            if (const int vber = FindMeasurement(c, L"VBER"); vber >= 0) {
                Add(branch, L"VALOR_PEOR1", WrappedValue(ValueText(c, vber, worst)));
                Add(branch, L"NOMBRE_PEOR", L"BER" + number);
            }
            if (const int mer = FindMeasurement(c, L"MER"); mer >= 0) {
                Add(branch, L"VALOR_PEOR2", WrappedValue(ValueText(c, mer, worst)));
                Add(branch, L"NOMBRE_PEOR2", L"MER" + number);
            }
        }
    }
    return WriteReportXml(declaration, path);
}

int CTdtReports::WriteSatelliteXml(std::wstring path) const {
    XmlTreeNode declaration = XmlTreeNode::CreateTopNode(L"xml", true);
    declaration.AddAttribute(L"version", L"1.0");
    // An IF test has a document of its own, with analog channels only and under the terrestrial
    // top element, and returns before the satellite sections are made.
    if (SatIfTest) {
        XmlTreeNode user = Add(Add(declaration, L"CAPTACION_Y_DISTRIBUCION_TERRENAL"), L"SENALESUSUARIOB");
        for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
            if (!IsAnalogChannel(c)) continue;
            XmlTreeNode signal = Add(user, L"SENALAB");
            Add(signal, L"FRECUENCIA", FrequencyText(Channels[c].TuneFrequency));
            // The output level is the REFERENCE value at test point 0, whatever OutputPoint is.
            if (const int reference = FindMeasurement(c, L"REFERENCE"); reference >= 0)
                Add(signal, L"NIVEL_SALIDA", WrappedValue(ValueText(c, reference, 0)));
            AddBranchValues(Add(signal, L"RAMALES"), c, FindMeasurement(c, L"LEVEL"), -1);
        }
        return WriteReportXml(declaration, path);
    }
    XmlTreeNode top = Add(declaration, L"CAPTACION_Y_DISTRIBUCION_SATELITE");
    XmlTreeNode levels = Add(top, L"NIVELESAMPLI");
    XmlTreeNode ber = Add(top, L"BER_SATELITE");
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(levels, L"SENALAM");
        Add(signal, L"FRECUENCIA", FrequencyText(Channels[c].TuneFrequency));
        const int power = FindMeasurement(c, L"POWER");
        // Input and output are written together or not at all; the branches below do not depend on
        // either point.
        if (power >= 0 && InputPoint >= 0 && OutputPoint >= 0) {
            Add(signal, L"NIVEL_ENTRADA", WrappedValue(ValueText(c, power, InputPoint)));
            Add(signal, L"NIVEL_SALIDA", WrappedValue(ValueText(c, power, OutputPoint)));
        }
        AddBranchValues(Add(signal, L"RAMALES"), c, power, -1);
    }
    for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
        if (IsAnalogChannel(c)) continue;
        XmlTreeNode signal = Add(ber, L"SENALBER_S");
        Add(signal, L"FRECUENCIA", FrequencyText(Channels[c].TuneFrequency));
        XmlTreeNode branches = Add(signal, L"RAMALES");
        const std::wstring& word = Channels[c].StandardWord;
        // The second generation standards take LBER in place of VBER, whatever the letter case of
        // the word.
        const bool second = EqualsNoCase(word, L"DVB-S2") || EqualsNoCase(word, L"DVB-T2") || EqualsNoCase(word, L"DVB-C2");
        const int id = FindMeasurement(c, second ? L"LBER" : L"VBER");
        for (int b = 1; b <= BranchLimit; ++b) {
            const int worst = BranchPoints(b).second;
            if (worst < 0) continue;
            XmlTreeNode branch = Add(branches, L"RAMAL");
            Add(branch, L"NOMBRE_PEOR", std::to_wstring(b));
            // The branch name stays even when the channel lacks the measurement, unlike in the
            // terrestrial BER section.
            if (id >= 0) Add(branch, L"VALOR_PEOR1", WrappedValue(ValueText(c, id, worst)));
        }
    }
    return WriteReportXml(declaration, path);
}

} // namespace ax
