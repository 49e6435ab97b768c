// The XML data logger file: one channel set or attenuation test of it read into the store.
#include <cwchar>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"

namespace ax {

namespace {

std::wstring_view NameOf(const XmlTreeNode& node) {
    const wchar_t* name = node.GetName();
    return name ? name : L"";
}

// The trimmed value of the first attribute named exactly `name` (or without regard to case), empty without
// one.
std::wstring Attribute(const XmlTreeNode& node, const wchar_t* name, bool ignoreCase = false) {
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const wchar_t* attribute = node.GetAttributeName(i);
        if (!attribute ||
            !(ignoreCase ? EqualsNoCase(attribute, name) : std::wstring_view(attribute) == name))
            continue;
        const wchar_t* value = node.GetAttributeValue(i);
        return value ? Trim(value) : L"";
    }
    return L"";
}

// Every value of the attributes named exactly "value", trimmed, in document order.
std::vector<std::wstring> Values(const XmlTreeNode& node) {
    std::vector<std::wstring> values;
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const wchar_t* name = node.GetAttributeName(i);
        const wchar_t* value = node.GetAttributeValue(i);
        if (name && std::wstring_view(name) == L"value") values.push_back(value ? Trim(value) : L"");
    }
    return values;
}

// The decimal number at the start of a text, 0 without one.
float LeadingNumber(const std::wstring& text) {
    return static_cast<float>(std::wcstod(text.c_str(), nullptr));
}

// Maps the element name of a standard to the word kept in the channel record. `current` is the
// word already there: a name that is not listed leaves it unchanged, and UNKNOWN replaces it only
// when it is empty, so a standard found at one test point survives an UNKNOWN at a later one.
std::wstring StandardWordOf(std::wstring_view element, const std::wstring& current) {
    if (element == L"ANALOGTER" || element == L"ANALOGSAT") return L"Anologic";
    if (element == L"DVB-T") return L"Cofdm";
    if (element == L"DVB-S") return L"Qpsk";
    if (element == L"UNKNOWN" && !current.empty()) return current;
    static const wchar_t* const kOwnName[] = {L"DVB-T2",  L"DVB-C", L"DVB-C2", L"ATSC",   L"J83-ANNEX-B",
                                              L"ISDB-T",  L"DTMB",  L"FM",     L"DVB-S2", L"DSS",
                                              L"UNKNOWN", L"OTHER", L"DAB"};
    for (const wchar_t* name : kOwnName)
        if (element == name) return name;
    return current;
}

bool IsKeptParameter(std::wstring_view name) {
    static const wchar_t* const kKept[] = {L"SYMBOLRATE",
                                           L"CODERATE",
                                           L"SPECTRALINVERSION",
                                           L"BANDWIDTH",
                                           L"CONSTELLATION",
                                           L"TIME_INTERLEAVING",
                                           L"TV_STANDARD",
                                           L"COLOR_SYSTEM",
                                           L"FFT_MODE",
                                           L"GUARD_INTERVAL",
                                           L"DVBT_HIERARCHY",
                                           L"ROLL_OFF_FACTOR",
                                           L"CONSTELLATION_ROTATION",
                                           L"PILOT_PATTERN"};
    for (const wchar_t* kept : kKept)
        if (name == kept) return true;
    return false;
}

// How a measure element is stored: which texts carry the range marker, whether the unit is kept.
struct MeasureForm {
    const wchar_t* element;
    int id;
    // In this order: the grid text carries the range marker, the grid text has the unit appended,
    // the value text carries the marker, the unit goes to `Units` and NoteUnit.
    bool gridMarked, gridUnit, valueMarked, unitKept;
};

