#include "datalogger/TextTable.h"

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
    : cellCount_(cellCount), blocks_((cellCount + kBlockCells - 1) / kBlockCells) {}

// An empty text needs no block: unwritten cells read as empty.
bool SparseIdTable::Allocate(std::unique_ptr<uint32_t[]>& block, uint32_t id) {
    if (id == 0) return false;
    block = std::make_unique<uint32_t[]>(kBlockCells); // value-initialised: all empty
    return true;
}
