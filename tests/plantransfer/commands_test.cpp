// The editor's plan commands against the instrument double and real files: send one and all plans, load and
// save one plan, receive through the dialog, plan-set scripts.
#include "PlanTransferFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "foundation/Log.h"
#include "plans/CanFormat.h"
#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "plans/SchemaReader.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"
#include "plantransfer/ReceivePlans.h"

using plantx::PlanCommands;

namespace {

std::string CanImage(const plans::ChannelPlanRecord& plan) {
    auto image = plans::EncodeCanPlan(plan, true, plans::CurrentEquipment());
    return image ? std::string(image->begin(), image->end()) : std::string("-");
}

std::vector<std::wstring> Texts(std::initializer_list<int> numbers) {
    std::vector<std::wstring> texts;
    for (int n : numbers)
        texts.push_back(L"[" + std::to_wstring(n) + L"]");
    return texts;
}

} // namespace

class CommandsTest : public PlanTransferTest {
protected:
    void ThreePlans() {
        page.Add(SamplePlan(L"ALPHA", L"TER", L"PROT", 3));
        page.Add(SamplePlan(L"BETA", L"TER", L"MOD", 1));
        page.Add(SamplePlan(L"GAMMA", L"SAT", L"MOD", 40));
    }
    // The user of the receive dialog, on a thread of its own: once Receive can be pressed, the rows picked, the
    // answers for the boxes that follow given, and Receive pressed.
    std::thread ReceiveAsUser(std::vector<int> rows, std::vector<int> answers) {
        return std::thread([this, rows, answers] {
            ASSERT_TRUE(ui.WaitFor([&] {
                auto dialog = ui.FindDialog(274);
                return dialog.IsWindowVisible() && dialog.GetDlgItem(1171).IsWindowEnabled();
            }));
            auto dialog = ui.FindDialog(274);
            ui.SelectRows(dialog.GetDlgItem(1170), rows);
            for (int answer : answers)
                ui.AnswerNextBox(answer);
            ui.Click(dialog.GetDlgItem(1171));
        });
    }
    TestPage page;
    PlanCommands commands{page};
};

class SendOnEitherLink : public CommandsTest, public ::testing::WithParamInterface<bool> {};

// The older family: "Send one Plan" sends the selected plan, "Send Plan" every plan of the list in list order;
// the instrument stores each exactly as the .CAN writer encodes it.
TEST_P(SendOnEitherLink, OlderFamilyStoresEveryPlanAsEncoded) {
    Instrument(false, GetParam());
    ThreePlans();
    page.Select(1);
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), Texts({299}));
    EXPECT_EQ(ax::ReadWholeFile(store / "FI02" / "BETA").value_or("-"), CanImage(page.Table()[1]));
    EXPECT_FALSE(std::filesystem::exists(store / "FI01" / "ALPHA"));

    commands.SendAllPlans();
    EXPECT_EQ(Boxes(), Texts({299, 299})) << "the send's own box, then the command's";
    EXPECT_EQ(ax::ReadWholeFile(store / "FI01" / "ALPHA").value_or("-"), CanImage(page.Table()[0]));
    EXPECT_EQ(ax::ReadWholeFile(store / "FI05" / "GAMMA").value_or("-"), CanImage(page.Table()[2]));
    EXPECT_EQ(page.labels.back(), L"TALISKA-HD");
    EXPECT_NE(std::find(page.labels.begin(), page.labels.end(), L"[104] GAMMA.CAN"), page.labels.end());
    EXPECT_FALSE(std::filesystem::exists(plans::CanSendFilePath()));
    EXPECT_FALSE(g_bPlanTransferBusy.load());
    EXPECT_TRUE(page.controlsEnabled);
    EXPECT_EQ(page.ShownPlan(), 2);
    EXPECT_EQ(page.PlanList().GetSelectedCount(), 1);
    ASSERT_GE(page.shown.size(), 3u) << "the plans were not shown as they went";
    EXPECT_EQ(std::vector<int>(page.shown.end() - 3, page.shown.end()), (std::vector<int>{0, 1, 2}));
}

// The Morven family: each plan written as XML steered by its band's schema, announced with "*FILE NAME=" (blanks
// left out of the name, the block size of the link) and stored by the instrument exactly as written.
TEST_P(SendOnEitherLink, MorvenFamilyStoresEveryPlanAsWritten) {
    auto& instrument = Instrument(true, GetParam());
    page.Add(SamplePlan(L"My Plan", L"TER", L"MOD", 2));
    page.Add(SamplePlan(L"HOTBIRD", L"SAT", L"MOD", 30));
    auto written = [&](int slot, const std::wstring& band) {
        plans::SchemaReader schema(g_strProgramFolder.Get() + L"/schema/base_channels_" + band + L".xsd");
        plans::XmlPlanWriteContext context{schema, page.Table()[slot].PlanName, L"CHANNEL-SET"};
        EXPECT_TRUE(plans::WriteXmlPlan(page.Table()[slot], ax::FromPath(tmp.path() / "expected.XML"), context));
        return ax::ReadWholeFile(tmp.path() / "expected.XML").value_or("-");
    };
    page.Select(0);
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), Texts({299}));
    EXPECT_EQ(ax::ReadWholeFile(store / "plans" / "TER" / "MyPlan.XML").value_or("-"), written(0, L"TER"));
    EXPECT_NE(instrument.GetTranscript().FromPc().find("*FILE NAME=plans/TER/MyPlan.XML SIZE="), std::string::npos);

    std::filesystem::remove(store / "plans" / "TER" / "MyPlan.XML");
    commands.SendAllPlans();
    EXPECT_EQ(Boxes(), Texts({299}));
    EXPECT_EQ(ax::ReadWholeFile(store / "plans" / "TER" / "MyPlan.XML").value_or("-"), written(0, L"TER"));
    EXPECT_EQ(ax::ReadWholeFile(store / "plans" / "SAT" / "HOTBIRD.XML").value_or("-"), written(1, L"SAT"));
    EXPECT_TRUE(std::filesystem::is_empty(data / "Files" / "TEMP")) << "the temporary files are gone";
    EXPECT_EQ(page.labels.back(), L"MORVEN-8");
    // The last plan sent stays shown alone, and "Send one Plan" sends it; each plan was shown as it went.
    EXPECT_EQ(page.ShownPlan(), 1);
    EXPECT_EQ(page.PlanList().GetSelectedCount(), 1);
    std::filesystem::remove(store / "plans" / "TER" / "MyPlan.XML");
    std::filesystem::remove(store / "plans" / "SAT" / "HOTBIRD.XML");
    commands.OnSendOnePlan();
    EXPECT_TRUE(std::filesystem::exists(store / "plans" / "SAT" / "HOTBIRD.XML"));
    EXPECT_FALSE(std::filesystem::exists(store / "plans" / "TER" / "MyPlan.XML"));
    ASSERT_GE(page.shown.size(), 2u) << "the plans were not shown as they went";
    EXPECT_EQ(std::vector<int>(page.shown.end() - 2, page.shown.end()), (std::vector<int>{0, 1}));
}

