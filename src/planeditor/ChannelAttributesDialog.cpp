/*
 * Lets the user enter or change one channel's name, frequency and spacing, reading and writing the
 * shared exchange texts. The first values are fixed defaults for a new channel and come from the
 * exchange for an existing one. For a terrestrial channel m_video and m_centre hold the two
 * frequencies, and the edit shows the one the radio buttons choose; leaving an edit works out the
 * other frequency from the spacing. OK checks the fields, writes the texts and sets the mode text,
 * which carries the outcome.
 */
#include "planeditor/ChannelAttributesDialog.h"

#include "planeditor/DialogLook.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanText.h"
#include "platform/Text.h"

using namespace ax::ui;
using namespace dialog_look;

namespace {

std::wstring Fixed2(float value) {
    return plans::Format(L"%.2f", double(value));
}

// Six decimals keep a worked-out frequency finer than the two decimals that Fixed2 gives the
// edits.
std::wstring Fixed6(float value) {
    return plans::Format(L"%f", double(value));
}

} // namespace

bool ChannelPLan_NewChannel::Satellite() const {
    return PlanExchange(plan_exchange::kBand) == L"SAT";
}

// The distance from the video carrier to the centre for the spacing in the spacing edit.
float ChannelPLan_NewChannel::Offset() const {
    // A spacing of 8.00 gives 8 / 2 - 1.25 = 2.75, so a centre of 500.00 has its video carrier at
    // 497.25. The spacing edit must already hold its text when this is called.
    return plans::LeadingFloat(m_spacing.GetWindowText()) / 2.0f - 1.25f;
}

