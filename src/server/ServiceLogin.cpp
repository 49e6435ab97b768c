/*
 * Sends a technician's name and password to the login servlet and turns the reply into the box the
 * caller is to show. CheckServiceUserLogin trims the servlet's text, has ReadLoginReply sort it by
 * the words it contains, and raises g_bServiceUser when the result is accepted. ReadLoginReply
 * itself changes no state beyond writing its log line.
 */
#include "server/ServiceLogin.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Text.h"
#include "server/Servlets.h"

LoginCheckResult CheckServiceUserLogin(const std::wstring& userName, const std::wstring& password) {
    const LoginCheckResult result = ReadLoginReply(ax::Trim(ServletLogin(userName, password)), password);
    // A refused login leaves the flag as it was; ServletEquipmentQuery reads it later to choose
    // its user type.
    if (result.accepted) g_bServiceUser = true;
    return result;
}

LoginCheckResult ReadLoginReply(const std::wstring& reply, const std::wstring& password) {
    auto contains = [&](const wchar_t* word) { return reply.find(word) != std::wstring::npos; };
    // The word may stand anywhere in the reply. "USER_NOTAVAILABLE" does not match here, because
    // its "NOT" comes between "USER_" and "AVAILABLE".
    if (contains(L"USER_AVAILABLE")) {
        WriteLog(L"Service user check successfully ");
        return {true, 164, 101, BoxIcon::Information};
    }
    if (contains(L"USER_DISABLE")) {
        WriteLog(L"Username disable in KORVAN database");
        return {false, 162, 101, BoxIcon::Information};
    }
    if (contains(L"USER_NOTAVAILABLE")) {
        WriteLog(L"User not found in KORVAN database");
        return {false, 158, 101, BoxIcon::Information};
    }
    // The box says what happened to the request; the log keeps the line of the reply's word, or says the same
    // as the box.
    const int text = UnusableReplyText(reply);
    if (contains(L"Servlet Could not")) {
        WriteLog(L"Problem in retrieving details from the Server : " +
                 LoggedName(MaskSecret(reply, password)));
    } else if (contains(L"JDBC Driver not")) {
        WriteLog(L"Problem in retrieving details from the Server" + LoggedName(MaskSecret(reply, password)));
    } else if (contains(L"ServerError") || contains(L"MysqlError")) {
        WriteLog(L"Problem in retrieving details from the Server");
    } else {
        WriteLog(UnusableReplyLogLine(text));
    }
    return {false, text, 99, BoxIcon::Error};
}
