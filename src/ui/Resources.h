#pragma once
// The program's compiled resources (dialog templates, bitmaps, icons, strings), built from resources/ into
// one file placed beside the executable ("Ardelux4.res"). Looked up by type and number, dialogs also by name.
#include "ui/Types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ax::ui {

enum class ResourceType : std::uint16_t { Bitmap = 2, Icon = 3, Menu = 4, Dialog = 5, String = 6 };

struct ResourceEntry {
    ResourceType type = ResourceType::Dialog;
    int id = 0;
    std::wstring name; // dialogs: the template name ("IDD_TELNET"); bitmaps: the file name
    std::vector<std::uint8_t> bytes;
};

// The file layout: "AXRES1\0\0", u32 count, then per entry u16 type, u32 id, u16 name length (UTF-16 units),
// the name in UTF-16LE, u32 size and the bytes. Little-endian throughout.
std::vector<std::uint8_t> WriteResourceFile(const std::vector<ResourceEntry>& entries);
std::optional<std::vector<ResourceEntry>> ReadResourceFile(std::span<const std::uint8_t> bytes);

class ResourceModule {
public:
    // Loads the file; false when it cannot be read or is not a resource file (the module is then empty).
    bool Load(const std::filesystem::path& file);
    void Add(ResourceEntry entry);
    const ResourceEntry* Find(ResourceType type, int id) const;
    const ResourceEntry* FindDialog(std::wstring_view name) const;
    const std::vector<ResourceEntry>& Entries() const { return entries_; }

private:
    std::vector<ResourceEntry> entries_;
};

// The program's module: loaded on first use from "Ardelux4.res" in the program folder.
const ResourceModule& Resources();
// Replaces the program's module (tests).
void SetResources(ResourceModule module);

// Size of a bitmap resource (BMP or PNG); nothing when missing or unreadable.
std::optional<Size> BitmapSize(int id);
// A string resource; empty when missing.
std::wstring LoadString(int id);

} // namespace ax::ui
