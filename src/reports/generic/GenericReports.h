#pragma once
// The base of every report writer: one parsed data logger file and, per channel, the measurement that the
// "Shown Measurement" reports list; with the two text exports every report page offers.
#include <array>
#include <string>

#include "datalogger/DataLoggerParser.h"

class XmlTreeNode;

namespace ax {

class CGenericReports : public CDataLoggerParser {
public:
    CGenericReports() = default;
    virtual ~CGenericReports() = default;

    // "Shown Measurement": one row per channel with its ShownMeasurements entry, cells separated by commas.
    // 0 written, 1 the file could not be written.
    int ExportReportCsv(std::wstring fileName, std::wstring path) const;
    // "All Measurement": one row per present measurement (a block per stream on multi-stream channels),
    // cells separated by the list separator.
    int ExportReportText(std::wstring fileName, std::wstring path) const;

    // The rows of a multi-stream channel, one block per entry of `list`, each row starting with "\n".
    std::string FormatIsiRows(const std::wstring& list, int channel) const;
    std::string FormatProfileRows(const std::wstring& list, int channel) const;
    std::string FormatDsliceRows(const std::wstring& list, int channel) const;

    // Measurement id per channel position, set by the caller before the shown-measurement outputs; an id
    // outside 0..16 (a channel whose list had nothing to choose) gives an empty name and empty values.
    std::array<int, kChannelRecords> ShownMeasurements{};

    // The list separator of the text exports: ";" when the user's locale writes numbers with a decimal
    // comma, else ",".
    static char ListSeparator();

protected:
    // The report stamp " - d / m / yyyy ( hh : mm )" of the current local time.
    static std::wstring Stamp();
    // The channel's type cell; empty when its standard word gives none.
    std::wstring TypeCell(int channel) const;
    // "( dBm & dB )" from the unit flags.
    std::wstring UnitsCell() const;
    bool IsAnalog(int channel) const;
    float DisplayFrequency(int channel) const;
    // The measurement name and value of (channel, id, point); empty for ids outside 0..16.
    static std::wstring NameOfId(int id);

private:
    std::string PointHeadRows(const std::string& lead, const std::string& separator,
                              const char* positionPrefix) const;
    std::wstring TextFrequency(int channel, bool multiStream) const;
    std::string MeasurementRows(int channel, const std::wstring& label) const;
};

// A measurement value as the XML reports carry it: "<![CDATA[ value ]]>" as ordinary text.
std::wstring WrappedValue(const std::wstring& value);
// Writes an XML report tree as the XML writer does (UTF-16LE with its byte-order mark), but with the ">" of
// every "]]>" in a text written as "&gt;": a wrapped value ends in " ]]>", which no XML parser accepts in
// text. Parsed, each value reads exactly as the wrapped text. 0, or the writer's 15 or 16.
int WriteReportXml(const XmlTreeNode& document, const std::wstring& path);

// Splits `text` at any of `separators`, skipping empty entries, keeping at most `limit` entries.
std::vector<std::wstring> SplitEntries(std::wstring_view text, std::wstring_view separators, size_t limit = 256);
// The name a measurement list shows for a measurement id: LEVEL and POWER in the loaded language, "LINK MARGIN"
// for a DVB-S2 or DVB-T2 channel's margin and "NOISE MARGIN" for any other; empty outside 0..16.
std::wstring ShownMeasurementName(int id, std::wstring_view standardWord);
// "%.2f" of a value, always with a decimal point.
std::wstring FixedTwo(double value);

} // namespace ax
