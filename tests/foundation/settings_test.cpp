/*
 * Checks the settings kept in Client.xml, Resource.xml, Server.xml and User.conf, the language
 * texts, and the defaults and timeouts derived from them. Tests write small files into a data and
 * a program folder, work through one Xml_GlobalObj, and look at the values returned, the files,
 * the log or the collected error boxes. LoadTimeouts and LoadResourceDefaults take no object and
 * find it through g_pXmlGlobalObj, which the fixture sets. The equipment record at the end lives
 * in memory and needs neither files nor fixture.
 */
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/XmlDocument.h"
#include "platform/TempFolder.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A data folder and a program folder of its own; error boxes are collected instead of shown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data);
        fs::create_directories(program);
        g_strDataFolder = data.wstring();
        g_strProgramFolder = program.wstring();
        // The handler captures this fixture, so TearDown has to remove it before the object goes.
        SetXmlErrorBoxHandler(
            [this](const std::wstring& text, const std::wstring&) { boxes.push_back(text); });
        g_pXmlGlobalObj = &settings;
    }
    void TearDown() override {
        g_pXmlGlobalObj = nullptr;
        SetXmlErrorBoxHandler(nullptr);
    }
    std::string LogText() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    TempFolder tmp;
    const fs::path data = tmp.path() / "data";
    const fs::path program = tmp.path() / "program";
    // Built before SetUp names the folders and before a test writes its files, so these tests rely
    // on paths and files being looked up at each access and not in the constructor.
    Xml_GlobalObj settings;
    std::vector<std::wstring> boxes;
};

// English.xml names text n "n + 101"; other languages name their elements as they like.
void WriteLanguages(const fs::path& program) {
    std::wstring english = L"<English>\n";
    // Writes 241 texts, from 0 in element 101 to 240 in element 341.
    for (int n = 0; n <= 240; ++n) {
        const std::wstring name = std::to_wstring(n + 101);
        english += L"<" + name + L">English " + std::to_wstring(n) + L"</" + name + L">\n";
    }
    WriteXmlFile(program / "Language" / "English.xml", english + L"</English>\n");
    // The empty middle element tests that a blank text keeps its place, so that the third one
    // stays number 2.
    WriteXmlFile(program / "Language" / "Italiano.xml",
                 L"<Italiano>\n<a>Italiano 0</a>\n<b/>\n<c>Italiano 2</c>\n</Italiano>\n");
    WriteXmlFile(program / "Language" / "Bare.xml", L"<Bare>\n<a>no declaration</a>\n</Bare>\n", false);
}

} // namespace

