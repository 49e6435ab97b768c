/*
 * Runs the page on which channel plans are browsed and edited. Records live in PlanTable; the Load
 * methods copy one plan or channel into the shared PlanExchange texts, the Fill methods build list
 * rows, mostly from those texts, and the Store methods write the texts back. Selection drives the
 * page: list notifications reach FollowPlanList and FollowChannelList, which compare the row with
 * CurrentPlan and CurrentChannel and reload when it differs. Row numbers double as indexes into
 * the records, so a plan's channels are sorted before their rows are filled. Button states follow
 * from row counts.
 */
#include "planeditor/ChannelPlanEditor.h"

#include "app/FamilyCatalogue.h"
#include "foundation/Globals.h"
#include "planeditor/EditorLists.h"
#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "platform/Text.h"
#include "tools/HostControls.h"
#include "tools/TabControl.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"


using namespace ax::ui;
using namespace plan_editor_ids;
using namespace plan_exchange;
using plans::ChannelPlanRecord;
using plans::LanguageText;

namespace {

constexpr int kBackgroundBitmap = 354;

// The 20 buttons in the order of the page's members.
constexpr int kButtonIds[20] = {kLoadPlanSet, kLoadOnePlan, kSavePlanSet,  kSaveOnePlan,    kReceivePlans,
                                kSendPlan,    kSendOnePlan, kPlanDownload, kNewPlan,        kEditPlan,
                                kDelPlan,     kNewChannel,  kEditChannel,  kDeleteChannel,  kAddValues,
                                kEditValues,  kDeleteValue, kAddConfig,    kEditConfig,     kDeleteConfigValue};

// The edit buttons draw their text in the colour of what they do while enabled, and white while disabled.
constexpr Colour kEditText = RGB(0, 0, 0), kDeleteText = RGB(255, 0, 0), kDisabledText = RGB(255, 255, 255);
constexpr std::pair<int, Colour> kButtonTextColours[] = {
    {kNewPlan, kEditText},      {kEditPlan, kEditText},          {kAddValues, kEditText},
    {kEditValues, kEditText},   {kNewChannel, kEditText},        {kEditChannel, kEditText},
    {kAddConfig, kEditText},    {kEditConfig, kEditText},        {kSaveOnePlan, kEditText},
    {kSavePlanSet, kEditText},  {kDelPlan, kDeleteText},         {kDeleteValue, kDeleteText},
    {kDeleteChannel, kDeleteText}, {kDeleteConfigValue, kDeleteText}};
// The line between the edit buttons and the file buttons, which has no id of its own.
constexpr Colour kSeparatorText = RGB(0, 255, 0);

// Builds a two-word caption from two language texts, so Joined(204, 296) is text 204, a space and
// text 296.
std::wstring Joined(int first, int second) {
    return LanguageText(first) + L" " + LanguageText(second);
}

// A channel beyond the end of the centre list counts as 0, which puts it before the channels with
// a positive centre when SortChannels runs. Only the upper bound is tested, so the index must not
// be negative.
float CentreValue(const ChannelPlanRecord& plan, int channel) {
    const auto& centres = plan.CentreFrequencyList;
    return channel < int(centres.size()) ? plans::LeadingFloat(centres[std::size_t(channel)]) : 0.0f;
}

// A channel is spread over parallel lists and held together by its index alone, so a move has to
// go through the lists of ChannelLists together.
void SwapChannels(ChannelPlanRecord& plan, int i, int j) {
    for (auto list : ChannelPlanRecord::ChannelLists) {
        auto& texts = plan.*list;
        if (i < int(texts.size()) && j < int(texts.size())) std::swap(texts[std::size_t(i)], texts[std::size_t(j)]);
    }
}

// An index outside the list reads as an empty text, the same as a value that is not set. The value
// lists may therefore be shorter than the list of channel names.
std::wstring EntryOf(const plans::TextList& list, int c) {
    return c >= 0 && c < int(list.size()) ? list[std::size_t(c)] : std::wstring();
}

} // namespace

// Hands the tools window a factory instead of a page: the editor object comes into being when the
// factory is called.
void RegisterPlanEditor() {
    RegisterToolsTab(kPlanEditorTab, [] { return std::make_unique<ChannelPlanEditor>(); });
}

ChannelPlanEditor::ChannelPlanEditor() : Dialog(kTemplate), PlanTable(std::make_unique<plans::ChannelPlanTable>()) {}

ChannelPlanEditor::~ChannelPlanEditor() = default;