// ReadMeasures looks elements up here by name and ignores those without a row. CBER, VBER, SER and
// LBER store no unit at all.
constexpr MeasureForm kMeasures[] = {
    {L"LEVEL", CDataLoggerParser::LEVEL, true, true, true, true},
    {L"VA", CDataLoggerParser::VA, true, true, false, true},
    {L"POWER", CDataLoggerParser::POWER, false, true, true, true},
    {L"CN", CDataLoggerParser::CN, true, true, true, true},
    {L"MER", CDataLoggerParser::MER, true, true, true, true},
    {L"CBER", CDataLoggerParser::CBER, true, false, true, false},
    {L"VBER", CDataLoggerParser::VBER, true, false, true, false},
    {L"OFFSET", CDataLoggerParser::OFFSET, true, true, true, true},
    {L"LM", CDataLoggerParser::LM, true, true, true, true},
    {L"CN-REFERENCED", CDataLoggerParser::CN_REFERENCED, false, true, false, true},
    {L"SER", CDataLoggerParser::SER, true, false, true, false},
    {L"LBER", CDataLoggerParser::LBER, true, false, true, false},
    {L"FMDEVIATION", CDataLoggerParser::FMDEVIATION, true, false, true, true},
    {L"FSM", CDataLoggerParser::FSM, false, true, true, true},
};

// A pilot's frequency text as its name: a fractional part of zeros only is dropped ("474.00" -> "474").
std::wstring PilotFrequency(const std::wstring& text) {
    size_t dot = text.find(L'.');
    if (dot == std::wstring::npos) return text;
    size_t end = dot + 1;
    while (end < text.size() && text[end] == L'0')
        ++end;
    bool digitsFollow = end < text.size() && std::iswdigit(text[end]);
    // In "474.50" and "474.05" a digit follows the zeros, so the text stays whole; "474." has no
    // zeros to drop and stays too. Text behind the zeros is kept: "474.00 MHz" becomes "474 MHz".
    return digitsFollow || end == dot + 1 ? text : text.substr(0, dot) + text.substr(end);
}

} // namespace

// Unlike Attribute, this trims the attribute's name before comparing. Case counts, and a missing
// attribute gives the same empty text as an empty one.
std::wstring CDataLoggerParser::GetXmlAttribute(const XmlTreeNode& node, const wchar_t* name) {
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const wchar_t* attribute = node.GetAttributeName(i);
        if (attribute && Trim(attribute) == name) {
            const wchar_t* value = node.GetAttributeValue(i);
            return value ? Trim(value) : L"";
        }
    }
    return L"";
}

bool CDataLoggerParser::IsXmlRoot(const std::wstring& folder, const std::wstring& file,
                                  const std::wstring& name) {
    XmlTreeNode top = XmlTreeNode::OpenFile(folder + L"/" + file, nullptr);
    return top.ElementCount() > 0 && NameOf(top.GetChildNode(0)) == name;
}

// Logs one line per read however many items are left out: the flag is shared by channels, pilots
// and attenuation tests, so only the first kind to overflow is named. ReadXmlDataLogger resets it.
void CDataLoggerParser::DropOnce(const std::wstring& what) {
    if (dropLogged_) return;
    dropLogged_ = true;
    Log(L"Data logger file " + HeaderText + L": " + what + L" beyond the store's limits are left out");
}

