/*
 * Tests how the family catalogue, subfamily IDs, USB ids and Morven resources are obtained from a
 * servlet reply or from Equipment.xml. Where a reply matters, a test starts a ServletDouble with
 * canned answers and points Server.xml at it through UseServer before calling the code; otherwise
 * the fixture's address gives no useful answer and the family file serves. Results are checked
 * where the code leaves them: the window's lists, a global string, a return value, folders under
 * Data() or the day log.
 */
#include "app/Ardelux40Dlg.h"
#include "app/FamilyCatalogue.h"
#include "DetectFixture.h"
#include "servers/ServletDouble.h"

#include <vector>

namespace fs = std::filesystem;
using Strings = std::vector<std::wstring>;

namespace {

// S2 is in both families with different IDs, 8 under F and 9 under G, so a lookup by subfamily
// name alone can be told from one that also uses the family. The XML comment inside Subfamily must
// not be taken for a model.
const char kTwoFamilies[] =
    "<F1><Configuration><FamilyName>F</FamilyName></Configuration>"
    "<Subfamily><!-- models --><M1><SubFamilyName>S1</SubFamilyName><ID>7</ID></M1>"
    "<M2><SubFamilyName>S2</SubFamilyName><ID>8</ID></M2></Subfamily></F1>"
    "<F2><Configuration><FamilyName>G</FamilyName></Configuration>"
    "<Subfamily><M1><SubFamilyName>S2</SubFamilyName><ID>9</ID></M1></Subfamily></F2>";

} // namespace

// The empty field between the two "&" of the family reply yields no entry, so exactly two families
// are listed. The leading blank, RESULT_OK and the closing line break are gone by the time the
// reply is logged.
TEST_F(DetectTest, CatalogueFromTheServerFillsBothListsAndTheirFolders) {
    ServletDouble servlet(tmp.path(), R"({"/servlet/Family": " RESULT_OK&A,A1&&A,A2&\r\n",
                                          "/servlet/Catalog": "RESULT_OK&A@ChannelPlan,Skins"})");
    UseServer(servlet.BaseUrl());
    CArdelux40Dlg window;
    LoadFamilyCatalogue(window);
    EXPECT_EQ(window.FamilyList, (Strings{L"A,A1", L"A,A2"}));
    EXPECT_EQ(window.FamilyResourceList, (Strings{L"A@ChannelPlan,Skins"}));
    EXPECT_TRUE(window.CatalogueFromServer);
    // Each resource kind gets a folder for the family and one under PrivateFiles for each
    // subfamily; ChannelPlan is further split into folders such as Sat and Ter.
    for (const char* folder :
         {"Firmware/A", "Resource/A/ChannelPlan/Sat", "Resource/A/Skins", "Resource/A/PrivateFiles/A1/Skins",
          "Resource/A/PrivateFiles/A2/ChannelPlan/Ter"})
        EXPECT_TRUE(fs::is_directory(Data() / folder)) << folder;
    EXPECT_NE(Log().find("DB Result : &A,A1&&A,A2&"), std::string::npos);
}

TEST_F(DetectTest, CatalogueFallsBackToTheFamilyFileWhenTheServerFails) {
    WriteEquipmentFile(kTwoFamilies);
    CArdelux40Dlg window;
    // Set to true beforehand so that the false expected below proves the load itself cleared it.
    window.CatalogueFromServer = true;
    LoadFamilyCatalogue(window);
    EXPECT_EQ(window.FamilyList, (Strings{L"F,S1", L"F,S2", L"G,S2"}));
    EXPECT_TRUE(window.FamilyResourceList.empty());
    EXPECT_FALSE(window.CatalogueFromServer);
    EXPECT_TRUE(fs::is_directory(Data() / "Resource/F/PrivateFiles/S2"));
    EXPECT_NE(Log().find("Start to get the family and subfamily name from Equipment.xml"), std::string::npos);
}

