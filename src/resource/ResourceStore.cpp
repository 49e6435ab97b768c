/*
 * Maps kinds of resource to folders, file extensions and unit tags, and lets the user walk the
 * local store. The free functions find the store's root and answer what a family or model
 * supports, from fixed tables, the equipment file or the resource list a Morven unit supplies.
 * PcBrowser builds on them: Navigate turns a picked item into a path and a mode, and List fills
 * Items with the entries that mode allows. The browser's current family, kind and folder persist
 * between calls, so the meaning of an item depends on the steps before it. A walk starts from
 * Reset, which offers the single item "PC".
 */
#include "resource/ResourceStore.h"

#include "app/FamilyCatalogue.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace fs = std::filesystem;

namespace ax::resource {

namespace {

constexpr size_t kMaxMorvenEntries = 50;
// Names of 18 characters or more make List set LongNameSeen.
constexpr size_t kLongName = 17;

bool IsClassicModel(const std::wstring& model) {
    return model == L"TALISKA" || model == L"TALISKA-II" || model == L"TALISKA-HD";
}

bool InNoCase(const std::wstring& word, std::initializer_list<const wchar_t*> words) {
    return std::any_of(words.begin(), words.end(), [&](const wchar_t* w) { return EqualsNoCase(word, w); });
}

// Case-sensitive, unlike ContainsNoCase; Navigate uses it to recognise the store's own folder
// names at the end of a path.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Keeps the dot and sees just the last part: "a.con.csv" gives ".csv".
std::wstring LastExtension(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? L"" : name.substr(dot);
}

// The error overload makes a missing or unreadable path count as no folder instead of throwing.
bool IsFolder(const std::wstring& path) {
    std::error_code error;
    return fs::is_directory(ToPath(path), error);
}

// Unit tags and local folder names for the two channel plans all lead to the single ChannelPlan
// entry of the resource list.
std::wstring ChannelPlanKind(const std::wstring& kind) {
    return kind == L"SAT-CH" || kind == L"TER-CH" || kind == L"Sat" || kind == L"Ter" ? L"ChannelPlan" : kind;
}

// The result points into the caller's vector, so that vector must stay alive and unchanged while
// the pointer is used. With duplicate names the first entry wins.
const MorvenResource* FindResource(const std::vector<MorvenResource>& entries, const std::wstring& kind) {
    for (const MorvenResource& entry : entries)
        if (entry.name == kind) return &entry;
    return nullptr;
}

} // namespace

std::wstring ParentPath(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

// Parses the unit's list afresh at each call: entries are split at '&' and fields at '*'. From
// "Skins*A*B*C&Fonts*A" one entry results, since the second has fewer than four fields. Fields
// beyond the fourth are ignored, the word EMPTY stands for an empty field, and skipped entries do
// not count towards the limit.
std::vector<MorvenResource> MorvenResources() {
    std::vector<MorvenResource> entries;
    for (const std::wstring& entry : SplitPieces(g_strMorvenResources.Get(), L'&')) {
        if (entries.size() == kMaxMorvenEntries) break;
        std::vector<std::wstring> fields = SplitPieces(entry, L'*');
        if (fields.size() < 4) continue;
        for (std::wstring& field : fields)
            if (field == L"EMPTY") field.clear();
        entries.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return entries;
}

// Joins with exactly one slash: "DATA//" and "a" give "DATA/a". A folder that is empty or made of
// slashes alone gives the bare name.
std::wstring MorvenUnitPath(const std::wstring& folder, const std::wstring& name) {
    const size_t end = folder.find_last_not_of(L'/');
    return end == std::wstring::npos ? name : folder.substr(0, end + 1) + L"/" + name;
}

// Reading can also write: when the stored folder is empty or does not exist at this moment, the
// data folder is stored in its place and the earlier choice is lost.
std::wstring ResourceBaseFolder() {
    std::wstring base = g_pXmlGlobalObj->GetResourceValue(L"2");
    if (base.empty() || !IsFolder(base)) {
        base = g_strDataFolder.Get();
        g_pXmlGlobalObj->SetResourceValue(base, L"2");
    }
    return base;
}

std::wstring GetResourceRoot() {
    return ResourceBaseFolder() + L"/Resource";
}

// The common table is tried first and applies to any model; the model tables add to it. Kinds must
// match in case, models need not. An empty result means the kind has no known extension, which
// FileMatchesKind takes as no match.
std::wstring KindExtension(const std::wstring& model, const std::wstring& kind) {
    struct Entry {
        const wchar_t* kind;
        const wchar_t* extension;
    };
    static constexpr Entry kCommon[] = {
        {L"Sat", L".can"},          {L"Ter", L".can"},      {L"Datalogger", L".dl"},   {L"Skins", L".ski"},
        {L"Printscreen", L".bmp"},  {L"Carrier", L".cr.csv"}, {L"Constellation", L".con.csv"},
        {L"Generic", L".gen.csv"}, {L"Spectrum", L".sp.csv"}, {L"Video", L".ts"},     {L"Fonts", L".ffo"},
        {L"DiseqC", L".dat"}};
    static constexpr Entry kTaliskaII[] = {{L"Image", L".fim"}, {L"Sound", L".fso"}, {L"Bitmap", L".fbm"}};
    static constexpr Entry kTaliskaHD[] = {
        {L"Image", L".m1v"}, {L"Sound", L".mp2"}, {L"Bitmap", L".bfb"}, {L"Language", L".lng"}};
    for (const Entry& e : kCommon)
        if (kind == e.kind) return e.extension;
    if (EqualsNoCase(model, L"TALISKA-II"))
        for (const Entry& e : kTaliskaII)
            if (kind == e.kind) return e.extension;
    if (EqualsNoCase(model, L"TALISKA-HD"))
        for (const Entry& e : kTaliskaHD)
            if (kind == e.kind) return e.extension;
    return L"";
}

// Translates both ways: "GetTag" turns Sat into SAT-CH and "GetResource" turns SAT-CH into Sat.
// Any other mode or value gives an empty string.
std::wstring MapChannelTag(const std::wstring& mode, const std::wstring& value) {
    if (mode == L"GetTag") return value == L"Sat" ? L"SAT-CH" : value == L"Ter" ? L"TER-CH" : L"";
    if (mode == L"GetResource") return value == L"SAT-CH" ? L"Sat" : value == L"TER-CH" ? L"Ter" : L"";
    return L"";
}

// Leading dots are dropped and the name is cut at its first remaining dot. For "..news.con.csv,5"
// the file name is "news" and the extension "con.csv", the part from the comma on being removed. A
// name made of dots alone gives an empty string in either mode.
std::wstring SplitFileName(const std::wstring& name, const std::wstring& mode) {
    const std::wstring rest = name.substr(std::min(name.find_first_not_of(L'.'), name.size()));
    const size_t dot = rest.find(L'.');
    if (mode == L"getfilename") return rest.substr(0, dot);
    if (mode != L"getextension" || dot == std::wstring::npos) return L"";
    const std::wstring extension = rest.substr(dot + 1);
    return extension.substr(0, extension.find(L','));
}

// Compares folded copies, so the arguments stay as they are. An empty part is found in any text.
bool ContainsNoCase(const std::wstring& text, const std::wstring& part) {
    std::wstring t = text, p = part;
    for (wchar_t& c : t)
        c = FoldCase(c);
    for (wchar_t& c : p)
        c = FoldCase(c);
    return t.find(p) != std::wstring::npos;
}

std::wstring PcFolderLabel(const std::wstring& path) {
    const size_t at = path.find(L"Resource");
    // "Resource" and the slash after it take nine characters: in "/data/Resource/TALISKA" the word
    // starts at 6 and the label at 15. A path ending in "Resource" is too short for that, and the
    // check keeps substr from throwing.
    if (at == std::wstring::npos || at + 9 > path.size()) return L"";
    return path.substr(at + 9);
}

bool CheckFamily(const std::wstring& family) {
    WriteLog(L"CheckFamily(" + family + L") started...");
    const XmlTreeNode top = OpenEquipmentFile();
    for (int i = 0; i < top.ChildCount(); ++i)
        if (ChildText(top.GetChildNode(i).GetChildNodeByName(L"Configuration"), L"FamilyName") == family)
            return true;
    return false;
}

// A family may have several entries in the equipment file, so the search goes on after an entry of
// the right family that lacks the model.
bool CheckSubfamily(const std::wstring& family, const std::wstring& subfamily) {
    const XmlTreeNode top = OpenEquipmentFile();
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlTreeNode entry = top.GetChildNode(i);
        if (ChildText(entry.GetChildNodeByName(L"Configuration"), L"FamilyName") != family) continue;
        const XmlTreeNode models = entry.GetChildNodeByName(L"Subfamily");
        for (int j = 0; j < models.ChildCount(); ++j)
            if (ChildText(models.GetChildNode(j), L"SubFamilyName") == subfamily) return true;
    }
    return false;
}

// Family 20 gets ten kinds, or fourteen for a service user; family 60 gets one more in either
// case. Unknown ids give an empty list.
std::vector<std::wstring> EquipmentKinds(const std::wstring& familyId) {
    if (familyId == L"10") return {L"Datalogger", L"ChannelPlan"};
    if (familyId != L"20" && familyId != L"60") return {};
    std::vector<std::wstring> kinds = {L"ChannelPlan", L"Datalogger", L"Skins",   L"Video",         L"Spectrum",
                                       L"Printscreen", L"Image",      L"Generic", L"Constellation", L"Carrier"};
    if (g_bServiceUser) kinds.insert(kinds.end(), {L"Fonts", L"DiseqC", L"Bitmap", L"Sound"});
    if (familyId == L"60") kinds.push_back(L"Language");
    return kinds;
}

void PcBrowser::Reset() {
    CurrentFamilyName.clear();
    CurrentKindFolder.clear();
    CurrentLocalFolder.clear();
    ListedFolder.clear();
    Items = {{L"PC", kRootImage}};
}

// Decides whether a folder name may be shown and entered. Plain TALISKA stops at channel plans,
// data loggers and, for service users, PrivateFiles; TALISKA-II and TALISKA-HD add to that, with
// Language for the latter alone. Families containing "MORVEN" depend mostly on the resource list
// of the unit.
bool PcBrowser::IsKindOfFamily(const std::wstring& family, const std::wstring& kind) const {
    const bool service = g_bServiceUser;
    if (InNoCase(family, {L"TALISKA", L"TALISKA-II", L"TALISKA-HD"})) {
        if (InNoCase(kind, {L"ChannelPlan", L"Sat", L"Ter", L"Datalogger"})) return true;
        if (service && EqualsNoCase(kind, L"PrivateFiles")) return true;
        if (!EqualsNoCase(family, L"TALISKA")) {
            if (InNoCase(kind, {L"Video", L"Spectrum", L"Printscreen", L"Skins", L"Image", L"Generic",
                                L"Constellation", L"Carrier"}))
                return true;
            if (service && InNoCase(kind, {L"Bitmap", L"DiseqC", L"Fonts", L"Sound"})) return true;
        }
        return EqualsNoCase(family, L"TALISKA-HD") && EqualsNoCase(kind, L"Language");
    }
    if (family.find(L"MORVEN") == std::wstring::npos) return false;
    if (InNoCase(kind, {L"ChannelPlan", L"Sat", L"Ter", L"ActiveInstallation", L"ZippedInstallation"})) return true;
    if (service && EqualsNoCase(kind, L"PrivateFiles")) return true;
    const std::vector<MorvenResource> entries = MorvenResources();
    const MorvenResource* entry = FindResource(entries, ChannelPlanKind(kind));
    if (!entry) return false;
    // Inside the active installation it is enough that the unit lists the kind; elsewhere its
    // entry must also be complete. The answer therefore depends on ListedFolder, which List sets
    // before it asks and which still names the folder on display when Navigate asks.
    return ContainsNoCase(ListedFolder, L"ActiveInstallation") || entry->Complete();
}

bool PcBrowser::FileMatchesKind(const std::wstring& name) const {
    std::wstring extension;
    if (IsClassicModel(CurrentFamilyName)) {
        extension = KindExtension(CurrentFamilyName, CurrentKindFolder);
        if (extension.empty()) return false;
        // Their extensions have two parts, which LastExtension could never equal. For Spectrum,
        // ".sp.csv" is cut to ".sp", and a name containing either ".csv" or ".sp" is accepted.
        if (InNoCase(CurrentKindFolder, {L"Carrier", L"Constellation", L"Generic", L"Spectrum"}))
            return ContainsNoCase(name, L".csv") || ContainsNoCase(name, extension.substr(0, extension.find(L'.', 1)));
    } else if (CurrentFamilyName.find(L"MORVEN") != std::wstring::npos) {
        // Resource must already describe the current kind, which Navigate sees to through
        // AssignValues before it lists the files. Its extension is held without the dot.
        extension = ContainsNoCase(CurrentKindFolder, L"ZippedInstallation") ? L".zip" : L"." + Resource.fileExtension;
    } else {
        return false;
    }
    return EqualsNoCase(LastExtension(name), extension);
}

// Copies the entry, since the list it was found in ends with this call. When the kind is unknown,
// Resource keeps its former values.
bool PcBrowser::AssignValues(const std::wstring& kind) {
    const std::vector<MorvenResource> entries = MorvenResources();
    const MorvenResource* entry = FindResource(entries, ChannelPlanKind(kind));
    if (!entry) return false;
    Resource = *entry;
    if (InNoCase(entry->name, {L"Printscreen", L"Image", L"Video"})) Resource.rootPath = entry->fileExtension;
    return true;
}

// Folders are shown in the three folder modes and files in ShowResourceFile, never both together.
// A folder that cannot be read gives no error, just a list holding "..".
void PcBrowser::List(const std::wstring& folder, Mode mode) {
    ListedFolder = folder;
    Items.clear();
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(ToPath(folder), error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // Directory order is unspecified, so the names are sorted, by character code: capitals come
    // before small letters.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return FromPath(a.path().filename()) < FromPath(b.path().filename());
    });
    const bool morvenUnit = EqualsNoCase(g_pXmlGlobalObj->Equipment().E_FileFormat, L"XML");
    for (const fs::directory_entry& entry : entries) {
        const std::wstring name = FromPath(entry.path().filename());
        bool listed = false;
        int image = kFolderImage;
        if (entry.is_directory(error)) {
            listed = (mode == Mode::ShowFamily && CheckFamily(name)) ||
                     (mode == Mode::ShowSubFamily && CheckSubfamily(CurrentFamilyName, name)) ||
                     (mode == Mode::ShowResource && IsKindOfFamily(CurrentFamilyName, name));
        } else if (mode == Mode::ShowResourceFile) {
            // With a unit of XML format every file in the folder is listed, without a check of its
            // extension; otherwise FileMatchesKind decides.
            if (morvenUnit) {
                AssignValues(CurrentKindFolder);
                listed = true;
                image = ContainsNoCase(name, L".zip") ? kZipImage : kFileImage;
            } else {
                listed = FileMatchesKind(name);
                image = kFileImage;
            }
        }
        if (!listed) continue;
        Items.push_back({name, image});
        if (name.size() > kLongName) LongNameSeen = true;
    }
    // Added after the loop so that the way up stays on top, outside the sorting and filtering.
    Items.insert(Items.begin(), {L"..", kFolderImage});
}

// Returns false only when the picked item is not a folder that can be entered; Items then stays as
// it was. CurrentKindFolder is cleared first and set again just when a folder of files is entered.
bool PcBrowser::Navigate(const std::wstring& item) {
    CurrentKindFolder.clear();
    const std::wstring detectedFamily = g_pXmlGlobalObj->Equipment().E_FamilyName;
    std::wstring path;
    if (EqualsNoCase(item, L"PC")) {
        WriteLog(L"In PC list selected item is PC");
        path = GetResourceRoot();
        // With a detected unit the family list is left out and its own folder opens directly.
        if (!detectedFamily.empty()) {
            path += L"/" + detectedFamily;
            CurrentFamilyName = detectedFamily;
            List(path, Mode::ShowResource);
        } else {
            CurrentFamilyName.clear();
            List(path, Mode::ShowFamily);
        }
        CurrentLocalFolder = path;
        return true;
    }
    if (EqualsNoCase(item, L"..")) {
        path = ParentPath(CurrentLocalFolder);
        // For the same reason, going up from the detected family's folder leads back to the "PC"
        // item and not to the list of families.
        if (!detectedFamily.empty() && EndsWith(path, L"Resource")) {
            Reset();
            return true;
        }
    } else {
        if (!IsBareFileName(item) || !IsFolder(CurrentLocalFolder + L"/" + item)) {
            WriteLog(L"Invalid Directory, so return FALSE");
            return false;
        }
        path = CurrentLocalFolder + L"/" + item;
    }
    // The way up has left the store, so the walk starts again at "PC".
    if (!ContainsNoCase(path, L"Resource")) {
        WriteLog(L"Found temporary path dont have Resource folder");
        Reset();
        WriteLog(L"Insert PC list value: PC");
        return true;
    }
    Mode mode = Mode::ShowResource;
    // The first match sets the mode, and the tests rely on CurrentLocalFolder still being the
    // folder left behind. Picking a family from the root sets CurrentFamilyName and shows its
    // kinds. A step into a model folder under PrivateFiles shows kinds as well.
    if (CurrentFamilyName.empty()) {
        WriteLog(L"Get the family name, if previous path containing Resource content at last");
        if (EndsWith(CurrentLocalFolder, L"Resource")) CurrentFamilyName = item;
    } else if (item == L"PrivateFiles") {
        mode = Mode::ShowSubFamily;
    } else if (item == L"ActiveInstallation" || EndsWith(CurrentLocalFolder, L"PrivateFiles")) {
        mode = Mode::ShowResource;
    } else if (IsKindOfFamily(CurrentFamilyName, item)) {
        // ChannelPlan holds the Sat and Ter folders and no files of its own, so it stays in
        // ShowResource; one level further down Sat or Ter becomes the kind.
        if (item != L"ChannelPlan") {
            CurrentKindFolder = item;
            if (CurrentFamilyName.find(L"MORVEN") != std::wstring::npos)
                AssignValues(InNoCase(item, {L"Sat", L"Ter"}) ? L"ChannelPlan" : item);
            mode = Mode::ShowResourceFile;
        }
    } else if (EndsWith(path, L"Resource")) {
        mode = Mode::ShowFamily;
        CurrentFamilyName.clear();
    } else if (EndsWith(path, L"PrivateFiles")) {
        mode = Mode::ShowSubFamily;
    }
    List(path, mode);
    CurrentLocalFolder = path;
    return true;
}

void PcBrowser::DeleteFiles(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        // A name with a path in it is skipped, which keeps the deletion inside the current folder.
        if (!IsBareFileName(name)) continue;
        const std::wstring path = CurrentLocalFolder + L"/" + name;
        std::error_code error;
        // A video's index file goes with it, however its name is cased ("CLIP.TSI" from the unit).
        if (CurrentKindFolder == L"Video" && CurrentFamilyName == L"TALISKA-HD")
            if (const auto index = FindFileNoCase(ToPath(CurrentLocalFolder), name + L"i")) fs::remove(*index, error);
        fs::remove(ToPath(path), error);
    }
    // Removal errors are not reported; the folder is read again, so a file that could not be
    // deleted reappears in the list.
    List(CurrentLocalFolder, Mode::ShowResourceFile);
}

} // namespace ax::resource
