/*
 * Converts dialog templates between their binary form and DialogTemplate, walks the items in the
 * raw bytes and maps an item to a Kind. WriteTemplate emits only the extended layout, while
 * ReadTemplate and the walkers also take the standard one, so reading a standard template and
 * writing it back converts it. Reader remembers a failed read, which lets the parsing run straight
 * through and test ok() late. The walkers' fixed offsets repeat the field order of ReadTemplate
 * and must change with it.
 */
#include "ui/DialogTemplate.h"

#include <cstring>

namespace ax::ui {
namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b, std::size_t pos = 0) : b_(b), pos_(pos) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        std::uint16_t v = std::uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        // The low half is read in a statement of its own, since C++ does not fix which operand of
        // | is evaluated first.
        std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    std::uint8_t u8() {
        if (!need(1)) return 0;
        return b_[pos_++];
    }
    std::wstring sz() {
        std::wstring s;
        // A failed u16() yields 0, so a text cut short ends the loop as a terminator would; only
        // ok_ tells the two apart.
        for (std::uint16_t c; ok_ && (c = u16()) != 0;)
            s.push_back(wchar_t(c));
        return s;
    }
    NameOrOrdinal nameOrOrdinal() {
        NameOrOrdinal n;
        if (!need(2)) return n;
        if (b_[pos_] == 0xFF && b_[pos_ + 1] == 0xFF) {
            pos_ += 2;
            n.ordinal = u16();
        } else {
            n.text = sz();
        }
        return n;
    }
    void bytes(std::vector<std::uint8_t>& out, std::size_t n) {
        if (!need(n)) return;
        out.assign(b_.begin() + pos_, b_.begin() + pos_ + n);
        pos_ += n;
    }
    // Rounds up from the start of the span, not from a memory address: 61 becomes 64, and 64
    // stays. No bound is checked here, so the walkers compare pos() with the size afterwards.
    void align4() { pos_ = (pos_ + 3) & ~std::size_t(3); }

private:
    // Once false, ok_ stays false: later reads give zeros or empty values and consume nothing.
    bool need(std::size_t n) {
        if (pos_ + n > b_.size()) ok_ = false;
        return ok_;
    }
    std::span<const std::uint8_t> b_;
    std::size_t pos_;
    bool ok_ = true;
};

class Writer {
public:
    void u16(std::uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void sz(const std::wstring& s) {
        for (wchar_t c : s)
            u16(std::uint16_t(c));
        u16(0);
    }
    void nameOrOrdinal(const NameOrOrdinal& n) {
        // An ordinal wins over a text; with neither, sz() writes the lone zero word of an empty
        // field.
        if (n.ordinal >= 0) {
            u16(0xFFFF), u16(std::uint16_t(n.ordinal));
        } else {
            sz(n.text);
        }
    }
    void align4() {
        while (b.size() % 4)
            b.push_back(0);
    }
    std::vector<std::uint8_t> b;
};

} // namespace

bool IsExtendedTemplate(std::span<const std::uint8_t> t) {
    // A standard template starts with its style, which would have to be 0xFFFF0001 to pass for
    // this mark.
    return t.size() >= 4 && t[0] == 1 && t[1] == 0 && t[2] == 0xFF && t[3] == 0xFF;
}

std::vector<std::uint8_t> WriteTemplate(const DialogTemplate& t) {
    Writer w;
    w.u16(1), w.u16(0xFFFF);
    w.u32(t.helpId), w.u32(t.exStyle), w.u32(t.style);
    w.u16(std::uint16_t(t.items.size()));
    w.u16(std::uint16_t(t.x)), w.u16(std::uint16_t(t.y)), w.u16(std::uint16_t(t.cx)),
        w.u16(std::uint16_t(t.cy));
    w.nameOrOrdinal(t.menu), w.nameOrOrdinal(t.windowClass), w.sz(t.title);
    if (t.style & DS_SETFONT) {
        w.u16(t.pointSize), w.u16(t.weight);
        w.b.push_back(t.italic), w.b.push_back(t.charset);
        w.sz(t.face);
    }
    for (const TemplateItem& i : t.items) {
        // Padding goes before an item, so the last one stays unpadded and the total need not be a
        // multiple of 4.
        w.align4();
        w.u32(i.helpId), w.u32(i.exStyle), w.u32(i.style);
        w.u16(std::uint16_t(i.x)), w.u16(std::uint16_t(i.y)), w.u16(std::uint16_t(i.cx)),
            w.u16(std::uint16_t(i.cy));
        w.u32(std::uint32_t(i.id));
        w.nameOrOrdinal(i.windowClass), w.nameOrOrdinal(i.title);
        w.u16(std::uint16_t(i.creationData.size()));
        w.b.insert(w.b.end(), i.creationData.begin(), i.creationData.end());
    }
    return w.b;
}