// A plan folder the resource list names without its "/": the plan is sent into the folder's "TER/", and the
// plan-set script names that folder.
TEST_F(CommandsTest, MorvenPlanFolderWithoutItsSlash) {
    g_strMorvenResources = L"ChannelPlan*plans*CHANNEL-SET*XML&";
    Instrument(true, false);
    page.Add(SamplePlan(L"A", L"TER", L"MOD", 2));
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), Texts({299}));
    EXPECT_TRUE(std::filesystem::exists(store / "plans" / "TER" / "A.XML"));
    ASSERT_TRUE(commands.WriteMorvenPlanSetScript(ax::FromPath(tmp.path() / "set.QSX")));
    EXPECT_NE(ax::ReadWholeFile(tmp.path() / "set.QSX").value_or("").find("\nSENDBOOTRES plans/TER/ A.XML\n"),
              std::string::npos);
}

// A Morven send the instrument refuses shows the failure box twice: the send's and the command's.
TEST_F(CommandsTest, MorvenRefusedPlanShowsTheFailureTwice) {
    auto& instrument = Instrument(true, false);
    instrument.AddFault(sim::Fault::Parse("nak@cmd=*FILE NAME="));
    page.Add(SamplePlan(L"A", L"TER", L"MOD", 2));
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), Texts({300, 300}));
    EXPECT_FALSE(std::filesystem::exists(store / "plans" / "TER" / "A.XML"));
}

INSTANTIATE_TEST_SUITE_P(Links, SendOnEitherLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Pty"; });

// Each stage of a send that fails ends it with the failure box and its log line; nothing is stored.
TEST_F(CommandsTest, OlderSendFailuresAtEachStage) {
    struct Case {
        const char* fault;
        const char* logLine;
    } cases[] = {
        {"silence@cmd=*FL", "XOFF not received for the command :*FL"},
        {"nak@cmd=*FL", "NAK received for the command :*FL"},
        {"badcheck:0@cmd=*FL", "NAK received for the command :"},
    };
    g_nXonTimeout = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        auto& instrument = Instrument(false, false);
        if (page.PlanList().GetItemCount() == 0) ThreePlans();
        instrument.AddFault(sim::Fault::Parse(c.fault));
        page.Select(0);
        commands.OnSendOnePlan();
        EXPECT_EQ(Boxes(), Texts({300}));
        EXPECT_TRUE(LogHas(c.logLine)) << Log();
        EXPECT_TRUE(LogHas("Channel Plan sending failed"));
        EXPECT_FALSE(std::filesystem::exists(store / "FI01" / "ALPHA"));
        sim->Stop();
        g_SerialPort.Close();
    }
}

// "Send Plan" checks every plan first: a plan without channels stops it before anything goes out. A plan name
// that is no clean file name never reaches the instrument of either family, and the failure box says why.
TEST_F(CommandsTest, NothingGoesOutForAnEmptyPlanOrAnUnsafeName) {
    auto& instrument = Instrument(false, false);
    ThreePlans();
    page.Add(SamplePlan(L"EMPTY", L"TER", L"MOD", 0));
    commands.SendAllPlans();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[296] EMPTY [297]"});
    EXPECT_TRUE(page.controlsEnabled);

    page.Add(SamplePlan(L"../up", L"TER", L"MOD", 2));
    const std::vector<std::wstring> refused{L"[300]\n\n[626] \"../up\""};
    page.Select(4);
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), refused) << "one failure box";
    EXPECT_EQ(instrument.GetTranscript().FromPc().find("*FL"), std::string::npos);
    EXPECT_TRUE(LogHas("Channel Plan name refused for sending : ../up"));

    sim->Stop();
    g_SerialPort.Close();
    auto& morven = Instrument(true, false);
    page.Select(4);
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), refused);
    EXPECT_EQ(morven.GetTranscript().FromPc().find("*FILE"), std::string::npos);
}

// A refused plan name goes out on neither family's road: the caption is back to the idle one when the failure
// box tells why, and the log line that names the plan stays one line, its line feed shown as "\n".
TEST_F(CommandsTest, ARefusedNameLeavesTheIdleCaptionAndOneLogLine) {
    for (const bool morven : {false, true}) {
        SCOPED_TRACE(morven ? "Morven" : "older family");
        auto& instrument = Instrument(morven, false);
        page.ClearAllPlans();
        page.Add(SamplePlan(L"TWO\nLINES", L"TER", L"MOD", 2));
        ui.HoldBoxes(true);
        std::thread send([&] { commands.OnSendOnePlan(); });
        EXPECT_TRUE(ui.WaitForBox());
        const std::wstring caption = page.labels.back();
        ui.HoldBoxes(false);
        ui.AnswerBox(ax::ui::IDOK);
        send.join();
        EXPECT_EQ(caption, settings.Equipment().E_Name) << "the caption while the failure box shows";
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[300]\n\n[626] \"TWO\nLINES\""});
        EXPECT_EQ(instrument.GetTranscript().FromPc().find(morven ? "*FILE" : "*FL"), std::string::npos);
        EXPECT_TRUE(LogHas("Channel Plan name refused for sending : TWO\\nLINES<-->")) << Log();
        EXPECT_FALSE(LogHas("TWO\nLINES")) << Log();
        sim->Stop();
        g_SerialPort.Close();
    }
}

