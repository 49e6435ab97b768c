// Joining a Morven data logger main file with its child files: the joined bytes, the installation folders,
// the collection from the unit with its commands, and the names and failures that must leave files alone.
#include "ResourceFixture.h"

#include "platform/Text.h"
#include "resource/DataLoggerJoin.h"

using namespace ax::resource;
namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives "<missing>", which no expected text here equals, so an absent
// file fails a comparison readably and is not taken for an empty one.
std::string Read(const fs::path& path) {
    return ax::ReadWholeFile(path).value_or("<missing>");
}

// The layout is uneven on purpose of the checks below: tabs, spaces, blanks after </NAME> and both
// "/>" and " />" occur, so a joined file shows what the join does to the lines it copies. The two
// hrefs fix the child order, T1.xml before T2.xml.
const std::string kMain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<DATALOGGER>\r\n"
                          "\t<NAME>roof</NAME>   \r\n"
                          "    <TEST>\r\n"
                          "\t\t<TESTPOINT href=\"T1.xml\"/>\r\n"
                          "\t\t<TESTPOINT href=\"T2.xml\" />\r\n"
                          "\t</TEST>\r\n"
                          "</DATALOGGER>\r\n";
// What a joined kMain starts with: its lines before <TEST> without the indentation and the
// trailing blanks, each still ended by CR LF.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATALOGGER>\r\n<NAME>roof</NAME>\r\n";

class JoinTest : public ResourceTest {
protected:
    // Not made by SetUp: the first Put of a test creates it along with the file.
    fs::path folder = tmp.path() / "dl";
    std::wstring Wide(const fs::path& p) const { return ax::FromPath(p); }
};

} // namespace

TEST_F(JoinTest, ReceivedChildrenAreJoinedWholeAndRemoved) {
    Put(folder / "DL01.xml", kMain);
    // t2 takes its length, 3, explicitly, since a plain literal would end at the zero byte and
    // leave one byte. With the byte 0xFF it shows that a child is copied as bytes and not as text.
    const std::string t1 = "<TESTPOINT n=\"1\">\n\t<GPS/>\n</TESTPOINT>\n", t2 = std::string("\x01\x00\xFF", 3);
    Put(folder / "T1.xml", t1);
    Put(folder / "T2.xml", t2);
    auto names = DataLoggerChildNames(Wide(folder / "DL01.xml"));
    ASSERT_TRUE(names);
    // The names come in document order, which is also the order the children are joined in.
    EXPECT_EQ(*names, (std::vector<std::wstring>{L"T1.xml", L"T2.xml"}));
    ASSERT_TRUE(JoinDataLoggerFiles(Wide(folder / "DL01.xml"), Wide(folder), *names, ChildContent::Whole, true));
    // Whole children go in unchanged between the two TEST tags: t1 keeps its bare LF and its tab,
    // and as t2 ends without a line break, </TEST> follows its last byte directly. Nothing follows
    // </DATALOGGER>, though the main file had a line break there.
    EXPECT_EQ(Read(folder / "DL01.xml"), kHeader + "<TEST>\r\n" + t1 + t2 + "</TEST>\r\n</DATALOGGER>");
    EXPECT_FALSE(fs::exists(folder / "T1.xml"));
    EXPECT_FALSE(fs::exists(folder / "T2.xml"));
    EXPECT_NE(Log().find("File is creating in the local system with all received child file"), std::string::npos);
}

TEST_F(JoinTest, OnlyHrefNamesAChild) {
    // Text, an element without attributes, an empty href, other attributes and CDATA all give no
    // name. Only D.xml remains, so the attribute's name matches in any case.
    Put(folder / "A.xml", "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<TEST>\ntext<P/><P href=\"\"/><P x=\"C.xml\"/>"
                          "<P name=\"TORRE\" HREF=\"D.xml\"/><![CDATA[z]]></TEST>\n</DATALOGGER>\n");
    EXPECT_EQ(DataLoggerChildNames(Wide(folder / "A.xml")), (std::vector<std::wstring>{L"D.xml"}));
    Put(folder / "E.xml", "<?xml version=\"1.0\"?>\n<DATALOGGER>\n\t<TEST>\n\t</TEST>\n</DATALOGGER>\n");
    // An empty list is a result and differs from no result: an optional without a value would not
    // equal this vector.
    EXPECT_EQ(DataLoggerChildNames(Wide(folder / "E.xml")), std::vector<std::wstring>{});
    ASSERT_TRUE(JoinDataLoggerFiles(Wide(folder / "E.xml"), Wide(folder), {}, ChildContent::Whole, false));
    // Joined with no children the file is still rewritten: LF becomes CR LF, the tabs go and so
    // does the last line break.
    EXPECT_EQ(Read(folder / "E.xml"),
              "<?xml version=\"1.0\"?>\r\n<DATALOGGER>\r\n<TEST>\r\n</TEST>\r\n</DATALOGGER>");
}

