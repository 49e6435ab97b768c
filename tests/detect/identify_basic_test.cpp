// The basic-details read against the instrument simulator on a pty, without the main window's start-up.
#include "app/Ardelux40Dlg.h"
#include "app/EquipmentIdentification.h"
#include "DetectFixture.h"
#include "link/Serial.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "servers/ServletDouble.h"
#include "simulator/Simulator.h"
#include "simulator/Waits.h"
#include "ui/headless/Driver.h"

namespace {

// A family record filled by hand, so the read needs no look-up. It has a patch name but no
// recovery name, which the boot mode test relies on; callers change fields in their own copy.
FamilyRecord Classic() {
    FamilyRecord f;
    f.fname = L"TALISKA";
    f.fid = L"10";
    f.fbaud = L"19200";
    f.fcname = L"*?NA";
    f.fcver = L"*?VE";
    f.fceid = L"*?ID";
    f.fformat = L"BINARY";
    f.fcmdtype = L"0";
    f.fpatch = L"RECOVERY.QSX";
    return f;
}

// The counterpart for command type 2. Its recovery name is what boot mode stores in E_SerialNo.
FamilyRecord Morven() {
    FamilyRecord f;
    f.fname = L"MORVEN";
    f.fid = L"50";
    f.fbaud = L"230400";
    f.fcname = L"*?NAME";
    f.fcver = L"*?VERS";
    f.fceid = L"*?IDA";
    f.fformat = L"XML";
    f.fcmdtype = L"2";
    f.frecovery = L"MorvenRecovery";
    return f;
}

// Puts a simulated instrument on a pty and passes the window object, which is never started, to
// the read functions. A test calls Instrument() first, runs a read on the returned port, then
// checks the record, the log and the bytes the instrument received.
class BasicDetailsTest : public DetectTest {
protected:
    void SetUp() override {
        DetectTest::SetUp();
        // The digit in each element name is the command type that uses the code. The ampersand is
        // escaped for XML, so the code sent ends in a plain "&", as the classic profiles here
        // expect.
        std::ofstream(Program() / "Server.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>"
                                                   "<AccessCode0>*4321&amp;</AccessCode0>"
                                                   "<AccessCode2>*12345</AccessCode2></Server>\n";
        OwnWaits(); // every wait here is answered, by the double's thread, which a busy machine may hold up
        CArdelux40Dlg::CommonFlag = 0;
        g_bCloseRequested = false; // a main window closed by an earlier test of this program leaves it set
    }
    void TearDown() override {
        // The port is closed before the simulator behind it stops. A test that made no instrument
        // leaves sim null.
        g_SerialPort.Close();
        if (sim) sim->Stop();
        CArdelux40Dlg::CommonFlag = 0;
        g_bCloseRequested = false;
        DetectTest::TearDown();
    }
    // An instrument of the profile text on a pty, recorded as the port of a detection.
    std::wstring Instrument(const std::string& profile, const std::vector<std::string>& faults = {}) {
        // Replaces any earlier instrument. The faults are in place before the port name is
        // returned, so they apply from the first command on. The port and command type also go
        // into the equipment record, where a test can see whether a read changed them.
        sim::Options options;
        options.profile = sim::Profile::Parse(profile);
        sim = sim::Simulator::OnPty(options);
        for (const std::string& fault : faults)
            sim->AddFault(sim::Fault::Parse(fault));
        const std::wstring port = ax::AnsiToWide(sim->SlavePath());
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = port;
            r.CommandType = options.profile.commandType;
        });
        return port;
    }
    // The bytes received from the program so far, in order. Needs an instrument, so call it after
    // Instrument().
    std::string Sent() { return sim->GetTranscript().FromPc(); }

    ax::ui::headless::Driver drv;
    CArdelux40Dlg window;
    std::unique_ptr<sim::Simulator> sim;
};

} // namespace

