#pragma once
// The list of the program's file lists: adds files and folders dropped onto it (links replaced by their
// targets, duplicates refused without regard to case, the newest on top) and shows each cell's full text as a
// tool tip. Bind it to a template list with Dialog::SubclassDlgItem.
#include "ui/Controls.h"

#include <optional>

namespace ax::ui {

class CFileDropListCtrl : public ListCtrl {
public:
    enum : unsigned { kAcceptFiles = 1, kAcceptFolders = 2, kAllowDuplicates = 4 };

    void PreSubclassWindow() override;
    void OnDropFiles(const std::vector<std::wstring>& paths) override;
    // Index of the new item (at the top), or -1 when the path is there already.
    virtual int AddDroppedPath(const std::wstring& path);
    // The tool for the cell under a client point: id row * 1024 + column + 1, or -1 when no cell is there.
    int OnToolHitTest(Point p, ToolInfo& info) const override;
    // The tool tip of a tool: the cell's text cut to 79 characters; empty for id 0.
    std::wstring GetToolTipText(int id) const;
    unsigned GetDropMode() const { return dropMode_; }

    struct Cell {
        int row = -1, column = -1;
        Rect rect;
    };
    // The cell under a client point.
    std::optional<Cell> CellFromPoint(Point p) const;

private:
    unsigned dropMode_ = kAcceptFiles | kAcceptFolders;
};

} // namespace ax::ui
