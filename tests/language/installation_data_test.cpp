// The installation data the program reads at start-up and during detection: well-formed, in the layout the
// program writes itself, complete, and in step with the sources it is generated from.
#include "InstallationData.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace installation;

// A file that cannot be read gives the text "<missing>" instead of an empty string, so when only
// one side of a comparison is absent the two sides differ and the test fails there.
std::string Bytes(const fs::path& file) {
    return ax::ReadWholeFile(file).value_or("<missing>");
}

// The file's characters, from UTF-16LE with its byte-order mark or from UTF-8.
std::wstring Characters(const fs::path& file) {
    // The bytes stay in a named local because the views below point into them without copying;
    // they must outlive the conversion. The mark is cut off first, two bytes for UTF-16LE and
    // three for UTF-8, so it does not turn up as a character of the text. Without a mark the bytes
    // are taken as UTF-8.
    const std::string bytes = Bytes(file);
    if (bytes.starts_with("\xFF\xFE")) return ax::Utf16LeToWide(std::string_view(bytes).substr(2));
    const std::string_view utf8 =
        bytes.starts_with("\xEF\xBB\xBF") ? std::string_view(bytes).substr(3) : bytes;
    return ax::Utf8ToWideLossy(utf8);
}

// Exit code 0 means the file is well-formed. No schema or DTD validation is asked for, and --noout
// keeps the parsed document out of the test's output.
bool Xmllint(const fs::path& file) {
    return ax::RunProgram({"xmllint", "--noout", file.string()}) == 0;
}

TEST(InstallationData, XmllintAcceptsEveryFile) {
    // The program looks some keys up by number ("1" in Server.xml, "101" in a language file); such names are
    // not XML names, so those files are checked with the names prefixed and everything else as it stands.
    const std::wregex numberedName(LR"(<(/?)(\d))");
    // The pattern takes a digit right after "<" or "</", so <1> becomes <n1> and </101> becomes
    // </n101>. Opening and closing names change alike and still pair up.
    TempFolder temp;
    std::vector<std::string> refused;
    for (const fs::path& file : XmlFiles()) {
        const std::wstring text = Characters(file);
        fs::path checked = file;
        if (std::regex_search(text, numberedName)) {
            // The copy keeps its path below the data folder, so Language/English.xml becomes
            // Language/English.xml.named.xml in the temporary folder, and files of the same name
            // in different folders stay apart. Its parent folder has to be created before the
            // stream can open it.
            checked = temp.path() / fs::relative(file, kData).string().append(".named.xml");
            fs::create_directories(checked.parent_path());
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the copy before xmllint opens it. Giving it a name would leave the end of the
            // text unwritten at that point.
            std::ofstream(checked, std::ios::binary)
                << ax::WideToUtf8(std::regex_replace(text, numberedName, L"<$1n$2"));
        }
        if (!Xmllint(checked)) refused.push_back(fs::relative(file, kData).string());
    }
    // An empty file list would refuse nothing and pass, hence the lower bound. The tests here read
    // eleven XML files by name: Client, Resource, Server, Equipment, four layout files, the
    // language list and two languages.
    EXPECT_GE(XmlFiles().size(), 11u);
    EXPECT_TRUE(refused.empty()) << "refused: " << ::testing::PrintToString(refused);
}

// The reports draw the layout files' texts in ISO8859-3, which holds no character the files could lack.
TEST(InstallationData, ReportLayoutTextsAreAllInTheReportsCodePage) {
    // iconv exits with an error at a character that ISO-8859-3 lacks. The path is passed as $0,
    // the argument after the script text, so the shell does not split or expand it. Everything
    // directly in the folder is converted, so a file put there must be UTF-16 too.
    for (const auto& entry : fs::directory_iterator(kData / "ConfigFiles"))
        EXPECT_EQ(ax::RunProgram({"sh", "-c", "iconv -f UTF-16 -t ISO-8859-3 \"$0\" > /dev/null", entry.path().string()}),
                  0)
            << entry.path().filename();
}