// Each pair of hex digits is one character code. "*RD3132330000" loses "*RD", then 31, 32 and 33
// give "123" and the pair 00 ends the number. In "*PP353531320041" both P characters go although
// "*P" names one, and the 41 after the zero pair is not read.
TEST(ProductNumber, HexPairsAfterTheDroppedCharactersUpToTheFirstZeroPair) {
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"*RD3132330000", L"*RD", L"123"},
        {L" 31323334 \r", L"*RD", L"1234"},
        {L"*PP353531320041", L"*P", L"5512"},
        {L"3132333", L"*RD", L"123"}, // the odd last digit has no partner
        {L"", L"*RD", L""},
        // The reader's buffer keeps 52 digits: 26 characters at most.
        {L"313233343536373839303132333435363738393031323334353637383930", L"*RD",
         L"12345678901234567890123456"},
    };
    for (const auto& [value, drop, number] : cases)
        EXPECT_EQ(DecodeProductNumber(value, drop), number) << value;
}

TEST_F(DetectTest, FamilyReplyTakesTheFirstRecordsKnownKeys) {
    // "#" ends the first record, so fid stays 12 and not 13. The unknown key x and the item
    // without a key are passed over, an empty value stays empty, and "BINARY=extra" is cut at its
    // second equals sign.
    const FamilyRecord f = ParseFamilyReply(L"fname=F&fid=12&fbaud=115200&fcname=*?NAM&x=1&fpatch=&=y&"
                                            L"fformat=BINARY=extra&fcmdtype=1#fname=G&fid=13");
    EXPECT_EQ(f.fname, L"F");
    EXPECT_EQ(f.fid, L"12");
    EXPECT_EQ(f.fbaud, L"115200");
    EXPECT_EQ(f.fcname, L"*?NAM");
    EXPECT_EQ(f.fpatch, L"");
    EXPECT_EQ(f.fformat, L"BINARY");
    EXPECT_EQ(f.fcmdtype, L"1");
    // Items after the fifteenth are not read.
    std::wstring many = L"fname=F";
    // fname and the fourteen x items make fifteen, so fid is the sixteenth and is ignored.
    for (int i = 0; i < 14; ++i)
        many += L"&x=" + std::to_wstring(i);
    EXPECT_EQ(ParseFamilyReply(many + L"&fid=99").fid, L"");
}

TEST_F(DetectTest, FamilyLookUpOnTheServerGivesTheReplyOnlyWhenItNamesAFamily) {
    const std::pair<const char*, const char*> cases[] = {
        {"  fname=F&fid=1\\r\\n", "Checking DB Server Result : fname=F&fid=1"},
        {"SUBFAMILY_NOTFOUND", "Checking DB Result : SUBFAMILY_NOTFOUND"},
        {"ServerError", "Checking DB Server Error in DB"},
        {"", "Checking DB Server Internet Connection Failed "},
    };
    for (const auto& [reply, logged] : cases) {
        // The reply is pasted into a JSON string, so the backslash sequences of the first case
        // reach the client as a real carriage return and line feed. They and the leading spaces
        // must be gone from the result.
        ServletDouble servlet(tmp.path(), std::string(R"({"/servlet/Family": ")") + reply + "\"}");
        UseServer(servlet.BaseUrl());
        const std::wstring result = CheckFamilyOnServer(L"RS232", L"KOVI PLUS");
        // A reply without "fname" gives an empty string; the log alone tells a family that was not
        // found from a server error or an empty reply.
        EXPECT_EQ(result, std::string(reply).find("fname") != std::string::npos ? L"fname=F&fid=1" : L"");
        EXPECT_NE(Log().find(logged), std::string::npos) << logged;
        // The space is percent-encoded in the request but stays a plain space in the log line
        // checked below.
        EXPECT_NE(servlet.Requests().at(0).find("action=RS232&value=KOVI%20PLUS"), std::string::npos);
    }
    EXPECT_NE(Log().find("Action =RS232 Value=KOVI PLUS"), std::string::npos);
}

TEST_F(DetectTest, FamilyFileGivesTheConfigurationOfTheFamilyNamedExactly) {
    const FamilyRecord f = ReadFamilyFromFile(L"TALISKA-II");
    EXPECT_EQ(f.fid, L"20");
    EXPECT_EQ(f.fcname, L"*?NAM");
    EXPECT_EQ(f.frecovery, L"TVRecovery");
    EXPECT_EQ(f.fpatch, L"TVRECOVERY.QSX");
    EXPECT_EQ(f.fbootflag, L"1");
    // The match is case-sensitive, and a family that is not found comes back as a record with an
    // empty name.
    EXPECT_EQ(ReadFamilyFromFile(L"taliska-ii").fname, L"");
    EXPECT_NE(Log().find("Found family tag : TALISKA-II"), std::string::npos);
}

