// "Equipment to PC" from a classic unit against the instrument double: files listed, selected and received
// byte-exact into the local store, channel plans without a size query, text conversion, the video and its index
// file, the overwrite question, bounded sizes, refused names, each stage's failures and the user's stop.
#include "TransferFixture.h"

#include <map>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

class ReceiveTest : public TransferTest {
protected:
    // The instrument as a unit of `family` holding `files` (paths under its folder, contents), and the
    // EQUIPMENT list opened at `kind` (a channel plan kind through "ChannelPlan").
    void OpenKind(const std::wstring& family, const std::wstring& familyId, const std::wstring& kind) {
        Instrument("taliska.profile", family, familyId);
        Open(L"Equipment");
        if (kind == L"Sat" || kind == L"Ter") Open(L"ChannelPlan");
        Open(kind);
    }
    void Open(const std::wstring& item) {
        Select(kEquipmentList, {item});
        drv.DoubleClick(page.GetDlgItem(kEquipmentList));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    }
    std::string OnUnit(const std::string& path, size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) % 251);
        Put(instrument / path, bytes);
        return bytes;
    }
    void Receive(const std::vector<std::wstring>& items) {
        Select(kEquipmentList, items);
        Run(kEquipmentToPc);
    }
    std::string Local(const std::string& path) const {
        return ax::ReadWholeFile(Store() / path).value_or("<none>");
    }
};

} // namespace

TEST_F(ReceiveTest, ClassicFilesArriveByteExact) {
    std::map<size_t, std::string> files;
    for (size_t size : {0, 50, 51, 4096, 5000})
        files[size] = OnUnit("FI0A/F" + std::to_string(size), size);
    OpenKind(L"TALISKA-II", L"20", L"Datalogger");
    Receive({L"F0", L"F50", L"F51", L"F4096", L"F5000"});
    EXPECT_TRUE(drv.Boxes().empty()) << ax::WideToUtf8(drv.Boxes().back().text);
    for (const auto& [size, bytes] : files)
        EXPECT_TRUE(Local("TALISKA-II/Datalogger/F" + std::to_string(size) + ".dl") == bytes) << size;
    const std::string sent = sim->GetTranscript().FromPc();
    EXPECT_NE(sent.find("*?FI0A02\r"), std::string::npos) << "the size of the third listed file is asked first";
    EXPECT_NE(sent.find("*?FL0AF51\r"), std::string::npos);
    // The PC list shows where the files went.
    EXPECT_EQ(page.Pc.CurrentLocalFolder, ax::FromPath(Store() / "TALISKA-II" / "Datalogger"));
    EXPECT_EQ(Items(kPcList).size(), 6u);
    EXPECT_EQ(Log().find("*1234&"), std::string::npos);
}

TEST_F(ReceiveTest, PlansNeedNoSizeQueryAndSpectraConvertToText) {
    const std::string plan = OnUnit("FI05/PLAN1", 300);
    OpenKind(L"TALISKA-II", L"20", L"Sat");
    sim->GetTranscript().Clear();
    Receive({L"PLAN1(RW)"});
    EXPECT_TRUE(Local("TALISKA-II/ChannelPlan/Sat/PLAN1.CAN") == plan);
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*?FI"), std::string::npos);
    EXPECT_NE(sim->GetTranscript().FromPc().find("*?FL05PLAN1\r"), std::string::npos);

    // In text mode a spectrum is asked for converted and lands as a CSV file.
    const std::string scan = OnUnit("FI14/scan1.sp", 80);
    settings.SetResourceValue(L"Text", L"1");
    Open(L"..");
    Open(L"..");
    Open(L"Spectrum");
    Receive({L"scan1.sp"});
    EXPECT_NE(sim->GetTranscript().FromPc().find("*?CV14scan1.sp\r"), std::string::npos);
    EXPECT_TRUE(Local("TALISKA-II/Spectrum/scan1.csv") == scan);
}

