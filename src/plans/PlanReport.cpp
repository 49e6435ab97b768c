#include "plans/PlanReport.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Paths.h"

#include <vector>

namespace plans {

// Interim, until the equipment record, the language texts and the message boxes land.
EquipmentCapabilities g_interimEquipment;
std::vector<std::wstring> g_interimMessages;
bool g_interimAnswer = true;

EquipmentCapabilities CurrentEquipment() {
    return g_interimEquipment;
}
std::wstring LanguageText(int number) {
    return L"[" + std::to_wstring(number) + L"]";
}
void ShowMessage(const std::wstring& text, BoxIcon) {
    g_interimMessages.push_back(text);
}
bool AskYesNo(const std::wstring& text) {
    g_interimMessages.push_back(text);
    return g_interimAnswer;
}

void Log(const std::wstring& line) {
    WriteLog(line);
}

std::filesystem::path DataFolder() {
    return ax::ToPath(g_strDataFolder.Get());
}

} // namespace plans
