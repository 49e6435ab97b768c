// The commands behind the editor page's edit buttons: plans, their default values, channels and channel
// configurations, and the plan download site list.
#include "foundation/Globals.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelConfigurationDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "planeditor/EditorLists.h"
#include "planeditor/PlanAttributesDialog.h"
#include "planeditor/PlanDefaultsDialog.h"
#include "planeditor/PlanDownloadDialog.h"
#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace ax::ui;
using namespace plan_editor_ids;
using namespace plan_exchange;
using editor_lists::FirstSelected;
using editor_lists::Select;
using plans::ChannelPlanRecord;

namespace {

// The answer is read from exchange index 0, not from what DoModal returns. A command has to ask
// before it writes another mode there, as OnNewChannel and OnEditChannel do ahead of StoreChannel.
bool Confirmed() {
    return PlanExchange(kMode) == L"OK";
}

// Runs a dialog on the exchange texts. A dialog given up leaves the page as it was: the texts go back to
// `shown`, what the page showed before the command (a dialog writes some of them while it is open), and
// index 0 keeps the dialog's result.
template <class DialogClass>
void RunDialog(const std::wstring& mode,
               std::array<std::wstring, kPlanExchangeSize> shown = g_strPlanExchange,
               const std::function<void(DialogClass&)>& prepare = {}) {
    // The default `shown` is copied at the call, before the mode is written here. A command that
    // clears texts for its dialog has to take its own copy first and pass it in; otherwise giving
    // up the dialog would bring back the cleared texts.
    PlanExchange(kMode) = mode;
    auto dialog = std::make_unique<DialogClass>(nullptr);
    if (prepare) prepare(*dialog);
    dialog->DoModal();
    if (Confirmed()) return;
    shown[kMode] = PlanExchange(kMode);
    g_strPlanExchange = std::move(shown);
}

// The plan attributes dialog refuses the band and name of a listed plan other than `except`.
std::function<void(ChannelPlan_NewPlan&)> RefuseListedNames(const plans::ChannelPlanTable& table,
                                                            int except) {
    // The table is captured by reference, so it must outlive the dialog, which the modal call in
    // RunDialog ensures. A new plan passes -1, which matches no row; an edited plan passes its own
    // index, so that it can keep its name.
    return [&table, except](ChannelPlan_NewPlan& dialog) {
        dialog.NameTaken = [&table, except](const std::wstring& band, const std::wstring& name) {
            return table.FindPlan(g_PlanListCtrl.GetItemCount(), band, name, except) >= 0;
        };
    };
}

// With band TER, name North and protection PROT the row reads "(TER)North(PROT)".
std::wstring PlanRowFromExchange() {
    return L"(" + PlanExchange(kBand) + L")" + PlanExchange(kPlanName) + L"(" + PlanExchange(kProtection) + L")";
}

// "%f" writes six decimals, so 474.25 becomes "474.250000" and stored frequencies share one form.
std::wstring FloatText(float value) {
    return plans::Format(L"%f", double(value));
}

} // namespace

// On OK the dialog has left band, name and protection in the exchange; they become a record first
// and a list row after that. A dialog given up changes neither the table nor the list.
void ChannelPlanEditor::OnNewPlan() {
    RunDialog<ChannelPlan_NewPlan>(L"NEW", g_strPlanExchange, RefuseListedNames(*PlanTable, -1));
    if (Confirmed()) {
        GetDlgItem(kSaveOnePlan).EnableWindow(true);
        GetDlgItem(kSavePlanSet).EnableWindow(true);
        ColourButtons();
        g_PlanListCtrl.SetFocus();
        // The row count doubles as the index of the new record, because rows and records share
        // their numbering: three listed plans take 0 to 2, and the new one goes to 3.
        const int c = g_PlanListCtrl.GetItemCount();
        // Testing the limit before the table is indexed keeps `c` below kMaxPlans.
        if (c >= plans::ChannelPlanTable::kMaxPlans) {
            plans::Log(L"Cannot add more than 255 Plans");
            Box(294, 99);
        } else {
            DefaultsList.DeleteAllItems();
            ChannelList.DeleteAllItems();
            ConfigList.DeleteAllItems();
            // The record is complete before its row is selected: the plan list's row is the plan shown.
            ChannelPlanRecord& plan = (*PlanTable)[c];
            plan.SourceFormat = L"NEW";
            StorePlanHeader(c);
            ClearDefaultsExchange();
            ClearChannelExchange();
            plan.ChannelCount = 0;
            g_bPlanModified = true;
            plan.Modified = 1;
            // The row text is taken from the exchange after both clears above, so those must leave
            // the band, name and protection alone.
            const std::wstring row = PlanRowFromExchange();
            g_PlanListCtrl.InsertItem(c, row);
            Select(g_PlanListCtrl, c);
            g_PlanListCtrl.SetFocus();
            g_PlanListCtrl.EnsureVisible(c);
            plans::Log(L"Added new Plan : " + row);
            UpdateButtonStates();
        }
    }
    PlanExchange(kMode).clear();
}