// Works through each TEST in two passes. ReadTestPoints first appends the points that hold the
// requested set to TestPoints; the second pass then reads the sets themselves into the grids,
// choosing the points by the same rule.
void CDataLoggerParser::ReadXmlDataLogger(const std::wstring& folder, const std::wstring& file,
                                          const std::wstring& setName, const std::wstring&,
                                          uint8_t pointDetails) {
    // HasRequestedSet and FindRequestedSet compare set names with HeaderText, so it has to hold
    // the requested name before a TEST is read.
    HeaderText = setName;
    PointDetails = pointDetails;
    Source = 2;
    channelCursor_ = currentColumn_ = attenuationRow_ = 0;
    dropLogged_ = false;
    Clear();

    XmlTreeNode top = XmlTreeNode::OpenFile(folder + L"/" + file, nullptr);
    XmlTreeNode root = top.GetChildNodeByName(L"DATALOGGER");
    for (int t = 0; t < root.ChildCount(); ++t) {
        XmlTreeNode test = root.GetChildNode(t);
        if (NameOf(test) != L"TEST" || test.ChildCount() == 0) continue;
        ReadTestPoints(test);
        // ReadTestPoints reports an oversized TEST through this count and stores none of its
        // points. The count goes back to 0, and the read ends without reaching the line that sets
        // XmlReadComplete to 1.
        if (TestPointCount > kMaxTestPoints) {
            TestPointCount = 0;
            ShowMessage(L"AX4 Application can support upto " + std::to_wstring(kMaxTestPoints) +
                            L" test points",
                        LanguageText(101));
            return;
        }
        // A point's row is its place among the points that hold the requested set, as in TestPoints.
        int row = 0;
        for (int p = 0; p < test.ChildCount(); ++p) {
            XmlTreeNode point = test.GetChildNode(p);
            if (!HasRequestedSet(point)) continue;
            for (int s = 0; s < point.ChildCount(); ++s) {
                XmlTreeNode set = point.GetChildNode(s);
                if (GetXmlAttribute(set, L"name") != setName) continue;
                // A channel set is written to the point's row, while an attenuation test takes its
                // row from attenuationRow_, so two tests of the requested name under one point
                // fill two rows.
                if (NameOf(set) == L"CHANNEL-SET")
                    ReadChannelSet(set, row);
                else if (NameOf(set) == L"ATTENUATION-TEST")
                    ReadAttenuationTest(set);
            }
            // Points without the set do not advance the row: when only children 0 and 2 hold it,
            // they take rows 0 and 1.
            ++row;
        }
    }
    XmlReadComplete = 1;
}

// Applies the same test as FindRequestedSet but leaves CurrentDate, CurrentTime and CurrentBand
// alone. The two must accept the same points, or the grid rows no longer line up with the entries
// of TestPoints.
bool CDataLoggerParser::HasRequestedSet(const XmlTreeNode& point) const {
    for (int s = 0; s < point.ChildCount(); ++s) {
        XmlTreeNode set = point.GetChildNode(s);
        std::wstring_view name = NameOf(set);
        if ((name == L"CHANNEL-SET" || name == L"ATTENUATION-TEST") &&
            GetXmlAttribute(set, L"name") == HeaderText)
            return true;
    }
    return false;
}

bool CDataLoggerParser::FindRequestedSet(const XmlTreeNode& point) {
    for (int s = 0; s < point.ChildCount(); ++s) {
        XmlTreeNode set = point.GetChildNode(s);
        std::wstring_view name = NameOf(set);
        if ((name != L"CHANNEL-SET" && name != L"ATTENUATION-TEST") ||
            GetXmlAttribute(set, L"name") != HeaderText)
            continue;
        CurrentDate = GetXmlAttribute(set, L"date");
        CurrentTime = GetXmlAttribute(set, L"time");
        CurrentBand = GetXmlAttribute(set, L"band");
        return true;
    }
    return false;
}

void CDataLoggerParser::ReadTestPoints(const XmlTreeNode& test) {
    // The limit is checked against all children of the TEST, before it is known which of them hold
    // the set, so 2001 children are refused even when few match. The count alone tells the caller.
    if (test.ChildCount() > kMaxTestPoints) {
        TestPointCount = test.ChildCount();
        return;
    }
    int appended = 0;
    for (int p = 0; p < test.ChildCount(); ++p) {
        XmlTreeNode point = test.GetChildNode(p);
        if (!FindRequestedSet(point)) continue;
        CurrentTestPoint.Name = GetXmlAttribute(point, L"name");
        CurrentTestPoint.Date = CurrentDate;
        CurrentTestPoint.Time = CurrentTime;
        ReadGps(point);
        TestPoints.push_back(CurrentTestPoint);
        ++appended;
    }
    TestPointCount = appended;
}