// Controls are attached first, then handlers and columns are set up, and RefreshPage comes last
// because it counts the rows of the attached lists.
bool ChannelPlanEditor::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_CHANNEL"), *this, kTemplate, 96.0);
    Invalidate();
    // m_buttons[i] belongs to kButtonIds[i], so a change in the order of the ids changes which
    // member draws which button.
    for (int i = 0; i < 20; ++i)
        SubclassDlgItem(kButtonIds[i], m_buttons[i]);
    // The plan list is a global control, while the other three lists are members of the page.
    SubclassDlgItem(kPlanList, g_PlanListCtrl);
    SubclassDlgItem(kDefaultsList, DefaultsList);
    SubclassDlgItem(kChannelList, ChannelList);
    SubclassDlgItem(kConfigList, ConfigList);
    // The id -1 is shared by controls without an id of their own, so another such control on the
    // template would take this colour as well.
    for (Window& child : GetChildren())
        if (child.GetDlgCtrlID() == -1) child.SetCtlColors(kSeparatorText, kNoColour);

    // These 13 buttons run methods of the page itself; the other seven of the 20 are wired to the
    // transfer commands below.
    const std::pair<int, void (ChannelPlanEditor::*)()> commands[] = {
        {kNewPlan, &ChannelPlanEditor::OnNewPlan},
        {kEditPlan, &ChannelPlanEditor::OnEditPlan},
        {kDelPlan, &ChannelPlanEditor::OnDelPlan},
        {kAddValues, &ChannelPlanEditor::OnAddValues},
        {kEditValues, &ChannelPlanEditor::OnEditValues},
        {kDeleteValue, &ChannelPlanEditor::OnDeleteDefaultValue},
        {kNewChannel, &ChannelPlanEditor::OnNewChannel},
        {kEditChannel, &ChannelPlanEditor::OnEditChannel},
        {kDeleteChannel, &ChannelPlanEditor::OnDeleteChannel},
        {kAddConfig, &ChannelPlanEditor::OnAddConfig},
        {kEditConfig, &ChannelPlanEditor::OnEditConfig},
        {kDeleteConfigValue, &ChannelPlanEditor::OnDeleteConfigValue},
        {kPlanDownload, &ChannelPlanEditor::OnPlanDownload}};
    // The member pointer is copied into the lambda, because the table and its entry are gone by
    // the time a button is pressed.
    for (const auto& entry : commands)
        HandleCommand(entry.first, [this, command = entry.second] { (this->*command)(); });
    const std::pair<int, void (plantx::PlanCommands::*)()> transfers[] = {
        {kLoadOnePlan, &plantx::PlanCommands::OnLoadOnePlan}, {kLoadPlanSet, &plantx::PlanCommands::OnLoadPlanSet},
        {kSaveOnePlan, &plantx::PlanCommands::OnSaveOnePlan}, {kSavePlanSet, &plantx::PlanCommands::OnSavePlanSet},
        {kReceivePlans, &plantx::PlanCommands::OnReceivePlans}, {kSendOnePlan, &plantx::PlanCommands::OnSendOnePlan},
        {kSendPlan, &plantx::PlanCommands::SendAllPlans}};
    for (const auto& entry : transfers)
        HandleCommand(entry.first, [this, command = entry.second] { (m_transfers.*command)(); });

    // Clicks and selection changes are handled separately: LVN_ITEMCHANGED also covers the arrow
    // keys and selections made by code, while NM_CLICK covers clicks that change no row, such as
    // one on the row already shown.
    HandleNotify(kPlanList, NM_CLICK, [this](const Notify&) { OnPlanListClick(); });
    HandleNotify(kChannelList, NM_CLICK, [this](const Notify&) { OnChannelListClick(); });
    HandleNotify(kPlanList, LVN_ITEMCHANGED, [this](const Notify&) { FollowPlanList(); });
    HandleNotify(kChannelList, LVN_ITEMCHANGED, [this](const Notify&) { FollowChannelList(); });
    // A double click edits what its row shows, and only while that row alone is highlighted.
    HandleNotify(kPlanList, NM_DBLCLK, [this](const Notify& n) {
        if (editor_lists::AloneHighlightedAt(g_PlanListCtrl, n.point)) OnEditPlan();
    });
    // The click handler runs first so that a double click below the rows brings the former
    // channel's highlight back. The test of the clicked point then decides whether there is a row
    // to edit.
    HandleNotify(kChannelList, NM_DBLCLK, [this](const Notify& n) {
        OnChannelListClick();
        if (editor_lists::AloneHighlightedAt(ChannelList, n.point)) OnEditChannel();
    });
    HandleNotify(kDefaultsList, NM_DBLCLK, [this](const Notify& n) {
        if (editor_lists::AloneHighlightedAt(DefaultsList, n.point)) OnEditValues();
    });
    HandleNotify(kConfigList, NM_DBLCLK, [this](const Notify& n) {
        if (editor_lists::AloneHighlightedAt(ConfigList, n.point)) OnEditConfig();
    });
    // For WM_SHOWWINDOW the first parameter is nonzero when the window is being shown and zero
    // when it is being hidden.
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        OnShowWindow(shown != 0);
        return LRESULT(0);
    });

    // With -1 no channel is marked to be followed: the comparison with a row number in
    // SortChannels cannot succeed for it.
    ChannelToSelect = -1;
    const std::pair<ListCtrl*, int> columns[] = {
        {&ChannelList, 175}, {&g_PlanListCtrl, 120}, {&ConfigList, 120}, {&DefaultsList, 100}};
    for (auto [list, width] : columns)
        list->InsertColumn(0, L"", LVCFMT_LEFT, width);
    RefreshPage();
    SetControlTexts();
    return true;
}

// Returning true tells Windows that the background is done; otherwise the default erasing could
// paint over the bitmap.
bool ChannelPlanEditor::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    return true;
}

// Tooltips are built anew on each showing because they take their texts when they are created.
// Captions are set on hiding too, so both pick up the language texts in force at that moment.
void ChannelPlanEditor::OnShowWindow(bool shown) {
    if (shown) {
        RefreshPage();
        CreateTooltips();
    }
    SetControlTexts();
}

// Brings the look of the page, the button states and the resource settings up to date. It does not
// refill the lists, so a selection survives it.
void ChannelPlanEditor::RefreshPage() {
    for (int id : {kPlanListLabel, kChannelsLabel, kConfigLabel, kDefaultsLabel}) {
        Label label = Item<Label>(id);
        label.SetTextColor(RGB(0, 0, 0));
        label.SetFont(L"Arial", 14, 700);
        label.SetTransparent();
    }
    UpdateButtonStates();
    RepaintControls();
    GetChannelPlanResourceInfo();
}

// Invalidate merely marks the controls; they are drawn when the next paint messages are handled.
void ChannelPlanEditor::RepaintControls() {
    for (int id : kButtonIds)
        GetDlgItem(id).Invalidate();
    for (int id : {kPlanListLabel, kChannelsLabel, kConfigLabel, kDefaultsLabel})
        GetDlgItem(id).Invalidate();
}

