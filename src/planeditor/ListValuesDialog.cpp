/*
 * Offers fixed choices in one list and collects the picked values in a second, which OK joins into
 * the resulting text. The add button and a drag both end in AddSelected, the delete button and the
 * Delete key in DeleteSelected. A drag runs from OnBeginDrag through OnMouseMove to OnLButtonUp,
 * tied together by m_dragging and the mouse capture. The list text given at the start is replaced
 * only on OK.
 */
#include "planeditor/ListValuesDialog.h"

#include "app/FamilyCatalogue.h"
#include "planeditor/DialogLook.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanText.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"
#include "ui/Cursor.h"

#include <algorithm>
#include <vector>

using namespace ax::ui;
using namespace dialog_look;

namespace {

// Any list view passes, the choices list included, so this decides the pointer's shape and not
// whether a drop adds something.
bool IsList(const Window& window) {
    return window && window.GetKind() == Kind::ListView;
}

bool ListHolds(const ListCtrl& list, const std::wstring& text) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (ax::EqualsNoCase(list.GetItemText(row, 0), text)) return true;
    return false;
}

} // namespace

bool CListValues::Layers() const {
    return ax::EqualsNoCase(m_kind, L"LAYER");
}

bool CListValues::OnInitDialog() {
    Dialog::OnInitDialog();
    SetIconAndBackground(*this);
    SubclassDlgItem(kAdd, m_add);
    SubclassDlgItem(kDelete, m_delete);
    SubclassDlgItem(IDOK, m_ok);
    SubclassDlgItem(IDCANCEL, m_cancel);
    SubclassDlgItem(kChoices, m_choices);
    SubclassDlgItem(kChosen, m_chosen);
    SetDefID(IDOK);
    HandleCommand(kAdd, [this] { AddSelected(); });
    HandleCommand(kDelete, [this] { DeleteSelected(); });
    HandleCommand(IDOK, [this] { OnOkButton(); });
    HandleCommand(IDCANCEL, [this] { OnCancelButton(); });
    // A click on the empty part of a list drops its selection; both click handlers put one back.
    HandleNotify(kChosen, NM_CLICK, [this](const Notify&) { KeepChosenSelection(); });
    HandleNotify(kChosen, NM_DBLCLK, [this](const Notify&) { KeepChosenSelection(); });
    HandleNotify(kChoices, LVN_BEGINDRAG, [this](const Notify& n) { OnBeginDrag(n); });

    StyleLabels(*this, {kTitle}, kTitleBlue, 16);
    StyleLabels(*this, {4026, 4022}, kBlack, 14);
    StyleMessages(*this, {kMessage});
    SetDlgItemText(kDelete, Text(206));
    SetDlgItemText(IDOK, Text(48));
    SetDlgItemText(IDCANCEL, Text(40));
    SetDlgItemText(4026, Text(342));
    SetDlgItemText(4022, Text(532));
    m_choices.InsertColumn(0, L"", LVCFMT_LEFT, 30);
    m_chosen.InsertColumn(0, L"", LVCFMT_LEFT, 30);
    // PLP and ISI lists choose from the numbers 0 to 255, other kinds from the layers A, B and C.
    const bool numbers = ax::EqualsNoCase(m_kind, L"PLP") || ax::EqualsNoCase(m_kind, L"ISI");
    if (numbers)
        for (int n = 0; n <= 255; ++n)
            m_choices.InsertItem(n, std::to_wstring(n));
    else
        for (const wchar_t* layer : {L"A", L"B", L"C"})
            m_choices.InsertItem(m_choices.GetItemCount(), layer);
    if (!m_list.empty()) {
        m_title = L"Edit " + m_kind;
        // A given list such as "1,5,7" starts as three chosen rows, and its presence alone decides
        // between the "Edit" and "Add" titles.
        for (const std::wstring& value : SplitPieces(m_list, L','))
            m_chosen.InsertItem(m_chosen.GetItemCount(), value);
    } else {
        m_title = L"Add " + m_kind;
    }
    SetDlgItemText(kTitle, m_title);
    return true;
}

bool CListValues::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(409, 0, 0);
    return true;
}

void CListValues::SelectChosen(int row) {
    // DeleteSelected passes -1 when no row is left, which ends here.
    if (row < 0 || row >= m_chosen.GetItemCount()) return;
    m_chosen.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_chosen.EnsureVisible(row);
    m_chosen.SetFocus();
}

