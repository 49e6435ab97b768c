/*
 * Builds the XML tree of a channel plan from its record, with the schema deciding which elements
 * and attributes appear and in what order. Build starts at the root and descends through the
 * header and the channels; on the way, attributes are looked up in the schema and filled either
 * with the schema's fixed value or from the record's lists at the channel's index. The schema
 * reader keeps the answer to a query in its own fields, so answers are read or copied before the
 * next query. The finished tree is turned into bytes through a scratch file and read back, so that
 * a caller can judge the result before the target file is replaced.
 */
#include "plans/XmlPlanWriter.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanValues.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace plans {

namespace {

// An index outside the list gives a shared empty string, so a list shorter than the channel count
// reads as "not set" for the missing channels. The result is a reference into the list or to that
// static string; the list must outlive its use.
const std::wstring& At(const TextList& list, int i) {
    static const std::wstring empty;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : empty;
}

// Splits a comma list as the schema reader returns it and drops empty pieces: "LNB,,SAT," gives
// "LNB" and "SAT". Pieces are not trimmed, so a blank after a comma would stay part of the name
// and spoil the later comparisons.
std::vector<std::wstring> Names(const std::wstring& list) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (size_t comma; (comma = list.find(L',', start)) != std::wstring::npos; start = comma + 1)
        if (comma > start) names.push_back(list.substr(start, comma - start));
    // The piece after the last comma. After a trailing comma, or for an empty list, start equals
    // the size and nothing is added.
    if (start < list.size()) names.push_back(list.substr(start));
    return names;
}

// Made for one plan and one Build call. It keeps references to the record, the context and the
// schema reader, so these must live as long as the writer; the reader is not const because queries
// change its fields.
class XmlPlanWriter {
public:
    // band_ folds every band but "SAT" to "TER" for the LNB converter, while the rest of the class
    // tests plan_.Band as it stands.
    XmlPlanWriter(const ChannelPlanRecord& plan, XmlPlanWriteContext& context)
        : plan_(plan), context_(context), schema_(context.Schema),
          band_(plan.Band == L"SAT" ? L"SAT" : L"TER") {}

    XmlTreeNode Build() {
        std::wstring rootName = schema_.GetRootName();
        XmlTreeNode root = XmlTreeNode::CreateTopNode(rootName.c_str(), false);
        // Root and header elements belong to no channel and pass index 0; where such an element
        // needs a plan-wide value, AttributeValue takes it from a single field of the record.
        Generic(rootName, root, 0);
        if (schema_.HasChildElement(rootName, L"HEADER")) Header(root.AddChild(L"HEADER", false));
        if (plan_.Channels() > 0) Channels(root, rootName);
        return root;
    }

private:
    // Adds the attributes the schema declares for the element, then its enumeration text.
    void Generic(const std::wstring& element, XmlTreeNode& target, int channel) {
        Attributes(element, target, channel);
        // The answer is left in TypeRecord. The name comparison below accepts the record only when
        // it describes this very element, so details of another element cannot supply the text.
        schema_.GetElementValueInfo(element);
        const auto& record = schema_.TypeRecord;
        // The first enumeration value becomes the element's text; an element without an
        // enumeration gets none here.
        if (!record.ElementName.empty() && record.ElementName == element && !record.Enumeration.empty())
            target.AddText(record.Enumeration.front().c_str());
    }

    // The child is hung into the tree before its attributes are worked out, because the "TV"
    // attributes depend on the name of the parent node. The returned node is a handle through
    // which callers add further children.
    XmlTreeNode AddGeneric(XmlTreeNode& parent, const std::wstring& element, int channel) {
        XmlTreeNode child = parent.AddChild(element.c_str(), false);
        Generic(element, child, channel);
        return child;
    }