void ChannelPlanEditor::OnEditPlan() {
    // An empty plan name in the exchange is taken to mean that no plan is shown to edit.
    if (PlanExchange(kPlanName).empty()) return Box(298, 101);
    RunDialog<ChannelPlan_NewPlan>(L"EDIT", g_strPlanExchange, RefuseListedNames(*PlanTable, CurrentPlan));
    if (Confirmed()) {
        g_bPlanModified = true;
        (*PlanTable)[CurrentPlan].Modified = 1;
        g_PlanListCtrl.SetItemText(CurrentPlan, 0, PlanRowFromExchange());
        StorePlanHeader(CurrentPlan);
        UpdateButtonStates();
    }
    // This part also runs after a cancelled dialog, so the edited plan ends up selected and in
    // view either way.
    g_PlanListCtrl.SetFocus();
    Select(g_PlanListCtrl, CurrentPlan);
    g_PlanListCtrl.EnsureVisible(CurrentPlan);
    PlanExchange(kMode).clear();
}

void ChannelPlanEditor::OnDelPlan() {
    int p = CurrentPlan;
    if (p < 0) {
        plans::Log(L"Please select a Plan to delete");
        Box(304, 99);
    } else if (AskYesNo(543)) {
        g_PlanListCtrl.DeleteItem(p);
        ChannelList.DeleteAllItems();
        ConfigList.DeleteAllItems();
        DefaultsList.DeleteAllItems();
        plans::Log(L"Deleted the selected Plan");
        // Counted after the row is gone, `m` is the number of plans left. The record goes next
        // under the same index `p`, which brings rows and records back in step.
        const int m = g_PlanListCtrl.GetItemCount();
        PlanTable->RemovePlan(p);
        ClearExchange();
        // Both numbers refer to positions before the deletion, so they are dropped before another
        // row is selected.
        CurrentPlan = CurrentChannel = -1;
        if (m == 0) {
            g_bPlanModified = false;
            UpdateButtonStates();
        } else {
            // When the last row was deleted there is nothing in its place: of three plans,
            // deleting row 2 leaves `m` at 2, so `p` steps back to 1. For a row further up `p`
            // stays and now means the plan that followed.
            if (p == m) --p;
            // The page's flag is worked out again from the plans left, so deleting the one
            // modified plan also clears it. The deletion itself does not count as a modification.
            bool modified = false;
            for (int i = 0; i < m; ++i)
                modified = modified || (*PlanTable)[i].Modified == 1;
            g_bPlanModified = modified;
            // The plan list shows the plan selected in the deleted one's place.
            Select(g_PlanListCtrl, p);
            g_PlanListCtrl.EnsureVisible(p);
            g_PlanListCtrl.SetFocus();
            return;
        }
    }
    // Reached with an empty list, and also when nothing was selected or the question was answered
    // with no; the save buttons go off only if no plan is listed.
    if (g_PlanListCtrl.GetItemCount() == 0) {
        GetDlgItem(kSaveOnePlan).EnableWindow(false);
        GetDlgItem(kSavePlanSet).EnableWindow(false);
        UpdateButtonStates();
    }
}

