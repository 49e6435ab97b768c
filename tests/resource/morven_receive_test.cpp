// Receiving from a Morven unit (the simulator on a pty and on TCP): files of a kind and of the active
// installation arrive byte-exact, a data logger main file brings its children joined, an installation
// archive is unpacked, renamed and its data logger folders joined; names that would leave the store are
// refused; and the Morven removals delete the right items and rows.
#include "ResourceFixture.h"

#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Text.h"
#include "resource/ResourceWindow.h"
#include "server/ZipFixture.h"
#include "simulator/Simulator.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"

#include <algorithm>
#include <future>
#include <random>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string Read(const fs::path& path) {
    return ax::ReadWholeFile(path).value_or("<missing>");
}

enum class Link { Pty, Tcp };

class MorvenTest : public ResourceTest, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        g_strMorvenResources = L"Datalogger*DATALOG/*LOGS*xml&ChannelPlan*PLAN/*CH*xml&Image*IMG/*IMAGE*bmp";
        drv.Run([this] {
            page.CreatePage(nullptr);
            page.ShowWindow(SW_SHOW);
        });
        sim::Options options;
        options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" / "profiles" /
                                             "morven.profile");
        options.folder = unit;
        sim = GetParam() == Link::Pty ? sim::Simulator::OnPty(options) : sim::Simulator::OnTcp(options, 0);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = L"MORVEN-8";
            r.E_FamilyName = L"MORVEN";
            r.E_FamilyID = L"50";
            r.E_FileFormat = L"XML";
            r.CommandType = 0;
            r.BaudRate = 115200;
            if (GetParam() == Link::Pty) {
                r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
            } else {
                r.E_TelnetIP = L"127.0.0.1";
                r.TelnetPort = sim->Port();
            }
        });
    }
    void TearDown() override {
        drv.Run([this] { page.DestroyWindow(); });
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        sim->Stop();
        g_bRun = false;
        g_bSendRunning = false;
        ResourceTest::TearDown();
    }

    // Morven_EqToPc over the selection on a thread of its own, as "Equipment to PC" runs it on the worker
    // (boxes answered by the driver): the access command opens the link, the send flag is set.
    bool Receive(const std::vector<std::wstring>& items, const std::wstring& root, const std::wstring& kind) {
        page.EqSelection.clear();
        for (size_t i = 0; i < items.size(); ++i)
            page.EqSelection.push_back(items[i] + L"," + std::to_wstring(i + 1));
        page.EquipmentRoot = root;
        page.EquipmentKind = kind;
        if (!kind.empty()) page.Pc.AssignValues(kind);
        auto run = std::async(std::launch::async, [&] {
            page.CmdType();
            g_bSendRunning = true;
            return page.Morven_EqToPc(int(items.size()));
        });
        EXPECT_TRUE(drv.WaitFor([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                std::chrono::seconds(120)));
        return run.get();
    }
    std::vector<std::wstring> Items() {
        ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
        std::vector<std::wstring> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(list.GetItemText(i, 0));
        return texts;
    }
    std::string Sent() const { return sim->GetTranscript().FromPc(); }
    fs::path Morven() const { return Store() / "MORVEN"; }

    ax::ui::headless::Driver drv;
    fs::path unit = tmp.path() / "unit";
    std::unique_ptr<sim::Simulator> sim;
    Resource_Update page;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Links, MorvenTest, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return info.param == Link::Pty ? "Pty" : "Tcp"; });

