/*
 * Checks the parser against a table of short texts, each with the error, position and formatted
 * tree it must give. Each case goes through ParseText and then through ParseFileContent in two or
 * three encodings with the same expectations, so decoding may neither shift a position nor change
 * a tree. Separate tests cover null text, the order of items in a node and the nesting limit.
 */
#include "foundation/XmlDocument.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct ParseCase {
    const char* what;
    const wchar_t* text;
    // Null takes whatever top the text has. A name picks that element, in any case, and the parse
    // fails with eXmlFirstTagNotFound when a lone declaration is all there is.
    const wchar_t* expectedTop;
    // Warnings keep the tree and errors give the empty node. For an unmatched end tag the open
    // elements decide: if it names an outer one, the elements left open inside are closed with it
    // and the parse warns; if it names none of them, that is an error.
    int32_t error;
    int32_t line, column;
    const wchar_t* formatted; // ToText of the result; null for the empty node
};

// Some rules the cases pin down: numeric references keep 16 bits, so 65601 minus 65536 gives 65,
// the letter A; a reference with an unknown name stays as text; a comment between texts joins
// them, trimmed, while CDATA keeps them apart; PRE in capitals opens a verbatim block but pre is a
// plain element. An empty string as formatted text still expects a node, unlike null.
const ParseCase kCases[] = {
    {"entities decode and only < & \" ' are escaped again",
     L"<a>x &lt; y &GT; z &amp; &#65;&#x42;&#X4a; &foo; &</a>", nullptr, 0, 0, 0,
     L"<a>x &lt; y > z &amp; ABJ &amp;foo; &amp;</a>\n"},
    {"a bare ampersand in an attribute is kept", L"<a href=\"p?x=1&y=2\" flag single='it&apos;s'/>", nullptr,
     0, 0, 0, L"<a href=\"p?x=1&amp;y=2\" flag single=\"it&apos;s\"/>\n"},
    {"numeric reference without semicolon", L"<a>&#65</a>", nullptr, eXmlUnknownCharacterEntity, 1, 4,
     nullptr},
    {"numeric reference without digits", L"<a b=\"&#x;\"/>", nullptr, eXmlUnknownCharacterEntity, 1, 7,
     nullptr},
    {"numeric reference wraps at 16 bits", L"<a>&#65601;</a>", nullptr, 0, 0, 0, L"<a>A</a>\n"},
    {"element left open is closed with its parent", L"<a><b>t</a>", nullptr, eXmlWarnUnmatchedEndTag, 1, 12,
     L"<a>\n\t<b>t</b>\n</a>\n"},
    {"text ends inside an element", L"<a>\n<b>", nullptr, eXmlWarnUnmatchedEndTag, 2, 4,
     L"<a>\n\t<b/>\n</a>\n"},
    {"end tag at the top names no open element", L"<a></a></b>", nullptr, eXmlUnmatchedEndTag, 1, 12,
     nullptr},
    {"end tag inside names no open element", L"<r><a></b></r>", nullptr, eXmlUnmatchedEndTag, 1, 11, nullptr},
    {"declaration only", L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n  \n", nullptr, 0, 0, 0,
     L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"},
    {"declaration only, top tag expected", L"<?xml version=\"1.0\"?>\n", L"Client", eXmlFirstTagNotFound, 0,
     0, nullptr},
    {"declaration holds the root", L"<?xml version=\"1.0\"?><Client><Others/></Client>", nullptr, 0, 0, 0,
     L"<?xml version=\"1.0\"?>\n<Client>\n\t<Others/>\n</Client>\n"},
    {"expected top tag selects inside the declaration", L"<?xml version=\"1.0\"?><Client><Others/></Client>",
     L"CLIENT", 0, 0, 0, L"<Client>\n\t<Others/>\n</Client>\n"},
    {"comment between texts joins them", L"<a> one <!-- c --> two </a>", nullptr, 0, 0, 0,
     L"<a>onetwo</a>\n"},
    {"CDATA between texts stays", L"<a>one<![CDATA[ <x> ]]>two</a>", nullptr, 0, 0, 0,
     L"<a>\n\tone\n\t<![CDATA[ <x> ]]>\n\ttwo\n</a>\n"},
    {"two top elements keep the document node", L"<a/><b/>", nullptr, 0, 0, 0, L"<a/>\n<b/>\n"},
    {"expected top tag chooses among top elements", L"<a/><b>x</b>", L"b", 0, 0, 0, L"<b>x</b>\n"},
    {"no element at all", L"  just text  ", nullptr, eXmlWarnNoXmlTag, 1, 14, L"\tjust text\n"},
    {"comment never closed", L"<a><!-- x </a>", nullptr, eXmlUnmatchedClearTagEnd, 1, 8, nullptr},
    {"clear openings are case-sensitive", L"<a><pre>x</pre></a>", nullptr, 0, 0, 0,
     L"<a>\n\t<pre>x</pre>\n</a>\n"},
    {"PRE block kept verbatim", L"<a><PRE> <b>&amp; </PRE></a>", nullptr, 0, 0, 0,
     L"<a>\n\t<PRE> <b>&amp; </PRE>\n</a>\n"},
    {"DOCTYPE with internal subset", L"<!DOCTYPE r [<!ENTITY e \"v\">]><r/>", nullptr, 0, 0, 0,
     L"\t<!DOCTYPE r [<!ENTITY e \"v\">]>\n<r/>\n"},
    {"start tag without name", L"<a>< ></a>", nullptr, eXmlMissingStartTagName, 1, 7, nullptr},
    {"end tag without name", L"<a></ ></a>", nullptr, eXmlMissingEndTagName, 1, 8, nullptr},
    {"unexpected token in a start tag, lines count LF only", L"<a>\r\n<b =x/></a>", nullptr,
     eXmlUnexpectedToken, 2, 5, nullptr},
    {"processing instruction inside an element closes itself", L"<a><?pi x?><b/></a>", nullptr, 0, 0, 0,
     L"<a>\n\t<?pi x?>\n\t<b/>\n</a>\n"},
    {"end tag names are compared without regard to case", L"<Root><Key>v</KEY></root>", nullptr, 0, 0, 0,
     L"<Root>\n\t<Key>v</Key>\n</Root>\n"},
    {"a quote without partner starts a word", L"<a b=\"x<c/></a>", nullptr, eXmlUnexpectedToken, 1, 9,
     nullptr},
    {"empty text", L"", nullptr, eXmlWarnNoXmlTag, 1, 1, L""},
    {"references beyond 8 bits in ASCII text", L"<a b=\"x&#x20AC;y\">&amp;&#x20AC; t</a>", nullptr, 0, 0, 0,
     L"<a b=\"x\u20ACy\">&amp;\u20AC t</a>\n"},
    {"texts and values on both sides of decoded ones", L"<a b=\"&lt;\" c=\"d\">&gt;<e f=\"g\">h</e>&#65;</a>",
     nullptr, 0, 0, 0, L"<a b=\"&lt;\" c=\"d\">\n\t>\n\t<e f=\"g\">h</e>\n\tA\n</a>\n"},
    {"an end tag name that ends in a slash closes nothing", L"<r><a/ x></a/></r>", nullptr, eXmlMissingEndTagName,
     1, 15, nullptr},
    {"an end tag name that begins with a quote looks for its partner", L"<r><\"a>t</\"a>\"</r>", nullptr,
     eXmlMissingEndTagName, 1, 15, nullptr},
    {"non-ASCII names close in any case, non-ASCII texts decode references of any width",
     L"<\u00c9t\u00e9 \u00e0=\"\u00e9&amp;\u20ac\">\u00e9&#xE8;&lt;</\u00c9T\u00c9>", nullptr, 0, 0, 0,
     L"<\u00c9t\u00e9 \u00e0=\"\u00e9&amp;\u20ac\">\u00e9\u00e8&lt;</\u00c9t\u00e9>\n"},
    {"a comment joins non-ASCII texts with references", L"<a>\u00e9&amp; <!-- c --> &lt;\u20ac</a>", nullptr, 0,
     0, 0, L"<a>\u00e9&amp;&lt;\u20ac</a>\n"},
    {"a malformed reference after non-ASCII text", L"<a>\u00e9\n&#;</a>", nullptr, eXmlUnknownCharacterEntity, 1, 4,
     nullptr},
};

// The case as the bytes of a file in each encoding the reader takes (Windows-1252 only when it holds the text
// and the text holds no mark of another encoding).
std::vector<std::pair<const char*, std::string>> FileEncodings(const std::wstring& text) {
    std::vector<std::pair<const char*, std::string>> encodings = {
        {"UTF-16LE", "\xFF\xFE" + ax::WideToUtf16Le(text)}, {"UTF-8", "\xEF\xBB\xBF" + ax::WideToUtf8(text)}};
    // ASCII characters are the same single bytes in Windows-1252. Empty text is left out because
    // an empty file gives eXmlNoData, not the eXmlWarnNoXmlTag its case expects.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
        encodings.emplace_back("Windows-1252", ax::WideToAnsi(text));
    return encodings;
}

TEST(XmlParse, Cases) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // ASSERT_FALSE returns from the lambda alone, so a missing tree ends this check and the
        // loops go on.
        auto check = [&c](const XmlTreeNode& top, const XmlParseResult& r) {
            EXPECT_EQ(r.error, c.error);
            EXPECT_EQ(r.line, c.line);
            EXPECT_EQ(r.column, c.column);
            if (c.formatted) {
                ASSERT_FALSE(top.IsEmpty());
                EXPECT_EQ(top.ToText(), c.formatted);
            } else {
                EXPECT_TRUE(top.IsEmpty());
            }
        };
        XmlParseResult r;
        // The lambda takes r by reference, and ParseText has filled it before the body reads it.
        check(XmlTreeNode::ParseText(c.text, c.expectedTop, &r), r);
        for (auto& [encoding, bytes] : FileEncodings(c.text)) {
            SCOPED_TRACE(encoding);
            const XmlTreeNode top = XmlTreeNode::ParseFileContent(bytes, c.expectedTop, &r);
            bytes.assign(bytes.size(), '?'); // the tree holds its own text, not the caller's
            check(top, r);
        }
    }
}

