/*
 * Keeps one file's channels, test point names and readings apart from the parser's store. A
 * reading is held as the id of a text in the table's own pool, so repeated texts are stored once
 * and cells without a reading need no text. CopyFrom writes over what is there without clearing
 * it, so a table used before needs Reset first.
 */
#include "reports/certificate/CertificateTable.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/Text.h"

namespace ax {

CertificateTable::CertificateTable() : values_(size_t(kChannels) * kMeasurements * kPoints) {
    // Row k stands for test point k until the order is changed; Reset leaves the order alone.
    std::iota(RowOrder.begin(), RowOrder.end(), 0);
}

// Indices outside the table give the pool's text 0. The reference points into the pool, so it must
// not be kept across Reset.
const std::wstring& CertificateTable::Value(int channel, int id, int point) const {
    if (channel < 0 || channel >= kChannels || id < 0 || id >= kMeasurements || point < 0 || point >= kPoints)
        return pool_.Text(0);
    return pool_.Text(values_.Get(Cell(channel, id, point)));
}

void CertificateTable::SetValue(int channel, int id, int point, std::wstring_view text) {
    if (channel < 0 || channel >= kChannels || id < 0 || id >= kMeasurements || point < 0 || point >= kPoints)
        return;
    values_.Set(Cell(channel, id, point), pool_.Intern(text));
}

bool CertificateTable::IsPresent(int channel, int id) const {
    // A flag counts as present when it is exactly 1.
    return channel >= 0 && channel < kChannels && id >= 0 && id < kMeasurements && Present[channel][id] == 1;
}

void CertificateTable::Reset() {
    Kind = 0;
    TestPointCount = ChannelCount = 0;
    for (auto& name : ChannelNames)
        name.clear();
    ChannelFrequencies.fill(0);
    for (auto& standard : ChannelStandards)
        standard.clear();
    ChannelBands.fill(0);
    for (auto& present : Present)
        present.fill(0);
    for (auto& name : TestPointNames)
        name.clear();
    // Pool and cells are replaced together, because ids left in the cells would refer to texts
    // that are gone.
    pool_ = TextPool();
    values_ = SparseIdTable(values_.CellCount());
}

void CertificateTable::CopyFrom(const CDataLoggerParser& store, bool satellite) {
    Kind = store.Kind;
    // Counts beyond the table's size are cut and negative ones become 0, which keeps the loops
    // below inside the arrays.
    TestPointCount = std::clamp(store.TestPointCount, 0, kPoints);
    ChannelCount = std::clamp(store.ChannelCount, 0, kChannels);
    for (int c = 0; c < ChannelCount; ++c) {
        const DataLoggerChannelRecord& record = store.Channels[c];
        ChannelNames[c] = record.Name;
        ChannelStandards[c] = record.StandardWord;
        // Analogue channels take the plain frequency, the others the tuned one.
        ChannelFrequencies[c] = EqualsNoCase(record.StandardWord, L"ANOLOGIC") ? record.Frequency : record.TuneFrequency;
        if (satellite) ChannelBands[c] = int8_t(record.Band);
        for (int id = 0; id < kMeasurements; ++id)
            Present[c][id] = record.Present[id];
    }
    for (int p = 0; p < TestPointCount && p < int(store.TestPoints.size()); ++p)
        TestPointNames[p] = store.TestPoints[p].Name;
    std::vector<uint32_t> ids; // the store's text id -> this pool's, each distinct text interned once
    for (int c = 0; c < ChannelCount; ++c)
        for (int id = 0; id < kMeasurements; ++id)
            for (int p = 0; p < TestPointCount; ++p) {
                const uint32_t from = store.ValueTextId(c, id, p);
                // Id 0 marks a cell with nothing to copy.
                if (from == 0) continue;
                if (from >= ids.size()) ids.resize(from + 1, 0);
                // 0 also means "not copied yet" here: if id 57 fills 200 cells, the first one
                // interns its text and the other 199 reuse the new id.
                if (ids[from] == 0) ids[from] = pool_.Intern(store.PooledText(from));
                values_.Set(Cell(c, id, p), ids[from]);
            }
}

} // namespace ax