TEST_P(MorvenTest, FilesOfAKindArriveByteExactAndAnExistingOneIsKeptOnNo) {
    const std::vector<std::pair<std::string, size_t>> files = {{"e.bmp", 0}, {"b.bmp", 4096}, {"c.bmp", 5000}};
    for (size_t i = 0; i < files.size(); ++i)
        Put(unit / "IMG" / files[i].first, RandomBytes(files[i].second, unsigned(i)));
    Put(Morven() / "Image" / "kept.bmp", "mine");
    Put(unit / "IMG" / "kept.bmp", "theirs");
    drv.AnswerNextBox(IDNO);
    ASSERT_TRUE(Receive({L"e.bmp", L"kept.bmp", L"b.bmp", L"c.bmp"}, L"Image", L"Image")) << Log();
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(Read(Morven() / "Image" / files[i].first), RandomBytes(files[i].second, unsigned(i)))
            << files[i].first;
    EXPECT_EQ(Read(Morven() / "Image" / "kept.bmp"), "mine");
    EXPECT_EQ(drv.Boxes().at(0).text, L"kept.bmp " + settings.GetLanguageText(552));
    EXPECT_NE(Sent().find("*?FILE NAME=IMG/c.bmp BLOCK=2048\r"), std::string::npos);
    EXPECT_EQ(Sent().find("kept.bmp"), std::string::npos);
    EXPECT_EQ(page.EqTransferItem, L"c.bmp");
    EXPECT_EQ(Log().find("*1234&"), std::string::npos) << "the access code is never logged";
}

TEST_P(MorvenTest, APlanOfTheActiveInstallationLandsInItsChannelPlanFolder) {
    Put(unit / "CURRENT" / "SAT-CH" / "plan1.xml", RandomBytes(2048, 7));
    ASSERT_TRUE(Receive({L"plan1.xml"}, L"MAIN(Active)\\ChannelPlan\\Sat", L"Sat")) << Log();
    EXPECT_EQ(Read(Morven() / "ActiveInstallation" / "ChannelPlan" / "Sat" / "plan1.xml"), RandomBytes(2048, 7));
    EXPECT_NE(Sent().find("*?INSTALLATION CURRENT SAT-CH=plan1.xml BLOCK=2048\r"), std::string::npos);
}

TEST_P(MorvenTest, ADataLoggerMainFileArrivesJoinedWithItsChildren) {
    const std::string header40(40, 'H');
    Put(unit / "CURRENT" / "LOGS" / "DL01.xml",
        "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n  <SITE>roof</SITE>\r\n  <TEST>\r\n"
        "    <TP href=\"T1.xml\"/>\r\n    <TP href=\"T2.xml\"/>\r\n  </TEST>\r\n</DATALOGGER>\r\n");
    const std::string t1 = "<TESTPOINT n=\"1\">" + RandomBytes(3000, 1) + "</TESTPOINT>\r\n";
    const std::string t2 = "<TESTPOINT n=\"2\"/>\r\n";
    Put(unit / "CURRENT" / "LOGS" / "DL01" / "T1.xml", header40 + t1);
    Put(unit / "CURRENT" / "LOGS" / "DL01" / "T2.xml", header40 + t2);
    // A file of the user's own named like a child: the children arrive elsewhere and it is left alone.
    const fs::path folder = Morven() / "ActiveInstallation" / "Datalogger";
    const std::string mine = "the user's own T1\r\n" + RandomBytes(300, 2);
    Put(folder / "T1.xml", mine);
    ASSERT_TRUE(Receive({L"DL01.xml"}, L"MAIN(Active)\\Datalogger", L"Datalogger")) << Log();
    EXPECT_EQ(Read(folder / "DL01.xml"), "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<SITE>roof</SITE>\r\n<TEST>\r\n" +
                                             t1 + t2 + "</TEST>\r\n</DATALOGGER>");
    EXPECT_EQ(Read(folder / "T1.xml"), mine);
    EXPECT_FALSE(fs::exists(folder / "T2.xml"));
    EXPECT_TRUE(fs::is_empty(data / "Files" / "TEMP"));
    EXPECT_NE(Sent().find("*?INSTALLATION CURRENT LOGS=DL01/T2.xml BLOCK=2048\r"), std::string::npos);
    EXPECT_EQ(page.GetDlgItemText(kProgressCaption), settings.GetLanguageText(39));
}