TEST_F(JoinTest, AMissingChildLeavesEverythingAsItWas) {
    Put(folder / "DL01.xml", kMain);
    Put(folder / "T1.xml", "one");
    // T1.xml can be read and removal is asked for, yet the failure at T2.xml must leave both
    // T1.xml and the main file as they were.
    EXPECT_FALSE(JoinDataLoggerFiles(Wide(folder / "DL01.xml"), Wide(folder), {L"T1.xml", L"T2.xml"},
                                     ChildContent::Whole, true));
    EXPECT_EQ(Read(folder / "DL01.xml"), kMain);
    EXPECT_EQ(Read(folder / "T1.xml"), "one");
    EXPECT_NE(Log().find("Error reading file :" + ax::WideToUtf8(Wide(folder / "T2.xml"))), std::string::npos);
}

TEST_F(JoinTest, InstallationFoldersJoinTheirHrefChildrenFromTheirSecondTag) {
    const fs::path datalog = tmp.path() / "site1" / "DATALOG";
    Put(datalog / "site" / "site.xml", kMain);
    // The second tag is where the copy starts. Here the declaration is the first, so the text from
    // <TESTPOINT n="1"/> on is kept with its CR LF. T2.xml below has no declaration, so its
    // TESTPOINT counts as the first tag and only <X/> is joined.
    Put(datalog / "site" / "T1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TESTPOINT n=\"1\"/>\r\n");
    Put(datalog / "site" / "T2.xml", "<TESTPOINT n=\"2\"/><X/>");
    // This folder has a main file named after it but no T2.xml, and its main file must come
    // through unchanged.
    Put(datalog / "old.bak" / "old.bak.xml", kMain);
    Put(datalog / "old.bak" / "T1.xml", "x");
    Put(datalog / "empty" / "nothing.txt", "x"); // no main file: nothing to join
    MergeDataLogFolders(Wide(datalog) + L"/");
    EXPECT_EQ(Read(datalog / "site" / "site.xml"),
              kHeader + "<TEST>\r\n<TESTPOINT n=\"1\"/>\r\n<X/></TEST>\r\n</DATALOGGER>");
    EXPECT_FALSE(fs::exists(datalog / "site" / "T1.xml"));
    EXPECT_EQ(Read(datalog / "old.bak" / "old.bak.xml"), kMain);
    EXPECT_TRUE(fs::exists(datalog / "empty" / "nothing.txt"));
}

TEST_F(JoinTest, CollectionAsksTheUnitForEachChildAndJoinsThem) {
    Put(folder / "DL01.xml", kMain);
    std::vector<std::wstring> commands;
    // Plays the unit: it notes the command, the target's file name and the count, then writes the
    // child where the collection wants it, because the join reads it from there. The number starts
    // at 1, so the first call is noted as 1/2.
    auto receiver = [&](const std::wstring& command, const std::wstring& target, int number, int count) {
        commands.push_back(command + L" -> " + target.substr(target.rfind(L'/') + 1) + L" " +
                           std::to_wstring(number) + L"/" + std::to_wstring(count));
        Put(ax::ToPath(target), "child" + std::to_string(number));
        return std::wstring(L"Success");
    };
    ASSERT_TRUE(CollectDataLoggerChildren(Wide(folder / "DL01.xml"), L"DL01.xml", L"LOGS", receiver));
    // The main file's name goes into the command without its extension, as the folder before each
    // child: DL01.xml and T1.xml give DL01/T1.xml.
    EXPECT_EQ(commands, (std::vector<std::wstring>{
                            L"*?INSTALLATION CURRENT LOGS=DL01/T1.xml BLOCK=2048 -> T1.xml 1/2",
                            L"*?INSTALLATION CURRENT LOGS=DL01/T2.xml BLOCK=2048 -> T2.xml 2/2"}));
    EXPECT_EQ(Read(folder / "DL01.xml"), kHeader + "<TEST>\r\nchild1child2</TEST>\r\n</DATALOGGER>");
    const std::string log = Log();
    EXPECT_LT(log.find("Available Filename in Main DL"), log.find("      Filename : T1.xml"));
    EXPECT_LT(log.find("      Filename : T1.xml"), log.find("      Filename : T2.xml"));
    // Needed besides the order checks: a missing T2.xml line gives npos, the largest position, and
    // the comparison above would still hold.
    EXPECT_NE(log.find("      Filename : T2.xml"), std::string::npos);
}