    void Attributes(const std::wstring& element, XmlTreeNode& target, int i) {
        schema_.GetElementAttributes(element);
        // Copies, not references: AttributeValue asks the schema for its root name while the loop
        // runs, and the loop must not depend on the reader's fields staying unchanged. Both lists
        // run in parallel, one fixed value per name, empty when the schema fixes none.
        auto names = schema_.AttributeNames;
        auto fixed = schema_.AttributeFixedValues;
        for (size_t a = 0; a < names.size(); ++a) {
            std::wstring value = Trim(fixed[a]);
            // A fixed value is normally written as it is. The units of a bandwidth are the
            // exception: they follow from the band and the channel's signal type, so the computed
            // unit replaces even a fixed one.
            bool computed = value.empty() || (element == L"BANDWIDTH" && names[a] == L"units");
            if (computed && !AttributeValue(element, names[a], target, i, value)) continue;
            target.AddAttribute(names[a].c_str(), value.c_str());
        }
    }

    // The value of a declared attribute without a fixed value; false when it is not written.
    bool AttributeValue(const std::wstring& e, const std::wstring& a, const XmlTreeNode& target, int i,
                        std::wstring& value) {
        // Both names have to match. Under another family tag the root's attributes without a fixed
        // value fall through to the tests below and are left out.
        if (e == context_.RootTag && e == schema_.GetRootName()) {
            if (a == L"name")
                value = Trim(context_.CurrentPlanName);
            else if (a == L"date")
                value = GetTodayText(1);
            else if (a == L"version")
                value = plan_.Band == L"TER" ? L"1.1" : L"1.0";
            else if (a == L"equipment")
                value = L"MORVEN";
            else
                return false;
            return true;
        }
        if (e == L"CHANNEL") {
            if (a == L"name") {
                value = Trim(At(plan_.ChannelNameList, i));
            } else if (a == L"downlink" || a == L"frequency") {
                // Satellite frequencies are accepted from 950 to 27151 and terrestrial ones from 5
                // to 1000, limits included; a value outside becomes 12100 or 650, so the attribute
                // is always written.
                float f;
                if (plan_.Band == L"SAT") {
                    f = LeadingFloat(At(plan_.FrequencyList, i));
                    if (f < 950.0f || f > 27151.0f) f = 12100.0f;
                } else {
                    f = LeadingFloat(At(plan_.CentreFrequencyList, i));
                    if (f < 5.0f || f > 1000.0f) f = 650.0f;
                    // The offset is added after the range check and scaled down by a million: a
                    // centre of 474 with an offset of 166670 gives 474.16667, written as "474.17".
                    const std::wstring& offset = At(plan_.FreqOffsetList, i);
                    if (!offset.empty()) f = f + LeadingFloat(offset) / 1000000.0f;
                }
                value = Format(L"%.2f", f);
            } else {
                return false;
            }
            return true;
        }
        if (e == L"BAND_KUKA" && (a == L"low" || a == L"high")) {
            value = a == L"low" ? plan_.LocOscLow : plan_.LocOscHigh;
            return true;
        }
        if (e == L"BAND_C" && a == L"value") {
            value = Trim(plan_.LocOscC);
            return true;
        }
        if (e == L"BANDWIDTH" && a == L"value") {
            value = BandwidthToXml(plan_, i, At(plan_.BandwidthList, i), plan_.Band);
            return true;
        }
        if (e == L"BANDWIDTH" && a == L"units") {
            value = Trim(SignalTypeInfo().GetFrequencyUnit(plan_.Band, At(plan_.SignalTypeList, i)));
            return true;
        }
        // Channels adds this element only when both texts are set for the channel, so neither
        // attribute comes out empty.
        if (e == L"SAT" && (a == L"band" || a == L"polarization")) {
            value = At(a == L"band" ? plan_.SatBandList : plan_.PolarizationList, i);
            return true;
        }
        // From here on just "value" attributes are computed, apart from "TV", which carries its
        // data in "system" and "standard".
        if (a != L"value" && e != L"TV") return false;
        if (e == L"SYMBOLRATE")
            value = SymbolRateToXml(At(plan_.SymbolRateList, i));
        else if (e == L"CODERATE")
            value = CodeRateToXml(At(plan_.CodeRateList, i));
        else if (e == L"CONSTELLATION")
            value = plan_.Band == L"SAT" ? SatConstellationToXml(At(plan_.ConstellationList, i))
                                         : ConstellationToXml(At(plan_.ConstellationList, i));
        else if (e == L"MODE" && !At(plan_.CarriersList, i).empty())
            value = CarriersToXml(At(plan_.CarriersList, i));
        else if (e == L"GUARD" && !At(plan_.GuardList, i).empty())
            value = GuardToXml(At(plan_.GuardList, i));
        else if (e == L"TV" && (a == L"system" || a == L"standard") &&
                 !(At(plan_.AnalogStdList, i).empty() && plan_.DefaultAnalogStd.empty())) {
            // The same element serves two places: under the header it shows the plan's default
            // standard, elsewhere the standard of channel i.
            const wchar_t* parent = target.GetParentNode().GetName();
            std::wstring text = parent && std::wstring_view(parent) == L"HEADER" ? plan_.DefaultAnalogStd
                                                                                 : At(plan_.AnalogStdList, i);
            // The text is cut at its first blank: "PAL BG" gives system "PAL" and standard "BG".
            // Without a blank the whole text is the standard and the system is written empty.
            size_t space = text.find(L' ');
            if (a == L"system")
                value = space == std::wstring::npos ? L"" : Trim(text.substr(0, space));
            else
                value = space == std::wstring::npos ? text : Trim(text.substr(space));
        } else {
            return false;
        }
        return true;
    }

