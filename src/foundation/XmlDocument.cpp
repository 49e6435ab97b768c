/*
 * Implements the handles, queries, building and writing of the XML tree; parsing itself is left to
 * the reader. A handle points at a node inside an arena, and the arena is deleted when its handle
 * count returns to zero, so nodes and strings need no freeing of their own. Builders copy their
 * text into that arena and append items to the node, keeping its child and text counts in step,
 * because the indexed look-ups rely on those counts. Queries widen a stored string where it lies,
 * whereas writing walks the tree recursively into one wide string without changing it and then
 * encodes that as UTF-16LE or as single bytes.
 */
#include "foundation/XmlDocument.h"

#include "foundation/Log.h"
#include "foundation/XmlArena.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdio>
#include <cwchar>
#include <mutex>

namespace {

constexpr std::wstring_view kDeclarationLine = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Calls `each` with every character of the string.
template <class Each> void ForEachCharacter(const XmlString& text, Each each) {
    // The units of an undecoded string are raw file bytes with entities as written, so indexing
    // them would give wrong characters. Wide() makes a temporary decoded copy, which leaves the
    // stored string as it is.
    if (text.IsUndecoded()) {
        for (const wchar_t c : text.Wide())
            each(c);
        return;
    }
    for (size_t i = 0; i < text.size; ++i)
        each(text[i]);
}

// Escapes for both quoted values and element text; ">" passes through unchanged. For example,
// a<"b" becomes a&lt;&quot;b&quot;.
void AppendEscaped(std::wstring& out, const XmlString& text) {
    ForEachCharacter(text, [&out](wchar_t c) {
        switch (c) {
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        default:
            out += c;
        }
    });
}

// A name or a verbatim section, which are never left undecoded.
void Append(std::wstring& out, const XmlString& text) {
    const size_t at = out.size();
    out.resize(at + text.size);
    for (size_t i = 0; i < text.size; ++i)
        out[at + i] = text[i];
}

// The i-th item of a kind that the node holds `count` of; straight to it when every item is of that kind.
XmlItem* ItemOfKind(const XmlNodeData& node, XmlItemKind kind, uint32_t count, int i) {
    // The signed test comes first: a negative index cast to unsigned could not be told from a
    // large one.
    if (i < 0 || static_cast<uint32_t>(i) >= count) return nullptr;
    // `count` must match the items actually stored: here it proves that the item position equals
    // the index, with no look at the kinds. Otherwise the loop counts `i` down on matching items
    // only. With text, child, text, child and i = 1, the first child lowers i to 0 and the second
    // is returned.
    if (count == node.items.size) return &node.items[static_cast<size_t>(i)];
    for (XmlItem& item : node.items)
        if (item.kind == kind && i-- == 0) return &item;
    return nullptr;
}

XmlNodeData* ChildAt(const XmlNodeData& node, int i) {
    XmlItem* item = ItemOfKind(node, kXmlChild, node.childCount, i);
    return item ? XmlNodeData::Of(*item) : nullptr;
}

XmlItem* TextAt(const XmlNodeData& node, int i) {
    return ItemOfKind(node, kXmlText, node.textCount, i);
}

XmlNodeData* FirstChild(const XmlNodeData& node) {
    return ChildAt(node, 0);
}

std::mutex g_errorBoxLock;
XmlErrorBoxHandler g_errorBox;

void ShowErrorBox(const std::wstring& text) {
    XmlErrorBoxHandler handler;
    {
        // The handler is copied under the lock and called after it is released, so a handler that
        // installs another one or raises a second box does not deadlock on this non-recursive
        // mutex.
        std::lock_guard lock(g_errorBoxLock);
        handler = g_errorBox;
    }
    if (handler)
        handler(text, L"Error");
    else
        std::fprintf(stderr, "%s\n", ax::WideToUtf8(text).c_str());
}

} // namespace

