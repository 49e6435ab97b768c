#pragma once
// Lays an already created dialog out again from its own template at a given resolution: the template's font
// at that resolution gives the dialog base units, from which the dialog and every control get their pixel
// rectangles. Every dialog calls it from its initialisation at 96 dpi and discards it at once:
//   DialogFontScaler scaler; scaler.Attach(FindResourceModule(L"IDD_TELNET"), *this, 353, 96.0);
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"
#include "ui/Window.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ax::ui {

// Horizontal and vertical dialog base units of a font: the average width of the 52 letters, rounded, and the
// character height.
Size DialogBaseUnits(const Font& font);
// Pixel height of a template font: -(integer part of (points * dpi / 72 + 0.5)).
int TemplateFontHeight(int pointSize, double dpi);
// Dialog units to pixels, each value rounded to the nearest pixel.
int DluToPixelsX(int dlu, int baseX);
int DluToPixelsY(int dlu, int baseY);
// The module holding the dialog template of that name; nullptr when none does.
const ResourceModule* FindResourceModule(std::wstring_view templateName);

class DialogFontScaler {
public:
    DialogFontScaler() = default;
    DialogFontScaler(const DialogFontScaler&) = delete;
    DialogFontScaler& operator=(const DialogFontScaler&) = delete;
    ~DialogFontScaler() { Detach(); }

    // Lays the dialog out; detaches first when attached. A template the module does not hold leaves the
    // dialog as it is.
    void Attach(const ResourceModule* module, const Window& dialog, int templateId, double dpi);
    // Gives the dialog and every control matched to the template's items the dialog's previous font.
    void Detach();
    bool IsAttached() const { return dialog_.IsValid(); }
    const std::optional<Font>& GetScaledFont() const { return font_; }

    static const std::uint8_t* FirstTemplateItem(std::span<const std::uint8_t> tmpl) {
        return ax::ui::FirstTemplateItem(tmpl);
    }
    static const std::uint8_t* NextTemplateItem(std::span<const std::uint8_t> tmpl, const std::uint8_t* item,
                                                bool extended) {
        return ax::ui::NextTemplateItem(tmpl, item, extended);
    }

private:
    // The windows matched to the template's items, in order; the walk stops at the first item without one.
    std::vector<Window> MatchItems(std::span<const std::uint8_t> tmpl) const;

    int templateId_ = 0;
    const ResourceModule* module_ = nullptr;
    Window dialog_;
    std::optional<Font> font_;
    std::optional<Font> previousFont_;
};

} // namespace ax::ui
