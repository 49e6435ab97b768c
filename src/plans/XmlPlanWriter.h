#pragma once
// Writes one plan as an XML channel plan file, element by element as the band's schema steers it: only what
// the schema declares, in the schema's order, values turned from display texts into XML words.
#include "plans/ChannelPlanTable.h"
#include "plans/KeptValues.h"
#include "plans/SchemaReader.h"

#include <optional>
#include <string>

namespace plans {

struct XmlPlanWriteContext {
    SchemaReader& Schema;         // the schema of the plan's band
    std::wstring CurrentPlanName; // goes into the root's "name"
    std::wstring RootTag; // the family's channel plan root; the root's own values only when "CHANNEL-SET"
};

// The plan's document: the root element and everything under it.
XmlTreeNode BuildXmlPlan(const ChannelPlanRecord& plan, XmlPlanWriteContext& context);
// The plan's file as bytes, and the plan as they read back; none when the file could not be made.
std::optional<PlanImage> XmlPlanImage(const ChannelPlanRecord& plan, XmlPlanWriteContext& context);
// Writes the plan to path; false when the file could not be written or the check, given the plan as the
// written file reads back, declined it (an existing file is then left as it was).
bool WriteXmlPlan(const ChannelPlanRecord& plan, const std::wstring& path, XmlPlanWriteContext& context,
                  const SaveCheck& check = {});

} // namespace plans