// The captions come from numbered language texts, either one text or two joined by a space.
// kAddValues and kAddConfig share the pair 218 and 207, so a change to those texts shows on both
// buttons.
void ChannelPlanEditor::SetControlTexts() {
    const std::pair<int, int> single[] = {{kLoadPlanSet, 196},  {kLoadOnePlan, 197},   {kReceivePlans, 198},
                                          {kSavePlanSet, 199},  {kSaveOnePlan, 200},   {kSendPlan, 201},
                                          {kSendOnePlan, 202},  {kPlanDownload, 389},  {kPlanListLabel, 203},
                                          {kDefaultsLabel, 213}, {kChannelsLabel, 210}, {kConfigLabel, 221},
                                          {kNewChannel, 211},   {kDeleteChannel, 212}};
    for (auto [id, text] : single)
        SetDlgItemText(id, LanguageText(text));
    const std::tuple<int, int, int> joined[] = {
        {kNewPlan, 204, 296},   {kEditPlan, 549, 296},     {kDelPlan, 206, 296},
        {kAddValues, 218, 207}, {kEditValues, 549, 207},   {kDeleteValue, 206, 207},
        {kEditChannel, 549, 205}, {kAddConfig, 218, 207},  {kEditConfig, 549, 207},
        {kDeleteConfigValue, 206, 207}};
    for (auto [id, first, second] : joined)
        SetDlgItemText(id, Joined(first, second));
}

// Assigning the new control destroys the one from the previous showing, so the tools do not pile
// up. Activate comes after the tools have been added.
void ChannelPlanEditor::CreateTooltips() {
    Tooltip = std::make_unique<ToolTipCtrl>();
    Tooltip->Create(*this);
    const std::pair<int, int> single[] = {{kLoadPlanSet, 410},  {kLoadOnePlan, 411},   {kSavePlanSet, 412},
                                          {kSaveOnePlan, 413},  {kReceivePlans, 414},  {kSendPlan, 415},
                                          {kSendOnePlan, 416},  {kNewPlan, 421},       {kDelPlan, 422},
                                          {kDeleteConfigValue, 425}, {kDeleteValue, 425}, {kNewChannel, 443},
                                          {kDeleteChannel, 444}};
    for (auto [id, text] : single)
        Tooltip->AddTool(GetDlgItem(id), LanguageText(text));
    const std::tuple<int, int, int> joined[] = {{kPlanDownload, 296, 64}, {kAddValues, 218, 207},
                                                {kAddConfig, 218, 207},   {kEditValues, 549, 207},
                                                {kEditConfig, 549, 207},  {kEditChannel, 549, 205}};
    for (auto [id, first, second] : joined)
        Tooltip->AddTool(GetDlgItem(id), Joined(first, second));
    Tooltip->Activate(true);
}

// The Delete key acts on whichever list has the focus. It does not look at the button states, so
// the delete handlers cannot count on their button being enabled or a row being selected. The
// message then goes on to the base class as usual.
bool ChannelPlanEditor::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE) {
        if (g_PlanListCtrl.HasFocus())
            OnDelPlan();
        else if (ConfigList.HasFocus())
            OnDeleteConfigValue();
        else if (ChannelList.HasFocus())
            OnDeleteChannel();
        else if (DefaultsList.HasFocus())
            OnDeleteDefaultValue();
    }
    return Dialog::PreTranslateMessage(msg);
}

// Finds the entry named ChannelPlan in a text of entries parted by '&' with fields parted by '*'.
// "ChannelPlan*plans*EMPTY*xml" gives RootPath "plans", an empty RootTag and FileExtension "xml".
// The first match ends the search; without one the four members keep what they held.
void ChannelPlanEditor::GetChannelPlanResourceInfo() {
    int entries = 0;
    for (const std::wstring& entry : SplitPieces(g_strMorvenResources.Get(), L'&')) {
        // The counter rises before the test, so 50 entries are looked at and the 51st ends the
        // search.
        if (++entries > 50) break;
        std::vector<std::wstring> fields = SplitPieces(entry, L'*');
        // Missing fields become empty and surplus ones are dropped, so the indexes 0 to 3 below
        // exist however short the entry is.
        fields.resize(4);
        if (fields[0] != L"ChannelPlan") continue;
        for (std::wstring& field : fields)
            if (field == L"EMPTY") field.clear();
        ResourceName = fields[0];
        RootPath = fields[1];
        RootTag = fields[2];
        FileExtension = fields[3];
        return;
    }
}

// Derives the text colour from the window's enabled state, so it has to run after that state has
// changed. A button that already has the right colour is left alone.
void ChannelPlanEditor::ColourButtons() {
    for (auto [id, enabledColour] : kButtonTextColours) {
        Window button = GetDlgItem(id);
        const Colour text = button.IsWindowEnabled() ? enabledColour : kDisabledText;
        if (button.GetCtlTextColor() != text) button.SetCtlColors(text, kNoColour);
    }
}

// The order matters: ColourButtons reads the enabled states that SetButtonStates has just set.
void ChannelPlanEditor::UpdateButtonStates() {
    SetButtonStates();
    ColourButtons();
}

// Works from the outside in: without plans nearly everything is off, without channels the channel,
// configuration and save buttons are off, and after that the number of selected channels decides.
// Loading, receiving, sending and downloading are not touched here.
void ChannelPlanEditor::SetButtonStates() {
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            GetDlgItem(id).EnableWindow(on);
    };
    enable({kNewPlan}, true);
    if (g_PlanListCtrl.GetItemCount() == 0) {
        enable({kEditPlan, kDelPlan, kNewChannel, kAddValues, kEditValues, kDeleteValue, kEditChannel,
                kDeleteChannel, kAddConfig, kEditConfig, kDeleteConfigValue, kSaveOnePlan, kSavePlanSet},
               false);
        return;
    }
    enable({kEditPlan, kDelPlan, kNewChannel}, true);
    const bool defaults = DefaultsList.GetItemCount() > 0;
    // Adding and editing default values exclude each other: the first is offered while the plan
    // has none, the second as soon as one row exists.
    enable({kAddValues}, !defaults);
    enable({kEditValues, kDeleteValue}, defaults);
    if (ChannelList.GetItemCount() == 0) {
        enable({kEditChannel, kDeleteChannel, kAddConfig, kEditConfig, kDeleteConfigValue, kSaveOnePlan,
                kSavePlanSet},
               false);
        return;
    }
    // Saving needs a plan on display that has at least one channel; a plan with default values
    // alone does not enable it.
    enable({kSaveOnePlan, kSavePlanSet}, true);
    const int selected = ChannelList.GetSelectedCount();
    if (selected == 1) {
        const bool configuration = ConfigList.GetItemCount() > 0;
        enable({kEditChannel, kDeleteChannel}, true);
        enable({kAddConfig}, !configuration);
        enable({kEditConfig, kDeleteConfigValue}, configuration);
    } else if (selected > 1) {
        // kNewChannel was switched on further up for any plan, so it has to be taken back here.
        // Adding a configuration stays possible for several channels at once, whether or not they
        // have one already.
        enable({kNewChannel, kEditChannel, kEditConfig, kDeleteConfigValue}, false);
        enable({kDeleteChannel, kAddConfig}, true);
    }
}