void ChannelPlanEditor::OnAddValues() {
    const int p = CurrentPlan;
    if (p < 0) {
        plans::Log(L"Please add or select a Channel Plan to add the header configuration");
        return Box(373, 99);
    }
    RunDialog<ChannelPlan_ChConfigurationDef>(L"NEW");
    if (Confirmed()) {
        // The values move from the exchange into the record before the list is filled again and
        // the buttons are updated.
        StorePlanDefaults(p);
        (*PlanTable)[p].Modified = 1;
        g_bPlanModified = true;
        FillDefaultsList();
        UpdateButtonStates();
        ReselectPlanRow(1);
    }
    PlanExchange(kMode).clear();
}

void ChannelPlanEditor::OnEditValues() {
    const int p = CurrentPlan;
    // Unlike OnAddValues, editing also needs at least one row in the defaults list.
    if (p < 0 || DefaultsList.GetItemCount() == 0) {
        plans::Log(L"Please add or select a Channel Plan to add the header configuration");
        return Box(373, 99);
    }
    RunDialog<ChannelPlan_ChConfigurationDef>(L"EDIT");
    if (Confirmed()) {
        StorePlanDefaults(p);
        (*PlanTable)[p].Modified = 1;
        g_bPlanModified = true;
        FillDefaultsList();
        UpdateButtonStates();
    }
    // The selection and focus are set after a cancelled dialog too; the focus ends on the first
    // default value if there is one.
    ReselectPlanRow(1);
    if (DefaultsList.GetItemCount() > 0) {
        Select(DefaultsList, 0);
        DefaultsList.EnsureVisible(0);
        DefaultsList.SetFocus();
    }
    PlanExchange(kMode).clear();
}

void ChannelPlanEditor::OnDeleteDefaultValue() {
    const int p = CurrentPlan;
    const int r = FirstSelected(DefaultsList);
    if (p < 0) {
        Box(309, 101);
        plans::Log(L"Please add or select a Plan to delete the header configuration");
    } else if (r < 0) {
        Box(308, 101);
        plans::Log(L"Please select a header configuration for deletion");
    } else if (const auto values = DefaultValueOf(DefaultsList.GetItemText(r, 0), p);
               !values.empty() && AskYesNo(37)) {
        DefaultsList.DeleteItem(r);
        g_bPlanModified = true;
        (*PlanTable)[p].Modified = 1;
        // One row can stand for several fields. Each is cleared in the record and at its index in
        // the exchange, because a text left in the exchange could be stored again by a later
        // command.
        for (auto [index, field] : values) {
            field->clear();
            PlanExchange(index).clear();
        }
        plans::Log(L"Successfully deleted the Plan header configuration");
        // `r` is still the number of the deleted row, which SelectAfterDelete turns into the row
        // that took its place.
        editor_lists::SelectAfterDelete(DefaultsList, r);
        ReselectPlanRow(1);
    }
    if (DefaultsList.GetItemCount() == 0) UpdateButtonStates();
}

void ChannelPlanEditor::OnNewChannel() {
    if (PlanExchange(kPlanName).empty()) return Box(302, 101);
    // Taken before ClearChannelExchange, this copy holds the channel shown so far. It goes to
    // RunDialog so that cancelling puts that channel's texts back, while the dialog itself starts
    // with cleared ones.
    const auto shown = g_strPlanExchange;
    ClearChannelExchange();
    RunDialog<ChannelPLan_NewChannel>(L"NEWCHANNEL", shown);
    if (Confirmed()) {
        // The dialog has replaced the mode with "OK", and StoreChannel returns at once unless it
        // finds "NEWCHANNEL" or "EDIT", so the mode is written again.
        PlanExchange(kMode) = L"NEWCHANNEL";
        StoreChannel();
    }
    ChannelList.SetFocus();
    Select(ChannelList, CurrentChannel);
    ChannelList.EnsureVisible(CurrentChannel);
    UpdateButtonStates();
}

