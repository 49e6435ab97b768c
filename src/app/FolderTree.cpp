/*
 * Builds the folder trees for firmware, resources and working files, from the catalogue lists or
 * straight from Equipment.xml. FolderMaker does nearly all the creation: it checks each name,
 * joins it to a root and makes one level at a time. Parents must therefore be requested before
 * their children, which sets the order of the calls throughout. Folders already there are left
 * alone, so the functions can run again on an existing tree. Failed creations are not reported to
 * the caller.
 */
#include "app/FolderTree.h"

#include "app/FamilyCatalogue.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// With the error_code form a missing or unreadable path gives false instead of an exception.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Folders under one root, each named by its components; a path with a name that is not one clean component
// is logged and not made.
class FolderMaker {
public:
    // The root is taken as it is; only the parts added to it are checked. A caller that builds a
    // root from a name read elsewhere has to check that name itself.
    explicit FolderMaker(const std::wstring& root) : m_root(ax::ToPath(root)) {}

    bool Exists(std::initializer_list<std::wstring> parts) const {
        fs::path path;
        return Compose(parts, path) && IsFolder(path);
    }
    // A single-level create when the folder is missing; failures are ignored.
    void Make(std::initializer_list<std::wstring> parts) const { MakeFrom(parts); }
    // The folder with its Sat and Ter plan folders when the kind is "ChannelPlan".
    void MakeKind(std::initializer_list<std::wstring> parts, const std::wstring& kind) const {
        // The kind folder is made before Sat and Ter, as each creation needs its parent. The same
        // list is reused: each plan name is added, made and taken off again.
        std::vector<std::wstring> all(parts);
        all.push_back(kind);
        MakeFrom(all);
        if (kind != L"ChannelPlan") return;
        for (const wchar_t* plans : {L"Sat", L"Ter"}) {
            all.push_back(plans);
            MakeFrom(all);
            all.pop_back();
        }
    }

private:
    // `path` may hold only the leading parts when the result is false, so it must not be used
    // then.
    bool Compose(const std::vector<std::wstring>& parts, fs::path& path) const {
        path = m_root;
        for (const std::wstring& part : parts) {
            if (!IsCleanFolderName(part)) {
                // An empty name is refused without a log line, since an entry may simply have no
                // subfamily.
                if (!part.empty()) WriteLog(L"Folder name refused : " + LoggedName(part));
                return false;
            }
            // Joining an absolute path with /= would replace everything before it. The check above
            // rules this out by refusing separators.
            path /= ax::ToPath(part);
        }
        return true;
    }
    void MakeFrom(const std::vector<std::wstring>& parts) const {
        fs::path path;
        if (!Compose(parts, path) || IsFolder(path)) return;
        std::error_code error;
        // create_directory makes the last component only. If the parent is missing, nothing is
        // made and the error is dropped.
        fs::create_directory(path, error);
    }

    fs::path m_root;
};

// Matches by content and case: "MORVEN-X" counts, "Morven" does not.
bool IsMorvenFamily(const std::wstring& family) {
    return family.find(L"MORVEN") != std::wstring::npos;
}

void MakeFirmwareFolder(const FolderMaker& data, const std::wstring& family) {
    data.Make({L"Firmware"});
    data.Make({L"Firmware", family});
}

} // namespace

bool IsCleanFolderName(const std::wstring& name) {
    // "." and ".." name the folder itself and its parent, so a family called ".." would otherwise
    // put folders outside its own place in the tree.
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F || c == L'/' || c == L'\\' || c == L':') return false;
    return true;
}

void CreateFirmwareFolder(const std::wstring& family) {
    MakeFirmwareFolder(FolderMaker(g_strDataFolder.Get()), family);
}

// Works in two passes. The first makes the family and subfamily folders, the second adds the
// resource kinds inside them, so the order of the passes matters.
void CreateCatalogueFolders(const std::vector<std::wstring>& familyList,
                            const std::vector<std::wstring>& familyResourceList) {
    const FolderMaker data(g_strDataFolder.Get());
    std::wstring family, subfamily;
    for (const std::wstring& entry : familyList) {
        SplitFamilyEntry(entry, family, subfamily);
        MakeFirmwareFolder(data, family);
        // Must be read before the next line creates the folder. From the second entry on it is
        // normally true, which limits the plan folders below to the first family.
        const bool resourceExisted = data.Exists({L"Resource"});
        data.Make({L"Resource"});
        data.Make({L"Resource", family});
        data.Make({L"Resource", family, L"PrivateFiles"});
        // A fresh tree gets the plan folders of the first family listed.
        if (!resourceExisted) data.MakeKind({L"Resource", family}, L"ChannelPlan");
        // An entry without a subfamily makes no folder here, because Compose refuses the empty
        // name.
        data.Make({L"Resource", family, L"PrivateFiles", subfamily});
        if (IsMorvenFamily(family)) {
            data.Make({L"Resource", family, L"ActiveInstallation"});
            data.Make({L"Resource", family, L"ZippedInstallation"});
            data.MakeKind({L"Resource", family, L"PrivateFiles", subfamily}, L"ChannelPlan");
            data.MakeKind({L"Resource", family, L"ActiveInstallation"}, L"ChannelPlan");
        }
    }
    std::vector<std::wstring> kinds;
    std::wstring listed;
    for (const std::wstring& entry : familyResourceList) {
        SplitResourceEntry(entry, family, kinds);
        for (const std::wstring& kind : kinds) {
            // A family may appear in the resource list alone, in which case the first pass has not
            // made its folder.
            data.Make({L"Resource", family});
            data.MakeKind({L"Resource", family}, kind);
            if (IsMorvenFamily(family)) data.MakeKind({L"Resource", family, L"ActiveInstallation"}, kind);
            for (const std::wstring& other : familyList) {
                // The name goes to `listed`, not `family`, because `family` still holds the
                // resource entry being handled. The whole list is walked since a family has one
                // entry per subfamily.
                SplitFamilyEntry(other, listed, subfamily);
                if (listed == family) data.MakeKind({L"Resource", family, L"PrivateFiles", subfamily}, kind);
            }
        }
    }
}

