/*
 * Recomputes a dialog's pixel layout from its template's dialog units and a font sized for the
 * given dpi. Attach sets the font, derives the base units from it, resizes the dialog and then
 * moves each control that MatchItems pairs with a template item. Detach pairs them again to give
 * the old font back, so the module must outlive the attachment. The rectangles are not restored: a
 * scaler discarded at once leaves its layout in place.
 */
#include "ui/DialogFontScaler.h"

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"

namespace ax::ui {
namespace {

std::int32_t Read32(const std::uint8_t* p) {
    // Puts the little-endian value together byte by byte, so the address needs no alignment.
    return std::int32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
}

std::span<const std::uint8_t> TemplateBytes(const ResourceModule* module, int id) {
    if (!module) return {};
    const ResourceEntry* e = module->Find(ResourceType::Dialog, id);
    if (!e) return {};
    return e->bytes;
}

} // namespace

Size DialogBaseUnits(const Font& font) {
    const Size text = GetBackend().MeasureText(font, L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Halving after adding one rounds the average of 52 letters: a width of 338 gives 13, then 14
    // / 2 = 7 for 6.5.
    return {(text.cx / 26 + 1) / 2, GetBackend().FontMetrics(font).height};
}

int TemplateFontHeight(int pointSize, double dpi) {
    // 8 points at 96 dpi give 10.67, so -11; the minus sign asks for character height rather than
    // cell height.
    return -int(pointSize * dpi / 72.0 + 0.5);
}
int DluToPixelsX(int dlu, int baseX) {
    return int(dlu * baseX / 4.0 + 0.5);
}
int DluToPixelsY(int dlu, int baseY) {
    return int(dlu * baseY / 8.0 + 0.5);
}

const ResourceModule* FindResourceModule(std::wstring_view templateName) {
    const ResourceModule& m = Resources();
    return m.FindDialog(templateName) ? &m : nullptr;
}

std::vector<Window> DialogFontScaler::MatchItems(std::span<const std::uint8_t> tmpl) const {
    std::vector<Window> matched;
    const std::vector<Window> children = dialog_.GetChildren();
    auto t = ReadTemplate(tmpl);
    if (!t) return matched;
    std::size_t start = 0;
    const std::uint8_t* item = FirstTemplateItem(tmpl);
    for (std::size_t n = 0; n < t->items.size() && item; ++n, item = NextTemplateItem(tmpl, item, true)) {
        // The id is the last four of these 24 bytes, so the read below stays inside the template.
        if (item + 24 > tmpl.data() + tmpl.size()) break;
        const int id = Read32(item + 20);
        // The search goes on behind the last match, so items sharing an id pair with successive
        // windows.
        std::size_t found = start;
        while (found < children.size() && children[found].GetDlgCtrlID() != id)
            ++found;
        if (found == children.size()) break;
        matched.push_back(children[found]);
        start = found + 1;
    }
    return matched;
}

void DialogFontScaler::Attach(const ResourceModule* module, const Window& dialog, int templateId,
                              double dpi) {
    if (IsAttached()) Detach();
    const auto tmpl = TemplateBytes(module, templateId);
    auto t = ReadTemplate(tmpl);
    if (!t || !dialog.IsValid()) return;
    module_ = module;
    templateId_ = templateId;
    dialog_ = dialog;

    Font font{L"Tahoma", TemplateFontHeight(8, dpi), 400, false};
    if (t->style & DS_SETFONT) {
        int points = t->pointSize;
        // A size above 32767 is a negative 16-bit number read as unsigned: 65528 stands for -8 and
        // gives 8 points.
        if (points > 32767) points = -std::int16_t(points);
        font = {t->face, TemplateFontHeight(points, dpi), t->weight, t->italic != 0};
    }
    font_ = font;
    // Must be read before the new font is set, or Detach would have nothing older to return to.
    previousFont_ = dialog_.GetFont();
    dialog_.SetFont(font);

    const Size units = DialogBaseUnits(font);
    Rect client{0, 0, DluToPixelsX(t->cx, units.cx), DluToPixelsY(t->cy, units.cy)};
    // Starts from the present client corner, so the dialog changes size without moving its
    // content's origin.
    dialog_.ClientToScreen(client);
    const Rect window = GetBackend().AdjustWindowRect(client, t->style, t->exStyle, !t->menu.IsEmpty());
    dialog_.MoveWindow(window);

    const std::vector<Window> matched = MatchItems(tmpl);
    for (std::size_t n = 0; n < matched.size(); ++n) {
        // The same index serves both lists because matching stops at the first gap instead of
        // skipping it.
        const TemplateItem& i = t->items[n];
        Window w = matched[n];
        w.MoveWindow(DluToPixelsX(i.x, units.cx), DluToPixelsY(i.y, units.cy), DluToPixelsX(i.cx, units.cx),
                     DluToPixelsY(i.cy, units.cy));
        w.SetFont(font);
    }
}

void DialogFontScaler::Detach() {
    if (!IsAttached()) return;
    if (previousFont_) {
        dialog_.SetFont(*previousFont_);
        for (Window& w : MatchItems(TemplateBytes(module_, templateId_)))
            w.SetFont(*previousFont_);
    }
    // Comes after the fonts, since MatchItems needs the dialog; an empty window is what marks the
    // scaler as detached.
    dialog_ = Window();
    font_.reset();
    previousFont_.reset();
}

} // namespace ax::ui