TEST(InstallationData, EveryFileReadsBackUnchangedAfterTheProgramWritesIt) {
    TempFolder temp;
    for (const fs::path& file : XmlFiles()) {
        SCOPED_TRACE(file.string());
        XmlParseResult result{};
        const XmlTreeNode top = XmlTreeNode::ReadFile(ax::FromPath(file), nullptr, &result);
        // This ends the whole test at the first file that does not parse, since writing and
        // comparing its tree would tell nothing more. The files after it are then not looked at.
        ASSERT_EQ(result.error, 0) << "line " << result.line << ", column " << result.column;
        EXPECT_TRUE(top.IsDeclaration());
        // Only the file name is kept, without its folder. That is enough because the copy is
        // compared before the next file is written, even if that one has the same name.
        const fs::path written = temp.path() / file.filename();
        ASSERT_EQ(top.WriteFile(ax::FromPath(written)), 0);
        // The comparison sits inside EXPECT_TRUE so that a failure prints the message alone;
        // EXPECT_EQ would print the contents of both files.
        EXPECT_TRUE(Bytes(written) == Bytes(file)) << "the file is not in the layout the program writes";
    }
}

// Each script runs with a fresh folder as its only argument and must put its outputs there under
// their shipped names. The comparison is byte for byte, so a script has to give the same bytes on
// each run; a creation time written into a PDF would make this fail.
TEST(InstallationData, GeneratedFilesMatchTheirSources) {
    struct Generator {
        const char* script;
        const char* dataFolder;
        std::vector<const char*> outputs;
    };
    const Generator generators[] = {
        {"resources/language/make_language.py", "Language", {"English.xml", "Castellano.xml"}},
        {"resources/help/make_help.py", "Help", {"Ardelux4_eng.pdf", "Ardelux4_spa.pdf"}},
    };
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.script);
        TempFolder temp;
        const std::string script = (fs::path(ARDELUX_SOURCE_DIR) / generator.script).string();
        ASSERT_EQ(ax::RunProgram({"python3", script, temp.path().string()}), 0);
        for (const char* output : generator.outputs)
            EXPECT_TRUE(Bytes(temp.path() / output) == Bytes(kData / generator.dataFolder / output))
                << output << " differs from what its source gives; run the script and commit the result";
    }
}

// Phrases are sought as exact bytes in the text pdftotext extracts, so accented ones rely on its
// UTF-8 output matching these literals. A phrase that the page layout breaks over two lines is not
// found; choose ones that stay on one line.
TEST(InstallationData, UserGuidesAreSearchableText) {
    const std::pair<const char*, std::vector<std::string>> guides[] = {
        {"Ardelux4_eng.pdf", {"Connecting an instrument", "Automatic Update", "Where files go", "port 2222"}},
        {"Ardelux4_spa.pdf", {"Conectar un equipo", "Actualización automática", "Dónde se guardan", "2222"}},
    };
    TempFolder temp;
    for (const auto& [guide, phrases] : guides) {
        SCOPED_TRACE(guide);
        const fs::path text = temp.path() / "guide.txt";
        // Both guides are extracted to the same guide.txt. Stopping here on failure keeps the
        // second guide from being judged by the text left from the first.
        ASSERT_EQ(
            ax::RunProgram({"pdftotext", "-enc", "UTF-8", (kData / "Help" / guide).string(), text.string()}),
            0);
        const std::string content = Bytes(text);
        for (const std::string& phrase : phrases)
            EXPECT_NE(content.find(phrase), std::string::npos) << phrase;
    }
}