    // Walks the children the schema lists for the header, so the schema sets their order; an item
    // whose default is empty in the plan is left out. The node is passed by value but still refers
    // to the same place in the tree.
    void Header(XmlTreeNode header) {
        for (const auto& n : Names(schema_.GetChildElements(L"HEADER"))) {
            if (ax::EqualsNoCase(n, L"LNB") && !plan_.DefaultLnb.empty()) {
                header.AddChild(L"LNB", false).AddText(LnbTextToXml(plan_.DefaultLnb, band_).c_str());
            } else if (ax::EqualsNoCase(n, L"TV") && !plan_.DefaultAnalogStd.empty()) {
                AddGeneric(header, n, 0);
            } else if (ax::EqualsNoCase(n, L"LNB-LOC-OSC") && !plan_.LocOscBand.empty()) {
                XmlTreeNode oscillator = AddGeneric(header, n, 0);
                // The plan names one oscillator band, and just the child of that name is added,
                // provided the schema declares it.
                for (std::wstring kind : {L"BAND_KUKA", L"BAND_C"})
                    if (plan_.LocOscBand == kind && schema_.HasChildElement(n, kind)) {
                        AddGeneric(oscillator, kind, 0);
                        break;
                    }
            } else if (ax::EqualsNoCase(n, L"SIGNAL") && !plan_.DefaultSignalType.empty()) {
                XmlTreeNode signal = AddGeneric(header, n, 0);
                AddGeneric(signal, ConvertSignalTypeName(plan_.DefaultSignalType, plan_.Band, true), 0);
            }
        }
    }

    // A schema lacking a level is logged and does not stop the save: without "CHANNELS" the
    // document has no channel part, without "CHANNEL" it has an empty one.
    void Channels(XmlTreeNode& root, const std::wstring& rootName) {
        if (!schema_.HasChildElement(rootName, L"CHANNELS")) {
            Log(rootName + L"::CHANNELS not available in schema");
            Log(rootName + L"User not given the channel info");
            return;
        }
        XmlTreeNode channels = root.AddChild(L"CHANNELS", false);
        if (!schema_.HasChildElement(L"CHANNELS", L"CHANNEL")) {
            Log(L"CHANNELS::CHANNEL not available in schema");
            return;
        }
        // Fetched once, as the list is the same for every channel, and held as a copy because the
        // loop body sends further queries to the schema.
        auto children = Names(schema_.GetChildElements(L"CHANNEL"));
        for (int i = 0; i < plan_.Channels(); ++i) {
            XmlTreeNode channel = AddGeneric(channels, L"CHANNEL", i);
            for (const auto& n : children) {
                if (n == L"LNB" && !At(plan_.LnbList, i).empty()) {
                    channel.AddChild(L"LNB", false)
                        .AddText(LnbTextToXml(At(plan_.LnbList, i), band_).c_str());
                } else if (n == L"SAT" && !At(plan_.PolarizationList, i).empty() &&
                           !At(plan_.SatBandList, i).empty()) {
                    AddGeneric(channel, L"SAT", i);
                } else if (n == L"SIGNAL") {
                    // Added for each channel even when no signal type is set; Signal then decides
                    // whether anything goes inside.
                    XmlTreeNode signal = AddGeneric(channel, L"SIGNAL", i);
                    Signal(signal, i);
                }
            }
        }
    }

