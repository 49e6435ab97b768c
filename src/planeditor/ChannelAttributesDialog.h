#pragma once
// The channel attributes dialog (template 384): a channel's name and frequency and, in a terrestrial plan,
// whether the frequency is the video carrier or the centre, and the channel spacing. New channel
// ("NEWCHANNEL") and Edit Channel ("EDIT") of the editor open it; it works on the exchange texts only.
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <string>

class ChannelPLan_NewChannel : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 384;
    static constexpr int kOk = 1000, kCancel = 1001, kNameEdit = 1084, kFrequencyEdit = 1085, kSpacingEdit = 3917;
    static constexpr int kVideo = 3886, kCenter = 3887, kTitle = 3883, kBandValue = 3916;
    static constexpr int kNameMessage = 3934, kFrequencyMessage = 3935, kSpacingMessage = 3944;

    explicit ChannelPLan_NewChannel(ax::ui::Window* parent = nullptr) : Dialog(kTemplate, parent) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    bool Satellite() const;
    float Offset() const;
    void LoadFromExchange();
    void SetCaptions();
    bool CheckName();
    bool CheckFrequency();
    bool CheckSpacing();
    void OnFrequencyLeft();
    void OnSpacingLeft();
    void ShowFrequency();
    void FilterNumber(int edit, int message);
    void OnOkButton();
    void OnCancelButton();

    ax::ui::CXPButton m_ok, m_cancel;
    ax::ui::COwnerEdit m_name, m_frequency, m_spacing;
    std::wstring m_video, m_centre;
};