// A child's XML declaration goes with its line end, whatever their length (point2.xml's is 38 bytes and an
// LF, as a unit writing LF line ends leaves it); a child without one loses its first 40 bytes.
TEST_P(MorvenTest, AChildLosesItsDeclarationWhateverItsLengthAndNothingMore) {
    const std::string point2 =
        Read(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "fixtures" / "datalogger" / "point2.xml");
    ASSERT_TRUE(
        point2.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TESTPOINT name=\"Garage\">"));
    const struct {
        std::string name, header, body;
    } children[] = {
        {"T38.xml", "<?xml version=\"1.0\" encoding=\"UTF8\"?>\n", "<TESTPOINT n=\"38\"/>\r\n"},
        {"T39.xml", point2.substr(0, 39), point2.substr(39)},
        {"T40.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "<TESTPOINT n=\"40\"/>\n"},
        {"T55.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", "<TESTPOINT n=\"55\"/>"},
        {"H40.xml", std::string(40, 'H'), "<TESTPOINT n=\"no declaration\"/>\r\n"},
    };
    std::string main = "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n", joined;
    for (const auto& child : children) {
        Put(unit / "CURRENT" / "LOGS" / "DL01" / child.name, child.header + child.body);
        main += "<TP href=\"" + child.name + "\"/>\r\n";
        joined += child.body;
    }
    Put(unit / "CURRENT" / "LOGS" / "DL01.xml", main + "</TEST>\r\n</DATALOGGER>\r\n");
    ASSERT_TRUE(Receive({L"DL01.xml"}, L"MAIN(Active)\\Datalogger", L"Datalogger")) << Log();
    EXPECT_EQ(Read(Morven() / "ActiveInstallation" / "Datalogger" / "DL01.xml"),
              "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n" + joined + "</TEST>\r\n</DATALOGGER>");
}

// The second child is refused: the main file stays as received, and the user's files named like the children
// are as they were, byte for byte, the one already received from the unit too.
TEST_P(MorvenTest, AFailedChildLeavesTheUsersFilesNamedLikeTheChildren) {
    Put(unit / "CURRENT" / "LOGS" / "DL01.xml",
        "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n"
        "<TP href=\"T1.xml\"/>\r\n<TP href=\"T2.xml\"/>\r\n</TEST>\r\n"
        "</DATALOGGER>\r\n");
    Put(unit / "CURRENT" / "LOGS" / "DL01" / "T1.xml", std::string(40, 'H') + "<TESTPOINT n=\"1\"/>");
    sim->AddFault(sim::Fault::Parse("nak@cmd=DL01/T2.xml"));
    const fs::path folder = Morven() / "ActiveInstallation" / "Datalogger";
    const std::string mine1 = RandomBytes(500, 3), mine2 = RandomBytes(70, 4);
    Put(folder / "T1.xml", mine1);
    Put(folder / "T2.xml", mine2);
    EXPECT_FALSE(Receive({L"DL01.xml"}, L"MAIN(Active)\\Datalogger", L"Datalogger"));
    EXPECT_EQ(Read(folder / "DL01.xml"), Read(unit / "CURRENT" / "LOGS" / "DL01.xml"));
    EXPECT_EQ(Read(folder / "T1.xml"), mine1);
    EXPECT_EQ(Read(folder / "T2.xml"), mine2);
    EXPECT_TRUE(fs::is_empty(data / "Files" / "TEMP"));
}

