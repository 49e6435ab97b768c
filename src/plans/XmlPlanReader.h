#pragma once
// Reads an XML channel plan file into a plan record, every value turned into its display text.
#include "plans/ChannelPlanTable.h"

#include <string>

namespace plans {

// Finds the root element named rootTag (the family's channel plan root) and reads the file with the reader of
// the band its attributes name. True when a reader accepted the file.
bool ReadXmlPlanFile(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag);
// The band readers: false when the root or the plan name is missing. A refused file leaves the slot as it
// was.
bool ReadXmlTerPlan(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag);
bool ReadXmlSatPlan(const std::wstring& path, ChannelPlanRecord& slot, const std::wstring& rootTag);

} // namespace plans

#include "foundation/XmlDocument.h"

namespace plans {

// The dispatcher on a document already parsed (the top node of XmlTreeNode::OpenFile); path names the file in
// messages and log lines.
bool ReadXmlPlanDocument(const XmlTreeNode& top, const std::wstring& path, ChannelPlanRecord& slot,
                         const std::wstring& rootTag);

} // namespace plans
