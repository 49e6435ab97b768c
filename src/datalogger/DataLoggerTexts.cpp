/*
 * Thin wrappers through which the data logger store reaches the language texts, its message boxes,
 * the log and the data folder. Texts come from the global g_pXmlGlobalObj and are empty while it
 * is null.
 */
#include "datalogger/DataLoggerTexts.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "ui/CommonDialogs.h"

namespace ax {

std::wstring LanguageText(int n) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(n) : L"";
}

std::wstring ReportText(int n, std::wstring_view englishName) {
    // The null check comes first, since the language name is read through the same pointer.
    if (g_pXmlGlobalObj && g_pXmlGlobalObj->LanguageName() == L"Russian")
        return g_pXmlGlobalObj->GetEnglishText(std::wstring(englishName));
    return LanguageText(n);
}

void ShowStoreError(const std::wstring& text) {
    ui::Window owner = ui::FindWindow(LanguageText(503));
    ui::MessageBox(owner ? &owner : nullptr, text, LanguageText(99), ui::MB_OK | ui::MB_ICONERROR);
}

void ShowMessage(const std::wstring& text, const std::wstring& caption) {
    ui::MessageBox(nullptr, text, caption, ui::MB_OK);
}

void Log(const std::wstring& text) {
    WriteLog(text);
}

std::wstring DataFolderPath() {
    return g_strDataFolder.Get();
}

} // namespace ax
