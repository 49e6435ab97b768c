/*
 * Packs resources into one binary file, reads them back and answers lookups from the loaded
 * entries. The writer and the reader must agree field by field, so a change of layout touches
 * both. The program's module sits in one slot behind a mutex: Resources fills it on first use
 * unless SetResources has put one there, and BitmapSize and LoadString search it and decode the
 * bytes they find.
 */
#include "ui/Resources.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace ax::ui {
namespace {

constexpr char kMagic[8] = {'A', 'X', 'R', 'E', 'S', '1', 0, 0};

// Low byte first: 0x1234 is written as 34 12. Put32 builds on it, low half first.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}

std::mutex& ModuleMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<ResourceModule>& ModuleSlot() {
    static std::unique_ptr<ResourceModule> module;
    return module;
}

std::uint32_t Le32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more does not
    // run into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

} // namespace

std::vector<std::uint8_t> WriteResourceFile(const std::vector<ResourceEntry>& entries) {
    std::vector<std::uint8_t> b(kMagic, kMagic + 8);
    Put32(b, std::uint32_t(entries.size()));
    for (const ResourceEntry& e : entries) {
        Put16(b, std::uint16_t(e.type));
        Put32(b, std::uint32_t(e.id));
        const std::string name = WideToUtf16Le(e.name);
        // WideToUtf16Le gives bytes and the file wants UTF-16 units, hence the half. A two-letter
        // name and 3 bytes of data make an entry of 2 + 4 + 2 + 4 + 4 + 3 = 19 bytes.
        Put16(b, std::uint16_t(name.size() / 2));
        b.insert(b.end(), name.begin(), name.end());
        Put32(b, std::uint32_t(e.bytes.size()));
        b.insert(b.end(), e.bytes.begin(), e.bytes.end());
    }
    return b;
}

std::optional<std::vector<ResourceEntry>> ReadResourceFile(std::span<const std::uint8_t> b) {
    // 12 is the 8 bytes of the mark and the 4 of the count.
    if (b.size() < 12 || std::memcmp(b.data(), kMagic, 8) != 0) return std::nullopt;
    std::size_t pos = 8;
    auto need = [&](std::size_t n) { return pos + n <= b.size(); };
    const std::uint32_t count = Le32(b.data() + pos);
    pos += 4;
    std::vector<ResourceEntry> out;
    for (std::uint32_t n = 0; n < count; ++n) {
        // The fixed head of an entry: type 2, id 4, name length 2. Each length is checked before
        // the bytes it covers are read, so a file cut short gives nothing at all and not the
        // entries read so far.
        if (!need(8)) return std::nullopt;
        ResourceEntry e;
        e.type = ResourceType(b[pos] | (b[pos + 1] << 8));
        e.id = int(Le32(b.data() + pos + 2));
        const std::size_t nameUnits = b[pos + 6] | (b[pos + 7] << 8);
        pos += 8;
        // The 4 more are the data size that follows the name, read below without another check.
        if (!need(nameUnits * 2 + 4)) return std::nullopt;
        e.name =
            Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(b.data() + pos), nameUnits * 2));
        pos += nameUnits * 2;
        const std::uint32_t size = Le32(b.data() + pos);
        pos += 4;
        if (!need(size)) return std::nullopt;
        e.bytes.assign(b.begin() + pos, b.begin() + pos + size);
        pos += size;
        out.push_back(std::move(e));
    }
    return out;
}

bool ResourceModule::Load(const std::filesystem::path& file) {
    // Emptied first, so each failing return leaves no entries of an earlier file behind.
    entries_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto read = ReadResourceFile(bytes);
    if (!read) return false;
    entries_ = std::move(*read);
    return true;
}

void ResourceModule::Add(ResourceEntry entry) {
    entries_.push_back(std::move(entry));
}

// The first match wins when a type and number occur twice. The pointer leads into `entries_` and
// holds until the next Add or Load.
const ResourceEntry* ResourceModule::Find(ResourceType type, int id) const {
    for (const ResourceEntry& e : entries_)
        if (e.type == type && e.id == id) return &e;
    return nullptr;
}

const ResourceEntry* ResourceModule::FindDialog(std::wstring_view name) const {
    for (const ResourceEntry& e : entries_)
        if (e.type == ResourceType::Dialog && e.name == name) return &e;
    return nullptr;
}

const ResourceModule& Resources() {
    std::lock_guard lock(ModuleMutex());
    auto& slot = ModuleSlot();
    if (!slot) {
        slot = std::make_unique<ResourceModule>();
        // The result is not looked at: when the file is missing the module stays empty, lookups
        // find nothing and loading is not tried again.
        slot->Load(ProgramFolder() / "Ardelux4.res");
    }
    return *slot;
}

void SetResources(ResourceModule module) {
    std::lock_guard lock(ModuleMutex());
    // The old module is destroyed here, so references from Resources and entry pointers taken
    // before must not be used afterwards.
    ModuleSlot() = std::make_unique<ResourceModule>(std::move(module));
}

std::optional<Size> BitmapSize(int id) {
    const ResourceEntry* e = Resources().Find(ResourceType::Bitmap, id);
    // An icon with the same number stands in when there is no bitmap.
    if (!e) e = Resources().Find(ResourceType::Icon, id);
    if (!e) return std::nullopt;
    const auto& b = e->bytes;
    // Width and height are 4 bytes each at offsets 18 and 22, so 26 bytes are enough. A BMP stored
    // top row first has a negative height: E0 FF FF FF reads as -32 and gives 32.
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        const int w = int(Le32(b.data() + 18));
        const int h = int(Le32(b.data() + 22));
        return Size{w, h < 0 ? -h : h};
    }
    // A PNG keeps width and height at offsets 16 and 20, high byte first: 00 00 01 00 is 256.
    if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return Size{int(Be32(b.data() + 16)), int(Be32(b.data() + 20))};
    return std::nullopt;
}

std::wstring LoadString(int id) {
    const ResourceEntry* e = Resources().Find(ResourceType::String, id);
    if (!e) return {};
    // The whole resource is the text, with no length in front: 41 00 42 00 gives "AB".
    return Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(e->bytes.data()), e->bytes.size()));
}

} // namespace ax::ui
