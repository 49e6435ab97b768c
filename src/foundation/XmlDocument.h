#pragma once
// The program's XML document model: a tolerant parser that reports problems by code, line and column instead
// of throwing, a serializer with one fixed layout, and cheap reference-counted handles to the nodes.
//
// Every query on an empty handle answers "nothing" (an empty handle, 0, false or nullptr), so look-ups chain:
//   XmlTreeNode top = XmlTreeNode::OpenFile(path, L"Client");
//   const wchar_t* language = top.GetChildNodeByName(L"Others").GetChildNodeByName(L"Language").GetText(0);
// Strings returned by queries belong to the tree: valid while a handle keeps the node alive and it is not
// changed. A tree is used by one thread at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Error codes of reading and writing. Codes 1 and 2 are warnings: the tree is still returned.
enum XmlErrorCode : int32_t {
    eXmlNoError = 0,
    eXmlWarnUnmatchedEndTag = 1,
    eXmlWarnNoXmlTag = 2,
    eXmlNoData = 3,
    eXmlMissingStartTagName = 4,
    eXmlMissingEndTagName = 5,
    eXmlUnmatchedEndTag = 6,
    eXmlUnmatchedClearTagEnd = 7,
    eXmlUnexpectedToken = 8,
    eXmlNoElements = 9,
    eXmlFileNotFound = 10,
    eXmlFirstTagNotFound = 11,
    eXmlUnknownCharacterEntity = 12,
    eXmlConversionFailed = 14,
    eXmlCannotOpenForWriting = 15,
    eXmlCannotWrite = 16,
    eXmlNestedTooDeep = 17, // outside input nests elements beyond kXmlMaxDepth
};

// Deepest element nesting the parser accepts; deeper input ends with eXmlNestedTooDeep.
inline constexpr int kXmlMaxDepth = 256;

struct XmlParseResult {
    int32_t error = 0;
    int32_t line = 0;   // 1-based for parse errors; 0 when the error has no position
    int32_t column = 0; // 1-based; CR counts as a column, LF starts a new line
};

// The constant text of an error code ("Unknown" for codes without one).
const wchar_t* XmlErrorText(int32_t code);

class XmlTreeNode;
struct XmlNodeData;

// How XmlTreeNode::OpenFile shows its error box (caption "Error", error icon, topmost, no owner). The program
// installs the ui's message box at start-up; without a handler the text goes to standard error.
using XmlErrorBoxHandler = std::function<void(const std::wstring& text, const std::wstring& caption)>;
void SetXmlErrorBoxHandler(XmlErrorBoxHandler handler);

class XmlTreeNode {
public:
    XmlTreeNode() = default; // the empty node
    XmlTreeNode(const XmlTreeNode& other);
    XmlTreeNode(XmlTreeNode&& other) noexcept;
    XmlTreeNode& operator=(const XmlTreeNode& other) { return Assign(other); }
    XmlTreeNode& operator=(XmlTreeNode&& other) noexcept;
    ~XmlTreeNode();
    XmlTreeNode& Assign(const XmlTreeNode& other);

    // --- Files and text
    // ------------------------------------------------------------------------------------- Reads and parses
    // a file; on any non-zero code shows the error box. Returns the tree for warnings 1 and 2, else the empty
    // node. `expectedTopTag` may be null or empty.
    static XmlTreeNode OpenFile(std::wstring_view path, const wchar_t* expectedTopTag);
    // The same without a box. The file is UTF-16LE when its content says so (a leading FF FE is skipped),
    // else UTF-8 when it starts with EF BB BF, else Windows-1252. The text ends at its first NUL character.
    static XmlTreeNode ReadFile(std::wstring_view path, const wchar_t* expectedTopTag,
                                XmlParseResult* result);
    // What ReadFile does once the file is in memory: decode the bytes by their content, then parse.
    static XmlTreeNode ParseFileContent(std::string_view bytes, const wchar_t* expectedTopTag,
                                        XmlParseResult* result);
    // Parses text in memory. A null pointer is "no text" (error 9).
    static XmlTreeNode ParseText(const wchar_t* text, const wchar_t* expectedTopTag, XmlParseResult* result);
    static XmlTreeNode ParseText(std::wstring_view text, const wchar_t* expectedTopTag,
                                 XmlParseResult* result);

    // Replaces the file (atomically) with: FF FE, the declaration line unless the tree has its own, and the
    // formatted text, all UTF-16LE. Returns 0, eXmlCannotOpenForWriting or eXmlCannotWrite; the empty node
    // writes nothing and returns 0. On failure the old file is left as it was.
    int32_t WriteFile(std::wstring_view path) const;
    // Replaces the file with the declaration line and the formatted text, one byte per character (characters
    // above FF become '?'), no byte-order mark. Always returns 0.
    int32_t WriteFileNarrow(std::wstring_view path) const;
    // The node in the formatted layout: one tab per level, text-only elements on one line, LF line ends.
    std::wstring ToText() const;

