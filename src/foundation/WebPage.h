#pragma once
#include <string>

// Opens a web page in the user's default browser. Only http and https addresses are opened (a path or another
// scheme could start a program): anything else is refused with a log line and false, so that the caller can
// tell the user. A browser that fails to start is only logged.
bool OpenInBrowser(const std::wstring& url);

// True for an http or https address without control characters.
bool IsWebAddress(const std::wstring& url);
