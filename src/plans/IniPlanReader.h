#pragma once
// Satellite channel lists in INI text files (read only): a band line, a plan name line, a channel count line,
// then "name=frequency,polarization,symbol rate,code rate,signal type,constellation" per channel.
#include "plans/ChannelPlanTable.h"

#include <filesystem>
#include <string_view>

namespace plans {

// The plan an INI text describes (8-bit text of the system's code page).
ChannelPlanRecord ParseIniPlan(std::string_view text);
// Adds channel k (1 for the first) from one channel line.
bool ReadIniChannelLine(std::wstring_view line, ChannelPlanRecord& plan, int k);
// Reads a file into an empty slot; a file that cannot be read or is empty is refused with message 349.
bool ReadIniPlan(const std::filesystem::path& path, ChannelPlanRecord& slot);

} // namespace plans
