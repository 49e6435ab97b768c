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
// allocated on first write, and an unwritten cell reads as the empty text.
class SparseIdTable {
public:
    explicit SparseIdTable(size_t cellCount);
    uint32_t Get(size_t cell) const {
        if (cell >= cellCount_) return 0;
        const auto& block = blocks_[cell / kBlockCells];
        return block ? block[cell % kBlockCells] : 0;
    }
    void Set(size_t cell, uint32_t id) {
        if (cell >= cellCount_) return;
        auto& block = blocks_[cell / kBlockCells];
        if (!block && !Allocate(block, id)) return;
        block[cell % kBlockCells] = id;
    }
    size_t CellCount() const { return cellCount_; }

private:
    static constexpr size_t kBlockCells = 2000;
    static bool Allocate(std::unique_ptr<uint32_t[]>& block, uint32_t id);
    size_t cellCount_;
    std::vector<std::unique_ptr<uint32_t[]>> blocks_;
};
