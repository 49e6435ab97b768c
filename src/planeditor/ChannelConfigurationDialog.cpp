/*
 * Lets the user set a channel's signal configuration: a signal type and groups of parameters, each
 * switched on by a check box. The exchange texts are loaded into the controls, then the type
 * decides which groups are shown and the ticks decide which controls are enabled; a change of type
 * goes through both steps again. Profile and data slice lists gather in members as they are added,
 * and reach the exchange with the other values on OK, once the checks pass. Values of hidden
 * groups can be put back from a copy of the loaded texts.
 */
#include "planeditor/ChannelConfigurationDialog.h"

#include "app/FamilyCatalogue.h"
#include "planeditor/ChoiceLists.h"
#include "planeditor/DialogLook.h"
#include "planeditor/ListValuesDialog.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"
#include "platform/Text.h"
#include "ui/DialogFontScaler.h"

#include <map>

using namespace ax::ui;
using namespace config_ids;
using namespace dialog_look;
using namespace plan_exchange;
using CC = ChannelPlan_ChConfiguration;

namespace {

// A check box with what it governs. Controls and exchange texts need not match in number: the
// profile group has four controls for one text, the satellite group two of each.
struct GroupControls {
    int box;
    std::vector<int> values;
    std::vector<int> exchange; // the exchange indexes of its values
};

// The check box, the value controls and the exchange indexes of each parameter group, in the order of
// CC::Group.
const std::array<GroupControls, CC::kGroups>& Groups() {
    using namespace plan_exchange;
    // ApplySignalTypeRules uses one index for this table and for the rule strings, so a new group
    // needs an entry here and a character at the same place in each rule. The box of the signal
    // type itself is not in the table, so no rule hides it.
    static const std::array<GroupControls, CC::kGroups> groups = {{
        {kSystemBox, {kSystemList}, {kAnalogStd}},
        {kLnbBox, {kLnbList}, {kLnb}},
        {kSpInvBox, {kSpInvList}, {kSpInv}},
        {kCodeRateBox, {kCodeRateList}, {kCodeRate}},
        {kConstellationBox, {kConstellationList}, {kConstellation}},
        {kCarriersBox, {kCarriersList}, {kCarriers}},
        {kGuardBox, {kGuardList}, {kGuard}},
        {kOffsetBox, {kOffsetEdit}, {kFreqOffset}},
        {kBandwidthBox, {kBandwidthEdit, kBandwidthList}, {kBandwidth}},
        {kSymbolRateBox, {kSymbolRateEdit}, {kSymbolRate}},
        {kIsiBox, {kIsiEdit, kIsiButton}, {kIsi}},
        {kProfileBox, {kProfileList, kProfilePlpEdit, kProfilePlpButton, kAddProfileList}, {kPlp}},
        {kLayerBox, {kLayerEdit, kLayerButton}, {kLayer}},
        {kDsliceBox, {kDsliceList, kDslicePlpEdit, kDslicePlpButton, kAddDsliceList}, {kDslice}},
        {kSatBox, {kSatBandList, kPolarizationList}, {kSatBand, kPolarization}},
    }};
    return groups;
}

// OnInitDialog binds entry i to m_buttons[i], and the edits below to m_edits[i]. Its loops have
// the limits 7 and 8 written out, so a new id means raising the limit there too.
constexpr int kButtonIds[7] = {kOk, kCancel, kProfilePlpButton, kIsiButton, kLayerButton, kDslicePlpButton,
                               kAddDsliceList};
constexpr int kEditIds[8] = {kOffsetEdit, kBandwidthEdit, kSymbolRateEdit, kProfilePlpEdit,
                             kIsiEdit,    kLayerEdit,     kDiseqcEdit,     kDslicePlpEdit};

// The value edits are white while their check box is ticked; the ".." buttons' text is black while they are
// enabled and white while not; the group boxes, which have no id, title in red.
constexpr std::pair<int, int> kEditBoxes[] = {{kOffsetEdit, kOffsetBox},     {kBandwidthEdit, kBandwidthBox},
                                              {kSymbolRateEdit, kSymbolRateBox}, {kProfilePlpEdit, kProfileBox},
                                              {kIsiEdit, kIsiBox},           {kDiseqcEdit, kDiseqcBox},
                                              {kDslicePlpEdit, kDsliceBox},  {kLayerEdit, kLayerBox}};
constexpr int kListButtons[] = {kDslicePlpButton, kProfilePlpButton, kIsiButton, kLayerButton};
constexpr Colour kTickedEdit = RGB(255, 255, 255), kEnabledText = RGB(0, 0, 0), kDisabledText = RGB(255, 255, 255),
                 kGroupText = RGB(255, 0, 0);

// Takes off the words that OnOkButton puts behind a number, so that "166666 FR OFFSET" is shown as
// 166666.
std::wstring Without(const std::wstring& text, const wchar_t* word) {
    return plans::Trim(plans::ReplaceAll(text, word, L""));
}

int TypeCode(const std::wstring& type) {
    return plans::SignalTypeInfo().GetSignalTypeCode(type);
}

} // namespace

// Gives one character for each group: '+' shows its box; '-' hides and unticks the box and
// disables the value controls; 'h' does the same but leaves the tick; a blank leaves the group as
// it is. Code 0, for example, shows system, LNB, spectral inversion, constellation, symbol rate
// and the satellite group, and hides the others.
std::array<char, CC::kGroups> CC::SignalTypeRules(int code, bool satellite) {
    // Columns: system, LNB, sp. inversion, code rate, constellation, carriers, guard, offset, bandwidth,
    // symbol rate, ISI, PLP/profile, layer, data slices, SAT band and polarization.
    static const std::map<int, const char*> rules = {
        {0, "+++-+----+----+"},  {1, "++++----++----+"},  {2, "+++++---+++---+"}, {4, "+++----+ ------"},
        {5, "+++--+++ -----h"},  {6, "+++-+--- +----h"},  {7, "+++-+--- +----h"}, {8, "+++----- --+--h"},
        {9, "++++-++- ---+-h"},  {10, "-+------ ----+h"}, {11, "-++-----+-----h"}, {12, "               "},
        {13, "-+------ -----h"}, {14, "-+------ -----h"}};
    // Code 3 has a rule for each band: on satellite the bandwidth and the satellite group are
    // shown, otherwise the bandwidth is left as it is and the satellite group hidden. For a code
    // without a rule at() throws, so a new type code needs an entry in the table.
    const char* rule = code == 3 ? (satellite ? "++------+-----+" : "++------ -----h") : rules.at(code);
    std::array<char, kGroups> result{};
    for (int g = 0; g < kGroups; ++g)
        result[std::size_t(g)] = rule[g];
    return result;
}