// For each of the three attributes the first non-empty value counts. Only the exact text "false"
// in `locked` voids the position; a missing or different value leaves the coordinates as read.
void CDataLoggerParser::ReadGps(const XmlTreeNode& point) {
    XmlTreeNode gps = point.GetChildNodeByName(L"GPS");
    std::wstring latitude, longitude, locked;
    for (int i = 0; i < gps.AttributeCount(); ++i) {
        std::wstring_view name = gps.GetAttributeName(i) ? gps.GetAttributeName(i) : L"";
        const wchar_t* value = gps.GetAttributeValue(i);
        std::wstring text = value ? value : L"";
        if (name == L"latitude" && latitude.empty())
            latitude = text;
        else if (name == L"longitude" && longitude.empty())
            longitude = text;
        else if (name == L"locked" && locked.empty())
            locked = text;
    }
    if (locked == L"false") latitude = longitude = L"n/a";
    // CurrentTestPoint is reused for each point, so both fields are assigned even when empty;
    // otherwise the previous point's position would carry over.
    CurrentTestPoint.Latitude = latitude;
    CurrentTestPoint.Longitude = longitude;
}

// Gives each CHANNEL a column and reads its measurements into that column at `row`. Row 0 creates
// columns in document order; later rows reuse the column of a channel already known and add new
// ones behind the last.
void CDataLoggerParser::ReadChannelSet(const XmlTreeNode& set, int row) {
    CurrentBand = GetXmlAttribute(set, L"band");
    if (CurrentBand == L"TERRESTRIAL")
        Kind = 7;
    else if (CurrentBand == L"SATELLITE")
        Kind = 5;

    for (int i = 0; i < set.ChildCount(); ++i) {
        XmlTreeNode channel = set.GetChildNode(i);
        if (NameOf(channel) != L"CHANNEL") continue;
        float frequency = 0;
        // Stays 0 without a sat_band attribute, becomes 1 for LOW in any letter case and 3 for
        // other text.
        uint8_t satBand = 0;
        std::wstring name, frequencyText;
        bool resolved = false, isNew = true, dropped = false;
        // Attributes may come in any order: the column is settled once, at the first attribute
        // after which both name and frequency text are known. The loop runs on after that, so a
        // sat_band further back is still picked up.
        for (int a = 0; a < channel.AttributeCount(); ++a) {
            std::wstring_view attribute = channel.GetAttributeName(a) ? channel.GetAttributeName(a) : L"";
            const wchar_t* raw = channel.GetAttributeValue(a);
            std::wstring value = raw ? Trim(raw) : L"";
            if (attribute == L"name")
                name = value;
            else if (attribute == L"downlink" || attribute == L"frequency") {
                frequencyText = value;
                frequency = LeadingNumber(value);
            } else if (attribute == L"sat_band")
                satBand = EqualsNoCase(raw ? raw : L"", L"LOW") ? 1 : 3;
            if (resolved || name.empty() || frequencyText.empty()) continue;
            resolved = true;
            // Row 0 does no lookup, so two channels with the same name and frequency there get a
            // column each. From row 1 on the search covers the columns in use and is given kHz:
            // 474.5 in the file is looked up as 474500. A result at or past the cursor is taken as
            // no match.
            if (row > 0) {
                int found = FindChannel(name, channelCursor_, frequency * 1000);
                if (found < channelCursor_) {
                    currentColumn_ = found;
                    isNew = false;
                    continue;
                }
            }
            if (channelCursor_ >= kMaxChannels) {
                DropOnce(L"channels");
                dropped = true;
                continue;
            }
            currentColumn_ = channelCursor_++;
            Channels[currentColumn_].Name = name;
            ChannelCount = channelCursor_;
        }
        // A channel without a name or frequency has no column of its own: storing it in the previous
        // channel's column would overwrite that channel, so it is left out.
        if (!resolved || dropped) {
            if (!resolved)
                Log(L"Data logger file " + HeaderText + L": a channel without name or frequency is skipped");
            continue;
        }
        auto& record = Channels[currentColumn_];
        // Name, frequency and band come from the point where the channel first appeared; a match
        // at a later point leaves them alone.
        if (isNew) {
            record.Frequency = record.TuneFrequency = frequency * 1000; // MHz in the file, kHz in the store
            record.Band = satBand;
        }
        for (int c = 0; c < channel.ChildCount(); ++c) {
            XmlTreeNode measurements = channel.GetChildNode(c);
            if (NameOf(measurements) != L"MEASUREMENTS") continue;
            for (int s = 0; s < measurements.ChildCount(); ++s)
                ReadStandard(measurements.GetChildNode(s), currentColumn_, row);
        }
    }
}

