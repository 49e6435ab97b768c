// Module discovery against the instrument simulator's module tables on a pseudo-terminal: the classic form
// fills its tables (and a script then decides on them), the Morven form only lists the modules.
#include <optional>
#include <set>

#include "InstrumentFixture.h"
#include "script/ScriptText.h"

namespace {

struct DiscoveryCase {
    const char* name;
    std::optional<std::vector<sim::Module>> modules; // none: the profile's own table
    // Laid over the profile's own answers command by command; the others stay as the profile has
    // them.
    std::map<std::string, std::string> answers;
    std::vector<std::string> faults;
    int result;
    size_t reported;            // records of the reported table
    // Types are decimal here but hexadecimal in the module table and the scripts: 22 and 52 are
    // the modules written 16 and 34.
    std::set<int32_t> detected; // types the known table marks as held
};

// Past the catalogue's end the types start over, while name and version carry the running index
// and so stay distinct.
std::vector<sim::Module> ManyModules(size_t count) {
    std::vector<sim::Module> modules;
    for (size_t i = 0; i < count; ++i) {
        char type[4];
        std::snprintf(type, sizeof type, "%02X",
                      qsx::kModuleTypeCatalogue[i % qsx::kModuleTypeCatalogue.size()]);
        modules.push_back({type, "MOD-" + std::to_string(i), "v3." + std::to_string(i)});
    }
    return modules;
}

// The set drops order and repeats, so the case with repeated types compares equal however the
// table is sorted.
std::set<int32_t> AllCatalogueTypes() {
    return {qsx::kModuleTypeCatalogue.begin(), qsx::kModuleTypeCatalogue.end()};
}

// Both fault cases end with 0 and still expect the five reported records of the undisturbed run,
// but fewer types marked as held. The malformed codes "4A1" and "ZZ" are both reported and leave
// type 0 as the single one marked.
const DiscoveryCase kCases[] = {
    {"ProfileTable", std::nullopt, {}, {}, 9, 5, {1, 2, 3, 22, 52, 65, 66}},
    {"EmptyTable", std::vector<sim::Module>{}, {}, {}, 0, 1, {}},
    {"MoreModulesThanTheTableHolds", ManyModules(34), {}, {}, 9, 34, AllCatalogueTypes()},
    {"MalformedAnswers",
     std::vector<sim::Module>{{"4A1", "X-Y", "V3.10"}, {"ZZ", "ODD", "v3.50"}},
     {{"*?NTD", "1"}},
     {},
     9,
     2,
     {0}},
    {"SilenceMidway", std::nullopt, {}, {"silence@cmd=*?IDA01"}, 0, 5, {1, 3}},
    {"RefusedQuery", std::nullopt, {}, {"nak@cmd=*?VEA02"}, 0, 5, {1, 2, 3}},
};

} // namespace

// Every XON of these runs comes, after each of dozens of answers: the program's own XON time-out, so that the
// double, held up on a loaded machine past a short one, is not taken for a unit that stopped answering.
class ModuleTest : public InstrumentScriptTest {
protected:
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        // Has to follow the base SetUp, which calls ShortWaits; set earlier, the long time-out
        // could be overwritten.
        g_nXonTimeout = kOwnXonWaitMs;
    }
};

class ModuleDiscoveryTest : public ModuleTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(ModuleDiscoveryTest, FillsTheTablesFromTheInstrument) {
    const DiscoveryCase& c = GetParam();
    // Must be set before Start, which applies it to the freshly loaded profile before the
    // simulator is created.
    changeProfile = [&](sim::Profile& p) {
        if (c.modules) p.modules = *c.modules;
        for (const auto& [command, value] : c.answers)
            p.answers[command] = value;
    };
    Start(c.faults, "modular.profile");
    CQsxScript engine;
    ASSERT_EQ(Run("GETDATADIS\n", &engine), c.result) << LogText();
    EXPECT_EQ(engine.Modules().Reported().size(), c.reported);
    std::set<int32_t> detected;
    for (const auto& record : engine.Modules().Known())
        if (record.flgDETECTED) detected.insert(qsx::LeadingInt(record.strID));
    // Comparing whole sets catches a type marked by mistake as well as one missed.
    EXPECT_EQ(detected, c.detected);
    const std::string sent = sim->GetTranscript().FromPc();
    size_t typeQueries = 0;
    for (size_t at = sent.find("*?NTD"); at != std::string::npos; at = sent.find("*?NTD", at + 1))
        ++typeQueries;
    // The search counts every command beginning with *?NTD: one opens the discovery and 33 more
    // follow if it completes. A run that ends with 0 must stop after the first.
    EXPECT_EQ(typeQueries, c.result == 9 ? 1u + 33 : 1u) << "the per-type queries follow a whole discovery";
}

