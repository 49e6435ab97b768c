#include "reports/ict/BranchType.h"

#include "datalogger/DataLoggerTexts.h"
#include "foundation/Globals.h"
#include "reports/generic/ReportGrid.h"
#include "reports/ict/TdtReports.h"
#include "ui/DC.h"
#include "ui/CommonDialogs.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr int kBackground = 354, kMinRows = 8;
constexpr Colour kGrey204 = RGB(204, 204, 204);
// A row's lists side by side, the test point list right after them: the branch list shows a number up to 255
// whole beside its arrow, the type list the longest type text.
constexpr int kBranchWidth = 44, kTypeLeft = kBranchWidth + 1, kTypeRight = 143;

bool IsWin7Or8() {
    const std::wstring os = g_strOsName.Get();
    return os == L"WIN7" || os == L"WIN8";
}

// Fills a list with its redrawing held, so that the toolkit takes the entries in one change, not one per entry.
void Fill(ComboBox& list, const std::vector<std::wstring>& texts) {
    list.SetRedraw(false);
    for (const std::wstring& text : texts)
        list.AddString(text);
    list.SetRedraw(true);
}

} // namespace

BranchType::BranchType(Window* parent) : Dialog(kTemplate, parent) {}

BranchType::~BranchType() = default;

std::vector<std::wstring> BranchType::TypeTexts() {
    return {L"", ReportText(409, L"510"), ReportText(417, L"518"), ReportText(321, L"422"), ReportText(371, L"472")};
}

bool BranchType::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_DL_BRANCHTYPE"), *this, kTemplate, 96.0);
    CreateBranchControls();
    for (auto [id, text] : {std::pair{kBranchLabel, 247}, {kTypeLabel, 214}}) {
        Label label = Item<Label>(id);
        label.SetBkColor(kGrey204, kGrey204, false);
        label.SetTransparent(true);
        label.SetWindowText(LanguageText(text));
    }
    Invalidate();
    return true;
}

bool BranchType::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackground, 0, 0);
    return true;
}

void BranchType::DestroyBranchControls() {
    for (auto* lists : {&m_branchLists, &m_typeLists}) {
        for (auto& list : *lists)
            list->DestroyWindow();
        lists->clear();
    }
    if (m_points) m_points.DestroyWindow();
}

void BranchType::CreateBranchControls() {
    DestroyBranchControls();
    if (!m_report) return;
    const int points = m_report->TestPointCount;
    // The test point list first, as tall as its rows once they are in (FitRows): each row's lists then stand
    // level with their test point's row as the list draws it in its font, whatever font the machine gives it.
    m_points.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SINGLESEL | LVS_REPORT,
                    {kTypeRight + 1, kListTop, 250, kListTop}, *this, kPointList);
    m_points.SetExtendedStyle(LVS_EX_GRIDLINES);
    m_points.InsertColumn(0, LanguageText(250), LVCFMT_LEFT, 105);
    m_points.SetFont(Font{L"Courier New", IsWin7Or8() ? -12 : -16});
    m_points.SetCtlColors(kNoColour, kGridGreen);
    m_points.SetRedraw(false);
    for (int p = 0; p < points && p < int(m_report->TestPoints.size()); ++p)
        m_points.InsertItem(p, m_report->TestPoints[p].Name);
    m_points.SetRedraw(true);
    const ListRows rows = FitRows(m_points, std::max(points, kMinRows));

    const std::vector<std::wstring> types = TypeTexts();
    const Font font{L"MS Sans Serif", -10};
    std::vector<std::wstring> branches = {L""};
    for (int n = 1; n <= points; ++n)
        branches.push_back(std::to_wstring(n));
    // Made row by row, so that Tab reads them in order: a row's branch list, its type list, the next row's.
    // Each list fills its row and no more: a click anywhere in a row reaches that row's lists alone.
    for (int r = 0; r < std::min(points, int(kMaxRows)); ++r) {
        const int y = kListTop + rows.top + rows.pitch * r;
        auto branch = std::make_unique<ComboBox>();
        branch->Create(Kind::ComboBox, L"",
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                       {0, y, kBranchWidth, y + rows.pitch}, *this, kFirstBranchList + r);
        branch->SetFont(font);
        branch->SetFieldHeight(rows.pitch);
        Fill(*branch, branches);
        auto type = std::make_unique<ComboBox>();
        type->Create(Kind::ComboBox, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                     {kTypeLeft, y, kTypeRight, y + rows.pitch}, *this, kFirstTypeList + r);
        type->SetFont(font);
        type->SetFieldHeight(rows.pitch);
        Fill(*type, types);
        HandleCommand(kFirstTypeList + r, [this] { OnSelchangeType(); }, CBN_SELCHANGE);
        for (const ComboBox* list : {branch.get(), type.get()})
            HandleCommand(list->GetDlgCtrlID(), [this, list = *list] {
                if (m_showList) m_showList(list);
            }, CBN_SETFOCUS);
        m_branchLists.push_back(std::move(branch));
        m_typeLists.push_back(std::move(type));
    }
    CreateToolTips();
}

void BranchType::CreateToolTips() {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    for (auto* lists : {&m_branchLists, &m_typeLists})
        for (auto& list : *lists)
            m_toolTips->AddTool(*list, LanguageText(395));
    m_toolTips->Activate(true);
}

std::vector<BranchTypeRow> BranchType::Rows() const {
    std::vector<BranchTypeRow> rows;
    for (int r = 0; r < RowCount(); ++r)
        rows.push_back({m_branchLists[r]->GetWindowText(), m_typeLists[r]->GetWindowText()});
    return rows;
}

// Input and output points carry no branch, and only the first row in row order keeps either type.
void BranchType::OnSelchangeType() {
    const std::vector<std::wstring> types = TypeTexts();
    const std::wstring &input = types[3], &output = types[4];
    int inputs = 0, outputs = 0;
    for (int r = 0; r < RowCount(); ++r) {
        ComboBox& branch = *m_branchLists[r];
        ComboBox& type = *m_typeLists[r];
        if (type.GetCurSel() < 0) continue;
        const std::wstring text = type.GetLBText(type.GetCurSel());
        const bool point = text == input || text == output;
        if (point) branch.SetCurSel(-1);
        branch.EnableWindow(!point);
        if (!point) continue;
        int& count = text == input ? inputs : outputs;
        if (count++ > 0) {
            type.SetCurSel(-1);
            MessageBox(this, LanguageText(328), LanguageText(99), MB_OK | MB_ICONERROR);
            branch.SetCurSel(-1);
            branch.EnableWindow(true);
        }
    }
    Invalidate();
}

} // namespace ax