// Hands the children of one standard element to their readers by name and skips names it does not
// know. The standard word is kept per channel, not per row, so a later test point can change it.
void CDataLoggerParser::ReadStandard(const XmlTreeNode& standard, int column, int row) {
    auto& record = Channels[column];
    record.StandardWord = StandardWordOf(NameOf(standard), record.StandardWord);
    record.SoundCarrier = 0;
    for (int i = 0; i < standard.ChildCount(); ++i) {
        XmlTreeNode child = standard.GetChildNode(i);
        std::wstring_view name = NameOf(child);
        if (name == L"PARAMETERS")
            ReadParameters(child, column, row);
        else if (name == L"MEASURES")
            ReadMeasures(child, column, row);
        else if (name == L"STATUS")
            ReadStatus(child, column, row);
        else if (name == L"PRIORITY")
            ReadPriority(child, column, row);
        else if (name == L"LAYER")
            ReadLayer(child, column, row);
        else if (name == L"ISI")
            ReadIsi(child, column, row);
        else if (name == L"PLP")
            ReadPlp(child, column, row);
        else if (name == L"PROFILE")
            ReadProfile(child, column, row);
        else if (name == L"DSLICE")
            ReadDataSlices(standard, column, row);
        else if (name == L"PSI")
            ReadStandardFamilies(child, column);
    }
}

void CDataLoggerParser::ReadStandardFamilies(const XmlTreeNode&, int) {}

// Parameters are kept per channel, not per test point, so the row is not needed. A name already in
// the channel's text is skipped, so a later point does not replace its value.
void CDataLoggerParser::ReadParameters(const XmlTreeNode& node, int column, int) {
    const std::wstring old = ChannelParams[column];
    std::wstring added;
    for (int i = 0; i < node.ChildCount(); ++i) {
        XmlTreeNode parameter = node.GetChildNode(i);
        std::wstring_view name = NameOf(parameter);
        if (name.empty() || old.find(name) != std::wstring::npos || !IsKeptParameter(name)) continue;
        std::wstring value = Attribute(parameter, L"value"), units = Attribute(parameter, L"units");
        // BANDWIDTH with value 8 and units MHz is added as "[BANDWIDTH 8 MHz]"; an empty part
        // leaves no blank behind.
        added += L"[" + std::wstring(name);
        if (!value.empty()) added += L" " + value;
        if (!units.empty()) added += L" " + units;
        added += L"]";
    }
    ChannelParams[column] += added;
}

// Stores each known measure twice: as grid text, with or without the unit, and as value text,
// which gets no unit added. `column` and `row` name the cell, so a second element of the same
// name, for example inside a PLP, overwrites the first.
void CDataLoggerParser::ReadMeasures(const XmlTreeNode& node, int column, int row) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        XmlTreeNode measure = node.GetChildNode(i);
        std::wstring_view name = NameOf(measure);
        for (const MeasureForm& form : kMeasures) {
            if (name != form.element) continue;
            bool ignoreCase = form.id == VA;
            std::wstring value = Attribute(measure, L"value", ignoreCase);
            std::wstring units = Attribute(measure, L"units", ignoreCase);
            // The range attribute of CN-REFERENCED is not looked at; its value is stored as read.
            std::wstring marked = form.id == CN_REFERENCED
                                      ? value
                                      : ApplyRange(Attribute(measure, L"range", ignoreCase), value);
            // For POWER with value 55.2 and units dBuV the grid text is "55.2dBuV": the unit
            // follows without a blank.
            std::wstring gridText = (form.gridMarked ? marked : value) + (form.gridUnit ? units : L"");
            Channels[column].Present[form.id] = 1;
            SetGridText(GridOf(form.id), row, column, gridText);
            SetValueText(column, form.id, row, form.valueMarked ? marked : value);
            if (form.unitKept) {
                // CN has id 3 but its unit goes to column 2, and POWER the other way round. The
                // unit is held per channel, so the latest row read sets it.
                Units[column][UnitColumn(form.id)] = units;
                NoteUnit(units);
            }
            break;
        }
    }
}