void CListValues::AddSelected() {
    if (m_choices.GetSelectedCount() == 0) return;
    ReleaseCapture();
    if (Layers()) {
        // New layers go in behind the first chosen row, in the order of the choices: with C
        // chosen, adding A and B gives C, A, B; with A and C chosen, adding B gives A, B, C.
        // Values already chosen are passed over.
        int position = 0;
        for (int row = 0; row < m_choices.GetItemCount(); ++row) {
            if (!m_choices.GetItemState(row, LVIS_SELECTED)) continue;
            const std::wstring value = m_choices.GetItemText(row, 0);
            if (m_chosen.GetItemCount() == 0)
                m_chosen.InsertItem(0, value);
            else if (!ListHolds(m_chosen, value))
                m_chosen.InsertItem(++position, value);
        }
    } else {
        // Chosen and newly picked values are merged as numbers and sorted, so adding 7 to 5 and 10
        // gives 5, 7, 10, where sorting as text would put 10 first. The chosen rows are deleted
        // only after the second loop, because ListHolds still reads them there.
        std::vector<int> numbers;
        for (int row = 0; row < m_chosen.GetItemCount(); ++row)
            numbers.push_back(plans::LeadingInt(m_chosen.GetItemText(row, 0)));
        for (int row = 0; row < m_choices.GetItemCount(); ++row) {
            if (!m_choices.GetItemState(row, LVIS_SELECTED)) continue;
            const std::wstring value = m_choices.GetItemText(row, 0);
            if (!ListHolds(m_chosen, value)) numbers.push_back(plans::LeadingInt(value));
        }
        std::sort(numbers.begin(), numbers.end());
        m_chosen.DeleteAllItems();
        for (int number : numbers)
            m_chosen.InsertItem(m_chosen.GetItemCount(), std::to_wstring(number));
    }
    SelectChosen(0);
}

void CListValues::OnBeginDrag(const Notify& n) {
    if (m_choices.GetSelectedCount() == 0) return;
    m_dragImage = DragImage::OfSelectedRows(m_choices);
    SetCursor(Cursor::Hand);
    m_dragging = true;
    m_dragImage.StartAt(n.point);
    // With the capture, the moves and the button release reach this dialog even while the pointer
    // is over its lists or outside the window.
    SetCapture();
}

void CListValues::OnMouseMove(Point point) {
    if (!m_dragging) {
        SetCursor(Cursor::Arrow);
        return;
    }
    // The drag image and WindowFromPoint work in screen coordinates, the mouse message in client
    // ones.
    ClientToScreen(point);
    m_dragImage.DragMove(point);
    SetCursor(IsList(WindowFromPoint(point)) ? Cursor::Hand : Cursor::No);
}

void CListValues::OnLButtonUp(Point point) {
    if (!m_dragging) return;
    ClientToScreen(point);
    m_dragImage.EndDrag();
    ReleaseCapture();
    const Window target = WindowFromPoint(point);
    // Only a drop on the chosen list adds the values; anywhere else the drag simply ends. The
    // cleanup below is the same for both.
    if (target == m_chosen) AddSelected();
    m_dragging = false;
    m_dragImage = DragImage();
    // The pointer leaves the drag's shapes behind: the hand stays over a list only.
    SetCursor(IsList(target) ? Cursor::Hand : Cursor::Arrow);
}

// Closed in the middle of a drag (Escape): the pointer does not keep the drag's shape.
void CListValues::OnDestroy() {
    if (m_dragging) SetCursor(Cursor::Arrow);
    m_dragging = false;
    Dialog::OnDestroy();
}

void CListValues::DeleteSelected() {
    if (m_chosen.GetItemCount() == 0 || m_chosen.GetSelectedCount() == 0) return;
    if (MessageBox(this, Text(531), Text(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    int last = -1;
    // After a deletion the next row moves into the same index, so `row` advances only past rows
    // that stay. Deleting rows 1 and 3 of five leaves `last` at 2, which is the former row 4.
    for (int row = 0; row < m_chosen.GetItemCount();) {
        if (m_chosen.GetItemState(row, LVIS_SELECTED)) {
            m_chosen.DeleteItem(row);
            last = row;
        } else {
            ++row;
        }
    }
    // The limit covers a deletion at the end of the list; with no rows left it yields -1 and
    // nothing is selected.
    SelectChosen(std::min(last, m_chosen.GetItemCount() - 1));
}

void CListValues::KeepChosenSelection() {
    if (m_chosen.GetSelectedCount() == 0 && m_chosen.GetItemCount() > 0) SelectChosen(0);
}

bool CListValues::PreTranslateMessage(Message& msg) {
    // The key is taken only while the chosen list has the focus, and returning true keeps it from
    // being processed further.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && m_chosen.HasFocus()) {
        DeleteSelected();
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void CListValues::OnOkButton() {
    SetDlgItemText(kMessage, L"");
    std::wstring list;
    // Each value is followed by a comma and the last comma is dropped, so rows 1, 5 and 7 give
    // "1,5,7". An empty list is accepted and gives an empty text.
    for (int row = 0; row < m_chosen.GetItemCount(); ++row)
        list += m_chosen.GetItemText(row, 0) + L",";
    if (!list.empty()) list.pop_back();
    m_list = plans::Trim(list);
    PlanExchange(plan_exchange::kMode) = L"OK";
    EndDialog(IDOK);
}

void CListValues::OnCancelButton() {
    PlanExchange(plan_exchange::kMode) = L"CANCEL";
    EndDialog(IDCANCEL);
}
