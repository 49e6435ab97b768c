#pragma once
// The plan attributes dialog (template 383): a plan's name, band and file attribute, for the editor's New Plan
// ("NEW") and Edit Plan ("EDIT") commands. It works on the exchange texts only: indexes 1 to 3 in and out,
// index 0 the mode in and "OK" or "CANCEL" out.
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <functional>
#include <string>

class ChannelPlan_NewPlan : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 383;
    static constexpr int kOk = 1000, kCancel = 1001, kName = 1020, kMessage = 3943, kTitle = 3914;
    static constexpr int kSat = 1193, kTer = 1126, kModifiable = 1192, kProtected = 1125;

    explicit ChannelPlan_NewPlan(ax::ui::Window* parent = nullptr) : Dialog(kTemplate, parent) {}

    // Whether another listed plan has this band and name: OK then refuses with a box and the dialog stays.
    std::function<bool(const std::wstring& band, const std::wstring& name)> NameTaken;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void SetCaptions();
    bool CheckName();
    void OnNameChanged();
    void OnOkButton();
    void OnCancelButton();
    // A click on one radio of a pair sets the other to the opposite state.
    void PairRadios(int clicked, int other);

    ax::ui::CXPButton m_ok, m_cancel;
    ax::ui::COwnerEdit m_name;
};
