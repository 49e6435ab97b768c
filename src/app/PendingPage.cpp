/*
 * Creates the placeholder page hidden and wires its handlers when the dialog initialises.
 */
#include "app/PendingPage.h"

#include "app/WindowPosition.h"

using namespace ax::ui;

bool PendingPage::CreatePage(Window* parent, const std::wstring& title) {
    if (!Create(kPendingPageTemplate, parent)) return false;
    SetWindowText(title);
    ShowWindow(SW_HIDE);
    return true;
}

bool PendingPage::OnInitDialog() {
    Dialog::OnInitDialog();
    HandleCommand(kPendingPageBack, [this] { ReturnToMainWindow(*this); });
    // Runs on hiding too, hence the test: the saved position is applied only when the page is
    // being shown.
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        if (shown) MoveToSavedPosition(*this);
        return LRESULT(0);
    });
    return true;
}