TEST_F(SettingsTest, ClientValuesAreReadAndWrittenBackAtOnce) {
    WriteXmlFile(data / "Client.xml",
                 ClientXml(L"<Language>English</Language><FtpMode>Active</FtpMode>", L"3"));
    EXPECT_EQ(settings.GetClientValue(L"Others", L"Language"), L"English");
    EXPECT_EQ(settings.GetClientValue(L"others", L"FTPMODE"), L"Active") << "look-ups ignore case";
    EXPECT_EQ(settings.GetClientValue(L"Others", L"Missing"), L"");

    // The order is section, value, key, while GetClientValue takes section and key. As all are
    // strings, the compiler won't notice if they are swapped.
    settings.SetClientValue(L"XON", L"7", L"TimeOut");
    EXPECT_EQ(settings.GetClientValue(L"XON", L"TimeOut"), L"7");
    EXPECT_EQ(settings.GetClientValue(L"Others", L"FtpMode"), L"Active");
    // rfind with position 0 tests the beginning of the text alone: the declaration must be the
    // first line and occur before the root.
    EXPECT_EQ(
        ReadXmlFile(data / "Client.xml").rfind(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client>\n", 0),
        0u);
    // Client.xml has to be the single entry of the data folder, so neither a temporary file nor a
    // log folder may be left.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1)
        << "no temporary left";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, AMissingKeyOrFileIsNeverCreated) {
    WriteXmlFile(data / "Client.xml", ClientXml(L"<Language>English</Language>"));
    // An unknown key and an unknown section are both dropped without an error box; the two boxes
    // counted below come from Resource.xml.
    settings.SetClientValue(L"Others", L"x", L"NewKey");
    settings.SetClientValue(L"NewSection", L"x", L"Version");
    const std::wstring after = ReadXmlFile(data / "Client.xml");
    EXPECT_EQ(after.find(L"NewKey"), std::wstring::npos);
    EXPECT_EQ(after.find(L"NewSection"), std::wstring::npos);
    EXPECT_EQ(settings.GetClientValue(L"Others", L"NewKey"), L"");

    // The value comes first and the key second, the reverse of what FillClientValue expects.
    settings.SetResourceValue(L"Binary", L"1");
    EXPECT_FALSE(fs::exists(data / "Resource.xml"));
    EXPECT_EQ(settings.GetResourceValue(L"1"), L"");
    ASSERT_EQ(boxes.size(), 2u) << "one box per access to the missing file";
    EXPECT_NE(boxes[0].find(L"Error: File not found"), std::wstring::npos);
}

TEST_F(SettingsTest, ServerAndResourceValues) {
    WriteXmlFile(program / "Server.xml", L"<Server>\n<Server_Location>https://x.example</Server_Location>\n"
                                         L"<ftppass>secret</ftppass>\n</Server>\n");
    // XML names may not begin with a digit, yet these files use such elements, so a strict XML
    // parser could not replace the present one.
    WriteXmlFile(data / "Resource.xml", L"<Resource>\n<1>Text</1>\n<2/>\n<3>/somewhere</3>\n</Resource>\n");
    // Server.xml is read from the program folder, while Resource.xml above lies in the data
    // folder.
    EXPECT_EQ(settings.GetServerValue(L"server_location"), L"https://x.example");
    settings.SetResourceValue(L"Binary", L"1");
    EXPECT_EQ(settings.GetResourceValue(L"1"), L"Binary");
    EXPECT_EQ(settings.GetResourceValue(L"3"), L"/somewhere");
}

// The user's file takes the place of the installation's value key by key, and is made private when others
// could read it; codes and passwords never reach the log.
TEST_F(SettingsTest, CredentialsComeFromTheUsersFileFirst) {
    WriteXmlFile(program / "Server.xml",
                 L"<Server>\n<AccessCode0>*5820&amp;</AccessCode0>\n<AccessCode1/>\n"
                 L"<ftpuser>shipped</ftpuser>\n<ftppass>shipped-pw</ftppass>\n"
                 L"<Server_Location>https://x.example</Server_Location>\n</Server>\n");
    WriteXmlFile(data / "Client.xml", L"<Client>\n<SendEmail><AuthUser>c2hpcHBlZA==</AuthUser>"
                                      L"<AuthPassword>cHc=</AuthPassword></SendEmail>\n</Client>\n");
    const fs::path own = data / "User.conf";
    // The file begins with a UTF-8 byte-order mark and mixes CR LF with LF line ends. The value of
    // ftppass holds spaces and an "=" of its own, so a line may be split at the first "=" only.
    ASSERT_TRUE(ax::ReplaceFile(own, "\xEF\xBB\xBF# ftppass = commented\r\n"
                                     "accesscode0 = *1111&\r\n"
                                     "  ftppass=  p w = x  \n"
                                     "AuthUser = first\nAuthUser = last\n"
                                     "AuthPassword =\n"
                                     "Server_Location = https://elsewhere.example\n"
                                     "no equals sign\n"));
    // Readable by group and others, mode 0644, so that reading a credential has something to
    // tighten.
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);

    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"AccessCode0", L"*1111&"}, // the user's, found without regard to case
        {L"AccessCode1", L""},       // empty in both
        {L"ftpuser", L"shipped"},    // not in the user's file
        {L"ftppass", L"p w = x"},    // everything after the first "=", trimmed
        {L"AuthUser", L"last"},      // the last line of a key counts
        {L"AuthPassword", L"cHc="},  // an empty value is not set
        {L"Server_Location", L""},   // not a credential
    };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(settings.GetCredential(key), value) << std::wstring(key);
    // The look-ups above have taken the rights of group and others away, which leaves mode 0600.
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(LogText().find("User.conf could be read by other users"), std::string::npos);

    // The test adds no secrets itself: GetCredential must have registered the values it returned,
    // so the order of look-up first and log line second matters.
    WriteLog(L"sent *1111& and p w = x as cHc= for last");
    const std::string log = LogText();
    EXPECT_EQ(log.find("*1111&"), std::string::npos);
    EXPECT_EQ(log.find("p w = x"), std::string::npos);
    EXPECT_NE(log.find("for last"), std::string::npos) << "user names are no secret";
    EXPECT_TRUE(boxes.empty());
}