// Locks or unlocks the page and the host's menu bar together. Unlocking switches the listed
// controls on without looking at the lists, so UpdateButtonStates is what fits the buttons to the
// contents again.
void ChannelPlanEditor::EnableControls(bool enable) {
    for (int id : {kPlanList, kChannelList, kConfigList, kDefaultsList, kReceivePlans, kLoadPlanSet, kLoadOnePlan,
                   kSendPlan, kSaveOnePlan, kSendOnePlan, kSavePlanSet, kNewPlan, kDelPlan, kNewChannel,
                   kDeleteChannel, kDeleteConfigValue, kDeleteValue})
        GetDlgItem(id).EnableWindow(enable);
    ColourButtons();
    Window parent = GetParent();
    if (!parent) return;
    if (enable)
        EnableMenuBar(parent);
    else
        DisableMenuBar(parent);
}

// Takes one record for each row of the plan list, from slot 0 upwards. It must therefore run while
// the rows are still there; with an empty list it would clear no record.
void ChannelPlanEditor::ClearAllPlans() {
    // The emptied records hold no change of the user's any more, so neither they nor the page count as unsaved.
    for (int i = 0; i < g_PlanListCtrl.GetItemCount(); ++i)
        PlanTable->ClearPlan(i);
    g_bPlanModified = false;
}

// Row n has to show slot n of the table, because the selected row number is used as the index into
// PlanTable throughout the page.
void ChannelPlanEditor::AddPlanToList(int n) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    g_PlanListCtrl.InsertItem(n, plans::PlanRowText(plan));
    g_PlanListCtrl.SetFocus();
    // The selection call for every row leaves the last row selected in this single-selection list.
    editor_lists::Select(g_PlanListCtrl, g_PlanListCtrl.GetItemCount() - 1);
    g_PlanListCtrl.EnsureVisible(g_PlanListCtrl.GetItemCount() - 1);
}

// Besides filling the three header texts this makes n the current plan. ShowSelectedPlan relies on
// that: when it highlights the row again later, FollowPlanList sees no difference and does not
// start over.
void ChannelPlanEditor::LoadPlanHeader(int n) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    PlanExchange(kPlanName) = plan.PlanName;
    PlanExchange(kBand) = plan.Band;
    PlanExchange(kProtection) = plan.Protection;
    CurrentPlan = n;
}

// Copies the nine default values into the exchange. The same nine appear in StorePlanDefaults,
// ClearPlanDefaults and ClearDefaultsExchange, so a new default value has to be added in all four
// places.
void ChannelPlanEditor::LoadPlanDefaults(int n) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    PlanExchange(kDefaultType) = plan.DefaultSignalType;
    PlanExchange(kDefaultAnalogStd) = plan.DefaultAnalogStd;
    PlanExchange(kDefaultLnb) = plan.DefaultLnb;
    PlanExchange(kDefaultBandwidth) = plan.DefaultBandwidth;
    PlanExchange(kDefaultDiseqc) = plan.DefaultDiseqc;
    PlanExchange(kLocOscBand) = plan.LocOscBand;
    PlanExchange(kLocOscLow) = plan.LocOscLow;
    PlanExchange(kLocOscHigh) = plan.LocOscHigh;
    PlanExchange(kLocOscC) = plan.LocOscC;
}

// Overwrites the record with whatever the exchange holds, empty texts included, so the exchange
// must hold the texts meant for plan n at this point.
void ChannelPlanEditor::StorePlanHeader(int n) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    plan.PlanName = PlanExchange(kPlanName);
    plan.Band = PlanExchange(kBand);
    plan.Protection = PlanExchange(kProtection);
    CurrentPlan = n;
}

void ChannelPlanEditor::StorePlanDefaults(int n) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    plan.DefaultSignalType = PlanExchange(kDefaultType);
    plan.DefaultAnalogStd = PlanExchange(kDefaultAnalogStd);
    plan.DefaultLnb = PlanExchange(kDefaultLnb);
    plan.DefaultBandwidth = PlanExchange(kDefaultBandwidth);
    plan.DefaultDiseqc = PlanExchange(kDefaultDiseqc);
    plan.LocOscBand = PlanExchange(kLocOscBand);
    plan.LocOscC = PlanExchange(kLocOscC);
    plan.LocOscLow = PlanExchange(kLocOscLow);
    plan.LocOscHigh = PlanExchange(kLocOscHigh);
}

// Empties the record alone. The exchange keeps its texts until ClearDefaultsExchange runs, and the
// list is filled from the exchange.
void ChannelPlanEditor::ClearPlanDefaults(int n) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    for (std::wstring* field : {&plan.DefaultSignalType, &plan.DefaultAnalogStd, &plan.DefaultBandwidth,
                                &plan.DefaultLnb, &plan.DefaultDiseqc, &plan.LocOscBand, &plan.LocOscLow,
                                &plan.LocOscHigh, &plan.LocOscC})
        field->clear();
}