CC::ChannelPlan_ChConfiguration(Window* parent) : Dialog(kTemplate, parent) {}

CC::~ChannelPlan_ChConfiguration() = default;

bool CC::Satellite() const {
    return PlanExchange(kBand) == L"SAT";
}

bool CC::Ticked(int box) const {
    return Item<Button>(box).GetCheck() != 0;
}

// Tested beside the tick by the checks and by OnOkButton: a rule of 'h' hides a group and disables
// its controls but leaves it ticked, so the tick alone does not show that a value is in use.
bool CC::Enabled(int id) const {
    return GetDlgItem(id).IsWindowEnabled();
}

std::wstring CC::Selected(int list) const {
    ComboBox combo = Item<ComboBox>(list);
    // GetCurSel gives -1 when nothing is selected, which is no index for GetLBText; callers get an
    // empty text instead.
    const int selected = combo.GetCurSel();
    return selected < 0 ? std::wstring() : combo.GetLBText(selected);
}

void CC::Enable(std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        GetDlgItem(id).EnableWindow(enable);
}

// The read-only list edits are narrower than their lists: the whole list is their tool tip.
void CC::SetListEdit(int id, const std::wstring& text) {
    Window edit = GetDlgItem(id);
    edit.SetWindowText(text);
    edit.SetTipText(text);
}

bool CC::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_CHANNEL_CHCONFIGURATION"), *this, kTemplate, 96.0);
    MoveOnto(*this, kBandwidthList, kBandwidthEdit);
    SetIconAndBackground(*this);
    for (int i = 0; i < 7; ++i)
        SubclassDlgItem(kButtonIds[i], m_buttons[i]);
    for (int i = 0; i < 8; ++i)
        SubclassDlgItem(kEditIds[i], m_edits[i]);
    HandleCommand(kOk, [this] { OnOkButton(); });
    HandleCommand(kCancel, [this] { OnCancelButton(); });
    HandleCommand(kTypeList, [this] { OnTypeChanged(); }, CBN_SELCHANGE);
    HandleCommand(kProfileList, [this] { OnProfileChanged(); }, CBN_SELCHANGE);
    HandleCommand(kDsliceList, [this] { OnDsliceChanged(); }, CBN_SELCHANGE);
    HandleCommand(kOffsetEdit, [this] { CheckFrequencyOffset(); }, EN_KILLFOCUS);
    HandleCommand(kBandwidthEdit, [this] { CheckBandwidth(); }, EN_KILLFOCUS);
    HandleCommand(kSymbolRateEdit, [this] { CheckSymbolRate(); }, EN_KILLFOCUS);
    HandleCommand(kBandwidthEdit, [this] { OnBandwidthChanged(); }, EN_CHANGE);
    for (int box : {kTypeBox, kSystemBox, kLnbBox, kSpInvBox, kCodeRateBox, kConstellationBox, kCarriersBox,
                    kGuardBox, kSatBox, kOffsetBox, kBandwidthBox, kSymbolRateBox, kProfileBox, kIsiBox, kLayerBox,
                    kDsliceBox})
        HandleCommand(box, [this, box] { ApplyBoxRule(box); });
    HandleCommand(kProfilePlpButton, [this] { OnEditPlpList(false); });
    HandleCommand(kDslicePlpButton, [this] { OnEditPlpList(true); });
    const std::tuple<int, int, int, const wchar_t*> lists[] = {{kIsiButton, kIsiEdit, kIsiMessage, L"ISI"},
                                                               {kLayerButton, kLayerEdit, kLayerMessage, L"LAYER"}};
    // The handlers run long after this loop, so they hold copies of the ids and the literal's
    // pointer. The copies have names of their own because C++17 does not let a lambda capture
    // structured bindings directly.
    for (const auto& [button, editId, messageId, kindName] : lists)
        HandleCommand(button, [this, edit = editId, message = messageId, kind = kindName] {
            const std::wstring result = EditValueList(kind, GetDlgItemText(edit));
            SetListEdit(edit, result);
            if (!result.empty()) SetDlgItemText(message, L"");
        });
    HandleCommand(kAddProfileList, [this] { OnAddProfileList(); });
    HandleCommand(kAddDsliceList, [this] { OnAddDsliceList(); });

    for (int id : {kDiseqcBox, kDiseqcEdit, kDiseqcLabel, kDiseqcMessage})
        GetDlgItem(id).ShowWindow(SW_HIDE);
    // Remembered now because the mode text does not last: OnEditPlpList reads the outcome of the
    // list editor from the same text. The title and OnOkButton need to know later whether this was
    // an edit.
    m_edit = PlanExchange(kMode) == L"EDIT";
    // The value controls of a new configuration start disabled; ApplyBoxRule further down enables
    // those whose box is ticked.
    if (!m_edit)
        Enable({kSystemList, kLnbList, kSpInvList, kCodeRateList, kCarriersList, kGuardList, kConstellationList,
                kSatBandList, kPolarizationList, kDsliceList, kOffsetEdit, kBandwidthEdit, kSymbolRateEdit,
                kProfilePlpEdit, kIsiEdit, kLayerEdit, kDslicePlpEdit, kProfilePlpButton, kIsiButton, kLayerButton,
                kAddDsliceList, kDslicePlpButton},
               false);
    StyleLabels(*this, {kTitle}, kTitleBlue, 16);
    StyleLabels(*this, {kBandValue}, kTitleBlue, 14);
    StyleLabels(*this, {3907, 3918, 3903, 3908, 3909, 3904, 3906, 3913, 3911, 3910, 3912, 3905, 3980, 3968, 3972,
                        3971, 3977, 3966, 2138, 4011, 4009, 1268},
                kBlack, 14);
    StyleMessages(*this, {kOffsetMessage, kBandwidthMessage, kSymbolRateMessage, kProfileMessage, kDsliceMessage,
                          kDiseqcMessage, kIsiMessage, kLayerMessage});
    // The order matters: LoadFromExchange selects entries in lists that must be filled, the type
    // rules may untick boxes it has ticked, and ApplyBoxRule then goes by the ticks that are left.
    FillLists();
    // The rules of ANALOG serve both a new configuration and an edited one that has no signal
    // type.
    std::wstring type = L"ANALOG";
    if (m_edit) {
        LoadFromExchange();
        if (!PlanExchange(kSignalType).empty()) type = PlanExchange(kSignalType);
    }
    ApplySignalTypeRules(TypeCode(type));
    // atStart keeps the system that LoadFromExchange has selected; without it the system box would
    // put its list back to the default.
    for (int box : {kTypeBox, kSystemBox, kLnbBox, kSpInvBox, kCodeRateBox, kCarriersBox, kGuardBox,
                    kConstellationBox, kSatBox, kOffsetBox, kBandwidthBox, kSymbolRateBox, kProfileBox, kIsiBox,
                    kLayerBox, kDsliceBox})
        ApplyBoxRule(box, true);
    SetCaptions();
    CreateToolTips();
    Item<Edit>(kBandwidthEdit).LimitText(9);
    Item<Edit>(kOffsetEdit).LimitText(6);
    Item<Edit>(kSymbolRateEdit).LimitText(5);
    // Only the box is hidden. If an edit leaves the type at OTHER, OnOkButton finds the group
    // hidden and puts the loaded symbol rate back.
    if (PlanExchange(kSignalType) == L"OTHER") GetDlgItem(kSymbolRateBox).ShowWindow(SW_HIDE);
    for (Window& child : GetChildren())
        if (child.GetDlgCtrlID() == -1) child.SetCtlColors(kGroupText, kNoColour);
    UpdateColours();
    return true;
}

