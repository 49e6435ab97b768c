// Feeds arbitrary file content to the XML reader, then walks, formats and re-reads whatever tree comes back.
#include "FuzzCheck.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using ax::fuzz::Check;

// Touches every query so that the sanitizers see every string and array of the tree.
size_t Walk(const XmlTreeNode& node) {
    size_t seen = 0;
    if (const wchar_t* name = node.GetName()) seen += std::wstring_view(name).size();
    for (int i = 0; i < node.AttributeCount(); ++i) {
        seen += std::wstring_view(node.GetAttributeName(i)).size();
        if (const wchar_t* value = node.GetAttributeValue(i)) seen += std::wstring_view(value).size();
    }
    for (int i = 0; const wchar_t* text = node.GetText(i); ++i)
        seen += std::wstring_view(text).size();
    for (int i = 0; i < node.ChildCount(); ++i) {
        const XmlTreeNode child = node.GetChildNode(i);
        Check(child.GetParentNode().Data() == node.Data());
        seen += Walk(child);
    }
    return seen;
}

// A byte file reads as its text decoded first would: same outcome, same tree. Positions may differ, as a
// malformed UTF-8 sequence counts its own columns.
void CheckSameAsDecoded(std::string_view bytes, const XmlParseResult& r, const XmlTreeNode& top) {
    // Not for no bytes (no data at all), nor when they may read as UTF-16: a mark, or enough zero bytes for
    // most high bytes to be zero.
    if (bytes.empty() || bytes.starts_with("\xFF\xFE") ||
        (bytes.size() % 2 == 0 && static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0')) > bytes.size() / 4))
        return;
    const bool utf8 = bytes.starts_with("\xEF\xBB\xBF");
    std::wstring decoded = utf8 ? ax::Utf8ToWideLossy(bytes.substr(3)) : ax::AnsiToWide(bytes);
    decoded = decoded.substr(0, decoded.find(L'\0'));
    XmlParseResult fromText;
    const XmlTreeNode same = XmlTreeNode::ParseText(std::wstring_view(decoded), nullptr, &fromText);
    Check(fromText.error == r.error);
    Check(same.IsEmpty() == top.IsEmpty());
    if (!top.IsEmpty()) Check(same.ToText() == top.ToText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    XmlParseResult r;
    const XmlTreeNode top = XmlTreeNode::ParseFileContent(bytes, nullptr, &r);
    Check(top.IsEmpty() == (r.error > eXmlWarnNoXmlTag));
    Check(r.error >= 0 && r.line >= 0 && r.column >= 0);
    CheckSameAsDecoded(bytes, r, top);
    if (top.IsEmpty()) return 0;
    Walk(top);

    // The formatted text is itself outside input for the next reader.
    const std::wstring text = top.ToText();
    XmlParseResult again;
    const XmlTreeNode reread = XmlTreeNode::ParseText(std::wstring_view(text), nullptr, &again);
    Walk(reread);

    // A child handle keeps its subtree alive after the top goes.
    XmlTreeNode child = top.GetChildNode(0);
    XmlParseResult selected;
    XmlTreeNode::ParseFileContent(bytes, L"a", &selected);
    if (!child.IsEmpty()) Walk(child);
    return 0;
}
