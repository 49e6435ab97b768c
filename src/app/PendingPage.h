#pragma once
// A page of a later subsystem that is not built yet: its frame, with its title, and a Back button that hands
// the screen back to the main window. It follows the page contract (opens where the main window was).
#include "ui/Dialog.h"

#include <string>

inline constexpr int kPendingPageTemplate = 990;
inline constexpr int kPendingPageBack = 991;

class PendingPage : public ax::ui::Dialog {
public:
    PendingPage() : Dialog(kPendingPageTemplate) {}
    // Creates the page's window hidden, owned by `parent`, with its title.
    bool CreatePage(ax::ui::Window* parent, const std::wstring& title);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
};
