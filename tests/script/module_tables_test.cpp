// Module discovery through a scripted link: how reported modules fill and fold into the module tables, the
// counts the equipment gives, failing replies, and the two forms of GETINFODIS.
#include "ScriptFixture.h"

namespace {

using qsx::ModuleRecord;
using qsx::ModuleTables;

// Looks up a catalogue record by its decimal type number. For a type that is not found it notes a
// failure and falls back to the first record, so the caller still gets a valid reference and the
// test goes on. The reference points into the engine's own table and must not outlive the engine.
const ModuleRecord& KnownOfType(const qsx::QsxInterpreter& engine, int32_t type) {
    const int32_t place = engine.Modules().FindModuleIndex(type);
    EXPECT_NE(place, -1) << type;
    return engine.Modules().Known()[static_cast<size_t>(place < 0 ? 0 : place)];
}

// Counts the logged calls that begin with the prefix: rfind with position 0 can match only at the
// start of the text. A short prefix therefore takes in longer queries too, so "value *?NTD" counts
// both *?NTD and *?NTD95.
size_t CountOf(const std::vector<std::wstring>& calls, const std::wstring& prefix) {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
}

} // namespace

class ModuleTablesTest : public ScriptTest {
protected:
    // Scripts the three answers that discovery asks for one module. The index must be spelled as
    // the engine spells it in the query, two hex digits. Call it after assigning link.replies,
    // because that assignment replaces the whole map.
    void Module(const std::wstring& index, const std::wstring& name, const std::wstring& type,
                const std::wstring& version) {
        link.replies[L"*?NAA" + index] = name;
        link.replies[L"*?IDA" + index] = type;
        link.replies[L"*?VEA" + index] = version;
    }
    // Starts the log afresh, so that a check for the absence of a text sees only the statement run
    // after it. Removing a log that does not exist is no error.
    void ClearLog() const { std::filesystem::remove(tmp.path() / "Log" / "Day.log"); }
};

