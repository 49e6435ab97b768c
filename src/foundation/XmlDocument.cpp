#include "foundation/XmlDocument.h"

#include "foundation/Log.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdio>
#include <cwchar>
#include <mutex>

namespace {

constexpr std::wstring_view kDeclarationLine = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

struct ClearKind {
    const wchar_t* opening;
    const wchar_t* closing;
};
// Tried in this order at the start of every token, with regard to case.
constexpr ClearKind kClearKinds[] = {
    {L"<![CDATA[", L"]]>"}, {L"<!DOCTYPE", L">"}, {L"<!--", L"-->"}, {L"<PRE>", L"</PRE>"}};
constexpr int kDoctype = 1;
constexpr int kComment = 2;
constexpr const wchar_t* kDoctypeBracketClosing = L"]>";

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Decodes the five named entities and numeric references (modulo 65536); any other ampersand stays literal.
// Returns false for a malformed numeric reference.
bool DecodeEntities(std::wstring_view in, std::wstring& out) {
    out.clear();
    out.reserve(in.size());
    static constexpr struct {
        std::wstring_view name;
        wchar_t value;
    } kNamed[] = {{L"quot;", L'"'}, {L"apos;", L'\''}, {L"amp;", L'&'}, {L"gt;", L'>'}, {L"lt;", L'<'}};
    size_t i = 0;
    while (i < in.size()) {
        const size_t amp = in.find(L'&', i);
        if (amp == std::wstring_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, amp - i));
        i = amp + 1;
        const std::wstring_view rest = in.substr(i);
        if (!rest.empty() && rest[0] == L'#') {
            size_t k = 1;
            const bool hex = k < rest.size() && (rest[k] == L'x' || rest[k] == L'X');
            if (hex) ++k;
            const size_t digitsStart = k;
            uint32_t value = 0;
            for (; k < rest.size(); ++k) {
                const wchar_t c = rest[k];
                uint32_t digit;
                if (c >= L'0' && c <= L'9')
                    digit = c - L'0';
                else if (hex && c >= L'a' && c <= L'f')
                    digit = c - L'a' + 10;
                else if (hex && c >= L'A' && c <= L'F')
                    digit = c - L'A' + 10;
                else
                    break;
                value = (value * (hex ? 16 : 10) + digit) & 0xFFFF;
            }
            if (k == digitsStart || k >= rest.size() || rest[k] != L';') return false;
            out += static_cast<wchar_t>(value);
            i += k + 1;
            continue;
        }
        bool named = false;
        for (const auto& entity : kNamed) {
            if (rest.size() >= entity.name.size() &&
                ax::EqualsNoCase(rest.substr(0, entity.name.size()), entity.name)) {
                out += entity.value;
                i += entity.name.size();
                named = true;
                break;
            }
        }
        if (!named) out += L'&';
    }
    return true;
}

void AppendEscaped(std::wstring& out, std::wstring_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t* entity;
        switch (text[i]) {
        case L'"':
            entity = L"&quot;";
            break;
        case L'\'':
            entity = L"&apos;";
            break;
        case L'&':
            entity = L"&amp;";
            break;
        case L'<':
            entity = L"&lt;";
            break;
        default:
            continue;
        }
        out.append(text.substr(start, i - start));
        out += entity;
        start = i + 1;
    }
    out.append(text.substr(start));
}

// The Windows text-detection heuristic in the form this program needs: a leading FF FE, or an even-sized file
// in which most high bytes are zero (UTF-16LE text of mostly Latin characters) and no 8-bit mark stands
// first.
bool LooksLikeUtf16Le(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return true;
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
    if (bytes[0] == '\xFE' && bytes[1] == '\xFF') return false;
    size_t zeroHigh = 0;
    for (size_t i = 1; i < bytes.size(); i += 2)
        zeroHigh += bytes[i] == 0;
    return zeroHigh * 2 > bytes.size() / 2;
}

