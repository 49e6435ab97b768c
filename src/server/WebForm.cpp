/*
 * Builds a GET URL from named variables, sends it and hands the reply out as a C string; two free
 * functions percent-encode text. Names and values sit in two vectors matched by index, which
 * AddVariable extends together. Send must succeed before ReadReply, which copies from the stored
 * reply and does not touch the network.
 */
#include "server/WebForm.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace openutils {

bool WebForm::HasVariable(const std::string& name) const {
    return std::any_of(m_names.begin(), m_names.end(),
                       [&](const std::string& known) { return ax::EqualsNoCaseAscii(known, name); });
}

void WebForm::AddVariable(const std::string& name, const std::string& value) {
    if (HasVariable(name)) throw WebFormException("Duplicate variable name - " + name);
    m_names.push_back(name);
    m_values.push_back(value);
}

// Spaces are dropped, not encoded: "a b" with value "c d" becomes "ab=cd". Nothing else is
// escaped, so a value holding "&" must arrive already encoded. Without variables the URL still
// ends in "?".
std::string WebForm::BuildUrl() const {
    auto withoutSpaces = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    std::string url = m_server + m_path + "?";
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (i > 0) url += "&";
        url += withoutSpaces(m_names[i]) + "=" + withoutSpaces(m_values[i]);
    }
    return url;
}

void WebForm::Send() {
    ax::HttpGetOptions options;
    options.userAgent = "WebForm 1";
    options.totalTimeout = kOverallTimeout;
    m_reply = ax::HttpGet(BuildUrl(), options);
    if (m_reply.status == ax::HttpGetStatus::NotOpened) throw WebFormException("Error:- InternetOpenUrl()");
    m_sent = true;
}

bool WebForm::ReadReply(char* buffer, size_t n) {
    if (!m_sent) throw WebFormException("No request made to server !");
    if (m_reply.status != ax::HttpGetStatus::Ok) return false;
    // A reply longer than n is cut without an error; a 4-byte reply with n = 10 puts the 0 at
    // buffer[4].
    m_bytesRead = static_cast<unsigned>(std::min(n, m_reply.reply.size()));
    std::memcpy(buffer, m_reply.reply.data(), m_bytesRead);
    buffer[m_bytesRead] = '\0';
    return true;
}

} // namespace openutils

std::wstring PercentHex(unsigned char byte) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    // The high half comes first: 0x2F gives "%2F".
    return {L'%', digits[byte >> 4], digits[byte & 0x0F]};
}

// "a b/" becomes "a%20b/" without the flag and "a%20b%2F" with it.
std::wstring UrlEncode(std::wstring_view text, bool encodeReserved) {
    static constexpr std::wstring_view reserved = L"$&+,./:;=?@-_!*()'";
    std::wstring out;
    for (const wchar_t c : text) {
        const bool alphanumeric =
            (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        if (alphanumeric || (!encodeReserved && reserved.find(c) != std::wstring_view::npos)) {
            out += c;
        } else {
            // Reserved (with the flag), unsafe, control and non-ASCII characters: their UTF-8 bytes, encoded.
            for (const char byte : ax::WideToUtf8(std::wstring_view(&c, 1)))
                out += PercentHex(static_cast<unsigned char>(byte));
        }
    }
    return out;
}