const wchar_t* XmlErrorText(int32_t code) {
    switch (code) {
    case 0:
        return L"No error";
    case 1:
        return L"Warning: Unmatched end tag";
    case 2:
        return L"Warning: No XML tag found";
    case 3:
        return L"Error: No XML data";
    case 4:
        return L"Error: Missing start tag name";
    case 5:
        return L"Error: Missing end tag name";
    case 6:
        return L"Error: Unmatched end tag";
    case 7:
        return L"Error: Unmatched clear tag end";
    case 8:
        return L"Error: Unexpected token found";
    case 9:
        return L"Error: No elements found";
    case 10:
        return L"Error: File not found";
    case 11:
        return L"Error: First Tag not found";
    case 12:
        return L"Error: Unknown character entity";
    case 14:
        return L"Error: unable to convert between WideChar and MultiByte chars";
    case 15:
        return L"Error: unable to open file for writing";
    case 16:
        return L"Error: cannot write into file";
    case 17:
        return L"Error: Elements nested too deeply";
    default:
        return L"Unknown";
    }
}

void SetXmlErrorBoxHandler(XmlErrorBoxHandler handler) {
    std::lock_guard lock(g_errorBoxLock);
    // Installing an empty function brings back the output to standard error.
    g_errorBox = std::move(handler);
}

// ------------------------------------------------------------------------------------------------------------
// Handles

XmlTreeNode::XmlTreeNode(XmlNodeData* data) : data_(data) {
    // Two counts rise together: the node's own, which Reachable reads, and the arena's, which
    // decides the life of the whole tree. Two handles on a node and one on its child give 2 and 1
    // on the nodes and 3 on the arena.
    if (data_) ++data_->handles, ++data_->arena->handles;
}

// The node lies inside the arena, so its count and arena pointer are used before the arena can go,
// and the delete comes last. A handle on any node keeps the memory of the entire tree.
void XmlTreeNode::Release() {
    if (!data_) return;
    --data_->handles;
    XmlArena* arena = data_->arena;
    data_ = nullptr;
    if (--arena->handles == 0) delete arena;
}

XmlTreeNode::XmlTreeNode(const XmlTreeNode& other) : XmlTreeNode(other.data_) {}

// The count passes over with the pointer, so neither counter changes.
XmlTreeNode::XmlTreeNode(XmlTreeNode&& other) noexcept : data_(other.data_) {
    other.data_ = nullptr;
}

