/*
 * Checks reading, parsing and writing of XML as file content. The bytes decide the encoding, the
 * decoded text becomes a tree of XmlTreeNode, and an XmlParseResult receives the error with its
 * line and column. Output goes through WriteFile as UTF-16LE with a byte-order mark, or through
 * WriteFileNarrow as one byte per character. The error box handler and g_strDataFolder are
 * process-wide, so a test that sets one clears it before it ends.
 */
#include "foundation/Globals.h"
#include "foundation/XmlDocument.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ARDELUX_FIXTURES) / "xml";

std::wstring Wide(const fs::path& p) {
    return ax::FromPath(p);
}

std::string Bytes(const fs::path& p) {
    return ax::ReadWholeFile(p).value_or("<missing>");
}

// Captures what OpenFile would show.
struct BoxCatcher {
    std::vector<std::wstring> texts;
    BoxCatcher() {
        // The handler keeps a pointer to this object, so the catcher must stay where it was built,
        // and the destructor has to take the handler out before texts goes away.
        SetXmlErrorBoxHandler([this](const std::wstring& text, const std::wstring& caption) {
            EXPECT_EQ(caption, L"Error");
            texts.push_back(text);
        });
    }
    ~BoxCatcher() { SetXmlErrorBoxHandler(nullptr); }
};

TEST(XmlFile, TheThreeEncodingsReadToTheSameTree) {
    const std::wstring expected = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                  L"<Settings>\n"
                                  L"\t<!-- shown as one text -->\n"
                                  L"\t<Name lang=\"fr\">Fran\u00e7ais \u20ac &amp; co</Name>\n"
                                  L"\t<Path>\n\t\t<![CDATA[C:\\a<b>]]>\n\t</Path>\n"
                                  L"\t<Empty/>\n"
                                  L"</Settings>\n";
    for (const char* name : {"encoding_utf16.xml", "encoding_utf8.xml", "encoding_ansi.xml"}) {
        SCOPED_TRACE(name);
        XmlParseResult r;
        const XmlTreeNode top = XmlTreeNode::ReadFile(Wide(kFixtures / name), nullptr, &r);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(top.ToText(), expected);
        // The lower-case top tag finds Settings, and NAME and Lang match in any case too. The
        // temporary nodes in the chain live until the comparison is done, which keeps the returned
        // pointer usable.
        EXPECT_STREQ(XmlTreeNode::ReadFile(Wide(kFixtures / name), L"settings", nullptr)
                         .GetChildNodeByName(L"NAME")
                         .GetAttribute(L"Lang"),
                     L"fr");
    }
}

// The bytes C3 A9 read as the single character U+00E9 after a UTF-8 mark but as two characters
// without it, where byte 80 is the euro sign. A stray FF in UTF-8 becomes U+FFFD and is no error.
TEST(XmlFile, ContentDecidesTheEncoding) {
    TempFolder tmp;
    // Literals with NUL bytes need an explicit length, because std::string would otherwise stop at
    // the first one: 8 units of two bytes make 16, and 8 characters, a NUL and 4 characters make
    // 13.
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* text;
    } cases[] = {
        {"UTF-16LE without byte-order mark", std::string("<\0a\0>\0\xe9\0<\0/\0a\0>\0", 16), L"\u00e9"},
        {"UTF-8 mark with a stray byte", "\xEF\xBB\xBF<a>\xc3\xa9\xff</a>", L"\u00e9\ufffd"},
        {"no mark means Windows-1252", "<a>\xc3\xa9\x80</a>", L"\u00c3\u00a9\u20ac"},
        {"references decode after the characters", "\xEF\xBB\xBF<a>\xe2\x82\xac&amp;&#233;</a>", L"\u20ac&\u00e9"},
        {"Windows-1252 text with references", "<a>\x80&lt;&#x20AC;</a>", L"\u20ac<\u20ac"},
        {"text ends at a NUL", std::string("<a>x</a>\0<b/>", 13), L"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = tmp.path() / "case.xml";
        ASSERT_TRUE(ax::ReplaceFile(file, c.bytes));
        XmlParseResult r;
        const XmlTreeNode top = XmlTreeNode::ReadFile(Wide(file), nullptr, &r);
        EXPECT_EQ(r.error, 0);
        EXPECT_STREQ(top.GetText(0), c.text);
    }
}

