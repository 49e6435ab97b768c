// "PC to Equipment" against the instrument double: Morven files in frames of data and check byte on a pty and
// on TCP, classic loads in fixed frames (zeros after a short frame's check byte), the video companion, the
// boot-mode entry of a TALISKA-II unit, and each stage's failures and the user's stop.
#include "TransferFixture.h"

#include "app/Ardelux40Dlg.h"
#include "app/WindowPosition.h"
#include "link/LinkText.h"
#include "resource/ResourceDialogs.h"

#include <cstring>

#include <map>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

// The sizes sit on the block edges of both families. 50 bytes fill one classic frame and 51 spill
// one byte into a second; 4096 is exactly two Morven serial blocks of 2048, and 5000 leaves a
// remainder of 904 there.
const std::vector<size_t> kSizes = {50, 51, 4096, 5000};

// The digits in the name let a test find one file's command in the transcript of a whole batch.
std::string Name(size_t size, const char* extension) {
    return "F" + std::to_string(size) + extension;
}

// The frames of a classic load: block + 1 bytes each, zeros after a short frame's check byte.
std::string ClassicFrames(const std::string& file, size_t block) {
    std::string frames;
    for (size_t at = 0; at < file.size(); at += block) {
        std::string frame = file.substr(at, block);
        // The data length is taken before the check byte is appended, so the checksum covers the
        // file's bytes alone.
        const size_t data = frame.size();
        frame += static_cast<char>(eqlink::BlockChecksum(reinterpret_cast<const uint8_t*>(frame.data()), data));
        // Padding comes after the check byte, so that byte directly follows the data even in a
        // short frame. A 51-byte file with block 50 gives one full frame, then a second of 1 data
        // byte, its check byte and 49 zeros. An empty file gives no frame.
        frame.resize(block + 1, '\0');
        frames += frame;
    }
    return frames;
}

} // namespace

TEST(BlockChecksum, MakesTheFrameSumZero) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // 97 + 98 + 99 is 294, or 0x26 in the low byte, and 0x26 + 0xDA is 0x100. The mask limits the
    // comparison to the byte that goes into the frame.
    EXPECT_EQ(eqlink::BlockChecksum(abc, 3) & 0xFF, 0xDA);
    EXPECT_EQ(eqlink::BlockChecksum(abc, 0) & 0xFF, 0x00);
    const uint8_t high[] = {0xFF, 0x80, 0x01};
    // The three bytes add up to 384, so the check byte has to be 0x80 to reach 512, a multiple of
    // 256.
    EXPECT_EQ((0xFF + 0x80 + 0x01 + (eqlink::BlockChecksum(high, 3) & 0xFF)) % 256, 0);
}

// Sends a data logger file of each size from the family's store; the files by size.
class SizesTest : public TransferTest {
protected:
    // Instrument() must have run for the same family before this. The files are written before the
    // folder is browsed, then selected together so that they go out as one batch. The returned
    // contents are what the tests compare with the files on the instrument's side.
    std::map<size_t, std::string> SendFilesOfEverySize(const std::wstring& family) {
        std::vector<std::wstring> names;
        std::map<size_t, std::string> files;
        for (size_t size : kSizes) {
            files[size] = LocalFile(family, L"Datalogger", Name(size, ".dl"), size);
            names.push_back(ax::AnsiToWide(Name(size, ".dl")));
        }
        BrowsePc(L"Datalogger");
        Select(kPcList, names);
        Run(kPcToEquipment);
        return files;
    }
};

