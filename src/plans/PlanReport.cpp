#include "plans/PlanReport.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Paths.h"

#include <vector>

namespace plans {

// Interim, until the message boxes land.
std::vector<std::wstring> g_interimMessages;
bool g_interimAnswer = true;

void ShowMessage(const std::wstring& text, BoxIcon) {
    g_interimMessages.push_back(text);
}

bool AskYesNo(const std::wstring& text) {
    g_interimMessages.push_back(text);
    return g_interimAnswer;
}

EquipmentRecord CurrentEquipment() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment() : EquipmentRecord{};
}

std::wstring LanguageText(int number) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(number) : L"";
}

void Log(const std::wstring& line) {
    WriteLog(line);
}

std::filesystem::path DataFolder() {
    return ax::ToPath(g_strDataFolder.Get());
}

} // namespace plans
