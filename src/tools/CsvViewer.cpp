/*
 * Shows a chosen CSV file in a list grid. OnOpen asks for the path and passes it to Load with the
 * current list separator; Load reads the whole file, cuts it into lines and lets SplitLine cut
 * each line into trimmed fields. The fields are split as raw bytes and decoded only when they go
 * into the grid, with one encoding determined for the whole file. ResetColumns brings the grid
 * back to its blank default columns, at the start and before each new file.
 */
#include "tools/CsvViewer.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "reports/generic/GenericReports.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace ax::ui;

namespace {

enum { kOpen = 1, kExit = 2, kTitle = 3877, kGrid = 1034 };
constexpr int kDefaultColumns = 10, kColumnWidth = 90;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Text made only of blanks gives an empty view. The result points into the argument, so it must
// not outlive it.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

// "a,,b" gives "a", "" and "b": after "a" the rest is ",b", whose leading separator becomes the
// empty field. An empty line still gives one empty field, so the result is never empty and Load
// can take front() unchecked.
std::vector<std::string> CCSVEditor::SplitLine(std::string_view line, char separator) {
    std::vector<std::string> fields;
    auto add = [&](std::string_view text) {
        // Fields past the limit are discarded here, which also bounds the loops that add empty
        // fields.
        if (fields.size() < kMaxFields) fields.emplace_back(Trimmed(text));
    };
    std::string_view rest = line;
    // Separators in `rest`, kept as it shrinks so that a long line is split in one pass.
    std::size_t separators = std::size_t(std::count(rest.begin(), rest.end(), separator));
    // Each separator removed from `rest` must also be taken off the count, or the test for the
    // last character goes wrong.
    auto dropLeadingSeparator = [&] {
        rest.remove_prefix(1);
        --separators;
        add({});
    };
    while (!rest.empty() && rest.front() == separator)
        dropLeadingSeparator();
    while (fields.size() < kMaxFields) {
        // Only one character that is not a separator is left: this pass ends the line.
        const bool last = separators + 1 == rest.size();
        const std::size_t at = rest.find(separator);
        if (at == std::string_view::npos || at == 0) {
            add(rest);
            break;
        }
        add(rest.substr(0, at));
        rest.remove_prefix(at + 1);
        --separators;
        // A run of two or more separators is used up here, one empty field each: after "a" in
        // "a,,,b" the rest ",,b" adds two empty fields and leaves "b".
        if (rest.size() >= 2 && rest[0] == separator && rest[1] == separator)
            while (!rest.empty() && rest.front() == separator)
                dropLeadingSeparator();
        if (rest.size() == 1) {
            add(rest);
            break;
        }
        if (!rest.empty() && rest.front() == separator) dropLeadingSeparator();
        if (last) break;
    }
    return fields;
}

bool CCSVEditor::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_CSVDLG"), *this, 348, 96.0);
    SetIcon(128, true);
    SetIcon(128, false);
    SubclassDlgItem(kOpen, m_open);
    SubclassDlgItem(kExit, m_exit);
    HandleCommand(kOpen, [this] { OnOpen(); });
    HandleCommand(kExit, [this] { OnCancel(); });
    SetWindowText(L"Korvan - " + Text(238));
    auto title = Item<Label>(kTitle);
    title.SetFont(L"Arial", 18, 700);
    title.SetTextColor(RGB(0, 0, 225));
    title.SetTransparent();
    title.SetWindowText(Text(238));
    m_open.SetWindowText(Text(156));
    m_exit.SetWindowText(Text(29));
    ResetColumns();
    auto grid = Item<ListCtrl>(kGrid);
    grid.SetExtendedStyle(grid.GetExtendedStyle() | LVS_EX_GRIDLINES);
    WriteLog(L"CSV Viewer started");
    return true;
}

bool CCSVEditor::PreTranslateMessage(Message& msg) {
    // Escape is swallowed so that it does not close the viewer.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true;
    return Dialog::PreTranslateMessage(msg);
}

bool CCSVEditor::OnEraseBkgnd(DC& dc) {
    // The base class is not called; the bitmap alone serves as the background.
    dc.DrawBitmap(354, 0, 0);
    return true;
}

void CCSVEditor::OnCancel() {
    WriteLog(L"CSV Viewer closed");
    EndDialog(IDCANCEL);
}

void CCSVEditor::ResetColumns() {
    auto grid = Item<ListCtrl>(kGrid);
    // Deleting column 0 moves the others down, so the same index serves until none is left.
    while (grid.GetColumnCount() > 0)
        grid.DeleteColumn(0);
    for (int column = 0; column < kDefaultColumns; ++column)
        grid.InsertColumn(column, L"", LVCFMT_CENTER, kColumnWidth);
}

void CCSVEditor::OnOpen() {
    const char separator = ax::CGenericReports::ListSeparator();
    FileDialog dialog(true, L"", L"", L"CSV Files(*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return;
    const std::wstring path = dialog.GetPathName();
    // The length test comes first because size() - 3 would wrap around on a shorter path. Only the
    // last three characters count, in either case, so "DATA.CSV" passes.
    if (path.size() < 3 || !ax::EqualsNoCase(path.substr(path.size() - 3), L"csv")) {
        // The default columns come back; the rows shown stay until a file replaces them.
        auto grid = Item<ListCtrl>(kGrid);
        grid.SetRedraw(false);
        ResetColumns();
        grid.SetRedraw(true);
        MessageBox(this, Text(544), Text(99), MB_OK | MB_ICONERROR);
    } else {
        WriteLog(L"CSV Viewer file selected");
        if (Load(path, separator)) WriteLog(L"CSV file successfully opened");
    }
    Invalidate();
    WriteLog(L"CSV file loading finished");
}

bool CCSVEditor::Load(const std::wstring& path, char separator) {
    // Binary mode keeps the bytes as stored; line ends are handled below. The file is opened
    // before the grid is touched, so a failure leaves the old contents in place.
    std::ifstream file(ax::ToPath(path), std::ios::binary);
    if (!file) {
        MessageBox(this, ax::AnsiToWide(std::strerror(errno)), Text(99), MB_OK | MB_ICONERROR);
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const ax::TextEncoding encoding = ax::TextFileEncoding(bytes);
    auto grid = Item<ListCtrl>(kGrid);
    // The grid is redrawn once, with the new file: the toolkit's list never sees its columns rebuilt under the
    // previous file's rows, nor a large file row by row.
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    ResetColumns();
    bool columnsBuilt = false;
    int row = 0;
    const std::string lone(1, separator);
    // `rest` and `line` are views into `bytes`, which must stay unchanged during the loop.
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a newline the remainder is the last line. A newline at the very end adds no row:
        // "a\nb\n" gives two.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> fields = SplitLine(line, separator);
        // Only the first line with more than three fields adds columns, in front of the ten
        // default ones: five fields make fifteen columns. A file of narrower lines keeps the ten.
        if (!columnsBuilt && fields.size() > 3) {
            columnsBuilt = true;
            for (std::size_t column = 0; column < fields.size(); ++column)
                grid.InsertColumn(int(column), L"", LVCFMT_CENTER, kColumnWidth);
        }
        // The row must exist before SetItemText can fill its cells.
        grid.InsertItem(row, ax::DecodeText(fields.front(), encoding));
        for (std::size_t column = 0; column < fields.size(); ++column)
            if (!fields[column].empty() && fields[column] != lone)
                grid.SetItemText(row, int(column), ax::DecodeText(fields[column], encoding));
        ++row;
    }
    grid.SetRedraw(true);
    return true;
}
