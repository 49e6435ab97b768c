/*
 * Lets the user tick and fill in the values a plan states for its channels, and hands them over as
 * texts. On opening it reads band and mode from the exchange, fills the lists to suit the band
 * and, for "EDIT", ticks the boxes whose texts are not empty. Clicks and selections then run
 * through the enable rules, while the edits are checked as they lose the focus and again on OK.
 * The outcome travels in the exchange's mode text, since both buttons end the dialog with the same
 * return code.
 */
#include "planeditor/PlanDefaultsDialog.h"

#include "planeditor/ChoiceLists.h"
#include "planeditor/DialogLook.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanText.h"
#include "platform/Text.h"
#include "ui/DialogFontScaler.h"

#include <functional>

using namespace ax::ui;
using namespace dialog_look;
using namespace plan_exchange;
using CD = ChannelPlan_ChConfigurationDef;

namespace {

// The text of the second oscillator entry. The handlers and ValidateInputs recognise this kind by
// list position 1, while loading and storing compare the text, so position and text must change
// together.
constexpr wchar_t kBandCKind[] = L"BAND_C";

} // namespace

bool CD::Satellite() const {
    return PlanExchange(kBand) == L"SAT";
}

bool CD::Ticked(int box) const {
    return Item<Button>(box).GetCheck() != 0;
}

