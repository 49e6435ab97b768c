#pragma once
// The memory behind one XML tree (used by the reader and the model, not by callers).
#include "foundation/XmlDocument.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Decodes an undecoded string (width 0) into `out`, which has room for `text.size` characters; returns how
// many it wrote.
size_t XmlDecodeFileText(const XmlString& text, wchar_t* out);

class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    ~XmlArena(); // its blocks go back to the pool for the next tree

    void* Allocate(size_t bytes, size_t alignment) {
        char* p = next_ + ((alignment - reinterpret_cast<uintptr_t>(next_) % alignment) % alignment);
        if (next_ && static_cast<size_t>(end_ - p) >= bytes) {
            next_ = p + bytes;
            return p;
        }
        return AllocateSlow(bytes, alignment);
    }
    template <class T> T* AllocateArray(size_t count) {
        return static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
    }

    // The text in the narrowest units that hold it; none for a null pointer.
    XmlString Copy(std::wstring_view text);
    XmlString Copy(const wchar_t* text) { return text ? Copy(std::wstring_view(text)) : XmlString{}; }
    // The same from units that each hold one character, the largest of them `largest`.
    template <class Unit> XmlString CopyUnits(const Unit* units, size_t size, uint32_t largest);
    // The text in 4-byte units, NUL-terminated, ready to be handed out.
    XmlString CopyWide(std::wstring_view text);
    // The string's wide text (null for none), widening it in place the first time.
    const wchar_t* Wide(XmlString& text);
    XmlString Join(const XmlString& a, const XmlString& b);

    XmlNodeData* NewNode(XmlString name, bool isDeclaration, XmlNodeData* parent);
    // Appends to an array that grows in the arena.
    template <class T> void Append(XmlArray<T>& array, const T& value) {
        if (array.size == array.capacity) {
            const uint32_t capacity = array.capacity ? array.capacity * 2 : 4;
            T* grown = AllocateArray<T>(capacity);
            if (array.size) std::memcpy(grown, array.data, array.size * sizeof(T));
            array.data = grown;
            array.capacity = capacity;
        }
        array.data[array.size++] = value;
    }
    // An array holding exactly these values (none when empty).
    template <class T> XmlArray<T> Exact(const T* values, size_t count) {
        XmlArray<T> array;
        if (count == 0) return array;
        array.data = AllocateArray<T>(count);
        std::memcpy(array.data, values, count * sizeof(T));
        array.size = array.capacity = static_cast<uint32_t>(count);
        return array;
    }

    int64_t handles = 0;

private:
    void* AllocateSlow(size_t bytes, size_t alignment);
    std::vector<void*> blocks_; // pooled blocks
    std::vector<void*> large_;  // allocations too large for a block
    char* next_ = nullptr;
    char* end_ = nullptr;
};

template <class Unit> XmlString XmlArena::CopyUnits(const Unit* units, size_t size, uint32_t largest) {
    XmlString out;
    out.size = static_cast<uint32_t>(size);
    auto fill = [&](auto* to) {
        for (size_t i = 0; i < size; ++i)
            to[i] = static_cast<std::remove_pointer_t<decltype(to)>>(units[i]);
        out.units = to;
    };
    if (largest <= 0xFF) {
        out.width = 1;
        if constexpr (sizeof(Unit) == 1) {
            auto* to = AllocateArray<uint8_t>(size);
            std::memcpy(to, units, size);
            out.units = to;
        } else {
            fill(AllocateArray<uint8_t>(size));
        }
    } else if (largest <= 0xFFFF) {
        out.width = 2;
        fill(AllocateArray<char16_t>(size));
    } else {
        out.width = 4;
        auto* to = AllocateArray<wchar_t>(size + 1);
        fill(to);
        to[size] = L'\0';
    }
    return out;
}

inline XmlNodeData* XmlArena::NewNode(XmlString name, bool isDeclaration, XmlNodeData* parent) {
    auto* node = new (Allocate(sizeof(XmlNodeData), alignof(XmlNodeData))) XmlNodeData;
    node->name = name;
    node->isDeclaration = isDeclaration;
    node->parent = parent;
    node->arena = this;
    return node;
}