// Each write replaces the whole file. If a thread worked from a stale copy, it would put back an
// older value of another thread's key, and that key would not end at 20.
TEST_F(SettingsTest, ConcurrentWritesToOneFileLoseNothing) {
    std::wstring others;
    constexpr int kThreads = 8;
    for (int t = 0; t < kThreads; ++t)
        others += L"<K" + std::to_wstring(t) + L">none</K" + std::to_wstring(t) + L">";
    WriteXmlFile(data / "Client.xml", ClientXml(others));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread writes to a key of its own, so the last number of its loop is the known
            // result whatever the interleaving.
            for (int i = 0; i <= 20; ++i)
                settings.SetClientValue(L"Others", std::to_wstring(i), L"K" + std::to_wstring(t));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(settings.GetClientValue(L"Others", L"K" + std::to_wstring(t)), L"20");
}

TEST_F(SettingsTest, SettingTheLanguageReloadsTheTexts) {
    WriteLanguages(program);
    WriteXmlFile(data / "Client.xml", ClientXml(L"<Language>English</Language>"));
    settings.LoadLanguage(L"English");
    EXPECT_EQ(settings.GetLanguageText(0), L"English 0");
    EXPECT_EQ(settings.GetLanguageText(235), L"English 235");

    // Storing the key spelled exactly "Language" also loads that language, with no call of
    // LoadLanguage.
    settings.SetClientValue(L"Others", L"Italiano", L"Language");
    EXPECT_EQ(settings.LanguageName(), L"Italiano");
    // Texts are numbered by their position in the file and not by element name, so a, b and c
    // become 0, 1 and 2.
    EXPECT_EQ(settings.LanguageTexts(), (std::vector<std::wstring>{L"Italiano 0", L"", L"Italiano 2"}));

    settings.SetClientValue(L"Others", L"English", L"language"); // another letter case: stored, not loaded
    EXPECT_EQ(settings.GetClientValue(L"Others", L"Language"), L"English");
    EXPECT_EQ(settings.LanguageName(), L"Italiano");

    // Takes the element name and not the text number: 336 is 235 + 101.
    EXPECT_EQ(settings.GetEnglishText(L"336"), L"English 235") << "English whatever language is loaded";
    EXPECT_EQ(settings.GetEnglishText(L"999"), L"");
}

TEST_F(SettingsTest, AMissingTextIsEmptyAndLogged) {
    WriteLanguages(program);
    settings.LoadLanguage(L"Italiano");
    // Italiano has the texts 0 to 2, so 3 is the first number past the end. It and a negative
    // number both give an empty text.
    EXPECT_EQ(settings.GetLanguageText(3), L"");
    EXPECT_EQ(settings.GetLanguageText(-1), L"");
    EXPECT_EQ(LogText().rfind("Language text 3 is missing<-->", 0), 0u);

    settings.LoadLanguage(L"Bare"); // without the declaration line the walk lands below the root
    EXPECT_TRUE(settings.LanguageTexts().empty());
    settings.LoadLanguage(L"Missing");
    EXPECT_TRUE(settings.LanguageTexts().empty());
    // The name is kept although no texts could be loaded, so it does not prove that the language
    // is there.
    EXPECT_EQ(settings.LanguageName(), L"Missing");
}

// The element names themselves are the languages, counted from 0, and a position past the end
// gives an empty name.
TEST_F(SettingsTest, LanguageListGivesNamesByPosition) {
    WriteXmlFile(program / "Language" / "Language.xml",
                 L"<Language>\n<English/>\n<Castellano/>\n</Language>\n");
    EXPECT_EQ(GetLanguageName(0), L"English");
    EXPECT_EQ(GetLanguageName(1), L"Castellano");
    EXPECT_EQ(GetLanguageName(2), L"");
}

TEST_F(SettingsTest, TimeoutsComeFromClientSettings) {
    // The files hold seconds and the globals milliseconds. An empty text gives the defaults of
    // 3000 and 15000, but one without a number gives 0, and " 5x" counts as 5. 99999999 seconds
    // would overflow an int, so they are cut to 2147483 seconds, the largest count that fits once
    // multiplied by 1000.
    struct Case {
        std::wstring xon, ack;
        int xonMs, ackMs;
    } cases[] = {
        {L"2", L"20", 2000, 20000},
        {L"", L"", 3000, 15000},
        {L"abc", L" 5x", 0, 5000},
        {L"-1", L"99999999", -1000, 2147483000},
    };
    for (const Case& c : cases) {
        WriteXmlFile(data / "Client.xml", ClientXml(L"", c.xon, c.ack));
        LoadTimeouts();
        EXPECT_EQ(g_nXonTimeout.load(), c.xonMs) << std::string(c.xon.begin(), c.xon.end());
        EXPECT_EQ(g_nAckTimeout.load(), c.ackMs) << std::string(c.ack.begin(), c.ack.end());
    }
}