TEST(XmlFile, UnmarkedUtf16NeedsMoreThanHalfItsHighBytesZero) {
    // 5001 units over three counting chunks, the Latin ones last so that only an exact count decides, and the
    // last unit in the bytes that fill no whole vector.
    constexpr size_t kUnits = 5001;
    // With 2501 of 5001 high bytes zero the content counts as UTF-16LE; with 2500 it does not.
    for (const size_t latin : {size_t{2501}, size_t{2500}}) {
        SCOPED_TRACE(latin);
        const size_t markup = std::wstring_view(L"<a></a>").size();
        // The seven markup characters are Latin too, so they come off the run of x: for 2501 that
        // is 2500 wide characters, 2494 x and 7 of markup, 5001 in all.
        const std::wstring fill = std::wstring(kUnits - latin, L'\u4E41') + std::wstring(latin - markup, L'x');
        XmlParseResult r;
        const XmlTreeNode top = XmlTreeNode::ParseFileContent(ax::WideToUtf16Le(L"<a>" + fill + L"</a>"), nullptr, &r);
        const wchar_t* text = top.GetText(0);
        EXPECT_EQ(text && text == fill, latin > kUnits / 2);
    }
}

TEST(XmlFile, ErrorPositionsCountCharactersInEveryEncoding) {
    const std::wstring text = L"<r>\r\n<a>\u00e9\u20ac</b>";
    const std::string encodings[] = {"\xFF\xFE" + ax::WideToUtf16Le(text),
                                     "\xEF\xBB\xBF" + ax::WideToUtf8(text), ax::WideToAnsi(text)};
    for (const std::string& bytes : encodings) {
        XmlParseResult r;
        EXPECT_TRUE(XmlTreeNode::ParseFileContent(bytes, nullptr, &r).IsEmpty());
        EXPECT_EQ(r.error, eXmlUnmatchedEndTag);
        EXPECT_EQ(r.line, 2);
        EXPECT_EQ(r.column, 10);
    }
}

TEST(XmlFile, AnEndTagClosesOnlyTheSameCharacters) {
    // Latin-1 "\xE9" where the start tag has UTF-8 "\xC3\xA9": the end tag reads "a\uFFFD" and closes nothing.
    for (const char* bytes : {"\xEF\xBB\xBF<r><a\xC3\xA9>x</a\xE9></r>", "\xEF\xBB\xBF<r><\xC3\xA9>x</\xE9></r>"}) {
        SCOPED_TRACE(bytes);
        XmlParseResult r;
        EXPECT_TRUE(XmlTreeNode::ParseFileContent(bytes, nullptr, &r).IsEmpty());
        EXPECT_EQ(r.error, eXmlUnmatchedEndTag);
    }
    // The counterpart that passes: here the end tag differs from the start tag in case alone, A
    // and C3 89 against a and C3 A9, and case is ignored.
    XmlParseResult r;
    EXPECT_STREQ(XmlTreeNode::ParseFileContent("\xEF\xBB\xBF<r><a\xC3\xA9>x</A\xC3\x89></r>", nullptr, &r)
                     .GetChildNode(0)
                     .GetText(0),
                 L"x");
    EXPECT_EQ(r.error, 0);
}

TEST(XmlFile, EmptyAndMissingFilesAreErrorsAtLineZero) {
    TempFolder tmp;
    ASSERT_TRUE(ax::ReplaceFile(tmp.path() / "empty.xml", ""));
    struct Case {
        fs::path file;
        int32_t error;
    } cases[] = {{tmp.path() / "empty.xml", eXmlNoData},
                 {tmp.path() / "missing.xml", eXmlFileNotFound},
                 {tmp.path(), eXmlFileNotFound}};
    for (const Case& c : cases) {
        // Starts with values that no case expects, so a read that left the result untouched would
        // fail. The third case is a folder, which counts as not found.
        XmlParseResult r{99, 9, 9};
        EXPECT_TRUE(XmlTreeNode::ReadFile(Wide(c.file), L"Client", &r).IsEmpty());
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.line, 0);
        EXPECT_EQ(r.column, 0);
    }
    EXPECT_STREQ(XmlErrorText(eXmlNoData), L"Error: No XML data");
}