    // --- Building
    // ---------------------------------------------------------------------------------------------
    static XmlTreeNode CreateTopNode(const wchar_t* name, bool isDeclaration);
    // Appends a child element after all content; the empty node on the empty node.
    XmlTreeNode AddChild(const wchar_t* name, bool isDeclaration);
    // Appends a text after all content; returns the stored copy (null on the empty node or for no text).
    const wchar_t* AddText(const wchar_t* text);
    // Replaces text i (appends when i is not below the text count).
    void UpdateText(const wchar_t* text, int i);
    // Appends an attribute; `value` may be null (an attribute without value). Nothing for no name.
    void AddAttribute(const wchar_t* name, const wchar_t* value);

    // --- Queries
    // ----------------------------------------------------------------------------------------------
    bool IsEmpty() const { return data_ == nullptr; }
    bool IsDeclaration() const;
    const wchar_t* GetName() const; // null for the nameless document node
    int ChildCount() const;
    int AttributeCount() const;
    int ElementCount() const; // children + texts + clear sections + attributes
    XmlTreeNode GetChildNode(int i) const;
    // First child from *cursor (0 without cursor) whose name equals `name` without regard to case; the cursor
    // then points past it. Not found: the empty node, cursor unchanged.
    XmlTreeNode GetChildNodeByName(const wchar_t* name, int* cursor = nullptr) const;
    // The (i+1)-th child of that name; i = -1 gives the last one.
    XmlTreeNode GetChildNodeByNameAt(const wchar_t* name, int i) const;
    XmlTreeNode GetParentNode() const;
    const wchar_t* GetText(int i) const;
    const wchar_t* GetAttributeName(int i) const;
    const wchar_t* GetAttributeValue(int i) const; // null for an attribute written without "="
    const wchar_t* GetAttribute(const wchar_t* name, int* cursor = nullptr) const;

    // The shared data (for tests); null for the empty node.
    const XmlNodeData* Data() const { return data_; }

private:
    explicit XmlTreeNode(XmlNodeData* data);
    void Release();
    friend class XmlReader;
    XmlNodeData* data_ = nullptr;
};

// The nodes of one tree, their strings and arrays live in one arena that goes when the last handle into the
// tree goes; nothing is freed piece by piece, and the arena's blocks serve the next tree.
class XmlArena;

// How a text or value read from a byte file still lies in the tree's copy of the file.
enum XmlFileEncoding : uint8_t { kXmlUtf8, kXmlWindows1252 };

// A string of the tree in the narrowest units that hold each of its characters as one unit: 1 byte (up to
// U+00FF), 2 bytes (up to U+FFFF) or 4 (wchar_t, NUL-terminated). `units` null is "none". Queries hand out
// wide text: a narrow string is widened in place the first time it is asked for.
// Width 0 is a text or value of a byte file that needs decoding: `size` bytes in `encoding` with its entities
// as written (already checked). Most are never asked for, so they are decoded only when they are.
struct XmlString {
    const void* units = nullptr;
    uint32_t size = 0;
    uint8_t width = 1;
    uint8_t kind = 0; // as an item of an element's content: its XmlItemKind
    uint8_t encoding = 0; // width 0: an XmlFileEncoding
    // Fills the 16 bytes, so a copy is two plain 8-byte moves rather than overlapping ones that stall the
    // store buffer on the parse's hot path.
    uint8_t unused = 0;

    bool IsNone() const { return units == nullptr; }
    bool IsUndecoded() const { return width == 0; }
    // Not for an undecoded string, whose units are not its characters.
    wchar_t operator[](size_t i) const {
        return width == 1   ? static_cast<const uint8_t*>(units)[i]
               : width == 2 ? static_cast<const char16_t*>(units)[i]
                            : static_cast<const wchar_t*>(units)[i];
    }
    std::wstring Wide() const; // a copy
};

// What one item of an element's content is: a child element, a text, or a verbatim section (CDATA, DOCTYPE
// closed by ">" or by "]>", comment, PRE block).
enum XmlItemKind : uint8_t { kXmlChild, kXmlText, kXmlCdata, kXmlDoctype, kXmlDoctypeSubset, kXmlComment, kXmlPre };

// An item is a string whose `kind` says what it is; a child's `units` point at its XmlNodeData.
using XmlItem = XmlString;

// The constant texts around a verbatim section of that kind ("<![CDATA[" and "]]>", ...).
const wchar_t* XmlSectionOpening(uint8_t kind);
const wchar_t* XmlSectionClosing(uint8_t kind);

struct XmlAttribute {
    XmlString name;
    XmlString value; // none for an attribute written without "="
};

// An array in the arena.
template <class T> struct XmlArray {
    T* data = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
    T* begin() const { return data; }
    T* end() const { return data + size; }
    T& operator[](size_t i) const { return data[i]; }
    bool empty() const { return size == 0; }
};

// One element, shared by every handle that points to it.
struct XmlNodeData {
    XmlString name; // none for the nameless document node
    XmlNodeData* parent = nullptr; // the element that holds this one
    XmlArena* arena = nullptr;
    XmlArray<XmlItem> items; // the content in document order
    XmlArray<XmlAttribute> attributes;
    uint32_t childCount = 0; // items of kind kXmlChild
    uint32_t textCount = 0;  // items of kind kXmlText
    int32_t handles = 0;     // handles that point here (the parent's link is not one)
    bool isDeclaration = false;

    static XmlNodeData* Of(const XmlItem& item) {
        return static_cast<XmlNodeData*>(const_cast<void*>(item.units));
    }
};
