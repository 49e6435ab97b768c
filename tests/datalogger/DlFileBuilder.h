#pragma once
// Builds binary ".dl" data logger files from their layout, for tests, benchmarks and fuzz seeds.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dltest {

using Group = std::array<uint8_t, 5>; // type byte and four value bytes
using Value = std::array<uint8_t, 3>; // flag, low, high

struct DlChannel {
    std::string name = "CH21";
    uint32_t frequency = 474000, tune = 474000; // kHz
    std::vector<Group> params;
    std::vector<uint8_t> numbers; // measurement numbers recorded for the channel
    uint8_t band = 0;
    uint32_t conversion = 0;
};

struct DlPoint {
    std::string name = "P1";
    uint8_t unit = 1;
    std::vector<Value> values; // for each channel, for each of its numbers
};

struct DlFile {
    std::string header = "HDR";
    uint8_t kind = 7;
    std::vector<Group> common;
    std::vector<DlChannel> channels;
    std::vector<uint8_t> info; // information block; its size is L
    std::vector<DlPoint> points;
    int pointCount = -1; // the count written; -1 writes points.size()

    std::string Bytes() const {
        std::string out;
        auto u8 = [](std::string& s, uint32_t v) { s += char(v & 0xFF); };
        auto u16 = [&](std::string& s, uint32_t v) { u8(s, v), u8(s, v >> 8); };
        auto u24 = [&](std::string& s, uint32_t v) { u16(s, v), u8(s, v >> 16); };
        auto u32 = [&](std::string& s, uint32_t v) { u16(s, v), u16(s, v >> 16); };
        auto groups = [&](std::string& s, const std::vector<Group>& list) {
            for (const auto& g : list)
                s.append(reinterpret_cast<const char*>(g.data()), 5);
        };
        std::string plan;
        u16(plan, uint32_t(channels.size()));
        u8(plan, kind);
        groups(plan, common);
        plan += "\xFF\xFF";
        plan += std::string(3, '\0');
        for (const auto& c : channels) {
            std::string name = c.name;
            name.resize(8, '\0');
            plan += name;
            u32(plan, c.frequency);
            u32(plan, c.tune);
            groups(plan, c.params);
            plan += "\xFF\xFF";
            plan += std::string(8, '\0');
        }
        u8(out, 0xDA);
        u8(out, uint32_t(header.size()));
        out += header;
        u24(out, uint32_t(plan.size()));
        out += plan;
        u8(out, uint32_t(info.size()));
        out.append(info.begin(), info.end());
        for (const auto& c : channels) {
            u8(out, uint32_t(c.numbers.size()));
            out.append(c.numbers.begin(), c.numbers.end());
            u8(out, c.band);
            u24(out, c.conversion);
        }
        u16(out, pointCount < 0 ? uint32_t(points.size()) : uint32_t(pointCount));
        for (const auto& p : points) {
            u8(out, uint32_t(p.name.size()));
            out += p.name;
            u8(out, p.unit);
            for (const auto& v : p.values)
                out.append(reinterpret_cast<const char*>(v.data()), 3);
        }
        return out;
    }
};

// An information block of length `length`: 16 serial characters, day, month, year, hour, minute.
inline std::vector<uint8_t> InfoBlock(const std::string& serial, uint8_t day, uint8_t month, uint16_t year,
                                      uint8_t hour, uint8_t minute, size_t length = 23) {
    std::vector<uint8_t> info(serial.begin(), serial.end());
    info.resize(16, 0);
    info.insert(info.end(), {day, month, uint8_t(year), uint8_t(year >> 8), hour, minute});
    info.resize(length, 0);
    return info;
}

// A signed value in tenths as its low and high bytes, with a flag.
inline Value Tenths(int tenths, uint8_t flag = 0) {
    auto raw = uint16_t(tenths);
    return {flag, uint8_t(raw), uint8_t(raw >> 8)};
}

// One digital channel, C21, its level and C/N measured at `points` test points "P0", "P1", ...: the level at
// test point p reads `firstTenths` + p tenths, so that a value shown names its test point.
inline DlFile CountedPoints(int points, int firstTenths) {
    DlFile file;
    file.kind = 7;
    file.info = InfoBlock("TER0001", 14, 12, 2026, 9, 5);
    DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}};
    c21.numbers = {3, 2};
    file.channels = {c21};
    for (int p = 0; p < points; ++p) {
        DlPoint point;
        point.name = "P" + std::to_string(p);
        point.values = {Tenths(firstTenths + p), Tenths(300)};
        file.points.push_back(point);
    }
    return file;
}

// The largest file the store holds (benchmarks): 200 channels by 2000 test points, every channel with the
// first `numbers` measurement numbers; values vary with point, channel and measurement, every 17th cell is
// over range, STATUS cycles through its three states.
inline DlFile LargestFile(int numbers = 15) {
    constexpr int kChannels = 200, kPoints = 2000;
    DlFile file;
    file.info = InfoBlock("BENCH", 1, 2, 2027, 3, 4);
    file.channels.resize(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        file.channels[c].name = "C" + std::to_string(c);
        file.channels[c].params = {{2, uint8_t(c % 3), 0, 0, 0}};
        for (uint8_t n = 0; n < numbers; ++n)
            file.channels[c].numbers.push_back(n);
    }
    file.points.resize(kPoints);
    for (int p = 0; p < kPoints; ++p) {
        DlPoint& point = file.points[p];
        point.name = "TP" + std::to_string(p);
        point.values.reserve(size_t(kChannels * numbers));
        for (int v = 0; v < kChannels * numbers; ++v)
            point.values.push_back(v % numbers == 8 ? Value{uint8_t((p + v) % 3), 0, 0}
                                                    : Tenths((p * 11 + v) % 900 - 100, (p + v) % 17 ? 0 : 0x80));
    }
    return file;
}

} // namespace dltest