TEST(XmlParse, NoTextIsAnError) {
    XmlParseResult r;
    EXPECT_TRUE(XmlTreeNode::ParseText(static_cast<const wchar_t*>(nullptr), nullptr, &r).IsEmpty());
    EXPECT_EQ(r.error, eXmlNoElements);
    EXPECT_EQ(r.line, 0);
    EXPECT_EQ(r.column, 0);
}

TEST(XmlParse, ItemsKeepDocumentOrderAndDecodedValues) {
    const XmlTreeNode a = XmlTreeNode::ParseText(
        L"<a k=\"&lt;1&gt;\" bare>one<![CDATA[c]]>two<b/>three<!--x--></a>", nullptr, nullptr);
    const XmlNodeData* d = a.Data();
    ASSERT_NE(d, nullptr);
    std::vector<int> kinds;
    for (const XmlItem& item : d->items)
        kinds.push_back(item.kind);
    // CDATA splits the text around it into two items, and the trailing comment is an item of its
    // own.
    EXPECT_EQ(kinds, (std::vector<int>{kXmlText, kXmlCdata, kXmlText, kXmlChild, kXmlText, kXmlComment}));
    EXPECT_STREQ(a.GetAttribute(L"K"), L"<1>");
    EXPECT_STREQ(a.GetAttributeName(1), L"bare");
    // An attribute written without a value answers null, not an empty string.
    EXPECT_EQ(a.GetAttributeValue(1), nullptr);
    // Attributes count as well: six items and two attributes make 8.
    EXPECT_EQ(a.ElementCount(), 8);
    EXPECT_STREQ(XmlSectionOpening(d->items[5].kind), L"<!--");
    EXPECT_STREQ(XmlSectionClosing(d->items[5].kind), L"-->");
}

TEST(XmlParse, NestingHasALimitInsteadOfExhaustingTheStack) {
    auto nested = [](int depth) {
        std::wstring text;
        for (int i = 0; i < depth; ++i)
            text += L"<a>";
        return text;
    };
    XmlParseResult r;
    // The elements are left open, so the deepest nesting allowed still gives a warning with its
    // tree; one level more gives an error and no tree.
    EXPECT_FALSE(XmlTreeNode::ParseText(nested(kXmlMaxDepth), nullptr, &r).IsEmpty());
    EXPECT_EQ(r.error, eXmlWarnUnmatchedEndTag);
    EXPECT_TRUE(XmlTreeNode::ParseText(nested(kXmlMaxDepth + 1), nullptr, &r).IsEmpty());
    EXPECT_EQ(r.error, eXmlNestedTooDeep);
    EXPECT_TRUE(XmlTreeNode::ParseText(nested(1000000), nullptr, &r).IsEmpty());
    EXPECT_EQ(r.error, eXmlNestedTooDeep);
    EXPECT_STREQ(XmlErrorText(eXmlNestedTooDeep), L"Error: Elements nested too deeply");
    EXPECT_STREQ(XmlErrorText(13), L"Unknown");
}

} // namespace