// Sets the carrier choice to "CENTER" for each channel loaded and leaves kSpacing as it is.
// Resetting m_severalChannelsShown records that the page is about one channel again.
void ChannelPlanEditor::LoadChannel(int n, int c) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    PlanExchange(kChannelName) = EntryOf(plan.ChannelNameList, c);
    PlanExchange(kFrequency) = EntryOf(plan.FrequencyList, c);
    PlanExchange(kCentre) = EntryOf(plan.CentreFrequencyList, c);
    PlanExchange(kCarrierChoice) = L"CENTER";
    CurrentChannel = c;
    CurrentPlan = n;
    m_severalChannelsShown = false;
}

// The exchange index kConfiguration[i] and the list ConfigurationLists[i] are matched by position,
// so the two tables must keep the same order and length.
void ChannelPlanEditor::LoadChannelConfiguration(int n, int c) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    for (std::size_t i = 0; i < ChannelPlanRecord::ConfigurationLists.size(); ++i)
        PlanExchange(kConfiguration[i]) = EntryOf(plan.*ChannelPlanRecord::ConfigurationLists[i], c);
}

void ChannelPlanEditor::StoreChannelConfiguration(int n, int c) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    for (std::size_t i = 0; i < ChannelPlanRecord::ConfigurationLists.size(); ++i) {
        auto& list = plan.*ChannelPlanRecord::ConfigurationLists[i];
        // A list that ends before channel c is filled up with empty texts. Storing to channel 4 in
        // a list of two entries makes it five long, with entries 2 and 3 empty.
        if (c >= int(list.size())) list.resize(std::size_t(c) + 1);
        list[std::size_t(c)] = PlanExchange(kConfiguration[i]);
    }
}

// Opens a gap at c so that the configurations of later channels keep in step when a channel is put
// in before them. A list shorter than c gets the empty text at its end: with two entries and c = 5
// it lands at index 2, and channel 5 still reads as empty through EntryOf. The names and
// frequencies are not part of this.
void ChannelPlanEditor::InsertEmptyConfiguration(int n, int c) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    for (auto list : ChannelPlanRecord::ConfigurationLists) {
        auto& texts = plan.*list;
        texts.insert(texts.begin() + std::min<std::ptrdiff_t>(c, std::ptrdiff_t(texts.size())), std::wstring());
    }
}

// The plan index is checked before the table is read, so -1 or a number past the last slot gives
// false without touching a record.
bool ChannelPlanEditor::HasChannel(int n, int c) const {
    return n >= 0 && n < plans::ChannelPlanTable::kSlots && c >= 0 && c < (*PlanTable)[n].Channels();
}

// Erases the same position in the channel's parallel lists, so later channels move up by one and
// stay aligned. A list that ends before c has no entry to remove. The index c must not be
// negative.
void ChannelPlanEditor::RemoveChannel(int n, int c) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    for (auto list : ChannelPlanRecord::ChannelLists) {
        auto& texts = plan.*list;
        if (c < int(texts.size())) texts.erase(texts.begin() + c);
    }
}

void ChannelPlanEditor::ClearExchange() {
    for (int i : {kPlanName, kBand, kProtection})
        PlanExchange(i).clear();
    ClearDefaultsExchange();
    ClearChannelExchange();
    ClearConfigurationExchange();
}

void ChannelPlanEditor::ClearDefaultsExchange() {
    for (int i : {kDefaultType, kDefaultAnalogStd, kDefaultBandwidth, kDefaultLnb, kLocOscBand, kLocOscLow,
                  kLocOscHigh, kLocOscC, kDefaultDiseqc})
        PlanExchange(i).clear();
}

// The configuration goes with the channel it belongs to. Clearing also matters for kSpacing, which
// LoadChannel does not set and which would otherwise carry over from the channel before.
void ChannelPlanEditor::ClearChannelExchange() {
    for (int i : {kChannelName, kFrequency, kSpacing, kCarrierChoice, kCentre})
        PlanExchange(i).clear();
    ClearConfigurationExchange();
}

void ChannelPlanEditor::ClearConfigurationExchange() {
    for (int i : kConfiguration)
        PlanExchange(i).clear();
}

// The rows come from the exchange, so LoadPlanDefaults has to run first. DefaultValueOf later
// finds a value again by its row text, so both must change together.
void ChannelPlanEditor::FillDefaultsList() {
    DefaultsList.DeleteAllItems();
    for (int i : {kDefaultType, kDefaultAnalogStd, kDefaultLnb, kDefaultBandwidth, kDefaultDiseqc})
        if (!PlanExchange(i).empty()) DefaultsList.InsertItem(DefaultsList.GetItemCount(), PlanExchange(i));
    // The oscillator setting takes one row for up to three frequencies. Low "9750" and high
    // "10600" give "Low : 9750 MHz High :10600 MHz", while for BAND_C the one frequency is
    // followed by " MHz".
    if (!PlanExchange(kLocOscBand).empty()) {
        const std::wstring row = PlanExchange(kLocOscBand) == L"BAND_C"
                                     ? PlanExchange(kLocOscC) + L" MHz"
                                     : L"Low : " + PlanExchange(kLocOscLow) + L" MHz High :" +
                                           PlanExchange(kLocOscHigh) + L" MHz";
        DefaultsList.InsertItem(DefaultsList.GetItemCount(), row);
    }
    editor_lists::Select(DefaultsList, 0);
    DefaultsList.EnsureVisible(0);
    // This takes the focus away from the plan list, which is why ShowSelectedPlan gives it back at
    // its end.
    DefaultsList.SetFocus();
}

// Row i shows channel i, so sorting has to be finished before. Plans of band TER show the centre
// frequency, others the entry of FrequencyList: name "21" with centre "474" becomes "21(474.00)".
void ChannelPlanEditor::FillChannelList(int n) {
    const ChannelPlanRecord& plan = (*PlanTable)[n];
    ChannelList.DeleteAllItems();
    for (int i = 0; i < plan.Channels(); ++i) {
        const float value = plan.Band == L"TER" ? CentreValue(plan, i)
                                                : plans::LeadingFloat(EntryOf(plan.FrequencyList, i));
        ChannelList.InsertItem(i, plan.ChannelNameList[std::size_t(i)] + plans::Format(L"(%.2f)", double(value)));
    }
}

