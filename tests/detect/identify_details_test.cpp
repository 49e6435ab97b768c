/*
 * Checks how an identification answer, a text of dot-separated fields, becomes the model, option
 * bits and equipment id of the shared equipment record, and what is logged on the way. Further
 * tests take the two option tables by position and the log entry that describes the whole record.
 * The code under test leaves its results in `settings` and in the day log, so the tests read both
 * back, and delete the log before looking for a new record.
 */
#include "app/EquipmentDetails.h"
#include "DetectFixture.h"

namespace {

// The whole log record of `text`, up to the separator before the time.
std::string Record(const std::string& text) {
    // With the separator at the end, a search also fails when the program logged an option line
    // more than expected.
    return AsLogged(text) + "<-->";
}

} // namespace

TEST_F(DetectTest, IdentificationAnswerFillsTheRecordAndNamesTheOptionsSet) {
    struct Case {
        const wchar_t* answer;
        const wchar_t* format;
        const wchar_t* model;
        int32_t options;
        int32_t equipmentId;
        const char* logged; // the whole record after "Getting ID details..."
    };
    // Option positions count from the leftmost bit of the text, four to a digit. The lone digit
    // "8" is therefore position 0, and "8000C003" sets positions 0, 16, 17, 30 and 31, of which
    // the XML table names three. The numeric fields are read as hexadecimal up to the first other
    // character, so "12G4" gives 0x12. Nine digits of F end at 0x7FFFFFFF, while eight digits keep
    // their top bit and turn negative.
    const Case cases[] = {
        {L"10.00000001.0005", L"BINARY", L"10", 1, 5,
         "Product Name : ZENTRO-5\nID : 00000001\n\tSatellite is set\n"},
        // Position 0 has no name in either table.
        {L"70.8.1F", L"XML", L"70", 8, 0x1F, "Product Name : MORVEN\nID : 8\n"},
        {L"99.C0000000.2", L"BINARY", L"99", int32_t(0xC0000000), 2, "Product Name : \nID : C0000000\n"},
        {L"99.C0000000.2", L"XML", L"99", int32_t(0xC0000000), 2,
         "Product Name : MORVEN\nID : C0000000\n\tTerrestre is set\n"},
        {L" 60 ", L"BINARY", L"60", 0, 0, "Product Name : OVIA-HD\nID : \n"},
        // Empty fields are skipped; fields after the third are ignored.
        {L"20..8000C003..1A2.77", L"XML", L"20", int32_t(0x8000C003), 0x1A2,
         "Product Name : KOVI\nID : 8000C003\n\tQPSK is set\n\tQAM is set\n\tDVB-T2 is set\n"},
        // Digits past the eighth would be positions beyond the tables: they name nothing.
        {L"10.000000019.FFFFFFFFF", L"BINARY", L"10", 0x19, 0x7FFFFFFF,
         "Product Name : ZENTRO-5\nID : 000000019\n\tSatellite is set\n"},
        {L"60.0000C003X.12G4", L"BINARY", L"60", 0xC003, 0x12,
         "Product Name : OVIA-HD\nID : 0000C003X\n\tAC-3 is set\n\tTerrestrial is set\n\tSatellite is set\n"},
    };
    for (const Case& c : cases) {
        // A record left by an earlier case could otherwise satisfy the search below.
        std::filesystem::remove(Data() / "Log" / "Day.log");
        GetIdentificationDetails(c.answer, c.format);
        const EquipmentRecord r = settings.Equipment();
        EXPECT_EQ(r.E_FamilyID, c.model) << c.answer;
        EXPECT_EQ(r.Options, c.options) << c.answer;
        EXPECT_EQ(r.EquipmentId, c.equipmentId) << c.answer;
        EXPECT_NE(Log().find(Record(c.logged)), std::string::npos) << Log();
    }
}

TEST_F(DetectTest, EmptyIdentificationAnswerLeavesTheRecordAsItWas) {
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.Options = 7;
        r.EquipmentId = 9;
        r.E_FamilyID = L"12";
    });
    // Blanks and line ends alone count as an empty answer, which logs an error and writes none of
    // the three fields.
    GetIdentificationDetails(L" \r\n", L"BINARY");
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.Options, 7);
    EXPECT_EQ(r.EquipmentId, 9);
    EXPECT_EQ(r.E_FamilyID, L"12");
    EXPECT_NE(Log().find("Error while getting equipment identification details"), std::string::npos);
}

TEST_F(DetectTest, OptionTablesNameOnlyTheirPositions) {
    EXPECT_EQ(OptionNameClassic(25, 1).Shown(), L"\tDiSEqC is set\n");
    EXPECT_EQ(OptionNameXml(6, 1).Shown(), L"\tDiseqC is set\n");
    // A named position yields no text while its bit is 0.
    EXPECT_EQ(OptionNameClassic(25, 0).Shown(), L"");
    // 32 and -1 lie outside the 32 positions; the others are gaps inside the table.
    for (int position : {0, 3, 17, 21, 28, 32, -1})
        EXPECT_EQ(OptionNameClassic(position, 1).Shown(), L"") << position;
    for (int position : {0, 3, 31, 32})
        EXPECT_EQ(OptionNameXml(position, 1).Shown(), L"") << position;
}

TEST_F(DetectTest, EquipmentLogEntryNamesThePortOrTheAddress) {
    EquipmentRecord serial;
    serial.E_ComPort = L"/dev/pts/7";
    serial.E_Name = L"TALISKA-HD QSX";
    serial.E_SerialNo = L"123";
    serial.E_Version = L"2.05.1";
    serial.E_FamilyName = L"TALISKA-HD";
    serial.E_FamilyID = L"60";
    serial.E_FileFormat = L"BINARY";
    serial.CommandType = 0;
    // The sign bit is set, and the log must still show plain hex digits, 8000C003; the extension
    // 0xF below is padded to 0F.
    serial.Options = int32_t(0x8000C003);
    serial.OptionsExt = 0xF;
    serial.TelnetPort = 2222; // a port number alone is no Ethernet link
    settings.SetEquipment(serial);
    LogEquipmentDetails();
    const std::string details =
        "\n\tName         : TALISKA-HD QSX\n\tSerial No    : 123\n\tVersion No   : 2.05.1"
        "\n\tFamily Name  : TALISKA-HD\n\tFamily ID    : 60\n\tFile Format  : BINARY"
        "\n\tCommand Type : 0\n\tOptions      : 8000C003\n\tOptions Ext  : 0F\n" +
        std::string(72, '*');
    const std::string head = "Successfully got equipment details \n" + std::string(25, '*') +
                             "Details of the Equipment" + std::string(25, '*') + "\n";
    EXPECT_NE(Log().find(Record(head + "\n\tCOM Port No  : /dev/pts/7" + details)), std::string::npos)
        << Log();

    std::filesystem::remove(Data() / "Log" / "Day.log");
    // The copy keeps its COM port, so this entry shows that an address takes precedence over it.
    EquipmentRecord ethernet = serial;
    ethernet.E_TelnetIP = L"192.168.1.20";
    settings.SetEquipment(ethernet);
    LogEquipmentDetails();
    EXPECT_NE(Log().find(Record(head + "\n\tIP Address   : 192.168.1.20\n\tPort No      : 2222" + details)),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("COM Port No"), std::string::npos);
}
