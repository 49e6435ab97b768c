// The channel plan editor page and its dialogs, each with a plan read from a plan file: the page lists it,
// the dialogs receive its header, defaults and a channel with its configuration as the page hands them over.
#include "Gallery.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelConfigurationDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "planeditor/ListValuesDialog.h"
#include "planeditor/PlanAttributesDialog.h"
#include "planeditor/PlanDefaultsDialog.h"
#include "planeditor/PlanDownloadDialog.h"
#include "plans/XmlPlanReader.h"
#include "platform/Paths.h"

#include <filesystem>

namespace {

std::wstring FixturePlan(const char* name) {
    return ax::FromPath(std::filesystem::path(ARDELUX_FIXTURES) / "plans" / name);
}

// The page with the terrestrial plan listed and shown.
class GalleryPlanEditor : public ChannelPlanEditor {
protected:
    bool OnInitDialog() override {
        ChannelPlanEditor::OnInitDialog();
        if (plans::ReadXmlPlanFile(FixturePlan("ter_plan.xml"), Plans()[0], L"CHANNEL-SET")) {
            AddPlanToList(0);
            ShowSelectedPlan();
        }
        return true;
    }
};

// The exchange texts as the page leaves them before a dialog: a plan's header and defaults, one of its
// channels with its configuration, and the dialog's mode.
template <class DialogClass> std::unique_ptr<ax::ui::Dialog> WithPlan(const char* file, int channel,
                                                                       const wchar_t* mode) {
    static ChannelPlanEditor holder;
    holder.Plans().ClearPlan(0);
    if (plans::ReadXmlPlanFile(FixturePlan(file), holder.Plans()[0], L"CHANNEL-SET")) {
        holder.LoadPlanHeader(0);
        holder.LoadPlanDefaults(0);
        holder.LoadChannel(0, channel);
        holder.LoadChannelConfiguration(0, channel);
    }
    PlanExchange(plan_exchange::kMode) = mode;
    return std::make_unique<DialogClass>(nullptr);
}

} // namespace

GALLERY_DIALOG(plan_editor_ids::kTemplate, [] { return std::make_unique<GalleryPlanEditor>(); });
GALLERY_DIALOG(config_ids::kTemplate, [] { return WithPlan<ChannelPlan_ChConfiguration>("ter_plan.xml", 1, L"EDIT"); });
GALLERY_DIALOG(ChannelPlan_ChConfigurationDef::kTemplate,
               [] { return WithPlan<ChannelPlan_ChConfigurationDef>("sat_plan.xml", 0, L"EDIT"); });
GALLERY_DIALOG(ChannelPlan_NewPlan::kTemplate, [] { return WithPlan<ChannelPlan_NewPlan>("sat_plan.xml", 0, L"EDIT"); });
GALLERY_DIALOG(ChannelPLan_NewChannel::kTemplate,
               [] { return WithPlan<ChannelPLan_NewChannel>("ter_plan.xml", 0, L"EDIT"); });
GALLERY_DIALOG(CListValues::kTemplate, [] { return std::make_unique<CListValues>(nullptr, L"PLP", L"0,1,7"); });
GALLERY_DIALOG(ChannelPlan_Download::kTemplate, [] { return std::make_unique<ChannelPlan_Download>(nullptr); });