// Shows the exchange's configuration, with a row for each value that is set. Words such as "ISI",
// "LAYER" and "SAT" are more than decoration: ConfigurationValueOf recognises the row by them.
void ChannelPlanEditor::FillConfigurationList() {
    ConfigList.DeleteAllItems();
    auto add = [this](const std::wstring& row) { ConfigList.InsertItem(ConfigList.GetItemCount(), row); };
    for (int i : {kSignalType, kAnalogStd, kFreqOffset})
        if (!PlanExchange(i).empty()) add(PlanExchange(i));
    if (!PlanExchange(kBandwidth).empty()) add(editor_lists::BandwidthRow(PlanExchange(kBandwidth)));
    for (int i : {kLnb, kSymbolRate, kSpInv, kCodeRate, kConstellation, kCarriers, kGuard})
        if (!PlanExchange(i).empty()) add(PlanExchange(i));
    if (!PlanExchange(kPlp).empty()) add(editor_lists::FormatPlpList(PlanExchange(kPlp)));
    if (!PlanExchange(kIsi).empty()) add(L"ISI : " + PlanExchange(kIsi));
    if (!PlanExchange(kLayer).empty()) add(L"LAYER : " + PlanExchange(kLayer));
    if (!PlanExchange(kDiseqc).empty()) add(PlanExchange(kDiseqc));
    if (!PlanExchange(kSatBand).empty() && !PlanExchange(kPolarization).empty())
        add(L"SAT : " + PlanExchange(kSatBand) + L" - " + PlanExchange(kPolarization));
    if (!PlanExchange(kDslice).empty()) add(editor_lists::FormatDsliceList(PlanExchange(kDslice)));
    editor_lists::Select(ConfigList, 0);
    ConfigList.EnsureVisible(0);
    ConfigList.SetFocus();
}

// The exchange is cleared and loaded before the lists are filled from it, and the buttons come
// after the lists because their states depend on the row counts. Without a selected row nothing
// changes.
void ChannelPlanEditor::ShowSelectedPlan() {
    const int n = editor_lists::FirstSelected(g_PlanListCtrl);
    if (n < 0) return;
    ClearExchange();
    LoadPlanHeader(n);
    LoadPlanDefaults(n);
    FillDefaultsList();
    if ((*PlanTable)[n].Channels() > 0) {
        // Sorting may move ChannelToSelect, so it is set to 0 afterwards to match the first row
        // shown below.
        SortChannels(n);
        ChannelToSelect = 0;
        FillChannelList(n);
        editor_lists::Select(ChannelList, 0);
        ChannelList.EnsureVisible(0);
        LoadChannel(n, 0);
        LoadChannelConfiguration(n, 0);
        FillConfigurationList();
    } else {
        ChannelList.DeleteAllItems();
        ConfigList.DeleteAllItems();
    }
    UpdateButtonStates();
    editor_lists::Select(g_PlanListCtrl, n);
    g_PlanListCtrl.EnsureVisible(n);
    g_PlanListCtrl.SetFocus();
}

// Sorts the channels by rising centre frequency and lets ChannelToSelect follow one channel that
// is out of place. Centres 100, 200, 300, 150 with channel 3 marked: the first swap is of 1 and 3,
// so the mark becomes 1. Centres 100, 400, 200, 300 with channel 1 marked: the first swap does not
// lie before the mark, so it takes the place of the last swap, 3. The tracking assumes that the
// other channels are already in order.
void ChannelPlanEditor::SortChannels(int n) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    const int count = plan.Channels();
    bool first = true, untouched = true;
    int last = 0;
    for (int i = 0; i < count; ++i) {
        float key = CentreValue(plan, i);
        for (int j = i + 1; j < count; ++j) {
            // Equal centres are not swapped with each other, and a list already in order passes
            // without a swap and leaves ChannelToSelect alone.
            if (CentreValue(plan, j) >= key) continue;
            SwapChannels(plan, i, j);
            // Slot i now holds another channel, so the key is read again; the rest of the inner
            // loop has to compare with the smaller value.
            key = CentreValue(plan, i);
            if (first && ChannelToSelect > i) {
                ChannelToSelect = i;
                untouched = false;
            }
            first = false;
            last = j;
        }
    }
    // Reached with swaps made but the mark not moved forward: the marked channel has wandered
    // towards the end, and the last swap tells where it stopped.
    if (untouched && !first) ChannelToSelect = last;
}

// By now the lost highlight has gone through FollowPlanList, and ShowNoPlan has put the row into
// m_planLeft and set CurrentPlan to -1, which is what the first test looks for.
void ChannelPlanEditor::OnPlanListClick() {
    // A click on the empty area below the plans highlights the plan shown before again.
    if (CurrentPlan < 0) editor_lists::Select(g_PlanListCtrl, m_planLeft);
    const int mark = editor_lists::FirstSelected(g_PlanListCtrl);
    if (mark < 0) return;
    editor_lists::Select(g_PlanListCtrl, mark);
    g_PlanListCtrl.EnsureVisible(mark);
    // A click on the plan shown shows it afresh, from its first channel.
    ShowSelectedPlan();
    g_PlanListCtrl.EnsureVisible(mark, true);
    g_PlanListCtrl.SetFocus();
}

// One change of row can bring several notifications, with a moment in which no row is selected.
// The comparisons with CurrentPlan make repeats harmless: a plan already shown is not loaded
// again, and an empty page is not emptied twice.
void ChannelPlanEditor::FollowPlanList() {
    const int n = editor_lists::FirstSelected(g_PlanListCtrl);
    if (n >= 0 && n != CurrentPlan) ShowSelectedPlan();
    if (n < 0 && CurrentPlan >= 0) ShowNoPlan();
}

