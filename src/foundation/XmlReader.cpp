// The XML reader: decides the encoding of a file's bytes and parses them as they are (UTF-16LE, UTF-8 or
// Windows-1252), decoding only the names, values and texts it keeps (those of byte files when first asked for). Structure characters are ASCII in every
// encoding, so scanning the undecoded units finds the same tokens as scanning decoded text would.
#include "foundation/XmlArena.h"
#include "foundation/XmlDocument.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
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
    static bool IsDirect(wchar_t) { return true; }
};

struct Utf16Codec {
    using Unit = char16_t;
    static constexpr size_t kMaxUnitsPerChar = 2;
    static size_t Decode(std::u16string_view in, wchar_t* out) { return ax::Utf16ToWide(in, out); }
    static bool CountsColumn(char16_t) {
        return true;
    } // a pair counts two columns, as 16-bit text always did
    static bool IsDirect(char16_t u) { return u < 0xD800 || u > 0xDFFF; }
};

struct Utf8Codec {
    using Unit = char;
    static constexpr size_t kMaxUnitsPerChar = 4;
    static size_t Decode(std::string_view in, wchar_t* out) { return ax::Utf8ToWideLossy(in, out); }
    static bool CountsColumn(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
    static bool IsDirect(char c) { return static_cast<unsigned char>(c) < 0x80; }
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
    static bool IsDirect(char c) { return static_cast<unsigned char>(c) < 0x80 || static_cast<unsigned char>(c) >= 0xA0; }
};

struct ClearKind {
    const char* opening;
    const char* closing;
    XmlItemKind kind;
};
// Tried in this order at the start of every token, with regard to case.
constexpr ClearKind kClearKinds[] = {{"<![CDATA[", "]]>", kXmlCdata},
                                     {"<!DOCTYPE", ">", kXmlDoctype},
                                     {"<!--", "-->", kXmlComment},
                                     {"<PRE>", "</PRE>", kXmlPre}};
constexpr int kDoctype = 1;
constexpr int kPre = 3; // the only opening without "<!"

// What the tokenizer stops at, by code: blanks, the characters that end a word, and the "<" that opens a tag.
// It also notes what a kept string of byte text holds as it passes: a unit above 7F (not its own character in
// UTF-8), an ampersand or a number sign (both begin a numeric reference), or anything but blanks.
enum : uint8_t {
    kBlank = 1,
    kWordEnd = 2,
    kHigh = 4,
    kAmpersand = 8,
    kNonBlank = 16,
    kTagOpen = 32,
    kNumberSign = 64
};
constexpr auto kClass = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kNonBlank);
    for (const char c : {' ', '\t', '\r', '\n'})
        table[static_cast<size_t>(c)] = kBlank | kWordEnd;
    for (const char c : {'<', '=', '>', '/'})
        table[static_cast<size_t>(c)] = kNonBlank | kWordEnd;
    table['<'] |= kTagOpen;
    table['&'] = kNonBlank | kAmpersand;
    table['#'] = kNonBlank | kNumberSign;
    for (size_t c = 0x80; c < 256; ++c)
        table[c] = kNonBlank | kHigh;
    return table;
}();

uint8_t ClassOf(uint32_t c) {
    return c < 256 ? kClass[c] : uint8_t{kNonBlank | kHigh};
}

bool IsSpaceCode(uint32_t c) {
    return ClassOf(c) & kBlank;
}

bool IsNameDelimiter(uint32_t c) {
    return IsSpaceCode(c) || c == '/' || c == '<' || c == '=' || c == '>';
}

// The text at `text` equals the lower-case ASCII `word` without regard to case (no other character folds to an
// ASCII letter).
template <class Char> bool AsciiEqualsNoCase(const Char* text, std::wstring_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<uint32_t>(text[i]), w = static_cast<uint32_t>(word[i]);
        if (c != w && !(c >= 'A' && c <= 'Z' && c + 32 == w)) return false;
    }
    return true;
}

