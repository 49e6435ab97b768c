// Every Morven kind that keeps its files in a folder of the unit, with the kinds as the shipped Equipment.xml
// names them and as the maker's server names them (root paths without their "/"), on a pty and on TCP: a file
// sent from the PC lands in the kind's folder, the EQUIPMENT list shows that folder, a file received from it
// arrives byte-exact, deleted files leave it; and a file the unit no longer holds is not said to be deleted.
#include "TransferFixture.h"

#include "app/FamilyCatalogue.h"
#include "servers/ServletDouble.h"

using namespace ax::ui;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

enum class Source { EquipmentXml, Server };

struct Setting {
    Source source;
    bool ethernet;
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << (setting.source == Source::Server ? "kinds from the server" : "kinds from Equipment.xml")
         << (setting.ethernet ? " over TCP" : " on a pty");
}

// A kind as the EQUIPMENT list opens it, its PC folder and the unit's folder that holds its files.
struct FolderKind {
    std::vector<std::wstring> path;
    std::wstring pcFolder;
    std::string unitFolder, extension;
};

const std::vector<FolderKind> kFolderKinds = {
    {{L"ChannelPlan", L"Sat"}, L"ChannelPlan/Sat", "CHANNELS/SAT", "xml"},
    {{L"Datalogger"}, L"Datalogger", "LOGS", "xml"},
    {{L"Skins"}, L"Skins", "SKINS", "skn"},
    {{L"Spectrum"}, L"Spectrum", "SPECTRUM", "xml"},
    {{L"Constellation"}, L"Constellation", "CONSTELLATION", "xml"},
    {{L"Generic"}, L"Generic", "GENERIC", "xml"},
};

// What the maker's server answers for the family: the same kinds, their root paths without the "/".
const char kServerKinds[] =
    R"({"/servlet/Morven": "OK_ChannelPlan*CHANNELS*CHANNEL-SET*XML&Datalogger*LOGS*DATALOGGER*XML&)"
    R"(Printscreen*EMPTY*SCREEN*BMP&Skins*SKINS*SKIN*SKN&Spectrum*SPECTRUM*SPECTRUM*XML&)"
    R"(Constellation*CONSTELLATION*CONSTELLATION*XML&Generic*GENERIC*GENERIC*XML&"})";

std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

std::string Read(const fs::path& path) {
    return ax::ReadWholeFile(path).value_or("<missing>");
}

class MorvenKinds : public TransferTest, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        if (GetParam().source == Source::Server) {
            servlets = std::make_unique<ServletDouble>(tmp.path(), kServerKinds);
            WriteServerXml(program, "127.0.0.1:1", "reader", "s3cret", servlets->BaseUrl());
        }
        GetMorvenResources(L"MORVEN");
        Instrument("morven.profile", L"MORVEN", L"B0", GetParam().ethernet);
    }

    // Double-clicks the EQUIPMENT list's items one after the other, from its root item.
    void OpenOnEquipment(const std::vector<std::wstring>& path) {
        for (const std::wstring& item : path) {
            Select(kEquipmentList, {item});
            drv.DoubleClick(page.GetDlgItem(kEquipmentList));
            ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
        }
    }
    void BrowsePcTo(const std::wstring& folder) {
        drv.Run([&] {
            page.NavigatePcList(L"PC");
            for (const auto& part : ax::ToPath(folder))
                page.NavigatePcList(ax::FromPath(part));
        });
    }

    std::unique_ptr<ServletDouble> servlets;
};

std::string SettingName(const ::testing::TestParamInfo<Setting>& info) {
    return std::string(info.param.source == Source::Server ? "Server" : "EquipmentXml") +
           (info.param.ethernet ? "Tcp" : "Pty");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, MorvenKinds,
                         ::testing::Values(Setting{Source::EquipmentXml, false}, Setting{Source::EquipmentXml, true},
                                           Setting{Source::Server, false}, Setting{Source::Server, true}),
                         SettingName);

TEST_P(MorvenKinds, EveryKindSendsListsReceivesAndDeletesInItsFolder) {
    OpenOnEquipment({L"Equipment"});
    std::vector<std::wstring> kinds;
    for (const std::wstring& item : Items(kEquipmentList))
        if (item != L".." && item.find(L"(Active)") == std::wstring::npos) kinds.push_back(item);
    std::vector<std::wstring> covered;
    for (const FolderKind& kind : kFolderKinds)
        covered.push_back(kind.path.front());
    ASSERT_EQ(kinds, covered) << "every kind with a folder on the unit";

    unsigned seed = 1;
    for (const FolderKind& kind : kFolderKinds) {
        SCOPED_TRACE(kind.unitFolder);
        const fs::path folder = instrument / kind.unitFolder;
        const std::string red = "red." + kind.extension, blue = "blue." + kind.extension;
        const std::string sent = LocalFile(L"MORVEN", kind.pcFolder, red, 3000);
        const std::string held = Bytes(2500, seed++);
        Put(folder / blue, held);

        BrowsePcTo(kind.pcFolder);
        Select(kPcList, {ax::AnsiToWide(red)});
        Run(kPcToEquipment);
        EXPECT_EQ(BoxTexts().back(), T(67));
        EXPECT_TRUE(Read(folder / red) == sent) << "sent into " << folder;

        OpenOnEquipment({L"Equipment"});
        OpenOnEquipment(kind.path);
        EXPECT_EQ(Items(kEquipmentList),
                  (std::vector<std::wstring>{L"..", ax::AnsiToWide(blue), ax::AnsiToWide(red)}));

        Select(kEquipmentList, {ax::AnsiToWide(blue)});
        Run(kEquipmentToPc);
        EXPECT_TRUE(Read(Store() / "MORVEN" / ax::ToPath(kind.pcFolder) / blue) == held) << "received byte-exact";

        Select(kEquipmentList, {ax::AnsiToWide(blue), ax::AnsiToWide(red)});
        drv.AnswerNextBox(IDYES);
        Run(kDeleteFromEquipment);
        EXPECT_EQ(BoxTexts().back(), T(176));
        EXPECT_FALSE(fs::exists(folder / blue));
        EXPECT_FALSE(fs::exists(folder / red));
    }
    for (const auto& entry : fs::directory_iterator(instrument))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << ": no file at the unit's root";
}

// The unit cannot delete a file it no longer holds: the window says the delete failed.
TEST_P(MorvenKinds, DeletingAFileTheUnitNoLongerHoldsFails) {
    Put(instrument / "SKINS" / "gone.skn", "skin");
    OpenOnEquipment({L"Equipment", L"Skins"});
    ASSERT_EQ(Items(kEquipmentList), (std::vector<std::wstring>{L"..", L"gone.skn"}));
    fs::remove(instrument / "SKINS" / "gone.skn");
    Select(kEquipmentList, {L"gone.skn"});
    drv.AnswerNextBox(IDYES);
    Run(kDeleteFromEquipment);
    EXPECT_EQ(BoxTexts().back(), L"MORVEN unit " + T(62));
    EXPECT_NE(sim->GetTranscript().FromPc().find("*RM SKINS/gone.skn\r"), std::string::npos);
}
