/*
 * Connects the plan code to the application's settings, log and message boxes. Language texts and
 * equipment come from the global settings object and fall back to empty values while it is null,
 * so a message can still be shown then, with an empty caption.
 */
#include "plans/PlanReport.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Paths.h"
#include "ui/CommonDialogs.h"

#include <atomic>

namespace plans {

namespace {
// Not owned: whoever sets it must reset it before the window is destroyed. Null means a box
// without an owner.
std::atomic<const ax::ui::Window*> g_owner{nullptr};
}

EquipmentRecord CurrentEquipment() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment() : EquipmentRecord{};
}

std::wstring LanguageText(int number) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(number) : L"";
}

std::filesystem::path DataFolder() {
    return ax::ToPath(g_strDataFolder.Get());
}

void Log(const std::wstring& line) {
    WriteLog(line);
}

void SetPlanOwnerWindow(const ax::ui::Window* owner) {
    g_owner = owner;
}

void ShowMessage(const std::wstring& text, BoxIcon icon) {
    bool error = icon == BoxIcon::Error;
    ax::ui::MessageBox(g_owner, text, LanguageText(error ? 99 : 101),
                       ax::ui::MB_OK | (error ? ax::ui::MB_ICONERROR : ax::ui::MB_ICONINFORMATION));
}

bool AskYesNo(const std::wstring& text) {
    return ax::ui::MessageBox(g_owner, text, LanguageText(74), ax::ui::MB_YESNO | ax::ui::MB_ICONWARNING) ==
           ax::ui::IDYES;
}

std::wstring ListedPlanText(const std::wstring& name, const std::wstring& band) {
    return LanguageText(628) + L" " + name + L" (" + band + L")";
}

} // namespace plans
