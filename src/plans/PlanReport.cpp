// Interim: until the foundation and the ui land, log lines and messages are only recorded here.
#include "plans/PlanReport.h"

#include <cstdlib>
#include <vector>

namespace plans {

EquipmentCapabilities g_interimEquipment;
std::vector<std::wstring> g_interimMessages;
std::vector<std::wstring> g_interimLog;
bool g_interimAnswer = true;

EquipmentCapabilities CurrentEquipment() { return g_interimEquipment; }
void Log(const std::wstring& line) { g_interimLog.push_back(line); }
std::wstring LanguageText(int number) { return L"[" + std::to_wstring(number) + L"]"; }
void ShowMessage(const std::wstring& text, BoxIcon) { g_interimMessages.push_back(text); }
bool AskYesNo(const std::wstring& text) {
    g_interimMessages.push_back(text);
    return g_interimAnswer;
}

std::string ToAnsi(std::wstring_view text) {
    std::string out;
    for (wchar_t c : text) out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}
std::wstring FromAnsi(std::string_view bytes) {
    std::wstring out;
    for (char c : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}
std::filesystem::path DataFolder() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / "Ardelux4";
}

} // namespace plans