// Runs one discovery over six modules, each chosen for a different folding rule, then reads the
// tables. Types are reported in hex and kept in decimal: "42" becomes 66, "34" becomes 52, "16"
// becomes 22. The *?NTD reply "0501" splits into 05, the last index to ask, and 01, the boot count
// that is logged.
TEST_F(ModuleTablesTest, DiscoveryFoldsModulesIntoTheirTypeAndGroupRecords) {
    link.replies = {{L"*?NMD", L"05"}, {L"*?NTD", L"0501"}, {L"*?NTD95", L"0101"}};
    Module(L"00", L"MAIN-ABCDEFG", L"01", L"v3.10-1.05");
    Module(L"01", L"AUX-CTRL-X", L"02", L" v3.20-1.01 ");
    Module(L"02", L"TUNER-B", L"42", L"b3.50-2.07");
    Module(L"03", L"DEMOD-SAT", L"34", L"v3.10-1.05-3.1-2.0");
    Module(L"04", L"X-Y", L"4A1", L"V3.10");
    Module(L"05", L"FRONT-END", L"16", L"v2.10-1.00");
    CQsxScript& engine = serialEngine;
    engine.UseLinks({&link, &link});
    ASSERT_EQ(Run("GETDATADIS now\n", &engine), 9) << LogText();

    // NMD, NTD, three queries per index, then one per catalogue type.
    ASSERT_EQ(link.calls.size(), 2u + 6 * 3 + 33);
    // With two count queries in front and three queries for each module, index 05 ends at call 2 +
    // 6 * 3 - 1 = 19, and the per-type queries start at call 20.
    EXPECT_EQ(link.calls[2], L"value *?NAA00");
    EXPECT_EQ(link.calls[19], L"value *?VEA05");
    EXPECT_EQ(link.calls[20], L"value *?NTD00");
    EXPECT_EQ(link.calls.back(), L"value *?NTD95");
    EXPECT_TRUE(Logged("Command executed : GETDATADIS now"));
    EXPECT_TRUE(Logged("ExeGetDataDIS() -> iConType=5,iConBoot=1"));
    EXPECT_TRUE(Logged("ExeGetDataDIS() -> Result for the *?IDA04 command :4A1"));

    // The name is cut to four characters after its dash and the version loses its "v". The two
    // parts of "v3.10-1.05" fill LPC and DEC, and the part that was not reported keeps 0.0.0.0.
    const ModuleRecord& type1 = KnownOfType(engine, 1);
    EXPECT_TRUE(type1.flgDETECTED);
    EXPECT_FALSE(type1.flgBOOT);
    EXPECT_EQ(type1.strNAME, L"MAIN-ABCD");
    EXPECT_EQ(type1.strLPC, L"3.10");
    EXPECT_EQ(type1.strDEC, L"1.05");
    EXPECT_EQ(type1.strFPGA, L"0.0.0.0");
    // The group record of types 1 and 2: the higher version of each part, the later module's name.
    const ModuleRecord& group3 = KnownOfType(engine, 3);
    // Each part is compared on its own: LPC takes 3.20 from the second module over 3.10, while DEC
    // keeps 1.05 from the first over 1.01. The group record can thus hold a pair of versions that
    // neither module reported.
    EXPECT_EQ(group3.strLPC, L"3.20");
    EXPECT_EQ(group3.strDEC, L"1.05");
    EXPECT_EQ(group3.strNAME, L"AUX-CTRL");
    // Type 52 takes FPGA from part 2 and DEC from part 4.
    const ModuleRecord& type52 = KnownOfType(engine, 52);
    // The third part of the reply, 3.1, shows up in none of the four fields. A mistake in the
    // mapping from part to field would swap values here, which is why the four parts all differ.
    EXPECT_EQ(std::vector<std::wstring>({type52.strLPC, type52.strDEC, type52.strFPGA, type52.strOTHER}),
              std::vector<std::wstring>({L"3.10", L"2.0", L"1.05", L"0.0.0.0"}));
    // Type 66 becomes 65 by its version's first letter, folded under 65 and the group 66; its LPC reads as no
    // number, so it counts as boot mode.
    const auto& reported = engine.Modules().Reported();
    // Must stop the test on failure, because the checks below index into this table. Reported
    // records stand in the order of the module indexes, so reported[2] is the module asked with
    // index 02.
    ASSERT_EQ(reported.size(), 6u);
    EXPECT_EQ(reported[2].strID, L"65");
    EXPECT_EQ(reported[2].strSUBTYPE, L"0x01");
    EXPECT_TRUE(KnownOfType(engine, 65).flgDETECTED);
    EXPECT_TRUE(KnownOfType(engine, 66).flgBOOT);
    EXPECT_FALSE(KnownOfType(engine, 67).flgDETECTED);
    // A type outside the catalogue stays in the reported table; an upper-case V is no number: boot mode.
    EXPECT_EQ(reported[4].strID, L"74");
    EXPECT_TRUE(reported[4].flgBOOT);
    EXPECT_EQ(engine.Modules().FindModuleIndex(74), -1);
    // A boot-mode module keeps 0.0.0.0 for its other parts; type 22 is its own group and is folded twice.
    const ModuleRecord& type22 = KnownOfType(engine, 22);
    // The version text has the same form as that of type 1, which is not in boot mode, so the flag
    // does not come from an unreadable LPC here. The LPC itself is still stored.
    EXPECT_TRUE(type22.flgBOOT);
    EXPECT_EQ(type22.strLPC, L"2.10");
    EXPECT_EQ(type22.strFPGA, L"0.0.0.0");
    const auto log = Log();
    // Compares whole log entries, so the spaces and line ends are part of what is expected.
    EXPECT_EQ(std::count(log.begin(), log.end(), " Previous Index: 9 \n Current Index: 5\n"), 2);
    // The per-type answer alone marks a record: detected and in boot mode, with no versions.
    const ModuleRecord& type149 = KnownOfType(engine, 149);
    EXPECT_TRUE(type149.flgDETECTED);
    EXPECT_TRUE(type149.flgBOOT);
    EXPECT_EQ(type149.strLPC, L"0.0.0.0");
    EXPECT_TRUE(Logged("NTD: Type=95, Detected Module=01, BOOT Mode = TRUE"));
    EXPECT_FALSE(KnownOfType(engine, 128).flgDETECTED);
}

