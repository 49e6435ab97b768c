#pragma once
// The local resource store: a folder tree under "<base>/Resource" (base from Resource.xml key "2") with one
// folder per family, kind folders below it, "PrivateFiles" with subfamily folders for technicians and the
// Morven installation folders; which kinds each family or model has and which files belong to a kind; and the
// PC list's browsing through that tree.
#include <string>
#include <vector>

namespace ax::resource {

// One entry of the Morven resource description (g_strMorvenResources): "Name*RootTag*RootPath*FileExtension"
// entries joined by "&", "EMPTY" for a missing field (read back here as an empty field).
struct MorvenResource {
    std::wstring name, rootTag, rootPath, fileExtension;
    bool Complete() const { return !name.empty() && !rootTag.empty() && !rootPath.empty() && !fileExtension.empty(); }
};
// At most 50 entries; entries of fewer than four fields are dropped.
std::vector<MorvenResource> MorvenResources();
// A path on a Morven unit: a folder (a kind's root path, with or without its trailing "/", and what lies below
// it) and a name in it, joined with exactly one "/"; the name alone without a folder.
std::wstring MorvenUnitPath(const std::wstring& folder, const std::wstring& name);

// Images of the three lists.
inline constexpr int kRootImage = 0, kFolderImage = 1, kFileImage = 2, kZipImage = 6;

struct ListEntry {
    std::wstring name;
    int image = kFileImage;
    bool operator==(const ListEntry&) const = default;
};

// "<base>/Resource"; when the base folder is not an existing folder the data folder takes its place and is
// written into Resource.xml.
std::wstring GetResourceRoot();
// The base folder that GetResourceRoot uses, after the same fallback.
std::wstring ResourceBaseFolder();

// The extension of a kind's files for a model ("" when the kind has none there).
std::wstring KindExtension(const std::wstring& model, const std::wstring& kind);
// "Sat" <-> "SAT-CH", "Ter" <-> "TER-CH" in mode "GetTag" / "GetResource"; else "".
std::wstring MapChannelTag(const std::wstring& mode, const std::wstring& value);
// "getfilename": the text before the first "."; "getextension": after it, up to the first ","; leading dots
// skipped.
std::wstring SplitFileName(const std::wstring& name, const std::wstring& mode);
bool ContainsNoCase(const std::wstring& text, const std::wstring& part);
// The path up to its last "/" ("" without one).
std::wstring ParentPath(const std::wstring& path);
// The part of a path after the first "Resource" and the separator after it; "" without one.
std::wstring PcFolderLabel(const std::wstring& path);
// Families and subfamilies as Equipment.xml names them (exact case).
bool CheckFamily(const std::wstring& family);
bool CheckSubfamily(const std::wstring& family, const std::wstring& subfamily);
// The kinds the EQUIPMENT list offers for a family id of the classic families; empty for any other id.
std::vector<std::wstring> EquipmentKinds(const std::wstring& familyId);

// The PC list's view of the store: what it shows and where it stands.
class PcBrowser {
public:
    enum class Mode { ShowFamily, ShowSubFamily, ShowResource, ShowResourceFile };

    std::wstring CurrentFamilyName, CurrentKindFolder, CurrentLocalFolder;
    std::wstring ListedFolder;     // the folder the list shows
    MorvenResource Resource;       // the Morven entry of the current kind
    bool LongNameSeen = false;     // a listed name is longer than 17 characters
    std::vector<ListEntry> Items;  // the list: ".." first, or the root item "PC" alone

    // Back to the single root item "PC".
    void Reset();
    // Whether a kind belongs to a family or model (technician kinds only for a technician).
    bool IsKindOfFamily(const std::wstring& family, const std::wstring& kind) const;
    bool FileMatchesKind(const std::wstring& name) const;
    // Picks the Morven entry of a kind ("SAT-CH", "TER-CH", "Sat", "Ter" count as "ChannelPlan").
    bool AssignValues(const std::wstring& kind);
    // Fills Items from the folder in one of the four modes.
    void List(const std::wstring& folder, Mode mode);
    // Opens an item of the list; false when nothing changed.
    bool Navigate(const std::wstring& item);
    // Deletes the named files of the current folder (the ".tsi"-style companion of a TALISKA-HD video too),
    // then lists the folder again.
    void DeleteFiles(const std::vector<std::wstring>& names);
};

} // namespace ax::resource
