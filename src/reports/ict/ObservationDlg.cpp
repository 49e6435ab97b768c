/*
 * Runs the remarks prompt from set-up to result. OnInitDialog copies Prompt into its control, so
 * the caller must set it before the run. The typed text comes back through Observation, written
 * whenever the box loses the focus and once more by OnOK.
 */
#include "reports/ict/ObservationDlg.h"

#include "datalogger/DataLoggerTexts.h"
#include "ui/Controls.h"

namespace ax {

using namespace ax::ui;

CObservationDlg::CObservationDlg(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::CloseOnly) {}

bool CObservationDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_DLG_OBSN");
    SubclassDlgItem(kText, m_text);
    SubclassDlgItem(IDCANCEL, m_cancel);
    SubclassDlgItem(IDOK, m_done);
    SetDlgItemText(kPrompt, Prompt);
    m_text.LimitText(kTextLimit);
    m_cancel.SetWindowText(LanguageText(379));
    m_done.SetWindowText(LanguageText(380));
    SetWindowText(LanguageText(301) + L"?");
    // This also fires when the focus moves to the cancel button, so Observation counts only after
    // IDOK.
    HandleCommand(kText, [this] { Observation = m_text.GetWindowText(); }, EN_KILLFOCUS);
    return true;
}

bool CObservationDlg::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true; // Escape does not cancel
    return Dialog::PreTranslateMessage(msg);
}

bool CObservationDlg::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

// Done takes the box's text, as the box losing the focus to the button would.
void CObservationDlg::OnOK() {
    Observation = m_text.GetWindowText();
    Dialog::OnOK();
}

} // namespace ax