// Every key the program reads or writes: a write never creates a key, so each must be there.
TEST(InstallationData, SettingsFilesHoldEveryKeyTheProgramReads) {
    // A key is a path of element names below the root, parted by "/". The root's own name is not
    // part of it.
    const std::pair<const char*, std::vector<std::wstring>> files[] = {
        {"Client.xml",
         {L"Others/Language", L"Others/Version", L"Others/FtpMode", L"Others/StartUp", L"Others/LastLaunch",
          L"Others/Rem_Date", L"Others/korvan_weburl", L"KorvanLogo/Logo", L"KorvanLogo/Logo_Proportion",
          L"KorvanLogo/Logo_Stretch", L"SendEmail/MailServer", L"SendEmail/To", L"SendEmail/From",
          L"SendEmail/Subject", L"SendEmail/AuthUser", L"SendEmail/AuthPassword", L"XON/TimeOut",
          L"ACK/TimeOut", L"PlanWebsite"}},
        {"Resource.xml", {L"1", L"2", L"3"}},
        {"Server.xml",
         {L"Server_Location",
          L"Servlet_Path",
          L"1",
          L"2",
          L"3",
          L"5",
          L"6",
          L"7",
          L"8",
          L"9",
          L"10",
          L"11",
          L"12",
          L"13",
          L"14",
          L"15",
          L"16",
          L"FtpAddress",
          L"ftpuser",
          L"ftppass"}},
        {"ConfigFiles/Generic_Config.xml", {L"Identification", L"Address", L"OBS"}},
        {"ConfigFiles/Zell_Config.xml", {L"AnalogueTransmitter", L"AnalogueCH5Transmitter",
                                         L"DigitalTransmitter",  L"FMTransmitter",
                                         L"DABTransmitter",      L"SatPosOne",
                                         L"SatPosTwo",           L"ProjectEngr",
                                         L"SiteAddress",         L"EngrName",
                                         L"OnBehalfOf",          L"TerAnalogMin",
                                         L"TerAnalogMax",        L"FMPowerMin",
                                         L"FMPowerMax",          L"DABPowerMin",
                                         L"DABPowerMax",         L"TerDigitalCNMin",
                                         L"TerDigitalPowerMin",  L"TerDigitalPowerMax",
                                         L"SatDigitalCNMin",     L"SatDigitalPowerMin",
                                         L"SatDigitalPowerMax"}},
    };
    for (const auto& [name, keys] : files) {
        SCOPED_TRACE(name);
        const XmlTreeNode root = Root(kData / name);
        ASSERT_FALSE(root.IsEmpty());
        for (const std::wstring& key : keys) {
            XmlTreeNode node = root;
            // Takes one name per round. For "Others/Language", 15 characters long, the slash at 6
            // gives "Others" and from becomes 7; then no slash is found, min turns npos into 15,
            // "Language" is taken and from becomes 16, which ends the loop. A key without a slash
            // takes one round.
            for (size_t from = 0; from <= key.size();) {
                const size_t slash = std::min(key.find(L'/', from), key.size());
                // The walk does not stop at a missing name; it relies on a look-up in an empty
                // node giving an empty node again, so the check after the loop covers a gap at any
                // depth.
                node = node.GetChildNodeByName(key.substr(from, slash - from).c_str());
                from = slash + 1;
            }
            EXPECT_FALSE(node.IsEmpty()) << ax::WideToUtf8(key);
        }
    }
    const XmlTreeNode client = Root(kData / "Client.xml");
    EXPECT_EQ(Text(client.GetChildNodeByName(L"Others").GetChildNodeByName(L"Language")), L"English");
    EXPECT_EQ(Text(client.GetChildNodeByName(L"Others").GetChildNodeByName(L"Version")), L"4.32");
    // No account of any real server ships with the program.
    const XmlTreeNode server = Root(kData / "Server.xml");
    // An element without text reads as "", so this shows only that no value is filled in. That the
    // elements exist is shown by the key lists above.
    for (const wchar_t* secret : {L"ftpuser", L"ftppass"})
        EXPECT_EQ(Text(server.GetChildNodeByName(secret)), L"");
    for (const wchar_t* secret : {L"AuthUser", L"AuthPassword"})
        EXPECT_EQ(Text(client.GetChildNodeByName(L"SendEmail").GetChildNodeByName(secret)), L"");
}

