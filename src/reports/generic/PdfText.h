#pragma once
// What every report PDF shares: the document set-up (all streams compressed, an outline root "Encoding list"),
// pages with their outline entry, the save, and the text of the fonts. The fonts draw ISO8859-3, so wide text
// is converted to that code page (a character it cannot show becomes "?").
#include <hpdf.h>
#include <string>
#include <string_view>

namespace ax {

std::string ToPdfText(std::wstring_view text);

// A text at (x, y) in the page's current font, inside a text block; an empty text draws nothing (each drawing
// call has a fixed cost in the library).
void DrawPdfText(HPDF_Page page, float x, float y, const std::wstring& text);
// One rule segment in the current line width.
void DrawRule(HPDF_Page page, float x1, float y1, float x2, float y2);

// A new document with its root outline in *root; null when the library cannot make one.
HPDF_Doc NewReportDocument(HPDF_Outline* root);
// A page of that size with an outline entry "ISO8859-3" under `root` pointing to it; null when the library
// can add no page.
HPDF_Page AddOutlinedPage(HPDF_Doc doc, HPDF_Outline root, float width, float height);
// An empty text block that moves to (x, y).
void EmptyTextBlock(HPDF_Page page, float x, float y);
// Saves and frees the document; the save's result (0 written).
int SaveReportDocument(HPDF_Doc doc, const std::wstring& path);

} // namespace ax