// Every change of a tick or of a button's state comes from a command, so the colours follow each one.
bool CC::OnCommand(int id, int code) {
    // The handlers go first, since they may tick, untick, enable or disable the controls that
    // UpdateColours looks at.
    const bool handled = Dialog::OnCommand(id, code);
    UpdateColours();
    return handled;
}

void CC::UpdateColours() {
    // As this runs after each command, a control whose colours are already right is left alone.
    auto colour = [](Window control, Colour text, Colour background) {
        if (control.GetCtlTextColor() != text || control.GetCtlBkColor() != background)
            control.SetCtlColors(text, background);
    };
    for (auto [edit, box] : kEditBoxes)
        colour(GetDlgItem(edit), kNoColour, Ticked(box) ? kTickedEdit : kNoColour);
    for (int button : kListButtons)
        colour(GetDlgItem(button), Enabled(button) ? kEnabledText : kDisabledText, kNoColour);
}

bool CC::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(403, 0, 0);
    return true;
}

void CC::FillLists() {
    using namespace choice_lists;
    // The type list comes first because the Initial functions called at the end compare its
    // selection with the type in the exchange.
    FillList(*this, kTypeList, SignalTypes(Satellite()), 0);
    FillList(*this, kSystemList, Systems(), Position(Systems(), Satellite() ? L"SAT.ANALOG" : L"NTSC M"));
    FillList(*this, kLnbList, LnbSupplies(), Position(LnbSupplies(), L"13V LNB"));
    FillList(*this, kSpInvList, SpectralInversions(), 0);
    FillList(*this, kCodeRateList, CodeRates(), 0);
    FillList(*this, kConstellationList, Constellations(), 0);
    FillList(*this, kCarriersList, CarrierModes(), 0);
    FillList(*this, kGuardList, GuardIntervals(), 0);
    FillList(*this, kProfileList, {L"NONE", L"BASE", L"LITE"}, 0);
    FillList(*this, kSatBandList, {L"LOW", L"HIGH"}, 0);
    FillList(*this, kPolarizationList, {L"HORIZONTAL", L"LEFT", L"VERTICAL", L"RIGHT"}, 0);
    ComboBox slices = Item<ComboBox>(kDsliceList);
    slices.ResetContent();
    // Slice n stands at position n - 1 of the list, as it does in m_dsliceLists; LoadDsliceLists
    // selects by that position.
    for (int n = 1; n <= 255; ++n)
        slices.AddString(std::to_wstring(n));
    slices.SetCurSel(0);
    m_profileList.clear();
    m_dsliceLists.fill(L"");
    m_otherDslices.clear();
    if (Satellite()) {
        GetDlgItem(kBandwidthList).ShowWindow(SW_HIDE);
        GetDlgItem(kBandwidthEdit).ShowWindow(SW_SHOW);
        GetDlgItem(kBandwidthEdit).EnableWindow(false);
    }
    SetDlgItemText(kOffsetEdit, InitialOffset());
    SetDlgItemText(kBandwidthEdit, InitialBandwidth());
    SetDlgItemText(kSymbolRateEdit, InitialSymbolRate());
}