XmlTreeNode& XmlTreeNode::operator=(XmlTreeNode&& other) noexcept {
    // Without this test a self-move would release the handle and leave it empty. When both handles
    // lie in the same tree, the other one's count keeps the arena alive through Release.
    if (this != &other) {
        Release();
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

XmlTreeNode::~XmlTreeNode() {
    Release();
}

// The copy is counted before the old node is released, so assigning a handle to itself, or a
// child's handle over the only handle of its tree, cannot delete the arena midway.
XmlTreeNode& XmlTreeNode::Assign(const XmlTreeNode& other) {
    XmlTreeNode keep(other);
    return *this = std::move(keep);
}

// ------------------------------------------------------------------------------------------------------------
// Opening files

XmlTreeNode XmlTreeNode::OpenFile(std::wstring_view path, const wchar_t* expectedTopTag) {
    XmlParseResult r;
    XmlTreeNode top = ReadFile(path, expectedTopTag, &r);
    if (r.error != 0) {
        std::wstring text = L"XML Parsing error inside file '";
        text.append(path);
        text += L"'.\n";
        text += XmlErrorText(r.error);
        text += L"\nAt line " + std::to_wstring(r.line) + L", column " + std::to_wstring(r.column) + L".\n";
        if (r.error == eXmlFirstTagNotFound) {
            text += L"First Tag should be '";
            text += expectedTopTag ? expectedTopTag : L"";
            text += L"'.\n";
        }
        ShowErrorBox(text);
    }
    return top;
}

// ------------------------------------------------------------------------------------------------------------
// Writing

namespace {

// `level` must not be negative, as the cast would turn it into a huge count; Format starts at 0
// and only adds to it.
void AppendTabs(std::wstring& out, int level) {
    out.append(static_cast<size_t>(level), L'\t');
}

// Writes a node and, by recursion, what it holds. An element with no items or with a single text
// is finished on one line and returns early; other content gets a line per item and, for a named
// element, a closing tag.
void Format(const XmlNodeData& node, int level, std::wstring& out) {
    const bool named = !node.name.IsNone();
    if (named) {
        AppendTabs(out, level);
        out += node.isDeclaration ? L"<?" : L"<";
        Append(out, node.name);
        for (const XmlAttribute& a : node.attributes) {
            if (a.name.size == 0) continue;
            out += L' ';
            Append(out, a.name);
            // This tests for a missing value, not an empty one: an empty value that has units is
            // written as name="", a missing one as the name alone.
            if (!a.value.IsNone()) {
                out += L"=\"";
                AppendEscaped(out, a.value);
                out += L'"';
            }
        }
        // No return here: the reader leaves a top-level declaration open to the end of the input,
        // so the elements after it are its children and must still be written.
        if (node.isDeclaration) {
            out += L"?>\n";
        } else if (node.items.empty()) {
            out += L"/>\n";
            return;
        } else if (node.items.size == 1 && node.items[0].kind == kXmlText) {
            out += L'>';
            AppendEscaped(out, node.items[0]);
            out += L"</";
            Append(out, node.name);
            out += L">\n";
            return;
        } else {
            out += L">\n";
        }
    }
    // The nameless document and a declaration add no indentation. From a document at level 0, its
    // declaration and the root element inside that are both at level 0, and the root's children at
    // level 1.
    const int childLevel = node.isDeclaration || !named ? level : level + 1;
    for (const XmlItem& item : node.items) {
        switch (item.kind) {
        case kXmlChild:
            Format(*XmlNodeData::Of(item), childLevel, out);
            break;
        case kXmlText:
            AppendTabs(out, level + 1);
            AppendEscaped(out, item);
            out += L'\n';
            break;
        default:
            // Sections are written unescaped because the reader keeps them without decoding
            // entities; escaping would turn "&" into "&amp;" and change the content at each round
            // trip.
            AppendTabs(out, level + 1);
            out += XmlSectionOpening(item.kind);
            Append(out, item);
            out += XmlSectionClosing(item.kind);
            out += L'\n';
            break;
        }
    }
    if (named && !node.isDeclaration) {
        AppendTabs(out, level);
        out += L"</";
        Append(out, node.name);
        out += L">\n";
    }
}

} // namespace

std::wstring XmlTreeNode::ToText() const {
    std::wstring out;
    if (data_) Format(*data_, 0, out);
    return out;
}

int32_t XmlTreeNode::WriteFile(std::wstring_view path) const {
    if (!data_) return 0;
    const XmlNodeData* first = FirstChild(*data_);
    // The declaration is either this node or the first child of the nameless document. FirstChild
    // counts child elements only, so a comment ahead of the declaration does not hide it.
    const bool hasDeclaration = data_->isDeclaration || (data_->name.IsNone() && first && first->isDeclaration);
    std::string bytes = "\xFF\xFE";
    if (!hasDeclaration) ax::AppendUtf16Le(bytes, kDeclarationLine);
    ax::AppendUtf16Le(bytes, ToText());
    bool created = false;
    if (ax::ReplaceFile(ax::ToPath(path), bytes, &created)) return 0;
    // `created` tells the failures apart: true gives 16, false gives 15.
    return created ? eXmlCannotWrite : eXmlCannotOpenForWriting;
}

int32_t XmlTreeNode::WriteFileNarrow(std::wstring_view path) const {
    if (!data_) return 0;
    std::string bytes;
    // The declaration line is pure ASCII, so narrowing each character loses nothing.
    for (const wchar_t c : kDeclarationLine)
        bytes += static_cast<char>(c);
    // One byte per character; what does not fit in a byte becomes '?' rather than a wrong character.
    size_t replaced = 0;
    for (const wchar_t c : ToText()) {
        // The unsigned cast keeps a negative value, possible where wchar_t is signed, from passing
        // as a byte. U+00E9 is written as E9, U+20AC as "?".
        const bool fits = static_cast<uint32_t>(c) <= 0xFF;
        replaced += !fits;
        bytes += fits ? static_cast<char>(c) : '?';
    }
    if (replaced)
        WriteLog(L"XML file " + std::wstring(path) + L": " + std::to_wstring(replaced) +
                 L" character(s) beyond 8 bits written as '?'");
    ax::ReplaceFile(ax::ToPath(path), bytes);
    return 0;
}

// ------------------------------------------------------------------------------------------------------------
// Building

XmlTreeNode XmlTreeNode::CreateTopNode(const wchar_t* name, bool isDeclaration) {
    // The new arena starts with no handles; the returned one makes the count 1, and from then on
    // the handles own the arena. A null name makes a nameless node.
    auto* arena = new XmlArena;
    return XmlTreeNode(arena->NewNode(arena->Copy(name), isDeclaration, nullptr));
}

// The item only points at the child, so growing the parent's array later moves the item but not
// the node, and existing handles stay valid.
XmlTreeNode XmlTreeNode::AddChild(const wchar_t* name, bool isDeclaration) {
    if (!data_) return {};
    XmlArena& arena = *data_->arena;
    XmlNodeData* child = arena.NewNode(arena.Copy(name), isDeclaration, data_);
    XmlItem item;
    item.units = child;
    item.kind = kXmlChild;
    arena.Append(data_->items, item);
    ++data_->childCount;
    return XmlTreeNode(child);
}

const wchar_t* XmlTreeNode::AddText(const wchar_t* text) {
    if (!data_ || !text) return nullptr;
    // Stored wide at once because the pointer is handed out: later appends may move the item but
    // not its characters.
    XmlItem item = data_->arena->CopyWide(text);
    // A fresh string has kind 0, which is kXmlChild; left so, its characters would be taken for a
    // node.
    item.kind = kXmlText;
    data_->arena->Append(data_->items, item);
    ++data_->textCount;
    return static_cast<const wchar_t*>(item.units);
}

// Replacing leaves the item's place and the text count alone, and the old characters stay in the
// arena until the tree goes. A negative index also appends: with three texts, both -1 and 7 add a
// fourth.
void XmlTreeNode::UpdateText(const wchar_t* text, int i) {
    if (!data_ || !text) return;
    XmlItem* item = TextAt(*data_, i);
    if (!item) {
        AddText(text);
        return;
    }
    *item = data_->arena->Copy(text);
    // The assignment above replaced the whole item, its kind included, so the kind must be set
    // again.
    item->kind = kXmlText;
}

// Duplicates are not looked for: a second attribute of the same name is appended, and GetAttribute
// without a cursor keeps finding the first.
void XmlTreeNode::AddAttribute(const wchar_t* name, const wchar_t* value) {
    if (!data_ || !name) return;
    data_->arena->Append(data_->attributes, {data_->arena->Copy(name), data_->arena->Copy(value)});
}

// ------------------------------------------------------------------------------------------------------------
// Queries

namespace {

// Compares without widening the stored name; `a` must not be undecoded. The check for the end of
// `b` comes before the next step, so `b` is not read past its NUL. "Lang" against "Language"
// passes the loop and fails on the final test, where b[4] is "u".
bool SameNoCase(const XmlString& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size; ++i) {
        const wchar_t x = a[i], y = b[i];
        if (y == L'\0' || (x != y && ax::FoldCase(x) != ax::FoldCase(y))) return false;
    }
    return b[i] == L'\0';
}

bool NameIs(const XmlNodeData& node, const wchar_t* name) {
    return !node.name.IsNone() && SameNoCase(node.name, name);
}

// A node lives while a handle holds it or an ancestor: once no handle reaches it, its parent has gone.
bool Reachable(const XmlNodeData* node) {
    // The walk includes the starting node and ends at the top, whose parent is null.
    for (; node; node = node->parent)
        if (node->handles > 0) return true;
    return false;
}

} // namespace

bool XmlTreeNode::IsDeclaration() const {
    return data_ && data_->isDeclaration;
}

const wchar_t* XmlTreeNode::GetName() const {
    // Widening rewrites the string in the shared node, so even this const query changes the tree.
    return data_ ? data_->arena->Wide(data_->name) : nullptr;
}

int XmlTreeNode::ChildCount() const {
    return data_ ? static_cast<int>(data_->childCount) : 0;
}

int XmlTreeNode::AttributeCount() const {
    return data_ ? static_cast<int>(data_->attributes.size) : 0;
}

int XmlTreeNode::ElementCount() const {
    return data_ ? static_cast<int>(data_->items.size + data_->attributes.size) : 0;
}

XmlTreeNode XmlTreeNode::GetChildNode(int i) const {
    return data_ ? XmlTreeNode(ChildAt(*data_, i)) : XmlTreeNode();
}

XmlTreeNode XmlTreeNode::GetChildNodeByName(const wchar_t* name, int* cursor) const {
    if (!data_ || !name) return {};
    const int from = cursor ? std::max(*cursor, 0) : 0;
    if (static_cast<uint32_t>(from) >= data_->childCount) return {};
    // Only children: start right at the cursor.
    const bool onlyChildren = data_->childCount == data_->items.size;
    // With nothing but children, item position and child index agree and the search can start at
    // the cursor. Otherwise it starts at item 0 and `index` counts children only. For text, A,
    // comment, B and cursor 1, A has index 0 and is passed over, B has index 1 and is compared,
    // and a match sets the cursor to 2.
    int index = onlyChildren ? from : 0;
    for (const XmlItem* item = data_->items.begin() + index; item != data_->items.end(); ++item) {
        if (item->kind != kXmlChild) continue;
        const int i = index++;
        if (i < from || !NameIs(*XmlNodeData::Of(*item), name)) continue;
        if (cursor) *cursor = i + 1;
        return XmlTreeNode(XmlNodeData::Of(*item));
    }
    return {};
}

XmlTreeNode XmlTreeNode::GetChildNodeByNameAt(const wchar_t* name, int i) const {
    if (!data_ || !name || i < -1) return {};
    XmlNodeData* found = nullptr;
    int seen = 0;
    for (const XmlItem& item : data_->items) {
        if (item.kind != kXmlChild) continue;
        XmlNodeData* child = XmlNodeData::Of(item);
        if (!NameIs(*child, name)) continue;
        // For -1 each match replaces the last, so the loop runs to the end; otherwise `seen`
        // counts matches up to i. Too few matches leave `found` null, which gives the empty node.
        if (i == -1)
            found = child;
        else if (seen++ == i)
            return XmlTreeNode(child);
    }
    return XmlTreeNode(found);
}

XmlTreeNode XmlTreeNode::GetParentNode() const {
    // A handle on a child keeps the memory but does not make the parent reachable: once the
    // handles on its ancestors are gone, this answers with the empty node.
    if (!data_ || !Reachable(data_->parent)) return {};
    return XmlTreeNode(data_->parent);
}

const wchar_t* XmlTreeNode::GetText(int i) const {
    XmlItem* text = data_ ? TextAt(*data_, i) : nullptr;
    return text ? data_->arena->Wide(*text) : nullptr;
}

const wchar_t* XmlTreeNode::GetAttributeName(int i) const {
    if (!data_ || i < 0 || static_cast<uint32_t>(i) >= data_->attributes.size) return nullptr;
    return data_->arena->Wide(data_->attributes[static_cast<size_t>(i)].name);
}

const wchar_t* XmlTreeNode::GetAttributeValue(int i) const {
    if (!data_ || i < 0 || static_cast<uint32_t>(i) >= data_->attributes.size) return nullptr;
    return data_->arena->Wide(data_->attributes[static_cast<size_t>(i)].value);
}

const wchar_t* XmlTreeNode::GetAttribute(const wchar_t* name, int* cursor) const {
    if (!data_ || !name) return nullptr;
    const int count = static_cast<int>(data_->attributes.size);
    for (int i = cursor ? std::max(*cursor, 0) : 0; i < count; ++i) {
        XmlAttribute& a = data_->attributes[static_cast<size_t>(i)];
        if (SameNoCase(a.name, name)) {
            // The cursor moves even when the attribute has no value and null is returned, so a
            // changed cursor tells that case from "not found", which leaves it alone.
            if (cursor) *cursor = i + 1;
            return data_->arena->Wide(a.value);
        }
    }
    return nullptr;
}