// The first hex pair of the *?NTD reply is the last index, not the number of modules, so "0301"
// asks indexes 00 to 03, four in all. A reply without hex digits counts as 0 and still asks index
// 00, while "-1" reads as -1 and leaves the index loop without a pass.
TEST_F(ModuleTablesTest, TheEquipmentsCountDecidesWhichIndexesAreAsked) {
    struct Case {
        const wchar_t* count;
        size_t modules;
        const char* logLine;
    };
    const Case cases[] = {
        {L"0301", 4, "ExeGetDataDIS() -> iConType=3,iConBoot=1"},
        {L"00", 1, "ExeGetDataDIS() -> iConType=0,iConBoot=0"},
        {L"ZZ", 1, "ExeGetDataDIS() -> iConType=0,iConBoot=0"},
        {L"-1", 0, "ExeGetDataDIS() -> iConType=-1,iConBoot=-1"},
        // More modules than the catalogue has types: every one is kept and folded.
        {L"FF02", 256, "ExeGetDataDIS() -> iConType=255,iConBoot=2"},
    };
    for (const auto& c : cases) {
        link.calls.clear();
        // Every query without an entry of its own is answered "01", which makes each module type 1
        // with version 01. Only the module at index ff reports 4.00, the highest, so the type 1
        // record shows whether folding got that far.
        link.defaultReply = L"01";
        link.replies = {{L"*?NTD", c.count}, {L"*?VEAff", L"v4.00"}};
        // A new engine for each case begins with empty tables, so the size of the reported table
        // is that of this discovery alone.
        CQsxScript engine;
        engine.UseLinks({&link, &link});
        ASSERT_EQ(Run("GETDATADIS\n", &engine), 9) << LogText();
        EXPECT_EQ(CountOf(link.calls, L"value *?NAA"), c.modules) << c.count;
        EXPECT_EQ(engine.Modules().Reported().size(), c.modules) << c.count;
        EXPECT_TRUE(Logged(c.logLine)) << c.count;
        // The 33 per-type queries follow whatever the module count is, even when no module was
        // asked; the one extra is the total query.
        EXPECT_EQ(CountOf(link.calls, L"value *?NTD"), 1u + 33) << c.count;
    }
    // The link still holds the replies of the last case, "FF02", so this run asks 256 modules
    // again.
    CQsxScript engine;
    engine.UseLinks({&link, &link});
    link.calls.clear();
    ASSERT_EQ(Run("GETDATADIS\n", &engine), 9);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), L"value *?IDAff"), link.calls.end())
        << "indexes in lower case";
    EXPECT_EQ(KnownOfType(engine, 1).strLPC, L"4.00") << "the last of 256 modules was folded too";
}

