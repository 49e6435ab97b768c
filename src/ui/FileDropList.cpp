/*
 * Fills a list with dropped paths and finds the cell under a point for its tool tips. OnDropFiles
 * resolves and filters each path by dropMode_, then hands it to the virtual AddDroppedPath.
 * OnToolHitTest packs the cell found by CellFromPoint into an id that GetToolTipText unpacks, so
 * the two must keep the same arithmetic.
 */
#include "ui/FileDropList.h"

#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>

namespace ax::ui {

void CFileDropListCtrl::PreSubclassWindow() {
    EnableToolTips(true);
}

void CFileDropListCtrl::OnDropFiles(const std::vector<std::wstring>& names) {
    namespace fs = std::filesystem;
    for (const std::wstring& name : names) {
        fs::path path = ToPath(name);
        std::error_code ec;
        // A link stands for its target.
        if (fs::is_symlink(path, ec)) {
            const fs::path target = fs::read_symlink(path, ec);
            // A relative target counts from the link's folder: /data/in/today pointing to ../old/x
            // gives /data/in/../old/x, which is normalised to /data/old/x before it is added.
            if (!ec && !target.empty()) path = target.is_absolute() ? target : path.parent_path() / target;
        }
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) continue;
        const bool accepted = (fs::is_directory(status) && (dropMode_ & kAcceptFolders)) ||
                              (fs::is_regular_file(status) && (dropMode_ & kAcceptFiles));
        if (accepted) AddDroppedPath(FromPath(path.lexically_normal()));
    }
}

int CFileDropListCtrl::AddDroppedPath(const std::wstring& path) {
    if (!(dropMode_ & kAllowDuplicates) && FindItem(path) >= 0) return -1;
    // Each path goes in at row 0, so dropping A, B, C lists C, B, A.
    return InsertItem(0, path);
}

std::optional<CFileDropListCtrl::Cell> CFileDropListCtrl::CellFromPoint(Point p) const {
    const bool report = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    const int columns = report ? GetColumnCount() : 1;
    const int top = GetTopIndex();
    const int last = std::min(top + GetCountPerPage(), GetItemCount() - 1);
    const int clientRight = GetClientRect().right;
    for (int row = top; row <= last; ++row) {
        Rect bounds, icon, label;
        GetItemRect(row, bounds, LVIR_BOUNDS);
        GetItemRect(row, icon, LVIR_ICON);
        GetItemRect(row, label, LVIR_LABEL);
        const bool inIcon = report ? bounds.Contains(p) : icon.Contains(p);
        const bool inLabel = !report && label.Contains(p);
        if (!inIcon && !inLabel) continue;
        Rect base = report ? bounds : (inLabel && !inIcon ? label : icon);
        int leftA = report ? bounds.left : icon.left;
        int leftB = label.left;
        for (int column = 0; column < std::max(1, columns); ++column) {
            // Outside report view there is one column, wide enough to reach past the client edge;
            // the cell is cut there below.
            const int width = report ? GetColumnWidth(column) : 100000;
            // Both ends count and the first match wins: with widths 100 and 80 from 0, x = 100 is
            // column 0 and x = 101 is column 1.
            const bool inA = p.x >= leftA && p.x <= leftA + width;
            const bool inB = !report && p.x >= leftB && p.x <= leftB + width;
            if (inA || inB) {
                // A label may start left of its icon: with the icon at 40 and the label at 20, x =
                // 30 starts the cell at 20, but x = 50 at 40.
                const int left = inB && !inA ? leftB : leftA;
                Rect cell = base;
                cell.left = left;
                cell.right = std::min(left + width, clientRight);
                return Cell{row, column, cell};
            }
            leftA += width;
            leftB += width;
        }
    }
    return std::nullopt;
}

int CFileDropListCtrl::OnToolHitTest(Point p, ToolInfo& info) const {
    const auto cell = CellFromPoint(p);
    if (!cell) return -1;
    // Row 2, column 3 gives 2052, and 2051 splits back into 2 and 3. The 1 added keeps the first
    // cell off id 0, which has no text; columns must stay below 1024.
    info.id = cell->row * 1024 + cell->column + 1;
    info.rect = cell->rect;
    info.text = GetToolTipText(info.id);
    return info.id;
}

std::wstring CFileDropListCtrl::GetToolTipText(int id) const {
    if (id == 0) return {};
    return GetItemText((id - 1) / 1024, (id - 1) % 1024).substr(0, 79);
}

} // namespace ax::ui
