/*
 * Checks XmlTreeNode as a counted handle on shared tree data, with trees parsed from text and
 * trees built by hand. An empty handle answers look-ups with further empty handles or null, so a
 * chain needs no test at each step. A node that a handle still holds survives the release of its
 * top together with what is below it, but it no longer has a parent.
 */
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlModel, EmptyHandlesAnswerNothingSoLookUpsChain) {
    const XmlTreeNode none;
    EXPECT_TRUE(none.GetChildNodeByName(L"a").GetChildNode(3).GetParentNode().IsEmpty());
    EXPECT_EQ(none.GetChildNodeByName(L"a").GetText(0), nullptr);
    EXPECT_EQ(none.GetName(), nullptr);
    EXPECT_EQ(none.GetAttribute(L"x"), nullptr);
    EXPECT_EQ(none.ElementCount(), 0);
    EXPECT_FALSE(none.IsDeclaration());
    XmlTreeNode mutableNone;
    EXPECT_TRUE(mutableNone.AddChild(L"a", false).IsEmpty());
    EXPECT_EQ(mutableNone.AddText(L"t"), nullptr);
    mutableNone.UpdateText(L"t", 0);
    mutableNone.AddAttribute(L"a", L"b");
    EXPECT_TRUE(mutableNone.IsEmpty());
    EXPECT_EQ(mutableNone.ToText(), L"");
}

TEST(XmlModel, LookUpsByNameIgnoreCaseAndWalkWithACursor) {
    const XmlTreeNode r =
        XmlTreeNode::ParseText(L"<r><k>1</k><x/><K>2</K><k a='1' A='2'>3</k></r>", nullptr, nullptr);
    int cursor = 0;
    std::wstring seen;
    for (XmlTreeNode k; !(k = r.GetChildNodeByName(L"k", &cursor)).IsEmpty();)
        seen += k.GetText(0);
    EXPECT_EQ(seen, L"123");
    // The cursor counts all children, not matches: the third match is the fourth child, so it ends
    // at 4, and a failed search leaves it there.
    EXPECT_EQ(cursor, 4);
    EXPECT_TRUE(r.GetChildNodeByName(L"k", &cursor).IsEmpty());
    EXPECT_EQ(cursor, 4);
    EXPECT_STREQ(r.GetChildNodeByNameAt(L"K", 1).GetText(0), L"2");
    // Here -1 gives the last match, whereas GetChildNode(-1) below gives an empty node.
    EXPECT_STREQ(r.GetChildNodeByNameAt(L"K", -1).GetText(0), L"3");
    EXPECT_TRUE(r.GetChildNodeByNameAt(L"K", 3).IsEmpty());
    const XmlTreeNode last = r.GetChildNode(3);
    int attributeCursor = 0;
    EXPECT_STREQ(last.GetAttribute(L"a", &attributeCursor), L"1");
    EXPECT_STREQ(last.GetAttribute(L"a", &attributeCursor), L"2");
    EXPECT_EQ(last.GetAttribute(L"a", &attributeCursor), nullptr);
    EXPECT_EQ(attributeCursor, 2);
    EXPECT_EQ(last.GetParentNode().Data(), r.Data());
    EXPECT_TRUE(r.GetChildNode(-1).IsEmpty());
    EXPECT_TRUE(r.GetChildNode(4).IsEmpty());
}

TEST(XmlModel, BuiltTreesFormatWithTabsAndInlineTexts) {
    XmlTreeNode top = XmlTreeNode::CreateTopNode(L"Plan", false);
    top.AddAttribute(L"v", L"a\"b'c&d<e>f");
    top.AddAttribute(L"flag", nullptr);
    top.AddAttribute(nullptr, L"ignored");
    XmlTreeNode entry = top.AddChild(L"Entry", false);
    EXPECT_STREQ(entry.AddText(L"old"), L"old");
    entry.UpdateText(L"new", 0);
    // There is no text at index 5, so this one is appended instead of replacing another.
    entry.UpdateText(L"second", 5);
    top.AddChild(L"Only", false).AddText(L"x<y");
    top.AddChild(L"Empty", false);
    top.AddText(L"tail");
    // Entry has two texts and gets a line for each; Only has a single one and stays on one line.
    // An attribute with a null value prints as its bare name, and > is not escaped.
    EXPECT_EQ(top.ToText(), L"<Plan v=\"a&quot;b&apos;c&amp;d&lt;e>f\" flag>\n"
                            L"\t<Entry>\n\t\tnew\n\t\tsecond\n\t</Entry>\n"
                            L"\t<Only>x&lt;y</Only>\n"
                            L"\t<Empty/>\n"
                            L"\ttail\n"
                            L"</Plan>\n");
    EXPECT_EQ(top.ChildCount(), 3);
    EXPECT_EQ(top.AttributeCount(), 2);
}

TEST(XmlModel, AChildOutlivesItsTopAsAParentlessTree) {
    XmlTreeNode child, grandchild;
    {
        XmlTreeNode top = XmlTreeNode::ParseText(L"<a><b><c>t</c></b><d><e/></d></a>", nullptr, nullptr);
        child = top.GetChildNode(0);
        grandchild = top.GetChildNodeByName(L"d").GetChildNode(0);
        EXPECT_STREQ(grandchild.GetParentNode().GetParentNode().GetName(), L"a");
        top = top; // self-assignment keeps the tree
        top.Assign(top);
        EXPECT_STREQ(top.GetName(), L"a");
    }
    EXPECT_TRUE(child.GetParentNode().IsEmpty());
    EXPECT_STREQ(child.GetName(), L"b");
    EXPECT_STREQ(child.GetChildNode(0).GetText(0), L"t");
    EXPECT_STREQ(child.GetChildNode(0).GetParentNode().GetName(), L"b");
    EXPECT_TRUE(grandchild.GetParentNode().IsEmpty()) << "d went with a: nothing held it";
    EXPECT_STREQ(grandchild.GetName(), L"e");
    EXPECT_EQ(child.Data()->handles, 1);
    XmlTreeNode copy = child;
    EXPECT_EQ(child.Data()->handles, 2);
    // A move hands over the reference: copy is left empty and the count stays at 2.
    XmlTreeNode moved = std::move(copy);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(child.Data()->handles, 2);
}

TEST(XmlModel, ReleasingAVeryDeepBuiltTreeDoesNotRecurse) {
    XmlTreeNode top = XmlTreeNode::CreateTopNode(L"a", false);
    XmlTreeNode node = top;
    for (int i = 0; i < 200000; ++i)
        node = node.AddChild(L"a", false);
    // The deepest handle goes first, so that releasing top has to free the whole chain at once;
    // one nested call per level could use up the stack.
    node = XmlTreeNode();
    top = XmlTreeNode();
    SUCCEED();
}

} // namespace