// Plan-set scripts: the older family's and the Morven script line by line, the access codes taken from the
// configuration and never logged; loading the older script reads the plans back beside it.
TEST_F(CommandsTest, PlanSetScriptsBothFamilies) {
    page.Add(SamplePlan(L"A", L"TER", L"PROT", 2));
    page.Add(SamplePlan(L"B", L"TER", L"MOD", 2));
    page.Add(SamplePlan(L"C", L"SAT", L"MOD", 2));
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(commands.WritePlanSetScript(ax::FromPath(folder / "older.QSX")));
    const std::string rule = "#----------------------------------------------";
    EXPECT_EQ(ax::ReadWholeFile(folder / "older.QSX").value_or(""),
              rule + "\n# ZENTRO-5 - SET OF CHANNELS\n" + rule + "\n#-File generated by QzTools--------------------\n"
                     "LOG YES\nASK *?NA      #register equipment in LOG file\nASK *?VE      #register version in "
                     "LOG file\n" + rule + "\nSEND " + kAccess0 + "\n" + rule + "\n" + rule +
                  "\n\nSENDRESOURCE A.CAN 01\nSENDRESOURCE B.CAN 02\nSENDRESOURCE C.CAN 05\n\n"
                  "#SET OF CHANNELS: END -------------------------");

    g_strMorvenResources = L"ChannelPlan*EMPTY*CHANNEL-SET*XML&";
    ASSERT_TRUE(commands.WriteMorvenPlanSetScript(ax::FromPath(folder / "morven.QSX")));
    std::string morven = ax::ReadWholeFile(folder / "morven.QSX").value_or("");
    EXPECT_NE(morven.find("\nSEND " + kAccess2 + "\n"), std::string::npos);
    EXPECT_NE(morven.find("\nDISPLAY \"Uploading channel plans...\"\nSENDBOOTRES TER/ A.XML\nSENDBOOTRES TER/ "
                          "B.XML\nSENDBOOTRES SAT/ C.XML\n\n" + rule +
                          "\nDISPLAY \"Channel plans upload completed\"\n" + rule),
              std::string::npos)
        << morven;
    EXPECT_TRUE(morven.ends_with(rule));
    EXPECT_TRUE(LogHas("QSX file created successfully"));
    EXPECT_FALSE(LogHas(kAccess0)) << "the access codes never reach the log";
    EXPECT_FALSE(LogHas(kAccess2));

    // Loading the older script: its .CAN files beside it.
    std::vector<plans::ChannelPlanRecord> written;
    for (int i = 0; i < 3; ++i) {
        written.push_back(page.Table()[i]);
        ASSERT_TRUE(
            plans::WriteCanPlan(page.Table()[i], false, folder / (page.Table()[i].PlanName + L".CAN")));
    }
    page.ClearAllPlans();
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "older.QSX")});
    commands.OnLoadPlanSet();
    ASSERT_EQ(page.PlanList().GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page.Table()[i].PlanName, written[i].PlanName);
        EXPECT_EQ(page.Table()[i].ChannelNameList, written[i].ChannelNameList);
    }
    EXPECT_TRUE(Boxes().empty());

    // A script naming a missing plan file loads nothing.
    std::filesystem::remove(folder / "B.CAN");
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "older.QSX")});
    commands.OnLoadPlanSet();
    EXPECT_EQ(page.PlanList().GetItemCount(), 3);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"B[256] " + ax::FromPath(folder)});
}

// A plan name that is no bare file name never reaches a plan-set script: the line feed of an XML plan's name
// would add a command line for the instrument, the "/" of an INI plan's name would point the script into
// another folder. Neither script is written; the log and the box name the refused plan.
TEST_F(CommandsTest, PlanSetScriptsRefuseNamesThatAreNoFileName) {
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; }); // Taliska filter first
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    page.Add(SamplePlan(L"EVIL", L"TER", L"MOD", 2));
    plans::SchemaReader schema(g_strProgramFolder.Get() + L"/schema/base_channels_TER.xsd");
    plans::XmlPlanWriteContext context{schema, L"EVIL", L"CHANNEL-SET"};
    ASSERT_TRUE(plans::WriteXmlPlan(page.Table()[0], ax::FromPath(tmp.path() / "evil.XML"), context));
    std::string xml = ax::ReadWholeFile(tmp.path() / "evil.XML").value_or("");
    ASSERT_NE(xml.find("name=\"EVIL\""), std::string::npos);
    xml.replace(xml.find("name=\"EVIL\""), 11, "name=\"EVIL&#10;ASK*?VE\"");
    ax::ReplaceFile(tmp.path() / "evil.XML", xml);
    std::ofstream(tmp.path() / "out.INI") << "[SATTYPE]\n2=../OUT\n0=1\nCH1=11778,V,27500,3/4,DVB-S,QPSK\n";

    auto files = [&] {
        std::set<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path()))
            if (entry.is_regular_file() && entry.path().parent_path() != data / "Log") found.insert(entry.path());
        return found;
    };
    for (const char* plan : {"evil.XML", "out.INI"}) {
        SCOPED_TRACE(plan);
        page.ClearAllPlans();
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(tmp.path() / plan)});
        commands.OnLoadOnePlan();
        ASSERT_EQ(page.PlanList().GetItemCount(), 1) << Log();
        const std::wstring name = page.Table()[0].PlanName;
        EXPECT_EQ(name, plan == std::string("evil.XML") ? L"EVIL\nASK*?VE" : L"../OUT");
        const auto before = files();
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")}, 1); // Taliska
        commands.OnSavePlanSet();
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")}, 2); // MORVEN
        commands.OnSavePlanSet();
        const std::wstring refused = L"\n\n[620] \"" + name + L"\"";
        EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[588]" + refused, L"[586]" + refused}));
        EXPECT_EQ(files(), before) << "nothing written, in the plan folder or outside it";
        EXPECT_TRUE(
            LogHas("Channel Plan name refused for the plan set : " + ax::WideToAnsi(LoggedName(name))))
            << Log();
    }
}

// A family that lists no channel plan resource: the plans the program saves as XML, alone or as a plan set,
// load again.
TEST_F(CommandsTest, XmlPlansSavedWithoutAFamilyRootLoadAgain) {
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; });
    g_strMorvenResources = L"DataLogger*EMPTY*INSTALLATION*XML&";
    page.Add(SamplePlan(L"OPORTO", L"TER", L"MOD", 2));
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    const plans::ChannelPlanRecord saved = page.Table()[0];
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "OPORTO")}, 2); // XML
    commands.OnSaveOnePlan();
    ASSERT_TRUE(commands.WriteMorvenPlanSetScript(ax::FromPath(folder / "set.QSX")));
    page.ClearAllPlans();
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "OPORTO.XML")});
    commands.OnLoadOnePlan();
    ASSERT_EQ(page.PlanList().GetItemCount(), 1) << Log();
    EXPECT_EQ(page.Table()[0].ChannelNameList, saved.ChannelNameList);

    page.ClearAllPlans();
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")});
    commands.OnLoadPlanSet();
    ASSERT_EQ(page.PlanList().GetItemCount(), 1) << Log();
    EXPECT_EQ(page.Table()[0].ChannelNameList, saved.ChannelNameList);
    EXPECT_EQ(Boxes(), Texts({33}));
    EXPECT_FALSE(LogHas("Wrong XML file format"));
}