// Discovery stops at the first reply that is a protocol word, ERR or blank, and that reply decides
// the result of the whole run: the SEND after it is not reached. The count "0200" would ask three
// modules, so a failure at index 01 lies in the middle of the work.
TEST_F(ModuleTablesTest, AFailingReplyEndsDiscoveryAndKeepsWhatWasFilled) {
    struct Case {
        const wchar_t* query;
        const wchar_t* reply;
        int result;
    };
    const Case cases[] = {
        {L"*?NMD", L"NAK", 5},   {L"*?NTD", L"PROTXFF", 6}, {L"*?NAA01", L"PROTXON", 7},
        {L"*?IDA01", L"ERR", 0}, {L"*?VEA01", L"", 0},      {L"*?VEA01", L"  ", 0},
    };
    for (const auto& c : cases) {
        link.calls.clear();
        link.defaultReply = L"01";
        link.replies = {{L"*?NTD", L"0200"}, {L"*?VEA00", L"v3.10"}};
        // Set after the common replies, so that it can also replace the *?NTD count itself, as the
        // PROTXFF case does.
        link.replies[c.query] = c.reply;
        CQsxScript engine;
        engine.UseLinks({&link, &link});
        EXPECT_EQ(Run("GETDATADIS\nSEND *NOT\n", &engine), c.result) << c.query;
        // The variables are shared by all engines, so this reads the result that the run just
        // above left behind.
        EXPECT_EQ(CQsxScript::Variables().lastResult, c.result);
        EXPECT_EQ(link.calls.back(), L"value " + std::wstring(c.query)) << "nothing asked after the failure";
        // "*?NMD" and "*?NTD" have five characters, a query with an index has seven. The longer
        // ones fail at index 01, when module 00 has already given its version and been folded into
        // type 1.
        const bool pastFirst = std::wstring(c.query).size() > 5;
        EXPECT_EQ(KnownOfType(engine, 1).flgDETECTED, pastFirst) << c.query;
        if (pastFirst) {
            EXPECT_EQ(KnownOfType(engine, 1).strLPC, L"3.10");
        }
    }
}

// Sends one marker per condition, so the list of sent commands tells which branches ran. A
// condition holds when the discovered version of the named part is lower than the one in the
// script. Before discovery no module is detected, so even 9.0 sends nothing.
TEST_F(ModuleTablesTest, UpdateConditionsReadTheDiscoveredModules) {
    link.replies = {{L"*?NMD", L"01"}, {L"*?NTD", L"0100"}, {L"*?NTD95", L"0100"}};
    Module(L"00", L"MAIN-ABCDEFG", L"01", L"v3.10-1.05");
    Module(L"01", L"FPGA-BOARD", L"11", L"v3.40-2.00");
    // The file holds nothing but the end record of the Intel HEX format, so SENDHEX has no
    // firmware data to send.
    WriteFile("fw.hex", ":00000001FF\n");
    qsx::QsxInterpreter& engine = FakeForm(qsx::QsxForm::Telnet);
    ASSERT_EQ(Run("IFUPDATEDIS 01 LPC 9.0\nSEND *BEFORE\nENDIF\n"
                  "GETDATADIS\n"
                  "IFUPDATEDIS 01 lpc 3.20\nSEND *A\nSENDHEX fw.hex\nENDIF\n"
                  "IFUPDATEDIS 0x01 DEC 1.05\nSEND *B\nELSE\nSEND *NOTB\nENDIF\n"
                  "IFUPDATEDIS 01 ROM 9.0\nSEND *C\nENDIF\n"
                  "IFUPDATEDIS 11\tFPGA 2.10\nSEND *D\nENDIF\n"
                  "IFUPDATEDIS 11 FPGA 2.10\nSEND *E\nENDIF\n"
                  "IFUPDATEDIS 95 OTHER 0.1\nSEND *F\nENDIF\n"
                  "IFUPDATEDIS 80 LPC 9.0\nSEND *G\nENDIF\n",
                  &engine),
              9)
        << LogText();
    std::vector<std::wstring> sent;
    // Keeps only the commands sent by SEND and cuts off the five characters of "send ", leaving
    // out the discovery queries.
    for (const auto& call : link.calls)
        if (call.rfind(L"send ", 0) == 0) sent.push_back(call.substr(5));
    EXPECT_EQ(sent, (std::vector<std::wstring>{L"*A", L"*NOTB", L"*E", L"*F"})) << LogText();
    EXPECT_FALSE(page.Matching(L"text=Updating Module : MAIN-ABCD(lpc) to the version 3.20").empty());
    // The part is kept in the script's own spelling, "lpc", while the type is logged twice: as
    // written, 01, and as the record's decimal number, 1.
    EXPECT_TRUE(Logged("**************Call_IFUPDATEDIS  Value Information\n\tqsx_sfType :01\n\tqsx_updParts "
                       ":lpc\n\tqsx_version  :3.20\n\tselEqVersion :3.10\n\tselEqType    :1\n\tselEqParts   "
                       ":lpc"))
        << LogText();
    EXPECT_EQ(engine.Modules().Selection().index, -1) << "the last condition found no module";
    // The value is the OTHER version of type 95, chosen by the condition before. A failed lookup
    // resets the index alone, so the index has to be checked before the other selection fields are
    // used.
    EXPECT_EQ(engine.Modules().Selection().version, L"0.0.0.0") << "kept from the last selection";
}

