#pragma once
// What the data logger store needs of the foundation: language texts, its message boxes and the log.

#include <string>
#include <string_view>

namespace ax {

// Text n of the loaded language (empty when missing).
std::wstring LanguageText(int n);
// Text n, or the English text of the element `englishName` when the loaded language is "Russian".
std::wstring ReportText(int n, std::wstring_view englishName);
// The store's error box: caption text 99, error icon, owned by the window titled text 503 when there is one.
void ShowStoreError(const std::wstring& text);
// A plain message box with an OK button.
void ShowMessage(const std::wstring& text, const std::wstring& caption);
void Log(const std::wstring& text);
// The data folder (no final separator).
std::wstring DataFolderPath();

} // namespace ax