// "Save Plan Set" writes the family the chosen filter names (the connected family's first), and a Morven
// script loads the XML plans that lie beside it.
TEST_F(CommandsTest, MorvenPlanSetSavedAndLoaded) {
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; });
    g_strMorvenResources = L"ChannelPlan*EMPTY*CHANNEL-SET*XML&";
    page.Add(SamplePlan(L"MADRID", L"TER", L"MOD", 2));
    page.Add(SamplePlan(L"ASTRA", L"SAT", L"PROT", 3));
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    // The name typed without an extension is saved with the one Load Plan Set looks for.
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set")}, 2); // MORVEN Family
    commands.OnSavePlanSet();
    EXPECT_EQ(Boxes(), Texts({585}));
    EXPECT_NE(ax::ReadWholeFile(folder / "set.QSX").value_or("").find("SENDBOOTRES SAT/ ASTRA.XML"),
              std::string::npos);
    for (int i = 0; i < 2; ++i) {
        plans::SchemaReader schema(g_strProgramFolder.Get() + L"/schema/base_channels_" + page.Table()[i].Band +
                                   L".xsd");
        plans::XmlPlanWriteContext context{schema, page.Table()[i].PlanName, L"CHANNEL-SET"};
        ASSERT_TRUE(plans::WriteXmlPlan(page.Table()[i],
                                        ax::FromPath(folder / (page.Table()[i].PlanName + L".XML")), context));
    }
    const plans::ChannelPlanRecord astra = page.Table()[1];
    page.ClearAllPlans();
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")});
    commands.OnLoadPlanSet();
    ASSERT_EQ(page.PlanList().GetItemCount(), 2) << Log();
    EXPECT_EQ(page.Table()[0].PlanName, L"MADRID");
    EXPECT_EQ(page.Table()[1].Band, L"SAT");
    EXPECT_EQ(page.Table()[1].ChannelNameList, astra.ChannelNameList);
    EXPECT_TRUE(Boxes().empty());
}

// A script cannot be written without the configured access code; the box names the setting each family's
// script needs.
TEST_F(CommandsTest, NoScriptWithoutAnAccessCode) {
    std::ofstream(program / "Server.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n</Server>\n";
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; }); // Taliska filter first
    page.Add(SamplePlan(L"A", L"TER", L"PROT", 2));
    EXPECT_FALSE(commands.WritePlanSetScript(ax::FromPath(tmp.path() / "s.QSX")));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "s.QSX"));
    for (int filter : {1, 2}) {
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(tmp.path() / "s.QSX")}, filter);
        commands.OnSavePlanSet();
    }
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[588]\n\n[621] AccessCode0", L"[586]\n\n[621] AccessCode2"}));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "s.QSX"));
}

// Save one Plan as XML (accepted by the schema) and as .CAN, then Load one Plan of both files and an INI
// file; an XML file without the plan root ends the load.
TEST_F(CommandsTest, SaveAndLoadOnePlanInEveryFormat) {
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; });
    page.Add(SamplePlan(L"LISBOA", L"TER", L"MOD", 3));
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(tmp.path() / "lisboa")}, 2); // XML
    commands.OnSaveOnePlan();
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(tmp.path() / "lisboa")}, 1); // CAN
    commands.OnSaveOnePlan();
    EXPECT_EQ(Boxes(), Texts({33, 33}));
    const std::string xsd = ax::WideToUtf8(g_strProgramFolder.Get()) + "/schema/base_channels_TER.xsd";
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + xsd + "' '" + (tmp.path() / "lisboa.XML").string() +
                           "' 2>/dev/null")
                              .c_str()),
              0);

    std::ofstream(tmp.path() / "sat.INI") << "[SATTYPE]\n2=ASTRA\n0=1\nCH1=11778,V,27500,3/4,DVB-S,QPSK\n";
    std::ofstream(tmp.path() / "wrong.XML") << "<?xml version=\"1.0\"?>\n<OTHER/>\n";
    // The files hold plan "lisboa", which the unit would keep in the file of the listed LISBOA: they take its
    // place when the user says so, and the load ends at the file of another format.
    ui.AnswerNextFileDialog(std::vector<std::wstring>{
        ax::FromPath(tmp.path() / "lisboa.XML"), ax::FromPath(tmp.path() / "lisboa.CAN"),
        ax::FromPath(tmp.path() / "sat.INI"), ax::FromPath(tmp.path() / "wrong.XML"),
        ax::FromPath(tmp.path() / "lisboa.CAN")});
    ui.AnswerNextBox(ax::ui::IDYES);
    commands.OnLoadOnePlan();
    ASSERT_EQ(page.PlanList().GetItemCount(), 2) << Log();
    EXPECT_EQ(page.Table()[0].SourceFormat, L"CAN");
    EXPECT_EQ(page.Table()[0].ChannelNameList, SamplePlan(L"LISBOA", L"TER", L"MOD", 3).ChannelNameList);
    EXPECT_EQ(page.Table()[1].Band, L"SAT");
    EXPECT_EQ(Boxes(),
              (std::vector<std::wstring>{L"[281]", L"[628] lisboa (TER)\n[628] lisboa (TER)\n\n[629]"}));
    EXPECT_TRUE(LogHas("Wrong XML file format :"));
    EXPECT_TRUE(page.menuEnabled);
}