void CC::LoadFromExchange() {
    using namespace choice_lists;
    // A box is ticked exactly when its exchange text is not empty. This is the counterpart of
    // OnOkButton, which writes an empty text for a group not in use.
    auto tick = [this](int box, int index) {
        const bool set = !PlanExchange(index).empty();
        Item<Button>(box).SetCheck(set ? 1 : 0);
        return set;
    };
    struct ListValue {
        int box, list, index;
        const Items& items;
        int fallback; // -1: keep the selection of FillLists
    };
    const ListValue values[] = {
        {kTypeBox, kTypeList, kSignalType, SignalTypes(Satellite()), 0},
        {kSystemBox, kSystemList, kAnalogStd, Systems(), -1},
        {kLnbBox, kLnbList, kLnb, LnbSupplies(), Position(LnbSupplies(), L"13V LNB")},
        {kSpInvBox, kSpInvList, kSpInv, SpectralInversions(), 0},
        {kCodeRateBox, kCodeRateList, kCodeRate, CodeRates(), 0},
        {kConstellationBox, kConstellationList, kConstellation, Constellations(), 0},
        {kCarriersBox, kCarriersList, kCarriers, CarrierModes(), 0},
        {kGuardBox, kGuardList, kGuard, GuardIntervals(), -1}};
    for (const ListValue& v : values) {
        if (!tick(v.box, v.index)) continue;
        // A text that the list does not offer falls back on the given entry: an unknown LNB supply
        // selects 13V LNB. With -1, as for the system, the selection made by FillLists stays.
        const int position = Position(v.items, PlanExchange(v.index));
        if (position >= 0 || v.fallback >= 0) Item<ComboBox>(v.list).SetCurSel(position >= 0 ? position : v.fallback);
    }
    tick(kOffsetBox, kFreqOffset);
    tick(kBandwidthBox, kBandwidth);
    tick(kSymbolRateBox, kSymbolRate);
    // FillLists has set these already, but only now does the type list show the loaded type, and
    // the Initial functions return loaded values only when the two agree.
    SetDlgItemText(kOffsetEdit, InitialOffset());
    SetDlgItemText(kBandwidthEdit, InitialBandwidth());
    SetDlgItemText(kSymbolRateEdit, InitialSymbolRate());
    if (tick(kProfileBox, kPlp)) {
        // The text holds entries such as "BASE:1&LITE:2&". All of it is kept in m_profileList,
        // while the controls show the first entry only, here BASE with 1.
        m_profileList = PlanExchange(kPlp);
        const std::wstring first = m_profileList.substr(0, m_profileList.find(L'&'));
        int profile = 0;
        // i is also the position in the profile list, which FillLists fills in this order. If the
        // first entry has none of the names, position 0, NONE, is selected.
        for (int i : {0, 1, 2})
            if (plans::Contains(first, std::vector<const wchar_t*>{L"NONE", L"BASE", L"LITE"}[std::size_t(i)])) {
                profile = i;
                break;
            }
        Item<ComboBox>(kProfileList).SetCurSel(profile);
        const std::size_t colon = first.find(L':');
        std::wstring plps = colon == std::wstring::npos ? L"" : first.substr(colon + 1);
        // The edit gets just the part between the first and the second colon: "LITE:4:7" shows 4.
        plps = plps.substr(0, plps.find(L':'));
        SetListEdit(kProfilePlpEdit, plps);
    }
    if (tick(kIsiBox, kIsi)) SetListEdit(kIsiEdit, PlanExchange(kIsi));
    if (tick(kLayerBox, kLayer)) SetListEdit(kLayerEdit, PlanExchange(kLayer));
    if (tick(kDsliceBox, kDslice)) LoadDsliceLists(PlanExchange(kDslice));
    // The satellite group counts as set only when band and polarization are both there.
    const bool sat = !PlanExchange(kSatBand).empty() && !PlanExchange(kPolarization).empty();
    Item<Button>(kSatBox).SetCheck(sat ? 1 : 0);
    if (sat) {
        const int band = Position({L"LOW", L"HIGH"}, PlanExchange(kSatBand));
        const int polarization =
            Position({L"HORIZONTAL", L"LEFT", L"VERTICAL", L"RIGHT"}, PlanExchange(kPolarization));
        // Position gives a negative number for a text it does not find; the first entry is
        // selected then.
        Item<ComboBox>(kSatBandList).SetCurSel(std::max(band, 0));
        Item<ComboBox>(kPolarizationList).SetCurSel(std::max(polarization, 0));
    }
}

// Spreads a text such as "3:1 &300:2 &7:5" over the members. Slice 3 gets the list "1" at index 2
// and is shown, "300:2" is no slice from 1 to 255 and goes to m_otherDslices, and slice 7 gets "5"
// at index 6. If a slice comes twice, the later list replaces the earlier one.
void CC::LoadDsliceLists(const std::wstring& value) {
    bool first = true;
    for (const std::wstring& piece : SplitPieces(value, L'&')) {
        const std::wstring part = plans::Trim(piece);
        const std::size_t colon = part.find(L':');
        const std::wstring number = plans::Trim(part.substr(0, colon));
        const std::wstring list = colon == std::wstring::npos ? L"" : plans::Trim(part.substr(colon + 1));
        // Pieces without a list are dropped once a slice has been taken. Before that such a piece
        // still counts, so its slice is selected with an empty list.
        if (!first && list.empty()) continue;
        const int slice = plans::LeadingInt(number);
        const bool isSlice = !number.empty() && number.find_first_not_of(L"0123456789") == std::wstring::npos &&
                             slice >= 1 && slice <= 255;
        if (!isSlice) {
            // Kept as it stands so that OnOkButton can write it back; the dialog has no control
            // that could show it. first is left alone, so the next real slice is the one shown.
            m_otherDslices.push_back(part);
            continue;
        }
        m_dsliceLists[std::size_t(slice - 1)] = list;
        if (first) {
            Item<ComboBox>(kDsliceList).SetCurSel(slice - 1);
            SetListEdit(kDslicePlpEdit, list);
        }
        first = false;
    }
}

// The stored offset belongs to the stored type, so it is offered only while that type is selected.
// Any other type gets a default: 27500 for DVB-T2 and ISDB-T, 166666 for the rest. Going back to
// the stored type brings its own offset back.
std::wstring CC::InitialOffset() const {
    const std::wstring shown = Selected(kTypeList);
    if (ax::EqualsNoCase(shown, PlanExchange(kSignalType)) && !PlanExchange(kFreqOffset).empty())
        return Without(PlanExchange(kFreqOffset), L" FR OFFSET");
    return shown == L"DVB-T2" || shown == L"ISDB-T" ? L"27500" : L"166666";
}

std::wstring CC::InitialBandwidth() const {
    // The exchange text carries a unit and " BW" behind the number; reading only the leading
    // number drops both.
    if (ax::EqualsNoCase(Selected(kTypeList), PlanExchange(kSignalType)) && !PlanExchange(kBandwidth).empty())
        return plans::Format(L"%.2f", double(plans::LeadingFloat(PlanExchange(kBandwidth))));
    return L"8.00";
}

std::wstring CC::InitialSymbolRate() const {
    if (ax::EqualsNoCase(Selected(kTypeList), PlanExchange(kSignalType)) && !PlanExchange(kSymbolRate).empty())
        return Without(PlanExchange(kSymbolRate), L" SYMB.RATE");
    return L"27500";
}

// Carries out the rule characters of SignalTypeRules. It never enables a value control, so after a
// change of type ApplyBoxRule has to run for the groups that may come into use.
void CC::ApplySignalTypeRules(int code) {
    const auto rules = SignalTypeRules(code, Satellite());
    for (int g = 0; g < kGroups; ++g) {
        const GroupControls& group = Groups()[std::size_t(g)];
        const char rule = rules[std::size_t(g)];
        if (rule == ' ') continue;
        GetDlgItem(group.box).ShowWindow(rule == '+' ? SW_SHOW : SW_HIDE);
        if (rule == '+') continue;
        // The tick goes only with '-'. Under 'h' it survives, and disabling the value controls is
        // what takes the group out of use.
        if (rule == '-') Item<Button>(group.box).SetCheck(0);
        for (int id : group.values)
            GetDlgItem(id).EnableWindow(false);
    }
    // The rule of code 12 is all blanks and changes nothing; the add button is left alone for it
    // as well.
    if (code != 12) GetDlgItem(kAddProfileList).EnableWindow(false);
}