// The numeric reference after an "&#" at `rest` ("#" included): its length up to and with the ";", or 0 when it
// is malformed. The value is taken modulo 65536.
template <class Char> size_t ReadNumericReference(const Char* rest, size_t restSize, uint32_t& value) {
    size_t k = 1;
    const bool hex = k < restSize && (rest[k] == static_cast<Char>('x') || rest[k] == static_cast<Char>('X'));
    if (hex) ++k;
    const size_t digitsStart = k;
    value = 0;
    for (; k < restSize; ++k) {
        const auto c = static_cast<uint32_t>(rest[k]);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value * (hex ? 16 : 10) + digit) & 0xFFFF;
    }
    if (k == digitsStart || k >= restSize || rest[k] != static_cast<Char>(';')) return 0;
    return k + 1;
}

// Decodes the five named entities and numeric references (modulo 65536) in place; any other ampersand stays
// literal. Returns the new length, or nothing for a malformed numeric reference; `largest` rises to the largest
// value a numeric reference gave.
template <class Char> std::optional<size_t> DecodeEntitiesInPlace(Char* s, size_t n, uint32_t& largest) {
    static constexpr struct {
        std::wstring_view name;
        char value;
    } kNamed[] = {{L"quot;", '"'}, {L"apos;", '\''}, {L"amp;", '&'}, {L"gt;", '>'}, {L"lt;", '<'}};
    // Up to the first ampersand nothing moves.
    size_t i = static_cast<size_t>(std::find(s, s + n, static_cast<Char>('&')) - s), w = i;
    while (i < n) {
        if (s[i] != static_cast<Char>('&')) {
            s[w++] = s[i++];
            continue;
        }
        const Char* rest = s + i + 1;
        const size_t restSize = n - i - 1;
        if (restSize > 0 && rest[0] == static_cast<Char>('#')) {
            uint32_t value;
            const size_t length = ReadNumericReference(rest, restSize, value);
            if (length == 0) return std::nullopt;
            largest = std::max(largest, value);
            s[w++] = static_cast<Char>(value);
            i += 1 + length;
            continue;
        }
        bool named = false;
        for (const auto& entity : kNamed) {
            // The first letter rules out most names without a loop.
            if (restSize >= entity.name.size() &&
                (static_cast<uint32_t>(rest[0]) | 0x20) == static_cast<uint32_t>(entity.name[0]) &&
                AsciiEqualsNoCase(rest, entity.name)) {
                s[w++] = static_cast<Char>(entity.value);
                i += 1 + entity.name.size();
                named = true;
                break;
            }
        }
        if (!named) s[w++] = s[i++];
    }
    return w;
}

// Every numeric reference in the bytes is well formed, so decoding them later cannot fail. No ampersand lies
// inside a reference or a named entity, so each "&#" is checked on its own, as decoding would meet it.
bool NumericReferencesWellFormed(const uint8_t* s, size_t n) {
    // Texts and values are short: a plain loop beats a library search per ampersand.
    for (size_t i = 0; i + 1 < n; ++i) {
        uint32_t value;
        if (s[i] == '&' && s[i + 1] == '#' && ReadNumericReference(s + i + 1, n - i - 1, value) == 0) return false;
    }
    return true;
}

