#pragma once
// Dialog templates in the extended binary layout: reading, writing and walking their items. The build writes
// them from the resource script; dialogs create their controls from them and the layout scaler walks them.
#include "ui/Node.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ax::ui {

// A menu, class or title field: an ordinal (0xFFFF then a number) or a text.
struct NameOrOrdinal {
    int ordinal = -1; // -1: the text is used
    std::wstring text;
    bool IsEmpty() const { return ordinal < 0 && text.empty(); }
};

struct TemplateItem {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::int32_t id = 0;
    NameOrOrdinal windowClass, title;
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu, windowClass;
    std::wstring title;
    // Font block (present with DS_SETFONT).
    std::uint16_t pointSize = 8, weight = 400;
    std::uint8_t italic = 0, charset = 1;
    std::wstring face;
    std::vector<TemplateItem> items;
};

// Predefined control classes (ordinals) and the class names of the common controls.
enum : int {
    kButtonClass = 0x80,
    kEditClass = 0x81,
    kStaticClass = 0x82,
    kListBoxClass = 0x83,
    kScrollBarClass = 0x84,
    kComboBoxClass = 0x85
};
inline constexpr const wchar_t* kListViewClass = L"SysListView32";
inline constexpr const wchar_t* kTabClass = L"SysTabControl32";
inline constexpr const wchar_t* kProgressClass = L"msctls_progress32";
inline constexpr const wchar_t* kIpAddressClass = L"SysIPAddress32";
inline constexpr const wchar_t* kRichEditClass = L"RichEdit20W";

std::vector<std::uint8_t> WriteTemplate(const DialogTemplate& t);
// Reads a standard or extended template; nothing when the bytes are cut short.
std::optional<DialogTemplate> ReadTemplate(std::span<const std::uint8_t> bytes);

// The walk over the binary items. Each returns nullptr when the template ends before the item would.
const std::uint8_t* FirstTemplateItem(std::span<const std::uint8_t> tmpl);
const std::uint8_t* NextTemplateItem(std::span<const std::uint8_t> tmpl, const std::uint8_t* item,
                                     bool extended);
bool IsExtendedTemplate(std::span<const std::uint8_t> tmpl);

// The kind of window an item creates.
Kind KindOfItem(const TemplateItem& item);

} // namespace ax::ui
