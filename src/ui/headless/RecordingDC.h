#pragma once
// A drawing context that records what is drawn, for tests to read.
#include "ui/DC.h"

#include <string>
#include <vector>

namespace ax::ui::headless {

struct DrawOp {
    enum Type { Line, Rectangle, Gradient, FocusRect, Text, Bitmap, Icon } type = Line;
    Rect rect;      // Rectangle, Gradient, FocusRect, Icon; Text: its box
    Point from, to; // Line; Text and Bitmap: `from` is the position
    Pen pen;
    Brush brush;
    Size corner;
    Colour colour1 = 0, colour2 = 0;
    bool vertical = false;
    std::wstring text;
    Font font;
    Colour textColour = 0;
    int bkMode = OPAQUE;
    bool disabled = false;
    int underline = -1;
    int id = 0; // bitmap or icon
};

class RecordingDC : public DC {
public:
    std::vector<DrawOp> ops;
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
};

} // namespace ax::ui::headless