INSTANTIATE_TEST_SUITE_P(Instrument, ModuleDiscoveryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ModuleScriptTest = ModuleTest;

// Each branch sends a mark of its own, so the marks in the transcript tell which conditions held.
// The unit is told to acknowledge *MARK, as the profile need not know it.
TEST_F(ModuleScriptTest, AScriptUpdatesOnlyTheModulesThatNeedIt) {
    changeProfile = [](sim::Profile& p) { p.acks.push_back("*MARK"); };
    Start({}, "modular.profile");
    CQsxScript engine;
    ASSERT_EQ(Run("GETDATADIS\n"
                  "IFVERDIS > 3.2.0\nSEND *MARKVERDIS\nENDIF\n"
                  "IFUPDATEDIS 01 LPC 3.20\nSEND *MARK01\nENDIF\n"
                  "IFUPDATEDIS 34 FPGA 1.05\nSEND *MARKNOT34\nELSE\nSEND *MARKKEEP34\nENDIF\n"
                  "IFUPDATEDIS 16 LPC 2.20\nSEND *MARKBOOT16\nENDIF\n"
                  "IFUPDATEDIS 43 LPC 9.0\nSEND *MARKNOT43\nENDIF\n",
                  &engine),
              9)
        << LogText();
    std::vector<std::string> marks;
    const std::string sent = sim->GetTranscript().FromPc();
    // Takes the text between "*MARK" and the CR: for "*MARKKEEP34\r" at 0 the CR is at 11, and 11
    // - 0 - 5 = 6 characters give "KEEP34".
    for (size_t at = sent.find("*MARK"); at != std::string::npos; at = sent.find("*MARK", at + 1))
        marks.push_back(sent.substr(at + 5, sent.find('\r', at) - at - 5));
    // KEEP34 comes from the ELSE branch, and type 43 leaves no mark; the order is the script's.
    EXPECT_EQ(marks, (std::vector<std::string>{"VERDIS", "01", "KEEP34", "BOOT16"}));
    EXPECT_TRUE(Logged("NTD: Type=16, Detected Module=01, BOOT Mode = TRUE")) << LogText();
}

TEST_F(ModuleScriptTest, InfoListsTheModulesInBothForms) {
    const std::vector<sim::Module> modules = {
        {"01", "MAIN-CONTROLLER", "v3.10-1.05"}, {"02", "AUX-CTRL", "v3.20"}, {"16", "FRONT-END", "v2.10"}};
    changeProfile = [&](sim::Profile& p) { p.modules = modules; };
    Start({}, "morven.profile");
    CQsxScript_Morven morven;
    ASSERT_EQ(Run("GETDATADIS\nGETINFODIS\n", &morven), 9) << LogText();
    // This list counts from 0: the third module of the table is logged as MODULE 2, while the
    // total is 3.
    EXPECT_TRUE(Logged("MODULE 2 : is FRONT-END"));
    EXPECT_TRUE(Logged("MODULE 2 : is v2.10"));
    EXPECT_TRUE(Logged("Total module found is : 3"));
    // Copied now, because the second Start replaces the simulator and its transcript.
    const std::string morvenSent = sim->GetTranscript().FromPc();
    EXPECT_EQ(morvenSent.find("*?NMD"), std::string::npos) << "the Morven form holds no tables";
    EXPECT_NE(morvenSent.find("*?NAA03\r"), std::string::npos);

    // The classic form asks the count on equipment of family 50.
    changeProfile = nullptr;
    // With changeProfile still set, this Start would put the three modules above into the modular
    // profile too.
    Start({}, "modular.profile");
    // Comes after Start, which writes family 12 into the record and would undo an earlier change.
    SetEquipment([](EquipmentRecord& r) { r.E_FamilyID = L"50"; });
    CQsxScript serial;
    ASSERT_EQ(Run("GETINFODIS\n", &serial), 9) << LogText();
    EXPECT_TRUE(Logged("Total Modules :4"));
    EXPECT_NE(LogText().find("MODULE INFORMATION -> 4\nNAME = FRONT-END\nVERSION = v2.10-1.00\n\n"),
              std::string::npos)
        << LogText();
}