class MorvenSend : public SizesTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses the link, and with it the block: 2048 on the serial line, 1048576 on TCP,
// where every file of the batch fits in one frame. The four files share a single closing box.
TEST_P(MorvenSend, FilesArriveByteExactAndAnEmptyFileIsRefusedFirst) {
    const bool ethernet = GetParam();
    Instrument("morven.profile", L"MORVEN", L"B0", ethernet);
    const std::map<size_t, std::string> files = SendFilesOfEverySize(L"MORVEN");
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{T(67)}) << ax::WideToUtf8(BoxTexts().back());
    for (size_t size : kSizes)
        EXPECT_TRUE(ax::ReadWholeFile(instrument / "DATALOGGER" / Name(size, ".dl")).value_or("-") == files.at(size))
            << size;
    const std::string sent = sim->GetTranscript().FromPc();
    const std::string block = ethernet ? "1048576" : "2048";
    EXPECT_NE(sent.find("*FILE NAME=DATALOGGER/F4096.dl SIZE=4096 BLOCK=" + block + "\r"), std::string::npos);
    if (!ethernet) {
        EXPECT_NE(Log().find("REMAINING BYTES 0 SENDING"), std::string::npos) << "4096 ends with an empty frame";
        // Two full frames of 2049 bytes, then the check byte alone.
        const size_t at = sent.find("BLOCK=2048\r", sent.find("F4096.dl")) + 11;
        // The checksum of no data is 0, so the empty last frame is a single zero byte at offset
        // 4098. The expected string is built by count because a literal "\0" would convert to an
        // empty string.
        EXPECT_EQ(sent.substr(at + 2 * 2049, 1), std::string(1, '\0'));
    }
    EXPECT_EQ(Log().find("*1234&"), std::string::npos);

    // An empty file stops the batch before anything of it is sent.
    LocalFile(L"MORVEN", L"Datalogger", "EMPTY.dl", 0);
    BrowsePc(L"Datalogger");
    // The transcript still holds the four uploads of the first batch; without clearing it, the
    // search for "*FILE" below would find those.
    sim->GetTranscript().Clear();
    Select(kPcList, {L"EMPTY.dl"});
    Run(kPcToEquipment);
    // Boxes add up over the test, so the last one belongs to this batch.
    EXPECT_EQ(BoxTexts().back(), L"MORVEN unit " + T(68));
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*FILE"), std::string::npos);
    EXPECT_NE(Log().find("Error in getting file length"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, MorvenSend, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Ethernet" : "Serial"); });

// A local name with a line break would end the command early and start another: it is never sent.
TEST_F(TransferTest, ANameWithALineBreakIsNotSent) {
    Instrument("morven.profile", L"MORVEN", L"B0");
    // The carriage return is part of the file's name on disk. It is also the character that closes
    // a command, which would leave "*RM X.dl" standing as a command of its own.
    LocalFile(L"MORVEN", L"Datalogger", "A\r*RM X.dl", 20);
    BrowsePc(L"Datalogger");
    Select(kPcList, {L"A\r*RM X.dl"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"MORVEN unit " + T(68)});
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*RM"), std::string::npos);
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*FILE"), std::string::npos);
    // The log shows the break as a backslash and an "r", two printable characters, which is why
    // the expected text doubles the backslash.
    EXPECT_NE(Log().find("Morven_GetPCtoEQ_Command(A\\r*RM X.dl) started...<-->"), std::string::npos)
        << "the name keeps to its log line";
}

// The plan transfer borrows the Morven file send from an unshown window, with its own command.
TEST_F(TransferTest, AnUnshownWindowSendsAMorvenFile) {
    Instrument("morven.profile", L"MORVEN", L"B0", true);
    const std::string plan = LocalFile(L"MORVEN", L"Ter", "PLANS.XML", 1500);
    const std::wstring path = ax::FromPath(Store() / "MORVEN" / "Ter" / "PLANS.XML");
    // This object is created directly and never shown, so no list selection or button click
    // prepares the link or the running flag; the test does both by hand.
    Resource_Update borrowed;
    EXPECT_EQ(Resource_Update::GetFileLength(path), 1500);
    // A missing file gives -1, which keeps it apart from an empty file of length 0.
    EXPECT_EQ(Resource_Update::GetFileLength(path + L"-missing"), -1);
    borrowed.CmdType(); // opens the link
    // The flag is raised around the direct call and lowered again, the state in which a batch
    // started by the button also ends.
    g_bSendRunning = true;
    // The caller supplies the whole command without its closing carriage return, so SIZE has to
    // match the file's 1500 bytes and BLOCK the size used on TCP. The path in NAME decides where
    // the instrument stores the file.
    EXPECT_TRUE(borrowed.Morven_PCtoEQ(L"*FILE NAME=PLANS/TER/PLANS.XML SIZE=1500 BLOCK=1048576", path, false));
    g_bSendRunning = false;
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "PLANS" / "TER" / "PLANS.XML").value_or("-") == plan);
}

