/*
 * Gives the two panels beside the certificate grids their shared set-up, painting and tooltip
 * relay, while each panel supplies its own label texts. The base class runs SetTexts() during
 * initialisation, after the font scaler is attached.
 */
#include "reports/certificate/AX4FlatType.h"

#include "datalogger/DataLoggerTexts.h"
#include "reports/generic/ReportGrid.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"
#include "ui/Resources.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr int kBackground = 354;
constexpr Colour kGrey204 = RGB(204, 204, 204);

void TransparentLabel(const Dialog& panel, int id, const std::wstring& text) {
    Label label = panel.Item<Label>(id);
    label.SetBkColor(kGrey204);
    label.SetTransparent(true);
    label.SetWindowText(text);
}

} // namespace

CertificatePanel::CertificatePanel(int templateId, Window* parent, int blockCheck)
    : Dialog(templateId, parent), m_blockCheck(blockCheck) {}

bool CertificatePanel::BlockChecked() const {
    return BlockCheck().GetCheck() == 1;
}

bool CertificatePanel::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(GetTemplateName()), *this, GetTemplateId(), 96.0);
    SetTexts();
    // The box starts checked, so BlockChecked() is true until the user clears it.
    BlockCheck().SetCheck(1);
    Invalidate();
    UpdateWindow();
    return true;
}

bool CertificatePanel::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackground, 0, 0);
    // The bitmap is the whole background, so the base class is not asked to erase.
    return true;
}

bool CertificatePanel::PreTranslateMessage(Message& msg) {
    // ToolTip may still be null when mouse moves arrive, hence the test.
    if (msg.message == WM_MOUSEMOVE && ToolTip) ToolTip->RelayEvent(msg);
    return Dialog::PreTranslateMessage(msg);
}

void CAX4FlatType::SetTexts() {
    TransparentLabel(*this, kBlockLabel, LanguageText(249));
    TransparentLabel(*this, kTypeLabel, LanguageText(490));
    TransparentLabel(*this, kServiceLabel, LanguageText(262));
}

void SatTypeNames::SetTexts() {
    TransparentLabel(*this, kBlockLabel, LanguageText(249));
}

} // namespace ax