TEST_F(DetectTest, ServerNamesThatAreNotOneFolderNameMakeNoFolder) {
    ServletDouble servlet(tmp.path(),
                          R"({"/servlet/Family": "RESULT_OK&..,S&A,../../escape&B/x,y&C:\\d,z&A,ok",
                                          "/servlet/Catalog": "RESULT_OK&A@../../kind,Skins&..@Skins"})");
    UseServer(servlet.BaseUrl());
    CArdelux40Dlg window;
    LoadFamilyCatalogue(window);
    // The walk starts above Data(), so a folder made by climbing out of the data folder is found
    // too.
    for (const auto& entry : fs::recursive_directory_iterator(tmp.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "escape" && name != "kind" && name != "x" && name != "y" && name != "z")
            << entry.path();
    }
    // A refused name doesn't stop the rest: the valid A,ok and Skins of the same replies still get
    // their folder.
    EXPECT_TRUE(fs::is_directory(Data() / "Resource/A/PrivateFiles/ok/Skins"));
    EXPECT_NE(Log().find("Folder name refused : ../../escape"), std::string::npos);
}

TEST_F(DetectTest, SubfamilyIdFromTheServerOrTheFamilyFile) {
    WriteEquipmentFile(kTwoFamilies);
    struct Case {
        std::string reply;
        std::wstring family, name, id;
    } cases[] = {
        {"  RESULT_OK12 \\n", L"G", L"S2", L"12"}, // the server's answer wins
        {"NO_SUCH", L"G", L"S2", L"9"},            // the file: the named family, not the first with S2
        {"NO_SUCH", L"F", L"S3", L"NO_SUCH"},      // no subfamily: the server's reply as it was
        {"", L"H", L"S1", L""},
    };
    for (const Case& c : cases) {
        ServletDouble servlet(tmp.path(), "{\"/servlet/Catalog\": \"" + c.reply + "\"}");
        UseServer(servlet.BaseUrl());
        // GetSubFamilyId takes no arguments; the family and name it looks up come from the
        // equipment record.
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_FamilyName = c.family;
            r.E_Name = c.name;
        });
        EXPECT_EQ(GetSubFamilyId(), c.id) << c.reply;
    }
}

// F comes before G in the file, so S2 gives F. The match is case-sensitive, and a miss returns the
// text "Error", not an empty string.
TEST_F(DetectTest, SubfamilyNameGivesTheFirstFamilyThatListsItExactly) {
    WriteEquipmentFile(kTwoFamilies);
    EXPECT_EQ(GetSubFamilyName(L"S2"), L"F");
    EXPECT_EQ(GetSubFamilyName(L"s2"), L"Error");
    EXPECT_EQ(GetSubFamilyName(L"S9"), L"Error");
}

TEST_F(DetectTest, UsbIdsFromTheInstallationFamilyFile) {
    GetFamilyUsbIds();
    EXPECT_EQ(g_strFamilyUsbIds.Get(),
              L"VID_0451&PID_3410$TALISKA-II#VID_2A6E&PID_0060$TALISKA-HD#"
              L"VID_2A6E&PID_0050$MORVEN#VID_2A6E&PID_0051$MORVEN#VID_2A6E&PID_00B0$ORVEX BOX#");
    EXPECT_NE(Log().find("DB Result : Server Error"), std::string::npos);
}

// Elements are taken in document order, so an id pair gets the last FamilyName already passed:
// none for AAAA, whose own name follows it, and F for BBBB. An element named usb_detailsA counts
// like usb_details.
TEST_F(DetectTest, UsbIdsTakeTheFamilyNameWalkedSoFar) {
    WriteEquipmentFile(
        "<F1><Configuration><usb_details><vendor_id>AAAA</vendor_id><product_id>0001</product_id>"
        "</usb_details><FamilyName>F</FamilyName></Configuration></F1>"
        "<F2><Configuration><usb_detailsA><vendor_id>BBBB</vendor_id><product_id>0002</product_id>"
        "</usb_detailsA><FamilyName>G</FamilyName></Configuration></F2>");
    GetFamilyUsbIds();
    EXPECT_EQ(g_strFamilyUsbIds.Get(), L"VID_AAAA&PID_0001$#VID_BBBB&PID_0002$F#");
}

