#pragma once
// Firmware version comparison: dotted texts as four signed parts, most significant first.
#include <array>
#include <cstdint>
#include <string>

namespace qsx {

using FourPartVersion = std::array<int32_t, 4>;

FourPartVersion ParseFourPartVersion(const std::wstring& text);

// Whether the equipment's version stands in the relation `op` ("<", ">", "=", "!") to the script's version.
// "V"/"v" are dropped from the equipment version; one log entry names the three inputs.
bool IsVersionCheck(std::wstring equipmentVersion, const std::wstring& scriptVersion, const std::wstring& op);

} // namespace qsx
