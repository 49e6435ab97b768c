#pragma once
// The channel plan editor's commands that move plans between the page's table and files or the equipment:
// load and save one plan, receive plans, plan-set scripts, and send one or all plans. The page calls them
// from its button handlers; they reach the page through PlanEditorPage.
#include "plans/ChannelPlanTable.h"
#include "plans/KeptValues.h"
#include "ui/Controls.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plantx {

// What the commands use of the editor page.
class PlanEditorPage {
public:
    virtual ~PlanEditorPage() = default;
    virtual plans::ChannelPlanTable& Table() = 0;
    // The plan list: row i shows table plan i as "(" band ")" name "(" protection ")".
    virtual ax::ui::ListCtrl& PlanList() = 0;
    // The owner of the file dialogs.
    virtual ax::ui::Window* PageWindow() = 0;
    // Lists table plan `slot` as row `slot`.
    virtual void AddPlanToList(int slot) = 0;
    // Refreshes the page's lists and values for the selected plan.
    virtual void ShowSelectedPlan() = 0;
    virtual void UpdateButtonStates() = 0;
    // Empties the table, the plan list and the page's other lists.
    virtual void ClearAllPlans() = 0;
    // The page's controls and the host's menu bar.
    virtual void EnableControls(bool enable) = 0;
    // Only the host's menu bar.
    virtual void EnableMenuBar(bool enable) = 0;
    // "Save Plan Set" and "Save one Plan".
    virtual void EnableSaveButtons(bool enable) = 0;
    // The host's equipment label (during a transfer it names the file on its way).
    virtual void ShowEquipmentText(const std::wstring& text) = 0;
    // Rows of the page's channel list.
    virtual int ShownChannelCount() = 0;
    // The plan the page shows (its table index and plan-list row), which the commands for one plan act on; -1
    // when none is shown.
    virtual int ShownPlan() = 0;
    // Highlights plan-list row `row` alone and shows its plan, on the screen at once.
    virtual void ShowPlan(int row) = 0;
    // Name and band of the plan the page shows.
    virtual std::wstring ShownPlanName() = 0;
    virtual std::wstring ShownPlanBand() = 0;
};

// A row of the plan list taken apart: band, name and whether the plan is protected.
struct PlanRow {
    std::wstring Band, Name;
    bool Protected = false;
};
PlanRow ParsePlanRow(const std::wstring& row);

class PlanCommands {
public:
    explicit PlanCommands(PlanEditorPage& page) : m_page(page) {}

    // Buttons 1115 "Load one Plan", 1118 "Save one Plan", 1116 "Receive Plans".
    void OnLoadOnePlan();
    void OnSaveOnePlan();
    void OnReceivePlans();
    // Buttons 1117 "Save Plan Set", 1114 "Load Plan Set".
    void OnSavePlanSet();
    void OnLoadPlanSet();
    // Buttons 1120 "Send one Plan" and 1119 "Send Plan".
    void OnSendOnePlan();
    void SendAllPlans();

    // The older family's send of the named plans (the selected row's plan when there is one name).
    bool SendCanPlan(const std::vector<std::wstring>& names, const std::vector<std::wstring>& protections,
                     const std::vector<std::wstring>& bands);
    // The Morven family's send: each plan written as a temporary XML file and sent with "*FILE NAME=".
    bool SendMorvenPlans(const std::vector<std::wstring>& names, const std::vector<std::wstring>& bands);

    // Plan-set scripts of the plan list, for either family.
    bool WritePlanSetScript(const std::wstring& path);
    bool WriteMorvenPlanSetScript(const std::wstring& path);
    // True when every plan file the script names is beside it.
    bool ReadPlanSetScript(const std::wstring& path);
    // True (after its box) when one of the first n plans has no channels.
    bool HasEmptyPlan(int n);

    // The name the XML writer puts into a plan's root, and the name-length check leaves behind.
    std::wstring CurrentPlanName;
    bool SendInProgress = false;

private:
    int PlanCount();
    // Every row of the plan list taken apart, row 0 first.
    std::vector<PlanRow> PlanRows();
    bool LoadXmlPlan(const std::wstring& path, plans::ChannelPlanRecord& plan, bool& wrongFormat);
    // Lists plans read from files or the equipment after the plans listed. A plan whose identity on the unit
    // (band and UnitPlanName) is that of a listed plan, or of a plan read before it, would be sent to one
    // file of the unit: one question names every such plan, Yes puts each in the place of the plan it meets
    // and No keeps the plans listed. The row of each plan read, -1 for a plan not listed.
    std::vector<int> PlacePlans(std::vector<plans::ChannelPlanRecord> read);
    // The plan as an XML file of its band's schema (the root named CurrentPlanName), and as it reads back;
    // none when the schema is invalid (m_schemaInvalid) or the file could not be made.
    std::optional<plans::PlanImage> XmlImage(const plans::ChannelPlanRecord& plan, const std::wstring& band);
    // Writes plan-list row `row` to the path agreed, in either format, once the user has heard what the file
    // will not keep.
    void SaveOnePlan(int row, const std::filesystem::path& path, bool xml);
    void SetPlanModifiedFlag();
    // A plan on its way to the equipment: its row, names, band, type code (older family) and the bytes that
    // go, with the plan they read back as.
    struct OutgoingPlan {
        int Row;
        std::wstring Name, Band, TypeCode, SendName;
        plans::PlanImage Image;
    };
    // True when every plan reads back whole from its bytes, or the user, asked once, says to send it anyway;
    // false sends nothing, and the send says nothing more (m_sendDeclined).
    bool UserAgreesToSend(const std::vector<OutgoingPlan>& outgoing);
    // The equipment's name, as the caption shows it while no plan is being sent.
    void ShowIdleCaption();
    void EndSend();
    // Keeps why a plan-set script is not written, for the box; false.
    bool RefuseScript(const std::wstring& reason);
    // What the log and the user are told once a plan send has ended.
    void ReportPlanSend(bool sent);
    // The failure box of a send, with why a plan's name was refused when it was.
    std::wstring SendFailureText() const;
    // A name that goes into a command line and a temporary file: one clean file-name component, also as sent.
    // A refused name is kept for the failure box, which the send command that called shows.
    bool SendableName(const std::wstring& name, const std::wstring& sent);

    PlanEditorPage& m_page;
    // Why the last plan-set script was refused, as its box tells it; empty when nothing was refused.
    std::wstring m_scriptRefusal;
    bool m_schemaInvalid = false;
    // The user declined the last send when told what the unit would not get as the plans have it.
    bool m_sendDeclined = false;
    // Why the last send refused a plan's name, as its failure box tells it; empty when nothing was refused.
    std::wstring m_sendRefusal;
};

} // namespace plantx
