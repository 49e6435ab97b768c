#include "datalogger/TextTable.h"

#include <algorithm>

TextPool::TextPool() {
    Intern(L"");
}

uint32_t TextPool::Intern(std::wstring_view text) {
    if (auto found = ids_.find(text); found != ids_.end()) return found->second;
    auto id = static_cast<uint32_t>(texts_.size());
    auto [it, inserted] = ids_.emplace(std::wstring(text), id);
    texts_.push_back(&it->first); // map nodes never move, so the key stays valid
    return id;
}

SparseIdTable::SparseIdTable(size_t cellCount)
    : cellCount_(cellCount), blocks_((cellCount + kBlockCells - 1) / kBlockCells), sizes_(blocks_.size()) {}

// An empty text needs no room: unwritten cells read as empty. A block at least doubles when it grows.
bool SparseIdTable::Grow(size_t block, size_t offset, uint32_t id) {
    if (id == 0) return false;
    const size_t size = sizes_[block];
    const size_t grown = std::min(kBlockCells, std::max({offset + 1, size * 2, size_t(16)}));
    auto cells = std::make_unique<uint32_t[]>(grown); // value-initialised: all empty
    if (size) std::copy_n(blocks_[block].get(), size, cells.get());
    blocks_[block] = std::move(cells);
    sizes_[block] = static_cast<uint16_t>(grown);
    return true;
}