// The status counts as present as soon as the element exists. Without a `locked` attribute the
// status byte is not written and the value text becomes empty.
void CDataLoggerParser::ReadStatus(const XmlTreeNode& node, int column, int row) {
    Channels[column].Present[STATUS] = 1;
    std::wstring text;
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const wchar_t* name = node.GetAttributeName(i);
        if (!name || std::wstring_view(name) != L"locked") continue;
        const wchar_t* value = node.GetAttributeValue(i);
        text = value ? Trim(value) : L"";
        SetStatus(row, column, EqualsNoCase(text, L"LOCKED") ? 1 : EqualsNoCase(text, L"UNLOCKED") ? 0 : 2);
    }
    SetValueText(column, STATUS, row, text);
}

// Also serves LAYER, ISI and PLP elements, whose measures and status go to the same cells as the
// channel's own; whichever is read last stays.
void CDataLoggerParser::ReadPriority(const XmlTreeNode& node, int column, int row) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        XmlTreeNode child = node.GetChildNode(i);
        std::wstring_view name = NameOf(child);
        if (name == L"PARAMETERS")
            ReadParameters(child, column, row);
        else if (name == L"MEASURES")
            ReadMeasures(child, column, row);
        else if (name == L"STATUS")
            ReadStatus(child, column, row);
    }
}

// Only the last `value` attribute counts: 3 is stored as "3,". Without one the cell is set to the
// empty text.
void CDataLoggerParser::ReadIsi(const XmlTreeNode& node, int column, int row) {
    auto values = Values(node);
    std::wstring text = values.empty() ? L"" : values.back() + L",";
    ReadPriority(node, column, row);
    SetGridText(Grid::Isi, row, column, text);
}

// Joins all values, each followed by a comma: 0 and 1 give "0,1,". The cell is replaced, not
// extended, and ReadProfile reads it back straight after the call.
void CDataLoggerParser::ReadPlp(const XmlTreeNode& node, int column, int row) {
    std::wstring text;
    for (const auto& value : Values(node))
        text += value + L",";
    ReadPriority(node, column, row);
    SetGridText(Grid::Plp, row, column, text);
}

// Joins the profile's value and the lists of its PLPs: profile 1 with PLPs 0 and 2 gives "1:0,2,".
// Each ReadPlp call overwrites the Plp cell, so its text is taken over before the next PLP is
// read.
void CDataLoggerParser::ReadProfile(const XmlTreeNode& node, int column, int row) {
    auto values = Values(node);
    std::wstring text = values.empty() ? L"" : values.back() + L":";
    for (int i = 0; i < node.ChildCount(); ++i) {
        XmlTreeNode child = node.GetChildNode(i);
        if (NameOf(child) == L"PARAMETERS") {
            ReadParameters(child, column, row);
        } else if (NameOf(child) == L"PLP") {
            ReadPlp(child, column, row);
            text += GridText(Grid::Plp, row, column);
        }
    }
    // The text goes behind what the cell already holds, so several PROFILE elements of one channel
    // follow one another.
    SetGridText(Grid::Profile, row, column, GridText(Grid::Profile, row, column) + text);
}

// Takes the whole standard element and walks its children itself, so one call builds the complete
// text; with several DSLICE children each call writes the same text again. Slices 1 and 2 as the
// first two children, slice 1 holding a part with value 0, give "1:0,&2:".
void CDataLoggerParser::ReadDataSlices(const XmlTreeNode& standard, int column, int row) {
    std::wstring text;
    for (int i = 0; i < standard.ChildCount(); ++i) {
        XmlTreeNode slice = standard.GetChildNode(i);
        for (const auto& value : Values(slice))
            text = i == 0 ? value + L":" : text + L"&" + value + L":";
        for (int k = 0; k < slice.ChildCount(); ++k) {
            XmlTreeNode part = slice.GetChildNode(k);
            for (const auto& value : Values(part))
                text += value + L",";
            for (int p = 0; p < part.ChildCount(); ++p)
                if (NameOf(part.GetChildNode(p)) == L"PLP") ReadPlp(part.GetChildNode(p), column, row);
        }
    }
    SetGridText(Grid::Dslice, row, column, text);
}

