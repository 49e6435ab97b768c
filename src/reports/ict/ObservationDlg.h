#pragma once
// The observations dialog (template 299): asks, while an installation report is written, for remarks to print
// under a table. Done ends with IDOK and the text typed; "no observations" or the caption's close with
// IDCANCEL.
#include <string>

#include "app/CaptionSkin.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

namespace ax {

class CObservationDlg : public ui::Dialog {
public:
    static constexpr int kTemplate = 299, kPrompt = 3465, kText = 3466, kTextLimit = 512;

    explicit CObservationDlg(ui::Window* parent = nullptr);

    std::wstring Prompt;      // set by the caller before the run
    std::wstring Observation; // the text typed, after a run that ended with IDOK

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::Message& msg) override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnOK() override;

private:
    app::CaptionSkin m_skin;
    ui::COwnerEdit m_text;
    ui::CXPButton m_cancel, m_done;
};

} // namespace ax
