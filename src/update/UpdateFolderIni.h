#pragma once
// What the automatic and manual pages read of an update folder's ".INI" before they hand the folder to the
// script engine: whether a "NAME=" block names the detected equipment, the subfamily id of that block and,
// for the manual page, the version the user is asked to confirm.
#include <istream>
#include <string>

namespace ax::update {

struct UpdateIniCheck {
    bool matched = false; // a NAME= line names the equipment
    std::wstring version; // from the first line with "ID=" (read for the manual page only)
    std::wstring iniId;   // the next "ID=" line after the matching name
};

// The automatic page looks for the equipment's block only; the manual page also reads the version and logs
// every name it compares, also those after the match.
enum class IniReading { BlockOnly, WithVersion };

UpdateIniCheck ReadUpdateFolderIni(std::istream& ini, const std::wstring& equipmentName, IniReading reading);

// The record of an update folder whose subfamily id is not the equipment's. The name is the one the unit
// gave, so it comes after the program's words.
void LogSubFamilyRefused(const std::wstring& equipmentName);

} // namespace ax::update
