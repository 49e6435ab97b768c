#pragma once
// Tests of a plan of the older family against what detection recorded about the instrument, run while a plan
// is encoded for sending.
#include "plans/PlanReport.h"

#include <string>
#include <string_view>

namespace plans {

class CompatibilityChecks {
public:
    explicit CompatibilityChecks(EquipmentRecord equipment) : equipment_(std::move(equipment)) {}

    bool HasEquipmentCapability(int bit) const;
    bool CheckBeforeSendFileToEq_Extension(int kind) const;
    // False when the model rules refuse the text.
    bool CheckChannelCompatibility(std::wstring_view text) const;
    bool CheckTerFrequencyLimit(unsigned kiloHertz) const;

    // True when this value has a test of its own (signal types, analogue standards, some code rates,
    // "8PSK CONSTEL", "4K CARRIERS").
    static bool IsTested(std::wstring_view value);
    // The value's test: passes untested values; on failure shows its message and logs; on success logs its
    // success text when it has one.
    bool CheckValue(std::wstring_view value) const;

private:
    int Family() const;
    EquipmentRecord equipment_;
};

} // namespace plans
