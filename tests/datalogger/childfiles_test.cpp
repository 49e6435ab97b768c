// Main files with child files: detection, the join into Files/TEMP, and names taken from the main file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTestEnv.h"

using namespace ax;
using P = CDataLoggerParser;
using G = CDataLoggerParser::Grid;

namespace {

// These tests drive the path a main file with child files takes: detect the references, join main
// file and children into one file under Files/TEMP, then read that file like any other data logger
// file. The joined file keeps the name of the main file, which is how Joined finds it. Inputs are
// either the stored fixture files or small ones written into the temporary folder, and failed
// joins are judged by both the message boxes and the absence of a joined file. Message boxes pile
// up within a test, so later checks count on from earlier ones.
struct ChildFilesFixture : DataLoggerTestEnv {
    std::wstring Joined(const std::wstring& name) const { return DataFolder() + L"/Files/TEMP/" + name; }

    // The TEST element is written without attributes on purpose: an attribute on TEST itself
    // counts as one more reference, which would make every join below fail.
    void WriteMain(const std::wstring& name, const std::string& testContent) const {
        WriteFile(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n\t<TEST>\n" + testContent +
                            "\t</TEST>\n</DATALOGGER>\n");
    }
};

std::string ChildPoint(const std::string& name) {
    return "<TESTPOINT name=\"" + name +
           "\"><CHANNEL-SET name=\"S\"><CHANNEL name=\"C\" downlink=\"1\"/>"
           "</CHANNEL-SET></TESTPOINT>";
}

} // namespace