// Notes the plan in m_planLeft before the index is lost, for OnPlanListClick. The indexes become
// -1 before the channel list is emptied, so a notification from that list finds nothing to do in
// FollowChannelList.
void ChannelPlanEditor::ShowNoPlan() {
    m_planLeft = CurrentPlan;
    CurrentPlan = CurrentChannel = -1;
    ClearExchange();
    DefaultsList.DeleteAllItems();
    ChannelList.DeleteAllItems();
    ConfigList.DeleteAllItems();
    UpdateButtonStates();
}

// Merely highlights the row; the contents follow through the selection notification if the plan is
// not the one shown. UpdateWindow paints what is pending at once.
void ChannelPlanEditor::ShowPlan(int n) {
    editor_lists::Select(g_PlanListCtrl, n);
    g_PlanListCtrl.EnsureVisible(n);
    UpdateWindow();
}

// A click that leaves a selection needs nothing here, as FollowChannelList has dealt with it.
// Otherwise m_channelLeft, noted by ShowNoChannel, names the row to go back to.
void ChannelPlanEditor::OnChannelListClick() {
    if (ChannelList.GetSelectedCount() > 0) return;
    // A click on the empty area below the channels highlights the channel shown before again, which the page
    // then shows.
    ChannelList.SetFocus();
    editor_lists::Select(ChannelList, m_channelLeft);
    ChannelList.EnsureVisible(m_channelLeft);
    UpdateButtonStates();
}

void ChannelPlanEditor::FollowChannelList() {
    const int selected = ChannelList.GetSelectedCount();
    const int c = editor_lists::FirstSelected(ChannelList);
    if (selected > 1) return ShowMultiChannelSelection();
    if (selected == 0 && CurrentChannel >= 0) return ShowNoChannel();
    // The same channel is normally skipped, but not after a multiple selection: that emptied the
    // configuration list and changed the buttons while CurrentChannel kept its value, so going
    // back to that channel has to fill the page again.
    if (selected == 0 || CurrentPlan < 0 || (c == CurrentChannel && !m_severalChannelsShown)) return;
    ClearChannelExchange();
    LoadChannel(CurrentPlan, c);
    LoadChannelConfiguration(CurrentPlan, c);
    FillConfigurationList();
    UpdateButtonStates();
    // Filling the configuration list took the focus; handing it back lets the arrow keys go on
    // moving through the channels.
    ChannelList.SetFocus();
    ChannelToSelect = c;
}

// The index is kept in m_channelLeft before it becomes -1, and that -1 stops FollowChannelList
// from coming here again for the same loss of selection.
void ChannelPlanEditor::ShowNoChannel() {
    m_channelLeft = CurrentChannel;
    CurrentChannel = -1;
    m_severalChannelsShown = false;
    ClearChannelExchange();
    ConfigList.DeleteAllItems();
    UpdateButtonStates();
}

// CurrentChannel and the exchange keep the channel shown last; the flag says that the page no
// longer displays it. The button states repeat those of SetButtonStates for several channels, so
// the two must be changed together.
void ChannelPlanEditor::ShowMultiChannelSelection() {
    m_severalChannelsShown = true;
    ConfigList.DeleteAllItems();
    for (int id : {kNewChannel, kEditChannel, kEditConfig, kDeleteConfigValue})
        GetDlgItem(id).EnableWindow(false);
    for (int id : {kDeleteChannel, kAddConfig})
        GetDlgItem(id).EnableWindow(true);
    ColourButtons();
}

