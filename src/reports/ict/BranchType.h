#pragma once
// The branch and type panel (template 331) of the installation report host: one row per test point of the
// loaded file, a branch list and a type list (best or worst point of a branch, input or output point), beside
// the list of the test points. The branch and type check reads the rows when a report is written.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/ict/BranchTypeCheck.h"
#include "reports/ict/TdtReports.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace ax {

class BranchType : public ui::Dialog {
public:
    static constexpr int kTemplate = 331, kBranchLabel = 3804, kTypeLabel = 3803, kPointList = 3800;
    // Row r's lists; the ranges never meet, so the panel holds at most kMaxRows rows.
    static constexpr int kFirstBranchList = 2403, kFirstTypeList = 2659,
                         kMaxRows = CTdtReports::kBranchRecords;
    // The test point list stands level with the report dialog's grid, each row's lists level with their test
    // point's row.
    static constexpr int kListTop = 24;

    explicit BranchType(ui::Window* parent);
    ~BranchType() override;

    void SetReport(CTdtReports* report) { m_report = report; }
    // Builds the rows, the test point list and the tool tips from the report's store (the old ones go).
    void CreateBranchControls();
    void CreateToolTips();
    // Told of a row's list that takes the keys, so that it can be brought into view.
    void SetListFocusHandler(std::function<void(const ui::Window& list)> showList) { m_showList = std::move(showList); }
    // The rows' branch and type texts, in test point order.
    std::vector<BranchTypeRow> Rows() const;
    int RowCount() const { return int(m_branchLists.size()); }
    ui::ComboBox BranchList(int row) const { return *m_branchLists[row]; }
    ui::ComboBox TypeList(int row) const { return *m_typeLists[row]; }
    // The five type texts in list order: none, best, worst, input, output.
    static std::vector<std::wstring> TypeTexts();

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}

private:
    void DestroyBranchControls();
    void OnSelchangeType();

    CTdtReports* m_report = nullptr;
    std::vector<std::unique_ptr<ui::ComboBox>> m_branchLists, m_typeLists;
    ui::ListCtrl m_points;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    std::function<void(const ui::Window&)> m_showList;
};

} // namespace ax
