/*
 * Builds the requests to the server's servlets and classifies the replies that callers cannot use.
 * The exported functions look up a servlet name by its key, prepare the values and hand both to
 * Request, which joins address and path, sends the form and returns the reply as wide text.
 * Failures come back as text too, so callers test the string and can pass it to UnusableReplyText,
 * and that result to UnusableReplyLogLine. g_pXmlGlobalObj must be set before a request is made,
 * as it is dereferenced without a test.
 */
#include "server/Servlets.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Text.h"
#include "server/WebForm.h"

namespace {

using Variables = std::vector<std::pair<std::string, std::wstring>>;

// The requests carry the login's password in their query: one log line tells, once per server address, when
// they are not encrypted.
void WarnUnlessHttps(const std::wstring& location) {
    // Shared by all calling threads, hence the lock around reading and writing `warned`. An empty
    // address equals its initial value and so logs nothing.
    static std::mutex mutex;
    static std::wstring warned;
    if (ax::EqualsNoCase(std::wstring_view(location).substr(0, 8), L"https://")) return;
    std::lock_guard lock(mutex);
    if (location == warned) return;
    warned = location;
    WriteLog(L"Warning: the server address is not https; requests to the server travel unencrypted");
}

// Values are already encoded where their request says so; the client sends them in the 8-bit code page.
std::wstring Request(const std::wstring& servletName, const Variables& variables, size_t limit) {
    Xml_GlobalObj& settings = *g_pXmlGlobalObj;
    try {
        openutils::WebForm form;
        const std::wstring location = settings.GetServerValue(L"Server_Location");
        WarnUnlessHttps(location);
        form.SetServer(ax::WideToAnsi(location));
        form.SetPath(ax::WideToAnsi(settings.GetServerValue(L"Servlet_Path") + servletName));
        for (const auto& [name, value] : variables)
            form.AddVariable(name, ax::WideToAnsi(value));
        form.Send();
        // The buffer starts zeroed and is one byte longer than the limit given to ReadReply, so
        // strlen still finds an end when a reply fills the whole limit, for example 1000 bytes in
        // a buffer of 1001.
        std::vector<char> buffer(limit + 1);
        // An empty text marks a broken reply and "ServerError" a failed request; UnusableReplyText
        // gives kServerNotReachedText for both.
        if (!form.ReadReply(buffer.data(), limit)) return {};
        return ax::AnsiToWide(std::string_view(buffer.data(), std::strlen(buffer.data())));
    } catch (const openutils::WebFormException&) {
        return L"ServerError";
    }
}

std::wstring Servlet(const wchar_t* key) {
    return g_pXmlGlobalObj->GetServerValue(key);
}

// With false the reserved characters stay as they are; ServletCatalogAction and ServletLogin pass
// true to have them encoded as well.
std::wstring Encoded(const std::wstring& value) {
    return UrlEncode(value, false);
}

} // namespace

std::wstring ServletCatalogAction(const std::wstring& action, const std::wstring& value) {
    return Request(Servlet(L"16"), {{"action", action}, {"value1", UrlEncode(value, true)}}, kLongReply);
}

std::wstring ServletDownloadCounter(const std::wstring& kind, const std::wstring& name) {
    if (kind == L"firmware") {
        const std::wstring family = g_pXmlGlobalObj->Equipment().E_FamilyName;
        return Request(Servlet(L"14"), {{"family", family}, {"filename", name}}, kLongReply);
    }
    return Request(Servlet(L"15"), {{"exepath", name}}, kLongReply);
}

// Nothing is returned, so a count that failed shows only in this log line and does not disturb the
// finished download.
void CountDownload(const std::wstring& kind, const std::wstring& name) {
    WriteLog(L"Server Download Counters :" + LoggedName(ax::Trim(ServletDownloadCounter(kind, name))));
}

std::wstring ServletFamilyUsbList() {
    return Request(Servlet(L"13"), {}, kLongReply);
}

std::wstring ServletMorvenResourceAction(const std::wstring& action, const std::wstring& value) {
    return Request(Servlet(L"12"), {{"action", action}, {"value1", value}}, kLongReply);
}

std::wstring ServletFamilyAction(const std::wstring& action, const std::wstring& value) {
    return Request(Servlet(L"11"), {{"action", action}, {"value", Encoded(value)}}, kLongReply);
}

std::wstring ServletEquipmentQuery(const std::wstring& servletName) {
    // Copied once, so that all fields of the request come from the same record.
    const EquipmentRecord equipment = g_pXmlGlobalObj->Equipment();
    std::wstring language = g_pXmlGlobalObj->GetClientValue(L"Others", L"Language");
    if (language.empty()) language = L"English";
    // Only the first four characters of the version are sent: "2.10b" goes out as "2.10". A
    // shorter version goes out whole, since substr from 0 accepts any length.
    return Request(servletName,
                   {{"family", Encoded(equipment.E_FamilyName)},
                    {"model", Encoded(equipment.E_Name)},
                    {"serial", Encoded(equipment.E_SerialNo)},
                    {"version", Encoded(equipment.E_Version.substr(0, 4))},
                    {"language", Encoded(language)},
                    {"usertype", g_bServiceUser ? L"service" : L"general"}},
                   kShortReply);
}

// The reserved characters are encoded too, so that the server receives exactly what was typed.
std::wstring ServletLogin(const std::wstring& userName, const std::wstring& password) {
    return Request(Servlet(L"9"),
                   {{"username", UrlEncode(userName, true)}, {"password", UrlEncode(password, true)}},
                   kShortReply);
}

std::wstring ServletVersionCheck(const std::wstring& kind, const std::wstring& action) {
    if (kind == L"check1") {
        return Request(Servlet(L"8"),
                       {{"version", Encoded(g_pXmlGlobalObj->GetClientValue(L"Others", L"Version"))}},
                       kShortReply);
    }
    if (kind == L"check2") return Request(Servlet(L"10"), {{"action", action}}, kShortReply);
    // An unknown kind sends nothing and looks to the caller like a server that was not reached.
    return L"ServerError";
}

int UnusableReplyText(const std::wstring& reply) {
    const auto contains = [&](const wchar_t* word) { return reply.find(word) != std::wstring::npos; };
    // Must come before the search for "error" below: "ServerError" in lower case contains that
    // word too and would be reported as kServerFailureText.
    if (reply.empty() || contains(L"ServerError")) return kServerNotReachedText;
    // The failure words of the servlets: "Servlet Could not", "JDBC Driver not" and every kind of "error".
    std::wstring lower = reply;
    // Lowering a copy lets one search find "Error", "ERROR" and "MysqlError" alike, while the
    // other words are still matched in their exact case.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    const bool serverSide = contains(L"Servlet Could not") || contains(L"JDBC Driver not") ||
                            lower.find(L"error") != std::wstring::npos;
    return serverSide ? kServerFailureText : kUnknownReplyText;
}

std::wstring UnusableReplyLogLine(int text) {
    switch (text) {
    case kServerFailureText:
        return L"Problem in retrieving details from the Server";
    case kUnknownReplyText:
        return L"Reply from the Server not understood";
    default:
        return L"Internet down or Server unavailable";
    }
}

// The result is not always a verdict: when the request fails, the caller gets Request's
// "ServerError" or empty text unchanged.
std::wstring CheckWrongFamilyId() {
    if (g_pXmlGlobalObj->Equipment().E_FamilyName.empty()) {
        WriteLog(L"Wrong family ID found");
        return L"WRONG_FAMILYID";
    }
    return ax::Trim(ServletEquipmentQuery(g_pXmlGlobalObj->GetServerValue(L"3")));
}
