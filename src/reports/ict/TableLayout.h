#pragma once
// Where a table of the installation report PDFs draws its layout texts: which file and element hold them, the
// header lines, the continuation line, the column headings, and how the table pages.
#include <hpdf.h>
#include <string>
#include <vector>

#include "foundation/XmlDocument.h"

namespace ax {

struct TableLayout {
    struct HeaderLine {
        float y;
        const char* font;
        float size;
    };
    struct Heading {
        int column, line;
        float x, y;
    };
    const wchar_t* file;  // layout file in ConfigFiles
    const wchar_t* root;  // its top element
    const wchar_t* group; // the group of tables
    const wchar_t* table; // the table element
    int kind;             // satellite 1 levels, 2 BER, 3 IF test; terrestrial 1 amplifier, 2 branches, 3 BER
    bool opensGroup;      // the group's first table: its first page looks at the group's page header
    std::vector<HeaderLine> header;
    float continuationY;
    std::vector<Heading> headings; // the BER tables repeat ColHeading2 per point column besides these
    int pointsPerPage;             // 0: no point columns, one pass over the channel pages
    int question;
    bool terrestrial = false;
    bool bracketedBand = false; // the band word drawn "(UHF BV)"
};

// A terrestrial document: its amplifier, branch and BER tables with their questions' prompts.
struct TerrestrialDocument {
    const TableLayout *amplifier, *branches, *ber;
    const wchar_t* prompts[3];
};

inline constexpr float kReportPageWidth = 800, kReportPageHeight = 530;

// The first text of a node (empty when the node or its text is missing).
inline std::wstring FirstText(const XmlTreeNode& node) {
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

inline std::wstring Numbered(const wchar_t* name, int n) {
    return name + std::to_wstring(n);
}

// Line `line` of the column heading `column` under a table's ColumnHeader node.
inline std::wstring HeadingText(const XmlTreeNode& columns, int column, int line) {
    return FirstText(columns.GetChildNodeByName(Numbered(L"ColHeading", column).c_str())
                         .GetChildNodeByName(Numbered(L"Line", line).c_str()));
}

// The rules under `rows` table rows of 25 points below `top`, from `left` to `right`.
void DrawRowRules(HPDF_Page page, float left, float right, float top, int rows);

} // namespace ax
