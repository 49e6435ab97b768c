#pragma once
// The choices the plan editor's dialogs offer, in the order the user sees them; every item is the plan value
// text it stands for.
#include <string_view>
#include <vector>

namespace choice_lists {

using Items = std::vector<std::wstring_view>;

const Items& SignalTypes(bool satellite);
const Items& Systems();
const Items& LnbSupplies();
const Items& SpectralInversions();
const Items& CodeRates();
const Items& Constellations();
const Items& CarrierModes();
const Items& GuardIntervals();

// The position of a text in the items, -1 when it is not there (compared exactly).
int Position(const Items& items, std::wstring_view text);

} // namespace choice_lists