std::optional<DialogTemplate> ReadTemplate(std::span<const std::uint8_t> bytes) {
    DialogTemplate t;
    Reader r(bytes);
    const bool extended = IsExtendedTemplate(bytes);
    int count = 0;
    if (extended) {
        r.u32();
        t.helpId = r.u32(), t.exStyle = r.u32(), t.style = r.u32();
    } else {
        t.style = r.u32(), t.exStyle = r.u32();
    }
    count = r.u16();
    t.x = std::int16_t(r.u16()), t.y = std::int16_t(r.u16()), t.cx = std::int16_t(r.u16()),
    t.cy = std::int16_t(r.u16());
    t.menu = r.nameOrOrdinal(), t.windowClass = r.nameOrOrdinal();
    t.title = r.nameOrOrdinal().text;
    if (t.style & DS_SETFONT) {
        t.pointSize = r.u16();
        if (extended) {
            t.weight = r.u16(), t.italic = r.u8(), t.charset = r.u8();
        } else {
            // The standard font block holds only size and face; 0 replaces the default weight of
            // 400, while italic and charset keep their defaults.
            t.weight = 0;
        }
        t.face = r.sz();
    } else {
        t.face.clear();
    }
    for (int n = 0; n < count && r.ok(); ++n) {
        r.align4();
        TemplateItem i;
        if (extended) {
            i.helpId = r.u32(), i.exStyle = r.u32(), i.style = r.u32();
        } else {
            i.style = r.u32(), i.exStyle = r.u32();
        }
        i.x = std::int16_t(r.u16()), i.y = std::int16_t(r.u16()), i.cx = std::int16_t(r.u16()),
        i.cy = std::int16_t(r.u16());
        // The standard layout has 16 bits for the id; widening with the sign turns 0xFFFF into -1,
        // which the extended layout stores as 0xFFFFFFFF.
        i.id = extended ? std::int32_t(r.u32()) : std::int16_t(r.u16());
        i.windowClass = r.nameOrOrdinal(), i.title = r.nameOrOrdinal();
        std::size_t extra = r.u16();
        // The standard layout counts the size word itself: a stored 6 means that 4 bytes follow,
        // and 0 means none.
        if (!extended && extra >= 2) extra -= 2;
        r.bytes(i.creationData, extra);
        t.items.push_back(std::move(i));
    }
    if (!r.ok()) return std::nullopt;
    return t;
}

const std::uint8_t* FirstTemplateItem(std::span<const std::uint8_t> t) {
    const bool extended = IsExtendedTemplate(t);
    // Skips the fixed header: 2 + 2 + 3 * 4 + 2 + 4 * 2 = 26 bytes extended, 2 * 4 + 2 + 4 * 2 =
    // 18 standard. A shorter template fails at the first field read.
    Reader r(t, extended ? 26 : 18);
    std::uint32_t style = 0;
    if (t.size() >= 16) {
        Reader s(t, extended ? 12 : 0);
        style = s.u32();
    }
    r.nameOrOrdinal(), r.nameOrOrdinal(), r.nameOrOrdinal();
    if (style & DS_SETFONT) {
        r.u16();
        if (extended) r.u16(), r.u8(), r.u8();
        r.sz();
    }
    r.align4();
    if (!r.ok() || r.pos() > t.size()) return nullptr;
    // This can be one past the last byte when there are no items, so the header's item count has
    // to bound a walk.
    return t.data() + r.pos();
}

const std::uint8_t* NextTemplateItem(std::span<const std::uint8_t> t, const std::uint8_t* item,
                                     bool extended) {
    if (!item || item < t.data() || item >= t.data() + t.size()) return nullptr;
    // Skips the item's fixed fields, 24 or 18 bytes, so `extended` must match the template's
    // layout.
    Reader r(t, std::size_t(item - t.data()) + (extended ? 24 : 18));
    r.nameOrOrdinal(), r.nameOrOrdinal();
    std::size_t extra = r.u16();
    if (!extended && extra >= 2) extra -= 2;
    std::vector<std::uint8_t> skip;
    r.bytes(skip, extra);
    r.align4();
    if (!r.ok() || r.pos() > t.size()) return nullptr;
    return t.data() + r.pos();
}

Kind KindOfItem(const TemplateItem& i) {
    const int atom = i.windowClass.ordinal;
    const std::wstring& name = i.windowClass.text;
    auto is = [&](const wchar_t* cls) { return atom < 0 && name == cls; };
    if (atom == kButtonClass || is(L"Button")) {
        // The button type is a number, not a set of flags: BS_GROUPBOX (7) contains the bits of
        // BS_CHECKBOX (2), hence the mask and exact cases.
        switch (i.style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return Kind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return Kind::Radio;
        case BS_GROUPBOX:
            return Kind::GroupBox;
        default:
            return Kind::Button;
        }
    }
    if (atom == kStaticClass || is(L"Static")) {
        const unsigned type = i.style & SS_TYPEMASK;
        return type == SS_BITMAP || type == SS_ICON ? Kind::Picture : Kind::Label;
    }
    if (atom == kEditClass || is(L"Edit")) return Kind::Edit;
    if (atom == kListBoxClass || is(L"ListBox")) return Kind::ListBox;
    if (atom == kScrollBarClass || is(L"ScrollBar")) return Kind::ScrollBar;
    if (atom == kComboBoxClass || is(L"ComboBox")) return Kind::ComboBox;
    if (is(kListViewClass)) return Kind::ListView;
    if (is(kTabClass)) return Kind::Tab;
    if (is(kProgressClass)) return Kind::Progress;
    if (is(kIpAddressClass)) return Kind::IpAddress;
    if (is(kRichEditClass)) return Kind::RichEdit;
    return Kind::Custom;
}

} // namespace ax::ui