void ChannelPlanEditor::OnEditChannel() {
    if (PlanExchange(kChannelName).empty()) return Box(270, 101);
    if (!HasChannel(CurrentPlan, CurrentChannel)) return;
    RunDialog<ChannelPLan_NewChannel>(L"EDIT");
    ChannelList.SetFocus();
    if (Confirmed()) {
        PlanExchange(kMode) = L"EDIT";
        StoreChannel();
    }
}

// Writes the channel in the exchange to the current plan, as a new entry or over the current
// channel, depending on the mode text. OnEditConfig uses it as well, to bring the carrier in line
// with a changed bandwidth. Lists, sorting and selection are renewed here, so callers need not do
// it.
void ChannelPlanEditor::StoreChannel() {
    const std::wstring mode = PlanExchange(kMode);
    if (mode != L"NEWCHANNEL" && mode != L"EDIT") return;
    const int n = CurrentPlan;
    if (n < 0 || (mode == L"EDIT" && !HasChannel(n, CurrentChannel))) return;
    ChannelPlanRecord& plan = (*PlanTable)[n];
    g_bPlanModified = true;
    plan.Modified = 1;
    // Normalising comes first so that both branches store the same form: "474.25" turns into
    // "474.250000".
    PlanExchange(kFrequency) = FloatText(plans::LeadingFloat(PlanExchange(kFrequency)));
    if (mode == L"NEWCHANNEL") {
        ChannelList.SetFocus();
        const int k = ChannelList.GetItemCount();
        // ChannelToSelect is set before SortChannels and read after it, so sorting can carry it
        // along when the channel moves to another row.
        ChannelToSelect = k;
        InsertEmptyConfiguration(n, k);
        auto insert = [k](plans::TextList& list, const std::wstring& text) {
            // The position is limited to the end of the list: with `k` at 5 and a list of 2
            // entries the text goes in at 2. Without the limit the iterator would run past the
            // end.
            list.insert(list.begin() + std::min<std::ptrdiff_t>(k, std::ptrdiff_t(list.size())), text);
        };
        // Name, frequency and centre are parallel lists in which one index means one channel, so
        // an entry goes into all three before anything is sorted.
        insert(plan.ChannelNameList, PlanExchange(kChannelName));
        insert(plan.FrequencyList, PlanExchange(kFrequency));
        insert(plan.CentreFrequencyList, PlanExchange(kCentre));
        SortChannels(n);
        FillChannelList(n);
        LoadChannel(n, ChannelToSelect);
        ConfigList.DeleteAllItems();
    } else {
        // This has to come before the texts are copied to the record, since it may rewrite the
        // frequency in the exchange.
        UpdateVideoCarrier();
        const auto c = std::size_t(CurrentChannel);
        plan.ChannelNameList[c] = PlanExchange(kChannelName);
        plan.FrequencyList[c] = PlanExchange(kFrequency);
        plan.CentreFrequencyList[c] = PlanExchange(kCentre);
        ChannelToSelect = CurrentChannel;
        SortChannels(n);
        FillChannelList(n);
        LoadChannel(n, ChannelToSelect);
        LoadChannelConfiguration(n, ChannelToSelect);
        FillConfigurationList();
    }
    // The channel list allows several selected rows, where Select leaves the others as they are.
    // Clearing every row first leaves the stored channel as the one selected.
    ChannelList.SetFocus();
    for (int row = 0; row < ChannelList.GetItemCount(); ++row)
        ChannelList.SetItemState(row, 0, LVIS_SELECTED);
    Select(ChannelList, CurrentChannel);
    ChannelList.EnsureVisible(CurrentChannel);
    UpdateButtonStates();
}

// For a TER plan, derives the video carrier again once the bandwidth differs from the spacing. "8
// MHz BW" is cut to "8" and compared as text. If it differs, the spacing takes the new width and
// the frequency becomes the centre minus the width's offset: a centre of 474 with an offset of
// 2.75 gives "471.250000". An empty or equal width keeps the frequency as it is.
void ChannelPlanEditor::UpdateVideoCarrier() {
    if (PlanExchange(kBand) != L"TER") return;
    const std::wstring width = plans::Trim(plans::ReplaceAll(PlanExchange(kBandwidth), L"MHz BW", L""));
    const std::wstring spacing = plans::Trim(PlanExchange(kSpacing));
    if (width.empty() || ax::EqualsNoCase(width, spacing)) return;
    PlanExchange(kSpacing) = width;
    PlanExchange(kFrequency) =
        FloatText(plans::LeadingFloat(PlanExchange(kCentre)) - plans::GetVideoCarrierOffset(width));
}