// The user let an older joined DL01.xml be replaced; then a child fails, a child's name is refused, or the
// user stops while a child arrives. The older file stays byte for byte and nothing of the receive is left,
// neither beside it nor in the private folder. Once the unit answers, the joined file takes the older one's
// place.
TEST_P(MorvenTest, AFailedCollectionKeepsTheUsersOlderJoinedFile) {
    const fs::path logs = unit / "CURRENT" / "LOGS";
    const std::string t1 = "<TESTPOINT n=\"1\"/>\r\n",
                      t2 = "<TESTPOINT n=\"2\">" + RandomBytes(20000, 6) + "</TESTPOINT>";
    Put(logs / "DL01" / "T1.xml", std::string(40, 'H') + t1);
    Put(logs / "DL01" / "T2.xml", std::string(40, 'H') + t2);
    auto mainNaming = [](const std::string& second) {
        return "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n<TP href=\"T1.xml\"/>\r\n<TP href=\"" +
               second + "\"/>\r\n</TEST>\r\n</DATALOGGER>\r\n";
    };
    const fs::path folder = Morven() / "ActiveInstallation" / "Datalogger";
    const std::string older =
        "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n<TESTPOINT n=\"old\"/>\r\n"
        "</TEST>\r\n</DATALOGGER>";
    auto receive = [&](const std::string& second, const std::string& fault, bool stop) {
        Put(folder / "DL01.xml", older);
        Put(logs / "DL01.xml", mainNaming(second));
        sim->ClearFaults();
        if (!fault.empty()) sim->AddFault(sim::Fault::Parse(fault));
        drv.AnswerNextBox(IDYES);
        // The user's stop, as the window gives it, once the second child is being sent.
        const size_t sentBefore = Sent().size();
        auto stopper = std::async(std::launch::async, [&] {
            if (!stop) return true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            bool asked = false;
            while (!asked && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                asked = Sent().find("DL01/T2.xml", sentBefore) != std::string::npos;
            }
            g_bSendRunning = false;
            g_bRun = false;
            return asked;
        });
        const bool received = Receive({L"DL01.xml"}, L"MAIN(Active)\\Datalogger", L"Datalogger");
        EXPECT_TRUE(stopper.get());
        return received;
    };
    auto leftIn = [](const fs::path& place) {
        std::vector<std::string> names;
        if (!fs::exists(place)) return names;
        for (const auto& entry : fs::recursive_directory_iterator(place))
            names.push_back(entry.path().lexically_relative(place).string());
        return names;
    };
    struct Case {
        const char* what;
        std::string second, fault;
        bool stop;
    };
    for (const Case& c : {Case{"a child refused", "T2.xml", "nak@cmd=DL01/T2.xml", false},
                          Case{"a child's check byte damaged", "T2.xml", "badcheck:1@cmd=DL01/T2.xml", false},
                          Case{"a child's name refused", "../T2.xml", "", false},
                          Case{"the user's stop", "T2.xml", "split:512:100@cmd=DL01/T2.xml", true}}) {
        EXPECT_FALSE(receive(c.second, c.fault, c.stop)) << c.what;
        EXPECT_EQ(Read(folder / "DL01.xml"), older) << c.what;
        EXPECT_EQ(leftIn(folder), std::vector<std::string>{"DL01.xml"}) << c.what;
        EXPECT_EQ(leftIn(data / "Files" / "TEMP"), std::vector<std::string>{}) << c.what;
    }
    ASSERT_TRUE(receive("T2.xml", "", false)) << Log();
    EXPECT_EQ(Read(folder / "DL01.xml"),
              "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n" + t1 + t2 + "</TEST>\r\n</DATALOGGER>");
    EXPECT_EQ(leftIn(data / "Files" / "TEMP"), std::vector<std::string>{});
}

// The program's own report input holds its test points inside TEST and names no child: it arrives as it is.
// The next item fails, and the PC list still shows what came.
TEST_P(MorvenTest, AMainFileHoldingItsTestPointsArrivesAsItIsAndIsListedDespiteALaterFailure) {
    const std::string report = Read(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "fixtures" / "reports" / "report.xml");
    Put(unit / "CURRENT" / "LOGS" / "TORRE.xml", report);
    page.EquipmentRoot = L"MAIN(Active)\\Datalogger";
    page.EquipmentKind = L"Datalogger";
    page.Pc.AssignValues(L"Datalogger");
    ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
    drv.Run([&] {
        list.DeleteAllItems();
        for (const wchar_t* text : {L"..", L"TORRE.xml", L"GONE.xml"})
            list.InsertItem(list.GetItemCount(), text, 2);
    });
    drv.SelectRows(page.GetDlgItem(kEquipmentList), {1, 2});
    drv.Click(page.GetDlgItem(kEquipmentToPc));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    EXPECT_EQ(Read(Morven() / "ActiveInstallation" / "Datalogger" / "TORRE.xml"), report);
    EXPECT_EQ(Sent().find("TORRE/"), std::string::npos) << "no child is asked for";
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, L"MORVEN-8 " + settings.GetLanguageText(63));
    ListCtrl pc = page.Item<ListCtrl>(kPcList);
    bool listed = false;
    for (int i = 0; i < pc.GetItemCount(); ++i)
        listed = listed || pc.GetItemText(i, 0) == L"TORRE.xml";
    EXPECT_TRUE(listed);
}