// Save one Plan in either format asks once, before the file is written, naming each value the file will not
// keep with the channels that hold it: Yes saves, No leaves the older file and the plan's changed mark.
TEST_F(CommandsTest, SaveOnePlanNamesTheValuesTheFileWillNotKeep) {
    plans::ChannelPlanRecord plan = SamplePlan(L"KEEP", L"TER", L"MOD", 4);
    plan.FreqOffsetList[0] = L"1000 FR OFFSET";
    plan.SignalTypeList[1] = L"ISDB-T";
    plan.CodeRateList[1] = L"3/4 CODE RATE";
    plan.GuardList[1] = L"1/8 GUARD";
    for (int c : {2, 3}) {
        plan.SignalTypeList[std::size_t(c)] = L"DVB-C";
        plan.ConstellationList[std::size_t(c)] = L"1024 QAM CONSTEL";
        plan.BandwidthList[std::size_t(c)] = L"8.28 MHz BW";
    }
    plan.SignalTypeList[3] = L"DTMB";
    plan.BandwidthList[0] = L"500 kHz BW";
    plan.BandwidthList[1] = L"500.00 kHz BW";
    plan.Modified = 1;
    page.Add(plan);
    // DTMB holds no constellation in either format; .CAN has no code for DTMB nor for 1024QAM; neither keeps
    // a terrestrial bandwidth in kHz, which is named once however it is spelt.
    const std::wstring
        xmlLost = L"1000 FR OFFSET: CH1\n500.00 kHz BW: CH1, CH2\n3/4 CODE RATE: CH2\n1/8 GUARD: CH2\n"
                  L"1024 QAM CONSTEL: CH4\n",
        canLost = L"500.00 kHz BW: CH1, CH2\n1024 QAM CONSTEL: CH3, CH4\nDTMB: CH4\n";
    struct Case {
        int filter; // 2 XML, 1 CAN (the older family's format first)
        std::string file;
        std::wstring lost;
        int saved;
    } cases[] = {{2, "keep.XML", xmlLost, 33}, {1, "keep.CAN", canLost, 33}};
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = tmp.path() / c.file;
        ax::ReplaceFile(path, "older");
        page.Table()[0].Modified = 1;
        // The save dialog's own question about the older file comes first; the user says to replace it.
        const std::wstring replace =
            ax::Utf8ToWideLossy(c.file) + L" already exists.\nDo you want to replace it?";
        ui.AnswerNextBox(ax::ui::IDYES);
        ui.AnswerNextBox(ax::ui::IDNO);
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(path)}, c.filter);
        commands.OnSaveOnePlan();
        const std::wstring question = L"[641]\n\n" + c.lost + L"\n[602]";
        EXPECT_EQ(Boxes(), (std::vector<std::wstring>{replace, question})) << "one question, no result box";
        EXPECT_EQ(ax::ReadWholeFile(path), "older");
        EXPECT_EQ(page.Table()[0].Modified, 1);

        ui.AnswerNextBox(ax::ui::IDYES);
        ui.AnswerNextBox(ax::ui::IDYES);
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(path)}, c.filter);
        commands.OnSaveOnePlan();
        EXPECT_EQ(Boxes(),
                  (std::vector<std::wstring>{replace, question, L"[" + std::to_wstring(c.saved) + L"]"}));
        EXPECT_NE(ax::ReadWholeFile(path), "older");
        EXPECT_EQ(page.Table()[0].Modified, 0);
    }
    // The bandwidth the .CAN file holds in kHz comes back as chosen.
    plans::ChannelPlanRecord back;
    ASSERT_TRUE(plans::ReadCanPlan(tmp.path() / "keep.CAN", back));
    EXPECT_EQ(back.BandwidthList[2], L"8.28 MHz BW");
}

// "Receive Plans": the dialog lists the instrument's plans, the user receives two of them after the question
// about the plans in the editor, and the editor then holds exactly the received plans; the received files are
// gone again and a file of the user's own name is kept.
TEST_F(CommandsTest, ReceivePlansReplacesTheEditorsPlans) {
    Instrument(false, false);
    ThreePlans();
    ax::ReplaceFile(store / "FI01" / "ALPHA", CanImage(page.Table()[0]));
    ax::ReplaceFile(store / "FI05" / "GAMMA", CanImage(page.Table()[2]));
    std::filesystem::create_directories(data / "Files");
    ax::ReplaceFile(data / "Files" / "GAMMA.CAN", "mine");
    page.Table()[1].Modified = 1;

    std::thread user = ReceiveAsUser({0, 1}, {ax::ui::IDYES}); // the editor's plans may go
    commands.OnReceivePlans();
    user.join();
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[601] [602]", L"[313]"})) << Log();
    ASSERT_EQ(page.PlanList().GetItemCount(), 2);
    EXPECT_EQ(page.Table()[0].PlanName, L"GAMMA");
    EXPECT_EQ(page.Table()[1].PlanName, L"ALPHA");
    EXPECT_EQ(page.Table()[0].ChannelNameList.size(), 40u);
    EXPECT_FALSE(g_bPlanModified.load());
    EXPECT_EQ(ax::ReadWholeFile(data / "Files" / "GAMMA.CAN").value_or("-"), "mine");
    EXPECT_FALSE(std::filesystem::exists(data / "Files" / "GAMMA(1).CAN"));
    EXPECT_FALSE(std::filesystem::exists(data / "Files" / "ALPHA.CAN"));
    EXPECT_EQ(page.labels.back(), L"TALISKA-HD");
    EXPECT_FALSE(LogHas(kAccess0));
}

// A plan read under the band and name of a listed plan never joins it, whichever command reads it: the user
// is asked, No keeps the listed plan with its edit, Yes puts the plan read in its place (and in its row). A
// plan of the other band keeps its name.
TEST_F(CommandsTest, APlanReadUnderAListedNameIsListedOnce) {
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    plans::ChannelPlanRecord file = SamplePlan(L"TER01", L"TER", L"MOD", 2);
    ASSERT_TRUE(plans::WriteCanPlan(file, false, folder / "TER01.CAN"));
    ax::ReplaceFile(folder / "set.QSX", "LOG YES\nSENDRESOURCE TER01.CAN 02\n");
    plans::ChannelPlanRecord edited = SamplePlan(L"TER01", L"TER", L"MOD", 3);
    edited.ChannelNameList[0] = L"EDITED";
    edited.Modified = 1;
    const plans::ChannelPlanRecord otherBand = SamplePlan(L"TER01", L"SAT", L"MOD", 1);
    const struct {
        const char* command;
        std::wstring chosen;
        bool replace;
    } cases[] = {{"Load one Plan", ax::FromPath(folder / "TER01.CAN"), false},
                 {"Load one Plan", ax::FromPath(folder / "TER01.CAN"), true},
                 {"Load Plan Set", ax::FromPath(folder / "set.QSX"), false},
                 {"Load Plan Set", ax::FromPath(folder / "set.QSX"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.replace ? ", Yes" : ", No"));
        page.ClearAllPlans();
        page.Add(edited);
        page.Add(otherBand);
        g_bPlanModified = true;
        ui.AnswerNextFileDialog(std::vector<std::wstring>{c.chosen});
        ui.AnswerNextBox(c.replace ? ax::ui::IDYES : ax::ui::IDNO);
        if (c.command == std::string("Load one Plan"))
            commands.OnLoadOnePlan();
        else
            commands.OnLoadPlanSet();
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[628] TER01 (TER)\n\n[629]"});
        ASSERT_EQ(page.PlanList().GetItemCount(), 2);
        EXPECT_EQ(page.Table()[1], otherBand);
        if (c.replace) {
            EXPECT_EQ(page.Table()[0].ChannelNameList, file.ChannelNameList);
            EXPECT_EQ(page.PlanList().GetItemText(0, 0), plans::PlanRowText(page.Table()[0]));
            EXPECT_EQ(page.ShownPlan(), 0) << "the plan read is shown";
            EXPECT_FALSE(g_bPlanModified.load()) << "the edit is gone, as the user chose";
        } else {
            EXPECT_EQ(page.Table()[0], edited);
            EXPECT_TRUE(g_bPlanModified.load());
        }
    }
}

