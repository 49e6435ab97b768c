/*
 * Shows a placeholder page: a background bitmap and one text, looked up by its number.
 */
#include "tools/PendingTabPage.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

using namespace ax::ui;

bool PendingTabPage::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_TAB_PENDING"), *this, kPendingTabTemplate, 96.0);
    Item<Label>(kPendingTabText).SetTransparent();
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        // Looked up at each showing rather than once at creation, so the page shows the text
        // GetLanguageText gives then.
        if (shown) SetDlgItemText(kPendingTabText, g_pXmlGlobalObj->GetLanguageText(m_textNumber));
        return LRESULT(0);
    });
    return true;
}

bool PendingTabPage::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(354, 0, 0);
    return true;
}