void CDataLoggerParser::ReadAttenuationTest(const XmlTreeNode& test) {
    const int row = attenuationRow_;
    // Refused before the store is touched, so a test past row 1999 leaves the stored data as it
    // was.
    if (row >= kMaxTestPoints) {
        DropOnce(L"attenuation tests");
        return;
    }
    for (int a = 0; a < test.AttributeCount(); ++a) {
        std::wstring_view name = test.GetAttributeName(a) ? test.GetAttributeName(a) : L"";
        const wchar_t* raw = test.GetAttributeValue(a);
        std::wstring value = raw ? raw : L"";
        if (name == L"date")
            CurrentDate = Trim(value);
        else if (name == L"time")
            CurrentTime = Trim(value);
        else if (name == L"band") {
            if (value == L"TERRESTRIAL")
                Kind = 9;
            else if (value == L"SATELLITE")
                Kind = 8;
            else if (value == L"OPTICAL")
                Kind = 10;
        }
    }
    XmlAttenuationTest = AttenuationTest = 1;

    for (int i = 0; i < test.ChildCount(); ++i) {
        XmlTreeNode pilot = test.GetChildNode(i);
        if (NameOf(pilot) != L"PILOT") continue;
        std::wstring frequencyText = Attribute(pilot, L"frequency");
        std::wstring frequencyUnits = Attribute(pilot, L"Freq_Units");
        std::wstring reference = Attribute(pilot, L"Reference"),
                     referenceUnits = Attribute(pilot, L"Ref_Units");
        std::wstring measure = Attribute(pilot, L"Measure"), measureUnits = Attribute(pilot, L"Meas_Units");
        // Number and unit together identify the pilot: "474.00" with "MHz" gives "474MHz", the
        // same name as "474" with "MHz", so a later test that writes the frequency differently
        // still finds the column.
        std::wstring name = PilotFrequency(frequencyText) + frequencyUnits;

        int column = channelCursor_;
        // The first test takes columns in document order. Later tests search the known pilots by
        // name so that a pilot keeps its column from row to row.
        if (row > 0) {
            for (int c = 0; c < ChannelCount && c < kChannelRecords; ++c) {
                if (Channels[c].Name == name) {
                    column = c;
                    break;
                }
            }
        }
        if (column >= kMaxChannels) {
            DropOnce(L"pilots");
            continue;
        }
        auto& record = Channels[column];
        record.Name = name;
        record.Frequency = record.TuneFrequency = LeadingNumber(frequencyText);
        record.StandardWord = L"PILOT";
        // The grid text has the unit appended, the value text has not; the unit is kept apart in
        // `Units`.
        SetGridText(Grid::Level, row, column, measure + measureUnits);
        Units[column][UnitColumn(LEVEL)] = measureUnits;
        SetValueText(column, LEVEL, row, measure);
        NoteUnit(measureUnits);
        record.Present[LEVEL] = 1;
        SetGridText(Grid::Reference, row, column, reference + referenceUnits);
        Units[column][UnitColumn(REFERENCE)] = referenceUnits;
        SetValueText(column, REFERENCE, row, reference);
        NoteUnit(referenceUnits);
        record.Present[REFERENCE] = 1;
        channelCursor_ = column + 1;
        // The count must not shrink when a later test finds its pilot in an early column: with 5
        // pilots known and a match in column 0, the cursor becomes 1 and the count stays 5.
        ChannelCount = std::max(ChannelCount, channelCursor_);
    }
    attenuationRow_ = row + 1;
    // From here TestPointCount counts the attenuation tests read, replacing the number
    // ReadTestPoints set.
    TestPointCount = attenuationRow_;
}

} // namespace ax