// Brings the controls of one group into line with its tick. It runs on each click of the box, for
// all boxes at the start and for some after a change of type, so it must give the same result when
// called again with the tick unchanged.
void CC::ApplyBoxRule(int box, bool atStart) {
    const bool ticked = Ticked(box);
    const std::map<int, int> listBoxes = {{kTypeBox, kTypeList},         {kLnbBox, kLnbList},
                                          {kSpInvBox, kSpInvList},       {kCodeRateBox, kCodeRateList},
                                          {kConstellationBox, kConstellationList},
                                          {kCarriersBox, kCarriersList}, {kGuardBox, kGuardList}};
    if (const auto list = listBoxes.find(box); list != listBoxes.end()) {
        GetDlgItem(list->second).EnableWindow(ticked);
        return;
    }
    switch (box) {
    case kSatBox:
        Enable({kSatBandList, kPolarizationList}, ticked);
        break;
    case kSystemBox:
        GetDlgItem(kSystemList).EnableWindow(ticked);
        // Each click on the box, ticking or unticking, puts the system back to the default of the
        // band. At the start this is left out, to keep the loaded system.
        if (!atStart)
            Item<ComboBox>(kSystemList)
                .SetCurSel(choice_lists::Position(choice_lists::Systems(), Satellite() ? L"SAT.ANALOG" : L"NTSC M"));
        break;
    case kOffsetBox:
        GetDlgItem(kOffsetEdit).EnableWindow(ticked);
        if (!ticked) SetDlgItemText(kOffsetMessage, L"");
        break;
    case kSymbolRateBox:
        GetDlgItem(kSymbolRateEdit).EnableWindow(ticked);
        if (!ticked) SetDlgItemText(kSymbolRateMessage, L"");
        break;
    case kBandwidthBox:
        UpdateBandwidthInput();
        break;
    case kProfileBox:
        Enable({kProfilePlpEdit, kProfilePlpButton, kProfileList}, ticked);
        // Only the shown text is cleared. m_profileList keeps its entries, and OnOkButton leaves
        // them out as long as the box is not ticked.
        if (!ticked) {
            SetListEdit(kProfilePlpEdit, L"");
            SetDlgItemText(kProfileMessage, L"");
        }
        break;
    case kIsiBox:
    case kLayerBox: {
        const bool isi = box == kIsiBox;
        const int edit = isi ? kIsiEdit : kLayerEdit;
        Enable({edit, isi ? kIsiButton : kLayerButton}, ticked);
        if (!ticked) {
            SetListEdit(edit, L"");
            SetDlgItemText(isi ? kIsiMessage : kLayerMessage, L"");
        }
        break;
    }
    case kDsliceBox:
        if (!ticked) {
            Enable({kDsliceList, kDslicePlpEdit, kAddDsliceList, kDslicePlpButton}, false);
            SetListEdit(kDslicePlpEdit, L"");
            break;
        }
        GetDlgItem(kDsliceList).EnableWindow(true);
        if (Selected(kDsliceList).empty()) {
            Enable({kDslicePlpEdit, kDslicePlpButton, kAddDsliceList}, false);
        } else {
            Enable({kDslicePlpEdit, kDslicePlpButton}, true);
            // The add button needs a list to add and an OK from the list editor, which leaves its
            // outcome in the mode text. When the dialog opens, the mode is no OK yet, so the
            // button starts disabled.
            GetDlgItem(kAddDsliceList)
                .EnableWindow(PlanExchange(kMode) == L"OK" && !GetDlgItemText(kDslicePlpEdit).empty());
        }
        break;
    default:
        break;
    }
}

void CC::OnTypeChanged() {
    if (Item<ComboBox>(kTypeList).GetCurSel() < 0) return;
    // The rules go first because they may untick boxes, and the ApplyBoxRule calls at the end go
    // by the ticks. The texts between are chosen for the newly selected type.
    ApplySignalTypeRules(TypeCode(Selected(kTypeList)));
    SetDlgItemText(kOffsetEdit, InitialOffset());
    if (Satellite())
        SetDlgItemText(kBandwidthEdit, InitialBandwidth());
    else
        Item<ComboBox>(kBandwidthList).SetCurSel(0);
    UpdateBandwidthLabel();
    SetDlgItemText(kSymbolRateEdit, InitialSymbolRate());
    for (int box : {kOffsetBox, kBandwidthBox, kSymbolRateBox, kProfileBox, kIsiBox, kLayerBox, kDsliceBox})
        ApplyBoxRule(box);
}

void CC::UpdateBandwidthInput() {
    if (Item<ComboBox>(kTypeList).GetCurSel() < 0) return;
    const int code = TypeCode(Selected(kTypeList));
    // The edit and the choice list lie at one place: the one that serves the type is shown, also while the
    // bandwidth is not ticked.
    const bool typed = Satellite() || code == 7 || code == 11;
    Window edit = GetDlgItem(kBandwidthEdit), list = GetDlgItem(kBandwidthList);
    edit.ShowWindow(typed ? SW_SHOW : SW_HIDE);
    list.ShowWindow(typed ? SW_HIDE : SW_SHOW);
    if (!Ticked(kBandwidthBox)) {
        edit.EnableWindow(false);
        list.EnableWindow(false);
        SetDlgItemText(kBandwidthMessage, L"");
        return;
    }
    edit.EnableWindow(typed);
    list.EnableWindow(!typed);
    // A satellite bandwidth is always typed, so the list needs no entries there.
    if (Satellite()) return;
    ComboBox choices = Item<ComboBox>(kBandwidthList);
    choices.ResetContent();
    const std::wstring items = plans::SignalTypeInfo().GetBandwidthList(code, PlanExchange(kBand));
    for (const std::wstring& item : SplitPieces(items, L'&'))
        choices.AddString(item);
    int selected = 0;
    // Compared as numbers, so a stored "8.00" finds an entry "8". With a type other than the
    // stored one InitialBandwidth gives 8.00, so that entry is selected if the type offers it. If
    // nothing matches, or the exchange has no bandwidth, the first entry is taken.
    const double initial = plans::LeadingNumber(InitialBandwidth());
    if (!PlanExchange(kBandwidth).empty() && initial != 0)
        for (int i = 0; i < choices.GetCount(); ++i)
            if (plans::LeadingNumber(choices.GetLBText(i)) == initial) selected = i;
    choices.SetCurSel(selected);
}