// The fault makes the instrument refuse the access code. The read carries on to its last query and
// logs the product number, but its result is still a failure and the command type recorded by
// Instrument() is reset to -1.
TEST_F(BasicDetailsTest, RefusedAccessCodeStillRunsAndLogsEveryStepThenFails) {
    const std::wstring port = Instrument(
        "name = OVIA TV QSX\nserial = 77\nid = 60.80000000.1\naccess = *4321&\n", {"nak@cmd=*4321&"});
    EXPECT_EQ(GetBasicDetails(window, port, 19200, Classic()), kDetailsFailed);
    EXPECT_EQ(settings.Equipment().CommandType, -1);
    // Every step after the refused code still runs, in order.
    EXPECT_TRUE(SentInOrder(Sent(), {"*4321&\r", "*?VE\r", "*OPEN /usr/sys/etc/pp/equipment.cfg\r",
                                     "*?RD00000009\r", "*CLOSE\r", "*?PP5700000F\r", "*?ID\r", "*?IDEXT\r"}))
        << Sent();
    const std::string log = Log();
    EXPECT_NE(log.find("Error while issuing the password command"), std::string::npos);
    EXPECT_NE(log.find("Equipment product no. : 77"), std::string::npos);
    EXPECT_NE(log.find("Error in getting the details of the equipment"), std::string::npos);
    // The refused code must not appear in the log, not even beside the error that reports it.
    EXPECT_EQ(log.find("4321"), std::string::npos);
}

TEST_F(BasicDetailsTest, AFreshInstallationSendsTheClassicAccessCodeAndNeverLogsIt) {
    // SetUp has already written a Server.xml, and copy_file throws on an existing target unless
    // told to overwrite. The installed file holds no code for command types 1 and 2, so their
    // commands are empty.
    std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Server.xml",
                               Program() / "Server.xml", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(EquipmentAccessCommand(1), L"");
    EXPECT_EQ(EquipmentAccessCommand(2), L"");
    const std::wstring port = Instrument("name = OVIA TV QSX\nserial = 77\nid = 60.80000000.1\naccess = *5820&\n");
    EXPECT_EQ(GetBasicDetails(window, port, 19200, Classic()), kDetailsRead);
    EXPECT_NE(Sent().find("*5820&\r"), std::string::npos) << Sent();
    EXPECT_EQ(Log().find("5820"), std::string::npos);
}

TEST_F(BasicDetailsTest, ProductNumberFileIsClosedEvenWhenItsReadFails) {
    // The instrument opens its file but refuses the read that follows. This one is sent another
    // form of the open command than in the refused access code test, so the close is checked on
    // that path too.
    const std::wstring port =
        Instrument("name = OVIA HD TV\nid = 60.00000001.1\naccess = *4321&\n", {"nak@cmd=*?RD00000009"});
    EXPECT_EQ(GetBasicDetails(window, port, 115200, Classic()), kDetailsFailed);
    const std::string sent = Sent();
    // Without the close after the failed read, the instrument would be left with the file open.
    EXPECT_TRUE(SentInOrder(Sent(), {"*OPENA:/SYS/ETC/PP/EQUIP.CFG\r", "*?RD00000009\r", "*CLOSE\r"}))
        << Sent();
    EXPECT_NE(Log().find("Error while getting the equipment serial no."), std::string::npos);
}

