/*
 * Turns the drawing calls of dialog code into the Do primitives a backend supplies. The selectors
 * swap one value of the current state and hand back the old one, so a caller can put it back
 * afterwards. Shapes pass the selected pen and brush on, or stand-alone ones built for the call.
 * DrawText goes through TextOut, and the rectangle form of DrawStateText goes through WrapWords to
 * the point form; both paths end in DoText.
 */
#include "ui/DC.h"

#include "ui/Resources.h"

#include <algorithm>
#include <utility>

namespace ax::ui {

Pen DC::SelectPen(const Pen& pen) {
    return std::exchange(state_.pen, pen);
}
Brush DC::SelectBrush(const Brush& brush) {
    return std::exchange(state_.brush, brush);
}
Font DC::SelectFont(const Font& font) {
    return std::exchange(state_.font, font);
}
Colour DC::SetTextColor(Colour c) {
    return std::exchange(state_.textColour, c);
}
Colour DC::SetBkColor(Colour c) {
    return std::exchange(state_.bkColour, c);
}
int DC::SetBkMode(int mode) {
    return std::exchange(state_.bkMode, mode);
}

// Copies the state and leaves it in effect; the first save returns level 1.
int DC::SaveDC() {
    saved_.push_back(state_);
    return int(saved_.size());
}

void DC::RestoreDC(int level) {
    if (saved_.empty()) return;
    // With three states saved, level 2 restores the entry at index 1 and drops it and the one
    // above, so one stays saved. Level 0 wraps round to a huge index and, like a level above the
    // count, changes nothing.
    std::size_t keep = level < 0 ? saved_.size() - 1 : std::size_t(level - 1);
    if (keep >= saved_.size()) return;
    state_ = saved_[keep];
    saved_.resize(keep);
}

Point DC::MoveTo(Point p) {
    return std::exchange(state_.position, p);
}

void DC::LineTo(Point p) {
    if (!state_.pen.null) DoLine(state_.position, p, state_.pen);
    // The position moves even with a null pen, so the next line starts where this one would have
    // ended.
    state_.position = p;
}

void DC::Rectangle(const Rect& r) {
    DoRect(r, state_.pen, state_.brush, {0, 0});
}
void DC::RoundRect(const Rect& r, Size corner) {
    DoRect(r, state_.pen, state_.brush, corner);
}
void DC::FillRect(const Rect& r, const Brush& b) {
    DoRect(r, Pen{0, 0, true}, b, {0, 0});
}
void DC::FrameRect(const Rect& r, const Brush& b) {
    DoRect(r, Pen{b.colour, 1, false}, Brush{0, true}, {0, 0});
}
void DC::GradientFill(const Rect& r, Colour from, Colour to, bool vertical) {
    DoGradient(r, from, to, vertical);
}
void DC::DrawFocusRect(const Rect& r) {
    DoFocusRect(r);
}

void DC::DrawEdge(const Rect& r, bool sunken, bool flat) {
    const Colour dark = flat ? RGB(128, 128, 128) : RGB(105, 105, 105);
    const Colour light = RGB(255, 255, 255);
    const Colour topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
    // The right and bottom edges lie just outside the rectangle, hence the minus one to draw on
    // its last column and row.
    DoLine({r.left, r.bottom - 1}, {r.left, r.top}, Pen{topLeft});
    DoLine({r.left, r.top}, {r.right - 1, r.top}, Pen{topLeft});
    DoLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, Pen{bottomRight});
    DoLine({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, Pen{bottomRight});
}

void DC::TextOut(int x, int y, std::wstring_view text) {
    if (state_.bkMode == OPAQUE) {
        const Size s = GetTextExtent(text);
        DoRect({x, y, x + s.cx, y + s.cy}, Pen{0, 0, true}, Brush{state_.bkColour}, {0, 0});
    }
    // An underline index of -1 marks no letter.
    DoText({x, y}, text, state_, false, -1);
}

void DC::DrawText(std::wstring_view text, const Rect& r, unsigned format) {
    const Size s = GetTextExtent(text);
    int x = r.left, y = r.top;
    // The flags are tested in turn, so right wins over centre and bottom over vertical centre. A
    // centred text wider than the rectangle starts left of it: 120 pixels in 100 gives left - 10.
    if (format & DT_CENTER) x = r.left + (r.Width() - s.cx) / 2;
    if (format & DT_RIGHT) x = r.right - s.cx;
    if (format & DT_VCENTER) y = r.top + (r.Height() - s.cy) / 2;
    if (format & DT_BOTTOM) y = r.bottom - s.cy;
    TextOut(x, y, text);
}

void DC::DrawStateText(std::wstring_view text, const Rect& r, bool disabled) {
    const auto lines =
        WrapWords(text, r.Width(), [&](std::wstring_view line) { return GetTextExtent(line).cx; });
    const int lineHeight = GetTextExtent(text).cy;
    // Centres the block of lines as a whole: three lines of 13 pixels between 0 and 100 start at
    // 50 - 19 = 31.
    int top = (r.top + r.bottom) / 2 - lineHeight * int(lines.size()) / 2;
    for (const std::wstring& line : lines) {
        DrawStateText(line, Point{(r.left + r.right) / 2 - GetTextExtent(line).cx / 2, top}, disabled);
        top += lineHeight;
    }
}

std::vector<std::wstring> WrapWords(std::wstring_view text, int width,
                                    const std::function<int(std::wstring_view)>& widthOf) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        std::wstring line;
        std::size_t word = start;
        // Runs at least once for each line feed section, so an empty section, or an empty text,
        // still gives one empty line.
        while (word <= end) {
            const std::size_t blank = std::min(text.find(L' ', word), end);
            const std::wstring_view next = text.substr(word, blank - word);
            const std::wstring longer = line.empty() ? std::wstring(next) : line + L" " + std::wstring(next);
            // At width 5 with one unit a character, "ab cd ef" gives "ab cd", which just fits,
            // then "ef". The test for an empty line lets a too wide word through instead of
            // pushing an empty line before it.
            if (!line.empty() && widthOf(longer) > width) {
                lines.push_back(std::move(line));
                line = std::wstring(next);
            } else {
                line = longer;
            }
            word = blank + 1;
        }
        lines.push_back(std::move(line));
        if (end == text.size()) return lines;
        start = end + 1;
    }
}

void DC::DrawStateText(std::wstring_view text, Point p, bool disabled) {
    std::wstring shown;
    int underline = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            // "E&xit" shows "Exit" with index 1 underlined. A doubled ampersand shows one and
            // marks nothing, one at the very end is shown as it is, and of several marks the last
            // counts.
            if (text[i] != L'&') underline = int(shown.size());
        }
        shown.push_back(text[i]);
    }
    DoText(p, shown, state_, disabled, underline);
}

void DC::DrawBitmap(int bitmapId, int x, int y) {
    DoBitmap(bitmapId, x, y);
}
void DC::DrawIcon(int iconId, const Rect& r) {
    DoIcon(iconId, r);
}

} // namespace ax::ui