void CC::UpdateBandwidthLabel() {
    const std::wstring unit = plans::SignalTypeInfo().GetFrequencyUnit(PlanExchange(kBand), Selected(kTypeList));
    SetDlgItemText(kBandwidthLabel, L"BW(" + plans::RemoveChars(unit, L" ") + L")");
}

void CC::SetCaptions() {
    SetDlgItemText(kOk, Text(48));
    SetDlgItemText(kCancel, Text(40));
    SetDlgItemText(kAddDsliceList, Text(218) + L" " + Text(378));
    // Each pair is a control id and the number of its text.
    const std::pair<int, int> labels[] = {{3903, 215}, {3904, 227}, {3906, 217}, {3908, 228}, {3909, 229},
                                          {3910, 230}, {3911, 231}, {3912, 232}, {3913, 233}, {3907, 214},
                                          {3966, 351}, {3971, 86},  {3968, 93},  {3977, 351}, {4011, 195},
                                          {4009, 94}};
    for (auto [id, text] : labels)
        SetDlgItemText(id, Text(text));
    UpdateBandwidthLabel();
    SetDlgItemText(kBandLabel, Text(195) + L":");
    SetDlgItemText(3980, Text(378) + L":");
    SetDlgItemText(kTitle, Text(m_edit ? 549 : 218) + L" " + Text(221));
    SetDlgItemText(kBandValue, Text(Satellite() ? 53 : 52));
}

void CC::CreateToolTips() {
    // Held in a member because the tips must outlive this method.
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    const std::pair<int, int> tips[] = {
        {kIsiButton, 517}, {kProfilePlpButton, 518}, {kLayerButton, 519}, {kDslicePlpButton, 520}};
    for (auto [id, text] : tips)
        m_toolTips->AddTool(GetDlgItem(id), Text(text));
    m_toolTips->AddTool(GetDlgItem(kAddDsliceList), Text(218) + L" " + Text(378));
    m_toolTips->Activate(true);
}

// Returns the editor's list however it was closed. A caller that has to tell OK from Cancel must
// read the mode text straight afterwards, as OnEditPlpList does.
std::wstring CC::EditValueList(const wchar_t* kind, const std::wstring& list) {
    auto editor = std::make_unique<CListValues>(nullptr, kind, plans::Trim(list));
    editor->DoModal();
    return editor->List();
}

// Returns what follows the first colon of the first entry that names the profile: for BASE in
// "BASE:1&LITE:2&" that is 1. An entry without a colon and a profile without an entry both give an
// empty text.
std::wstring CC::StoredProfileList(const std::wstring& profile) const {
    for (const std::wstring& part : SplitPieces(m_profileList, L'&'))
        if (plans::Contains(part, profile)) {
            const std::size_t colon = part.find(L':');
            return colon == std::wstring::npos ? L"" : part.substr(colon + 1);
        }
    return {};
}

int CC::SelectedSlice() const {
    return plans::LeadingInt(Selected(kDsliceList));
}

// Serves the PLP lists of profiles and of data slices. The edited list is only shown at first; it
// reaches m_profileList or m_dsliceLists through the add button, except that an emptied list is
// stored at once.
void CC::OnEditPlpList(bool dslice) {
    const int edit = dslice ? kDslicePlpEdit : kProfilePlpEdit;
    const int message = dslice ? kDsliceMessage : kProfileMessage;
    const int add = dslice ? kAddDsliceList : kAddProfileList;
    if (dslice) SetDlgItemText(message, L"");
    const std::wstring result = EditValueList(L"PLP", GetDlgItemText(edit));
    SetListEdit(edit, result);
    if (!result.empty()) SetDlgItemText(message, L"");
    std::wstring stored;
    if (dslice) {
        const int slice = SelectedSlice();
        if (slice >= 1 && slice <= 255) stored = m_dsliceLists[std::size_t(slice - 1)];
    } else {
        const std::wstring profile = Selected(kProfileList);
        // For a profile without an entry the profile's name stands in for the stored list. A PLP
        // list does not equal it, so after a cancel the comparison below still finds something to
        // add.
        stored = plans::Contains(m_profileList, profile) ? StoredProfileList(profile) : profile;
    }
    // Must be read after EditValueList, whose dialog leaves its outcome here.
    const std::wstring outcome = PlanExchange(kMode);
    bool enable = false;
    if (outcome == L"OK" && !result.empty()) enable = true;
    // After a cancel, adding makes sense only if the shown list differs from the stored one; after
    // an OK a list that is not empty is enough.
    if (outcome == L"CANCEL" && !result.empty()) enable = !ax::EqualsNoCase(result, stored);
    GetDlgItem(add).EnableWindow(enable);
    // Storing an empty list removes the profile's entry or empties the slice. The add methods end
    // with a message of their own, which is cleared again here.
    if (result.empty()) {
        dslice ? OnAddDsliceList() : OnAddProfileList();
        SetDlgItemText(message, L"");
    }
}

void CC::OnProfileChanged() {
    const std::wstring profile = Selected(kProfileList);
    // The edit now shows the stored list, so there is nothing to add and the button goes off. A
    // list edited for the previous profile but not added is dropped.
    SetListEdit(kProfilePlpEdit, StoredProfileList(profile));
    GetDlgItem(kProfilePlpButton).EnableWindow(true);
    GetDlgItem(kAddProfileList).EnableWindow(false);
    SetDlgItemText(kProfileMessage, L"");
}

// Replaces, removes or appends the entry of the selected profile. With "BASE:1&" stored, adding 2
// for LITE gives "BASE:1&LITE:2&". An empty list removes an existing entry and adds none where
// there was none.
void CC::OnAddProfileList() {
    const std::wstring profile = Selected(kProfileList);
    const std::wstring plps = GetDlgItemText(kProfilePlpEdit);
    const std::wstring entry = profile + L":" + plps;
    if (!plans::Contains(m_profileList, profile)) {
        if (!plps.empty()) m_profileList += entry + L"&";
    } else {
        std::vector<std::wstring> parts = SplitPieces(m_profileList, L'&');
        for (auto part = parts.begin(); part != parts.end(); ++part) {
            if (!plans::Contains(*part, profile)) continue;
            // erase makes the iterator invalid, so the loop must end right after it; the break
            // below does that, and also means that only the first matching entry is touched.
            if (plps.empty())
                parts.erase(part);
            else
                *part = entry;
            break;
        }
        m_profileList.clear();
        for (const std::wstring& part : parts)
            m_profileList += part + L"&";
    }
    GetDlgItem(kAddProfileList).EnableWindow(false);
    SetDlgItemText(kProfileMessage, Text(508));
}

