#pragma once
// The drawing context over a wx device context.
#include "ui/DC.h"

#include <wx/dc.h>

namespace ax::ui::wx {

wxColour ToWx(Colour c);
wxFont ToWx(const Font& f);
// The bitmap of a resource (decoded once); an invalid bitmap when missing.
const wxBitmap& ResourceBitmap(int id);

class WxDC : public DC {
public:
    explicit WxDC(wxDC& dc) : dc_(dc) {}
    Size GetTextExtent(std::wstring_view text) override;
    TextMetrics GetTextMetrics() override;

protected:
    void DoLine(Point from, Point to, const Pen& pen) override;
    void DoRect(const Rect& r, const Pen& pen, const Brush& brush, Size corner) override;
    void DoGradient(const Rect& r, Colour from, Colour to, bool vertical) override;
    void DoFocusRect(const Rect& r) override;
    void DoText(Point at, std::wstring_view text, const State& s, bool disabled, int underline) override;
    void DoBitmap(int bitmapId, int x, int y) override;
    void DoIcon(int iconId, const Rect& r) override;

private:
    wxDC& dc_;
};

} // namespace ax::ui::wx
