#pragma once
// A page of the tab control whose subsystem is not built yet: a child page that names what will be there.
#include "ui/Dialog.h"

#include <string>

inline constexpr int kPendingTabTemplate = 992;
inline constexpr int kPendingTabText = 993;

class PendingTabPage : public ax::ui::Dialog {
public:
    // `textNumber`: the language text naming the page.
    explicit PendingTabPage(int textNumber) : Dialog(kPendingTabTemplate), m_textNumber(textNumber) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    int m_textNumber;
};
