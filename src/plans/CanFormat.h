#pragma once
// The binary ".CAN" plan file of the older family: a header with the plan defaults, then one entry per
// channel, each a run of 5-byte groups (identifier and value) closed by FF FF.
#include "plans/ChannelPlanTable.h"
#include "plans/KeptValues.h"
#include "plans/PlanReport.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plans {

// Decodes a whole file image into a fresh record; nothing of a file that does not decode is kept.
std::optional<ChannelPlanRecord> DecodeCanPlan(std::span<const std::uint8_t> bytes,
                                               std::wstring_view fileName);

// Encodes a plan. Send mode tests every value against the equipment and refuses the first one it lacks;
// refusals are shown and logged here. Save mode leaves out what the format cannot hold and only logs it (the
// save names it to the user). No image on failure.
std::optional<std::vector<std::uint8_t>> EncodeCanPlan(const ChannelPlanRecord& plan, bool sendMode,
                                                       const EquipmentRecord& equipment);

// The plan's file as bytes (encoded as EncodeCanPlan does) and the plan as they read back under the file name
// `name` + ".CAN"; none when the plan does not encode.
std::optional<PlanImage> CanPlanImage(const ChannelPlanRecord& plan, bool sendMode, const std::wstring& name);

// Reads a file into an empty slot; on failure the slot stays empty.
bool ReadCanPlan(const std::filesystem::path& path, ChannelPlanRecord& slot);

// Save mode (sendMode false) writes to path (empty: the user aborted, nothing written, true) and clears
// Modified; send mode writes "Files/TEMP/temp.CAN" in the data folder and ignores path. In save mode a check
// given sees the plan as the file reads back first; when it declines, nothing is written and the result is
// false.
bool WriteCanPlan(ChannelPlanRecord& plan, bool sendMode, const std::filesystem::path& path,
                  const SaveCheck& check = {});

// Holds a plan or file name to the older family's limit (8 characters for family "60", else 12), asking the
// user before cutting it. Returns the name, the cut name, or "Abort" when the user declines; the cut name is
// also left in currentPlanName. kind is "FileName" or "PlanName" (the question's wording).
std::wstring CheckPlanNameLength(std::wstring_view kind, const std::wstring& name,
                                 std::wstring& currentPlanName);

// The file that send mode writes.
std::filesystem::path CanSendFilePath();

} // namespace plans