// Three batches cover three forms of the command: a channel plan below PLANS, a zipped
// installation, and a file of the current installation. Each batch ends with its own success box,
// hence three equal texts.
TEST_F(TransferTest, MorvenCommandsNameTheirPlaceAndLeaveBlanksOut) {
    Instrument("morven.profile", L"MORVEN", L"B0");
    LocalFile(L"MORVEN", L"Ter", "MY PLAN.xml", 100);
    const std::string zipped = LocalFile(L"MORVEN", L"ZippedInstallation", "HOUSE.zip", 3000);
    // The plan was written to a Ter folder directly below the family and is now moved under
    // ChannelPlan. The parent has to exist before the rename, which does not create it.
    fs::create_directories(Store() / "MORVEN" / "ChannelPlan");
    fs::rename(Store() / "MORVEN" / "Ter", Store() / "MORVEN" / "ChannelPlan" / "Ter");
    // The plan lies one folder deeper than a plain kind, so the list is walked step by step from
    // its root.
    drv.Run([&] {
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"ChannelPlan");
        page.NavigatePcList(L"Ter");
    });
    Select(kPcList, {L"MY PLAN.xml"});
    Run(kPcToEquipment);
    BrowsePc(L"ZippedInstallation");
    Select(kPcList, {L"HOUSE.zip"});
    Run(kPcToEquipment);
    // The family argument carries an extra folder here, which puts the file in
    // MORVEN/ActiveInstallation/Sat.
    const std::string active = LocalFile(L"MORVEN/ActiveInstallation", L"Sat", "ROOF.xml", 2100);
    drv.Run([&] {
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"ActiveInstallation");
        page.NavigatePcList(L"Sat");
    });
    Select(kPcList, {L"ROOF.xml"});
    Run(kPcToEquipment);
    const std::string sent = sim->GetTranscript().FromPc();
    // The local folder Sat becomes SAT-CH in the command and in the instrument's folder. The size
    // and block fields are the same as in a plain file command.
    EXPECT_NE(sent.find("*INSTALLATION CURRENT SAT-CH=ROOF.xml SIZE=2100 BLOCK=2048\r"), std::string::npos);
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "CURRENT" / "SAT-CH" / "ROOF.xml").value_or("-") == active);
    // The local file is "MY PLAN.xml", but blanks separate the fields of the command, so the name
    // goes out as MYPLAN.xml.
    EXPECT_NE(sent.find("*FILE NAME=PLANS/TER/MYPLAN.xml SIZE=100 BLOCK=2048\r"), std::string::npos);
    EXPECT_NE(sent.find("*INSTALLATION ZIP NAME=HOUSE.zip SIZE=3000 BLOCK=2048\r"), std::string::npos);
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "INSTALLATION" / "HOUSE.zip").value_or("-") == zipped);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{T(67), T(67), T(67)}));
}

// Each upload is checked twice: by the file that the instrument stored and by the exact bytes that
// went over the line. The second check is needed to see the padding, which is no part of the
// stored file.
TEST_F(SizesTest, ClassicLoadsSendFixedFramesFilledWithZeros) {
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    const std::map<size_t, std::string> files = SendFilesOfEverySize(L"TALISKA-II");
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{T(67)});
    const std::string sent = sim->GetTranscript().FromPc();
    for (size_t size : kSizes) {
        // A classic load names the file without its extension, and the instrument stores it under
        // that short name.
        const std::string base = "F" + std::to_string(size);
        EXPECT_TRUE(ax::ReadWholeFile(instrument / base).value_or("-") == files.at(size)) << size;
        char command[40];
        // The size is written as eight lower-case hex digits, so 50 becomes 00000032 and 5000
        // becomes 00001388.
        std::snprintf(command, sizeof(command), "*FL%08zx320A%s\r", size, base.c_str());
        const size_t at = sent.find(command);
        ASSERT_NE(at, std::string::npos) << command;
        const std::string frames = ClassicFrames(files.at(size), 50);
        // The transcript holds only the PC's side, so the frames follow the command without the
        // unit's answers between them. The 4096-byte file makes 82 frames, the last with 46 data
        // bytes, a check byte and 4 zeros.
        EXPECT_EQ(sent.substr(at + std::strlen(command), frames.size()), frames) << size;
    }
    EXPECT_EQ(sent.find("*RA"), std::string::npos);

    // An empty file: the unit takes the command for 0 bytes, no frame follows, and the load counts as failed.
    LocalFile(L"TALISKA-II", L"Datalogger", "E.dl", 0);
    BrowsePc(L"Datalogger");
    Select(kPcList, {L"E.dl"});
    Run(kPcToEquipment);
    EXPECT_NE(sim->GetTranscript().FromPc().find("*FL00000000320AE\r"), std::string::npos);
    // Unlike a Morven file, an empty classic file is not refused beforehand: its command goes out
    // first, and the failure box comes after.
    EXPECT_EQ(BoxTexts().back(), L"TALISKA-II unit " + T(68));
    EXPECT_EQ(Items(kPcList), std::vector<std::wstring>{L"PC"}) << "both lists start again";
    EXPECT_EQ(Log().find("*1234&"), std::string::npos);
}