TEST(XmlFile, OpenFileShowsEveryProblemAndKeepsTheTreeForWarnings) {
    TempFolder tmp;
    BoxCatcher box;
    const std::wstring missing = Wide(tmp.path() / "Client.xml");
    EXPECT_TRUE(XmlTreeNode::OpenFile(missing, L"Client").IsEmpty());

    const fs::path declOnly = tmp.path() / "decl.xml";
    ASSERT_TRUE(ax::ReplaceFile(declOnly, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n"));
    EXPECT_TRUE(XmlTreeNode::OpenFile(Wide(declOnly), L"Client").IsEmpty());

    const fs::path unclosed = tmp.path() / "unclosed.xml";
    ASSERT_TRUE(ax::ReplaceFile(unclosed, "<a>\n<b>x</a>"));
    const XmlTreeNode a = XmlTreeNode::OpenFile(Wide(unclosed), nullptr);
    EXPECT_STREQ(a.GetChildNodeByName(L"b").GetText(0), L"x");

    const fs::path good = tmp.path() / "good.xml";
    ASSERT_TRUE(ax::ReplaceFile(good, "<a/>"));
    EXPECT_FALSE(XmlTreeNode::OpenFile(Wide(good), L"a").IsEmpty());

    // The well-formed file must add no box. A wrong count stops the test here, because the lines
    // below index the vector.
    ASSERT_EQ(box.texts.size(), 3u);
    EXPECT_EQ(box.texts[0], L"XML Parsing error inside file '" + missing +
                                L"'.\nError: File not found\nAt line 0, column 0.\n");
    // This box ends with the expected tag; the missing file was opened with Client too and gets no
    // such line.
    EXPECT_EQ(box.texts[1],
              L"XML Parsing error inside file '" + Wide(declOnly) +
                  L"'.\nError: First Tag not found\nAt line 0, column 0.\nFirst Tag should be 'Client'.\n");
    EXPECT_EQ(box.texts[2], L"XML Parsing error inside file '" + Wide(unclosed) +
                                L"'.\nWarning: Unmatched end tag\nAt line 2, column 9.\n");
}

TEST(XmlFile, SettingsFileRoundTripsByteForByte) {
    TempFolder tmp;
    const std::string original = Bytes(kFixtures / "Client.xml");
    XmlParseResult r;
    XmlTreeNode top = XmlTreeNode::ReadFile(Wide(kFixtures / "Client.xml"), nullptr, &r);
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(top.IsDeclaration());
    EXPECT_STREQ(top.GetChildNodeByName(L"Client")
                     .GetChildNodeByName(L"SendEmail")
                     .GetChildNodeByName(L"Subject")
                     .GetText(0),
                 L"Espa\u00f1ol \u0394 \U0001F600");
    const fs::path copy = tmp.path() / "Client.xml";
    EXPECT_EQ(top.WriteFile(Wide(copy)), 0);
    EXPECT_EQ(Bytes(copy), original);

    // Read with the top tag, the root is written with a declaration line of its own: the same bytes again.
    const XmlTreeNode client = XmlTreeNode::ReadFile(Wide(kFixtures / "Client.xml"), L"Client", nullptr);
    EXPECT_EQ(client.WriteFile(Wide(copy)), 0);
    EXPECT_EQ(Bytes(copy), original);
}

TEST(XmlFile, WriteFileAddsTheDeclarationOnlyWhenTheTreeHasNone) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "out.xml";
    const XmlTreeNode built = XmlTreeNode::CreateTopNode(L"r", false);
    EXPECT_EQ(built.WriteFile(Wide(file)), 0);
    // The declaration names utf-8 although the file is UTF-16LE with a mark; reading goes by the
    // bytes, not by the declaration.
    EXPECT_EQ(Bytes(file),
              "\xFF\xFE" + ax::WideToUtf16Le(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r/>\n"));

    const XmlTreeNode parsedTwoTops =
        XmlTreeNode::ParseText(L"<!-- lead --><?xml version=\"1.0\"?><a/>", nullptr, nullptr);
    // A null name marks the node that holds several top items. One of them is a declaration, so
    // WriteFile adds none, and the comment at that level still gets a tab.
    ASSERT_EQ(parsedTwoTops.GetName(), nullptr);
    EXPECT_EQ(parsedTwoTops.WriteFile(Wide(file)), 0);
    EXPECT_EQ(ax::Utf16LeToWide(Bytes(file).substr(2)), L"\t<!-- lead -->\n<?xml version=\"1.0\"?>\n<a/>\n");

    // An empty node writes nothing and reports success: the file still holds the previous text.
    EXPECT_EQ(XmlTreeNode().WriteFile(Wide(file)), 0);
    EXPECT_EQ(ax::Utf16LeToWide(Bytes(file).substr(2)), L"\t<!-- lead -->\n<?xml version=\"1.0\"?>\n<a/>\n");

    EXPECT_EQ(built.WriteFile(Wide(tmp.path() / "no" / "out.xml")), eXmlCannotOpenForWriting);
}

TEST(XmlFile, NarrowWriterWritesOneBytePerCharacterAndLogsWhatDidNotFit) {
    TempFolder tmp;
    g_strDataFolder = Wide(tmp.path());
    g_bLogOn = true;
    const fs::path file = tmp.path() / "plan.xml";
    XmlTreeNode top = XmlTreeNode::CreateTopNode(L"Plan", false);
    top.AddChild(L"Name", false).AddText(L"\u00e9\u0394");
    // U+00E9 fits in one byte and is written as E9; U+0394 does not and becomes a question mark,
    // so the log counts 1.
    EXPECT_EQ(top.WriteFileNarrow(Wide(file)), 0);
    EXPECT_EQ(Bytes(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Plan>\n\t<Name>\xe9?</Name>\n</Plan>\n");
    EXPECT_NE(
        Bytes(tmp.path() / "Log" / "Day.log").find("plan.xml: 1 character(s) beyond 8 bits written as '?'"),
        std::string::npos);
    EXPECT_EQ(top.WriteFileNarrow(Wide(tmp.path() / "no" / "plan.xml")), 0);
    g_strDataFolder = L"";
}

} // namespace

TEST(XmlFile, CharactersOfEveryWidthReadBackTheSameFromEveryEncoding) {
    // The text has characters of each UTF-8 length from one byte to four, and U+1D11E also takes
    // two UTF-16 units. The reference to D800 is half a surrogate pair on its own and must come
    // through unchanged.
    const std::wstring document = L"<R><\u00c9lan v=\"\u00e9\u20ac&#x41;\">x \u00e9 \u20ac \U0001D11E &#xD800;</\u00c9LAN></R>";
    const std::string utf16 = "\xFF\xFE" + ax::WideToUtf16Le(document);
    const std::string misaligned = "-" + utf16; // read from the second byte: the units are not aligned
    const std::string utf8 = "\xEF\xBB\xBF" + ax::WideToUtf8(document);
    const struct {
        const char* what;
        std::string_view bytes;
    } kInputs[] = {{"UTF-16LE", utf16},
                   {"UTF-16LE, unaligned", std::string_view(misaligned).substr(1)},
                   {"UTF-8", utf8}};
    for (const auto& input : kInputs) {
        SCOPED_TRACE(input.what);
        XmlParseResult r;
        const XmlTreeNode top = XmlTreeNode::ParseFileContent(input.bytes, nullptr, &r);
        EXPECT_EQ(r.error, 0);
        const XmlTreeNode name = top.GetChildNodeByName(L"\u00e9LAN");
        EXPECT_STREQ(name.GetName(), L"\u00c9lan");
        const wchar_t* text = name.GetText(0);
        EXPECT_STREQ(text, L"x \u00e9 \u20ac \U0001D11E \xD800");
        EXPECT_EQ(name.GetText(0), text); // handed out once, then the same text
        EXPECT_STREQ(name.GetAttribute(L"V"), L"\u00e9\u20ac" L"A");
        // The wide text needs no decoding from bytes, so its tree is the yardstick for the other
        // inputs.
        EXPECT_EQ(top.ToText(), XmlTreeNode::ParseText(document, nullptr, nullptr).ToText());
    }
}
