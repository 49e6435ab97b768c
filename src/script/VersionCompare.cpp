/*
 * Compares versions number by number and not as text, so "1.10" ranks above "1.9".
 */
#include "script/VersionCompare.h"

#include "foundation/Log.h"
#include "script/ScriptText.h"

namespace qsx {

// Missing parts stay 0 and a fifth is dropped: "1.2" gives {1, 2, 0, 0}.
FourPartVersion ParseFourPartVersion(const std::wstring& text) {
    FourPartVersion version{};
    const auto parts = SplitFields(text, L".", version.size());
    for (size_t i = 0; i < parts.size(); ++i)
        version[i] = LeadingInt(parts[i]);
    return version;
}

bool IsVersionCheck(std::wstring equipmentVersion, const std::wstring& scriptVersion,
                    const std::wstring& op) {
    equipmentVersion = RemoveChars(equipmentVersion, L"Vv");
    WriteLog(LogText(L"Inside IsVersionCheck() \nEqu Version : ") + equipmentVersion + L"\nQsx Version : " +
             scriptVersion + L"\nOperator    : " + op);
    const FourPartVersion equipment = ParseFourPartVersion(equipmentVersion);
    const FourPartVersion script = ParseFourPartVersion(scriptVersion);
    // Arrays compare from the first element on, so a later part counts only when the earlier ones
    // are equal. An unknown operator ends as false.
    if (op == L"<") return equipment < script;
    if (op == L">") return equipment > script;
    if (op == L"=") return equipment == script;
    if (op == L"!") return equipment != script;
    return false;
}

} // namespace qsx