TEST_F(ChildFilesFixture, JoinsMainAndChildrenAndTheJoinedFileReads) {
    EXPECT_TRUE(P::HasChildFiles(FixtureFolder(), L"main.xml"));
    EXPECT_FALSE(P::HasChildFiles(FixtureFolder(), L"two_sets.xml"));
    ASSERT_TRUE(P::MergeChildFiles(FixtureFolder(), L"main.xml"));

    const std::string point1 = ReadFile(FixtureFolder() + L"/point1.xml");
    const std::string point2 = ReadFile(FixtureFolder() + L"/point2.xml");
    // Needs a text with a declaration: without one, find gives npos, and npos + 2 wraps round to
    // 1.
    auto body = [](std::string text) { // declaration removed, line ends made LF and then CR LF
        text = text.substr(text.find("?>") + 2);
        std::string out;
        for (char c : text)
            if (c != '\r') out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    // The join writes the main part anew with CR LF and one tab more of indent, but copies the
    // children with their own indent. That is why the closing TEST tag follows body(point2)
    // directly, and why nothing comes after the last tag.
    EXPECT_EQ(
        ReadFile(Joined(L"main.xml")),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\t<DATALOGGER>\r\n\t\t<CHANNEL-SETS>\r\n\t\t\t"
        "<CHANNEL-SET name=\"Roof TER\" band=\"TERRESTRIAL\"/>\r\n\t\t</CHANNEL-SETS>\r\n\t\t<TEST>\r\n\t" +
            body(point1) + body(point2) + "</TEST>\r\n\t</DATALOGGER>");

    auto store = std::make_unique<P>();
    store->ReadXmlDataLogger(DataFolder() + L"/Files/TEMP", L"main.xml", L"Roof TER", L"TER", 0);
    ASSERT_EQ(store->TestPointCount, 2);
    EXPECT_EQ(store->TestPoints[0].Name, L"Roof");
    EXPECT_EQ(store->TestPoints[1].Name, L"Garage");
    EXPECT_EQ(store->GridText(G::Level, 0, 0), L"50.0dBuV");
    EXPECT_EQ(store->GridText(G::Level, 1, 0), L"48.5dBuV");
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ChildFilesFixture, ReferenceOrderAndDetectionByFirstAttribute) {
    // The capitals in this child's encoding are a marker. The joined file's own declaration says
    // utf-8, so finding UTF-8 later would mean a child's declaration had been copied into the
    // middle of the document.
    WriteFile(L"b.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ChildPoint("B"));
    WriteFile(L"a.xml", ChildPoint("A"));
    // The reference to b.xml stands first, so an order by file name would show up as A before B.
    WriteMain(L"m.xml", "\t\t<P HREF=\"b.xml\"/>\n\t\t<P src=\"a.xml\"/>\n");
    EXPECT_TRUE(P::HasChildFiles(Temp(), L"m.xml"));   // "href" in any case
    ASSERT_TRUE(P::MergeChildFiles(Temp(), L"m.xml")); // the first attribute, whatever its name
    const std::string joined = ReadFile(Joined(L"m.xml"));
    EXPECT_LT(joined.find("name=\"B\""), joined.find("name=\"A\""));
    EXPECT_EQ(joined.find("UTF-8"), std::string::npos);

    // The join accepted src above, but detection asks for href, so the two methods can disagree on
    // the same reference.
    WriteMain(L"plain.xml", "\t\t<P src=\"a.xml\"/>\n");
    EXPECT_FALSE(P::HasChildFiles(Temp(), L"plain.xml"));
}

TEST_F(ChildFilesFixture, ReferencesThatAreNotBareFileNamesAreRefused) {
    std::filesystem::create_directories(ToPath(Temp() + L"/sub"));
    WriteFile(L"sub/inner.xml", ChildPoint("X"));
    WriteFile(L"ok.xml", ChildPoint("OK"));
    // The file sub/inner.xml exists, so its refusal is due to the form of the reference and not to
    // a missing file. In each round ok.xml comes first and is valid, which shows that one bad
    // reference stops the whole join.
    for (const char* reference : {"../work/ok.xml", "sub/inner.xml", "/etc/passwd", "..", "a\\b.xml"}) {
        SCOPED_TRACE(reference);
        // A joined file of an earlier merge is gone in any case.
        std::filesystem::create_directories(ToPath(DataFolder() + L"/Files/TEMP"));
        // The unnamed stream closes at the end of this statement, so the old text is on disk
        // before the join starts.
        std::ofstream(ToPath(Joined(L"m.xml"))) << "old";
        WriteMain(L"m.xml", std::string("\t\t<P href=\"ok.xml\"/>\n\t\t<P href=\"") + reference + "\"/>\n");
        // Boxes of earlier rounds are still in the list, hence a count relative to the start of
        // this round.
        size_t boxesBefore = MessageBoxes().size();
        EXPECT_FALSE(P::MergeChildFiles(Temp(), L"m.xml"));
        EXPECT_FALSE(std::filesystem::exists(ToPath(Joined(L"m.xml"))));
        auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text,
                  L"Can't open file " + Temp() + L"/" + FromPath(reference) + L" , error : 3");
    }
}

TEST_F(ChildFilesFixture, FailuresWriteNothing) {
    // A bare name that is absent reports error 2, while the refused forms above report error 3.
    WriteMain(L"m.xml", "\t\t<P href=\"absent.xml\"/>\n");
    EXPECT_FALSE(P::MergeChildFiles(Temp(), L"m.xml"));
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, L"Can't open file " + Temp() + L"/absent.xml , error : 2");

    // A TEST with an attribute adds an empty reference: the folder itself cannot be read as a child.
    WriteFile(L"c.xml", ChildPoint("C"));
    WriteFile(L"attr.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DATALOGGER>\n<TEST id=\"1\">\n"
                           "<P href=\"c.xml\"/>\n</TEST>\n</DATALOGGER>\n");
    EXPECT_FALSE(P::MergeChildFiles(Temp(), L"attr.xml"));
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_EQ(MessageBoxes()[1].text, L"Can't open file " + Temp() + L"/ , error : 3");

    // No references: nothing to join, no message.
    WriteMain(L"empty.xml", "");
    EXPECT_FALSE(P::MergeChildFiles(Temp(), L"empty.xml"));
    EXPECT_EQ(MessageBoxes().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(ToPath(Joined(L"empty.xml"))));
}

// The detection looks at the first reference of the TEST, wherever the DATALOGGER element stands among the
// document's children (a style sheet instruction before it moves it back one place).
TEST_F(ChildFilesFixture, AMainFileWithOneReferenceHasChildFilesWhateverComesBeforeItsRoot) {
    WriteFile(L"a.xml", ChildPoint("A"));
    // The second preamble carries an href of its own, but inside an instruction ahead of the root;
    // the reference that counts is the one in TEST.
    for (const char* preamble : {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n",
                                 "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"dl.xsl\"?>\n"}) {
        SCOPED_TRACE(preamble);
        WriteFile(L"one.xml", std::string(preamble) + "<DATALOGGER>\n\t<TEST>\n\t\t<P href=\"a.xml\"/>\n\t</TEST>\n</DATALOGGER>\n");
        EXPECT_TRUE(P::HasChildFiles(Temp(), L"one.xml"));
        EXPECT_TRUE(P::MergeChildFiles(Temp(), L"one.xml"));
    }
}