// Two plans the instrument keeps apart (a protected and a modifiable TER01 of the older family) are received
// into one list: the second is asked for, and No keeps the first and leaves the second's file where it came.
TEST_F(CommandsTest, ReceivedPlansOfOneNameAreListedOnce) {
    Instrument(false, false);
    const plans::ChannelPlanRecord protectedPlan = SamplePlan(L"TER01", L"TER", L"PROT", 3),
                                   modifiable = SamplePlan(L"TER01", L"TER", L"MOD", 1);
    ax::ReplaceFile(store / "FI01" / "TER01", CanImage(protectedPlan));
    ax::ReplaceFile(store / "FI02" / "TER01", CanImage(modifiable));
    // Received; the second TER01 is not listed.
    std::thread user = ReceiveAsUser({0, 1}, {ax::ui::IDOK, ax::ui::IDNO});
    commands.OnReceivePlans();
    user.join();
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[313]", L"[628] TER01 (TER)\n\n[629]"})) << Log();
    ASSERT_EQ(page.PlanList().GetItemCount(), 1);
    const plans::ChannelPlanRecord& listed = page.Table()[0];
    const plans::ChannelPlanRecord& kept = listed.Channels() == 3 ? protectedPlan : modifiable;
    const plans::ChannelPlanRecord& left = listed.Channels() == 3 ? modifiable : protectedPlan;
    EXPECT_EQ(listed.ChannelNameList, kept.ChannelNameList);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data / "Files"))
        if (entry.is_regular_file()) files.push_back(ax::ReadWholeFile(entry.path()).value_or(""));
    EXPECT_EQ(files, std::vector<std::string>{CanImage(left)}) << "the plan not listed stays in its file";
}

// The plan set loaded twice and one plan edited: one question names both plans of the set, No keeps the edit,
// Send Plan sends each plan once, and the instrument's file of the edited plan holds the edit.
TEST_F(CommandsTest, ThePlanSetLoadedAgainKeepsTheEditTheInstrumentGets) {
    Instrument(true, false);
    const std::filesystem::path folder = tmp.path() / "set";
    std::filesystem::create_directories(folder);
    page.Add(SamplePlan(L"TER01", L"TER", L"MOD", 2));
    page.Add(SamplePlan(L"SAT01", L"SAT", L"MOD", 2));
    const auto xmlOf = [&](const plans::ChannelPlanRecord& plan, const std::filesystem::path& path) {
        plans::SchemaReader schema(g_strProgramFolder.Get() + L"/schema/base_channels_" + plan.Band +
                                   L".xsd");
        plans::XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
        EXPECT_TRUE(plans::WriteXmlPlan(plan, ax::FromPath(path), context));
        return ax::ReadWholeFile(path).value_or("-");
    };
    for (int i = 0; i < 2; ++i)
        xmlOf(page.Table()[i], folder / (page.Table()[i].PlanName + L".XML"));
    ASSERT_TRUE(commands.WriteMorvenPlanSetScript(ax::FromPath(folder / "set.QSX")));
    page.ClearAllPlans();

    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")});
    commands.OnLoadPlanSet();
    page.Table()[0].GuardList[0] = L"1/16 GUARD";
    page.Table()[0].CarriersList[0] = L"2K CARRIERS";
    page.Table()[0].Modified = 1;
    const plans::ChannelPlanRecord edited = page.Table()[0];
    ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "set.QSX")});
    ui.AnswerNextBox(ax::ui::IDNO); // one question for both plans: the edit stays
    commands.OnLoadPlanSet();
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[628] TER01 (TER)\n[628] SAT01 (SAT)\n\n[629]"}));
    ASSERT_EQ(page.PlanList().GetItemCount(), 2);

    commands.SendAllPlans();
    EXPECT_EQ(Boxes(), Texts({299}));
    const std::string sent = sim->GetTranscript().FromPc();
    size_t commandsSent = 0;
    for (size_t at = 0; (at = sent.find("*FILE NAME=", at)) != std::string::npos; ++at)
        ++commandsSent;
    EXPECT_EQ(commandsSent, 2u);
    EXPECT_EQ(ax::ReadWholeFile(store / "plans" / "TER" / "TER01.XML").value_or("-"),
              xmlOf(edited, tmp.path() / "edited.XML"));
}