bool ChannelPLan_NewChannel::OnInitDialog() {
    Dialog::OnInitDialog();
    SetIconAndBackground(*this);
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    SubclassDlgItem(kNameEdit, m_name);
    SubclassDlgItem(kFrequencyEdit, m_frequency);
    SubclassDlgItem(kSpacingEdit, m_spacing);
    HandleCommand(kOk, [this] { OnOkButton(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    HandleCommand(kVideo, [this] { ShowFrequency(); });
    HandleCommand(kCenter, [this] { ShowFrequency(); });
    HandleCommand(kNameEdit, [this] { CheckName(); }, EN_KILLFOCUS);
    HandleCommand(kFrequencyEdit, [this] { OnFrequencyLeft(); }, EN_KILLFOCUS);
    HandleCommand(kSpacingEdit, [this] { OnSpacingLeft(); }, EN_KILLFOCUS);
    HandleCommand(kFrequencyEdit, [this] { FilterNumber(kFrequencyEdit, kFrequencyMessage); }, EN_CHANGE);
    HandleCommand(kSpacingEdit, [this] { FilterNumber(kSpacingEdit, kSpacingMessage); }, EN_CHANGE);

    StyleLabels(*this, {kTitle}, kTitleBlue, 16);
    StyleLabels(*this, {1184, 1185, 3885, 1271, 1181}, kBlack, 14);
    StyleLabels(*this, {3448, 3447}, kBlack, 14, 200);
    StyleLabels(*this, {kBandValue}, RGB(0, 0, 255), 14);
    ShadeRadios(*this, {kVideo, kCenter});
    StyleMessages(*this, {kNameMessage, kFrequencyMessage, kSpacingMessage});
    // The mode has to be read while the dialog opens, because OnOkButton and OnCancelButton
    // overwrite it with the outcome.
    if (PlanExchange(plan_exchange::kMode) == L"NEWCHANNEL") {
        m_name.SetWindowText(L"");
        if (Satellite()) {
            // A satellite channel has one frequency only, so the spacing and the radio buttons are
            // switched off and OnOkButton takes the frequency straight from the edit.
            m_frequency.SetWindowText(L"11250.25");
            m_spacing.EnableWindow(false);
            GetDlgItem(kVideo).EnableWindow(false);
            GetDlgItem(kCenter).EnableWindow(false);
        } else {
            m_frequency.SetWindowText(L"500.00");
            m_spacing.SetWindowText(L"8.00");
            Item<Button>(kCenter).SetCheck(1);
            Item<Button>(kVideo).SetCheck(0);
            // These must agree with the spacing of 8.00 set above (500.00 - 2.75 = 497.25), since
            // the recalculation runs only when an edit is left.
            m_video = L"497.25";
            m_centre = L"500.00";
        }
    } else {
        LoadFromExchange();
    }
    // The limits hold for typing, not for texts set by the program. Eight characters are enough
    // for 27150.00, four for 8.00.
    m_frequency.LimitText(8);
    m_spacing.LimitText(4);
    SetCaptions();
    return true;
}

bool ChannelPLan_NewChannel::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(370, 0, 0);
    // Returning true tells Windows that the background is done; the default erasing would paint
    // over the bitmap.
    return true;
}

void ChannelPLan_NewChannel::LoadFromExchange() {
    using namespace plan_exchange;
    m_name.SetWindowText(PlanExchange(kChannelName));
    if (Satellite()) {
        m_spacing.EnableWindow(false);
        GetDlgItem(kVideo).EnableWindow(false);
        GetDlgItem(kCenter).EnableWindow(false);
        m_video = Fixed2(plans::LeadingFloat(PlanExchange(kFrequency)));
        m_frequency.SetWindowText(m_video);
        return;
    }
    const float centre = plans::LeadingFloat(PlanExchange(kCentre));
    const float video = plans::LeadingFloat(PlanExchange(kFrequency));
    // The inverse of Offset: 500.00 - 497.25 + 1.25 = 4, and twice that is 8.00. It must be in the
    // edit before the Offset calls below, which read it from there.
    m_spacing.SetWindowText(Fixed2((centre - video + 1.25f) * 2.0f));
    const bool videoChosen = PlanExchange(kCarrierChoice) == L"VIDEO";
    Item<Button>(kVideo).SetCheck(videoChosen);
    Item<Button>(kCenter).SetCheck(!videoChosen);
    if (videoChosen) {
        // With the video carrier chosen, the centre is worked out again from the spacing as
        // rounded in the edit, and goes into the exchange at once, without waiting for OK.
        m_video = Fixed2(video);
        m_centre = Fixed6(video + Offset());
        PlanExchange(kCentre) = m_centre;
        m_frequency.SetWindowText(m_video);
    } else {
        m_video = Fixed2(centre - Offset());
        m_centre = PlanExchange(kCentre);
        m_frequency.SetWindowText(Fixed2(centre));
    }
}

void ChannelPLan_NewChannel::SetCaptions() {
    using namespace plan_exchange;
    SetDlgItemText(kOk, Text(48));
    SetDlgItemText(kCancel, Text(40));
    SetDlgItemText(1184, Text(219));
    SetDlgItemText(1185, Text(220));
    SetDlgItemText(3885, Text(223));
    SetDlgItemText(1271, Text(390) + L":");
    SetDlgItemText(3448, Text(224));
    SetDlgItemText(3447, Text(225));
    SetDlgItemText(1181, Text(195) + L":");
    SetDlgItemText(kTitle, PlanExchange(kMode) == L"NEWCHANNEL" ? Text(211) : Text(549) + L" " + Text(205));
    SetDlgItemText(kBandValue, Text(ax::EqualsNoCase(PlanExchange(kBand), L"SAT") ? 53 : 52));
}

bool ChannelPLan_NewChannel::CheckName() {
    const bool ok = !m_name.GetWindowText().empty();
    SetDlgItemText(kNameMessage, ok ? L"" : Text(370));
    return ok;
}

bool ChannelPLan_NewChannel::CheckFrequency() {
    const std::wstring text = m_frequency.GetWindowText();
    if (text.empty()) {
        SetDlgItemText(kFrequencyMessage, Text(370));
        return false;
    }
    const double value = plans::LeadingNumber(text);
    const bool sat = Satellite();
    // Both limits are allowed values. The message spells them out as text, so numbers and text
    // have to be changed together.
    const double low = sat ? 950 : 5, high = sat ? 27150 : 1000;
    if (value < low || value > high) {
        SetDlgItemText(kFrequencyMessage, Text(420) + (sat ? L" 950 - 27150" : L" 5 - 1000"));
        return false;
    }
    SetDlgItemText(kFrequencyMessage, L"");
    return true;
}

bool ChannelPLan_NewChannel::CheckSpacing() {
    using namespace plan_exchange;
    const std::wstring text = m_spacing.GetWindowText();
    if (text.empty()) {
        SetDlgItemText(kSpacingMessage, Text(370));
        return false;
    }
    const double value = plans::LeadingNumber(text);
    const std::wstring type = PlanExchange(kSignalType);
    double low = 0.05, high = 8;
    const wchar_t* range = L" 0.05 - 8";
    if (type == L"OTHER") {
        low = 0.01, high = 100, range = L" 0.01 - 100";
    } else if (type == L"DVB-C") {
        // Without a signal type but with a bandwidth other than zero in the exchange, a spacing of
        // any size passes as long as the edit is not empty.
        low = 1.15, high = 8.28, range = L" 1.15 - 8.28";
    } else if (type.empty() && plans::LeadingNumber(PlanExchange(kBandwidth)) != 0) {
        SetDlgItemText(kSpacingMessage, L"");
        return true;
    }
    if (value < low || value > high) {
        SetDlgItemText(kSpacingMessage, Text(420) + range);
        return false;
    }
    SetDlgItemText(kSpacingMessage, L"");
    return true;
}

// Takes the typed frequency as video carrier or centre, whichever radio button is set, and moves
// the other one by Offset: at a spacing of 8.00 a video carrier of 471.25 gives a centre of
// 474.00. Only the frequency worked out goes into the exchange here. A refused entry changes
// neither.
void ChannelPLan_NewChannel::OnFrequencyLeft() {
    using namespace plan_exchange;
    if (!CheckFrequency() || Satellite()) return;
    const float f = plans::LeadingFloat(m_frequency.GetWindowText());
    if (Item<Button>(kVideo).GetCheck()) {
        m_video = Fixed6(f);
        m_centre = Fixed6(f + Offset());
        PlanExchange(kCentre) = m_centre;
    } else if (Item<Button>(kCenter).GetCheck()) {
        m_centre = Fixed6(f);
        m_video = Fixed6(f - Offset());
        PlanExchange(kFrequency) = m_video;
    }
}

// A new spacing keeps the centre and moves the video carrier: a centre of 500.00 with 7.00 gives
// an offset of 2.25 and a carrier of 497.75. The frequency edit changes only while it shows the
// video carrier.
void ChannelPLan_NewChannel::OnSpacingLeft() {
    using namespace plan_exchange;
    if (!CheckSpacing()) return;
    const float video = plans::LeadingFloat(m_centre) - Offset();
    PlanExchange(kFrequency) = Fixed6(video);
    m_video = Fixed2(video);
    if (Item<Button>(kVideo).GetCheck()) m_frequency.SetWindowText(Fixed2(plans::LeadingFloat(PlanExchange(kFrequency))));
}

// Nothing is converted here; it relies on OnFrequencyLeft and OnSpacingLeft having kept both texts
// in step.
void ChannelPLan_NewChannel::ShowFrequency() {
    const std::wstring& shown = Item<Button>(kVideo).GetCheck() ? m_video : m_centre;
    m_frequency.SetWindowText(Fixed2(plans::LeadingFloat(shown)));
}

void ChannelPLan_NewChannel::FilterNumber(int edit, int message) {
    const std::wstring text = GetDlgItemText(edit);
    // Clearing the edit below raises EN_CHANGE again. Without this return the second call would
    // find no wrong character in the empty text and wipe the message just set.
    if (text.empty()) return;
    const bool valid = text.find_first_not_of(L"0123456789.") == std::wstring::npos;
    SetDlgItemText(message, valid ? L"" : Text(310));
    if (!valid) SetDlgItemText(edit, L"");
}

bool ChannelPLan_NewChannel::PreTranslateMessage(Message& msg) {
    // The space key is swallowed in the name edit, so a typed name gets no spaces; the text
    // already there is trimmed instead.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE && m_name.HasFocus()) {
        m_name.SetWindowText(plans::Trim(m_name.GetWindowText()));
        return true;
    }
    // Enter leaves the focus where it is, so the work of leaving an edit is done here. Otherwise
    // OnOkButton would write m_video and m_centre from before the last entry.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        if (m_frequency.HasFocus()) OnFrequencyLeft();
        if (m_spacing.HasFocus()) OnSpacingLeft();
        if (m_name.HasFocus()) CheckName();
        OnOkButton();
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void ChannelPLan_NewChannel::OnOkButton() {
    using namespace plan_exchange;
    // Name and frequency are both checked before the first return, so that each shows its own
    // message.
    const bool name = CheckName();
    const bool frequency = CheckFrequency();
    if (!Satellite() && !CheckSpacing()) return;
    if (!name || !frequency) return;
    PlanExchange(kMode) = L"OK";
    PlanExchange(kChannelName) = m_name.GetWindowText();
    if (Satellite()) {
        PlanExchange(kSpacing).clear();
        PlanExchange(kCarrierChoice).clear();
        PlanExchange(kFrequency) = m_frequency.GetWindowText();
    } else {
        // Both frequencies come from the members, because the edit shows just one of them, and
        // rounded. The frequency text is the video carrier whichever radio button is set.
        PlanExchange(kFrequency) = m_video;
        PlanExchange(kCentre) = m_centre;
        PlanExchange(kSpacing) = m_spacing.GetWindowText();
        PlanExchange(kCarrierChoice) = Item<Button>(kCenter).GetCheck() ? L"CENTER" : L"VIDEO";
    }
    // OK and Cancel both end with IDCANCEL; the outcome can be told only from the mode text.
    EndDialog(IDCANCEL);
}

void ChannelPLan_NewChannel::OnCancelButton() {
    PlanExchange(plan_exchange::kMode) = L"CANCEL";
    EndDialog(IDCANCEL);
}
