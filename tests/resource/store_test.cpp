// The local resource store: kinds and extensions per family and model, the PC list's browsing, deleting
// with the companion file, and the store root's fallback.
#include "ResourceFixture.h"
#include "platform/Text.h"
#include "resource/ResourceStore.h"

#include <algorithm>

using namespace ax::resource;
namespace fs = std::filesystem;

namespace {

// The order of the list is kept, so comparisons also check that ".." comes first.
std::vector<std::wstring> Names(const PcBrowser& pc) {
    std::vector<std::wstring> names;
    for (const ListEntry& e : pc.Items)
        names.push_back(e.name);
    return names;
}

} // namespace

TEST(ResourceNames, FileNamePartsAndChannelTags) {
    struct Case {
        std::wstring got, expected;
    };
    // The extension starts after the first dot, so "scan.cr.csv" gives "cr.csv"; a leading dot is
    // skipped, a comma ends the extension, and an unknown request gives an empty string. Channel
    // tags are matched by exact case ("sat" finds nothing), while the family name of KindExtension
    // may be in lower case. The folder label is what follows "/Resource/", again by exact case.
    const Case cases[] = {
        {SplitFileName(L"scan.cr.csv", L"getextension"), L"cr.csv"},
        {SplitFileName(L"scan.cr.csv", L"getfilename"), L"scan"},
        {SplitFileName(L".hidden.dl", L"getfilename"), L"hidden"},
        {SplitFileName(L"a.b,c", L"getextension"), L"b"},
        {SplitFileName(L"a.b", L"other"), L""},
        {MapChannelTag(L"GetTag", L"Sat"), L"SAT-CH"},
        {MapChannelTag(L"GetResource", L"TER-CH"), L"Ter"},
        {MapChannelTag(L"GetTag", L"sat"), L""},
        {KindExtension(L"taliska-hd", L"Image"), L".m1v"},
        {KindExtension(L"TALISKA-II", L"Image"), L".fim"},
        {KindExtension(L"TALISKA", L"Image"), L""},
        {PcFolderLabel(L"/d/Resource/TALISKA/Sat"), L"TALISKA/Sat"},
        {PcFolderLabel(L"/d/resource/TALISKA"), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

class StoreTest : public ResourceTest {};

// Which files of a kind folder the PC list shows, per family and kind.
TEST_F(StoreTest, KindFoldersListTheFilesOfTheirKind) {
    struct Case {
        const wchar_t* family;
        const wchar_t* kind;
        std::vector<std::string> files;
        std::vector<std::wstring> listed;
    };
    // Case does not matter for extensions (p.CAN, w.TS), but the whole extension has to match:
    // q.can.bak counts as "can.bak" and is left out. Index files of videos stay hidden. TALISKA
    // has no image extension, so its image folder shows only the way up.
    const Case cases[] = {
        {L"TALISKA-II", L"Carrier", {"a.cr", "b.cr.csv", "c.csv", "d.txt", "e.con"}, {L"..", L"a.cr", L"b.cr.csv", L"c.csv"}},
        {L"TALISKA", L"Sat", {"p.CAN", "q.can.bak", "r.dl"}, {L"..", L"p.CAN"}},
        {L"TALISKA-HD", L"Video", {"v.ts", "v.tsi", "w.TS"}, {L"..", L"v.ts", L"w.TS"}},
        {L"TALISKA", L"Image", {"v.fim", "w.m1v"}, {L".."}},
    };
    for (const Case& c : cases) {
        const fs::path folder = Store() / c.family / c.kind;
        for (const std::string& f : c.files)
            Put(folder / f);
        PcBrowser pc;
        // Family and kind are set before listing, because they decide which extensions pass.
        pc.CurrentFamilyName = c.family;
        pc.CurrentKindFolder = c.kind;
        pc.List(ax::FromPath(folder), PcBrowser::Mode::ShowResourceFile);
        EXPECT_EQ(Names(pc), c.listed) << ax::WideToUtf8(c.family) << " " << ax::WideToUtf8(c.kind);
    }
}

TEST_F(StoreTest, MorvenKindsComeFromTheResourceDescriptionAndZipsShowTheirImage) {
    // Records are separated by "&" and their fields by "*": the kind's folder, its root tag, a
    // further tag and the extension. EMPTY marks a field without a value. ChannelPlan is described
    // in full but has no folder in this store, so it is not listed.
    g_strMorvenResources = L"Datalogger*DATALOG*DL*xml&Skins*EMPTY*SKIN*ski&ChannelPlan*PLAN*CH*xml";
    Detected(L"MORVEN", L"50", L"XML");
    for (const char* f : {"MORVEN/Datalogger/a.xml", "MORVEN/Skins/s.ski", "MORVEN/Junk/j.xml",
                          "MORVEN/ZippedInstallation/i.zip", "MORVEN/ZippedInstallation/n.txt"})
        Put(Store() / f);
    PcBrowser pc;
    pc.Reset();
    ASSERT_TRUE(pc.Navigate(L"PC"));
    // Skins lacks a field, so it is no kind of the PC list; Junk is no kind at all.
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"Datalogger", L"ZippedInstallation"}));
    ASSERT_TRUE(pc.Navigate(L"ZippedInstallation"));
    // This folder is not filtered by extension: n.txt is listed too, only with the plain file
    // image.
    EXPECT_EQ(pc.Items, (std::vector<ListEntry>{{L"..", kFolderImage}, {L"i.zip", kZipImage}, {L"n.txt", kFileImage}}));
    ASSERT_TRUE(pc.Navigate(L".."));
    ASSERT_TRUE(pc.Navigate(L"Datalogger"));
    // Entering a kind folder loads its record, so the root tag now comes from the description's
    // second field.
    EXPECT_EQ(pc.Resource.rootTag, L"DATALOG");
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"a.xml"}));
}