void CC::OnDsliceChanged() {
    const int slice = SelectedSlice();
    // SelectedSlice is checked against 1 to 255 before it becomes an index, since a list without a
    // selection gives no slice number.
    SetListEdit(kDslicePlpEdit, slice >= 1 && slice <= 255 ? m_dsliceLists[std::size_t(slice - 1)] : L"");
    GetDlgItem(kDslicePlpButton).EnableWindow(true);
    GetDlgItem(kAddDsliceList).EnableWindow(false);
    SetDlgItemText(kDsliceMessage, L"");
}

void CC::OnAddDsliceList() {
    const int slice = SelectedSlice();
    if (slice >= 1 && slice <= 255) {
        SetDlgItemText(kDsliceMessage, L"");
        // An empty text is stored too. OnOkButton passes over empty slots, so this is how a slice
        // is taken out of the configuration.
        m_dsliceLists[std::size_t(slice - 1)] = GetDlgItemText(kDslicePlpEdit);
    }
    GetDlgItem(kAddDsliceList).EnableWindow(false);
    SetDlgItemText(kDsliceMessage, Text(516));
}

bool CC::CheckFrequencyOffset() {
    // An offset not in use passes and loses its message, so an old refusal does not stay on screen
    // after the box is unticked. The other checks start the same way.
    if (!Ticked(kOffsetBox) || !Enabled(kOffsetEdit)) {
        SetDlgItemText(kOffsetMessage, L"");
        return true;
    }
    const std::wstring text = GetDlgItemText(kOffsetEdit);
    if (text.empty()) {
        SetDlgItemText(kOffsetMessage, Text(370));
        return false;
    }
    // 166666 still passes; 166667 is cleared and the focus goes back to the edit for a new entry.
    if (plans::LeadingNumber(text) > 166666) {
        SetDlgItemText(kOffsetMessage, Text(423) + L" 166667");
        SetDlgItemText(kOffsetEdit, L"");
        GetDlgItem(kOffsetEdit).SetFocus();
        return false;
    }
    SetDlgItemText(kOffsetMessage, L"");
    return true;
}

bool CC::CheckBandwidth() {
    // When the type takes its bandwidth from the list, the edit is disabled and there is nothing
    // to check.
    if (!Ticked(kBandwidthBox) || !Enabled(kBandwidthEdit)) {
        SetDlgItemText(kBandwidthMessage, L"");
        return true;
    }
    const std::wstring text = plans::Trim(GetDlgItemText(kBandwidthEdit));
    if (text.empty()) {
        SetDlgItemText(kBandwidthMessage, Text(370));
        return false;
    }
    // A plain 0 is not refused but replaced by the default 8.00. "0.0" is not caught here and goes
    // on to the range checks.
    if (text == L"0") {
        SetDlgItemText(kBandwidthEdit, L"8.00");
        SetDlgItemText(kBandwidthMessage, L"");
        return true;
    }
    // Compared as the 32-bit value the plan keeps, shown as typed: 1.145 passes and shows as 1.15.
    const double typed = plans::LeadingNumber(text);
    const double value = double(float(typed));
    const std::wstring type = Selected(kTypeList);
    const wchar_t* range = nullptr;
    // OTHER is tested before the band, so its range holds on satellite as well. A terrestrial type
    // other than OTHER and DVB-C has no range here.
    if (type == L"OTHER") {
        if (value < 100 || value > 100000) range = L" 100 - 100000";
    } else if (Satellite()) {
        if (value <= 0 || value > plans::kMaxSatBandwidth) range = L" 1 - 80";
    } else if (type == L"DVB-C") {
        // The limits are doubles while the value has been rounded to 32 bits: 1.14 becomes
        // slightly less than the limit and is refused, 8.28 also becomes slightly less and so
        // passes.
        if (value < 1.14 || value > 8.28) range = L" 1.15 - 8.28";
    }
    if (range) {
        SetDlgItemText(kBandwidthMessage, Text(420) + range);
        return false;
    }
    SetDlgItemText(kBandwidthEdit, plans::Format(L"%.2f", typed));
    SetDlgItemText(kBandwidthMessage, L"");
    return true;
}

bool CC::CheckSymbolRate() {
    if (!Ticked(kSymbolRateBox) || !Enabled(kSymbolRateEdit)) {
        SetDlgItemText(kSymbolRateMessage, L"");
        return true;
    }
    const std::wstring text = GetDlgItemText(kSymbolRateEdit);
    if (text.empty()) {
        SetDlgItemText(kSymbolRateMessage, Text(370));
        return false;
    }
    if (plans::LeadingNumber(text) > plans::kMaxSymbolRate) {
        SetDlgItemText(kSymbolRateMessage, Text(423) + L" 75000");
        SetDlgItemText(kSymbolRateEdit, L"");
        GetDlgItem(kSymbolRateEdit).SetFocus();
        return false;
    }
    SetDlgItemText(kSymbolRateMessage, L"");
    return true;
}

bool CC::CheckProfileList() {
    // The enabled add button marks a PLP list that has been edited but not added. While it is
    // disabled there is nothing outstanding, so the check passes.
    if (!Ticked(kProfileBox) || !Enabled(kProfilePlpEdit) || !Enabled(kAddProfileList)) {
        SetDlgItemText(kProfileMessage, L"");
        return true;
    }
    // With the button enabled the list still passes if the same entry is already stored; otherwise
    // the user is told to deal with it before OK.
    const std::wstring entry = Selected(kProfileList) + L":" + GetDlgItemText(kProfilePlpEdit);
    for (const std::wstring& part : SplitPieces(m_profileList, L'&'))
        if (ax::EqualsNoCase(part, entry)) return true;
    SetDlgItemText(kProfileMessage, Text(515));
    return false;
}