TEST_P(MorvenTest, AnInstallationIsUnpackedRenamedAndItsDataLoggersJoined) {
    const std::string main = "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n<TP href=\"T1.xml\"/>\r\n"
                             "</TEST>\r\n</DATALOGGER>\r\n";
    fs::create_directories(unit / "INSTALLATION");
    ASSERT_TRUE(MakeZip(unit / "INSTALLATION" / "site1.zip",
                        {{"DEFAULT/", ""},
                         {"DEFAULT/PLANS/p.xml", "plan"},
                         {"DEFAULT/DATALOG/site/site.xml", main},
                         {"DEFAULT/DATALOG/site/T1.xml", "<?xml version=\"1.0\"?>\r\n<TESTPOINT/>\r\n"}}));
    // What an earlier receive left: the archive and its unpacked folder, a read-only file deep inside.
    const fs::path zipped = Morven() / "ZippedInstallation";
    Put(zipped / "site1.zip", "old");
    Put(zipped / "site1" / "a" / "b" / "old.txt", "old");
    fs::permissions(zipped / "site1" / "a" / "b" / "old.txt", fs::perms::owner_read);
    drv.AnswerNextBox(IDYES);
    ASSERT_TRUE(Receive({L"site1.zip"}, L"", L"")) << Log();
    EXPECT_EQ(Read(zipped / "site1.zip"), Read(unit / "INSTALLATION" / "site1.zip"));
    EXPECT_FALSE(fs::exists(zipped / "site1" / "a"));
    EXPECT_FALSE(fs::exists(zipped / "DEFAULT"));
    EXPECT_EQ(Read(zipped / "site1" / "PLANS" / "p.xml"), "plan");
    EXPECT_EQ(Read(zipped / "site1" / "DATALOG" / "site" / "site.xml"),
              "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n<TESTPOINT/>\r\n</TEST>\r\n</DATALOGGER>");
    EXPECT_FALSE(fs::exists(zipped / "site1" / "DATALOG" / "site" / "T1.xml"));
    EXPECT_NE(Sent().find("*?INSTALLATION NAME=SITE1.ZIP ZIP BLOCK=2048\r"), std::string::npos);
}

TEST_P(MorvenTest, AnEmptyArchiveFailsToUnpack) {
    fs::create_directories(unit / "INSTALLATION");
    ASSERT_TRUE(MakeZip(unit / "INSTALLATION" / "none.zip", {}));
    EXPECT_FALSE(Receive({L"none.zip"}, L"", L""));
    EXPECT_NE(Log().find("Unzip Failed..."), std::string::npos);
}

TEST_P(MorvenTest, NamesThatWouldLeaveTheStoreOrBreakTheCommandAreRefused) {
    Put(unit / "IMG" / "x.bmp", "x");
    // The log line shows a control character escaped, so the name keeps to its one line.
    const std::pair<std::wstring, std::string> cases[] = {{L"../x.bmp", "../x.bmp"},
                                                          {L"x.bmp\r*RM IMG/x.bmp", "x.bmp\\r*RM IMG/x.bmp"},
                                                          {L"x.bmp\n*RM IMG/x.bmp", "x.bmp\\n*RM IMG/x.bmp"},
                                                          {L"x\x01\t.bmp", "x\\x01\\t.bmp"},
                                                          {L"sub\\x.bmp", "sub\\x.bmp"}};
    for (const auto& [name, logged] : cases) {
        EXPECT_FALSE(Receive({name}, L"Image", L"Image"));
        EXPECT_NE(Log().find("Name from the equipment refused : " + logged + "<-->"), std::string::npos) << Log();
    }
    EXPECT_EQ(Sent().find("x.bmp"), std::string::npos) << "nothing of such a name reaches the unit";
    EXPECT_TRUE(fs::exists(unit / "IMG" / "x.bmp"));
}

