#pragma once
// What the plan code tells the user and the log: log lines, message boxes with a language-text caption, and
// the detected equipment's capabilities.
#include <cstdint>
#include <string>

namespace plans {

struct EquipmentCapabilities {
    std::uint32_t Options = 0;    // capability bits of the detected instrument, 0 before detection
    std::uint32_t OptionsExt = 0; // extended capability bits, bit 2 is ISDB-T
    std::wstring FamilyId;        // family number as text ("10", "20", "60"), empty before detection
    int EquipmentId = -1;         // model within the family, -1 before detection
};

EquipmentCapabilities CurrentEquipment();

void Log(const std::wstring& line);
std::wstring LanguageText(int number);

enum class BoxIcon { Error, Information };
// A message box owned by the plan code's owner window; caption text 99 with the error icon, 101 with the
// information icon.
void ShowMessage(const std::wstring& text, BoxIcon icon);
// A Yes/No question (caption text 74, exclamation icon); true for Yes.
bool AskYesNo(const std::wstring& text);

} // namespace plans

#include <filesystem>

namespace plans {

// The data folder; plan files go to its "Files" folder.
std::filesystem::path DataFolder();

} // namespace plans