TEST_F(JoinTest, AFailedChildRemovesTheReceivedOnesAndKeepsTheMainFile) {
    Put(folder / "DL01.xml", kMain);
    auto receiver = [&](const std::wstring&, const std::wstring& target, int number, int) {
        // The second child fails before anything is written, so T1.xml is the one received file
        // the collection has to clear away.
        if (number == 2) return std::wstring(L"ErrNAK");
        Put(ax::ToPath(target), "child");
        return std::wstring(L"Success");
    };
    EXPECT_FALSE(CollectDataLoggerChildren(Wide(folder / "DL01.xml"), L"DL01.xml", L"LOGS", receiver));
    EXPECT_EQ(Read(folder / "DL01.xml"), kMain);
    EXPECT_FALSE(fs::exists(folder / "T1.xml"));
    EXPECT_FALSE(fs::exists(folder / "T2.xml"));
}

// A file the collection never received is not its to remove, though a child further down the list bears its name.
TEST_F(JoinTest, AFailedChildLeavesFilesNamedLikeTheChildrenNotReceived) {
    Put(folder / "DL01.xml", kMain);
    Put(folder / "T1.xml", "kept one");
    Put(folder / "T2.xml", "kept two");
    // Fails at once and writes nothing. T1.xml was asked for but not received, so it is kept just
    // like T2.xml.
    auto receiver = [&](const std::wstring&, const std::wstring&, int, int) { return std::wstring(L"ErrNAK"); };
    EXPECT_FALSE(CollectDataLoggerChildren(Wide(folder / "DL01.xml"), L"DL01.xml", L"LOGS", receiver));
    EXPECT_EQ(Read(folder / "T1.xml"), "kept one");
    EXPECT_EQ(Read(folder / "T2.xml"), "kept two");
}

TEST_F(JoinTest, NamesThatLeaveTheFolderOrHitTheMainFileAreRefusedBeforeAnyReceive) {
    // Each pair holds the name as written in the XML and as the log shows it. The reference &#13;
    // is read as a carriage return and logged as the two characters \r. DL01.XML differs from the
    // main file only in case and still counts as the same name.
    const std::pair<std::string, std::string> cases[] = {
        {"../up.xml", "../up.xml"}, {"a&#13;b.xml", "a\\rb.xml"}, {"sub/x.xml", "sub/x.xml"}, {"DL01.XML", "DL01.XML"}};
    for (const auto& [written, name] : cases) {
        SCOPED_TRACE(written);
        // The acceptable ok.xml stands first, so zero receives proves that the whole list is
        // checked before the first child is asked for.
        Put(folder / "DL01.xml", "<?xml version=\"1.0\"?>\n<DATALOGGER>\n<TEST>\n<P href=\"ok.xml\"/><P href=\"" +
                                     written + "\"/>\n</TEST>\n</DATALOGGER>\n");
        int receives = 0;
        auto receiver = [&](const std::wstring&, const std::wstring&, int, int) {
            ++receives;
            return std::wstring(L"Success");
        };
        EXPECT_FALSE(CollectDataLoggerChildren(Wide(folder / "DL01.xml"), L"DL01.xml", L"LOGS", receiver));
        EXPECT_EQ(receives, 0);
        // The "<-->" after the name pins its end, and as the names differ, a line logged for an
        // earlier case cannot satisfy a later one.
        EXPECT_NE(Log().find("Child file name refused : " + name + "<-->"), std::string::npos) << Log();
    }
}

// A main file whose test points are inline (the program's own report input) or that has none names no child:
// nothing is asked of the unit and the file stays as it came, from the unit or in an installation.
TEST_F(JoinTest, AMainFileNamingNoChildIsKeptAsItCame) {
    const std::string inline_ = Read(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "fixtures" / "reports" / "report.xml");
    const std::string empty = "<?xml version=\"1.0\"?>\n<DATALOGGER>\n\t<TEST>\n\t</TEST>\n</DATALOGGER>\n";
    for (const std::string& main : {inline_, empty}) {
        Put(folder / "TORRE.xml", main);
        int receives = 0;
        auto receiver = [&](const std::wstring&, const std::wstring&, int, int) {
            ++receives;
            // Any request would fail the collection, so its success too shows that the unit was
            // not asked.
            return std::wstring(L"ErrNAK");
        };
        EXPECT_TRUE(CollectDataLoggerChildren(Wide(folder / "TORRE.xml"), L"TORRE.xml", L"LOGS", receiver));
        EXPECT_EQ(receives, 0);
        EXPECT_EQ(Read(folder / "TORRE.xml"), main);
        // The same file then goes through the installation's path, which must also report success
        // without rewriting it, unlike a direct join with an empty list, which changes line ends
        // and indentation.
        EXPECT_TRUE(MergeDataLogFile(Wide(folder), Wide(folder / "TORRE.xml")));
        EXPECT_EQ(Read(folder / "TORRE.xml"), main);
    }
}
