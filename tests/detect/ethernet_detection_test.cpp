// Identification over TCP through the Ethernet dialog, against the simulator: the record, the log's detail
// block, and the outcomes that leave the dialog open.
#include "EthernetFixture.h"

#include "foundation/Settings.h"
#include "platform/Text.h"
#include "servers/ServletDouble.h"

using namespace ax::ui;

namespace {

struct Identified {
    const char* what;
    std::string profile;
    const wchar_t *name, *serial, *version, *familyName, *familyId, *fileFormat;
    int commandType, equipmentId;
    std::string wire; // the queries, in order, as the instrument received them
};

} // namespace

TEST_F(EthernetTest, IdentifiesClassicAndMorvenInstrumentsIntoTheRecord) {
    const Identified cases[] = {
        {"classic", kClassicProfile, L"KOVI", L"123", L"2.05", L"TALISKA-II", L"20", L"BINARY", 1, 0x1A2,
         "*?NAM\r*?NAM\r*?IDA\r*?VER\r*?EQUIPMENT SN\r"},
        {"morven", kMorvenProfile, L"MORVEN-8", L"40123", L"1.02", L"MORVEN", L"50", L"XML", 2, 31,
         "*?NAM\r*?NAME\r*?IDA\r*?VERS\r*?EQUIPMENT SN\r"},
        // A serial answer without "=" is taken whole; an ID of two parts gives equipment id 0.
        {"plain answers",
         std::string(kClassicProfile) + "answer *?EQUIPMENT SN = 777\nanswer *?IDA = 20.8000C003\n", L"KOVI",
         L"777", L"2.05", L"TALISKA-II", L"20", L"BINARY", 1, 0,
         "*?NAM\r*?NAM\r*?IDA\r*?VER\r*?EQUIPMENT SN\r"},
    };
    for (const Identified& c : cases) {
        SCOPED_TRACE(c.what);
        auto instrument = Instrument(c.profile);
        g_strMode = L"";
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        ConnectToLoopback(dialog);
        ASSERT_EQ(run.get(), IDOK);
        EXPECT_EQ(g_strMode.Get(), L"SUCCESS");
        const EquipmentRecord r = settings.Equipment();
        EXPECT_EQ(r.E_TelnetIP, L"127.0.0.1");
        EXPECT_EQ(r.TelnetPort, instrument->Port());
        EXPECT_EQ(r.E_Name, c.name);
        EXPECT_EQ(r.E_SerialNo, c.serial);
        EXPECT_EQ(r.E_Version, c.version);
        EXPECT_EQ(r.E_FamilyName, c.familyName);
        EXPECT_EQ(r.E_FamilyID, c.familyId);
        EXPECT_EQ(r.E_FileFormat, c.fileFormat);
        EXPECT_EQ(r.CommandType, c.commandType);
        EXPECT_EQ(r.EquipmentId, c.equipmentId);
        // The access command goes between the name and the ID query; it is the link's to keep out of the log.
        const std::string wire = instrument->GetTranscript().FromPc();
        std::string queries;
        for (size_t start = 0, end; (end = wire.find('\r', start)) != std::string::npos; start = end + 1)
            if (wire.compare(start, 2, "*?") == 0) queries += wire.substr(start, end + 1 - start);
        EXPECT_EQ(queries, c.wire);
        const auto boxes = driver.Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, Text(591));
        EXPECT_EQ(boxes.back().caption, Text(101));
        const std::string port = std::to_string(instrument->Port());
        EXPECT_TRUE(
            LogHas("Successfully got equipment details \n*************************Details of the "
                   "Equipment*************************\n\n\tIP Address   : 127.0.0.1\n\tPort No      : " +
                   port + "\n\tName         : " + ax::WideToUtf8(c.name)))
            << Log();
        EXPECT_TRUE(LogHas("\n\tFamily Name  : " + ax::WideToUtf8(c.familyName) + "\n"));
        EXPECT_TRUE(LogHas("********* End   GetBasicDetails ************"));
        // The access command of the Morven form goes to every instrument, and never to the log.
        EXPECT_NE(wire.find("\r*54321\r*?ID"), std::string::npos);
        EXPECT_EQ(Log().find("54321"), std::string::npos);
    }
}

