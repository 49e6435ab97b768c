// The XML reader: decides the encoding of a file's bytes and parses them as they are (UTF-16LE, UTF-8 or
// Windows-1252), decoding only the names, values and texts it keeps. Structure characters are ASCII in every
// encoding, so scanning the undecoded units finds the same tokens as scanning decoded text would.
#include "foundation/XmlArena.h"
#include "foundation/XmlDocument.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstring>
#include <type_traits>

namespace {

// How one encoding turns a run of its units into wide characters (never more characters than units).
struct WideCodec {
    using Unit = wchar_t;
    static constexpr size_t kMaxUnitsPerChar = 1;
    static size_t Decode(std::wstring_view in, wchar_t* out) {
        std::wmemcpy(out, in.data(), in.size());
        return in.size();
    }
    static bool CountsColumn(wchar_t) { return true; }
};

struct Utf16Codec {
    using Unit = char16_t;
    static constexpr size_t kMaxUnitsPerChar = 2;
    static size_t Decode(std::u16string_view in, wchar_t* out) { return ax::Utf16ToWide(in, out); }
    static bool CountsColumn(char16_t) {
        return true;
    } // a pair counts two columns, as 16-bit text always did
};

struct Utf8Codec {
    using Unit = char;
    static constexpr size_t kMaxUnitsPerChar = 4;
    static size_t Decode(std::string_view in, wchar_t* out) { return ax::Utf8ToWideLossy(in, out); }
    static bool CountsColumn(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
};

struct AnsiCodec {
    using Unit = char;
    static constexpr size_t kMaxUnitsPerChar = 1;
    static size_t Decode(std::string_view in, wchar_t* out) {
        for (const char c : in)
            *out++ = ax::AnsiCharToWide(static_cast<unsigned char>(c));
        return in.size();
    }
    static bool CountsColumn(char) { return true; }
};

struct ClearKind {
    const char* opening;
    const char* closing;
    const wchar_t* wideOpening;
    const wchar_t* wideClosing;
};
// Tried in this order at the start of every token, with regard to case.
constexpr ClearKind kClearKinds[] = {{"<![CDATA[", "]]>", L"<![CDATA[", L"]]>"},
                                     {"<!DOCTYPE", ">", L"<!DOCTYPE", L">"},
                                     {"<!--", "-->", L"<!--", L"-->"},
                                     {"<PRE>", "</PRE>", L"<PRE>", L"</PRE>"}};
constexpr int kDoctype = 1;
constexpr int kComment = 2;

bool IsSpaceCode(uint32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameDelimiter(uint32_t c) {
    return IsSpaceCode(c) || c == '/' || c == '<' || c == '=' || c == '>';
}

// Decodes the five named entities and numeric references (modulo 65536) in place; any other ampersand stays
// literal. Returns the new length, or nothing for a malformed numeric reference.
std::optional<size_t> DecodeEntitiesInPlace(wchar_t* s, size_t n) {
    static constexpr struct {
        std::wstring_view name;
        wchar_t value;
    } kNamed[] = {{L"quot;", L'"'}, {L"apos;", L'\''}, {L"amp;", L'&'}, {L"gt;", L'>'}, {L"lt;", L'<'}};
    size_t w = 0, i = 0;
    while (i < n) {
        if (s[i] != L'&') {
            s[w++] = s[i++];
            continue;
        }
        const std::wstring_view rest(s + i + 1, n - i - 1);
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
            if (k == digitsStart || k >= rest.size() || rest[k] != L';') return std::nullopt;
            s[w++] = static_cast<wchar_t>(value);
            i += 1 + k + 1;
            continue;
        }
        bool named = false;
        for (const auto& entity : kNamed) {
            if (rest.size() >= entity.name.size() &&
                ax::EqualsNoCase(rest.substr(0, entity.name.size()), entity.name)) {
                s[w++] = entity.value;
                i += 1 + entity.name.size();
                named = true;
                break;
            }
        }
        if (!named) s[w++] = s[i++];
    }
    return w;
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

// The text ends at its first NUL character, as a C string would.
template <class View> View UpToNul(View text) {
    const size_t nul = text.find(typename View::value_type{0});
    return nul == View::npos ? text : text.substr(0, nul);
}

template <class Codec> class XmlParser {
public:
    using Unit = typename Codec::Unit;
    using View = std::basic_string_view<Unit>;

    XmlParser(View text, XmlArena& arena) : s_(text), arena_(arena) {}

    // Parses the content of the nameless document node.
    void ParseDocument(XmlNodeData* document) { ParseElement(document, false, 0); }

    int32_t error = 0;
    size_t errorPos = 0;
    bool warned = false;
    size_t warnPos = 0;

    void Position(size_t pos, XmlParseResult& result) const {
        int32_t line = 1, column = 1;
        for (size_t i = 0; i < pos && i < s_.size(); ++i) {
            if (s_[i] == '\n')
                ++line, column = 1;
            else if (Codec::CountsColumn(s_[i]))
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
    };

    uint32_t At(size_t pos) const {
        return pos < s_.size() ? static_cast<std::make_unsigned_t<Unit>>(s_[pos]) : 0;
    }
    bool IsSpace(size_t pos) const { return IsSpaceCode(At(pos)); }

    bool StartsWith(size_t pos, const char* ascii) const {
        for (; *ascii; ++ascii, ++pos)
            if (pos >= s_.size() || At(pos) != static_cast<uint32_t>(*ascii)) return false;
        return true;
    }
    size_t Find(const char* ascii, size_t from) const {
        for (size_t at = s_.find(static_cast<Unit>(ascii[0]), from); at != View::npos;
             at = s_.find(static_cast<Unit>(ascii[0]), at + 1))
            if (StartsWith(at, ascii)) return at;
        return View::npos;
    }

    int MatchClear(size_t pos) const {
        if (At(pos) != '<') return -1;
        for (int k = 0; k < 4; ++k)
            if (StartsWith(pos, kClearKinds[k].opening)) return k;
        return -1;
    }

    size_t WordEnd(size_t pos) const {
        for (; pos < s_.size(); ++pos) {
            const uint32_t c = At(pos);
            if (IsSpaceCode(c) || c == '<' || c == '=' || c == '>') break;
            if (c == '/' && At(pos + 1) == '>') break;
        }
        return pos;
    }

    Token Next() {
        while (pos_ < s_.size() && IsSpace(pos_))
            ++pos_;
        Token t{kEnd};
        if (pos_ >= s_.size()) return t;
        if (const int clear = MatchClear(pos_); clear >= 0) {
            t.kind = kClear;
            pos_ += std::strlen(kClearKinds[clear].opening);
            return t;
        }
        const uint32_t c = At(pos_);
        const uint32_t next = At(pos_ + 1);
        if (c == '"' || c == '\'') {
            size_t q = pos_ + 1;
            while (q < s_.size() && At(q) != c && At(q) != '<')
                ++q;
            if (q < s_.size() && At(q) == c) {
                t.kind = kQuoted;
                t.start = pos_ + 1;
                t.end = q;
                pos_ = q + 1;
                return t;
            }
        } else if (c == '/' && next == '>') {
            pos_ += 2;
            t.kind = kShortClose;
            return t;
        } else if (c == '<') {
            t.kind = next == '/' ? kEndTag : next == '?' ? kDeclStart : kStartTag;
            pos_ += t.kind == kStartTag ? 1 : 2;
            return t;
        } else if (c == '=' || c == '>') {
            ++pos_;
            t.kind = c == '=' ? kEquals : kTagClose;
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

    void Warn(size_t pos) {
        warned = true;
        warnPos = pos;
    }

    // The units [from, to) as a string of the tree, entities decoded when asked; nothing for a malformed
    // numeric reference.
    std::optional<XmlString> Keep(size_t from, size_t to, bool decodeEntities) {
        const View raw = s_.substr(from, to - from);
        wchar_t* out = arena_.Reserve(raw.size());
        size_t size = Codec::Decode(raw, out);
        if (decodeEntities && raw.find(static_cast<Unit>('&')) != View::npos) {
            const std::optional<size_t> decoded = DecodeEntitiesInPlace(out, size);
            if (!decoded) return std::nullopt;
            size = *decoded;
        }
        return XmlArena::Commit(out, size);
    }

    // The text at `pos` begins with the element's name followed by a delimiter (case ignored).
    bool NamesElement(size_t pos, const XmlNodeData* node) {
        const std::wstring_view name = node->name.View();
        const View raw = s_.substr(pos, (name.size() + 1) * Codec::kMaxUnitsPerChar);
        scratch_.resize(raw.size());
        const std::wstring_view text(scratch_.data(), Codec::Decode(raw, scratch_.data()));
        return text.size() > name.size() && ax::EqualsNoCase(text.substr(0, name.size()), name) &&
               IsNameDelimiter(static_cast<uint32_t>(text[name.size()]));
    }

    static void AddItem(XmlNodeData* node, XmlNodeData::ItemKind kind, size_t index) {
        node->order.push_back(static_cast<int32_t>(index * 4) + kind);
    }

    bool StoreText(XmlNodeData* node, size_t from, size_t to) {
        while (from < to && IsSpace(from))
            ++from;
        while (to > from && IsSpace(to - 1))
            --to;
        if (from == to) return true;
        const std::optional<XmlString> text = Keep(from, to, true);
        if (!text) return Fail(eXmlUnknownCharacterEntity, from);
        // A comment between two texts goes away and the texts join.
        const size_t n = node->order.size();
        if (n >= 2 && (node->order[n - 1] & 3) == XmlNodeData::kClear &&
            node->clears.back().opening == kClearKinds[kComment].wideOpening &&
            (node->order[n - 2] & 3) == XmlNodeData::kText) {
            node->clears.pop_back();
            node->order.pop_back();
            XmlString& before = node->texts[node->order[n - 2] / 4];
            wchar_t* joined = arena_.Reserve(before.size + text->size);
            std::wmemcpy(joined, before.text, before.size);
            std::wmemcpy(joined + before.size, text->text, text->size);
            before = XmlArena::Commit(joined, before.size + text->size);
            return true;
        }
        AddItem(node, XmlNodeData::kText, node->texts.size());
        node->texts.push_back(*text);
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
            const size_t tag = s_.find(static_cast<Unit>('<'), pos_);
            if (tag == View::npos) {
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
            const uint32_t next = At(pos_ + 1);
            if (next == '/') {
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
            const bool declaration = next == '?';
            pos_ += declaration ? 2 : 1;
            const Token word = Next();
            if (word.kind != kWord) return Fail(eXmlMissingStartTagName, pos_);
            if (depth >= kXmlMaxDepth) return Fail(eXmlNestedTooDeep, word.start);
            XmlNodeData* child = arena_.NewNode(*Keep(word.start, word.end, false), declaration, node);
            if (!ParseElement(child, true, depth + 1)) return false;
            if (held_) {
                if (!node->parent) return Fail(eXmlUnmatchedEndTag, pos_);
                if (NamesElement(heldPos_, node)) held_ = false;
                return true;
            }
            textStart = pos_;
        }
    }

    bool ParseClear(XmlNodeData* node, int kind) {
        const size_t valueStart = pos_ + std::strlen(kClearKinds[kind].opening);
        const char* closing = kClearKinds[kind].closing;
        const wchar_t* wideClosing = kClearKinds[kind].wideClosing;
        size_t end;
        if (kind == kDoctype) {
            const size_t gt = s_.find(static_cast<Unit>('>'), valueStart);
            const size_t lt = s_.find(static_cast<Unit>('<'), valueStart);
            if (lt < gt) {
                closing = "]>";
                wideClosing = L"]>";
                end = Find(closing, valueStart);
            } else {
                end = gt;
            }
        } else {
            end = Find(closing, valueStart);
        }
        if (end == View::npos) return Fail(eXmlUnmatchedClearTagEnd, valueStart);
        AddItem(node, XmlNodeData::kClear, node->clears.size());
        node->clears.push_back({*Keep(valueStart, end, false), kClearKinds[kind].wideOpening, wideClosing});
        pos_ = end + std::strlen(closing);
        return true;
    }

    void StoreAttribute(XmlNodeData* node, Token name, XmlString value) {
        node->attributes.push_back({*Keep(name.start, name.end, false), value});
    }

    // Attributes up to the tag close. Sets completed_ when the tag was a short close.
    bool ParseStartTag(XmlNodeData* node) {
        enum { kNone, kNameSeen, kEqualsSeen } state = kNone;
        Token remembered{kWord};
        for (;;) {
            const Token t = Next();
            switch (state) {
            case kNone:
                if (t.kind == kWord) {
                    remembered = t;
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
                    StoreAttribute(node, remembered, {});
                    remembered = t;
                } else if (t.kind == kEquals) {
                    state = kEqualsSeen;
                } else if (t.kind == kTagClose || t.kind == kShortClose) {
                    bool shortClose = t.kind == kShortClose;
                    if (node->isDeclaration && At(remembered.end - 1) == '?') {
                        --remembered.end;
                        // "?>" closes a declaration inside an element; at the top it stays open to the end.
                        if (node->parent && node->parent->parent) shortClose = true;
                    }
                    if (remembered.end > remembered.start) StoreAttribute(node, remembered, {});
                    completed_ = shortClose;
                    return true;
                } else {
                    return Fail(eXmlUnexpectedToken, pos_);
                }
                break;
            case kEqualsSeen:
                if (t.kind == kWord || t.kind == kQuoted) {
                    size_t end = t.end;
                    if (t.kind == kWord && node->isDeclaration && At(end - 1) == '?') --end;
                    const std::optional<XmlString> value = Keep(t.start, end, true);
                    if (!value) return Fail(eXmlUnknownCharacterEntity, t.start);
                    StoreAttribute(node, remembered, *value);
                    state = kNone;
                } else {
                    return Fail(eXmlUnexpectedToken, pos_);
                }
                break;
            }
        }
    }

    View s_;
    size_t pos_ = 0;
    bool held_ = false;
    size_t heldPos_ = 0;
    bool completed_ = false;
    std::wstring scratch_;
    XmlArena& arena_;
};

} // namespace

// Builds the tree of a text in one encoding and picks the node to return.
class XmlReader {
public:
    template <class Codec>
    static XmlTreeNode Parse(std::basic_string_view<typename Codec::Unit> text, const wchar_t* expectedTopTag,
                             XmlParseResult& r) {
        auto* arena = new XmlArena;
        XmlTreeNode document(arena->NewNode({}, false, nullptr));
        XmlParser<Codec> parser(text, *arena);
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
        if (doc.children.size() == 1 && doc.order.size() == 1 && doc.attributes.empty())
            top = XmlTreeNode(doc.children[0]);
        document = XmlTreeNode();
        if (r.error != 0) parser.Position(position, r);
        if (r.error > eXmlWarnNoXmlTag) return {};

        if (expectedTopTag && *expectedTopTag &&
            (!top.data_->name.text || !ax::EqualsNoCase(top.data_->name.View(), expectedTopTag))) {
            top = top.GetChildNodeByName(expectedTopTag);
            if (top.IsEmpty()) r = {eXmlFirstTagNotFound, 0, 0};
        }
        return top;
    }
};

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
    return XmlReader::Parse<WideCodec>(text, expectedTopTag, r);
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
    if (LooksLikeUtf16Le(bytes)) {
        if (bytes.starts_with("\xFF\xFE")) bytes.remove_prefix(2);
        const std::u16string units = ax::Utf16LeUnits(bytes);
        return XmlReader::Parse<Utf16Codec>(UpToNul(std::u16string_view(units)), expectedTopTag, r);
    }
    // Malformed UTF-8 reads as U+FFFD, so a stray byte never costs the whole file.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return XmlReader::Parse<Utf8Codec>(UpToNul(bytes.substr(3)), expectedTopTag, r);
    return XmlReader::Parse<AnsiCodec>(UpToNul(bytes), expectedTopTag, r);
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
