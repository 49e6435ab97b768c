/*
 * Lets the user set a plan's name, band and protection, starting from the exchange texts when a
 * plan is edited. OnOkButton first runs CheckName and then the NameTaken hook, and writes to the
 * exchange only after both have passed. Each of the two buttons closes the dialog with the same
 * code, so the caller has to read the outcome from exchange index 0.
 */
#include "planeditor/PlanAttributesDialog.h"

#include "planeditor/DialogLook.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "ui/CommonDialogs.h"

#include <algorithm>

using namespace ax::ui;
using namespace dialog_look;
using namespace plan_exchange;

bool ChannelPlan_NewPlan::OnInitDialog() {
    Dialog::OnInitDialog();
    SetIconAndBackground(*this);
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    SubclassDlgItem(kName, m_name);
    HandleCommand(kOk, [this] { OnOkButton(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    HandleCommand(kName, [this] { CheckName(); }, EN_KILLFOCUS);
    HandleCommand(kName, [this] { OnNameChanged(); }, EN_CHANGE);
    HandleCommand(kSat, [this] { PairRadios(kSat, kTer); });
    HandleCommand(kTer, [this] { PairRadios(kTer, kSat); });
    HandleCommand(kProtected, [this] { PairRadios(kProtected, kModifiable); });
    HandleCommand(kModifiable, [this] { PairRadios(kModifiable, kProtected); });

    StyleLabels(*this, {kTitle}, kTitleBlue, 16);
    StyleLabels(*this, {1180, 1181, 3915}, kBlack, 14);
    StyleLabels(*this, {2138, 2139, 2136, 2137}, kBlack, 14, 200);
    StyleMessages(*this, {kMessage});
    ShadeRadios(*this, {kSat, kTer, kModifiable, kProtected});
    // Every mode but "NEW" counts as editing. A new plan starts with an empty name, TER and
    // protected; an edited one shows its own values, and a band other than "SAT" is shown as TER.
    const bool edit = PlanExchange(kMode) != L"NEW";
    m_name.SetWindowText(edit ? PlanExchange(kPlanName) : L"");
    const bool sat = edit && PlanExchange(kBand) == L"SAT";
    const bool prot = !edit || PlanExchange(kProtection) == L"PROT";
    Item<Button>(kSat).SetCheck(sat);
    Item<Button>(kTer).SetCheck(!sat);
    Item<Button>(kProtected).SetCheck(prot);
    Item<Button>(kModifiable).SetCheck(!prot);
    SetCaptions();
    return true;
}

bool ChannelPlan_NewPlan::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(370, 0, 0);
    return true;
}

void ChannelPlan_NewPlan::SetCaptions() {
    SetDlgItemText(kOk, Text(48));
    SetDlgItemText(kCancel, Text(40));
    SetDlgItemText(1180, Text(194));
    SetDlgItemText(1181, Text(195) + L":");
    SetDlgItemText(3915, Text(80) + L":");
    SetDlgItemText(2138, L"SAT");
    SetDlgItemText(2139, L"TER");
    SetDlgItemText(2136, Text(208));
    SetDlgItemText(2137, Text(209));
    // The title depends on the mode, so it has to be set before a button replaces that with "OK"
    // or "CANCEL".
    SetDlgItemText(kTitle, Text(PlanExchange(kMode) == L"NEW" ? 204 : 549) + L" " + Text(296));
}

void ChannelPlan_NewPlan::PairRadios(int clicked, int other) {
    // The other button takes the opposite of the clicked one's state, so exactly one of the pair
    // is checked afterwards.
    Item<Button>(other).SetCheck(Item<Button>(clicked).GetCheck() ? 0 : 1);
}

bool ChannelPlan_NewPlan::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        // Enter acts as OK from any control, with the same checks as the button.
        OnOkButton();
        return true;
    }
    // A blank typed into the name does not stay: the name is trimmed instead.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE && m_name.HasFocus()) {
        m_name.SetWindowText(plans::Trim(m_name.GetWindowText()));
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void ChannelPlan_NewPlan::OnNameChanged() {
    // A plan name never keeps a comma, typed or pasted.
    std::wstring name = m_name.GetWindowText();
    // The text is written back only if a comma was removed. Setting it can raise EN_CHANGE again;
    // the second pass finds no comma and stops. "A,B" becomes "AB".
    if (std::erase(name, L',') > 0) m_name.SetWindowText(name);
}

// Runs when the name loses the focus and again on OK. A name of blanks alone counts as empty, and
// a valid name clears the earlier message.
bool ChannelPlan_NewPlan::CheckName() {
    if (plans::Trim(m_name.GetWindowText()).empty()) {
        SetDlgItemText(kMessage, Text(370));
        return false;
    }
    SetDlgItemText(kMessage, L"");
    return true;
}

void ChannelPlan_NewPlan::OnOkButton() {
    if (!CheckName()) return;
    const std::wstring name = m_name.GetWindowText(), band = Item<Button>(kSat).GetCheck() ? L"SAT" : L"TER";
    // Without a hook this check is skipped. A name taken in the same band keeps the dialog open
    // with the focus on the name and the exchange unchanged.
    if (NameTaken && NameTaken(band, name)) {
        MessageBox(this, plans::ListedPlanText(name, band) + L"\n\n" + Text(630), Text(99),
                   MB_OK | MB_ICONERROR);
        m_name.SetFocus();
        return;
    }
    PlanExchange(kPlanName) = name;
    PlanExchange(kBand) = band;
    PlanExchange(kProtection) = Item<Button>(kProtected).GetCheck() ? L"PROT" : L"MOD";
    PlanExchange(kMode) = L"OK";
    EndDialog(IDCANCEL);
}

void ChannelPlan_NewPlan::OnCancelButton() {
    // The plan texts are not written here; RunDialog restores the page's texts when it finds a
    // mode other than "OK".
    PlanExchange(kMode) = L"CANCEL";
    EndDialog(IDCANCEL);
}
