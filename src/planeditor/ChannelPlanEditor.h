#pragma once
// The channel plan editor page, first tab of the Advanced utilities window (template 199). It owns the plan
// table and shows it in four lists side by side: the plans, the selected plan's default configuration, its
// channels and the selected channel's configuration. Its edit commands move values between a plan record and
// the exchange texts, run a dialog that works on those texts only, and copy a confirmed result back. The file
// and transfer buttons run the plan transfer commands, which reach the page through its PlanEditorPage side.
#include "plans/ChannelPlanTable.h"
#include "planeditor/PlanExchange.h"
#include "plantransfer/PlanCommands.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FileDropList.h"
#include "ui/FlatButton.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plan_editor_ids {
inline constexpr int kTemplate = 199;
inline constexpr int kLoadPlanSet = 1114, kLoadOnePlan = 1115, kSavePlanSet = 1117, kSaveOnePlan = 1118,
                     kReceivePlans = 1116, kSendPlan = 1119, kSendOnePlan = 1120, kPlanDownload = 3850;
inline constexpr int kNewPlan = 1121, kEditPlan = 1001, kDelPlan = 1122;
inline constexpr int kNewChannel = 1126, kEditChannel = 1017, kDeleteChannel = 1128;
inline constexpr int kAddValues = 3849, kEditValues = 1030, kDeleteValue = 1000;
inline constexpr int kAddConfig = 3848, kEditConfig = 1029, kDeleteConfigValue = 1002;
inline constexpr int kPlanListLabel = 1179, kChannelsLabel = 1183, kConfigLabel = 1187, kDefaultsLabel = 3471;
inline constexpr int kPlanList = 1169, kDefaultsList = 1172, kChannelList = 1168, kConfigList = 1130;
} // namespace plan_editor_ids

// Puts the editor page on the first tab of the Advanced utilities window.
void RegisterPlanEditor();

class ChannelPlanEditor : public ax::ui::Dialog {
public:
    ChannelPlanEditor();
    ~ChannelPlanEditor() override;

    plans::ChannelPlanTable& Plans() { return *PlanTable; }

    // Operations the commands of the page and of the plan transfer code use.
    void GetChannelPlanResourceInfo();
    void UpdateButtonStates();
    void EnableControls(bool enable);
    void ClearAllPlans();
    void AddPlanToList(int n);
    void ShowSelectedPlan();
    void RefreshPage();
    void LoadPlanHeader(int n);
    void LoadPlanDefaults(int n);
    void LoadChannel(int n, int c);
    void LoadChannelConfiguration(int n, int c);
    void ClearExchange();
    void ClearDefaultsExchange();
    void ClearChannelExchange();
    void ClearConfigurationExchange();
    void FillDefaultsList();
    void FillChannelList(int n);
    void FillConfigurationList();
    void SortChannels(int n);

    // The commands of the edit buttons.
    void OnNewPlan();
    void OnEditPlan();
    void OnDelPlan();
    void OnAddValues();
    void OnEditValues();
    void OnDeleteDefaultValue();
    void OnNewChannel();
    void OnEditChannel();
    void OnDeleteChannel();
    void OnAddConfig();
    void OnEditConfig();
    void OnDeleteConfigValue();
    void OnPlanDownload();

    int ChannelToSelect = -1;
    int CurrentChannel = -1;
    int CurrentPlan = -1;
    std::unique_ptr<plans::ChannelPlanTable> PlanTable;
    // The family's "ChannelPlan" resource entry.
    std::wstring RootTag, RootPath, FileExtension, ResourceName;

    ax::ui::CFileDropListCtrl DefaultsList, ChannelList, ConfigList;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void OnShowWindow(bool shown);
    void SetControlTexts();
    void CreateTooltips();
    void RepaintControls();
    void SetButtonStates();
    // The edit buttons' text colours for their enabled states.
    void ColourButtons();
    void OnPlanListClick();
    void OnChannelListClick();
    // Whatever moved a list's highlight, the user or the program, the page shows what it highlights: the plan
    // list's row is the plan shown, and one channel highlighted is the channel whose configuration is shown.
    // With none highlighted the page shows none, and the commands that need one refuse.
    void FollowPlanList();
    void FollowChannelList();
    void ShowNoPlan();
    void ShowNoChannel();
    void ShowMultiChannelSelection();
    // Selects plan row n alone, which the page then shows, and draws the page at once.
    void ShowPlan(int n);

    void StorePlanHeader(int n);
    void StorePlanDefaults(int n);
    void ClearPlanDefaults(int n);
    void StoreChannelConfiguration(int n, int c);
    void InsertEmptyConfiguration(int n, int c);
    void RemoveChannel(int n, int c);
    // Whether plan n has a channel c: a command given a plan or channel that is not there does nothing.
    bool HasChannel(int n, int c) const;
    // What a row of the default list or of the configuration list shows, found by its text among the exchange
    // values of the plan and channel shown: the exchange indexes with the default fields of plan n or the
    // configuration lists that hold them; nothing when the text names none of them. The signal type's row
    // names the values of the signal too, which go with it.
    std::vector<std::pair<int, std::wstring*>> DefaultValueOf(const std::wstring& text, int n);
    std::vector<std::pair<int, plans::TextList plans::ChannelPlanRecord::*>>
    ConfigurationValueOf(const std::wstring& text);
    void StoreChannel();
    void UpdateVideoCarrier();
    void ReselectPlanRow(int which);
    bool AskYesNo(int text);
    void Box(int text, int caption);

    // What the plan transfer commands use of the page.
    class TransferSide : public plantx::PlanEditorPage {
    public:
        explicit TransferSide(ChannelPlanEditor& page) : m_page(page) {}
        plans::ChannelPlanTable& Table() override { return *m_page.PlanTable; }
        ax::ui::ListCtrl& PlanList() override { return g_PlanListCtrl; }
        ax::ui::Window* PageWindow() override { return &m_page; }
        void AddPlanToList(int slot) override { m_page.AddPlanToList(slot); }
        void ShowSelectedPlan() override { m_page.ShowSelectedPlan(); }
        void UpdateButtonStates() override { m_page.UpdateButtonStates(); }
        void ClearAllPlans() override;
        void EnableControls(bool enable) override { m_page.EnableControls(enable); }
        void EnableMenuBar(bool enable) override;
        void EnableSaveButtons(bool enable) override;
        void ShowEquipmentText(const std::wstring& text) override;
        int ShownChannelCount() override { return m_page.ChannelList.GetItemCount(); }
        int ShownPlan() override { return m_page.CurrentPlan; }
        void ShowPlan(int row) override { m_page.ShowPlan(row); }
        std::wstring ShownPlanName() override { return PlanExchange(plan_exchange::kPlanName); }
        std::wstring ShownPlanBand() override { return PlanExchange(plan_exchange::kBand); }

    private:
        ChannelPlanEditor& m_page;
    };

    // Several channels are highlighted: the configuration list shows none of them.
    bool m_severalChannelsShown = false;
    // The plan and the channel shown before their list lost its highlight: a click on the list's empty area
    // highlights them again.
    int m_planLeft = -1, m_channelLeft = -1;
    std::unique_ptr<ax::ui::ToolTipCtrl> Tooltip;
    ax::ui::CXPButton m_buttons[20];
    TransferSide m_transferSide{*this};
    plantx::PlanCommands m_transfers{m_transferSide};
};