bool CD::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_CHANNEL_CHCONFIGURATION_DEFAULT"), *this, kTemplate, 96.0);
    SetIconAndBackground(*this);
    SubclassDlgItem(kOk, m_ok);
    SubclassDlgItem(kCancel, m_cancel);
    SubclassDlgItem(CD::kBandwidth, m_bandwidth);
    SubclassDlgItem(CD::kBandC, m_bandC);
    SubclassDlgItem(kLoLow, m_low);
    SubclassDlgItem(kLoHigh, m_high);
    SubclassDlgItem(kDiseqc, m_diseqc);
    MoveOnto(*this, CD::kBandC, kLoLow);
    HandleCommand(kOk, [this] { OnOkButton(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    for (int box : {kTypeBox, kSystemBox, kBandwidthBox, kLnbBox, kLoBox})
        HandleCommand(box, [this] { ApplyEnableRules(); });
    HandleCommand(kTypeList, [this] { OnTypeChanged(); }, CBN_SELCHANGE);
    HandleCommand(kLoKindList, [this] { OnLoKindChanged(); }, CBN_SELCHANGE);
    HandleCommand(CD::kBandwidth, [this] { CheckBandwidth(); }, EN_KILLFOCUS);
    HandleCommand(CD::kBandC, [this] { CheckBandC(); }, EN_KILLFOCUS);
    HandleCommand(kLoLow, [this] { CheckLoLow(); }, EN_KILLFOCUS);
    HandleCommand(kLoHigh, [this] { CheckLoHigh(); }, EN_KILLFOCUS);
    // SetWindowText on an edit raises EN_CHANGE too, so the texts this class writes into the
    // bandwidth edit, from FillLists onward, pass through OnBandwidthChanged just as typed ones
    // do.
    HandleCommand(CD::kBandwidth, [this] { OnBandwidthChanged(); }, EN_CHANGE);

    m_bandC.LimitText(4);
    m_low.LimitText(5);
    m_high.LimitText(5);
    m_bandwidth.LimitText(5);
    for (int id : {kDiseqcBox, kDiseqc, 3972, kDiseqcError})
        GetDlgItem(id).ShowWindow(SW_HIDE);
    StyleLabels(*this, {kTitle}, kTitleBlue, 16);
    StyleLabels(*this, {kBandValue}, kTitleBlue, 14);
    SetDlgItemText(kBandValue, PlanExchange(kBand));
    StyleLabels(*this, {3923, 3925, 3926, 3927, 3928, kLowLabel, kHighLabel, 3972, 3982}, kBlack, 14);
    StyleMessages(*this, {kError1, kError2, kError4, kDiseqcError});
    // The order matters: a selection needs filled lists, and the enable rules need the ticks that
    // loading sets. ApplyBand follows them because, for a terrestrial plan, it takes back an
    // oscillator tick that loading may have set and disables the controls that go with it.
    FillLists();
    if (PlanExchange(kMode) == L"EDIT") LoadFromExchange();
    ApplyEnableRules();
    OnLoKindChanged();
    OnTypeChanged();
    ApplyBand();
    SetCaptions();
    return true;
}

bool CD::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(393, 0, 0);
    return true;
}

void CD::FillLists() {
    using namespace choice_lists;
    FillList(*this, kTypeList, SignalTypes(Satellite()), 0);
    FillList(*this, kSystemList, Systems(), Position(Systems(), Satellite() ? L"SAT.ANALOG" : L"NTSC M"));
    FillList(*this, kLnbList, LnbSupplies(), Position(LnbSupplies(), L"13V LNB"));
    FillList(*this, kLoKindList, {L"BAND_KUKA", kBandCKind}, 0);
    m_bandwidth.SetWindowText(L"8.00");
}

// A type missing from the band's list selects the first entry, so the list is not left without a
// selection.
void CD::SelectType(const std::wstring& type) {
    const int position = choice_lists::Position(choice_lists::SignalTypes(Satellite()), type);
    Item<ComboBox>(kTypeList).SetCurSel(position < 0 ? 0 : position);
}

void CD::LoadFromExchange() {
    using namespace choice_lists;
    // A text that is not empty means the plan states this value: the box is ticked to match, and
    // the result tells the caller whether there is a value to load.
    auto tick = [this](int box, int index) {
        Item<Button>(box).SetCheck(PlanExchange(index).empty() ? 0 : 1);
        return !PlanExchange(index).empty();
    };
    if (tick(kTypeBox, kDefaultType)) SelectType(PlanExchange(kDefaultType));
    if (tick(kSystemBox, kDefaultAnalogStd)) {
        const int position = Position(Systems(), PlanExchange(kDefaultAnalogStd));
        // A system missing from the list is left to OnTypeChanged, which picks one by signal type
        // for a satellite plan and otherwise keeps the selection made by FillLists.
        if (position < 0)
            OnTypeChanged();
        else
            Item<ComboBox>(kSystemList).SetCurSel(position);
    }
    // The exchange text carries its unit, as StoreToExchange writes it, so only the leading number
    // goes into the edit: "8.00 MHz BW" is shown as "8.00".
    if (tick(kBandwidthBox, kDefaultBandwidth))
        m_bandwidth.SetWindowText(plans::Format(L"%.2f", double(plans::LeadingFloat(PlanExchange(kDefaultBandwidth)))));
    if (tick(kLnbBox, kDefaultLnb)) {
        const int position = Position(LnbSupplies(), PlanExchange(kDefaultLnb));
        Item<ComboBox>(kLnbList).SetCurSel(position < 0 ? Position(LnbSupplies(), L"13V LNB") : position);
    }
    if (tick(kLoBox, kLocOscBand)) {
        // The kind decides which texts are loaded: one frequency for the C band, a low and high
        // pair otherwise. The edits of the other kind keep what they had.
        const bool bandC = PlanExchange(kLocOscBand) == kBandCKind;
        Item<ComboBox>(kLoKindList).SetCurSel(bandC ? 1 : 0);
        if (bandC) {
            m_bandC.SetWindowText(PlanExchange(kLocOscC));
        } else {
            m_low.SetWindowText(PlanExchange(kLocOscLow));
            m_high.SetWindowText(PlanExchange(kLocOscHigh));
        }
    }
}

void CD::ApplyEnableRules() {
    GetDlgItem(kTypeList).EnableWindow(Ticked(kTypeBox));
    GetDlgItem(kSystemList).EnableWindow(Ticked(kSystemBox));
    GetDlgItem(kLnbList).EnableWindow(Ticked(kLnbBox));
    m_bandwidth.EnableWindow(Ticked(kBandwidthBox));
    // An unticked bandwidth is not checked on OK, so an error left from an earlier check must not
    // stay on show.
    if (!Ticked(kBandwidthBox)) SetDlgItemText(kError1, L"");
    OnLoBoxClicked();
}

void CD::ShowBandwidth(bool shown) {
    Button box = Item<Button>(kBandwidthBox);
    // Hiding the box also unticks it and disables the edit, so a value the user can no longer see
    // is neither checked nor stored. Showing it again does not bring the tick back.
    if (!shown) {
        box.SetCheck(0);
        m_bandwidth.EnableWindow(false);
    }
    box.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// Adapts the dialog to the selected type. For satellite the type also dictates the system,
// SAT.ANALOG for "ANALOG" and NTSC M for the rest, and only "OTHER" loses its bandwidth; for other
// bands the system stays and a longer list of types goes without bandwidth.
void CD::OnTypeChanged() {
    const int selected = Item<ComboBox>(kTypeList).GetCurSel();
    const std::wstring type = selected < 0 ? L"" : Item<ComboBox>(kTypeList).GetLBText(selected);
    if (Satellite()) {
        const int system = choice_lists::Position(choice_lists::Systems(), type == L"ANALOG" ? L"SAT.ANALOG" : L"NTSC M");
        Item<ComboBox>(kSystemList).SetCurSel(system);
        ShowBandwidth(type != L"OTHER");
        OnLoBoxClicked();
        return;
    }
    const bool noBandwidth = choice_lists::Position({L"ANALOG", L"DVB-C2", L"DTMB", L"FM", L"OTHER", L"DAB"}, type) >= 0;
    ShowBandwidth(!noBandwidth);
}

// A terrestrial plan has no LNB oscillator here: unticking the hidden box makes ValidateInputs
// skip the oscillator edits and StoreToExchange hand back empty oscillator texts.
void CD::ApplyBand() {
    if (PlanExchange(kBand) == L"TER") {
        Item<Button>(kLoBox).SetCheck(0);
        GetDlgItem(kLoBox).ShowWindow(SW_HIDE);
        for (int id : {kLoKindList, CD::kBandC, kLoLow, kLoHigh})
            GetDlgItem(id).EnableWindow(false);
        return;
    }
    const int selected = Item<ComboBox>(kTypeList).GetCurSel();
    ShowBandwidth(selected < 0 || Item<ComboBox>(kTypeList).GetLBText(selected) != L"OTHER");
}

// Enables the edits of the selected kind while the box is ticked. Unticking also clears both
// oscillator messages, because the values they speak of no longer count.
void CD::OnLoBoxClicked() {
    const bool ticked = Ticked(kLoBox);
    const bool bandC = Item<ComboBox>(kLoKindList).GetCurSel() == 1;
    GetDlgItem(kLoKindList).EnableWindow(ticked);
    m_bandC.EnableWindow(ticked && bandC);
    m_low.EnableWindow(ticked && !bandC);
    m_high.EnableWindow(ticked && !bandC);
    if (!ticked) {
        SetDlgItemText(kError2, L"");
        SetDlgItemText(kError4, L"");
    }
}

void CD::OnLoKindChanged() {
    const bool bandC = Item<ComboBox>(kLoKindList).GetCurSel() == 1;
    SetDlgItemText(kLowLabel, Text(bandC ? 83 : 77));
    // The C-band edit lies on the low-band edit: only the kind's edits are shown, also while the box is
    // unticked.
    for (int id : {kLoLow, kLoHigh, kHighLabel})
        GetDlgItem(id).ShowWindow(bandC ? SW_HIDE : SW_SHOW);
    m_bandC.ShowWindow(bandC ? SW_SHOW : SW_HIDE);
    // While the box is unticked the edits stay disabled; OnLoBoxClicked enables those of the
    // current kind once it is ticked.
    if (Ticked(kLoBox)) {
        m_bandC.EnableWindow(bandC);
        m_low.EnableWindow(!bandC);
        m_high.EnableWindow(!bandC);
        SetDlgItemText(kError2, L"");
        SetDlgItemText(kError4, L"");
    }
}

void CD::SetCaptions() {
    SetDlgItemText(kOk, Text(48));
    SetDlgItemText(kCancel, Text(40));
    const std::pair<int, int> labels[] = {{3925, 214}, {3926, 215}, {3927, 216}, {3928, 217}};
    for (auto [id, text] : labels)
        SetDlgItemText(id, Text(text) + L":");
    SetDlgItemText(kHighLabel, Text(78));
    SetDlgItemText(3982, Text(84));
    SetDlgItemText(3923, Text(195) + L":");
    SetDlgItemText(kTitle, Text(PlanExchange(kMode) == L"EDIT" ? 549 : 218) + L" " + Text(213));
    SetDlgItemText(kBandValue, Text(ax::EqualsNoCase(PlanExchange(kBand), L"SAT") ? 53 : 52));
}

// Runs when the edit loses the focus and again from ValidateInputs. An accepted value is rewritten
// with two decimals, so "7" becomes "7.00"; a refused one stays in the edit beside its message.
bool CD::CheckBandwidth() {
    const std::wstring text = plans::Trim(m_bandwidth.GetWindowText());
    if (text.empty()) {
        SetDlgItemText(kError1, Text(370));
        return false;
    }
    // A plain "0" asks for the default and turns into 8.00 for either band. Other spellings of
    // zero, such as "0.0", reach the range test below and are refused.
    if (text == L"0") {
        m_bandwidth.SetWindowText(L"8.00");
        SetDlgItemText(kError1, L"");
        return true;
    }
    const double value = plans::LeadingNumber(text);
    const double high = Satellite() ? 80 : 8;
    if (value <= 0 || value > high) {
        SetDlgItemText(kError1, Text(420) + (Satellite() ? L" 1 - 80" : L" 1 - 8"));
        return false;
    }
    m_bandwidth.SetWindowText(plans::Format(L"%.2f", value));
    SetDlgItemText(kError1, L"");
    return true;
}

namespace {

// An oscillator edit's check: empty, out of range (the edit is emptied and takes the focus), or refused by
// the comparison with the other edit.
bool CheckOscillator(Dialog& dialog, Edit edit, int line, int low, int high, const wchar_t* range,
                     const std::function<int(int)>& compare) {
    const std::wstring text = edit.GetWindowText();
    if (text.empty()) {
        dialog.SetDlgItemText(line, Text(370));
        return false;
    }
    const int value = plans::LeadingInt(text);
    if (value < low || value > high) {
        dialog.SetDlgItemText(line, Text(420) + range);
        edit.SetWindowText(L"");
        edit.SetFocus();
        return false;
    }
    // The comparison returns the number of the text that refuses the value, or 0 to accept it.
    // Unlike a value out of range, one refused here stays in its edit and the focus is not moved.
    if (const int refusal = compare(value)) {
        dialog.SetDlgItemText(line, Text(refusal));
        return false;
    }
    dialog.SetDlgItemText(line, L"");
    return true;
}

} // namespace

// The low value must be strictly below the high one. With a high of 10600, a low of 9750 passes
// and 10600 is refused with text 419. An empty high edit is not compared, so the pair can be
// filled in one edit at a time.
bool CD::CheckLoLow() {
    return CheckOscillator(*this, m_low, kError2, 0, 25000, L" 0 - 25000", [this](int low) {
        const std::wstring high = m_high.GetWindowText();
        return !high.empty() && low >= plans::LeadingInt(high) ? 419 : 0;
    });
}

bool CD::CheckLoHigh() {
    return CheckOscillator(*this, m_high, kError4, 0, 25000, L" 0 - 25000", [this](int high) {
        const std::wstring low = m_low.GetWindowText();
        return !low.empty() && high <= plans::LeadingInt(low) ? 418 : 0;
    });
}

// Shares the message line of the low edit, since the two edits lie on the same spot and just one
// of them is shown.
bool CD::CheckBandC() {
    return CheckOscillator(*this, m_bandC, kError2, 5000, 6000, L" 5000 - 6000", [](int) { return 0; });
}

void CD::OnBandwidthChanged() {
    const std::wstring text = m_bandwidth.GetWindowText();
    // Clearing the edit further down raises this event again with an empty text. Returning here
    // keeps the message that was just set for the refused character.
    if (text.empty()) return;
    const bool valid = text.find_first_not_of(L"0123456789.") == std::wstring::npos;
    SetDlgItemText(kError1, valid ? L"" : Text(310));
    if (!valid) m_bandwidth.SetWindowText(L"");
}

// The bandwidth result is kept rather than returned at once, so the oscillator messages are
// brought up to date in the same pass. A bandwidth edit that is disabled is not checked.
bool CD::ValidateInputs() {
    bool bandwidthValid = true, bandCValid = true, loValid = true;
    if (Ticked(kBandwidthBox) && m_bandwidth.IsWindowEnabled())
        bandwidthValid = CheckBandwidth();
    else
        SetDlgItemText(kError1, L"");
    if (Ticked(kLoBox)) {
        if (Item<ComboBox>(kLoKindList).GetCurSel() == 1) {
            bandCValid = CheckBandC();
        } else {
            // Stops before the high edit is checked, because a high value out of range would take
            // the focus away from the low edit that needs correcting first.
            if (!CheckLoLow()) return false;
            loValid = CheckLoHigh();
        }
    } else {
        SetDlgItemText(kError2, L"");
        SetDlgItemText(kError4, L"");
    }
    return bandwidthValid && bandCValid && loValid;
}

// Hands back a value if its box is ticked and its control enabled; otherwise its text becomes
// empty, which LoadFromExchange later reads as not stated.
void CD::StoreToExchange() {
    auto taken = [this](int box, int control) { return Ticked(box) && GetDlgItem(control).IsWindowEnabled(); };
    auto listText = [this](int id) {
        ComboBox list = Item<ComboBox>(id);
        return list.GetCurSel() < 0 ? std::wstring() : list.GetLBText(list.GetCurSel());
    };
    PlanExchange(kDefaultLnb) = taken(kLnbBox, kLnbList) ? listText(kLnbList) : L"";
    PlanExchange(kDefaultAnalogStd) = taken(kSystemBox, kSystemList) ? listText(kSystemList) : L"";
    PlanExchange(kDefaultBandwidth) =
        taken(kBandwidthBox, CD::kBandwidth)
            ? plans::Format(L"%.2f", plans::LeadingNumber(m_bandwidth.GetWindowText())) + L" MHz BW"
            : L"";
    PlanExchange(kDefaultType) = taken(kTypeBox, kTypeList) ? listText(kTypeList) : L"";
    PlanExchange(kDefaultDiseqc) = taken(kDiseqcBox, kDiseqc) ? m_diseqc.GetWindowText() : L"";
    // Clearing the four texts first keeps the frequencies of the earlier kind from surviving a
    // change of kind or an unticked box.
    for (int index : {kLocOscBand, kLocOscLow, kLocOscHigh, kLocOscC})
        PlanExchange(index).clear();
    if (!taken(kLoBox, kLoKindList)) return;
    PlanExchange(kLocOscBand) = listText(kLoKindList);
    if (PlanExchange(kLocOscBand) == kBandCKind) {
        PlanExchange(kLocOscC) = m_bandC.GetWindowText();
    } else {
        PlanExchange(kLocOscLow) = m_low.GetWindowText();
        PlanExchange(kLocOscHigh) = m_high.GetWindowText();
    }
}

// OnOK does nothing in this class, so Enter is caught here and takes the same path as the OK
// button, whichever control has the focus.
bool CD::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        OnOkButton();
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void CD::OnOkButton() {
    if (!ValidateInputs()) return;
    StoreToExchange();
    // Set last, because this slot held "NEW" or "EDIT" until now. A failed check returns earlier
    // and leaves both the mode and the dialog as they were.
    PlanExchange(kMode) = L"OK";
    EndDialog(IDCANCEL);
}

void CD::OnCancelButton() {
    PlanExchange(kMode) = L"CANCEL";
    EndDialog(IDCANCEL);
}
