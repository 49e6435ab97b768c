#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Interned texts: each distinct text is kept once and named by a 32-bit id; id 0 is the empty text.
// Data logger values repeat a great deal ("12.3", "!!", "LOCKED"...), so a full store needs few distinct
// texts.
class TextPool {
public:
    TextPool();
    uint32_t Intern(std::wstring_view text);
    const std::wstring& Text(uint32_t id) const { return *texts_[id]; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    std::unordered_map<std::wstring, uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<const std::wstring*> texts_;
};

// A fixed-size table of text ids that costs memory only where something was written: cells are kept in blocks
// that are allocated on first write and grow to the furthest cell written, so a small file takes little; an
// unwritten cell reads as the empty text.
class SparseIdTable {
public:
    explicit SparseIdTable(size_t cellCount);
    uint32_t Get(size_t cell) const {
        if (cell >= cellCount_) return 0;
        const size_t offset = cell % kBlockCells;
        return offset < sizes_[cell / kBlockCells] ? blocks_[cell / kBlockCells][offset] : 0;
    }
    void Set(size_t cell, uint32_t id) {
        if (cell >= cellCount_) return;
        const size_t block = cell / kBlockCells, offset = cell % kBlockCells;
        if (offset >= sizes_[block] && !Grow(block, offset, id)) return;
        blocks_[block][offset] = id;
    }
    size_t CellCount() const { return cellCount_; }

private:
    static constexpr size_t kBlockCells = 2000;
    bool Grow(size_t block, size_t offset, uint32_t id);
    size_t cellCount_;
    std::vector<std::unique_ptr<uint32_t[]>> blocks_;
    std::vector<uint16_t> sizes_; // cells allocated in each block
};