void ChannelPlanEditor::OnDeleteChannel() {
    const int p = CurrentPlan;
    const int k = ChannelList.GetSelectedCount();
    if (p < 0 || k < 1) {
        plans::Log(L"Please select Channel to delete");
        return Box(491, 99);
    }
    // The row numbers are collected before anything is deleted, in ascending order; rows without a
    // channel in the record are left out.
    std::vector<int> rows;
    for (int row = ChannelList.GetNextItem(-1, LVNI_SELECTED); row >= 0 && int(rows.size()) < k;
         row = ChannelList.GetNextItem(row, LVNI_SELECTED))
        if (HasChannel(p, row)) rows.push_back(row);
    if (rows.empty() || !AskYesNo(24)) return;
    ChannelPlanRecord& plan = (*PlanTable)[p];
    int last = 0;
    while (!rows.empty()) {
        // Every row still waiting lies below the one deleted and so moves up by one. Rows 1, 3 and
        // 4 are deleted as 1, 2 and 2. The name is read before RemoveChannel, as the index means
        // another channel afterwards.
        const int d = rows.front();
        const std::wstring name = plan.ChannelNameList[std::size_t(d)];
        RemoveChannel(p, d);
        plans::Log(L"Channel " + name + L"deleted successfully");
        ChannelList.DeleteItem(d);
        ConfigList.DeleteAllItems();
        rows.erase(rows.begin());
        for (int& row : rows)
            --row;
        last = d;
    }
    g_bPlanModified = true;
    plan.Modified = 1;
    if (ChannelList.GetItemCount() == 0) {
        ClearChannelExchange();
        CurrentChannel = -1;
        return UpdateButtonStates();
    }
    // After one deletion the following channel is selected, or the new last one if the end was
    // deleted. After several, the row above the last deletion is taken: with 1, 3 and 4 deleted
    // from five channels `last` is 2 and becomes 1, the former row 2.
    if ((k > 1 && last > 0) || last >= ChannelList.GetItemCount()) --last;
    ClearChannelExchange();
    LoadChannel(p, last);
    LoadChannelConfiguration(p, last);
    FillConfigurationList();
    Select(ChannelList, last);
    ChannelList.EnsureVisible(last);
    ChannelList.SetFocus();
    UpdateButtonStates();
}

void ChannelPlanEditor::OnAddConfig() {
    const int p = CurrentPlan;
    const int c = FirstSelected(ChannelList);
    if (p < 0 || c < 0) {
        Box(306, 99);
        plans::Log(L"Please add or select a Channel to add the configuration");
        return;
    }
    // As in OnNewChannel, the copy is taken before the clear so that cancelling restores the
    // configuration shown.
    const auto shown = g_strPlanExchange;
    ClearConfigurationExchange();
    RunDialog<ChannelPlan_ChConfiguration>(L"NEW", shown);
    if (Confirmed()) {
        ChannelPlanRecord& plan = (*PlanTable)[p];
        const int selected = ChannelList.GetSelectedCount();
        int done = 0;
        // The one configuration in the exchange is stored for every selected channel that has a
        // record; `done` ends the walk after as many rows as were selected.
        for (int i = ChannelList.GetNextItem(-1, LVNI_SELECTED); i >= 0 && done < selected;
             i = ChannelList.GetNextItem(i, LVNI_SELECTED), ++done) {
            if (!HasChannel(p, i)) continue;
            StoreChannelConfiguration(p, i);
            if (PlanExchange(kBand) != L"TER") continue;
            const auto row = std::size_t(i);
            const std::wstring centre = plan.CentreFrequencyList[row];
            // The width implied by the two carriers is compared with the configured one, which
            // counts as "8.00" when empty. If they differ, the centre stays and the video carrier
            // moves to the centre minus the width's offset. The configuration is stored first
            // because the width is read from the record.
            const std::wstring derived =
                plans::Trim(plans::GetBandwidthFromCarriers(plan.FrequencyList[row], centre));
            std::wstring width = plans::Trim(plans::ReplaceAll(plan.BandwidthList[row], L"MHz BW", L""));
            if (width.empty()) width = L"8.00";
            if (!ax::EqualsNoCase(width, derived))
                plan.FrequencyList[row] =
                    FloatText(plans::LeadingFloat(centre) - plans::GetVideoCarrierOffset(width));
        }
        plan.Modified = 1;
        g_bPlanModified = true;
        // Frequencies may have changed above, so the channels are sorted before the list is filled
        // and a channel is loaded.
        SortChannels(p);
        FillChannelList(p);
        LoadChannel(p, ChannelToSelect);
        LoadChannelConfiguration(p, ChannelToSelect);
        FillConfigurationList();
        ChannelList.SetFocus();
        Select(ChannelList, ChannelToSelect);
        ChannelList.EnsureVisible(ChannelToSelect);
        UpdateButtonStates();
        ReselectPlanRow(3);
    }
    PlanExchange(kMode).clear();
}

