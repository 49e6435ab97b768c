#pragma once
// The drawing context: the few drawing calls dialog code uses. It keeps the selected pen, brush, font, text
// colour and background mode; each backend supplies the primitives (the headless one records them).
#include "ui/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui {

struct Pen {
    Colour colour = RGB(0, 0, 0);
    int width = 1;
    bool null = false; // draws nothing
    bool operator==(const Pen&) const = default;
};

struct Brush {
    Colour colour = RGB(255, 255, 255);
    bool null = false; // hollow: fills nothing
    bool operator==(const Brush&) const = default;
};

struct TextMetrics {
    int height = 0; // character height
    int ascent = 0;
    int averageWidth = 0;
};

// Breaks a text at its blanks and line feeds into lines no wider than `width` by `widthOf`, as static text
// wraps; a word wider than `width` stands alone on its line.
std::vector<std::wstring> WrapWords(std::wstring_view text, int width,
                                    const std::function<int(std::wstring_view)>& widthOf);

class DC {
public:
    virtual ~DC() = default;

    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    Colour SetTextColor(Colour c);
    Colour SetBkColor(Colour c);
    int SetBkMode(int mode);
    const Pen& GetPen() const { return state_.pen; }
    const Brush& GetBrush() const { return state_.brush; }
    const Font& GetFont() const { return state_.font; }
    Colour GetTextColor() const { return state_.textColour; }
    int GetBkMode() const { return state_.bkMode; }
    // Saves and restores the whole selection state (returns a level for RestoreDC; -1 restores the last).
    int SaveDC();
    void RestoreDC(int level = -1);

    Point MoveTo(Point p);
    Point GetCurrentPosition() const { return state_.position; }
    void LineTo(Point p);
    void Rectangle(const Rect& r);                // pen outline, brush fill
    void RoundRect(const Rect& r, Size corner);   // pen outline, brush fill
    void FillRect(const Rect& r, const Brush& b); // brush only
    void FillSolidRect(const Rect& r, Colour c) { FillRect(r, Brush{c}); }
    void FrameRect(const Rect& r, const Brush& b); // one pixel frame
    void GradientFill(const Rect& r, Colour from, Colour to, bool vertical);
    void DrawFocusRect(const Rect& r);
    void DrawEdge(const Rect& r, bool sunken, bool flat);
    // Text in the selected font and text colour; with an opaque background mode its box is filled first.
    void TextOut(int x, int y, std::wstring_view text);
    void DrawText(std::wstring_view text, const Rect& r, unsigned format);
    // Text as a disabled or enabled state image: an ampersand underlines the next letter.
    void DrawStateText(std::wstring_view text, Point p, bool disabled);
    // The same centred on `r`: a text wider than `r` takes as many lines as it needs, each centred.
    void DrawStateText(std::wstring_view text, const Rect& r, bool disabled);
    void DrawBitmap(int bitmapId, int x, int y);
    void DrawIcon(int iconId, const Rect& r);

    virtual Size GetTextExtent(std::wstring_view text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;

protected:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Colour textColour = RGB(0, 0, 0);
        Colour bkColour = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        Point position;
    };
    const State& state() const { return state_; }

    // Primitives with everything resolved.
    virtual void DoLine(Point from, Point to, const Pen& pen) = 0;
    virtual void DoRect(const Rect& r, const Pen& pen, const Brush& brush, Size corner) = 0;
    virtual void DoGradient(const Rect& r, Colour from, Colour to, bool vertical) = 0;
    virtual void DoFocusRect(const Rect& r) = 0;
    virtual void DoText(Point at, std::wstring_view text, const State& s, bool disabled,
                        int underlineIndex) = 0;
    virtual void DoBitmap(int bitmapId, int x, int y) = 0;
    virtual void DoIcon(int iconId, const Rect& r) = 0;

private:
    State state_;
    std::vector<State> saved_;
};

} // namespace ax::ui
