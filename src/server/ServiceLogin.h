#pragma once
// The technician login check: asks the server about a user name and password and, when it accepts them, marks
// the program's user as a service user (g_bServiceUser). The password goes only to the server: it is never
// logged, shown or stored.
#include <string>

#include "server/ServerChecks.h"

struct LoginCheckResult {
    bool accepted = false;
    int messageText = 0; // language text of the box to show
    int captionText = 0;
    BoxIcon icon = BoxIcon::Information;
};

LoginCheckResult CheckServiceUserLogin(const std::wstring& userName, const std::wstring& password);
// What the login servlet's trimmed reply says, with its log line; the password is masked wherever the reply
// echoes it.
LoginCheckResult ReadLoginReply(const std::wstring& reply, const std::wstring& password);
