#pragma once
// The request client under every servlet request: one HTTP GET of server + path + "?" + variables, and the
// percent-encoder for the values.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Inet.h"

namespace openutils {

class WebFormException {
public:
    explicit WebFormException(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

// One object per request: set server and path, add the variables in order, Send once, ReadReply once.
class WebForm {
public:
    // The request, reply included, must end within this time; the connect itself within 2000 ms.
    static constexpr std::chrono::milliseconds kOverallTimeout{10000};

    void SetServer(const std::string& server) { m_server = server; }
    void SetPath(const std::string& path) { m_path = path; }
    std::string GetServer() const { return m_server; }

    // Names compare without regard to ASCII case.
    bool HasVariable(const std::string& name) const;
    // Throws WebFormException "Duplicate variable name - <name>" for a name already added.
    void AddVariable(const std::string& name, const std::string& value);

    // The URL sent: server + path + "?" + name=value pairs joined by "&", spaces removed from each.
    std::string BuildUrl() const;
    // Sends the request and receives the whole reply; throws WebFormException when the server cannot be
    // reached or gives no answer in time.
    void Send();
    // Copies at most n bytes of the reply into buffer (which holds n + 1) and ends them with a 0. False when
    // the reply broke off; throws WebFormException when no request was sent.
    bool ReadReply(char* buffer, size_t n);
    unsigned BytesRead() const { return m_bytesRead; }

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
    std::string m_server;
    std::string m_path;
    bool m_sent = false;
    ax::HttpGetResult m_reply;
    unsigned m_bytesRead = 0;
};

} // namespace openutils

// "%" and two upper-case hexadecimal digits.
std::wstring PercentHex(unsigned char byte);

// Letters and digits stay; the reserved characters "$&+,./:;=?@-_!*()'" are encoded only when
// `encodeReserved` is set; "%", the unsafe characters, control characters and DEL always are; every other
// character is encoded as the bytes of its UTF-8 form. The result is plain ASCII.
std::wstring UrlEncode(std::wstring_view text, bool encodeReserved);
