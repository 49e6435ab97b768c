#pragma once
// What a plan file keeps of a plan: each channel value that does not read back from the file as it was is
// told to the user, in one question, before the file is written.
#include "plans/ChannelPlanTable.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plans {

// A channel value a file does not keep: the file has no place for it, or it reads back otherwise.
struct UnkeptValue {
    int Channel;
    std::size_t List; // index into ChannelPlanRecord::ConfigurationLists
    bool operator==(const UnkeptValue&) const = default;
};

// The configuration values of the plan's channels that readBack (the plan as read from its file) does not
// hold as they were. A bandwidth compares by its number and unit, a PLP or data slice list without blanks and
// a closing "&", a constellation also by its short form.
std::vector<UnkeptValue> UnkeptValues(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack);

// The lines of the question: each value once, followed by the names of the channels that hold it.
std::wstring UnkeptValuesText(const ChannelPlanRecord& plan, const std::vector<UnkeptValue>& values);

// Given the plan as its file reads back, says whether the file is written; false leaves the target as it was.
using SaveCheck = std::function<bool(const ChannelPlanRecord& readBack)>;

// The save's check: true when the file keeps every value, else the user's answer to one question naming the
// values it does not keep.
bool SaveKeepsOrUserAgrees(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack);

} // namespace plans