TEST_F(TransferTest, ChannelPlansAskForTheirAttributeAndTextFilesStopTheBatch) {
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    fs::create_directories(Store() / "TALISKA-II" / "ChannelPlan");
    LocalFile(L"TALISKA-II/ChannelPlan", L"Sat", "PLAN.can", 300);
    drv.Run([&] {
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"ChannelPlan");
        page.NavigatePcList(L"Sat");
    });
    Select(kPcList, {L"PLAN.can"});
    // The button is clicked directly because a dialog has to be answered in the middle of the
    // transfer. The test waits for the dialog to show, answers it, and only then waits for the
    // worker to end.
    drv.Click(page.GetDlgItem(kPcToEquipment));
    ASSERT_TRUE(drv.WaitFor([&] { return drv.FindDialog(ReadWrite::kTemplate).IsWindowVisible(); }));
    const Window attribute = drv.FindDialog(ReadWrite::kTemplate);
    drv.Click(attribute.GetDlgItem(1027)); // read only
    drv.Click(attribute.GetDlgItem(1000));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    // 300 bytes is 0000012c in hex. The code after the size is 3204 here, where data logger files
    // carry 320A.
    EXPECT_NE(sim->GetTranscript().FromPc().find("*FL0000012c3204PLAN\r"), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{T(67)});

    // Two spectra go, then the text file's turn stops the batch.
    for (const char* name : {"A.sp", "B.sp", "C.csv"})
        LocalFile(L"TALISKA-II", L"Spectrum", name, 60);
    BrowsePc(L"Spectrum");
    // The text file stands last in the selection, which shows that the batch is not checked as a
    // whole beforehand: A and B have already arrived when C.csv ends it.
    Select(kPcList, {L"A.sp", L"B.sp", L"C.csv"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts().back(), T(142));
    EXPECT_TRUE(fs::exists(instrument / "A") && fs::exists(instrument / "B"));
    EXPECT_NE(Log().find("Text files cannot be sent to the equipment --C <-> "), std::string::npos);
}

// Only the .ts file is selected; the .tsi file of the same base name follows by itself. The video
// goes with *LR and a full path, its name in upper case, while the index goes with *FL under the
// bare base name.
TEST_F(TransferTest, AVideoOfAFamily60UnitTakesItsIndexFile) {
    Instrument("taliska.profile", L"TALISKA-HD", L"60");
    const std::string video = LocalFile(L"TALISKA-HD", L"Video", "CLIP.ts", 12000);
    const std::string index = LocalFile(L"TALISKA-HD", L"Video", "CLIP.tsi", 700);
    LocalFile(L"TALISKA-HD", L"Video", "LONGNAME9.ts", 10);
    BrowsePc(L"Video");
    Select(kPcList, {L"CLIP.ts"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{T(67)});
    const std::string sent = sim->GetTranscript().FromPc();
    // The sizes are hex again: 12000 bytes is 00002ee0 here, and the index's 700 bytes is 000002bc
    // in the next check.
    EXPECT_NE(sent.find("*LR00002ee02800/USR/PVR/CLIP.TS\r"), std::string::npos);
    EXPECT_NE(sent.find("*FL000002bc280013CLIP\r"), std::string::npos);
    EXPECT_EQ(sent.find("*RA"), std::string::npos) << "a family 60 unit needs no closing *RA";
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "USR" / "PVR" / "CLIP.TS").value_or("-") == video);
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "CLIP").value_or("-") == index);

    // A base name longer than the model allows is refused before anything is sent.
    sim->GetTranscript().Clear();
    BrowsePc(L"Video");
    Select(kPcList, {L"LONGNAME9.ts"});
    Run(kPcToEquipment);
    // The refusal has a text of its own, not the general failure text that the other tests expect.
    EXPECT_EQ(BoxTexts().back(), T(497));
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*LR"), std::string::npos);
}