TEST_F(StoreTest, BrowsingWithAndWithoutADetectedFamily) {
    for (const char* f : {"TALISKA/Sat/a.can", "TALISKA/PrivateFiles/ZENTRO-5/Sat/b.can", "TALISKA/PrivateFiles/Other/c",
                          "TALISKA/Unknown/x", "NotAFamily/x"})
        Put(Store() / f);
    PcBrowser pc;
    pc.Reset();
    ASSERT_TRUE(pc.Navigate(L"PC"));
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"TALISKA"}));
    ASSERT_TRUE(pc.Navigate(L"TALISKA"));
    EXPECT_EQ(pc.CurrentFamilyName, L"TALISKA");
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"Sat"})) << "technician folders hidden";
    // The new right takes effect when a folder is listed again, so the browser goes up and enters
    // the family once more.
    g_bServiceUser = true;
    ASSERT_TRUE(pc.Navigate(L".."));
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"TALISKA"}));
    ASSERT_TRUE(pc.Navigate(L"TALISKA"));
    ASSERT_TRUE(pc.Navigate(L"PrivateFiles"));
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"ZENTRO-5"}));
    ASSERT_TRUE(pc.Navigate(L"ZENTRO-5"));
    ASSERT_TRUE(pc.Navigate(L"Sat"));
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"b.can"}));
    EXPECT_FALSE(pc.Navigate(L"../../..")) << "only sub-folders of the current folder open";

    // With a detected family, "PC" opens that family's folder at once, and ".." leads from there
    // straight back to the root entry.
    Detected(L"TALISKA", L"10", L"BINARY");
    pc.Reset();
    ASSERT_TRUE(pc.Navigate(L"PC"));
    EXPECT_EQ(PcFolderLabel(pc.ListedFolder), L"TALISKA");
    ASSERT_TRUE(pc.Navigate(L".."));
    EXPECT_EQ(pc.Items, (std::vector<ListEntry>{{L"PC", kRootImage}}));
}

TEST_F(StoreTest, DeletingAHdVideoDeletesItsIndexFileToo) {
    const fs::path folder = Store() / "TALISKA-HD" / "Video";
    // "CLIP.TSI" is how a receive from the unit names the index of "CLIP.TS".
    for (const char* f : {"a.ts", "a.tsi", "b.ts", "b.tsi", "CLIP.TS", "CLIP.TSI"})
        Put(folder / f);
    PcBrowser pc;
    pc.CurrentFamilyName = L"TALISKA-HD";
    pc.CurrentKindFolder = L"Video";
    // DeleteFiles gets bare names, so the folder they belong to has to be set first.
    pc.CurrentLocalFolder = ax::FromPath(folder);
    pc.DeleteFiles({L"a.ts", L"CLIP.TS"});
    for (const char* gone : {"a.ts", "a.tsi", "CLIP.TS", "CLIP.TSI"})
        EXPECT_FALSE(fs::exists(folder / gone)) << gone;
    EXPECT_TRUE(fs::exists(folder / "b.tsi"));
    // The list was never filled by the test, so DeleteFiles itself lists the folder again. b.tsi
    // is still on disk but does not show.
    EXPECT_EQ(Names(pc), (std::vector<std::wstring>{L"..", L"b.ts"}));
}

TEST_F(StoreTest, AStoreFolderThatIsGoneFallsBackToTheDataFolder) {
    // The value comes first and its key, "2", second.
    settings.SetResourceValue(ax::FromPath(tmp.path() / "gone"), L"2");
    EXPECT_EQ(GetResourceRoot(), ax::FromPath(data) + L"/Resource");
    // The fallback is also written back: after GetResourceRoot the stored setting names the data
    // folder instead of the missing one.
    EXPECT_EQ(settings.GetResourceValue(L"2"), ax::FromPath(data));
}

TEST(ResourceNames, KindsOfTheEquipmentList) {
    EXPECT_EQ(EquipmentKinds(L"10"), (std::vector<std::wstring>{L"Datalogger", L"ChannelPlan"}));
    EXPECT_EQ(EquipmentKinds(L"60").back(), L"Language");
    EXPECT_EQ(EquipmentKinds(L"20").size(), 10u);
    // The service user sees four more kinds. The flag is global and this test has no fixture to
    // restore it, so it is reset by hand below.
    g_bServiceUser = true;
    EXPECT_EQ(EquipmentKinds(L"20").size(), 14u);
    g_bServiceUser = false;
    EXPECT_TRUE(EquipmentKinds(L"50").empty());
}