// Moves the working folder to its present name, then makes the resource tree from Equipment.xml if
// the catalogue did not come from the server. The working folders at the end are made either way.
void CreateDataFolders(const std::wstring& baseFolder, bool catalogueFromServer) {
    const fs::path base = ax::ToPath(baseFolder);
    std::error_code error;
    // The working folder's former name.
    if (IsFolder(base / "QzToolsFile") && !fs::exists(base / "Files", error)) {
        // Runs only when "Files" does not exist yet, so existing work is not replaced. Afterwards
        // rmdir removes what is left of the old folder only if it is empty.
        fs::rename(base / "QzToolsFile", base / "Files", error);
        if (!error) WriteLog(L"Rename QzToolsFile folder to Files Successfully");
    }
    ::rmdir((base / "QzToolsFile" / "TEMP").c_str());
    ::rmdir((base / "QzToolsFile").c_str());

    const XmlTreeNode top = OpenEquipmentFile();
    const FolderMaker data(g_strDataFolder.Get());
    // Two roots are in use: firmware and working folders go under the data folder, the resource
    // tree under `baseFolder`.
    const FolderMaker tree(baseFolder);
    for (int f = 0; !catalogueFromServer && f < top.ChildCount(); ++f) {
        const XmlTreeNode family = top.GetChildNode(f);
        const std::wstring name = ChildText(family.GetChildNodeByName(L"Configuration"), L"FamilyName");
        MakeFirmwareFolder(data, name);
        tree.Make({L"Resource"});
        tree.Make({L"Resource", name});
        tree.Make({L"Resource", name, L"PrivateFiles"});
        const XmlTreeNode subfamilies = family.GetChildNodeByName(L"Subfamily");
        const XmlTreeNode kinds = family.GetChildNodeByName(L"Resource");
        for (int s = 0; s < subfamilies.ChildCount(); ++s) {
            const std::wstring subfamily = ChildText(subfamilies.GetChildNode(s), L"SubFamilyName");
            tree.Make({L"Resource", name, L"PrivateFiles", subfamily});
            // This runs once per subfamily, so the family-level folders are requested repeatedly;
            // requests after the first find them present and do nothing.
            if (IsMorvenFamily(name)) {
                tree.Make({L"Resource", name, L"ActiveInstallation"});
                tree.Make({L"Resource", name, L"ZippedInstallation"});
                for (int k = 0; k < kinds.ChildCount(); ++k) {
                    const std::wstring kind = ChildText(kinds.GetChildNode(k), L"Name");
                    if (kind.empty()) continue;
                    tree.MakeKind({L"Resource", name}, kind);
                    tree.MakeKind({L"Resource", name, L"PrivateFiles", subfamily}, kind);
                    tree.MakeKind({L"Resource", name, L"ActiveInstallation"}, kind);
                }
            } else if (name == L"TALISKA" || name == L"TALISKA-II" || name == L"TALISKA-HD") {
                CreateResourceKindFolders(name, ax::FromPath(base / "Resource" / ax::ToPath(name)));
                // The subfamily becomes part of a root here, and FolderMaker does not check its
                // root. The family name needs no such test, as it equals one of three fixed names.
                if (IsCleanFolderName(subfamily))
                    CreateResourceKindFolders(name, ax::FromPath(base / "Resource" / ax::ToPath(name) /
                                                                 "PrivateFiles" / ax::ToPath(subfamily)));
            }
        }
    }
    data.Make({L"Files"});
    data.Make({L"Files", L"TEMP"});
    data.Make({L"GetResource"});
}

// `folder` must already exist, because its children are made one level deep.
void CreateResourceKindFolders(const std::wstring& family, const std::wstring& folder) {
    const FolderMaker kinds(folder);
    // With no parts before the kind, ChannelPlan and its plan folders land directly in `folder`.
    kinds.MakeKind({}, L"ChannelPlan");
    kinds.Make({L"Datalogger"});
    // TALISKA gets only ChannelPlan and Datalogger. The other families also get the list below,
    // and TALISKA-HD gets Language as well.
    if (family == L"TALISKA") return;
    for (const wchar_t* kind : {L"Image", L"Video", L"Skins", L"Spectrum", L"Constellation", L"Carrier",
                                L"Generic", L"Printscreen", L"Bitmap", L"DiseqC", L"Sound", L"Fonts"})
        kinds.Make({kind});
    if (family == L"TALISKA-HD") kinds.Make({L"Language"});
}
