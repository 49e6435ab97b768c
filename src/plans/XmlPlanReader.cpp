/*
 * Turns a parsed plan document into a plan record, one list entry per channel. ReadXmlPlanDocument
 * looks for a band word among the root's attribute values and passes control to ReadBand, which
 * the single-band functions call directly. ReadBand fills a copy of the record: ReadHeader stores
 * the defaults, ReadChannels appends the channels, and a ChannelReader writes the parameters of
 * one channel's standard at that channel's index. The lists run in parallel, so a channel has to
 * add its entry to them even when data is missing. The slot is assigned only at the end of a
 * successful read.
 */
#include "plans/XmlPlanReader.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"
#include "plans/XmlPlanValues.h"

#include <algorithm>
#include <functional>
#include <map>

namespace plans {

namespace {

enum class Band { Ter, Sat };

// A null name becomes an empty string here, since building a std::wstring from a null pointer is
// undefined.
std::wstring Name(const XmlTreeNode& node) {
    const wchar_t* name = node.GetName();
    return name ? name : L"";
}

std::wstring Text(const XmlTreeNode& node) {
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

// An attribute fetched by name (any letter case), trimmed.
std::wstring AttributeNoCase(const XmlTreeNode& node, const wchar_t* name) {
    const wchar_t* value = node.GetAttribute(name);
    return value ? Trim(value) : L"";
}

// The first attribute named exactly "value", trimmed; empty without one.
std::wstring ExactValue(const XmlTreeNode& node) {
    // Walks the attributes by index because the letter case has to match too, which the fetch by
    // name does not require.
    for (int i = 0; i < node.AttributeCount(); ++i)
        if (std::wstring_view(node.GetAttributeName(i)) == L"value") {
            const wchar_t* value = node.GetAttributeValue(i);
            return value ? Trim(value) : L"";
        }
    return L"";
}

// "system standard" of a TV element; a standard without a system ("SAT.ANALOG") stands alone, as written.
std::wstring AnalogStandard(const XmlTreeNode& tv) {
    std::wstring system = AttributeNoCase(tv, L"system"), standard = AttributeNoCase(tv, L"standard");
    // System "PAL" with standard "BG" gives "PAL BG", the form the display tables use.
    return system.empty() && !standard.empty() ? standard : system + L" " + standard;
}

std::wstring Spaced(const std::wstring& text) {
    // Trimming comes first so that blanks at the ends do not turn into commas: " 1 2 3 " gives
    // "1,2,3".
    return ReplaceAll(Trim(text), L" ", L",");
}

void ShowWrongFormat(const std::wstring& logLine) {
    // The user sees the same general message for each refusal; the log line tells which check
    // failed and for which file.
    ShowMessage(LanguageText(281), BoxIcon::Information);
    Log(logLine);
}

// One channel's values, read into entry k of the plan's lists.
class ChannelReader {
public:
    // Holds a reference to the plan and an index, so the plan must outlive the reader, and entry k
    // must already exist in the lists it writes.
    ChannelReader(ChannelPlanRecord& plan, size_t k, Band band) : plan_(plan), k_(k), band_(band) {}

    void Standard(const XmlTreeNode& standard) {
        std::wstring name = Trim(Name(standard));
        // An unknown standard, or one of the other band, leaves entry k untouched, signal type
        // included.
        if (band_ == Band::Ter ? !TerStandard(name) : !SatStandard(name)) return;
        plan_.SignalTypeList[k_] = ConvertSignalTypeName(name, L"", false);
        for (int i = 0; i < standard.ChildCount(); ++i) {
            XmlTreeNode parameter = standard.GetChildNode(i);
            std::wstring parameterName = Name(parameter);
            // Parameters outside the standard's row are skipped: a CODERATE under DVB-T is
            // ignored, while under DVB-T2 it is stored.
            if (!Lists(name, parameterName)) continue;
            if (band_ == Band::Ter)
                TerParameter(name, parameterName, parameter);
            else
                SatParameter(name, parameterName, parameter);
        }
    }

    const std::wstring& Profiles() const { return profiles_; }

private:
    // Parameters each standard takes.
    static bool Lists(const std::wstring& standard, const std::wstring& parameter) {
        // Keyed by XML names, not display names; OTHER has one row for both bands. A standard
        // added here has no effect until TerStandard or SatStandard accepts it, and a new
        // parameter needs a branch in the band's parameter method.
        static const std::map<std::wstring, std::vector<std::wstring>> kParameters = {
            {L"DVB-T", {L"BANDWIDTH", L"SPECTRALINVERSION", L"MODE", L"GUARD"}},
            {L"DVB-T2", {L"BANDWIDTH", L"CODERATE", L"SPECTRALINVERSION", L"PLP", L"PROFILE"}},
            {L"DVB-C", {L"SYMBOLRATE", L"CONSTELLATION", L"SPECTRALINVERSION", L"BANDWIDTH"}},
            {L"DVB-C2", {L"BANDWIDTH", L"DSLICE_LIST"}},
            {L"ATSC", {L"SPECTRALINVERSION", L"BANDWIDTH"}},
            {L"J83-ANNEX-B", {L"SYMBOLRATE", L"CONSTELLATION", L"SPECTRALINVERSION", L"BANDWIDTH"}},
            {L"ISDB-T", {L"BANDWIDTH", L"MODE", L"LAYER", L"SPECTRALINVERSION"}},
            {L"DTMB", {L"BANDWIDTH"}},
            {L"FM", {L"BANDWIDTH"}},
            {L"ANALOGTER", {L"BANDWIDTH", L"TV"}},
            {L"OTHER", {L"BANDWIDTH", L"SPECTRALINVERSION"}},
            {L"DAB", {L"BANDWIDTH"}},
            {L"DVB-S", {L"SYMBOLRATE", L"CODERATE", L"SPECTRALINVERSION"}},
            {L"DVB-S2", {L"SYMBOLRATE", L"CODERATE", L"SPECTRALINVERSION", L"CONSTELLATION", L"ISI"}},
            {L"DSS", {L"SYMBOLRATE", L"SPECTRALINVERSION", L"CONSTELLATION"}},
            {L"ANALOGSAT", {L"BANDWIDTH"}},
        };
        auto row = kParameters.find(standard);
        return row != kParameters.end() &&
               std::find(row->second.begin(), row->second.end(), parameter) != row->second.end();
    }
    static bool TerStandard(const std::wstring& name) {
        for (auto s : {L"DVB-T", L"DVB-T2", L"DVB-C", L"DVB-C2", L"ATSC", L"J83-ANNEX-B", L"ISDB-T", L"DTMB",
                       L"FM", L"ANALOGTER", L"OTHER", L"DAB"})
            if (name == s) return true;
        return false;
    }
    static bool SatStandard(const std::wstring& name) {
        for (auto s : {L"DVB-S", L"DVB-S2", L"DSS", L"ANALOGSAT", L"OTHER"})
            if (name == s) return true;
        return false;
    }

    // Overwrites the entry, so of a repeated parameter the last one counts.
    void Set(TextList& list, const std::wstring& value) { list[k_] = value; }
    // A "value" form: an empty value stores nothing.
    void SetValue(TextList& list, const std::wstring& value, const std::wstring& suffix) {
        if (!value.empty()) list[k_] = value + suffix;
    }

    void TerParameter(const std::wstring& standard, const std::wstring& name, const XmlTreeNode& p) {
        std::wstring value = AttributeNoCase(p, L"value");
        if (name == L"BANDWIDTH") {
            // The unit lookup works on display names, but OTHER, DAB and FM are spelled the same
            // in XML and get kHz. XML names it does not find, such as ATSC, come back as code 0
            // and so get MHz.
            std::wstring unit =
                standard == L"ANALOGTER" ? L" MHz" : SignalTypeInfo().GetFrequencyUnit(L"TER", standard);
            SetValue(plan_.BandwidthList, value, unit + L" BW");
        } else if (name == L"SPECTRALINVERSION") {
            Set(plan_.SpInvList, L"SP.INV." + Trim(Text(p)));
        } else if (name == L"MODE") {
            SetValue(plan_.CarriersList, value, L" CARRIERS");
        } else if (name == L"GUARD") {
            SetValue(plan_.GuardList, value, L" GUARD");
        } else if (name == L"CODERATE") {
            SetValue(plan_.CodeRateList, value, L" CODE RATE");
        } else if (name == L"PLP") {
            // The text "1 2" is stored as "NONE:1,2". ReadChannels replaces it when the channel
            // also has profiles.
            Set(plan_.PlpList, L"NONE:" + Spaced(Text(p)));
        } else if (name == L"SYMBOLRATE") {
            SetValue(plan_.SymbolRateList, value, L" SYMB.RATE");
        } else if (name == L"CONSTELLATION") {
            // A word outside the constellation table becomes 16 QAM here, whereas the satellite
            // branch keeps the word and adds " CONSTEL".
            if (!value.empty()) Set(plan_.ConstellationList, ConvertConstellationName(value));
        } else if (name == L"LAYER") {
            Set(plan_.LayerList, Spaced(Text(p)));
        } else if (name == L"TV") {
            Set(plan_.AnalogStdList, AnalogStandard(p));
        } else if (name == L"DSLICE_LIST") {
            std::wstring slices;
            for (int i = 0; i < p.ChildCount(); ++i) {
                XmlTreeNode slice = p.GetChildNode(i);
                std::wstring id = AttributeNoCase(slice, L"value");
                // A slice without an id is left out. Two slices can give "0:1,2&1:3&", from which
                // the closing "&" is cut below.
                if (!id.empty()) slices += id + L":" + Spaced(Text(slice.GetChildNode(0))) + L"&";
            }
            if (!slices.empty()) Set(plan_.DsliceList, slices.substr(0, slices.size() - 1));
        } else if (name == L"PROFILE") {
            // Profiles are gathered over all PROFILE elements instead of overwriting each other,
            // and each keeps its closing "&": value "BASE" with "1 2" in its first child adds
            // "BASE:1,2&".
            if (!value.empty() && p.ChildCount() > 0)
                profiles_ += value + L":" + Spaced(Text(p.GetChildNode(0))) + L"&";
        }
    }

    void SatParameter(const std::wstring& standard, const std::wstring& name, const XmlTreeNode& p) {
        std::wstring value = ExactValue(p);
        // An empty value is stored as an empty text, not skipped as in SetValue, so a later empty
        // element clears an earlier value.
        auto suffixed = [&](const std::wstring& suffix) { return value.empty() ? L"" : value + suffix; };
        if (name == L"SYMBOLRATE")
            Set(plan_.SymbolRateList, suffixed(L" SYMB.RATE"));
        else if (name == L"CODERATE")
            Set(plan_.CodeRateList, suffixed(L" CODE RATE"));
        else if (name == L"SPECTRALINVERSION")
            Set(plan_.SpInvList, L"SP.INV." + Trim(Text(p)));
        else if (name == L"CONSTELLATION")
            Set(plan_.ConstellationList, value.empty() ? L"" : XmlConstellationToText(value));
        else if (name == L"ISI")
            Set(plan_.IsiList, Spaced(Text(p)));
        else if (name == L"BANDWIDTH" && standard == L"OTHER") {
            // OTHER is held in kHz and takes the attribute in any letter case. Its branch has to
            // stand before the general BANDWIDTH one, which would label the value MHz.
            std::wstring bandwidth = AttributeNoCase(p, L"value");
            if (!bandwidth.empty()) Set(plan_.BandwidthList, bandwidth + L" kHz BW");
        } else if (name == L"BANDWIDTH") {
            Set(plan_.BandwidthList, suffixed(L" MHz BW"));
        }
    }

    ChannelPlanRecord& plan_;
    size_t k_;
    Band band_;
    std::wstring profiles_;
};

void ReadHeader(const XmlTreeNode& header, ChannelPlanRecord& plan, Band band) {
    for (int i = 0; i < header.ChildCount(); ++i) {
        XmlTreeNode child = header.GetChildNode(i);
        std::wstring name = Name(child), text = Trim(Text(child));
        if (name == L"LNB") {
            // The display texts have no 12V supply, so a terrestrial 12V is held as "13V LNB", and
            // LnbTextToXml turns it back for that band. For satellite the trim comes after the
            // suffix is joined, so an empty element gives "LNB".
            if (band == Band::Ter)
                plan.DefaultLnb = (text == L"12V" ? L"13V" : text) + L" LNB";
            else
                plan.DefaultLnb = Trim(Text(child) + L" LNB");
        } else if (name == L"TV" && band == Band::Ter) {
            plan.DefaultAnalogStd = AnalogStandard(child);
        } else if (name == L"SIGNAL") {
            // The default type is the name of the first child node under SIGNAL, not a text or an
            // attribute.
            plan.DefaultSignalType = ConvertSignalTypeName(Name(child.GetChildNode(0)), L"", false);
        } else if (name == L"LNB-LOC-OSC" && band == Band::Sat) {
            XmlTreeNode oscillator = child.GetChildNode(0);
            plan.LocOscBand = Trim(Name(oscillator));
            // The band name is stored whatever it is, but frequencies are read for these two names
            // only: a low and high pair, or a single value.
            if (plan.LocOscBand == L"BAND_KUKA") {
                plan.LocOscLow = AttributeNoCase(oscillator, L"low");
                plan.LocOscHigh = AttributeNoCase(oscillator, L"high");
            } else if (plan.LocOscBand == L"BAND_C") {
                plan.LocOscC = AttributeNoCase(oscillator, L"value");
            }
        }
    }
}

void ReadChannels(const XmlTreeNode& channels, ChannelPlanRecord& plan, Band band) {
    // Added rather than assigned, so several CHANNELS blocks sum up. Every child node is counted,
    // and the loop adds an entry for each whatever its name, which keeps the count in line with
    // the entries.
    plan.ChannelCount += channels.ChildCount();
    for (int c = 0; c < channels.ChildCount(); ++c) {
        XmlTreeNode channel = channels.GetChildNode(c);
        plan.AppendEmptyChannelEntries();
        // The index comes from SignalTypeList but is also used on CentreFrequencyList below, so
        // these lists must have equal lengths on entry.
        size_t k = plan.SignalTypeList.size() - 1;
        std::wstring name;
        bool gotName = false, gotFrequency = false;
        for (int a = 0; a < channel.AttributeCount(); ++a) {
            std::wstring attribute = channel.GetAttributeName(a);
            const wchar_t* raw = channel.GetAttributeValue(a);
            std::wstring value = Trim(raw ? raw : L"");
            if (band == Band::Ter) attribute = Trim(attribute);
            // The flags let the first match win. A second push of a frequency for the same channel
            // would shift the entries of all later channels.
            if (attribute == L"name" && !gotName) {
                name = value;
                gotName = true;
            } else if (band == Band::Ter && attribute == L"frequency" && !gotFrequency) {
                plan.CentreFrequencyList.push_back(FrequencyText(LeadingFloat(value)));
                gotFrequency = true;
            } else if (band == Band::Sat && attribute == L"downlink" && !gotFrequency) {
                float downlink = LeadingFloat(value);
                plan.FrequencyList.push_back(FrequencyText(downlink));
                // The centre is the downlink plus 2.75, the offset GetVideoCarrierOffset gives for
                // 8 MHz: 11000 becomes 11002.75.
                plan.CentreFrequencyList.push_back(FrequencyText(downlink + 2.75f));
                gotFrequency = true;
            }
        }
        // Pushed after the attribute loop, so that a channel without a name still adds an empty
        // entry.
        plan.ChannelNameList.push_back(name);
        if (!gotFrequency) {
            // Keep every list in step: the channel's frequency stays "not set".
            Log(L"Frequency not found for channel : " + name);
            plan.CentreFrequencyList.emplace_back();
            if (band == Band::Sat) plan.FrequencyList.emplace_back();
        }

        ChannelReader reader(plan, k, band);
        for (int i = 0; i < channel.ChildCount(); ++i) {
            XmlTreeNode child = channel.GetChildNode(i);
            std::wstring childName = Trim(Name(child));
            if (childName == L"SIGNAL") {
                int items = child.ElementCount();
                // One standard is read per SIGNAL, taken at the last item's index, while
                // ReadHeader takes the first child. An empty SIGNAL is skipped, as the index would
                // be -1.
                if (items > 0) reader.Standard(child.GetChildNode(items - 1));
            } else if (childName == L"LNB") {
                std::wstring text = Trim(Text(child));
                if (band == Band::Ter && text == L"12V") text = L"13V";
                plan.LnbList[k] = text + L" LNB";
            } else if (childName == L"SAT" && band == Band::Sat) {
                plan.SatBandList[k] = AttributeNoCase(child, L"band");
                plan.PolarizationList[k] = AttributeNoCase(child, L"polarization");
            }
        }
        // The file gives the centre, and the vision carrier depends on the bandwidth, so this step
        // has to wait until the children have been read.
        if (band == Band::Ter) {
            if (!gotFrequency) {
                plan.FrequencyList.emplace_back();
            } else {
                std::wstring bandwidth = plan.BandwidthList[k];
                // Without a bandwidth, 8 MHz is assumed. "8.00 MHz BW" is cut to "8", while a kHz
                // text keeps the unit that GetVideoCarrierOffset looks for. A centre of 500 with 8
                // MHz gives 500 - 2.75 = 497.25.
                bandwidth = bandwidth.empty() ? L"8" : ReplaceAll(bandwidth, L".00 MHz BW", L"");
                float vision = LeadingFloat(plan.CentreFrequencyList[k]) - GetVideoCarrierOffset(bandwidth);
                plan.FrequencyList.push_back(FrequencyText(vision));
            }
            // Profiles take precedence over a PLP text the reader has stored for the same channel.
            if (!reader.Profiles().empty()) plan.PlpList[k] = reader.Profiles();
        }
    }
}

XmlTreeNode FindRoot(const XmlTreeNode& top, const std::wstring& rootTag) {
    // An empty tag gives an empty node without a search, which the callers refuse as a wrong
    // format.
    return rootTag.empty() ? XmlTreeNode() : top.GetChildNodeByName(rootTag.c_str());
}

bool ReadBand(const XmlTreeNode& top, const std::wstring& path, ChannelPlanRecord& slot,
              const std::wstring& rootTag, Band band) {
    XmlTreeNode root = FindRoot(top, rootTag);
    if (root.IsEmpty()) {
        ShowWrongFormat(L"Wrong XML file format :" + path);
        return false;
    }
    // All work goes into a copy, so a refusal below leaves the slot alone. Entries already in the
    // slot are carried over and new channels are added after them; pass an empty record to get
    // this file's channels alone.
    ChannelPlanRecord plan = slot;
    for (int a = 0; a < root.AttributeCount(); ++a) {
        if (std::wstring_view(root.GetAttributeName(a)) != L"name") continue;
        const wchar_t* value = root.GetAttributeValue(a);
        // Blanks and dots are dropped from the name: "Plan 1.2" becomes "Plan12".
        plan.PlanName = RemoveChars(Trim(value ? value : L""), L" .");
        plan.SourceFormat = L"XML";
        break;
    }
    if (plan.PlanName.empty()) {
        ShowWrongFormat(L"Plan name not found in " + path);
        return false;
    }
    plan.Protection = L"PROT";
    plan.Band = band == Band::Ter ? L"TER" : L"SAT";
    for (int i = 0; i < root.ChildCount(); ++i) {
        XmlTreeNode child = root.GetChildNode(i);
        std::wstring name = Name(child);
        if (band == Band::Ter) name = Trim(name);
        if (name == L"HEADER")
            ReadHeader(child, plan, band);
        else if (name == L"CHANNELS")
            ReadChannels(child, plan, band);
    }
    slot = std::move(plan);
    return true;
}

} // namespace

bool ReadXmlPlanDocument(const XmlTreeNode& top, const std::wstring& path, ChannelPlanRecord& slot,
                         const std::wstring& rootTag) {
    XmlTreeNode root = FindRoot(top, rootTag);
    if (root.IsEmpty()) {
        ShowWrongFormat(L"Wrong XML file format :" + path);
        return false;
    }
    // The band word may stand in any attribute, since names are not checked, but it must match
    // exactly, untrimmed. If the band reader refuses the file, the search goes on with the next
    // attribute. Without a band word the result is false and no message is shown.
    for (int a = 0; a < root.AttributeCount(); ++a) {
        const wchar_t* value = root.GetAttributeValue(a);
        std::wstring_view band = value ? value : L"";
        if (band == L"TERRESTRIAL" && ReadBand(top, path, slot, rootTag, Band::Ter)) return true;
        if (band == L"SATELLITE" && ReadBand(top, path, slot, rootTag, Band::Sat)) return true;
    }
    return false;
}

bool ReadXmlPlanFile(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag) {
    return ReadXmlPlanDocument(XmlTreeNode::OpenFile(path, nullptr), path, slot, rootTag);
}

bool ReadXmlTerPlan(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag) {
    // Reads the file as terrestrial without checking the band word in its root, so the caller must
    // already know the band.
    return ReadBand(XmlTreeNode::OpenFile(path, nullptr), path, slot, rootTag, Band::Ter);
}

bool ReadXmlSatPlan(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag) {
    return ReadBand(XmlTreeNode::OpenFile(path, nullptr), path, slot, rootTag, Band::Sat);
}

} // namespace plans