TEST_F(BasicDetailsTest, MorvenSerialWithoutEqualsIsStoredWholeAndTheVersionCut) {
    // The answer line makes the serial reply a bare 777, with no equals sign to split at. A
    // version without a dot is recorded as "3.", and the recorded baud rate is 115200 although the
    // family record says 230400.
    const std::wstring port =
        Instrument("family = MORVEN\ncommand_type = 2\nname = MORVEN 9\nversion = 3\n"
                   "id = 70.00000001.2\naccess = *12345\nanswer *?EQUIPMENT SN = 777\n");
    EXPECT_EQ(GetBasicDetails_Morven(window, port, 0, Morven()), kDetailsRead);
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.E_SerialNo, L"777");
    EXPECT_EQ(r.E_Version, L"3.");
    EXPECT_EQ(r.BaudRate, 115200);
    EXPECT_EQ(r.OptionsExt, 0);
    EXPECT_EQ(Sent().find("*?IDEXT"), std::string::npos);
}

// A name or version from the unit that holds a line feed stays on its own log line, escaped, in either
// family's read.
TEST_F(BasicDetailsTest, ANameOrVersionWithALineFeedKeepsToItsLogLine) {
    // In the profiles the escaped sequence stands for a real line feed sent by the instrument. In
    // the expected lines it is a backslash and an n, as the log must write it.
    struct Case {
        const char* what;
        std::string profile;
        bool morven;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"morven",
         "family = MORVEN\ncommand_type = 2\nname = MORVEN-8\\nX\nversion = 3\\nY\nid = 70.00000001.2\n"
         "access = *12345\n",
         true,
         {" Equipment Name : MORVEN-8\\nX", "Equipment is in Normal mode : MORVEN-8\\nX",
          "Equipment version : 3\\nY"}},
        {"classic",
         "name = OVIA TV\\nX\nversion = 2.1\\nY\nserial = 77\nid = 60.80000000.1\naccess = *4321&\n",
         false,
         {"Check BootMode Equipment Name : OVIA TV\\nX", "Equipment is in Normal mode : OVIA TV\\nX",
          "Equipment version : 2.1\\nY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases write to the same day's log, so it is removed first; otherwise lines of the
        // first case could satisfy or spoil the checks of the second.
        std::filesystem::remove(Data() / "Log" / "Day.log");
        const std::wstring port = Instrument(c.profile);
        EXPECT_EQ(c.morven ? GetBasicDetails_Morven(window, port, 0, Morven())
                           : GetBasicDetails(window, port, 19200, Classic()),
                  kDetailsRead);
        const std::string log = Log();
        // "<-->" follows the logged text, so finding it straight after the escaped value proves
        // that the whole value stayed on one line.
        for (const std::string& line : c.lines)
            EXPECT_NE(log.find(line + "<-->"), std::string::npos) << line << "\n" << log;
        // A raw line feed would leave X or Y at the start of a new line, where it could pass for a
        // log entry of its own.
        for (const char* tail : {"\nX", "\nY"})
            EXPECT_EQ(log.find(tail), std::string::npos) << log;
    }
}

TEST_F(BasicDetailsTest, BootModeDuringAnotherPagesDetectionAsksNothing) {
    const std::wstring port = Instrument("name = ZENTRO-5\nboot_mode = 1\naccess = *4321&\n");
    // With CommonFlag at 0 an instrument in boot mode brings up a question, as the next test
    // shows. At 9 the mode is reported without a box, and no recovery name is put in the record.
    CArdelux40Dlg::CommonFlag = 9;
    EXPECT_EQ(GetBasicDetails(window, port, 19200, Classic()), kDetailsBootMode);
    EXPECT_TRUE(drv.Boxes().empty());
    EXPECT_EQ(settings.Equipment().E_SerialNo, L"");
}

TEST_F(BasicDetailsTest, BootModeNamesTheRecoveryOfItsFamilyForTheBootPage) {
    // One family, the user's answer, and the two fields the boot page reads. On Yes, E_Version
    // takes the patch name and, for Taliska-II, E_SerialNo takes TVRecovery. On No, a classic
    // family leaves both as they were.
    struct Case {
        FamilyRecord family;
        bool morven;
        int answer;
        const wchar_t* serial; // E_SerialNo afterwards; it held "previous" before
        const wchar_t* version;
    };
    // Copies of one record that differ just in name, so the different results come from the name.
    // TVRecovery cannot come from the record, whose recovery field is empty, and the mixed case of
    // "Taliska-II" shows that case does not matter here.
    FamilyRecord taliskaII = Classic(), taliskaHd = Classic();
    taliskaII.fname = L"Taliska-II";
    taliskaHd.fname = L"TALISKA-HD";
    const Case cases[] = {
        {taliskaII, false, ax::ui::IDYES, L"TVRecovery", L"RECOVERY.QSX"},
        {taliskaHd, false, ax::ui::IDYES, L"previous", L"RECOVERY.QSX"},
        {Classic(), false, ax::ui::IDNO, L"previous", L"old"},
        // The Morven set names its recovery before the question, whatever the answer.
        {Morven(), true, ax::ui::IDNO, L"MorvenRecovery", L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(c.family.fname));
        const std::wstring port = Instrument(c.morven ? "family = MORVEN\ncommand_type = 2\nname = MORVEN 8\n"
                                                        "boot_mode = 1\naccess = *12345\n"
                                                      : "name = ZENTRO-5\nboot_mode = 1\naccess = *4321&\n");
        // Known old values tell a field that was left alone from one that was cleared or
        // rewritten.
        settings.UpdateEquipment([](EquipmentRecord& r) {
            r.E_SerialNo = L"previous";
            r.E_Version = L"old";
        });
        // The box opens inside the call below, so its answer has to be queued beforehand.
        drv.AnswerNextBox(c.answer);
        const int result = c.morven ? GetBasicDetails_Morven(window, port, 0, c.family)
                                    : GetBasicDetails(window, port, 0, c.family);
        EXPECT_EQ(result, kDetailsBootMode);
        const EquipmentRecord r = settings.Equipment();
        EXPECT_EQ(r.E_SerialNo, c.serial);
        EXPECT_EQ(r.E_Version, c.version);
        EXPECT_EQ(drv.Boxes().back().text,
                  settings.GetLanguageText(75) + L"\n" + settings.GetLanguageText(76));
        // Compares two truth values: the abort line must be present after No and absent after Yes.
        EXPECT_EQ(Log().find("BOOT mode update aborted by user.") != std::string::npos,
                  c.answer == ax::ui::IDNO);
        // The record starts with the program's words, not with the unit's name.
        EXPECT_NE(Log().find("Equipment is in BOOT mode : BOOT SYSTEM "), std::string::npos) << Log();
        // Nothing is unlocked or read from an instrument in boot mode.
        EXPECT_EQ(Sent().find("*?VE"), std::string::npos);
        // Clears up for the next case, port before simulator. The log must go as well, or an abort
        // line from one case would still be found in the next. The boxes are kept, which is why
        // the check above takes the last one.
        g_SerialPort.Close();
        sim->Stop();
        std::filesystem::remove(Data() / "Log" / "Day.log");
    }
}

TEST_F(BasicDetailsTest, ClosingWindowStopsIdentificationBeforeItTalksToTheEquipment) {
    const std::wstring port = Instrument("name = ZENTRO-5\naccess = *4321&\n");
    g_strPortList = port + L"(RS232)";
    // Stands for a main window that is closing. The flag is global, so it is lowered again right
    // after the call.
    g_bCloseRequested = true;
    EXPECT_FALSE(window.CommonEquipment_Detection(port));
    g_bCloseRequested = false;
    // An empty transcript shows that detection gave up before its first write, not after a failed
    // exchange.
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(drv.Boxes().empty());
}

// The family record's command type, as the server sent it, stays on its log line.
TEST_F(BasicDetailsTest, AFamilyRecordsCommandTypeKeepsToItsLogLine) {
    FamilyRecord family = Classic();
    // A real line feed here, since the value is put straight into the record and passes through no
    // profile.
    family.fcmdtype = L"0\nX";
    const std::wstring port = Instrument("name = OVIA TV\nversion = 2.1\nserial = 77\nid = 60.80000000.1\n");
    EXPECT_EQ(GetBasicDetails(window, port, 19200, family), kDetailsFailed);
    const std::string log = Log();
    // The search starts at the line break before the entry and ends at its "<-->", so it covers
    // the whole line. The read itself fails in this test, but the command type must be logged all
    // the same.
    EXPECT_NE(log.find("\nCommand type is :0\\nX<-->"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nX"), std::string::npos) << log;
}