// The first part, "INFO", is no number. The second, 9.99, is not below 2.0 and would make the
// condition fail if it were compared, so the sent *UPDATE shows that boot mode decides here.
TEST_F(ModuleTablesTest, AnLpcVersionThatIsNoNumberMeansBootMode) {
    link.replies = {{L"*?NMD", L"00"}, {L"*?NTD", L"0100"}};
    Module(L"00", L"MAIN-ABCDEFG", L"01", L"INFO-9.99");
    qsx::QsxInterpreter& engine = FakeForm(qsx::QsxForm::Telnet);
    ASSERT_EQ(Run("GETDATADIS\nIFUPDATEDIS 01 DEC 2.0\nSEND *UPDATE\nENDIF\n", &engine), 9) << LogText();
    EXPECT_TRUE(Logged("myORVX_Temp[i].flgBOOT = true -> INFO")) << LogText();
    EXPECT_EQ(link.calls.back(), L"send *UPDATE");
}

// The counted form asks *?NMD first and then name and version up to that index; the other form
// tries 15 fixed indexes. Serial takes the counted form for family 50 but not for 12, Telnet takes
// it even for 12, and Morven does not take it even for 50.
TEST_F(ModuleTablesTest, InfoQueriesOnlyLogAndPickTheirFormByLink) {
    using F = qsx::QsxForm;
    struct Case {
        F form;
        const wchar_t* family;
        bool counted;
    };
    for (const Case& c : {Case{F::Serial, L"50", true}, Case{F::Serial, L"12", false},
                          Case{F::Telnet, L"12", true}, Case{F::Morven, L"50", false}}) {
        SetEquipment([&](EquipmentRecord& r) { r.E_FamilyID = c.family; });
        link.calls.clear();
        link.defaultReply = L"SUCCESS";
        link.replies = {{L"*?NMD", L"0A"}};
        // Needed on each pass, because the other form's check that no total was logged would find
        // the text of an earlier pass.
        ClearLog();
        qsx::QsxInterpreter& engine = FakeForm(c.form);
        ASSERT_EQ(Run("GETINFODIS x\n", &engine), 9);
        if (c.counted) {
            EXPECT_EQ(link.calls.front(), L"value *?NMD");
            // "0A" is index 10, so 11 modules are asked for two texts each. These queries write
            // their index in upper case, unlike the lower-case "ff" of discovery.
            EXPECT_EQ(link.calls.size(), 1u + 11 * 2);
            EXPECT_EQ(link.calls.back(), L"long *?VEA0A");
            EXPECT_NE(LogText().find("MODULE INFORMATION -> 10\nNAME = SUCCESS\nVERSION = SUCCESS\n\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(link.calls.front(), L"long *?NAA00");
            EXPECT_EQ(link.calls.size(), 15u * 2) << "no count is asked: 15 indexes";
            EXPECT_EQ(link.calls.back(), L"long *?VEA0E");
            EXPECT_TRUE(Logged("MODULE 14 : is SUCCESS"));
            EXPECT_EQ(LogText().find("Total module found is"), std::string::npos);
        }
        EXPECT_TRUE(engine.Modules().Reported().empty()) << "no table is touched";
    }
    // The first empty name or version ends the statement with 9; ERR is taken as a name; reply words end
    // the run.
    SetEquipment([&](EquipmentRecord& r) { r.E_FamilyID = L"50"; });
    // Index 00 is answered in full and index 01 has the name ERR, so two modules are counted
    // before the empty name at 02 stops the list. The run goes on and sends *AFTER.
    link.replies = {{L"*?NMD", L"02"}, {L"*?NAA01", L"ERR"}, {L"*?NAA02", L""}};
    ClearLog();
    EXPECT_EQ(Run("GETINFODIS\nSEND *AFTER\n"), 9);
    EXPECT_TRUE(Logged("Total module found is : 2"));
    EXPECT_EQ(LogText().find("MODULE INFORMATION"), std::string::npos) << "the information is not logged";
    EXPECT_EQ(link.calls.back(), L"send *AFTER");
    link.replies = {{L"*?NMD", L"02"}, {L"*?VEA01", L"PROTXFF"}};
    EXPECT_EQ(Run("GETINFODIS\nSEND *NOT\n"), 6);
    SetEquipment([&](EquipmentRecord& r) { r.E_FamilyID = L"12"; });
    // Family 12 uses the fixed indexes, where the first empty name ends the list early: 00, 01 and
    // 02 were found.
    link.replies = {{L"*?NAA03", L""}};
    EXPECT_EQ(Run("GETINFODIS\n"), 9);
    EXPECT_TRUE(Logged("Total module found is : 3"));
}

// B1 is not 01, so the statements inside the IF are neither run nor logged. Only the last
// GETDATADIS is carried out: the serial form puts its queries on the link, the Morven form logs
// the statement and asks nothing.
TEST_F(ModuleTablesTest, DiscardedLinesAndTheMorvenFormAskNothing) {
    for (qsx::QsxForm form : {qsx::QsxForm::Serial, qsx::QsxForm::Morven}) {
        link.calls.clear();
        EXPECT_EQ(Run("IF (B1 = 01)\nGETDATADIS\nGETINFODIS\nENDIF\nGETDATADIS m\n", &FakeForm(form)), 9);
        EXPECT_EQ(link.calls.empty(), form == qsx::QsxForm::Morven);
    }
    EXPECT_TRUE(Logged("Command executed : GETDATADIS m"));
    EXPECT_EQ(LogText().find("Command executed : GETINFODIS"), std::string::npos);
}

// Version parts are counted from 1, with empty parts skipped and spaces trimmed, and numbers
// outside 1 to 4 give an empty text even if a fifth part exists. A name is cut at its second dash;
// with one dash it keeps at most four characters after it.
TEST(ModuleTextTest, VersionPartsAndShortNames) {
    struct Part {
        const wchar_t* version;
        int n;
        const wchar_t* part;
    };
    for (const Part& c :
         {Part{L"3.10-1.05-3.1-2.0", 4, L"2.0"}, Part{L"-3.10--1.05-", 2, L"1.05"},
          Part{L" 3.1 - 1.0 ", 2, L"1.0"}, Part{L"3.1", 2, L""}, Part{L"a-b-c-d-e-f-g", 4, L"d"},
          Part{L"a-b-c-d-e-f-g", 5, L""}, Part{L"a-b", 0, L""}})
        EXPECT_EQ(ModuleTables::VersionPart(c.version, c.n), c.part) << c.version << " " << c.n;
    for (const auto& [name, shortName] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"MAIN-ABCDEFG", L"MAIN-ABCD"},
                                                            {L"MAIN-ABCDEFG-X", L"MAIN-ABCDEFG"},
                                                            {L"MAIN-AB", L"MAIN-AB"},
                                                            {L"MAIN", L"MAIN"},
                                                            {L"", L""}})
        EXPECT_EQ(ModuleTables::ShortModuleName(name), shortName) << name;
}