TEST_P(MorvenTest, DeletingRemovesTheDeletedItemsRowsAndStopsAtTheRefusedOne) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        Put(unit / "IMG" / name, name);
    page.EquipmentKind = page.EquipmentRoot = L"Image";
    page.Pc.AssignValues(L"Image");
    ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
    auto remove = [&](const std::vector<int>& rows) {
        drv.SelectRows(page.GetDlgItem(kEquipmentList), rows);
        drv.AnswerNextBox(IDYES);
        drv.Click(page.GetDlgItem(kDeleteFromEquipment));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    };
    drv.Run([&] {
        list.DeleteAllItems();
        for (const wchar_t* text : {L"..", L"a.bmp", L"b.bmp", L"c.bmp", L"d.bmp", L"e.bmp"})
            list.InsertItem(list.GetItemCount(), text, 2);
    });
    remove({1, 3});
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"b.bmp", L"d.bmp", L"e.bmp"}));
    EXPECT_FALSE(fs::exists(unit / "IMG" / "a.bmp"));
    EXPECT_FALSE(fs::exists(unit / "IMG" / "c.bmp"));
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(176));

    // Three more, the second refused: the first is gone, the run ends there and says so.
    sim->AddFault(sim::Fault::Parse("nak@cmd=*RM IMG/d.bmp"));
    remove({1, 2, 3});
    EXPECT_FALSE(fs::exists(unit / "IMG" / "b.bmp"));
    EXPECT_TRUE(fs::exists(unit / "IMG" / "d.bmp"));
    EXPECT_TRUE(fs::exists(unit / "IMG" / "e.bmp"));
    EXPECT_EQ(Sent().find("e.bmp"), std::string::npos);
    EXPECT_EQ(drv.Boxes().back().text, L"MORVEN-8 " + settings.GetLanguageText(62));
    EXPECT_EQ(Items(), std::vector<std::wstring>{L"Equipment"});
}

TEST_P(MorvenTest, DeleteWithNothingSelectedAsksNothingAndReportsNoSuccess) {
    ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
    drv.Run([&] {
        list.DeleteAllItems();
        for (const wchar_t* text : {L"..", L"DEFAULT(Active)", L"site1.zip"})
            list.InsertItem(list.GetItemCount(), text, 2);
    });
    drv.SelectRows(page.GetDlgItem(kEquipmentList), {});
    drv.Click(page.GetDlgItem(kDeleteFromEquipment));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }));
    std::vector<std::wstring> boxes;
    for (const auto& box : drv.Boxes())
        boxes.push_back(box.text);
    EXPECT_EQ(boxes, std::vector<std::wstring>{settings.GetLanguageText(160)});
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"..", L"DEFAULT(Active)", L"site1.zip"}));
    EXPECT_EQ(Sent().find("REMOVE"), std::string::npos);
}

