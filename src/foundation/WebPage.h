#pragma once
#include <string>

// Opens a web page in the user's default browser. Only http and https addresses are opened (a path or another
// scheme could start a program); anything else, and a failure, is silent but for a log line.
void OpenInBrowser(const std::wstring& url);

// True for an http or https address without control characters.
bool IsWebAddress(const std::wstring& url);
