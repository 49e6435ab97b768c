#pragma once
#include <string>

// Opens a web page in the user's default browser and waits for the opener, which may run the browser until it
// is closed: call it off the ui thread. Only http and https addresses are opened (a path or another scheme
// could start a program). False, with a log line, when the address is refused or no browser could open it, so
// that the caller can tell the user.
bool OpenInBrowser(const std::wstring& url);

// True for an http or https address without control characters.
bool IsWebAddress(const std::wstring& url);
// The same, and another address is refused with a log line.
bool AcceptWebAddress(const std::wstring& url);