    // A channel with a signal type gets the parameters the schema declares. One without gets
    // content in a single case, a terrestrial plan that came from a CAN file and has an analogue
    // standard; that branch writes its elements directly, without asking the schema.
    void Signal(XmlTreeNode& signal, int i) {
        const std::wstring& type = At(plan_.SignalTypeList, i);
        if (!type.empty()) {
            SignalParameters(signal, type, i);
            return;
        }
        // A standard counts when it is neither empty nor "SAT.ANALOG"; the plan's default or the
        // channel's own is enough.
        auto analog = [](const std::wstring& s) { return !s.empty() && s != L"SAT.ANALOG"; };
        if (plan_.SourceFormat == L"CAN" && plan_.Band == L"TER" &&
            (analog(plan_.DefaultAnalogStd) || analog(At(plan_.AnalogStdList, i)))) {
            XmlTreeNode bandwidth = signal.AddChild(L"ANALOGTER", false).AddChild(L"BANDWIDTH", false);
            bandwidth.AddAttribute(L"value", GetTerBandwidth(plan_, i).c_str());
            bandwidth.AddAttribute(L"units", L"MHz");
        }
    }

    // The display type is first turned into its element name. If the schema does not allow that
    // element under "SIGNAL", the signal element stays without parameters.
    void SignalParameters(XmlTreeNode& signal, const std::wstring& type, int i) {
        std::wstring s = ConvertSignalTypeName(type, plan_.Band, true);
        if (!schema_.HasChildElement(L"SIGNAL", s)) return;
        auto parameters = Names(schema_.GetChildElements(s));
        XmlTreeNode standard = AddGeneric(signal, s, i);
        for (const auto& n : parameters) {
            // A parameter is written just when the channel has a text for it. Without this test
            // the converters, which answer unknown text with a default, could put values into the
            // file that the plan does not hold.
            auto set = [&](const TextList& list) { return !At(list, i).empty(); };
            if (n == L"SYMBOLRATE" && set(plan_.SymbolRateList))
                AddGeneric(standard, n, i);
            else if (n == L"CODERATE" && set(plan_.CodeRateList))
                AddGeneric(standard, n, i);
            else if (n == L"SPECTRALINVERSION" && set(plan_.SpInvList))
                standard.AddChild(n.c_str(), false)
                    .AddText(SpectralInversionToXml(At(plan_.SpInvList, i)).c_str());
            else if (n == L"CONSTELLATION" && set(plan_.ConstellationList))
                AddGeneric(standard, n, i);
            else if (n == L"ISI" && set(plan_.IsiList))
                standard.AddChild(n.c_str(), false)
                    .AddText(ReplaceAll(Trim(At(plan_.IsiList, i)), L",", L" ").c_str());
            else if (n == L"BANDWIDTH" && set(plan_.BandwidthList))
                AddGeneric(standard, n, i);
            else if (n == L"TV" && set(plan_.AnalogStdList))
                AddGeneric(standard, n, i);
            else if (n == L"MODE" && set(plan_.CarriersList))
                AddGeneric(standard, n, i);
            else if (n == L"LAYER" && set(plan_.LayerList))
                standard.AddChild(n.c_str(), false)
                    .AddText(ReplaceAll(At(plan_.LayerList, i), L",", L" ").c_str());
            else if (n == L"DSLICE_LIST" && set(plan_.DsliceList)) {
                // Slices get a common list element around them, whereas the profiles further down
                // are added straight under the signal standard.
                XmlTreeNode list = standard.AddChild(L"DSLICE_LIST", false);
                Items(list, At(plan_.DsliceList, i), L"DSLICE",
                      schema_.HasChildElement(L"DSLICE_LIST", L"DSLICE"),
                      schema_.HasChildElement(L"DSLICE", L"PLP"));
            } else if (n == L"GUARD" && set(plan_.GuardList))
                AddGeneric(standard, n, i);
            else if (n == L"PROFILE" && set(plan_.PlpList))
                Items(standard, At(plan_.PlpList, i), L"PROFILE",
                      schema_.HasChildElement(L"DVB-T2", L"PROFILE"),
                      schema_.HasChildElement(L"PROFILE", L"PLP"));
        }
    }