// The Windows text-detection heuristic in the form this program needs: a leading FF FE, or an even-sized file
// in which most high bytes are zero (UTF-16LE text of mostly Latin characters) and no 8-bit mark stands
// first.
bool LooksLikeUtf16Le(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return true;
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
    if (bytes[0] == '\xFE' && bytes[1] == '\xFF') return false;
    // Counted in chunks, and decided as soon as the zero high bytes are most, or can no longer be.
    constexpr size_t kChunk = 4096;
    const size_t needed = bytes.size() / 4 + 1;
    size_t zeroHigh = 0;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        const size_t end = std::min(bytes.size(), at + kChunk);
        size_t i = at;
        // Eight units at a time, each lane counting its zero high bytes (the compiler's vector types, so
        // any target gets its own instructions).
        using Units = uint16_t __attribute__((vector_size(16)));
        Units lanes{};
        for (; i + sizeof(Units) <= end; i += sizeof(Units)) {
            Units units;
            std::memcpy(&units, bytes.data() + i, sizeof units);
            const Units high = std::endian::native == std::endian::little ? units >> 8 : units & 0xFF;
            lanes += reinterpret_cast<Units>(high == 0) & 1;
        }
        for (int lane = 0; lane < 8; ++lane)
            zeroHigh += lanes[lane];
        for (i += 1; i < end; i += 2)
            zeroHigh += bytes[i] == 0;
        if (zeroHigh >= needed) return true;
        if (zeroHigh + (bytes.size() - end) / 2 < needed) return false;
    }
    return false;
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
    // Byte text keeps a copy in the tree (see the constructor), and classes what it scans to tell which strings
    // can stay where they lie in it.
    static constexpr bool kByteText = sizeof(Unit) == 1;

    XmlParser(View text, XmlArena& arena) : s_(text), arena_(arena) {
        // Byte text keeps a copy in the tree: names, values and texts refer into it rather than each being
        // copied, and it is never changed, so a string lying in it is the file's own bytes.
        if constexpr (kByteText) {
            auto* copy = arena.AllocateArray<uint8_t>(text.size() + 1);
            std::memcpy(copy, text.data(), text.size());
            copy[text.size()] = '<'; // stops the search for the next tag
            copy_ = copy;
            s_ = View(reinterpret_cast<const Unit*>(copy), text.size()); // what strings point into is in cache
        }
    }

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
        uint8_t classes = 0;       // of its units, ORed
    };

    static uint32_t Code(Unit u) { return static_cast<std::make_unsigned_t<Unit>>(u); }
    uint32_t At(size_t pos) const { return pos < s_.size() ? Code(s_[pos]) : 0; }
    bool IsSpace(size_t pos) const { return IsSpaceCode(At(pos)); }

    // The next "<" from `from` (the end when none), with the classes of the units before it ORed.
    size_t FindTag(size_t from, uint8_t& classes) const {
        if constexpr (kByteText) {
            // Texts between tags are short: one pass that also classes them beats a search and a second look.
            // The "<" after the copy's end stops it without a bounds check. Accumulated in a local: a byte
            // store through the reference could alias the text.
            const uint8_t* units = copy_;
            uint8_t seen = 0;
            for (uint8_t cls; !((cls = kClass[units[from]]) & kTagOpen); ++from)
                seen |= cls;
            classes = seen;
            return from;
        } else {
            classes = 0xFF; // unknown
            return std::min(s_.find(static_cast<Unit>('<'), from), s_.size());
        }
    }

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
        // Every opening is "<!" or "<PRE>" and most tags are neither.
        if (At(pos) != '<') return -1;
        const uint32_t next = At(pos + 1);
        if (next == '!') {
            for (int k = 0; k < kPre; ++k)
                if (StartsWith(pos, kClearKinds[k].opening)) return k;
        } else if (next == 'P' && StartsWith(pos, kClearKinds[kPre].opening)) {
            return kPre;
        }
        return -1;
    }

    // A scan that stops at "<" (as those of words, blanks and quoted values do) may go on at `pos`: byte text
    // needs no bounds check, as the "<" after its copy stops the scan there.
    bool BeforeEnd(size_t pos) const {
        if constexpr (kByteText) return true;
        return pos < s_.size();
    }

    size_t WordEnd(size_t pos, uint8_t& classes) const {
        const Unit* units = s_.data();
        uint8_t seen = classes;
        for (; BeforeEnd(pos); ++pos) {
            const auto c = Code(units[pos]);
            const uint8_t cls = ClassOf(c);
            if constexpr (kByteText) seen |= cls;
            if (!(cls & kWordEnd)) continue;
            if (c != '/' || At(pos + 1) == '>') break;
        }
        classes = seen;
        return pos;
    }

    Token Next() {
        const Unit* units = s_.data();
        const size_t n = s_.size();
        size_t pos = pos_;
        while (BeforeEnd(pos) && IsSpaceCode(Code(units[pos])))
            ++pos;
        pos_ = pos;
        if (pos >= n) return {kEnd};
        const uint32_t c = Code(units[pos]);
        switch (c) {
        case '"':
        case '\'': {
            uint8_t classes = 0;
            size_t q = pos + 1;
            for (; BeforeEnd(q) && units[q] != static_cast<Unit>(c) && units[q] != static_cast<Unit>('<'); ++q)
                if constexpr (kByteText) classes |= ClassOf(Code(units[q]));
            // A quote whose partner never came starts a word.
            if (q >= n || units[q] != static_cast<Unit>(c)) break;
            pos_ = q + 1;
            return {kQuoted, pos + 1, q, classes};
        }
        case '/':
            if (At(pos + 1) != '>') break;
            pos_ += 2;
            return {kShortClose};
        case '<': {
            if (const int clear = MatchClear(pos); clear >= 0) {
                pos_ += std::strlen(kClearKinds[clear].opening);
                return {kClear};
            }
            const uint32_t next = At(pos + 1);
            const Kind kind = next == '/' ? kEndTag : next == '?' ? kDeclStart : kStartTag;
            pos_ += kind == kStartTag ? 1 : 2;
            return {kind};
        }
        case '=':
            ++pos_;
            return {kEquals};
        case '>':
            ++pos_;
            return {kTagClose};
        }
        Token t{kWord, pos, 0, ClassOf(c)};
        t.end = WordEnd(pos + 1, t.classes);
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

    // Byte text's units [from, to) in the tree's copy of the text, as they stand.
    XmlString InPlace(size_t from, size_t to) const {
        XmlString kept;
        kept.units = copy_ + from;
        kept.size = static_cast<uint32_t>(to - from);
        return kept;
    }

    // The string lies in the tree's copy of byte text, as the file's own bytes.
    bool InCopy(const XmlString& text) const {
        const auto at = reinterpret_cast<uintptr_t>(text.units), copy = reinterpret_cast<uintptr_t>(copy_);
        return at - copy < s_.size();
    }

    // The units [from, to) as a string of the tree, entities decoded when asked; a malformed numeric reference
    // sets badReference_ and gives no string. Units that are their own characters are kept as they stand, and
    // byte text to be decoded is kept undecoded. Returned by value, not as an optional: a 16-byte string comes
    // back in registers, which the hot path of the parse notices.
    XmlString Keep(size_t from, size_t to, bool decodeEntities) {
        if constexpr (kByteText) {
            if (decodeEntities) return Undecoded(from, to);
        }
        const Unit* raw = s_.data() + from;
        const size_t n = to - from;
        bool direct = true;
        uint32_t largest = 0;
        if constexpr (std::is_same_v<Codec, Utf8Codec>) {
            // ASCII is the common case: one pass of ORs, which the compiler vectorises.
            uint8_t high = 0;
            for (size_t i = 0; i < n; ++i)
                high |= static_cast<uint8_t>(raw[i]);
            direct = high < 0x80;
        } else {
            for (size_t i = 0; i < n; ++i) {
                const Unit u = raw[i];
                direct &= Codec::IsDirect(u);
                largest = std::max<uint32_t>(largest, Code(u));
            }
        }
        decodeEntities = decodeEntities && View(raw, n).find(static_cast<Unit>('&')) != View::npos;
        if (direct) {
            if constexpr (kByteText) {
                return InPlace(from, to);
            } else {
                XmlString kept = arena_.CopyUnits(raw, n, largest);
                if (!decodeEntities) return kept;
                // Decoded where it lies, unless a reference needs wider units than the text.
                uint32_t reference = 0;
                auto* units = const_cast<void*>(kept.units);
                const std::optional<size_t> size =
                    kept.width == 1   ? DecodeEntitiesInPlace(static_cast<uint8_t*>(units), n, reference)
                    : kept.width == 2 ? DecodeEntitiesInPlace(static_cast<char16_t*>(units), n, reference)
                                      : DecodeEntitiesInPlace(static_cast<wchar_t*>(units), n, reference);
                if (!size) return BadReference();
                if (kept.width > 1 || reference <= 0xFF) {
                    kept.size = static_cast<uint32_t>(*size);
                    if (kept.width == 4) static_cast<wchar_t*>(units)[*size] = L'\0';
                    return kept;
                }
            }
        }
        wchar_t* wide = Scratch(n);
        size_t size = Codec::Decode(View(raw, n), wide);
        if (decodeEntities) {
            uint32_t reference = 0;
            const std::optional<size_t> decoded = DecodeEntitiesInPlace(wide, size, reference);
            if (!decoded) return BadReference();
            size = *decoded;
        }
        return arena_.Copy(std::wstring_view(wide, size));
    }

    // The same for units whose classes the scan has ORed: byte text that is its own characters and needs no
    // decoding is kept where it lies without another look.
    XmlString Keep(size_t from, size_t to, bool decodeEntities, uint8_t classes) {
        if constexpr (kByteText) {
            if (!(classes & (decodeEntities ? kHigh | kAmpersand : kHigh))) return InPlace(from, to);
            if (decodeEntities)
                return Undecoded(from, to, (classes & (kAmpersand | kNumberSign)) == (kAmpersand | kNumberSign));
        }
        return Keep(from, to, decodeEntities);
    }

    // A text or value of byte text, kept as the file has it until it is asked for (most never are), once its
    // numeric references are known to decode (there are none without "&" and "#").
    XmlString Undecoded(size_t from, size_t to, bool mayHoldReferences = true) {
        if (mayHoldReferences && !NumericReferencesWellFormed(copy_ + from, to - from)) return BadReference();
        XmlString kept = InPlace(from, to);
        kept.width = 0;
        kept.encoding = std::is_same_v<Codec, Utf8Codec> ? kXmlUtf8 : kXmlWindows1252;
        return kept;
    }

    // Room for `n` decoded characters; it only grows, so it is not cleared at every use.
    wchar_t* Scratch(size_t n) {
        if (scratch_.size() < n) scratch_.resize(n);
        return scratch_.data();
    }

    XmlString BadReference() {
        badReference_ = true;
        return {};
    }

    // The text at `pos` begins with the element's name followed by a delimiter (case ignored).
    bool NamesElement(size_t pos, const XmlNodeData* node) {
        const XmlString& name = node->name;
        // ASCII on both sides (the usual case): every unit is its character.
        auto lower = [](uint32_t c) { return c - 'A' < 26u ? c + 32 : c; };
        // The end tag written exactly as the start tag: the usual case, compared without decoding. A name kept
        // where it lies in byte text is the text's own bytes, so equal bytes are equal characters.
        if constexpr (kByteText) {
            if (InCopy(name) && pos + name.size < s_.size() &&
                std::memcmp(s_.data() + pos, name.units, name.size) == 0)
                return IsNameDelimiter(At(pos + name.size));
        }
        if (name.width == 1 && pos + name.size < s_.size() &&
            std::equal(s_.data() + pos, s_.data() + pos + name.size, static_cast<const uint8_t*>(name.units),
                       [](Unit u, uint8_t c) { return static_cast<uint32_t>(u) == c && c < 0x80; }))
            return IsNameDelimiter(At(pos + name.size));
        bool ascii = pos + name.size < s_.size(), same = true;
        for (size_t i = 0; i < name.size && ascii; ++i) {
            const uint32_t u = Code(s_[pos + i]);
            const auto c = static_cast<uint32_t>(name[i]);
            ascii = u < 0x80 && c < 0x80;
            same = same && lower(u) == lower(c);
        }
        if (ascii) return same && IsNameDelimiter(At(pos + name.size));
        const std::wstring wide = name.Wide();
        const View raw = s_.substr(pos, (wide.size() + 1) * Codec::kMaxUnitsPerChar);
        wchar_t* decoded = Scratch(raw.size());
        const std::wstring_view text(decoded, Codec::Decode(raw, decoded));
        return text.size() > wide.size() && ax::EqualsNoCase(text.substr(0, wide.size()), wide) &&
               IsNameDelimiter(static_cast<uint32_t>(text[wide.size()]));
    }

    // The end tag at pos_ is `name` exactly as its start tag kept it, then ">": the usual case, read without
    // tokens. Names that the tokenizer could end or begin otherwise here (a quote looks for its partner, a
    // last "/" would close the tag) are left to it.
    bool ClosesAsWritten(const XmlString& name) const {
        if constexpr (kByteText) {
            const size_t end = pos_ + name.size;
            return InCopy(name) && name.size > 0 && end < s_.size() && s_[end] == '>' &&
                   kClass[Code(s_[pos_])] == kNonBlank && s_[pos_] != '"' && s_[pos_] != '\'' &&
                   s_[end - 1] != '/' && std::memcmp(s_.data() + pos_, name.units, name.size) == 0;
        }
        return false;
    }

    // The content of `node`, whose items start at `first` of the stack; `classes` are those of its units.
    // Most texts between tags are blanks, told apart here without a call.
    bool StoreText(XmlNodeData* node, size_t first, size_t from, size_t to, uint8_t classes) {
        return !(classes & kNonBlank) || StoreNonBlankText(node, first, from, to, classes);
    }

    bool StoreNonBlankText(XmlNodeData* node, size_t first, size_t from, size_t to, uint8_t classes) {
        while (from < to && IsSpace(from))
            ++from;
        while (to > from && IsSpace(to - 1))
            --to;
        if (from == to) return true;
        XmlItem text = Keep(from, to, true, classes);
        if (badReference_) return Fail(eXmlUnknownCharacterEntity, from);
        // A comment between two texts goes away and the texts join.
        const size_t n = items_.size();
        if (n >= first + 2 && items_[n - 1].kind == kXmlComment && items_[n - 2].kind == kXmlText) {
            items_.pop_back();
            items_.back() = arena_.Join(items_.back(), text);
            items_.back().kind = kXmlText;
            return true;
        }
        // Field by field: the string was just stored in pieces, and one wide load of it would stall.
        XmlItem& item = items_.emplace_back();
        item.units = text.units;
        item.size = text.size;
        item.width = text.width;
        item.encoding = text.encoding;
        item.kind = kXmlText;
        ++node->textCount;
        return true;
    }

    // Gives the element its items (the end of the stack from `first`) and its attributes.
    void Finish(XmlNodeData* node, size_t first) {
        node->items = arena_.Exact(items_.data() + first, items_.size() - first);
        items_.resize(first);
    }

    bool ParseElement(XmlNodeData* node, bool inStartTag, int depth) {
        const size_t first = items_.size();
        const bool parsed = ParseContent(node, inStartTag, depth, first);
        Finish(node, first);
        return parsed;
    }

    // Parses the rest of the start tag (when `inStartTag`) and the content of `node`. Returns false on an
    // error, which stops the whole parse. An end tag naming another element is left in held_ for the
    // ancestors.
    bool ParseContent(XmlNodeData* node, bool inStartTag, int depth, size_t first) {
        if (inStartTag) {
            attributes_.clear();
            const bool parsed = ParseStartTag(node);
            node->attributes = arena_.Exact(attributes_.data(), attributes_.size());
            if (!parsed) return false;
        }
        if (completed_) {
            completed_ = false;
            return true;
        }
        size_t textStart = pos_;
        for (;;) {
            uint8_t classes = 0;
            const size_t tag = FindTag(pos_, classes);
            if (tag == s_.size()) {
                pos_ = tag;
                if (!StoreText(node, first, textStart, pos_, classes)) return false;
                if (!node->isDeclaration && node->parent) Warn(pos_);
                return true;
            }
            pos_ = tag;
            if (const int clear = MatchClear(pos_); clear >= 0) {
                if (!StoreText(node, first, textStart, pos_, classes)) return false;
                if (!ParseClear(clear)) return false;
                textStart = pos_;
                continue;
            }
            const uint32_t next = At(pos_ + 1);
            if (next == '/') {
                if (!StoreText(node, first, textStart, pos_, classes)) return false;
                pos_ += 2;
                if (node->parent && ClosesAsWritten(node->name)) {
                    pos_ += node->name.size + 1;
                    return true;
                }
                const Token word = Next();
                if (word.kind != kWord || Next().kind != kTagClose) return Fail(eXmlMissingEndTagName, pos_);
                if (node->parent && NamesElement(word.start, node)) return true;
                if (!node->parent) return Fail(eXmlUnmatchedEndTag, pos_);
                Warn(pos_);
                held_ = true;
                heldPos_ = word.start;
                return true;
            }
            if (!StoreText(node, first, textStart, pos_, classes)) return false;
            const bool declaration = next == '?';
            pos_ += declaration ? 2 : 1;
            const Token word = Next();
            if (word.kind != kWord) return Fail(eXmlMissingStartTagName, pos_);
            if (depth >= kXmlMaxDepth) return Fail(eXmlNestedTooDeep, word.start);
            XmlNodeData* child =
                arena_.NewNode(Keep(word.start, word.end, false, word.classes), declaration, node);
            XmlItem& item = items_.emplace_back();
            item.units = child;
            item.kind = kXmlChild;
            ++node->childCount;
            if (!ParseElement(child, true, depth + 1)) return false;
            if (held_) {
                if (!node->parent) return Fail(eXmlUnmatchedEndTag, pos_);
                if (NamesElement(heldPos_, node)) held_ = false;
                return true;
            }
            textStart = pos_;
        }
    }

    bool ParseClear(int kind) {
        const size_t valueStart = pos_ + std::strlen(kClearKinds[kind].opening);
        const char* closing = kClearKinds[kind].closing;
        XmlItemKind itemKind = kClearKinds[kind].kind;
        size_t end;
        if (kind == kDoctype) {
            const size_t gt = s_.find(static_cast<Unit>('>'), valueStart);
            const size_t lt = s_.find(static_cast<Unit>('<'), valueStart);
            if (lt < gt) {
                closing = "]>";
                itemKind = kXmlDoctypeSubset;
                end = Find(closing, valueStart);
            } else {
                end = gt;
            }
        } else {
            end = Find(closing, valueStart);
        }
        if (end == View::npos) return Fail(eXmlUnmatchedClearTagEnd, valueStart);
        items_.emplace_back(Keep(valueStart, end, false)).kind = itemKind;
        pos_ = end + std::strlen(closing);
        return true;
    }

    void StoreAttribute(Token name, XmlString value) {
        XmlAttribute& attribute = attributes_.emplace_back();
        attribute.name = Keep(name.start, name.end, false, name.classes);
        attribute.value = value;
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
                    StoreAttribute(remembered, {});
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
                    if (remembered.end > remembered.start) StoreAttribute(remembered, {});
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
                    const XmlString value = Keep(t.start, end, true, t.classes);
                    if (badReference_) return Fail(eXmlUnknownCharacterEntity, t.start);
                    StoreAttribute(remembered, value);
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
    bool badReference_ = false;
    const uint8_t* copy_ = nullptr; // byte text only: the tree's copy of it
    std::wstring scratch_;
    std::vector<XmlItem> items_;           // the items of the open elements, outermost first
    std::vector<XmlAttribute> attributes_; // of the start tag being read
    XmlArena& arena_;
};

} // namespace

