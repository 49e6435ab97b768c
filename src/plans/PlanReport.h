#pragma once
// What the plan code tells the user and the log (log lines, message boxes with a language-text caption), and
// what it reads of the settings (the detected equipment, language texts, the data folder).
#include "foundation/Settings.h"

#include <filesystem>
#include <string>

namespace ax::ui {
class Window;
}

namespace plans {

// The detected equipment (the empty record before detection or without settings).
EquipmentRecord CurrentEquipment();
std::wstring LanguageText(int number);
// The data folder; plan files go to its "Files" folder.
std::filesystem::path DataFolder();

void Log(const std::wstring& line);

// The window that owns the plan code's message boxes (the Advanced utilities window); none by default.
void SetPlanOwnerWindow(const ax::ui::Window* owner);

enum class BoxIcon { Error, Information };
// A message box; caption text 99 with the error icon, 101 with the information icon.
void ShowMessage(const std::wstring& text, BoxIcon icon);
// A Yes/No question (caption text 74, exclamation icon); true for Yes.
bool AskYesNo(const std::wstring& text);
// What a box says of a plan already listed under the name and band of another: "... TER01 (TER)".
std::wstring ListedPlanText(const std::wstring& name, const std::wstring& band);

} // namespace plans