// Runs every check even after one has failed, so that each field shows its own message. This is
// why the call stands before "&& valid": the other way round, a first failure would skip the rest.
bool CC::ValidateInputs() {
    bool valid = CheckFrequencyOffset();
    valid = CheckBandwidth() && valid;
    valid = CheckSymbolRate() && valid;
    valid = CheckProfileList() && valid;
    const std::tuple<int, int, int> lists[] = {{kIsiBox, kIsiEdit, kIsiMessage}, {kLayerBox, kLayerEdit, kLayerMessage}};
    for (auto [box, edit, message] : lists) {
        const bool refused = Ticked(box) && Enabled(edit) && GetDlgItemText(edit).empty();
        SetDlgItemText(message, refused ? Text(370) : L"");
        valid = valid && !refused;
    }
    if (Ticked(kDsliceBox) && Enabled(kDslicePlpEdit)) {
        const int slice = SelectedSlice();
        const std::wstring stored = slice >= 1 && slice <= 255 ? m_dsliceLists[std::size_t(slice - 1)] : L"";
        // Text in the edit that differs from the stored list of the slice has not been added and
        // would be lost, so OK is refused.
        const bool refused = !ax::EqualsNoCase(GetDlgItemText(kDslicePlpEdit), stored);
        SetDlgItemText(kDsliceMessage, refused ? Text(515) : L"");
        valid = valid && !refused;
    } else {
        SetDlgItemText(kDsliceMessage, L"");
    }
    SetDlgItemText(kDiseqcMessage, L"");
    return valid;
}

void CC::OnBandwidthChanged() {
    const std::wstring text = GetDlgItemText(kBandwidthEdit);
    // Clearing a wrong entry below brings a second EN_CHANGE with an empty text; returning here
    // keeps the message on screen.
    if (text.empty()) return;
    const bool valid = text.find_first_not_of(L"0123456789.") == std::wstring::npos;
    SetDlgItemText(kBandwidthMessage, valid ? L"" : Text(310));
    if (!valid) SetDlgItemText(kBandwidthEdit, L"");
}

bool CC::PreTranslateMessage(Message& msg) {
    // No edit loses the focus on Enter, so its check on leaving does not run; ValidateInputs in
    // OnOkButton makes up for that.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        OnOkButton();
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

void CC::OnOkButton() {
    if (!ValidateInputs()) return;
    // The exchange holds the configuration edited until the result is written.
    const auto loaded = g_strPlanExchange;
    // A group that is not ticked or whose list is disabled writes an empty text, which clears any
    // value loaded before.
    auto fromList = [this](int index, int box, int list) {
        PlanExchange(index) = Ticked(box) && Enabled(list) ? Selected(list) : L"";
    };
    fromList(kSignalType, kTypeBox, kTypeList);
    fromList(kLnb, kLnbBox, kLnbList);
    fromList(kAnalogStd, kSystemBox, kSystemList);
    PlanExchange(kFreqOffset) =
        Ticked(kOffsetBox) && Enabled(kOffsetEdit) ? GetDlgItemText(kOffsetEdit) + L" FR OFFSET" : L"";
    std::wstring bandwidth;
    if (Ticked(kBandwidthBox)) {
        // While the box is ticked, UpdateBandwidthInput enables either the edit or the list, so
        // the state of the edit tells which of them holds the bandwidth.
        const std::wstring shown = Enabled(kBandwidthEdit) ? GetDlgItemText(kBandwidthEdit) : Selected(kBandwidthList);
        bandwidth = shown + plans::SignalTypeInfo().GetFrequencyUnit(PlanExchange(kBand), Selected(kTypeList)) + L" BW";
    }
    PlanExchange(kBandwidth) = bandwidth;
    PlanExchange(kSymbolRate) =
        Ticked(kSymbolRateBox) && Enabled(kSymbolRateEdit) ? GetDlgItemText(kSymbolRateEdit) + L" SYMB.RATE" : L"";
    fromList(kSpInv, kSpInvBox, kSpInvList);
    fromList(kCodeRate, kCodeRateBox, kCodeRateList);
    fromList(kConstellation, kConstellationBox, kConstellationList);
    fromList(kCarriers, kCarriersBox, kCarriersList);
    fromList(kGuard, kGuardBox, kGuardList);
    // The DiSEqC has no control: an edit keeps it, a new configuration has none.
    if (!m_edit) PlanExchange(kDiseqc).clear();
    // Band and polarization are written together or not at all, as LoadFromExchange ticks the
    // group only when it finds both.
    const bool sat = Ticked(kSatBox) && Enabled(kSatBandList);
    PlanExchange(kSatBand) = sat ? Selected(kSatBandList) : L"";
    PlanExchange(kPolarization) = sat ? Selected(kPolarizationList) : L"";
    PlanExchange(kIsi) = Ticked(kIsiBox) && Enabled(kIsiButton) ? GetDlgItemText(kIsiEdit) : L"";
    // Writes the entries that were added, not the text in the edit, which shows the selected
    // profile only.
    PlanExchange(kPlp) = Ticked(kProfileBox) && Enabled(kProfilePlpButton) ? m_profileList : L"";
    std::wstring slices;
    if (Ticked(kDsliceBox)) {
        // With list 0 for slice 1, list 5 for slice 7 and "300:2" among the others, the loop gives
        // "1:0 &7:5 &", the cut takes off the last two characters, and the result is "1:0
        // &7:5&300:2". LoadDsliceLists trims each piece, so the space before '&' does no harm.
        for (int n = 1; n <= 255; ++n)
            if (!m_dsliceLists[std::size_t(n - 1)].empty())
                slices += std::to_wstring(n) + L":" + m_dsliceLists[std::size_t(n - 1)] + L" &";
        if (!slices.empty()) slices.resize(slices.size() - 2);
        for (const std::wstring& other : m_otherDslices)
            slices += (slices.empty() ? L"" : L"&") + other;
    }
    PlanExchange(kDslice) = slices;
    PlanExchange(kLayer) = Ticked(kLayerBox) && Enabled(kLayerButton) ? GetDlgItemText(kLayerEdit) : L"";
    // An edit keeps what the user could not change: the values the configuration's own signal type offers no
    // check box for (the plan files take a code rate for DVB-T2, which the type's choices leave out), and
    // those of a configuration without a signal type that is left without one (its offset, which ANALOG's
    // rule hides).
    if (m_edit && ax::EqualsNoCase(PlanExchange(kSignalType), loaded[kSignalType]))
        for (const GroupControls& group : Groups())
            if (!GetDlgItem(group.box).IsWindowVisible())
                for (int index : group.exchange)
                    PlanExchange(index) = loaded[std::size_t(index)];
    // Closing comes last because IsWindowVisible, used above, is false for any child of a hidden
    // window; with the dialog gone every group would look hidden.
    PlanExchange(kMode) = L"OK";
    EndDialog(IDOK);
}

// Apart from the mode, this class writes exchange texts only in OnOkButton, so its own changes to
// the configuration end here with the dialog.
void CC::OnCancelButton() {
    PlanExchange(kMode) = L"Cancel";
    EndDialog(IDCANCEL);
}