// A name or version that holds a line feed keeps each record of the identification to its line, escaped; the
// record keeps them as the unit gave them. The server's family record serves a subfamily no file lists.
TEST_F(EthernetTest, ANameOrVersionWithALineFeedKeepsToItsLogLine) {
    ServletDouble servlet(tmp.path(),
                          R"({"/servlet/Family": "fname=MORVEN&fid=50&fbaud=230400&fcname=*?NAME&)"
                          R"(fcver=*?VERS&fceid=*?IDA&fformat=XML&fcmdtype=2&frecovery=R&fpatch="})");
    UseServerWithCodes(servlet.BaseUrl());
    auto instrument = Instrument(std::string(kMorvenProfile) + "name = MORVEN-8\\nX\nversion = v1.02\\nY\n");
    TelnetDlg dialog;
    auto run = driver.StartModal(dialog);
    ConnectToLoopback(dialog);
    ASSERT_EQ(run.get(), IDOK) << Log();
    EXPECT_EQ(settings.Equipment().E_Name, L"MORVEN-8\nX");
    for (const char* line :
         {" Equipment Name : MORVEN-8\\nX<-->", "Equipment is in Normal mode : MORVEN-8\\nX<-->",
          "Sub Family Name :MORVEN-8\\nX<-->", " Equipment version : v1.02\\nY<-->",
          "\n\tName         : MORVEN-8\\nX\n"})
        EXPECT_TRUE(LogHas(line)) << line;
    const std::string log = Log();
    for (const char* tail : {"\nX", "\nY"})
        EXPECT_EQ(log.find(tail), std::string::npos) << log;
}

namespace {

struct Failure {
    const char* what;
    std::string profile, fault;
    bool listening;
    int text, text2, caption;
    const wchar_t* mode;
    bool keepsAddress;
    const char* logged;
};

} // namespace

// Each failure shows its box and leaves the dialog open with Ok usable.
TEST_F(EthernetTest, FailuresShowTheirBoxAndLeaveTheDialogOpen) {
    const Failure cases[] = {
        {"refused", kMorvenProfile, "", false, 590, -1, 99, L"", false, "Error in connecting TELNET"},
        // Neither the server nor the family file knows the name: the box the serial detection shows for a
        // family found nowhere, since the dialog would otherwise just stay as it was.
        {"subfamily nobody lists", std::string(kMorvenProfile) + "name = NOBODY\n", "", true, 355, -1, 99, L"",
         true, "Sub Family not found in Equipment.xml file : "},
        {"silent peer", kMorvenProfile, "noxon@line=0", true, 590, -1, 99, L"", false,
         "Error in connecting TELNET"},
        {"serial number refused", kMorvenProfile, "nak@cmd=*?EQUIPMENT SN", true, 357, -1, 99, L"ERROR3",
         false, "Error while getting the equipment serial no"},
        {"boot mode at the details", std::string(kMorvenProfile) + "answer *?NAME = BOOT SYSTEM MORVEN-8\n",
         "", true, 75, 76, 101, L"ERROR2", true, "BOOT MODE WINDOW INVOKED"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        auto instrument = Instrument(c.profile, c.fault);
        if (!c.listening) instrument.reset();
        g_strMode = L"";
        settings.ClearEquipmentRecord();
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        const size_t before = driver.Boxes().size();
        ConnectToLoopback(dialog);
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Boxes().size() > before; }));
        ASSERT_TRUE(BackToIdle(dialog));
        const auto boxes = driver.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, c.text2 < 0 ? Text(c.text) : Text(c.text) + L"\n" + Text(c.text2));
        EXPECT_EQ(boxes.back().caption, Text(c.caption));
        EXPECT_EQ(g_strMode.Get(), c.mode);
        EXPECT_EQ(settings.Equipment().E_TelnetIP, c.keepsAddress ? L"127.0.0.1" : L"");
        EXPECT_TRUE(LogHas(c.logged)) << Log();
        driver.Click(dialog.GetDlgItem(3858));
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}

