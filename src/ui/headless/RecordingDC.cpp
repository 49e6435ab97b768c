/*
 * Turns each drawing hook into a DrawOp appended to `ops`, which therefore lists the drawing in
 * call order. Fields that a kind of operation does not set keep their defaults. Measuring is
 * passed to the current backend with the selected font, so that under HeadlessBackend recorded
 * text boxes have its fixed metrics.
 */
#include "ui/headless/RecordingDC.h"

#include "ui/Backend.h"

namespace ax::ui::headless {

Size RecordingDC::GetTextExtent(std::wstring_view text) {
    return GetBackend().MeasureText(GetFont(), text);
}
TextMetrics RecordingDC::GetTextMetrics() {
    return GetBackend().FontMetrics(GetFont());
}

void RecordingDC::DoLine(Point from, Point to, const Pen& pen) {
    DrawOp op;
    op.type = DrawOp::Line;
    op.from = from, op.to = to, op.pen = pen;
    ops.push_back(op);
}

void RecordingDC::DoRect(const Rect& r, const Pen& pen, const Brush& brush, Size corner) {
    DrawOp op;
    op.type = DrawOp::Rectangle;
    op.rect = r, op.pen = pen, op.brush = brush, op.corner = corner;
    ops.push_back(op);
}

void RecordingDC::DoGradient(const Rect& r, Colour from, Colour to, bool vertical) {
    DrawOp op;
    op.type = DrawOp::Gradient;
    op.rect = r, op.colour1 = from, op.colour2 = to, op.vertical = vertical;
    ops.push_back(op);
}

void RecordingDC::DoFocusRect(const Rect& r) {
    DrawOp op;
    op.type = DrawOp::FocusRect;
    op.rect = r;
    ops.push_back(op);
}

void RecordingDC::DoText(Point at, std::wstring_view text, const State& s, bool disabled, int underline) {
    DrawOp op;
    op.type = DrawOp::Text;
    op.from = at, op.text = text, op.font = s.font, op.textColour = s.textColour, op.bkMode = s.bkMode;
    op.disabled = disabled, op.underline = underline;
    // The box starts at the text's position and is as large as the text measures, unclipped. Under
    // HeadlessBackend "abc" at 10, 20 with font height -11 measures 18 by 13, giving 10, 20, 28,
    // 33.
    const Size size = GetTextExtent(text);
    op.rect = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    ops.push_back(op);
}

void RecordingDC::DoBitmap(int bitmapId, int x, int y) {
    DrawOp op;
    op.type = DrawOp::Bitmap;
    op.id = bitmapId, op.from = {x, y};
    ops.push_back(op);
}

void RecordingDC::DoIcon(int iconId, const Rect& r) {
    DrawOp op;
    op.type = DrawOp::Icon;
    op.id = iconId, op.rect = r;
    ops.push_back(op);
}

} // namespace ax::ui::headless