TEST_F(SettingsTest, ResourceDefaultsFillEmptyOrStaleValues) {
    // Element 1 is empty and element 2 names a folder that does not exist, the two states that
    // have to be replaced.
    WriteXmlFile(data / "Resource.xml",
                 L"<Resource>\n<1/>\n<2>" + (tmp.path() / "gone").wstring() + L"</2>\n<3/>\n</Resource>\n");
    LoadResourceDefaults();
    EXPECT_EQ(settings.GetResourceValue(L"1"), L"Binary");
    // A folder that is gone is replaced by the data folder.
    EXPECT_EQ(settings.GetResourceValue(L"2"), data.wstring());

    settings.SetResourceValue(L"Text", L"1");
    // This folder was created in SetUp, so it counts as valid and the second call has to leave it
    // alone.
    settings.SetResourceValue(program.wstring(), L"2");
    LoadResourceDefaults();
    EXPECT_EQ(settings.GetResourceValue(L"1"), L"Text");
    EXPECT_EQ(settings.GetResourceValue(L"2"), program.wstring());
}

TEST_F(SettingsTest, FillClientValueAddsOrFillsOnlyAnEmptyKey) {
    WriteXmlFile(data / "Client.xml", ClientXml(L"<Language>English</Language>"));
    settings.FillClientValue(L"Others", L"FtpMode", L"Active");
    EXPECT_EQ(settings.GetClientValue(L"Others", L"FtpMode"), L"Active");

    // The file is replaced behind the settings object's back, and the next call has to work on the
    // new content.
    WriteXmlFile(data / "Client.xml", ClientXml(L"<FtpMode></FtpMode>"));
    settings.FillClientValue(L"Others", L"FtpMode", L"Active");
    // The second call finds the key filled and must not add another element.
    settings.FillClientValue(L"Others", L"FtpMode", L"Active");
    const std::wstring text = ReadXmlFile(data / "Client.xml");
    // The first and the last opening tag are at the same place, so there is one. The closing tag
    // does not match because of its slash.
    EXPECT_EQ(text.find(L"<FtpMode"), text.rfind(L"<FtpMode")) << "one element, filled";
    EXPECT_EQ(settings.GetClientValue(L"Others", L"FtpMode"), L"Active");

    settings.SetClientValue(L"Others", L"Passive", L"FtpMode");
    settings.FillClientValue(L"Others", L"FtpMode", L"Active");
    EXPECT_EQ(settings.GetClientValue(L"Others", L"FtpMode"), L"Passive");
}

TEST(EquipmentRecord, ClearingKeepsOptionsAndProductNumber) {
    Xml_GlobalObj settings;
    EXPECT_EQ(settings.Equipment().CommandType, -1);
    EXPECT_EQ(settings.Equipment().BaudRate, -1);
    settings.UpdateEquipment([](EquipmentRecord& r) {
        // The braces fill the members in the order of their declaration, so a member inserted into
        // EquipmentRecord would shift the values here.
        r = {0x21,       0x3,   1,     77,   2222,   115200, L"NAME",    L"1.0",
             L"ttyUSB0", L"SN", L"PN", L"F", L"FAM", L"XML", L"10.0.0.2"};
    });
    settings.ClearEquipmentRecord();
    // A copy taken after the clearing; later updates of the settings object would not show in it.
    const EquipmentRecord r = settings.Equipment();
    EXPECT_EQ(r.Options, 0x21);
    EXPECT_EQ(r.OptionsExt, 0x3);
    EXPECT_EQ(r.E_ProductNo, L"PN");
    EXPECT_EQ(r.CommandType, -1);
    EXPECT_EQ(r.EquipmentId, -1);
    EXPECT_EQ(r.TelnetPort, -1);
    // Clearing sets the baud rate to 0, whereas a new record starts with -1, so a cleared record
    // is not the same as a new one.
    EXPECT_EQ(r.BaudRate, 0);
    EXPECT_TRUE(r.E_Name.empty() && r.E_Version.empty() && r.E_ComPort.empty() && r.E_SerialNo.empty() &&
                r.E_FamilyID.empty() && r.E_FamilyName.empty() && r.E_FileFormat.empty() &&
                r.E_TelnetIP.empty());
}