size_t XmlDecodeFileText(const XmlString& text, wchar_t* out) {
    const std::string_view bytes(static_cast<const char*>(text.units), text.size);
    size_t size = text.encoding == kXmlUtf8 ? Utf8Codec::Decode(bytes, out) : AnsiCodec::Decode(bytes, out);
    uint32_t largest = 0;
    // The references were checked when the file was read.
    return DecodeEntitiesInPlace(out, size, largest).value_or(size);
}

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
        if (r.error == 0 && doc.childCount == 0) {
            r.error = eXmlWarnNoXmlTag;
            position = parser.End();
        }
        XmlTreeNode top = document;
        if (doc.childCount == 1 && doc.items.size == 1 && doc.attributes.empty())
            top = XmlTreeNode(XmlNodeData::Of(doc.items[0]));
        document = XmlTreeNode();
        if (r.error != 0) parser.Position(position, r);
        if (r.error > eXmlWarnNoXmlTag) return {};

        if (expectedTopTag && *expectedTopTag &&
            (top.data_->name.IsNone() || !ax::EqualsNoCase(top.data_->name.Wide(), expectedTopTag))) {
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
        // On a little-endian machine the bytes are the units: they are read in place when aligned.
        std::u16string copy;
        std::u16string_view units;
        if (std::endian::native == std::endian::little &&
            reinterpret_cast<uintptr_t>(bytes.data()) % alignof(char16_t) == 0)
            units = {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
        else
            units = copy = ax::Utf16LeUnits(bytes);
        return XmlReader::Parse<Utf16Codec>(UpToNul(units), expectedTopTag, r);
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