TEST_F(ReceiveTest, AVideoComesWithItsIndexFileAndAnIndexNameLeavingTheFolderIsRefused) {
    const std::string video = OnUnit("FI12/CLIP.TS", 6000);
    const std::string index = OnUnit("FI13/CLIP.TSI", 90);
    OnUnit("FI12/EVIL.TS", 10);
    OnUnit("FI13/EVIL.TSI", 10);
    OpenKind(L"TALISKA-HD", L"60", L"Video");
    Receive({L"CLIP.TS"});
    EXPECT_TRUE(drv.Boxes().empty());
    EXPECT_TRUE(Local("TALISKA-HD/Video/CLIP.TS") == video);
    EXPECT_TRUE(Local("TALISKA-HD/Video/CLIP.TSI") == index);

    // The unit names an index file outside any folder: the name is refused, never requested, and the run fails.
    Open(L"..");
    Open(L"Video");
    sim->AddCommand({"*?FI1301", false, [](sim::Session& s, const sim::Request& r) {
                         return sim::Reply{true, s.Answer(r.line, "1300000010../../ETC.TSI    "), {}};
                     }});
    sim->GetTranscript().Clear();
    Receive({L"EVIL.TS"});
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*?FL13"), std::string::npos);
    EXPECT_NE(Log().find("Name from the equipment refused : ../../ETC.TSI"), std::string::npos);
    EXPECT_TRUE(fs::exists(Store() / "TALISKA-HD" / "Video" / "EVIL.TS")) << "the video itself arrived";
    EXPECT_EQ(drv.Boxes().back().text, L"TALISKA-HD unit " + T(63));
}

TEST_F(ReceiveTest, AFailedFileLetsTheOthersComeAndFailsTheRun) {
    OnUnit("FI04/A", 100);
    OnUnit("FI04/B", 100);
    const std::string c = OnUnit("FI04/C", 100);
    OpenKind(L"TALISKA-II", L"20", L"Sat");
    // B's answer announces more than any file may hold: refused without waiting for it.
    sim->AddFault(sim::Fault::Parse("length:2000000000@cmd=*?FL04B"));
    Receive({L"A(R)", L"B(R)", L"C(R)"});
    EXPECT_EQ(Local("TALISKA-II/ChannelPlan/Sat/A.CAN").size(), 100u);
    EXPECT_FALSE(fs::exists(Store() / "TALISKA-II" / "ChannelPlan" / "Sat" / "B.CAN"));
    EXPECT_TRUE(Local("TALISKA-II/ChannelPlan/Sat/C.CAN") == c);
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, L"TALISKA-II unit " + T(63));
    EXPECT_EQ(Items(kEquipmentList), std::vector<std::wstring>{L"Equipment"});
}

TEST_F(ReceiveTest, AnExistingFileIsKeptWhenTheUserSaysNo) {
    const std::string a = OnUnit("FI0A/A", 20);
    OnUnit("FI0A/B", 30);
    Put(Store() / "TALISKA-II" / "Datalogger" / "B.dl", "mine");
    OpenKind(L"TALISKA-II", L"20", L"Datalogger");
    drv.AnswerNextBox(IDNO);
    Receive({L"A", L"B"});
    EXPECT_TRUE(Local("TALISKA-II/Datalogger/A.dl") == a);
    EXPECT_EQ(Local("TALISKA-II/Datalogger/B.dl"), "mine");
    EXPECT_EQ(drv.Boxes().size(), 1u) << "only the question";
    EXPECT_TRUE(page.GetDlgItem(kProgressCaption).IsWindowVisible()) << "the question hid it for a moment only";
}