TEST_F(TransferTest, ATaliskaIIEntersItsBootModeOnceABatchAndLeavesIt) {
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    // 10241 bytes appears as 00002801 in the command, and the 100 bytes of the second file as
    // 00000064.
    const std::string first = LocalFile(L"TALISKA-II", L"Video", "ONE.ts", 10241);
    const std::string second = LocalFile(L"TALISKA-II", L"Video", "TWO.ts", 100);
    BrowsePc(L"Video");
    Select(kPcList, {L"ONE.ts", L"TWO.ts"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{T(67)});
    const std::string sent = sim->GetTranscript().FromPc();
    const size_t boot = sent.find("*BO\r"), speed = sent.find("*SB230400\r");
    const size_t one = sent.find("*LR000028012800/usr/pvr/ONE.ts\r"), two = sent.find("*LR000000642800/usr/pvr/TWO.ts\r");
    // The entry must be found before the search for a second one: npos + 1 wraps to 0, and that
    // search would start at the front.
    ASSERT_NE(boot, std::string::npos);
    // A command that was not found has the position npos, the largest value. It then fails the
    // comparison with the command that should come after it, so these checks prove presence as
    // well as order.
    EXPECT_LT(boot, speed);
    EXPECT_LT(speed, one);
    EXPECT_LT(one, two);
    EXPECT_EQ(sent.find("*BO\r", boot + 1), std::string::npos) << "the entry happens once";
    EXPECT_GT(sent.find("*RA\r"), two);
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "usr" / "pvr" / "ONE.ts").value_or("-") == first);
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "usr" / "pvr" / "TWO.ts").value_or("-") == second);
    EXPECT_EQ(g_SerialPort.GetBaudRate(), 115200) << "the closing *RA brings back the record's rate";
    EXPECT_EQ(Log().find("*1234&"), std::string::npos);
}

// Failures at each stage of a send, for both families: the box, the lists, and what reached the unit.
struct SendFault {
    // The label becomes the last part of the test's name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* label;
    bool morven;
    const char* fault; // a fault of the double, or "xons" (a stream of lone XONs in place of a frame's answer)
    // Serial is the default, so only the TCP rows give a fourth value.
    bool ethernet = false;
};

class SendFaults : public TransferTest, public ::testing::WithParamInterface<SendFault> {};

