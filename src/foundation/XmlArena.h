#pragma once
// The memory behind one XML tree (used by the reader and the model, not by callers).
#include "foundation/XmlDocument.h"

#include <cstdint>
#include <cwchar>
#include <memory_resource>
#include <string_view>
#include <vector>

class XmlArenaMemory : public std::pmr::memory_resource {
public:
    XmlArenaMemory() = default;
    XmlArenaMemory(const XmlArenaMemory&) = delete;
    XmlArenaMemory& operator=(const XmlArenaMemory&) = delete;
    ~XmlArenaMemory() override {
        for (void* block : blocks_)
            ::operator delete(block);
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    void* do_allocate(size_t bytes, size_t alignment) override {
        auto aligned = [alignment](char* p) {
            const auto at = reinterpret_cast<uintptr_t>(p);
            return p + ((alignment - at % alignment) % alignment);
        };
        if (next_ && static_cast<size_t>(end_ - aligned(next_)) >= bytes) {
            char* p = aligned(next_);
            next_ = p + bytes;
            return p;
        }
        if (bytes > kChunk / 4) return blocks_.emplace_back(::operator new(bytes));
        next_ = static_cast<char*>(blocks_.emplace_back(::operator new(kChunk)));
        end_ = next_ + kChunk;
        char* p = aligned(next_);
        next_ = p + bytes;
        return p;
    }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<void*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

struct XmlArena {

    XmlString Copy(std::wstring_view text) {
        auto* out =
            static_cast<wchar_t*>(memory.allocate((text.size() + 1) * sizeof(wchar_t), alignof(wchar_t)));
        std::wmemcpy(out, text.data(), text.size());
        out[text.size()] = L'\0';
        return {out, text.size()};
    }
    XmlString Copy(const wchar_t* text) { return text ? Copy(std::wstring_view(text)) : XmlString{}; }
    // Room for a string of at most `capacity` characters and its NUL; Commit fixes its length.
    wchar_t* Reserve(size_t capacity) {
        return static_cast<wchar_t*>(memory.allocate((capacity + 1) * sizeof(wchar_t), alignof(wchar_t)));
    }
    static XmlString Commit(wchar_t* text, size_t size) {
        text[size] = L'\0';
        return {text, size};
    }

    XmlNodeData* NewNode(XmlString name, bool isDeclaration, XmlNodeData* parent) {
        auto* node = new (memory.allocate(sizeof(XmlNodeData), alignof(XmlNodeData))) XmlNodeData(this);
        node->name = name;
        node->isDeclaration = isDeclaration;
        node->parent = parent;
        if (parent) {
            parent->order.push_back(static_cast<int32_t>(parent->children.size() * 4) + XmlNodeData::kChild);
            parent->children.push_back(node);
        }
        return node;
    }

    // Everything in the arena is trivially destructible: dropping the memory ends the whole tree.
    XmlArenaMemory memory;
    int64_t handles = 0;
};

inline XmlNodeData::XmlNodeData(XmlArena* owner)
    : children(&owner->memory), texts(&owner->memory), clears(&owner->memory), attributes(&owner->memory),
      order(&owner->memory), arena(owner) {}