std::wstring DecodeFile(std::string_view bytes) {
    std::wstring text;
    if (LooksLikeUtf16Le(bytes)) {
        if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.remove_prefix(2);
        text = ax::Utf16LeToWide(bytes);
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // Malformed sequences read as U+FFFD, so a stray byte never costs the whole file.
        text = ax::Utf8ToWideLossy(bytes.substr(3));
    } else {
        text = ax::AnsiToWide(bytes);
    }
    if (const size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return text;
}

std::mutex g_errorBoxLock;
XmlErrorBoxHandler g_errorBox;

void ShowErrorBox(const std::wstring& text) {
    XmlErrorBoxHandler handler;
    {
        std::lock_guard lock(g_errorBoxLock);
        handler = g_errorBox;
    }
    if (handler)
        handler(text, L"Error");
    else
        std::fprintf(stderr, "%s\n", ax::WideToUtf8(text).c_str());
}

XmlNodeData* NewNode(const wchar_t* name, bool isDeclaration) {
    auto* node = new XmlNodeData;
    if (name) {
        node->name = name;
        node->hasName = true;
    }
    node->isDeclaration = isDeclaration;
    return node;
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
    g_errorBox = std::move(handler);
}

// ------------------------------------------------------------------------------------------------------------
// Parser

class XmlParser {
public:
    explicit XmlParser(std::wstring_view text) : s_(text) {}

    // Parses the content of the nameless document node.
    void ParseDocument(XmlNodeData* document) { ParseElement(document, false, 0); }

    int32_t error = 0;
    size_t errorPos = 0;
    bool warned = false;
    size_t warnPos = 0;

    void Position(size_t pos, XmlParseResult& result) const {
        int32_t line = 1, column = 1;
        for (size_t i = 0; i < pos && i < s_.size(); ++i) {
            if (s_[i] == L'\n')
                ++line, column = 1;
            else
                ++column;
        }
        result.line = line;
        result.column = column;
    }
    size_t End() const { return s_.size(); }

private:
    enum Kind {
        kWord,
        kQuoted,
        kStartTag,
        kDeclStart,
        kEndTag,
        kTagClose,
        kShortClose,
        kEquals,
        kClear,
        kEnd
    };
    struct Token {
        Kind kind;
        size_t start = 0, end = 0; // word: the word; quoted: the content without quotes
        int clear = 0;
    };

    int MatchClear(size_t pos) const {
        if (pos >= s_.size() || s_[pos] != L'<') return -1;
        const std::wstring_view rest = s_.substr(pos);
        for (int k = 0; k < 4; ++k)
            if (rest.starts_with(kClearKinds[k].opening)) return k;
        return -1;
    }

    size_t WordEnd(size_t pos) const {
        while (pos < s_.size()) {
            const wchar_t c = s_[pos];
            if (IsSpace(c) || c == L'<' || c == L'=' || c == L'>') break;
            if (c == L'/' && pos + 1 < s_.size() && s_[pos + 1] == L'>') break;
            ++pos;
        }
        return pos;
    }

    Token Next() {
        while (pos_ < s_.size() && IsSpace(s_[pos_]))
            ++pos_;
        Token t{kEnd};
        if (pos_ >= s_.size()) return t;
        if (const int clear = MatchClear(pos_); clear >= 0) {
            t.kind = kClear;
            t.clear = clear;
            pos_ += std::wcslen(kClearKinds[clear].opening);
            return t;
        }
        const wchar_t c = s_[pos_];
        const wchar_t next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : 0;
        if (c == L'"' || c == L'\'') {
            size_t q = pos_ + 1;
            while (q < s_.size() && s_[q] != c && s_[q] != L'<')
                ++q;
            if (q < s_.size() && s_[q] == c) {
                t.kind = kQuoted;
                t.start = pos_ + 1;
                t.end = q;
                pos_ = q + 1;
                return t;
            }
        } else if (c == L'/' && next == L'>') {
            pos_ += 2;
            t.kind = kShortClose;
            return t;
        } else if (c == L'<') {
            t.kind = next == L'/' ? kEndTag : next == L'?' ? kDeclStart : kStartTag;
            pos_ += t.kind == kStartTag ? 1 : 2;
            return t;
        } else if (c == L'=' || c == L'>') {
            ++pos_;
            t.kind = c == L'=' ? kEquals : kTagClose;
            return t;
        }
        t.kind = kWord;
        t.start = pos_;
        // A word may begin with a quote character whose partner never came.
        t.end = WordEnd(pos_ + 1);
        pos_ = t.end;
        return t;
    }

    bool Fail(int32_t code, size_t pos) {
        error = code;
        errorPos = pos;
        return false;
    }

    // The text at `pos` begins with the element's name followed by a delimiter (case ignored).
    bool NamesElement(size_t pos, const XmlNodeData* node) const {
        const std::wstring& name = node->name;
        if (s_.size() - pos < name.size() || !ax::EqualsNoCase(s_.substr(pos, name.size()), name))
            return false;
        const size_t after = pos + name.size();
        if (after >= s_.size()) return false;
        const wchar_t c = s_[after];
        return IsSpace(c) || c == L'/' || c == L'<' || c == L'=' || c == L'>';
    }

    static void AddItem(XmlNodeData* node, XmlNodeData::ItemKind kind, size_t index) {
        node->order.push_back(static_cast<int32_t>(index * 4) + kind);
    }

    bool StoreAttribute(XmlNodeData* node, std::wstring_view name, const std::wstring* value) {
        XmlAttribute& a = node->attributes.emplace_back();
        a.name.assign(name);
        if (value) {
            a.value = *value;
            a.hasValue = true;
        }
        return true;
    }

    bool StoreText(XmlNodeData* node, size_t from, size_t to) {
        while (from < to && IsSpace(s_[from]))
            ++from;
        while (to > from && IsSpace(s_[to - 1]))
            --to;
        if (from == to) return true;
        const std::wstring_view raw = s_.substr(from, to - from);
        std::wstring text;
        if (raw.find(L'&') == std::wstring_view::npos)
            text.assign(raw);
        else if (!DecodeEntities(raw, scratch_))
            return Fail(eXmlUnknownCharacterEntity, from);
        else
            text = scratch_;
        // A comment between two texts goes away and the texts join.
        const size_t n = node->order.size();
        if (n >= 2 && (node->order[n - 1] & 3) == XmlNodeData::kClear &&
            node->clears.back().opening == kClearKinds[kComment].opening &&
            (node->order[n - 2] & 3) == XmlNodeData::kText) {
            node->clears.pop_back();
            node->order.pop_back();
            node->texts[node->order[n - 2] / 4] += text;
            return true;
        }
        AddItem(node, XmlNodeData::kText, node->texts.size());
        node->texts.push_back(std::move(text));
        return true;
    }

    // Parses the rest of the start tag (when `inStartTag`) and the content of `node`. Returns false on an
    // error, which stops the whole parse. An end tag naming another element is left in held_ for the
    // ancestors.
    bool ParseElement(XmlNodeData* node, bool inStartTag, int depth) {
        if (inStartTag && !ParseStartTag(node)) return false;
        if (completed_) {
            completed_ = false;
            return true;
        }
        size_t textStart = pos_;
        for (;;) {
            const size_t tag = s_.find(L'<', pos_);
            if (tag == std::wstring_view::npos) {
                pos_ = s_.size();
                if (!StoreText(node, textStart, pos_)) return false;
                if (!node->isDeclaration && node->parent) Warn(pos_);
                return true;
            }
            pos_ = tag;
            if (const int clear = MatchClear(pos_); clear >= 0) {
                if (!StoreText(node, textStart, pos_)) return false;
                if (!ParseClear(node, clear)) return false;
                textStart = pos_;
                continue;
            }
            const wchar_t next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : 0;
            if (next == L'/') {
                if (!StoreText(node, textStart, pos_)) return false;
                pos_ += 2;
                const Token word = Next();
                if (word.kind != kWord || Next().kind != kTagClose) return Fail(eXmlMissingEndTagName, pos_);
                if (node->parent && NamesElement(word.start, node)) return true;
                if (!node->parent) return Fail(eXmlUnmatchedEndTag, pos_);
                Warn(pos_);
                held_ = true;
                heldPos_ = word.start;
                return true;
            }
            if (!StoreText(node, textStart, pos_)) return false;
            const bool declaration = next == L'?';
            pos_ += declaration ? 2 : 1;
            const Token word = Next();
            if (word.kind != kWord) return Fail(eXmlMissingStartTagName, pos_);
            if (depth >= kXmlMaxDepth) return Fail(eXmlNestedTooDeep, word.start);
            XmlNodeData* child = new XmlNodeData;
            child->name.assign(s_.substr(word.start, word.end - word.start));
            child->hasName = true;
            child->isDeclaration = declaration;
            child->parent = node;
            AddItem(node, XmlNodeData::kChild, node->children.size());
            node->children.push_back(XmlTreeNode(child));
            if (!ParseElement(child, true, depth + 1)) return false;
            if (held_) {
                if (!node->parent) return Fail(eXmlUnmatchedEndTag, pos_);
                if (NamesElement(heldPos_, node)) held_ = false;
                return true;
            }
            textStart = pos_;
        }
    }

    void Warn(size_t pos) {
        warned = true;
        warnPos = pos;
    }

    bool ParseClear(XmlNodeData* node, int kind) {
        const size_t valueStart = pos_ + std::wcslen(kClearKinds[kind].opening);
        const wchar_t* closing = kClearKinds[kind].closing;
        size_t end;
        if (kind == kDoctype) {
            const size_t gt = s_.find(L'>', valueStart);
            const size_t lt = s_.find(L'<', valueStart);
            if (lt < gt) {
                closing = kDoctypeBracketClosing;
                end = s_.find(closing, valueStart);
            } else {
                end = gt;
            }
        } else {
            end = s_.find(closing, valueStart);
        }
        if (end == std::wstring_view::npos) return Fail(eXmlUnmatchedClearTagEnd, valueStart);
        AddItem(node, XmlNodeData::kClear, node->clears.size());
        node->clears.push_back(
            {std::wstring(s_.substr(valueStart, end - valueStart)), kClearKinds[kind].opening, closing});
        pos_ = end + std::wcslen(closing);
        return true;
    }

    // Attributes up to the tag close. Sets completed_ when the tag was a short close.
    bool ParseStartTag(XmlNodeData* node) {
        enum { kNone, kNameSeen, kEqualsSeen } state = kNone;
        std::wstring_view remembered;
        for (;;) {
            const Token t = Next();
            switch (state) {
            case kNone:
                if (t.kind == kWord) {
                    remembered = s_.substr(t.start, t.end - t.start);
                    state = kNameSeen;
                } else if (t.kind == kTagClose) {
                    return true;
                } else if (t.kind == kShortClose) {
                    completed_ = true;
                    return true;
                } else {
                    return Fail(eXmlUnexpectedToken, pos_);
                }
                break;
            case kNameSeen:
                if (t.kind == kWord) {
                    StoreAttribute(node, remembered, nullptr);
                    remembered = s_.substr(t.start, t.end - t.start);
                } else if (t.kind == kEquals) {
                    state = kEqualsSeen;
                } else if (t.kind == kTagClose || t.kind == kShortClose) {
                    bool shortClose = t.kind == kShortClose;
                    if (node->isDeclaration && remembered.ends_with(L'?')) {
                        remembered.remove_suffix(1);
                        // "?>" closes a declaration inside an element; at the top it stays open to the end.
                        if (node->parent && node->parent->parent) shortClose = true;
                    }
                    if (!remembered.empty()) StoreAttribute(node, remembered, nullptr);
                    completed_ = shortClose;
                    return true;
                } else {
                    return Fail(eXmlUnexpectedToken, pos_);
                }
                break;
            case kEqualsSeen:
                if (t.kind == kWord || t.kind == kQuoted) {
                    std::wstring_view raw = s_.substr(t.start, t.end - t.start);
                    if (t.kind == kWord && node->isDeclaration && raw.ends_with(L'?')) raw.remove_suffix(1);
                    std::wstring value;
                    if (raw.find(L'&') == std::wstring_view::npos)
                        value.assign(raw);
                    else if (!DecodeEntities(raw, value))
                        return Fail(eXmlUnknownCharacterEntity, t.start);
                    if (!remembered.empty()) StoreAttribute(node, remembered, &value);
                    state = kNone;
                } else {
                    return Fail(eXmlUnexpectedToken, pos_);
                }
                break;
            }
        }
    }

    std::wstring_view s_;
    size_t pos_ = 0;
    bool held_ = false;
    size_t heldPos_ = 0;
    bool completed_ = false;
    std::wstring scratch_;
};

// ------------------------------------------------------------------------------------------------------------
// Handles

// Frees a node when its last reference goes; each child is detached and released, without recursion, so a
// child that another handle holds survives as a parentless tree.
void XmlTreeNode::Release(XmlNodeData* data) {
    if (!data || --data->referenceCount > 0) return;
    std::vector<XmlNodeData*> doomed{data};
    while (!doomed.empty()) {
        XmlNodeData* node = doomed.back();
        doomed.pop_back();
        for (XmlTreeNode& child : node->children) {
            XmlNodeData* c = child.data_;
            child.data_ = nullptr;
            c->parent = nullptr;
            if (--c->referenceCount == 0) doomed.push_back(c);
        }
        delete node;
    }
}

XmlTreeNode::XmlTreeNode(const XmlTreeNode& other) : data_(other.data_) {
    if (data_) ++data_->referenceCount;
}

XmlTreeNode::XmlTreeNode(XmlTreeNode&& other) noexcept : data_(other.data_) {
    other.data_ = nullptr;
}

XmlTreeNode& XmlTreeNode::operator=(XmlTreeNode&& other) noexcept {
    if (this != &other) {
        Release(data_);
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

XmlTreeNode::~XmlTreeNode() {
    Release(data_);
}

XmlTreeNode& XmlTreeNode::Assign(const XmlTreeNode& other) {
    if (other.data_) ++other.data_->referenceCount;
    Release(data_);
    data_ = other.data_;
    return *this;
}

// ------------------------------------------------------------------------------------------------------------
// Parsing entry points

XmlTreeNode XmlTreeNode::ParseText(const wchar_t* text, const wchar_t* expectedTopTag,
                                   XmlParseResult* result) {
    if (!text) {
        if (result) *result = {eXmlNoElements, 0, 0};
        return {};
    }
    return ParseText(std::wstring_view(text), expectedTopTag, result);
}

XmlTreeNode XmlTreeNode::ParseText(std::wstring_view text, const wchar_t* expectedTopTag,
                                   XmlParseResult* result) {
    XmlParseResult local;
    XmlParseResult& r = result ? *result : local;
    r = {};
    if (!text.data()) {
        r.error = eXmlNoElements;
        return {};
    }
    XmlTreeNode document(NewNode(nullptr, false));
    XmlParser parser(text);
    parser.ParseDocument(document.data_);

    size_t position = parser.errorPos;
    r.error = parser.error;
    if (r.error == 0 && parser.warned) {
        r.error = eXmlWarnUnmatchedEndTag;
        position = parser.warnPos;
    }
    const XmlNodeData& doc = *document.data_;
    if (r.error == 0 && doc.children.empty()) {
        r.error = eXmlWarnNoXmlTag;
        position = parser.End();
    }
    XmlTreeNode top = document;
    if (doc.children.size() == 1 && doc.order.size() == 1 && doc.attributes.empty()) top = doc.children[0];
    document = XmlTreeNode();
    if (r.error != 0) parser.Position(position, r);
    if (r.error > eXmlWarnNoXmlTag) return {};

    if (expectedTopTag && *expectedTopTag &&
        (!top.data_->hasName || !ax::EqualsNoCase(top.data_->name, expectedTopTag))) {
        top = top.GetChildNodeByName(expectedTopTag);
        if (top.IsEmpty()) r = {eXmlFirstTagNotFound, 0, 0};
    }
    return top;
}

XmlTreeNode XmlTreeNode::ReadFile(std::wstring_view path, const wchar_t* expectedTopTag,
                                  XmlParseResult* result) {
    XmlParseResult local;
    XmlParseResult& r = result ? *result : local;
    r = {};
    const std::optional<std::string> bytes = ax::ReadWholeFile(ax::ToPath(path));
    if (!bytes) {
        r.error = eXmlFileNotFound;
        return {};
    }
    return ParseFileContent(*bytes, expectedTopTag, &r);
}

XmlTreeNode XmlTreeNode::ParseFileContent(std::string_view bytes, const wchar_t* expectedTopTag,
                                          XmlParseResult* result) {
    XmlParseResult local;
    XmlParseResult& r = result ? *result : local;
    r = {};
    if (bytes.empty()) {
        r.error = eXmlNoData;
        return {};
    }
    const std::wstring text = DecodeFile(bytes);
    return ParseText(std::wstring_view(text), expectedTopTag, &r);
}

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

void AppendTabs(std::wstring& out, int level) {
    out.append(static_cast<size_t>(level), L'\t');
}

void Format(const XmlNodeData& node, int level, std::wstring& out) {
    const bool named = node.hasName;
    if (named) {
        AppendTabs(out, level);
        out += node.isDeclaration ? L"<?" : L"<";
        out += node.name;
        for (const XmlAttribute& a : node.attributes) {
            if (a.name.empty()) continue;
            out += L' ';
            out += a.name;
            if (a.hasValue) {
                out += L"=\"";
                AppendEscaped(out, a.value);
                out += L'"';
            }
        }
        if (node.isDeclaration) {
            out += L"?>\n";
        } else if (node.order.empty()) {
            out += L"/>\n";
            return;
        } else if (node.order.size() == 1 && (node.order[0] & 3) == XmlNodeData::kText) {
            out += L'>';
            AppendEscaped(out, node.texts[node.order[0] / 4]);
            out += L"</";
            out += node.name;
            out += L">\n";
            return;
        } else {
            out += L">\n";
        }
    }
    const int childLevel = node.isDeclaration || !named ? level : level + 1;
    for (const int32_t item : node.order) {
        const size_t index = static_cast<size_t>(item / 4);
        switch (item & 3) {
        case XmlNodeData::kChild:
            Format(*node.children[index].Data(), childLevel, out);
            break;
        case XmlNodeData::kText:
            AppendTabs(out, level + 1);
            AppendEscaped(out, node.texts[index]);
            out += L'\n';
            break;
        case XmlNodeData::kClear: {
            const XmlClearSection& clear = node.clears[index];
            AppendTabs(out, level + 1);
            out += clear.opening;
            out += clear.value;
            out += clear.closing;
            out += L'\n';
            break;
        }
        }
    }
    if (named && !node.isDeclaration) {
        AppendTabs(out, level);
        out += L"</";
        out += node.name;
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
    const bool hasDeclaration = data_->isDeclaration || (!data_->hasName && !data_->children.empty() &&
                                                         data_->children[0].data_->isDeclaration);
    std::string bytes = "\xFF\xFE";
    if (!hasDeclaration) ax::AppendUtf16Le(bytes, kDeclarationLine);
    ax::AppendUtf16Le(bytes, ToText());
    bool created = false;
    if (ax::ReplaceFile(ax::ToPath(path), bytes, &created)) return 0;
    return created ? eXmlCannotWrite : eXmlCannotOpenForWriting;
}

int32_t XmlTreeNode::WriteFileNarrow(std::wstring_view path) const {
    if (!data_) return 0;
    std::string bytes;
    for (const wchar_t c : kDeclarationLine)
        bytes += static_cast<char>(c);
    // One byte per character; what does not fit in a byte becomes '?' rather than a wrong character.
    size_t replaced = 0;
    for (const wchar_t c : ToText()) {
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
    return XmlTreeNode(NewNode(name, isDeclaration));
}

XmlTreeNode XmlTreeNode::AddChild(const wchar_t* name, bool isDeclaration) {
    if (!data_) return {};
    XmlNodeData* child = NewNode(name, isDeclaration);
    child->parent = data_;
    data_->order.push_back(static_cast<int32_t>(data_->children.size() * 4) + XmlNodeData::kChild);
    data_->children.push_back(XmlTreeNode(child));
    return data_->children.back();
}

const wchar_t* XmlTreeNode::AddText(const wchar_t* text) {
    if (!data_ || !text) return nullptr;
    data_->order.push_back(static_cast<int32_t>(data_->texts.size() * 4) + XmlNodeData::kText);
    return data_->texts.emplace_back(text).c_str();
}

void XmlTreeNode::UpdateText(const wchar_t* text, int i) {
    if (!data_ || !text) return;
    if (i < 0 || static_cast<size_t>(i) >= data_->texts.size()) {
        AddText(text);
        return;
    }
    data_->texts[static_cast<size_t>(i)] = text;
}

void XmlTreeNode::AddAttribute(const wchar_t* name, const wchar_t* value) {
    if (!data_ || !name) return;
    XmlAttribute& a = data_->attributes.emplace_back();
    a.name = name;
    if (value) {
        a.value = value;
        a.hasValue = true;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Queries

bool XmlTreeNode::IsDeclaration() const {
    return data_ && data_->isDeclaration;
}

const wchar_t* XmlTreeNode::GetName() const {
    return data_ && data_->hasName ? data_->name.c_str() : nullptr;
}

int XmlTreeNode::ChildCount() const {
    return data_ ? static_cast<int>(data_->children.size()) : 0;
}

int XmlTreeNode::AttributeCount() const {
    return data_ ? static_cast<int>(data_->attributes.size()) : 0;
}

int XmlTreeNode::ElementCount() const {
    return data_ ? static_cast<int>(data_->order.size() + data_->attributes.size()) : 0;
}

XmlTreeNode XmlTreeNode::GetChildNode(int i) const {
    if (!data_ || i < 0 || static_cast<size_t>(i) >= data_->children.size()) return {};
    return data_->children[static_cast<size_t>(i)];
}

XmlTreeNode XmlTreeNode::GetChildNodeByName(const wchar_t* name, int* cursor) const {
    if (!data_ || !name) return {};
    const int count = static_cast<int>(data_->children.size());
    for (int i = cursor ? std::max(*cursor, 0) : 0; i < count; ++i) {
        const XmlNodeData& child = *data_->children[static_cast<size_t>(i)].data_;
        if (child.hasName && ax::EqualsNoCase(child.name, name)) {
            if (cursor) *cursor = i + 1;
            return data_->children[static_cast<size_t>(i)];
        }
    }
    return {};
}

XmlTreeNode XmlTreeNode::GetChildNodeByNameAt(const wchar_t* name, int i) const {
    if (!data_ || !name || i < -1) return {};
    XmlTreeNode found;
    int seen = 0;
    for (const XmlTreeNode& child : data_->children) {
        if (!child.data_->hasName || !ax::EqualsNoCase(child.data_->name, name)) continue;
        if (i == -1)
            found = child;
        else if (seen++ == i)
            return child;
    }
    return found;
}

XmlTreeNode XmlTreeNode::GetParentNode() const {
    if (!data_ || !data_->parent) return {};
    ++data_->parent->referenceCount;
    return XmlTreeNode(data_->parent);
}

const wchar_t* XmlTreeNode::GetText(int i) const {
    if (!data_ || i < 0 || static_cast<size_t>(i) >= data_->texts.size()) return nullptr;
    return data_->texts[static_cast<size_t>(i)].c_str();
}

const wchar_t* XmlTreeNode::GetAttributeName(int i) const {
    if (!data_ || i < 0 || static_cast<size_t>(i) >= data_->attributes.size()) return nullptr;
    return data_->attributes[static_cast<size_t>(i)].name.c_str();
}

const wchar_t* XmlTreeNode::GetAttributeValue(int i) const {
    if (!data_ || i < 0 || static_cast<size_t>(i) >= data_->attributes.size()) return nullptr;
    const XmlAttribute& a = data_->attributes[static_cast<size_t>(i)];
    return a.hasValue ? a.value.c_str() : nullptr;
}

const wchar_t* XmlTreeNode::GetAttribute(const wchar_t* name, int* cursor) const {
    if (!data_ || !name) return nullptr;
    const int count = static_cast<int>(data_->attributes.size());
    for (int i = cursor ? std::max(*cursor, 0) : 0; i < count; ++i) {
        const XmlAttribute& a = data_->attributes[static_cast<size_t>(i)];
        if (ax::EqualsNoCase(a.name, name)) {
            if (cursor) *cursor = i + 1;
            return a.hasValue ? a.value.c_str() : nullptr;
        }
    }
    return nullptr;
}