TEST_P(SendFaults, EndTheBatchWithTheFailureBox) {
    const SendFault c = GetParam();
    const std::wstring family = c.morven ? L"MORVEN" : L"TALISKA-II";
    Instrument(c.morven ? "morven.profile" : "taliska.profile", family, c.morven ? L"B0" : L"20", c.ethernet);
    ShortWaits(); // the upload is the faulty stage
    // The fault is tied to the start of the upload command, so the other commands that the program
    // sends are answered as usual.
    const std::string upload = c.morven ? "*FILE NAME=" : "*FL";
    if (std::string(c.fault) == "xons") {
        // The unit takes the command, then answers the frame with lone XONs only.
        sim->AddCommand({upload, true, [](sim::Session&, const sim::Request&) {
                             return sim::Reply{true, {}, [](sim::Session& s) {
                                                   // 40 XONs at intervals of 20 ms keep the line busy
                                                   // for about 0.8 seconds, but none of them accepts or
                                                   // refuses the frame. The loop ends early when the
                                                   // session closes.
                                                   for (int i = 0; i < 40 && !s.Closed(); ++i) {
                                                       s.Write("\x11");
                                                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                   }
                                               }};
                         }});
    } else {
        sim->AddFault(sim::Fault::Parse(std::string(c.fault) + "@cmd=" + upload));
    }
    // A.dl needs several frames on the serial line: 2048 + 952 bytes for Morven, 60 frames of 50
    // for the classic family. On TCP it fits in one, and the TCP row uses badcheck:0 instead of
    // badcheck:1.
    LocalFile(family, L"Datalogger", "A.dl", 3000);
    LocalFile(family, L"Datalogger", "B.dl", 30);
    BrowsePc(L"Datalogger");
    Select(kPcList, {L"A.dl", L"B.dl"});
    Run(kPcToEquipment);
    // Exactly one box is expected: the failure is reported once for the batch and no success text
    // follows.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{family + L" unit " + T(68)});
    const std::string sent = sim->GetTranscript().FromPc();
    // The Morven command contains the full file name, whereas a classic one ends with the base
    // name right after 320A. A search for "B.dl" would therefore find nothing in a classic
    // transcript.
    EXPECT_EQ(sent.find(c.morven ? "B.dl" : "320AB\r"), std::string::npos) << "the batch ends at A";
    // The failed file must not be left in the instrument's folder, not even in part.
    EXPECT_FALSE(fs::exists(instrument / (c.morven ? "DATALOGGER/A.dl" : "A")));
    if (!c.morven) {
        EXPECT_EQ(Items(kPcList), std::vector<std::wstring>{L"PC"});
    }
    EXPECT_EQ(Items(kEquipmentList), std::vector<std::wstring>{L"Equipment"});
    EXPECT_FALSE(g_bSendRunning.load());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SendFaults,
    ::testing::Values(SendFault{"MorvenCommandNak", true, "nak"}, SendFault{"MorvenCommandSilence", true, "silence"},
                      SendFault{"MorvenFrameNak", true, "badcheck:1"}, SendFault{"MorvenFrameXons", true, "xons"},
                      SendFault{"MorvenCommandNakOnTcp", true, "nak", true},
                      SendFault{"MorvenFrameNakOnTcp", true, "badcheck:0", true},
                      SendFault{"MorvenFrameXonsOnTcp", true, "xons", true},
                      SendFault{"ClassicCommandNak", false, "nak"}, SendFault{"ClassicCommandSilence", false, "silence"},
                      SendFault{"ClassicFrameNak", false, "badcheck:1"}, SendFault{"ClassicFrameXons", false, "xons"}),
    [](const auto& info) { return std::string(info.param.label); });

// The user's stop while a frame waits for its answer ends the batch without a box, for both families.
class SendStop : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SendStop, EndsTheBatchQuietly) {
    const bool morven = GetParam();
    const std::wstring family = morven ? L"MORVEN" : L"TALISKA-II";
    Instrument(morven ? "morven.profile" : "taliska.profile", family, morven ? L"B0" : L"20");
    // The instrument's handler sets this flag while the test polls it from its own thread, so it
    // has to be atomic.
    std::atomic<bool> waiting{false};
    sim->AddCommand({morven ? "*FILE NAME=" : "*FL", true, [&waiting](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, {}, [&waiting](sim::Session& s) {
                                               s.Write("\x11"); // ready for the frame, then never answers it
                                               waiting = true;
                                               const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                               // Whatever the PC sends is read and dropped, so the
                                               // frame gets through but gets no answer. The loop
                                               // ends when ReadByte returns -2, or after 10 seconds
                                               // at the latest.
                                               while (std::chrono::steady_clock::now() < end && s.ReadByte(100) != -2) {
                                               }
                                           }};
                     }});
    LocalFile(family, L"Datalogger", "A.dl", 3000);
    LocalFile(family, L"Datalogger", "B.dl", 30);
    BrowsePc(L"Datalogger");
    Select(kPcList, {L"A.dl", L"B.dl"});
    drv.Click(page.GetDlgItem(kPcToEquipment));
    // The stop has to come in the middle of a transfer, so the test waits until the instrument has
    // taken the command and signalled that it is ready.
    ASSERT_TRUE(drv.WaitFor([&] { return waiting.load(); }, std::chrono::seconds(30)));
    // The answer is arranged before the click, because the click itself brings up the question.
    drv.AnswerNextBox(IDYES);
    drv.Click(page.GetDlgItem(kExit));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(20)));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{T(188)}) << "only the stop's question";
    // Two searches cover both families: the full name would appear in a Morven command, 320AB in a
    // classic one.
    EXPECT_EQ(sim->GetTranscript().FromPc().find("B.dl"), std::string::npos);
    EXPECT_EQ(sim->GetTranscript().FromPc().find("320AB"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, SendStop, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Morven" : "Classic"); });

// The three repeats belong to the file: a frame that needed all of them leaves none for a later frame.
TEST_F(TransferTest, TheRepeatBudgetBelongsToTheFile) {
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    std::atomic<int> attempts{0};
    sim->AddCommand({"*FL", true, [&attempts](sim::Session&, const sim::Request&) {
                         return sim::Reply{true, {}, [&attempts](sim::Session& s) {
                                               // Frame 1 is refused three times, frame 3 once.
                                               for (bool accept : {false, false, false, true, true, false}) {
                                                   s.Write("\x11");
                                                   std::string frame;
                                                   // A classic frame is 50 data bytes and the check
                                                   // byte. If none arrives in time the handler returns,
                                                   // and the count of attempts stays below six.
                                                   if (!s.ReadExact(frame, 51, 2000)) return;
                                                   ++attempts;
                                                   // XOFF comes first, then ACK or NAK as the verdict
                                                   // on the frame.
                                                   s.Write(std::string{'\x13', accept ? '\x06' : '\x15'});
                                               }
                                           }};
                     }});
    // 200 bytes make four frames, so the refusal of frame 3 comes before the end of the file.
    LocalFile(L"TALISKA-II", L"Datalogger", "A.dl", 200);
    BrowsePc(L"Datalogger");
    Select(kPcList, {L"A.dl"});
    Run(kPcToEquipment);
    EXPECT_EQ(attempts.load(), 6) << "frame 3 is not repeated";
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"TALISKA-II unit " + T(68)});
    const std::string log = Log();
    // The two log texts differ: this one names the block at which the file was given up.
    EXPECT_NE(log.find("Error while sending the block : 3"), std::string::npos);
    EXPECT_EQ(log.find("Error in sending block : 1"), std::string::npos) << "the third repeat of frame 1 went through";
}