// Names that differ only by a blank, a point or letter case name one file on the unit, whose file names are
// case-blind: whichever way such a plan comes in (received beside another, loaded as a file of either format,
// loaded with a set), the user is asked, and No keeps the plan listed. Send Plan then gives the instrument
// one file per plan, no two of one name but for case, each holding its own plan.
TEST_F(CommandsTest, PlansOfOneNameOnTheUnitAreAskedAboutWhicheverWayTheyComeIn) {
    Instrument(true, true);
    const std::filesystem::path folder = tmp.path() / "in", unit = store / "plans" / "TER";
    std::filesystem::create_directories(folder);
    const auto xml = [&](const plans::ChannelPlanRecord& plan, const std::wstring& name,
                         const std::filesystem::path& path) {
        plans::SchemaReader schema(g_strProgramFolder.Get() + L"/schema/base_channels_" + plan.Band +
                                   L".xsd");
        plans::XmlPlanWriteContext context{schema, name, L"CHANNEL-SET"};
        EXPECT_TRUE(plans::WriteXmlPlan(plan, ax::FromPath(path), context));
    };
    plans::ChannelPlanRecord listed = SamplePlan(L"TER05", L"TER", L"MOD", 3),
                             other = SamplePlan(L"X", L"TER", L"MOD", 1);
    xml(listed, L"TER05", unit / "TER05.XML");
    xml(other, L"ter05", unit / "B.XML");
    ASSERT_TRUE(plans::WriteCanPlan(other, false, folder / "TER.05.CAN"));
    xml(other, L"ter05", folder / "ter05.XML");
    xml(other, L"Ter 05", folder / "T.XML");
    ax::ReplaceFile(folder / "set.QSX", "SENDBOOTRES plans/TER/ T.XML\n");

    std::thread user = ReceiveAsUser({0, 1}, {ax::ui::IDOK, ax::ui::IDNO});
    commands.OnReceivePlans();
    user.join();
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[313]", L"[628] TER05 (TER)\n\n[629]"})) << "receive";
    const struct {
        const char* way;
        std::filesystem::path chosen;
        std::wstring asked;
    } cases[] = {{"Load one Plan", folder / "TER.05.CAN", L"TER.05"},
                 {"Load one Plan", folder / "ter05.XML", L"ter05"},
                 {"Load Plan Set", folder / "set.QSX", L"Ter05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + c.chosen.filename().string());
        ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(c.chosen)});
        ui.AnswerNextBox(ax::ui::IDNO);
        if (c.way == std::string("Load one Plan"))
            commands.OnLoadOnePlan();
        else
            commands.OnLoadPlanSet();
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[628] " + c.asked + L" (TER)\n\n[629]"});
    }
    ASSERT_EQ(page.PlanList().GetItemCount(), 1);

    page.Add(SamplePlan(L"TER06", L"TER", L"MOD", 2));
    std::filesystem::remove_all(unit);
    std::filesystem::create_directories(unit);
    commands.SendAllPlans();
    EXPECT_EQ(Boxes(), Texts({299}));
    std::map<std::string, std::vector<std::string>> files; // by the name a case-blind unit knows
    for (const auto& entry : std::filesystem::directory_iterator(unit)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        files[name].push_back(entry.path().filename().string());
    }
    for (const auto& [name, spellings] : files)
        EXPECT_EQ(spellings.size(), 1u) << name << " is one file on the unit";
    ASSERT_EQ(files.size(), size_t(page.PlanList().GetItemCount()));
    for (int i = 0; i < page.PlanList().GetItemCount(); ++i) {
        plans::ChannelPlanRecord back;
        const std::wstring name = page.Table()[i].PlanName;
        ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(unit / (name + L".XML")), back, L"CHANNEL-SET"));
        EXPECT_EQ(back.ChannelNameList, page.Table()[i].ChannelNameList) << ax::WideToUtf8(name);
    }
}

namespace {

// A plan of the band with the plan's own values all set and, for each signal type of the band, a channel
// holding a value in every list, the values of each list taken in turn so that each choice appears.
plans::ChannelPlanRecord EveryValuePlan(const std::wstring& name, const std::wstring& band) {
    const bool sat = band == L"SAT";
    const std::vector<std::wstring> types =
        sat ? std::vector<std::wstring>{L"ANALOG", L"DSS", L"DVB-S", L"DVB-S2", L"OTHER"}
            : std::vector<std::wstring>{L"ANALOG",  L"DVB-T2",    L"DVB-C", L"DVB-C2",
                                        L"ISDB-T",  L"DTMB",      L"FM",    L"ATSC(8-VSB)",
                                        L"DVB-T/H", L"ITU J.83B", L"OTHER", L"DAB"};
    const std::vector<std::vector<std::wstring>> choices = {
        {L"NTSC M", L"PAL BG", L"PAL DK", L"PAL I", L"PAL M", L"PAL N", L"SECAM BG", L"SECAM DK", L"SECAM L",
         sat ? L"SAT.ANALOG" : L"PAL BG"},
        {L"12345 FR OFFSET", L"-500 FR OFFSET"},
        sat ? std::vector<std::wstring>{L"36.00 MHz BW", L"8.00 MHz BW"}
            : std::vector<std::wstring>{L"8.00 MHz BW", L"7.00 MHz BW", L"6.00 MHz BW", L"500.00 kHz BW",
                                        L"500 kHz BW"},
        {L"EXTERNAL LNB", L"5V LNB", L"13V LNB", L"15V LNB", L"18V LNB", L"24V LNB", L"13V+22kHz LNB",
         L"18V+22kHz LNB"},
        {L"27500 SYMB.RATE", L"6900 SYMB.RATE"},
        {L"SP.INV.OFF", L"SP.INV.ON"},
        {L"1/2 CODE RATE", L"1/3 CODE RATE", L"1/4 CODE RATE", L"2/3 CODE RATE", L"2/5 CODE RATE",
         L"3/4 CODE RATE", L"3/5 CODE RATE", L"4/5 CODE RATE", L"5/6 CODE RATE", L"6/7 CODE RATE",
         L"7/8 CODE RATE", L"8/9 CODE RATE", L"9/10 CODE RATE"},
        {L"16 QAM CONSTEL", L"32 QAM CONSTEL", L"64 QAM CONSTEL", L"128 QAM CONSTEL", L"256 QAM CONSTEL",
         L"QPSK CONSTEL", L"8PSK CONSTEL", L"1024 QAM CONSTEL", L"16APSK CONSTEL", L"32APSK CONSTEL",
         L"4096 QAM CONSTEL", L"BPSK CONSTEL", L"DQPSK CONSTEL", L"8VSB CONSTEL"},
        {L"2K CARRIERS", L"4K CARRIERS", L"8K CARRIERS"},
        {L"1/4 GUARD", L"1/8 GUARD", L"1/16 GUARD", L"1/32 GUARD"},
        {L"0:1,2&", L"3:4&"},
        {L"1,2"},
        {L"2"},
        {L"A,B"},
        {L"HIGH"},
        {L"V"},
        {L"1:2&"}};
    using R = plans::ChannelPlanRecord;
    const std::vector<plans::TextList R::*> lists = {
        &R::AnalogStdList,    &R::FreqOffsetList, &R::BandwidthList,     &R::LnbList,      &R::SymbolRateList,
        &R::SpInvList,        &R::CodeRateList,   &R::ConstellationList, &R::CarriersList, &R::GuardList,
        &R::PlpList,          &R::IsiList,        &R::DiseqcList,        &R::LayerList,    &R::SatBandList,
        &R::PolarizationList, &R::DsliceList};
    plans::ChannelPlanRecord plan = SamplePlan(name, band, L"MOD", 0);
    plan.DefaultAnalogStd = sat ? L"SAT.ANALOG" : L"PAL BG";
    plan.DefaultBandwidth = sat ? L"36.00 MHz BW" : L"7.00 MHz BW";
    plan.DefaultLnb = L"13V+22kHz LNB";
    plan.DefaultDiseqc = L"2";
    plan.LocOscBand = L"BAND_KUKA";
    plan.LocOscLow = L"9750";
    plan.LocOscHigh = L"10600";
    int k = 0;
    for (const std::wstring& type : types)
        for (int round = 0; round < 2; ++round, ++k) {
            plan.ChannelNameList.push_back(k == 0 ? std::wstring(L"CHANNEL-ONE") : L"C" + std::to_wstring(k));
            const std::wstring frequency = plans::Format(L"%f", sat ? 10700.0 + 20 * k : 474.166666 + 8 * k);
            plan.FrequencyList.push_back(frequency);
            plan.CentreFrequencyList.push_back(frequency);
            plan.AppendEmptyChannelEntries();
            plan.SignalTypeList.back() = type;
            for (std::size_t l = 0; l < lists.size(); ++l)
                (plan.*lists[l]).back() = choices[l][std::size_t(k) % choices[l].size()];
        }
    return plan;
}

// The one question a save or send asks about the plans, each with the name it goes under and the plan as what
// was written reads back: empty when everything reads back equal.
std::wstring QuestionFor(
    const std::vector<std::tuple<plans::ChannelPlanRecord, std::wstring, plans::ChannelPlanRecord>>& went) {
    std::wstring lines;
    for (const auto& [plan, name, back] : went) {
        const auto unkept = plans::UnkeptValues(plan, back, name);
        if (unkept.empty()) continue;
        if (went.size() > 1) lines += (lines.empty() ? L"" : L"\n") + (L"[296] " + name + L":\n");
        lines += plans::UnkeptValuesText(plan, back, unkept);
    }
    return lines.empty() ? lines : L"[641]\n\n" + lines + L"\n[602]";
}

bool SchemaValid(const std::filesystem::path& file, const std::wstring& band) {
    const std::string xsd =
        ax::WideToUtf8(g_strProgramFolder.Get()) + "/schema/base_channels_" + ax::WideToUtf8(band) + ".xsd";
    return std::system(
               ("xmllint --noout --schema '" + xsd + "' '" + file.string() + "' 2>/dev/null").c_str()) == 0;
}

} // namespace