// The blanks go before the three characters are cut: "OK_" is removed, whereas cutting the raw
// reply would leave "K_VID_0451".
TEST_F(DetectTest, UsbIdsFromTheServerLoseTheFirstThreeCharacters) {
    ServletDouble servlet(tmp.path(), R"({"/servlet/Usb": "  OK_VID_0451&PID_3410$F#\n"})");
    UseServer(servlet.BaseUrl());
    GetFamilyUsbIds();
    EXPECT_EQ(g_strFamilyUsbIds.Get(), L"VID_0451&PID_3410$F#");
}

// X-MORVEN contains the text and comes first, so it wins over the exact MORVEN. Each resource
// becomes name*path*tag*extension&, with EMPTY for a missing element.
TEST_F(DetectTest, MorvenResourcesOfTheFirstFamilyContainingTheText) {
    WriteEquipmentFile("<F1><Configuration><FamilyName>X-MORVEN</FamilyName></Configuration><Resource>"
                       "<R1><Name>ChannelPlan</Name></R1><R2><Name>Skins</Name><RootTag>SK</RootTag>"
                       "<RootPath>/sk</RootPath><FileExtension>.skn</FileExtension></R2></Resource></F1>"
                       "<F2><Configuration><FamilyName>MORVEN</FamilyName></Configuration><Resource>"
                       "<R1><Name>Other</Name></R1></Resource></F2>");
    GetMorvenResources(L"MORVEN");
    EXPECT_EQ(g_strMorvenResources.Get(), L"ChannelPlan*EMPTY*EMPTY*EMPTY&Skins*/sk*SK*.skn&");
    // A family that isn't found leaves the global as it was, so an earlier result survives.
    g_strMorvenResources = L"kept";
    GetMorvenResources(L"NONE");
    EXPECT_EQ(g_strMorvenResources.Get(), L"kept");
}

// A catalogue reply with line breaks stays on the log line that quotes it.
TEST_F(DetectTest, CatalogueRepliesKeepToTheirLogLines) {
    // In the raw strings of `table`, \n is a JSON escape that reaches the code as a real line
    // break; in `line` it is the backslash and letter expected in the log.
    const struct {
        const char* table;
        void (*ask)();
        const char* line;
    } cases[] = {
        {R"({"/servlet/Family": "RESULT_OK&A,A1\nFORGED&", "/servlet/Catalog": "RESULT_OK&A@Skins\r\nFORGED"})",
         [] {
             CArdelux40Dlg window;
             LoadFamilyCatalogue(window);
         },
         R"(DB Result : &A,A1\nFORGED&)"},
        {R"({"/servlet/Family": "RESULT_OK&A,A1", "/servlet/Catalog": "RESULT_OK&A@Skins\r\nFORGED"})",
         [] {
             CArdelux40Dlg window;
             LoadFamilyCatalogue(window);
         },
         R"(DB Result : &A@Skins\r\nFORGED)"},
        {R"({"/servlet/Catalog": "RESULT_OK12\n\tFORGED"})", [] { GetSubFamilyId(); },
         R"(Result from database : RESULT_OK12\n\tFORGED)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts with no log, so an earlier case's lines can't satisfy or spoil its
        // checks.
        fs::remove(Data() / "Log" / "Day.log");
        ServletDouble servlet(tmp.path(), c.table);
        UseServer(servlet.BaseUrl());
        c.ask();
        const std::string log = Log();
        // The leading line feed and the closing "<-->" show that the entry starts a line and ends
        // on that same line.
        EXPECT_NE(log.find(std::string("\n") + c.line + "<-->"), std::string::npos) << log;
        for (const char* start : {"\nFORGED", "\rFORGED", "\n\tFORGED"})
            EXPECT_EQ(log.find(start), std::string::npos) << log;
    }
}