// A boot-mode load that fails pauses, tells the unit to leave its boot mode and reopens the port at the record's
// rate.
TEST_F(TransferTest, AFailedBootModeLoadLeavesTheBootMode) {
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    // Only the load itself is refused, so the unit has already been taken into its boot mode when
    // the failure comes.
    sim->AddFault(sim::Fault::Parse("nak@cmd=*LR"));
    LocalFile(L"TALISKA-II", L"Video", "ONE.ts", 500);
    BrowsePc(L"Video");
    Select(kPcList, {L"ONE.ts"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"TALISKA-II unit " + T(68)});
    const std::string sent = sim->GetTranscript().FromPc();
    EXPECT_GT(sent.find("*RA\r"), sent.find("*LR000001f42800/usr/pvr/ONE.ts\r"));
    // A missing *RA would give npos, which is greater than any position, and the comparison above
    // would pass; this check rules that out.
    EXPECT_NE(sent.find("*RA\r"), std::string::npos);
    EXPECT_EQ(g_SerialPort.GetBaudRate(), 115200);
}

// An instrument that no port scan finds is not there for the program: the user is told, and nothing reaches it.
TEST_F(TransferTest, WithoutADetectedInstrumentNothingIsSent) {
    struct NoPorts : MainWindowServices {
        void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
            g_strPortList = L"";
            window.DetectedPortCount = 0;
        }
    } noPorts;
    page.SetDetectionServices(&noPorts);
    Instrument("taliska.profile", L"TALISKA-II", L"20");
    // Empty strings leave no family detected, although the double is set up and could answer.
    Detected(L"", L"", L"");
    LocalFile(L"TALISKA-II", L"Datalogger", "A.dl", 20);
    // Without a detected family the PC list shows the families first, so the path needs a step
    // through TALISKA-II that the other tests do not have.
    drv.Run([&] {
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"TALISKA-II");
        page.NavigatePcList(L"Datalogger");
    });
    Select(kPcList, {L"A.dl"});
    Run(kPcToEquipment);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{T(69) + L"\n" + T(76)});
    // The whole transcript is compared, so not even a query may have gone out.
    EXPECT_EQ(sim->GetTranscript().FromPc(), "");
    EXPECT_TRUE(!fs::exists(instrument) || fs::is_empty(instrument));
}
