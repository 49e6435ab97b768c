#pragma once
// What a plan file keeps of a plan: the plan is read back from the very bytes a save writes or a send sends,
// and whatever does not read back as it was is told to the user, in one question, before anything goes.
#include "plans/ChannelPlanTable.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plans {

enum class UnkeptKind { Configuration, ChannelName, Frequency, PlanValue, PlanName };

// A value of the plan that its file does not keep: the file has no place for it, or it reads back otherwise.
struct UnkeptValue {
    int Channel; // -1 for the plan's own values
    std::size_t
        List; // Configuration: index into ChannelPlanRecord::ConfigurationLists; PlanValue: into PlanValues
    UnkeptKind Kind = UnkeptKind::Configuration;
    bool operator==(const UnkeptValue&) const = default;
};

// The plan's own values a file may hold: defaults, DiSEqC default and LNB oscillators.
extern const std::array<std::wstring ChannelPlanRecord::*, 9> PlanValues;

// What readBack (the plan as read from its file) does not hold as the plan has it: the name the file is
// written under (`name`, compared as the unit names files; none when empty), each channel's name and
// frequency (the centre of a terrestrial channel), the plan's own values and every configuration value. A
// bandwidth compares by its number and unit, a PLP or data slice list without blanks and a closing "&", a
// constellation also by its short form, a frequency to the kHz.
std::vector<UnkeptValue> UnkeptValues(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack,
                                      const std::wstring& name = {});

// The lines of the question: each value once, followed by the names of the channels that hold it.
std::wstring UnkeptValuesText(const ChannelPlanRecord& plan, const ChannelPlanRecord& readBack,
                              const std::vector<UnkeptValue>& values);

// A plan about to be written or sent, under Name, and the plan as the bytes that go read back.
struct PlanReadBack {
    const ChannelPlanRecord& Plan;
    std::wstring Name;
    ChannelPlanRecord Back;
};

// True when every plan reads back whole; else the user's answer to one question naming, plan by plan, what
// will not.
bool KeptOrUserAgrees(const std::vector<PlanReadBack>& plans);

// The bytes a save writes or a send sends, and the plan as they read back.
struct PlanImage {
    std::string Bytes;
    ChannelPlanRecord Back;
};

// Given the plan as its file reads back, says whether the file is written; false leaves the target as it was.
using SaveCheck = std::function<bool(const ChannelPlanRecord& readBack)>;

} // namespace plans