TEST_P(MorvenTest, InstallationsAndActiveFilesHaveTheirOwnRemovals) {
    Put(unit / "INSTALLATION" / "site1.zip", "zip");
    Put(unit / "CURRENT" / "LOGS" / "DL01.xml", "dl");
    page.EquipmentKind = L"Datalogger";
    page.Pc.AssignValues(L"Datalogger");
    auto run = std::async(std::launch::async, [&] {
        page.CmdType();
        return page.Morven_EqDelete(L"Zipfile", L"site1.zip") && page.Morven_EqDelete(L"Active", L"DL01.xml");
    });
    ASSERT_TRUE(drv.WaitFor([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(run.get());
    EXPECT_NE(Sent().find("*INSTALLATION NAME=site1.zip REMOVE\r"), std::string::npos);
    EXPECT_NE(Sent().find("*INSTALLATION CURRENT REMOVE LOGS=DL01.xml\r"), std::string::npos);
    EXPECT_FALSE(fs::exists(unit / "INSTALLATION" / "site1.zip"));
    EXPECT_FALSE(fs::exists(unit / "CURRENT" / "LOGS" / "DL01.xml"));
}

TEST_P(MorvenTest, AnAnnouncedSizeBeyondTheBoundIsRefusedBeforeAnyFrame) {
    for (const std::string size : {"67108865", "4000000000", "99999999999999999999"}) {
        sim->AddCommand({"*?INSTALLATION NAME=", true, [size](sim::Session&, const sim::Request&) {
                             return sim::Reply{true, "*INSTALLATION SIZE=" + size + "\r", {}};
                         }});
        EXPECT_FALSE(Receive({L"huge.zip"}, L"", L"")) << size;
        EXPECT_FALSE(fs::exists(Morven() / "ZippedInstallation" / "huge.zip"));
    }
    EXPECT_NE(Log().find("Unknow result from our equipment"), std::string::npos);
    EXPECT_EQ(Sent().find('\x06'), std::string::npos) << "no frame is asked for";
}

// A whole frame whose check byte does not match its data fails the receive on either link and says so; the
// frames before it were received whole, the failed one is not said to be, and the PC's older file stays.
TEST_P(MorvenTest, AFrameWhoseCheckByteDoesNotMatchFailsAndKeepsTheOlderFile) {
    Put(unit / "IMG" / "b.bmp", RandomBytes(5000, 5));
    Put(Morven() / "Image" / "b.bmp", "older");
    sim->AddFault(sim::Fault::Parse("badcheck:1@cmd=IMG/b.bmp"));
    drv.AnswerNextBox(IDYES);
    EXPECT_FALSE(Receive({L"b.bmp"}, L"Image", L"Image"));
    EXPECT_EQ(Read(Morven() / "Image" / "b.bmp"), "older");
    const std::string log = Log();
    EXPECT_NE(log.find("CHECK BYTE NOT MATCHING FROM MORVEN"), std::string::npos);
    // The frame's last byte, the unit's, follows the program's words.
    EXPECT_NE(log.find("\nLast byte of the failed frame : \\x11<-->"), std::string::npos) << log;
    EXPECT_NE(log.find("Block Count Number : 1 off 2 -> SUCCESS"), std::string::npos);
    EXPECT_EQ(log.find("Block Count Number : 2 off 2 -> SUCCESS"), std::string::npos);
}

TEST_P(MorvenTest, TheListingWalksTheInstallationsTheActiveOnesKindsAndAKindsFolder) {
    for (const char* file : {"CURRENT/SAT-CH/p1.xml", "CURRENT/SAT-CH/p2.xml", "CURRENT/TER-CH/t1.xml",
                             "CURRENT/LOGS/DL01.xml", "INSTALLATION/old/x", "IMG/a.bmp", "IMG/b.bmp",
                             "IMG/..\\x.bmp"})
        Put(unit / file);
    ASSERT_TRUE(MakeZip(unit / "INSTALLATION" / "site1.zip", {{"DEFAULT/PLANS/p.xml", "plan"}}));
    auto open = [&](const std::wstring& item) {
        const auto shown = Items();
        const int row = int(std::find(shown.begin(), shown.end(), item) - shown.begin());
        ASSERT_LT(row, int(shown.size())) << ax::WideToUtf8(item);
        drv.SelectRows(page.GetDlgItem(kEquipmentList), {row});
        drv.DoubleClick(page.GetDlgItem(kEquipmentList));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    };
    using Rows = std::vector<std::wstring>;
    const Rows top = {L"..", L"DEFAULT(Active)", L"site1.zip", L"old(NoZip)", L"Datalogger", L"ChannelPlan", L"Image"};
    const Rows active = {L"..", L"ChannelPlan", L"Datalogger"};
    open(L"Equipment");
    EXPECT_EQ(Items(), top);
    open(L"DEFAULT(Active)");
    EXPECT_EQ(Items(), active);
    EXPECT_EQ(page.GetDlgItemText(kEquipmentFolder), L"DEFAULT(Active)");
    open(L"ChannelPlan");
    EXPECT_EQ(Items(), (Rows{L"..", L"Sat", L"Ter"}));
    open(L"Sat");
    EXPECT_EQ(Items(), (Rows{L"..", L"p1.xml", L"p2.xml"}));
    EXPECT_EQ(page.GetDlgItemText(kEquipmentFolder), L"DEFAULT(Active)\\ChannelPlan\\Sat");
    open(L"..");
    EXPECT_EQ(Items(), (Rows{L"..", L"Ter", L"Sat"}));
    open(L"..");
    EXPECT_EQ(Items(), active);
    open(L"Datalogger");
    EXPECT_EQ(Items(), (Rows{L"..", L"DL01.xml"}));
    open(L"..");
    open(L"..");
    EXPECT_EQ(Items(), top);
    open(L"Image");
    EXPECT_EQ(Items(), (Rows{L"..", L"a.bmp", L"b.bmp"}));
    EXPECT_NE(Log().find("Name from the equipment refused : ..\\x.bmp"), std::string::npos);
    EXPECT_NE(Sent().find("*?DIR PATH=IMG/ NUMBER=2\r"), std::string::npos);

    // Opening a zipped installation receives it, unpacked, and the PC list shows where it went.
    open(L"..");
    EXPECT_EQ(Items(), top);
    open(L"site1.zip");
    EXPECT_EQ(Read(Morven() / "ZippedInstallation" / "site1" / "PLANS" / "p.xml"), "plan");
    ListCtrl pc = page.Item<ListCtrl>(kPcList);
    bool shown = false;
    for (int i = 0; i < pc.GetItemCount(); ++i)
        shown = shown || pc.GetItemText(i, 0) == L"site1.zip";
    EXPECT_TRUE(shown);
}

// A unit that gives up in the middle of a frame goes back to idling at once, and its idle XONs come where the
// rest of the frame was awaited.
class MorvenFrameTest : public MorvenTest {
protected:
    void SetUp() override {
        MorvenTest::SetUp();
        g_nAckTimeout = 1000; // the wait within which a frame may pause on the serial link
    }
    void TearDown() override {
        g_nAckTimeout = ackTimeout;
        MorvenTest::TearDown();
    }
    const int ackTimeout = g_nAckTimeout;
};

INSTANTIATE_TEST_SUITE_P(Links, MorvenFrameTest, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return info.param == Link::Pty ? "Pty" : "Tcp"; });

// A data logger main file of two frames. Its second frame is cut short where the XONs that fill it up pass
// its check byte: nothing of it is said to be received, and the PC's older file stays alone in its folder.
// Then the first frame pauses inside itself, well after the window's wait before it: the file arrives
// byte-exact.
TEST_P(MorvenFrameTest, AFrameCutShortBeforeIdleXonsFailsAndAWholeFrameThatPausesArrives) {
    const std::string text = "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<SITE>" + std::string(2100, 'r') +
                             "</SITE>\r\n<TEST>\r\n</TEST>\r\n</DATALOGGER>\r\n";
    const size_t cut = 20; // into the second frame
    const std::string main = text.substr(0, 2048) + sim::FooledByIdleXons(text.substr(2048), cut);
    Put(unit / "CURRENT" / "LOGS" / "DL01.xml", main);
    const fs::path folder = Morven() / "ActiveInstallation" / "Datalogger";
    Put(folder / "DL01.xml", "older");
    auto receive = [&](const std::string& fault) {
        sim->ClearFaults();
        sim->AddFault(sim::Fault::Parse(fault + "@cmd=LOGS=DL01.xml"));
        drv.AnswerNextBox(IDYES);
        return Receive({L"DL01.xml"}, L"MAIN(Active)\\Datalogger", L"Datalogger");
    };

    EXPECT_FALSE(receive("cutframes:" + std::to_string(2051 + cut)));
    EXPECT_EQ(Read(folder / "DL01.xml"), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no partial file";
    const std::string log = Log();
    EXPECT_NE(log.find("Error while receiving data from the equipemnt : "), std::string::npos);
    EXPECT_NE(log.find("Block Count Number : 1 off 1 -> SUCCESS"), std::string::npos);
    EXPECT_EQ(log.find("Remaining Bytes Received"), std::string::npos);
    EXPECT_EQ(log.find("Total File Bytes received from Morven -> SUCCESS"), std::string::npos);

    // 1000 bytes, then the rest 600 ms later: the window reads 100 ms after its ACK and waits inside the
    // frame.
    ASSERT_TRUE(receive("pauseframes:1000:600")) << Log();
    EXPECT_EQ(Read(folder / "DL01.xml"), main);
}