// Caption text 99 selects the error icon; with any other caption the box shows the information
// icon.
void ChannelPlanEditor::Box(int text, int caption) {
    MessageBox(this, LanguageText(text), LanguageText(caption),
               MB_OK | (caption == 99 ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool ChannelPlanEditor::AskYesNo(int text) {
    return MessageBox(this, LanguageText(text), LanguageText(74), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Moves the highlight and focus to the plan row once the list named by the argument has run empty.
// The argument counts from 1: 1 for the defaults, 2 for the channels, 3 for the configuration.
// Other numbers would index outside the table.
void ChannelPlanEditor::ReselectPlanRow(int which) {
    const ListCtrl* lists[] = {&DefaultsList, &ChannelList, &ConfigList};
    if (lists[which - 1]->GetItemCount() > 0) return;
    editor_lists::Select(g_PlanListCtrl, CurrentPlan);
    g_PlanListCtrl.EnsureVisible(CurrentPlan);
    g_PlanListCtrl.SetFocus();
}

// Turns a row of the defaults list back into the values behind it, as pairs of exchange index and
// record field, so that a caller can reach both copies. If two values have the same text, the
// earlier one in the table is taken. An unknown row gives an empty result. The pointers lead into
// the record of plan n.
std::vector<std::pair<int, std::wstring*>> ChannelPlanEditor::DefaultValueOf(const std::wstring& text, int n) {
    ChannelPlanRecord& plan = (*PlanTable)[n];
    const std::pair<int, std::wstring*> values[] = {{kDefaultType, &plan.DefaultSignalType},
                                                    {kDefaultAnalogStd, &plan.DefaultAnalogStd},
                                                    {kDefaultLnb, &plan.DefaultLnb},
                                                    {kDefaultBandwidth, &plan.DefaultBandwidth},
                                                    {kDefaultDiseqc, &plan.DefaultDiseqc}};
    for (auto value : values)
        if (!PlanExchange(value.first).empty() && text == PlanExchange(value.first)) return {value};
    // The oscillator row shows the whole oscillator setting.
    if (!PlanExchange(kLocOscBand).empty() && (plans::Contains(text, L"Low") || plans::Contains(text, L"MHz")))
        return {{kLocOscBand, &plan.LocOscBand}, {kLocOscLow, &plan.LocOscLow}, {kLocOscHigh, &plan.LocOscHigh},
                {kLocOscC, &plan.LocOscC}};
    return {};
}

// Does for a configuration row what DefaultValueOf does for a default, but names the record's
// lists and not single entries, so the caller picks the channel or channels. The texts must still
// be in the exchange, since the row is compared with them, and the first match wins.
std::vector<std::pair<int, plans::TextList ChannelPlanRecord::*>>
ChannelPlanEditor::ConfigurationValueOf(const std::wstring& text) {
    auto shown = [](int index) { return !PlanExchange(index).empty(); };
    const std::pair<int, plans::TextList ChannelPlanRecord::*> equal[] = {
        {kSignalType, &ChannelPlanRecord::SignalTypeList}, {kAnalogStd, &ChannelPlanRecord::AnalogStdList},
        {kLnb, &ChannelPlanRecord::LnbList},               {kSpInv, &ChannelPlanRecord::SpInvList},
        {kCodeRate, &ChannelPlanRecord::CodeRateList},     {kCarriers, &ChannelPlanRecord::CarriersList},
        {kGuard, &ChannelPlanRecord::GuardList},           {kConstellation, &ChannelPlanRecord::ConstellationList},
        {kFreqOffset, &ChannelPlanRecord::FreqOffsetList}};
    for (auto value : equal) {
        if (!shown(value.first) || text != PlanExchange(value.first)) continue;
        // Only the signal type takes other values along. LNB supply, frequency offset, DiSEqC,
        // satellite band and polarization are not in its group and stay.
        if (value.first != kSignalType) return {value};
        // The plan files hold a signal's values under its standard: with the signal type they go too.
        return {value,
                {kAnalogStd, &ChannelPlanRecord::AnalogStdList},
                {kBandwidth, &ChannelPlanRecord::BandwidthList},
                {kSymbolRate, &ChannelPlanRecord::SymbolRateList},
                {kSpInv, &ChannelPlanRecord::SpInvList},
                {kCodeRate, &ChannelPlanRecord::CodeRateList},
                {kConstellation, &ChannelPlanRecord::ConstellationList},
                {kCarriers, &ChannelPlanRecord::CarriersList},
                {kGuard, &ChannelPlanRecord::GuardList},
                {kPlp, &ChannelPlanRecord::PlpList},
                {kIsi, &ChannelPlanRecord::IsiList},
                {kLayer, &ChannelPlanRecord::LayerList},
                {kDslice, &ChannelPlanRecord::DsliceList}};
    }
    // The row shows the bandwidth in the form BandwidthRow gives it, so both that form and the
    // plain text are accepted.
    if (shown(kBandwidth) &&
        (text == PlanExchange(kBandwidth) || text == editor_lists::BandwidthRow(PlanExchange(kBandwidth))))
        return {{kBandwidth, &ChannelPlanRecord::BandwidthList}};
    if (shown(kSymbolRate) && text == PlanExchange(kSymbolRate))
        return {{kSymbolRate, &ChannelPlanRecord::SymbolRateList}};
    if (shown(kDiseqc) && text == PlanExchange(kDiseqc)) return {{kDiseqc, &ChannelPlanRecord::DiseqcList}};
    // These rows carry formatted lists and are recognised by a word in them. DSLICE stands before
    // PLP so that a row with both words counts as data slices while such a value is set.
    const std::tuple<const wchar_t*, int, plans::TextList ChannelPlanRecord::*> contained[] = {
        {L"DSLICE", kDslice, &ChannelPlanRecord::DsliceList},
        {L"PLP", kPlp, &ChannelPlanRecord::PlpList},
        {L"ISI", kIsi, &ChannelPlanRecord::IsiList},
        {L"LAYER", kLayer, &ChannelPlanRecord::LayerList}};
    for (auto [word, index, list] : contained)
        if (shown(index) && plans::Contains(text, word)) return {{index, list}};
    // Band and polarization share one row, which FillConfigurationList adds only when both are
    // set, so they are found and returned together.
    if (shown(kSatBand) && shown(kPolarization) && plans::Contains(text, L"SAT"))
        return {{kSatBand, &ChannelPlanRecord::SatBandList}, {kPolarization, &ChannelPlanRecord::PolarizationList}};
    return {};
}

// The records go first because their number is taken from the rows of the plan list, which are
// deleted right after. Clearing the exchange and both indexes leaves no plan or channel current.
void ChannelPlanEditor::TransferSide::ClearAllPlans() {
    m_page.ClearAllPlans();
    for (ListCtrl* list : {static_cast<ListCtrl*>(&g_PlanListCtrl), static_cast<ListCtrl*>(&m_page.DefaultsList),
                           static_cast<ListCtrl*>(&m_page.ChannelList), static_cast<ListCtrl*>(&m_page.ConfigList)})
        list->DeleteAllItems();
    m_page.ClearExchange();
    m_page.CurrentPlan = m_page.CurrentChannel = -1;
}

// The leading colons are needed: without them the name would mean this method itself, which hides
// the free function of the same name. Without a host window nothing happens.
void ChannelPlanEditor::TransferSide::EnableMenuBar(bool enable) {
    Window host = m_page.GetParent();
    if (!host) return;
    if (enable)
        ::EnableMenuBar(host);
    else
        ::DisableMenuBar(host);
}

// Sets both save buttons as told, without looking at the channels as SetButtonStates does. The
// colours come from the enabled state, so they are renewed afterwards.
void ChannelPlanEditor::TransferSide::EnableSaveButtons(bool enable) {
    m_page.GetDlgItem(kSaveOnePlan).EnableWindow(enable);
    m_page.GetDlgItem(kSavePlanSet).EnableWindow(enable);
    m_page.ColourButtons();
}

// The label belongs to the host window, not to this page. UpdateWindow draws the new text straight
// away, without waiting for the message loop to get round to it.
void ChannelPlanEditor::TransferSide::ShowEquipmentText(const std::wstring& text) {
    Window label = m_page.GetParent().GetDlgItem(host_ids::kEquipment);
    label.SetWindowText(text);
    label.UpdateWindow();
}