void ChannelPlanEditor::OnEditConfig() {
    const int c = CurrentChannel;
    const int p = CurrentPlan;
    if (!HasChannel(p, c) || ConfigList.GetItemCount() == 0) return;
    RunDialog<ChannelPlan_ChConfiguration>(L"EDIT");
    if (Confirmed()) {
        PlanExchange(kMode).clear();
        StoreChannelConfiguration(p, c);
        (*PlanTable)[p].Modified = 1;
        g_bPlanModified = true;
        FillConfigurationList();
        UpdateButtonStates();
        ReselectPlanRow(3);
        // A new bandwidth can move the video carrier of a TER channel. Running StoreChannel in
        // "EDIT" mode applies UpdateVideoCarrier and sorts the channels again.
        if (PlanExchange(kBand) == L"TER") {
            PlanExchange(kMode) = L"EDIT";
            StoreChannel();
        }
    }
    // StoreChannel gives the focus to the channel list, so it is brought back here; this also runs
    // after a cancelled dialog.
    if (ConfigList.GetItemCount() > 0) {
        Select(ConfigList, 0);
        ConfigList.EnsureVisible(0);
        ConfigList.SetFocus();
    }
}

void ChannelPlanEditor::OnDeleteConfigValue() {
    const int p = CurrentPlan;
    const int c = CurrentChannel;
    const int r = FirstSelected(ConfigList);
    if (p < 0 || c < 0 || r < 0) {
        Box(307, 99);
        plans::Log(L"Please select Channel Plan configuration to delete");
    } else if (const std::wstring text = ConfigList.GetItemText(r, 0); HasChannel(p, c)) {
        const auto values = ConfigurationValueOf(text);
        if (!values.empty() && AskYesNo(37)) {
            g_bPlanModified = true;
            ChannelPlanRecord& plan = (*PlanTable)[p];
            plan.Modified = 1;
            // Each pair names an exchange index and a list member of the record. The size is
            // tested because a list may be shorter than the channel's index; the exchange text is
            // cleared in either case.
            for (auto [index, list] : values) {
                if (c < int((plan.*list).size())) (plan.*list)[std::size_t(c)].clear();
                PlanExchange(index).clear();
            }
            // The row goes, and every row of what went with it.
            FillConfigurationList();
            plans::Log(L"Deleted the Channel configuration:" + text);
            // Several rows may have gone with this one, so `r` can lie past the end;
            // SelectAfterDelete then takes the last row.
            editor_lists::SelectAfterDelete(ConfigList, r);
            ReselectPlanRow(3);
        }
    }
    if (ConfigList.GetItemCount() == 0) UpdateButtonStates();
}

// The dialog runs without an exchange mode and its result is not read, so the plans and their
// modified flags are not touched here.
void ChannelPlanEditor::OnPlanDownload() {
    auto dialog = std::make_unique<ChannelPlan_Download>(nullptr);
    dialog->DoModal();
}