// A unit-announced size beyond what a file may hold ends the run before anything is asked for.
TEST_F(ReceiveTest, AnnouncedSizesAreBounded) {
    OnUnit("FI0A/A", 20);
    OpenKind(L"TALISKA-II", L"20", L"Datalogger");
    sim->AddCommand({"*?FI0A00", false, [](sim::Session& s, const sim::Request& r) {
                         return sim::Reply{true, s.Answer(r.line, "0AFFFFFFF0A               "), {}};
                     }});
    sim->GetTranscript().Clear();
    Receive({L"A"});
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*?FL"), std::string::npos);
    EXPECT_NE(Log().find("File size cannot be determined."), std::string::npos);
    EXPECT_EQ(drv.Boxes().back().text, L"TALISKA-II unit " + T(63));
}

// Failures at each stage of a receive: the run ends with the failure box and the EQUIPMENT list at its root.
struct ReceiveFault {
    const char* label;
    const char* fault; // a fault of the double, or "xons" (lone XONs in place of the file)
    const char* command;
};

class ReceiveFaults : public ReceiveTest, public ::testing::WithParamInterface<ReceiveFault> {};

TEST_P(ReceiveFaults, EndTheRunWithTheFailureBox) {
    const ReceiveFault c = GetParam();
    OnUnit("FI0A/A", 3000);
    OpenKind(L"TALISKA-II", L"20", L"Datalogger");
    ShortWaits(); // for the faulty stage alone, after the listing
    if (std::string(c.fault) == "xons") {
        sim->AddCommand({"*?FL0AA", false, [](sim::Session&, const sim::Request&) {
                             return sim::Reply{true, "*FL00000BBC", [](sim::Session& s) {
                                                   for (int i = 0; i < 30 && !s.Closed(); ++i) {
                                                       std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                                       s.Write("\x11");
                                                   }
                                               }};
                         }});
    } else {
        sim->AddFault(sim::Fault::Parse(std::string(c.fault) + "@cmd=" + c.command));
    }
    Receive({L"A"});
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, L"TALISKA-II unit " + T(63));
    EXPECT_FALSE(fs::exists(Store() / "TALISKA-II" / "Datalogger" / "A.dl"));
    EXPECT_EQ(Items(kEquipmentList), std::vector<std::wstring>{L"Equipment"});
    EXPECT_FALSE(g_bRun.load());
}

INSTANTIATE_TEST_SUITE_P(Stages, ReceiveFaults,
                         ::testing::Values(ReceiveFault{"SizeQueryNak", "nak", "*?FI0A00"},
                                           ReceiveFault{"SizeQuerySilence", "silence", "*?FI0A00"},
                                           ReceiveFault{"RequestNak", "nak", "*?FL0AA"},
                                           ReceiveFault{"RequestSilence", "silence", "*?FL0AA"},
                                           ReceiveFault{"LoneXons", "xons", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReceiveTest, TheUsersStopEndsTheRunWithoutAFailureBox) {
    OnUnit("FI12/CLIP.TS", 100);
    OnUnit("FI13/CLIP.TSI", 10);
    OpenKind(L"TALISKA-HD", L"60", L"Video");
    std::atomic<bool> streaming{false};
    sim->AddCommand({"*?FL12", true, [&streaming](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, "*FL00000068", [&streaming](sim::Session& s) {
                                               streaming = true; // then nothing more of the file
                                               std::string rest;
                                               s.ReadExact(rest, 1, 10000);
                                           }};
                     }});
    Select(kEquipmentList, {L"CLIP.TS"});
    drv.Click(page.GetDlgItem(kEquipmentToPc));
    ASSERT_TRUE(drv.WaitFor([&] { return streaming.load(); }, std::chrono::seconds(30)));
    drv.AnswerNextBox(IDYES);
    drv.Click(page.GetDlgItem(kExit));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{T(188), T(186) + L"\n" + T(79)}));
    EXPECT_FALSE(fs::exists(Store() / "TALISKA-HD" / "Video" / "CLIP.TS"));
    EXPECT_NE(Log().find("User abort in receiving file from equipment : CLIP.TS<-->"), std::string::npos);
}