// Every value of every signal type and every value of the plan's own, through Save one Plan in both formats
// and through Send Plan to the instrument double: the one question before the save or the send names exactly
// what the file written, or the unit's file, does not read back as the plan has it (the XML files valid for
// the shipped schemas); the losses each format is known for are among them.
TEST_F(CommandsTest, WhatASaveOrASendWillNotKeepIsNamedFirst) {
    Instrument(true, true);
    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"BINARY"; }); // .CAN first to save
    const plans::ChannelPlanRecord ter = EveryValuePlan(L"TERALL", L"TER"),
                                   sat = EveryValuePlan(L"SATALL", L"SAT");
    const struct {
        int filter; // 2 XML, 1 CAN
        const char* extension;
        std::vector<std::wstring> named; // and, of a terrestrial plan, its frequency and default bandwidth
    } saves[] = {{2, ".XML", {L"2\n", L"12345 FR OFFSET"}},
                 {1, ".CAN", {L"CHANNEL-ONE -> NNEL-ONE", L"Low : 9750 MHz", L"High :10600 MHz", L"2\n"}}};
    for (const auto& plan : {ter, sat})
        for (const auto& save : saves) {
            const std::filesystem::path path = tmp.path() / (ax::WideToUtf8(plan.PlanName) + save.extension);
            SCOPED_TRACE(path.filename().string());
            page.ClearAllPlans();
            page.Add(plan);
            ui.AnswerNextBox(ax::ui::IDYES);
            ui.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(path)}, save.filter);
            commands.OnSaveOnePlan();
            plans::ChannelPlanRecord back;
            if (save.filter == 2) {
                ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(path), back, L"CHANNEL-SET"));
                EXPECT_TRUE(SchemaValid(path, plan.Band));
            } else {
                ASSERT_TRUE(plans::ReadCanPlan(path, back));
            }
            const std::wstring question = QuestionFor({{plan, L"", back}});
            EXPECT_EQ(Boxes(), (std::vector<std::wstring>{question, L"[33]"}));
            std::vector<std::wstring> named = save.named;
            if (plan.Band == L"TER" && save.filter == 2)
                named.insert(named.end(), {L"474.166666 -> 474.17", L"7.00 MHz BW\n"});
            for (const std::wstring& part : named)
                EXPECT_NE(question.find(part), std::wstring::npos)
                    << ax::WideToUtf8(part) << ax::WideToUtf8(question);
        }

    settings.UpdateEquipment([](EquipmentRecord& r) { r.E_FileFormat = L"XML"; });
    page.ClearAllPlans();
    page.Add(ter);
    page.Add(sat);
    ui.AnswerNextBox(ax::ui::IDYES);
    commands.SendAllPlans();
    std::vector<std::tuple<plans::ChannelPlanRecord, std::wstring, plans::ChannelPlanRecord>> went;
    for (const auto& plan : {ter, sat}) {
        const std::filesystem::path file =
            store / "plans" / ax::WideToUtf8(plan.Band) / (ax::WideToUtf8(plan.PlanName) + ".XML");
        plans::ChannelPlanRecord back;
        ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(file), back, L"CHANNEL-SET")) << file;
        EXPECT_TRUE(SchemaValid(file, plan.Band)) << file;
        went.emplace_back(plan, plan.PlanName, back);
    }
    const std::vector<std::wstring> boxes = Boxes();
    EXPECT_EQ(boxes, (std::vector<std::wstring>{QuestionFor(went), L"[299]"}));
    for (const std::wstring part : {L"36.00 MHz BW: ", L"PAL BG: ", L"[296] TERALL:\n", L"[296] SATALL:\n"})
        EXPECT_NE(boxes.at(0).find(part), std::wstring::npos) << ax::WideToUtf8(part);

    // No: nothing goes.
    std::filesystem::remove_all(store / "plans" / "TER");
    std::filesystem::create_directories(store / "plans" / "TER");
    sim->GetTranscript().Clear();
    ui.AnswerNextBox(ax::ui::IDNO);
    page.Select(0);
    commands.OnSendOnePlan();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{QuestionFor({went.front()})});
    EXPECT_EQ(sim->GetTranscript().FromPc().find("*FILE NAME="), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(store / "plans" / "TER"));
}
