#include "ui/wx/WxDC.h"

#include "ui/Resources.h"
#include "ui/wx/WxFonts.h"

#include <map>
#include <mutex>
#include <tuple>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace ax::ui::wx {

wxColour ToWx(Colour c) {
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

namespace {

int CharHeight(wxDC& dc, wxFont& font, int points) {
    font.SetPointSize(points);
    dc.SetFont(font);
    return dc.GetCharHeight();
}

wxFont MakeFont(const Font& f) {
    const std::wstring face = PinnedFamily(f.face);
    // A negative height is the character height, a positive one the cell height (as in a logical font); the
    // toolkit's pixel size is the cell height, about 2/11 above the character height.
    const int cell = f.height < 0 ? -f.height + (-f.height * 2 + 5) / 11 : std::max(1, f.height);
    constexpr int kProbePoints = 100;
    wxFontInfo info(kProbePoints);
    info.FaceName(face).Italic(f.italic).Underlined(f.underline);
    if (f.weight >= 600)
        info.Bold();
    else if (f.weight > 0 && f.weight < 400)
        info.Light();
    // The largest point size whose character height fits the cell, as the toolkit's pixel size gives it. The
    // toolkit finds it by halving and doubling from its default size, measuring a new font at each of eight or
    // so steps, which made a tenth of the program's start; the height grows in proportion to the size, so one
    // large measurement lands within a step of it.
    wxFont font(info);
    wxMemoryDC dc;
    int points = std::max(1, cell * kProbePoints / std::max(1, CharHeight(dc, font, kProbePoints)));
    while (points > 1 && CharHeight(dc, font, points) > cell)
        --points;
    while (CharHeight(dc, font, points + 1) <= cell)
        ++points;
    font.SetPointSize(points);
    return font;
}

} // namespace

wxFont ToWx(const Font& f) {
    // Making a font asks fontconfig and pango each time; a dialog measures and draws its texts in a handful of
    // fonts, so each is made once. Fonts belong to the user-interface thread, which is the only caller.
    static std::map<std::tuple<std::wstring, int, int, bool, bool>, wxFont> made;
    auto key = std::make_tuple(f.face, f.height, f.weight, f.italic, f.underline);
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(std::move(key), MakeFont(f)).first;
    return it->second;
}

const wxBitmap& ResourceBitmap(int id) {
    static std::map<int, wxBitmap> cache;
    static std::mutex m;
    std::lock_guard lock(m);
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    wxBitmap bitmap;
    const ResourceEntry* e = Resources().Find(ResourceType::Bitmap, id);
    if (!e) e = Resources().Find(ResourceType::Icon, id);
    if (e) {
        wxMemoryInputStream in(e->bytes.data(), e->bytes.size());
        wxImage image;
        if (image.LoadFile(in, wxBITMAP_TYPE_ANY)) bitmap = wxBitmap(image);
    }
    return cache.emplace(id, bitmap).first->second;
}

Size WxDC::GetTextExtent(std::wstring_view text) {
    dc_.SetFont(ToWx(GetFont()));
    wxCoord w = 0, h = 0;
    dc_.GetMultiLineTextExtent(wxString(std::wstring(text)), &w, &h);
    return {w, h};
}

TextMetrics WxDC::GetTextMetrics() {
    dc_.SetFont(ToWx(GetFont()));
    const wxFontMetrics m = dc_.GetFontMetrics();
    return {m.height, m.ascent, m.averageWidth};
}

void WxDC::DoLine(Point from, Point to, const Pen& pen) {
    dc_.SetPen(wxPen(ToWx(pen.colour), pen.width));
    dc_.DrawLine(from.x, from.y, to.x, to.y);
}

void WxDC::DoRect(const Rect& r, const Pen& pen, const Brush& brush, Size corner) {
    dc_.SetPen(pen.null ? *wxTRANSPARENT_PEN : wxPen(ToWx(pen.colour), pen.width));
    dc_.SetBrush(brush.null ? *wxTRANSPARENT_BRUSH : wxBrush(ToWx(brush.colour)));
    if (corner.cx > 0)
        dc_.DrawRoundedRectangle(r.left, r.top, r.Width(), r.Height(), corner.cx / 2.0);
    else
        dc_.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

void WxDC::DoGradient(const Rect& r, Colour from, Colour to, bool vertical) {
    dc_.GradientFillLinear(wxRect(r.left, r.top, r.Width(), r.Height()), ToWx(from), ToWx(to),
                           vertical ? wxDOWN : wxRIGHT);
}

void WxDC::DoFocusRect(const Rect& r) {
    dc_.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    dc_.SetBrush(*wxTRANSPARENT_BRUSH);
    dc_.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

void WxDC::DoText(Point at, std::wstring_view text, const State& s, bool disabled, int underline) {
    dc_.SetFont(ToWx(s.font));
    dc_.SetBackgroundMode(s.bkMode == TRANSPARENT ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    dc_.SetTextBackground(ToWx(s.bkColour));
    const wxString t(std::wstring{text});
    if (disabled) {
        // The greyed state image: an etched text, a white highlight under a grey shadow.
        dc_.SetTextForeground(*wxWHITE);
        dc_.DrawText(t, at.x + 1, at.y + 1);
        dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }
    dc_.SetTextForeground(disabled ? wxColour(128, 128, 128) : ToWx(s.textColour));
    dc_.DrawText(t, at.x, at.y);
    if (underline >= 0 && underline < int(text.size())) {
        const wxSize before = dc_.GetTextExtent(t.Left(size_t(underline)));
        const wxSize letter = dc_.GetTextExtent(t.Mid(size_t(underline), 1));
        dc_.SetPen(wxPen(dc_.GetTextForeground()));
        dc_.DrawLine(at.x + before.x, at.y + letter.y - 1, at.x + before.x + letter.x, at.y + letter.y - 1);
    }
}

void WxDC::DoBitmap(int bitmapId, int x, int y) {
    const wxBitmap& b = ResourceBitmap(bitmapId);
    if (b.IsOk()) dc_.DrawBitmap(b, x, y, true);
}

void WxDC::DoIcon(int iconId, const Rect& r) {
    const wxBitmap& b = ResourceBitmap(iconId);
    if (!b.IsOk()) return;
    wxImage image = b.ConvertToImage();
    if (image.GetWidth() != r.Width() || image.GetHeight() != r.Height())
        image.Rescale(std::max(1, r.Width()), std::max(1, r.Height()), wxIMAGE_QUALITY_HIGH);
    dc_.DrawBitmap(wxBitmap(image), r.left, r.top, true);
}

} // namespace ax::ui::wx
