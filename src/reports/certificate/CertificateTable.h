#pragma once
// One data logger file as the certificate keeps it: channel names, frequencies, standards and bands, the
// measurements present, the test point names and every value text. The value texts of a full file (200
// channels x 17 measurements x 2000 test points) are held as ids into a pool of the distinct texts, in a
// table that costs memory only where a value was written, so a table is cheap to keep, empty and copy.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/TextTable.h"

namespace ax {

class CertificateTable {
public:
    static constexpr int kChannels = CDataLoggerParser::kMaxChannels, kPoints = CDataLoggerParser::kMaxTestPoints,
                         kMeasurements = CDataLoggerParser::kMeasurements;

    CertificateTable();

    uint8_t Kind = 0; // 7 terrestrial, 5 satellite, 0 after a reset
    int TestPointCount = 0;
    int ChannelCount = 0;
    std::array<std::wstring, kChannels> ChannelNames;
    std::array<float, kChannels> ChannelFrequencies{}; // kHz
    std::array<std::wstring, kChannels> ChannelStandards;
    std::array<int8_t, kChannels> ChannelBands{}; // satellite: 1 or 2 low band, 3 or 4 high band
    std::array<std::array<int, kMeasurements>, kChannels> Present{};
    std::array<std::wstring, kPoints> TestPointNames;
    std::array<int, kPoints> RowOrder; // the test point behind each grid row; identity at first

    // The value text of (channel, measurement id, test point); empty outside the table.
    const std::wstring& Value(int channel, int id, int point) const;
    void SetValue(int channel, int id, int point, std::wstring_view text);
    bool IsPresent(int channel, int id) const;

    // Empties everything but RowOrder.
    void Reset();
    // Takes a read file from the store: kind, counts (bounded by the table), channels, presence, test point
    // names and values; the satellite form also keeps each channel's band byte.
    void CopyFrom(const CDataLoggerParser& store, bool satellite);

private:
    static size_t Cell(int channel, int id, int point) {
        return (size_t(channel) * kMeasurements + size_t(id)) * kPoints + size_t(point);
    }
    TextPool pool_;
    SparseIdTable values_;
};

} // namespace ax
