/*
 * Checks an address for its scheme and for control characters, then hands it to xdg-open and
 * judges success by the exit code.
 */
#include "foundation/WebPage.h"

#include "foundation/Log.h"
#include "platform/Process.h"
#include "platform/Text.h"

#include <algorithm>
#include <string_view>

namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() > prefix.size() && ax::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

bool IsWebAddress(const std::wstring& url) {
    if (!StartsWithNoCase(url, L"http://") && !StartsWithNoCase(url, L"https://")) return false;
    return std::none_of(url.begin(), url.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

bool AcceptWebAddress(const std::wstring& url) {
    if (IsWebAddress(url)) return true;
    WriteLog(L"Not a web address; the page is not opened");
    return false;
}

bool OpenInBrowser(const std::wstring& url) {
    if (!AcceptWebAddress(url)) return false;
    const std::optional<int> exitCode = ax::RunProgram({"xdg-open", ax::WideToUtf8(url)});
    if (!exitCode)
        WriteLog(L"No program to open the web page");
    else if (*exitCode != 0)
        WriteLog(L"No browser could open the web page : " + url);
    // An empty optional does not equal 0, so a program that did not run also gives false.
    return exitCode == 0;
}