    // One group per "&" item of a list: "key:ids" gives a group element with value key holding a PLP of ids.
    static void Items(XmlTreeNode& parent, const std::wstring& list, const wchar_t* group, bool withGroup,
                      bool withPlp) {
        // With group and PLP both declared, "1:0,1&2:3" gives two groups: value "1" holding PLP "0
        // 1", and value "2" holding PLP "3".
        size_t start = 0;
        // The last item ends at the list's size, which moves start to size + 1 and ends the loop.
        // An empty list makes one pass with an empty item and adds nothing.
        while (start <= list.size()) {
            size_t amp = list.find(L'&', start);
            if (amp == std::wstring::npos) amp = list.size();
            std::wstring item = list.substr(start, amp - start);
            start = amp + 1;
            if (item.empty()) continue;
            // An item without a colon is taken as ids alone: the key is empty and the text goes
            // into the PLP unchanged, commas included.
            size_t colon = item.find(L':');
            std::wstring key = colon == std::wstring::npos ? L"" : item.substr(0, colon);
            std::wstring plp =
                colon == std::wstring::npos ? item : ReplaceAll(item.substr(colon + 1), L",", L" ");
            // When the schema has no group element, the PLP hangs directly under the parent and
            // the key is not written.
            XmlTreeNode holder = parent;
            if (withGroup) {
                holder = parent.AddChild(group, false);
                holder.AddAttribute(L"value", key.c_str());
            }
            if (withPlp) holder.AddChild(L"PLP", false).AddText(plp.c_str());
        }
    }

    const ChannelPlanRecord& plan_;
    XmlPlanWriteContext& context_;
    SchemaReader& schema_;
    std::wstring band_; // "SAT" or "TER" for the converters
};

} // namespace

XmlTreeNode BuildXmlPlan(const ChannelPlanRecord& plan, XmlPlanWriteContext& context) {
    return XmlPlanWriter(plan, context).Build();
}

std::optional<PlanImage> XmlPlanImage(const ChannelPlanRecord& plan, XmlPlanWriteContext& context) {
    XmlTreeNode root = BuildXmlPlan(plan, context);
    // The narrow writer writes files only: the bytes are taken from a scratch file, which is read back as the
    // plan's reader reads any plan file.
    std::error_code ignored;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(ignored) / ("ardelux-plan-" + std::to_string(getpid()) + ".XML");
    // A file left under this name must go first: whether the file can be read afterwards is the
    // only sign that the write worked, and an old one would pass for this plan. The name holds the
    // process id, so calls within one process share it and must follow one another.
    std::filesystem::remove(scratch, ignored);
    root.WriteFileNarrow(ax::FromPath(scratch));
    PlanImage image;
    std::optional<std::string> bytes = ax::ReadWholeFile(scratch);
    // The reader's own result is not used; Back holds whatever it could fill in, and that is what
    // callers compare with the plan.
    if (bytes) ReadXmlPlanFile(ax::FromPath(scratch), image.Back, context.Schema.GetRootName());
    std::filesystem::remove(scratch, ignored);
    if (!bytes) return std::nullopt;
    image.Bytes = std::move(*bytes);
    return image;
}

bool WriteXmlPlan(const ChannelPlanRecord& plan, const std::wstring& path, XmlPlanWriteContext& context,
                  const SaveCheck& check) {
    std::optional<PlanImage> image = XmlPlanImage(plan, context);
    // An empty check counts as agreement. A decline returns false without a log line, while a
    // failure to build or write the file is logged below.
    if (image && check && !check(image->Back)) return false;
    // Written whole or not at all: a failed write leaves an older file as it was.
    if (!image || !ax::ReplaceFile(ax::ToPath(path), image->Bytes)) {
        Log(L"Could not write the plan file : " + path);
        return false;
    }
    return true;
}

} // namespace plans
