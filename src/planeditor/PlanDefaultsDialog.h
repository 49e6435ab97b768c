#pragma once
// The plan default values dialog (template 392): signal type, analogue system, bandwidth and LNB supply that
// a plan states once for all its channels, and for satellite plans the LNB local oscillator. Add Values
// ("NEW") and Edit Values ("EDIT") of the editor open it; only ticked values are handed back, through the
// exchange texts.
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

class ChannelPlan_ChConfigurationDef : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 392;
    static constexpr int kOk = 3921, kCancel = 1001, kTitle = 3922, kBandValue = 3924;
    static constexpr int kTypeList = 1014, kSystemList = 1015, kLnbList = 1086, kLoKindList = 4005;
    static constexpr int kTypeBox = 1109, kSystemBox = 1194, kBandwidthBox = 1195, kLnbBox = 1196, kLoBox = 3981,
                         kDiseqcBox = 4002;
    static constexpr int kBandwidth = 1140, kBandC = 3961, kLoLow = 3962, kLoHigh = 3963, kDiseqc = 3973;
    static constexpr int kLowLabel = 3964, kHighLabel = 3965;
    static constexpr int kError1 = 3983, kError2 = 3985, kError4 = 1268, kDiseqcError = 3993;

    explicit ChannelPlan_ChConfigurationDef(ax::ui::Window* parent = nullptr) : Dialog(kTemplate, parent) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    bool Satellite() const;
    bool Ticked(int box) const;
    void FillLists();
    void LoadFromExchange();
    void ApplyEnableRules();
    void SelectType(const std::wstring& type);
    void OnTypeChanged();
    void OnLoKindChanged();
    void OnLoBoxClicked();
    void ApplyBand();
    void SetCaptions();
    void ShowBandwidth(bool shown);
    bool CheckBandwidth();
    bool CheckLoLow();
    bool CheckLoHigh();
    bool CheckBandC();
    void OnBandwidthChanged();
    bool ValidateInputs();
    void StoreToExchange();
    void OnOkButton();
    void OnCancelButton();

    ax::ui::CXPButton m_ok, m_cancel;
    ax::ui::COwnerEdit m_bandwidth, m_bandC, m_low, m_high, m_diseqc;
};
