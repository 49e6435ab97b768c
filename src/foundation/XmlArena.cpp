/*
 * Supplies the memory of XML trees: small requests are cut from 64 KB blocks, and the blocks of a
 * finished arena go to a shared pool for the next one. Strings may be stored in a narrow or still
 * undecoded form and are widened on demand.
 */
#include "foundation/XmlArena.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr size_t kBlockBytes = 64 * 1024;
// Settings are read at every use: the blocks of a tree that ends serve the next one instead of going back to
// the system and faulting in again. What the pool keeps beyond this goes back.
constexpr size_t kPooledBlocks = 32 * 1024 * 1024 / kBlockBytes;

struct BlockPool {
    std::mutex lock;
    std::vector<void*> free;

    void* Take() {
        {
            std::lock_guard guard(lock);
            if (!free.empty()) {
                void* block = free.back();
                free.pop_back();
                return block;
            }
        }
        // Reached with the pool's lock released, so a system allocation does not hold up other
        // threads.
        return ::operator new(kBlockBytes);
    }
    void Give(std::vector<void*>& blocks) {
        std::lock_guard guard(lock);
        // The pool holds up to 512 blocks. With 510 free and 5 returned, 2 are kept and 3 deleted;
        // the inner min keeps the unsigned subtraction from wrapping.
        const size_t kept = std::min(blocks.size(), kPooledBlocks - std::min(free.size(), kPooledBlocks));
        free.insert(free.end(), blocks.begin(), blocks.begin() + static_cast<ptrdiff_t>(kept));
        for (size_t i = kept; i < blocks.size(); ++i)
            ::operator delete(blocks[i]);
    }
};

BlockPool& Pool() {
    static auto* pool = new BlockPool; // outlives every tree, also those that static objects hold
    return *pool;
}

struct Section {
    const wchar_t* opening;
    const wchar_t* closing;
};
// The order must follow the section kinds counted from kXmlCdata, because the kind is the index.
constexpr Section kSections[] = {{L"<![CDATA[", L"]]>"}, {L"<!DOCTYPE", L">"}, {L"<!DOCTYPE", L"]>"},
                                 {L"<!--", L"-->"},      {L"<PRE>", L"</PRE>"}};

} // namespace

const wchar_t* XmlSectionOpening(uint8_t kind) {
    return kSections[kind - kXmlCdata].opening;
}

const wchar_t* XmlSectionClosing(uint8_t kind) {
    return kSections[kind - kXmlCdata].closing;
}

std::wstring XmlString::Wide() const {
    std::wstring out(size, L'\0');
    if (IsUndecoded()) {
        // `size` is room enough for the decoded text, which may turn out shorter.
        out.resize(XmlDecodeFileText(*this, out.data()));
        return out;
    }
    for (size_t i = 0; i < size; ++i)
        out[i] = (*this)[i];
    return out;
}

XmlArena::~XmlArena() {
    Pool().Give(blocks_);
    for (void* p : large_)
        ::operator delete(p);
}

void* XmlArena::AllocateSlow(size_t bytes, size_t alignment) {
    // Requests above 16 KB get memory of their own. Smaller ones start a new block, and what was
    // left of the previous one stays unused until the arena ends.
    if (bytes > kBlockBytes / 4) return large_.emplace_back(::operator new(bytes));
    next_ = static_cast<char*>(blocks_.emplace_back(Pool().Take()));
    end_ = next_ + kBlockBytes;
    return Allocate(bytes, alignment);
}

XmlString XmlArena::Copy(std::wstring_view text) {
    uint32_t largest = 0;
    for (const wchar_t c : text)
        largest = std::max(largest, static_cast<uint32_t>(c));
    return CopyUnits(text.data(), text.size(), largest);
}

XmlString XmlArena::CopyWide(std::wstring_view text) {
    // Passes 0x10000, more than 16 bits can hold, as the largest unit instead of scanning the
    // text.
    return CopyUnits(text.data(), text.size(), 0x10000);
}

const wchar_t* XmlArena::Wide(XmlString& text) {
    if (text.IsNone()) return nullptr;
    if (text.width != 4) {
        auto* wide = AllocateArray<wchar_t>(text.size + 1);
        if (text.IsUndecoded())
            text.size = static_cast<uint32_t>(XmlDecodeFileText(text, wide));
        else
            for (size_t i = 0; i < text.size; ++i)
                wide[i] = text[i];
        wide[text.size] = L'\0';
        // The string itself is switched to the wide copy, so a second call returns the same
        // pointer without converting again.
        text.units = wide;
        text.width = 4;
    }
    return static_cast<const wchar_t*>(text.units);
}

XmlString XmlArena::Join(const XmlString& a, const XmlString& b) {
    return Copy(a.Wide() + b.Wide());
}
