#pragma once
// The channel configuration dialog (template 391): a channel's signal type and, as the type and the plan's
// band allow, its analogue system, LNB supply, spectral inversion, code rate, constellation, carriers, guard
// interval, frequency offset, bandwidth, symbol rate, ISI list, PLP lists per profile, layer list, data slice
// PLP lists and satellite band and polarization. Every value has a check box; only ticked values belong to
// the configuration. Add Config ("NEW") and Edit Config ("EDIT") of the editor open it; it works on the
// exchange texts only and hands back "OK" with the configuration or "Cancel".
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace config_ids {
inline constexpr int kTemplate = 391;
inline constexpr int kOk = 3857, kCancel = 3858, kTitle = 3920, kBandLabel = 3918, kBandValue = 3919;
inline constexpr int kTypeBox = 1109, kTypeList = 3893;
inline constexpr int kSystemBox = 1194, kSystemList = 3894;
inline constexpr int kLnbBox = 3936, kLnbList = 3897;
inline constexpr int kSpInvBox = 3938, kSpInvList = 3892;
inline constexpr int kCodeRateBox = 3939, kCodeRateList = 3899;
inline constexpr int kConstellationBox = 3940, kConstellationList = 3900;
inline constexpr int kCarriersBox = 3941, kCarriersList = 3901;
inline constexpr int kGuardBox = 3942, kGuardList = 3902;
inline constexpr int kOffsetBox = 1195, kOffsetEdit = 3895, kOffsetMessage = 3987;
inline constexpr int kBandwidthBox = 1196, kBandwidthEdit = 3896, kBandwidthList = 4039, kBandwidthLabel = 3905,
                     kBandwidthMessage = 3988;
inline constexpr int kSymbolRateBox = 3937, kSymbolRateEdit = 3898, kSymbolRateMessage = 3989;
inline constexpr int kProfileBox = 4000, kProfileList = 4037, kProfilePlpEdit = 3967, kProfilePlpButton = 4013,
                     kAddProfileList = 4038, kProfileMessage = 3990;
inline constexpr int kIsiBox = 4003, kIsiEdit = 3970, kIsiButton = 4014, kIsiMessage = 3992;
inline constexpr int kLayerBox = 4001, kLayerEdit = 4012, kLayerButton = 4015, kLayerMessage = 4020;
inline constexpr int kDsliceBox = 3979, kDsliceList = 3976, kDslicePlpEdit = 3978, kDslicePlpButton = 4004,
                     kAddDsliceList = 4019, kDsliceMessage = 3991;
inline constexpr int kSatBox = 4007, kSatBandList = 4008, kPolarizationList = 4010;
inline constexpr int kDiseqcBox = 4002, kDiseqcEdit = 3973, kDiseqcLabel = 3972, kDiseqcMessage = 3993;
} // namespace config_ids

class ChannelPlan_ChConfiguration : public ax::ui::Dialog {
public:
    explicit ChannelPlan_ChConfiguration(ax::ui::Window* parent = nullptr);
    ~ChannelPlan_ChConfiguration() override;

    // The parameter groups of the signal type rules.
    enum Group { System, Lnb, SpInv, CodeRate, Constellation, Carriers, Guard, Offset, Bandwidth, SymbolRate,
                 Isi, Profile, Layer, Dslice, SatBand, kGroups };
    // The rule of each group for a type: '+' offered, '-' removed, 'h' hidden, ' ' unchanged.
    static std::array<char, kGroups> SignalTypeRules(int code, bool satellite);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    bool OnCommand(int id, int code) override;

private:
    void UpdateColours();
    bool Satellite() const;
    bool Ticked(int box) const;
    bool Enabled(int id) const;
    std::wstring Selected(int list) const;
    void Enable(std::initializer_list<int> ids, bool enable);
    void SetListEdit(int id, const std::wstring& text);

    void FillLists();
    void LoadFromExchange();
    void LoadDsliceLists(const std::wstring& value);
    std::wstring InitialOffset() const;
    std::wstring InitialBandwidth() const;
    std::wstring InitialSymbolRate() const;
    void ApplySignalTypeRules(int code);
    void ApplyBoxRule(int box, bool atStart = false);
    void OnTypeChanged();
    void UpdateBandwidthInput();
    void UpdateBandwidthLabel();
    void SetCaptions();
    void CreateToolTips();

    std::wstring EditValueList(const wchar_t* kind, const std::wstring& list);
    std::wstring StoredProfileList(const std::wstring& profile) const;
    void OnEditPlpList(bool dslice);
    void OnProfileChanged();
    void OnAddProfileList();
    void OnDsliceChanged();
    void OnAddDsliceList();
    int SelectedSlice() const;

    bool CheckFrequencyOffset();
    bool CheckBandwidth();
    bool CheckSymbolRate();
    bool CheckProfileList();
    bool ValidateInputs();
    void OnBandwidthChanged();
    void OnOkButton();
    void OnCancelButton();

    bool m_edit = false;
    std::array<std::wstring, 255> m_dsliceLists;
    // Data slice entries whose number is no slice (1 to 255): kept as they came and handed back unchanged.
    std::vector<std::wstring> m_otherDslices;
    std::wstring m_profileList;
    std::unique_ptr<ax::ui::ToolTipCtrl> m_toolTips;
    ax::ui::CXPButton m_buttons[7];
    ax::ui::COwnerEdit m_edits[8];
};
