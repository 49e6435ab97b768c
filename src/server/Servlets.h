#pragma once
// The servlet requests to the maker's server. Each reads its servlet's address from Server.xml, sends one
// GET and returns the reply text; "ServerError" when the server could not be asked, an empty text when its
// reply broke off. They keep no state and block the calling thread.
#include <string>

// Reply limits in bytes.
inline constexpr size_t kLongReply = 2000;
inline constexpr size_t kShortReply = 1000;

std::wstring ServletCatalogAction(const std::wstring& action, const std::wstring& value);
// Kind "firmware": the family and the firmware file's name; any other kind: the installer's address.
std::wstring ServletDownloadCounter(const std::wstring& kind, const std::wstring& name);
// Counts a finished download on the server (ServletDownloadCounter) and logs the server's reply.
void CountDownload(const std::wstring& kind, const std::wstring& name);
std::wstring ServletFamilyUsbList();
std::wstring ServletMorvenResourceAction(const std::wstring& action, const std::wstring& value);
std::wstring ServletFamilyAction(const std::wstring& action, const std::wstring& value);
// The detected equipment (family, model, serial, version, language, user type) to the named servlet.
std::wstring ServletEquipmentQuery(const std::wstring& servletName);
std::wstring ServletLogin(const std::wstring& userName, const std::wstring& password);
// Kind "check1": the program's version; "check2": the action ("check", "add", "delete").
std::wstring ServletVersionCheck(const std::wstring& kind, const std::wstring& action);

// Language texts that say what became of a request: the server could not be reached, it answered what the
// program does not understand, it reported a failure of its own.
inline constexpr int kServerNotReachedText = 65, kUnknownReplyText = 622, kServerFailureText = 623;

// The text of the box for a reply its caller cannot use. Nothing came, or "ServerError" (also what a request
// that got no answer gives): not reached.
int UnusableReplyText(const std::wstring& reply);
// The log line that says what the box of one of these texts says.
std::wstring UnusableReplyLogLine(int text);

// The server's verdict on the detected equipment (servlet of key "3"), trimmed; "WRONG_FAMILYID" without
// asking when no family is known.
std::wstring CheckWrongFamilyId();