// The table element of a layout file must hold the header lines and the numbered heading lines its writer
// draws; a missing element would empty the rest of that page.
TEST(InstallationData, ReportLayoutsHoldEveryLineTheirTablesDraw) {
    struct Table {
        const char* file;
        const wchar_t* group;
        const wchar_t* table;
        // Line numbers, not a count, because they may have gaps: TABLETDT34BA lists 1, 2 and 4, so
        // its TableLine3 is not asked for.
        std::vector<int> headerLines; // the lines that carry a text
        // The second number is a count, so {3, 6} asks for Line1 to Line6 of ColHeading3. Heading
        // numbers may skip: TABLEICT33A goes from 4 to 6.
        std::vector<std::pair<int, int>> headings; // heading number, lines
    };
    const Table tables[] = {
        {"ICT_Config.xml", L"ICTICTOM", L"TABLEICTICTOM", {1, 2, 3}, {{1, 2}, {2, 2}, {3, 5}, {4, 5}}},
        {"ICT_Config.xml", L"ICTSatTables", L"TABLEICT43", {1, 2}, {{1, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"ICT_Config.xml", L"ICTSatTables", L"TABLEICT44", {1, 2}, {{1, 2}, {2, 2}}},
        {"ICT_Config.xml", L"ICTSatTables", L"TABLEICT33Bb", {1, 2, 3, 4, 5}, {{1, 2}, {2, 2}, {3, 3}, {4, 3}}},
        {"ICT_Config.xml",
         L"ICTTerTables",
         L"TABLEICT33A",
         {1, 2, 3},
         {{1, 2}, {2, 1}, {3, 2}, {4, 2}, {6, 4}, {7, 2}}},
        {"ICT_Config.xml", L"ICTTerTables", L"TABLEICT33Ba", {1, 2, 3, 4}, {{1, 2}, {2, 2}, {3, 6}, {4, 4}, {5, 4}}},
        {"ICT_Config.xml", L"ICTTerTables", L"TABLEICT34", {1, 2}, {{1, 1}, {2, 3}}},
        {"TDT_Config.xml", L"TDTSatTables", L"TABLETDT42", {1, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
        {"TDT_Config.xml", L"TDTSatTables", L"TABLETDT43", {1, 2, 3}, {{1, 1}, {2, 2}}},
        {"TDT_Config.xml",
         L"TDTTerTables",
         L"TABLETDT34A",
         {1, 2, 3},
         {{1, 2}, {2, 1}, {3, 2}, {4, 2}, {6, 4}, {7, 2}}},
        {"TDT_Config.xml", L"TDTTerTables", L"TABLETDT34BA", {1, 2, 4}, {{1, 2}, {2, 2}, {3, 6}, {4, 4}, {5, 4}}},
        {"TDT_Config.xml", L"TDTTerTables", L"TABLETDT35", {1, 2}, {{1, 1}, {2, 3}}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(ax::WideToUtf8(t.table));
        const XmlTreeNode group = Root(kData / "ConfigFiles" / t.file).GetChildNodeByName(t.group);
        // Only groups with "Tables" in their name are asked for a PageHeader. ICTICTOM has none in
        // its name and is exempt; the match is case-sensitive, so its table's name would not count
        // either.
        if (std::wstring(t.group).find(L"Tables") != std::wstring::npos) {
            EXPECT_FALSE(group.GetChildNodeByName(L"PageHeader").IsEmpty());
        }
        const XmlTreeNode table = group.GetChildNodeByName(t.table);
        // Comparing with "" catches an element that is there but blank as well as one that yields
        // no text.
        for (int line : t.headerLines)
            EXPECT_NE(Text(table.GetChildNodeByName(L"TableHeader")
                               .GetChildNodeByName((L"TableLine" + std::to_wstring(line)).c_str())),
                      L"")
                << "TableLine" << line;
        for (const auto& [heading, lines] : t.headings)
            for (int line = 1; line <= lines; ++line)
                EXPECT_NE(Text(table.GetChildNodeByName(L"ColumnHeader")
                                   .GetChildNodeByName((L"ColHeading" + std::to_wstring(heading)).c_str())
                                   .GetChildNodeByName((L"Line" + std::to_wstring(line)).c_str())),
                          L"")
                    << "ColHeading" << heading << " Line" << line;
    }
}

struct Family {
    std::wstring name, format, commandType, baud;
    std::vector<std::wstring> usbIds, subfamilies;
    // One inner vector per kind, with its texts in the order given here. The consistency test
    // reads the name at index 0 and the root tag at index 1, so the order must match the key list
    // in ReadFamilies.
    std::vector<std::vector<std::wstring>> kinds; // Name, RootTag, RootPath, FileExtension
};

// Flattens Equipment.xml into plain strings, one Family per child of the root, and checks the
// structure on the way. The checks are EXPECTs because a gtest ASSERT cannot be used in a function
// that returns a value; reading therefore goes on after a fault, with "" for texts not found.
std::vector<Family> ReadFamilies() {
    std::vector<Family> families;
    const XmlTreeNode root = Root(kData / "Equipment.xml");
    EXPECT_EQ(std::wstring(root.GetName() ? root.GetName() : L""), L"Equipment_Family");
    for (int i = 0; i < root.ChildCount(); ++i) {
        const XmlTreeNode family = root.GetChildNode(i);
        const XmlTreeNode config = family.GetChildNodeByName(L"Configuration");
        Family f;
        f.name = Text(config.GetChildNodeByName(L"FamilyName"));
        f.format = Text(config.GetChildNodeByName(L"FileFormat"));
        f.commandType = Text(config.GetChildNodeByName(L"CmdType"));
        f.baud = Text(config.GetChildNodeByName(L"Baud"));
        // The texts read above are "" both for an absent element and for a blank one. This loop
        // tells them apart: an element may be blank but must be present.
        for (const wchar_t* key :
             {L"FamilyName", L"FamilyID", L"FileFormat", L"Baud", L"Command", L"Version", L"EID", L"CmdType",
              L"RecoveryFilePath", L"RecoveryFilePatch", L"BootFlag"})
            EXPECT_FALSE(config.GetChildNodeByName(key).IsEmpty())
                << ax::WideToUtf8(f.name) << " lacks " << ax::WideToUtf8(key);
        for (int c = 0; c < config.ChildCount(); ++c) {
            const XmlTreeNode usb = config.GetChildNode(c);
            // A family may have several of these elements, or none, so they are found by part of
            // their name among all children of Configuration. Vendor 0451 and product 3410 give
            // "VID_0451&PID_3410".
            if (std::wstring(usb.GetName()).find(L"usb_details") != std::wstring::npos)
                f.usbIds.push_back(L"VID_" + Text(usb.GetChildNodeByName(L"vendor_id")) + L"&PID_" +
                                   Text(usb.GetChildNodeByName(L"product_id")));
        }
        const XmlTreeNode subfamilies = family.GetChildNodeByName(L"Subfamily");
        for (int s = 0; s < subfamilies.ChildCount(); ++s) {
            f.subfamilies.push_back(Text(subfamilies.GetChildNode(s).GetChildNodeByName(L"SubFamilyName")));
            EXPECT_NE(Text(subfamilies.GetChildNode(s).GetChildNodeByName(L"ID")), L"");
        }
        const XmlTreeNode kinds = family.GetChildNodeByName(L"Resource");
        for (int k = 0; k < kinds.ChildCount(); ++k) {
            std::vector<std::wstring> kind;
            for (const wchar_t* key : {L"Name", L"RootTag", L"RootPath", L"FileExtension"})
                kind.push_back(Text(kinds.GetChildNode(k).GetChildNodeByName(key)));
            f.kinds.push_back(kind);
        }
        families.push_back(f);
    }
    return families;
}

// The result points into the caller's vector, so it holds only while that vector lives and is not
// changed. It is null when no family has exactly this name.
const Family* FindFamily(const std::vector<Family>& families, const std::wstring& name) {
    for (const Family& f : families)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(InstallationData, EquipmentFamiliesAreConsistent) {
    const std::vector<Family> families = ReadFamilies();
    // An unreadable Equipment.xml gives an empty list, over which the loop below would pass
    // without checking anything.
    ASSERT_GE(families.size(), 4u);
    // These sets span all families, so a repeat is caught across families as well as within one:
    // insert reports false in .second when the value is already there.
    std::set<std::wstring> names, subfamilies, usbIds;
    // Four upper-case hexadecimal digits on each side, matched against the whole id. A lower-case
    // digit fails, and so does a missing number, which leaves "VID_&PID_" or one half of it bare.
    const std::wregex usbId(LR"(VID_[0-9A-F]{4}&PID_[0-9A-F]{4})");
    for (const Family& f : families) {
        SCOPED_TRACE(ax::WideToUtf8(f.name));
        EXPECT_TRUE(names.insert(f.name).second) << "family listed twice";
        // Identification refuses any other pairing.
        EXPECT_TRUE((f.format == L"XML" && f.commandType == L"2") ||
                    (f.format == L"BINARY" && (f.commandType == L"0" || f.commandType == L"1")));
        EXPECT_TRUE(f.baud == L"9600" || f.baud == L"19200" || f.baud == L"115200" || f.baud == L"230400");
        EXPECT_FALSE(f.subfamilies.empty());
        // A model name names one family: the look-up takes the first family that lists it.
        for (const std::wstring& s : f.subfamilies)
            EXPECT_TRUE(subfamilies.insert(s).second) << "model twice";
        // Port enumeration finds an id anywhere in the joined list and takes the first family after it.
        for (const std::wstring& id : f.usbIds) {
            EXPECT_TRUE(std::regex_match(id, usbId)) << ax::WideToUtf8(id);
            EXPECT_TRUE(usbIds.insert(id).second) << "USB id listed twice";
        }
    }

    const Family* classic = FindFamily(families, L"TALISKA");
    ASSERT_TRUE(classic);
    EXPECT_TRUE(classic->usbIds.empty()) << "the classic family is found by probing its serial port";
    EXPECT_EQ(classic->format, L"BINARY");

    // The shared converter id is believed only for this family, after a probe.
    const Family* shared = FindFamily(families, L"TALISKA-II");
    ASSERT_TRUE(shared);
    // Compares the whole list, so a second id for this family fails as much as a different one.
    EXPECT_EQ(shared->usbIds, std::vector<std::wstring>{L"VID_0451&PID_3410"});
    ASSERT_TRUE(FindFamily(families, L"TALISKA-HD"));
    ASSERT_TRUE(FindFamily(families, L"ORVEX BOX"));

    const Family* morven = nullptr;
    // Keeps the first family whose name contains the word; later matches leave the pointer as it
    // is.
    for (const Family& f : families)
        if (f.name.find(L"MORVEN") != std::wstring::npos) morven = morven ? morven : &f;
    ASSERT_TRUE(morven);
    EXPECT_EQ(morven->format, L"XML");
    std::map<std::wstring, std::wstring> rootTags;
    for (const auto& kind : morven->kinds) {
        EXPECT_NE(kind[0], L"") << "a kind without a name makes no folder";
        rootTags[kind[0]] = kind[1];
    }
    // Indexing the map with a kind that was not listed adds an empty text, so a missing kind shows
    // up as a failed comparison with "". If a kind were listed twice, the later root tag would
    // count.
    EXPECT_EQ(rootTags[L"ChannelPlan"], L"CHANNEL-SET");
    EXPECT_EQ(rootTags[L"Datalogger"], L"DATALOGGER");
}

// The element names in Language.xml serve three ends: their order is checked, each names a file in
// the same folder, and that file's root element must bear the same name. "Castellano" thus leads
// to Castellano.xml with the root Castellano.
TEST(InstallationData, LanguageListNamesTheShippedLanguages) {
    const std::vector<std::wstring> names = ChildNames(Root(kData / "Language" / "Language.xml"));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"English", L"Castellano"}));
    for (const std::wstring& name : names) {
        const XmlTreeNode root = Root(kData / "Language" / (ax::WideToUtf8(name) + ".xml"));
        // The guard for a null name turns a root without one into "", so it fails the comparison
        // instead of building a string from a null pointer.
        EXPECT_EQ(std::wstring(root.GetName() ? root.GetName() : L""), name);
    }
}

} // namespace