// A name answer in boot mode ends the attempt with nothing shown; only the log tells.
TEST_F(EthernetTest, ABootModeNameEndsSilently) {
    const std::pair<std::string, const char*> cases[] = {
        {std::string(kMorvenProfile) + "boot_mode = 1\n", "Equipment is in BOOT mode : BOOT SYSTEM MORVEN-8"},
    };
    for (const auto& [profile, logged] : cases) {
        SCOPED_TRACE(logged);
        auto instrument = Instrument(profile);
        settings.ClearEquipmentRecord();
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        ConnectToLoopback(dialog);
        ASSERT_TRUE(driver.WaitFor([&] { return LogHas(logged); }));
        ASSERT_TRUE(BackToIdle(dialog));
        EXPECT_TRUE(driver.Boxes().empty());
        const EquipmentRecord r = settings.Equipment();
        EXPECT_EQ(r.E_TelnetIP, L"127.0.0.1");
        EXPECT_EQ(r.TelnetPort, instrument->Port());
        EXPECT_EQ(r.CommandType, 2);
        EXPECT_EQ(instrument->LinesHandled(), 1); // the name query only
        driver.Click(dialog.GetDlgItem(3858));
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}

// The server's family record comes first (its first record only); a command type other than 0, 1 or 2 stops
// with its box before the instrument is asked anything more.
TEST_F(EthernetTest, ServerFamilyRecordIsUsedAndABadCommandTypeStopsEarly) {
    const char record[] =
        "fname=MORVEN-NET&fid=77&fbaud=230400&fcname=*?NAME&fcver=*?VERS&fceid=*?IDA&fformat=XML&"
        "fcmdtype=%s&frecovery=R&fpatch=&fbootflag=1#fname=OTHER&fid=1&fcmdtype=2";
    for (const char* commandType : {"2", "3"}) {
        SCOPED_TRACE(commandType);
        char reply[300];
        std::snprintf(reply, sizeof reply, record, commandType);
        ServletDouble servlet(tmp.path(), std::string(R"({"/servlet/Family": ")") + reply + "\"}");
        UseServerWithCodes(servlet.BaseUrl());
        auto instrument = Instrument(kMorvenProfile);
        g_strMode = L"";
        settings.ClearEquipmentRecord();
        TelnetDlg dialog;
        auto run = driver.StartModal(dialog);
        ConnectToLoopback(dialog);
        if (std::string(commandType) == "2") {
            ASSERT_EQ(run.get(), IDOK);
            const EquipmentRecord r = settings.Equipment();
            EXPECT_EQ(r.E_FamilyName, L"MORVEN-NET");
            EXPECT_EQ(r.E_FamilyID, L"77");
            EXPECT_EQ(r.E_FileFormat, L"XML");
            EXPECT_EQ(servlet.Requests(),
                      std::vector<std::string>{"/servlet/Family?action=RS232&value=MORVEN-8"});
            EXPECT_FALSE(LogHas("Start reading Equipment.xml"));
            continue;
        }
        ASSERT_TRUE(driver.WaitFor([&] { return driver.Boxes().size() == 2; }));
        ASSERT_TRUE(BackToIdle(dialog));
        EXPECT_EQ(driver.Boxes().back().text, Text(355));
        EXPECT_EQ(driver.Boxes().back().caption, Text(99));
        EXPECT_EQ(instrument->LinesHandled(), 1);
        EXPECT_TRUE(LogHas(
            "Invalid command type value in configuration file\n -------CommonEquipment_Detection() end "
            "----------"));
        driver.Click(dialog.GetDlgItem(3858));
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}
