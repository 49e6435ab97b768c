/*
 * Sends mail over SMTP. OpenSession connects, greets the server, switches to TLS where it is
 * offered and logs in if an account is set; TransmitMessage then writes envelope, header, body and
 * attachments, and CloseSession says QUIT. Replies are gathered in m_pending, from which
 * ExpectReply cuts one at a time and leaves the rest for the next call. Send and Receive choose
 * the plain or the encrypted link by whether m_ssl is set; when encrypted, OpenSSL comes back
 * through the BIO functions to the same TCP client.
 */
#include "tools/SmtpClient.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <netdb.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

namespace {

// BuildHeader and the attachment part header spell this text out themselves. All places must
// agree, or a mail reader will not find the parts.
constexpr char kBoundary[] = "#BOUNDARY#";
// The code page every text of the message is written in (see Ansi).
constexpr char kCharset[] = "windows-1252";
// Milliseconds, used for the TCP connect and again for each wait during the TLS handshake.
constexpr int kConnectTimeoutMs = 10000;

std::string Ansi(const std::wstring& text) {
    return ax::WideToAnsi(text);
}

// Log lines carry the system's last error code where the exchange names one.
void LogWithError(const char* format) {
    // The format must hold exactly one %d. It gets errno as it stands now, so call this straight
    // after the failure, before anything else can change it.
    char line[256];
    std::snprintf(line, sizeof line, format, errno);
    WriteLog(ax::AnsiToWide(line));
}

// The first IPv4 address of a host name or dotted address; empty when it cannot be resolved.
std::string ResolveIpv4(const std::string& host) {
    addrinfo hints{};
    // IPv4 only: the cast to sockaddr_in below relies on it.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

std::string LocalHostName() {
    char name[100] = {};
    // One byte is held back because gethostname need not terminate a name it cuts short; the
    // zeroed array then ends it.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// The lines of a text with every line end made CR LF.
std::string CrLfLines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair is taken as one line end by skipping its LF; a lone CR or LF is completed.
        // "a\rb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Quoted-printable, as the text part of a message with attachments declares it: lines of at most 76
// characters, bytes outside printable ASCII and "=" as "=XX", a blank before a line end encoded.
std::string QuotedPrintable(const std::string& crlfText) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    for (size_t i = 0; i < crlfText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(crlfText[i]);
        // Real line ends pass through unencoded, so the text must come from CrLfLines: a lone CR
        // or LF would be written as "=0D" or "=0A".
        if (c == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n') {
            out += "\r\n";
            ++i;
            lineLength = 0;
            continue;
        }
        // The end of the text counts as a line end, so a trailing blank there is encoded too.
        const bool lineEndFollows = i + 1 == crlfText.size() || crlfText[i + 1] == '\r';
        std::string piece;
        // Other bytes become three characters from their two halves: 0xE4 gives "=E4".
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEndFollows))
            piece = std::string(1, char(c));
        else
            piece = {'=', hex[c >> 4], hex[c & 15]};
        // The limit is 75 because the soft break adds a "=" of its own as the 76th character. With
        // 74 characters on the line a three-character piece would make 77, so it moves whole to
        // the next line and is never split.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    }
    return out;
}

// Every line that begins with "." gets a second one, so that no line ends the data early.
std::string DotStuffed(const std::string& crlfText) {
    std::string out;
    bool lineStart = true;
    for (char c : crlfText) {
        // The receiving server takes the extra dot away again. The text itself begins at a line
        // start, so a dot as its very first character is doubled as well.
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// The encrypted link's BIO: OpenSSL reads and writes through the TCP client.
using BioLink = CSMTPConnection::TlsLink;

int BioWrite(BIO* bio, const char* data, int length) {
    auto* link = static_cast<BioLink*>(BIO_get_data(bio));
    // TcpClient::Send tells only success or failure, so the whole length is reported or none. No
    // retry flag is set, which makes a failed write final for OpenSSL.
    return link->tcp->Send(data, size_t(length)) ? length : -1;
}

int BioRead(BIO* bio, char* buffer, int length) {
    auto* link = static_cast<BioLink*>(BIO_get_data(bio));
    size_t got = 0;
    // Flags from an earlier read are dropped first; a leftover retry flag would make a closed link
    // look like one that is merely waiting.
    BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    switch (link->tcp->Receive(buffer, size_t(length), got, link->timeoutMs)) {
    case ax::TcpClient::ReceiveStatus::Data:
        return int(got);
    case ax::TcpClient::ReceiveStatus::Timeout:
        // The retry flag is what makes SSL_get_error report SSL_ERROR_WANT_READ, by which Receive
        // tells a timeout from a lost link.
        BIO_set_flags(bio, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
        return -1;
    case ax::TcpClient::ReceiveStatus::Closed:
        return 0;
    default:
        return -1;
    }
}

long BioControl(BIO*, int command, long, void*) {
    // OpenSSL flushes the BIO during the handshake and takes 0 as a failure, so the flush must
    // succeed although nothing is buffered here. Other commands are answered as unsupported.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* LinkMethod() {
    // Built once, on first use, and then shared by the connections for as long as the program
    // runs.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "smtp link");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        return m;
    }();
    return method;
}

bool OffersStartTls(const std::string& ehloReply) {
    size_t start = 0;
    while (start < ehloReply.size()) {
        size_t end = ehloReply.find("\r\n", start);
        if (end == std::string::npos) end = ehloReply.size();
        // Skips the code and its separator, as in "250-STARTTLS". The min keeps a line shorter
        // than four characters from pushing the start past its own end.
        std::string keyword = ehloReply.substr(start + std::min<size_t>(4, end - start), end - start);
        for (char& c : keyword)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Tests the beginning only, so whatever follows the keyword does not matter. Upper-casing
        // above lets "starttls" match too.
        if (keyword.rfind("STARTTLS", 0) == 0) return true;
        start = end + 2;
    }
    return false;
}

} // namespace

bool SafeHeaderText(const std::wstring& text, bool address) {
    // CR and LF fall under the control characters. Angle brackets are refused only in addresses,
    // because MAIL FROM and RCPT TO put the address between a pair of them.
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F || (address && (c == L'<' || c == L'>'))) return false;
    return true;
}

// CSMTPAddress

std::wstring CSMTPAddress::GetRegularFormat() const {
    if (m_sFriendlyName.empty()) return m_sEmailAddress;
    return m_sFriendlyName + L" <" + m_sEmailAddress + L">";
}

// CSMTPAttachment

int CSMTPAttachment::Base64EncodedSize(int length) {
    // An upper bound for reserve: 57 bytes give 76 characters, plus 2 for the line break, plus 3,
    // so 81, where Base64Encode writes 80.
    const int encoded = 4 * ((length + 2) / 3);
    return encoded + (2 * encoded) / 76 + 3;
}

std::string CSMTPAttachment::Base64Encode(const std::string& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(size_t(Base64EncodedSize(int(data.size()))));
    size_t lineLength = 0;
    // Breaks the line after 76 characters. As that is a multiple of four, a group is never split
    // between lines.
    const auto put = [&](char c) {
        out += c;
        if (++lineLength == 76) {
            out += "\r\n";
            lineLength = 0;
        }
    };
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = std::min<size_t>(3, data.size() - i);
        // Up to three bytes are packed into 24 bits and read back as four 6-bit indexes. A single
        // "A" (0x41) gives 16 and 16, so "QQ", and two "=" fill the places of the missing bytes.
        uint32_t group = uint32_t(static_cast<unsigned char>(data[i])) << 16;
        if (n > 1) group |= uint32_t(static_cast<unsigned char>(data[i + 1])) << 8;
        if (n > 2) group |= static_cast<unsigned char>(data[i + 2]);
        put(alphabet[(group >> 18) & 63]);
        put(alphabet[(group >> 12) & 63]);
        put(n > 1 ? alphabet[(group >> 6) & 63] : '=');
        put(n > 2 ? alphabet[group & 63] : '=');
    }
    // Added in any case: empty data gives just this line end, and data that fills its last line
    // gets an empty line after it.
    out += "\r\n";
    return out;
}

int CSMTPAttachment::LoadFile(const std::wstring& path) {
    // Cleared first, so that a failed load does not leave the content of an earlier file to be
    // sent.
    m_encoded.clear();
    const std::filesystem::path file = ax::ToPath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        WriteLog(L"Failed to get the status for file " + path + L", probably does not exist");
        return 0;
    }
    const std::optional<std::string> bytes = ax::ReadWholeFile(file);
    if (!bytes) {
        WriteLog(L"Failed to open file to be attached");
        return 0;
    }
    m_encoded = Base64Encode(*bytes);
    // Only the last part of the path goes into the mail, not the folders of this machine.
    m_title = m_fileName = ax::FromPath(file.filename());
    return 1;
}

// CSMTPMessage

int CSMTPMessage::AddAddressee(const CSMTPAddress& address, int list) {
    // List 0 is written as To and 1 as Cc. Addressees of list 2 get the mail through RCPT but
    // appear in no header line, so they act as blind copies.
    if (list < 0 || list > 2) return -1;
    m_lists[list].push_back(address);
    return int(m_lists[list].size()) - 1;
}

int CSMTPMessage::GetAddresseeCount(int list) const {
    return list < 0 || list > 2 ? 0 : int(m_lists[list].size());
}

CSMTPAddress CSMTPMessage::GetAddressee(int index, int list) const {
    // An index or list out of range gives an empty address instead of failing.
    if (list < 0 || list > 2 || index < 0 || index >= int(m_lists[list].size())) return {};
    return m_lists[list][size_t(index)];
}

void CSMTPMessage::SetBodyText(const std::wstring& text) {
    m_body = text;
}

int CSMTPMessage::AppendAttachment(const CSMTPAttachment* attachment) {
    // Only the pointer is kept: the caller owns the attachment, must not pass null and must keep
    // it alive until the message has been sent.
    m_attachments.push_back(attachment);
    return int(m_attachments.size()) - 1;
}

std::wstring CSMTPMessage::ZoneText(int minutesEastOfUtc) {
    // The sign comes from the whole value and the digits from its magnitude: -210 gives "-0330",
    // and -30 still gives "-0030", where the hours alone would lose the sign.
    const int magnitude = std::abs(minutesEastOfUtc);
    wchar_t text[8];
    std::swprintf(text, 8, L"%lc%02d%02d", minutesEastOfUtc < 0 ? L'-' : L'+', magnitude / 60, magnitude % 60);
    return text;
}

std::wstring CSMTPMessage::BuildHeader() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The day and month names stay English whatever the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[64];
    std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d ", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    // tm_gmtoff counts seconds east of UTC: 7200 becomes 120 minutes and so "+0200". The date text
    // already ends with the blank that belongs before it.
    const std::wstring dateText = ax::AnsiToWide(date) + ZoneText(int(local.tm_gmtoff / 60));
    const auto joined = [](const std::vector<CSMTPAddress>& list) {
        std::wstring text;
        for (const CSMTPAddress& a : list)
            text += (text.empty() ? L"" : L",") + a.GetRegularFormat();
        return text;
    };
    std::wstring header = L"From: " + m_From.GetRegularFormat() + L"\r\nTo: " + joined(m_lists[0]) + L"\r\n";
    const std::wstring cc = joined(m_lists[1]);
    if (!cc.empty()) header += L"Cc: " + cc + L"\r\n";
    header += L"Subject: " + m_sSubject + L"\r\nDate: " + dateText + L"\r\n";
    if (!m_sXMailer.empty()) header += L"X-Mailer: " + m_sXMailer + L"\r\n";
    if (!m_ReplyTo.m_sEmailAddress.empty()) header += L"Reply-To: " + m_ReplyTo.GetRegularFormat() + L"\r\n";
    // TransmitMessage decides by the same test whether to write parts, so header and body must
    // keep agreeing on it.
    if (!m_attachments.empty())
        header += L"MIME-Version: 1.0\r\nContent-type: multipart/mixed; boundary=\"#BOUNDARY#\"\r\n";
    else
        header += L"MIME-Version: 1.0\r\nContent-type: text/plain; charset=" + ax::AnsiToWide(kCharset) + L"\r\n";
    // The empty line ends the header; what is sent next is body.
    return header + L"\r\n";
}

// CSMTPConnection

CSMTPConnection::CSMTPConnection() = default;

CSMTPConnection::~CSMTPConnection() {
    // Done while m_ssl still exists, because QUIT has to go through the encryption if there is
    // one.
    if (m_connected) CloseSession();
    if (m_ssl) SSL_free(m_ssl);
    if (m_tlsContext) SSL_CTX_free(m_tlsContext);
}

bool CSMTPConnection::Send(const std::string& bytes) {
    if (!m_ssl) return m_tcp.Send(bytes.data(), bytes.size());
    // An encrypted write may have to read from the server as well, so the link needs a current
    // timeout here too.
    m_link.timeoutMs = m_replyTimeoutMs;
    size_t sent = 0;
    // Goes on until every byte is taken. Empty input never enters the loop, so it succeeds without
    // OpenSSL being asked to write nothing.
    while (sent < bytes.size()) {
        size_t written = 0;
        if (SSL_write_ex(m_ssl, bytes.data() + sent, bytes.size() - sent, &written) != 1) return false;
        sent += written;
    }
    return true;
}

bool CSMTPConnection::SendText(const std::wstring& text) {
    return Send(Ansi(text));
}

bool CSMTPConnection::Receive(std::string& into, int timeoutMs) {
    char buffer[4096];
    if (!m_ssl) {
        size_t got = 0;
        switch (m_tcp.Receive(buffer, sizeof buffer, got, timeoutMs)) {
        case ax::TcpClient::ReceiveStatus::Data:
            into.append(buffer, got);
            return true;
        case ax::TcpClient::ReceiveStatus::Timeout:
            // A timeout is true with nothing appended and false means the link is gone, so callers
            // must compare sizes to see whether data came.
            return true;
        default:
            return false;
        }
    }
    m_link.timeoutMs = timeoutMs;
    size_t got = 0;
    if (SSL_read_ex(m_ssl, buffer, sizeof buffer, &got) == 1) {
        into.append(buffer, got);
        return true;
    }
    // The 0 stands for the failed read above. Waiting for more data counts as a timeout, as on the
    // plain link; anything else ends the connection.
    return SSL_get_error(m_ssl, 0) == SSL_ERROR_WANT_READ;
}

size_t CSMTPConnection::CompleteReplyLength(std::string_view received) {
    // A reply is complete with its last line: three digits and a space (or nothing) after them. Lines of a
    // multi-line reply ("250-...") are read on until that one.
    for (size_t start = 0;;) {
        const size_t lineEnd = received.find("\r\n", start);
        if (lineEnd == std::string_view::npos) return 0;
        // A line too short to have a fourth character also ends the reply, so a bare "250" is not
        // waited on. For "250-a\r\n250 b\r\n" the result is 14; with only the first line received
        // it is 0.
        if (lineEnd - start < 4 || received[start + 3] != '-') return lineEnd + 2;
        start = lineEnd + 2;
    }
}

int CSMTPConnection::ExpectReply(int code) {
    using Clock = std::chrono::steady_clock;
    const auto timeout = std::chrono::milliseconds(m_replyTimeoutMs);
    // Two limits work together: deadline bounds the silence between arrivals and is renewed by new
    // bytes, while wholeDeadline stays fixed, so a server that sends a byte now and then cannot
    // hold the caller forever.
    const auto wholeDeadline = Clock::now() + kWholeReplyWaits * timeout;
    auto deadline = Clock::now() + timeout;
    size_t end = 0;
    // A reply already waiting in m_pending is used without reading from the link.
    while ((end = CompleteReplyLength(m_pending)) == 0 && m_pending.size() <= kMaxReplyLength) {
        const auto until = std::min(deadline, wholeDeadline);
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        const size_t before = m_pending.size();
        if (left <= 0 || !Receive(m_pending, left)) {
            // The unfinished text is kept in m_reply, so CloseSession can tell a silent server
            // from one that answered wrongly.
            m_reply = m_pending;
            m_replyCode = 0;
            return 0;
        }
        // Receive also returns true on a timeout, so only real growth renews the wait.
        if (m_pending.size() > before) deadline = Clock::now() + timeout;
    }
    if (end == 0 || end > kMaxReplyLength) {
        // No server writes a reply that long: what came of it is dropped.
        m_reply = m_pending.substr(0, kMaxReplyLength);
        m_pending.clear();
        m_replyCode = 0;
        return 0;
    }
    // The last line end is left off m_reply but removed from m_pending with the rest. Bytes behind
    // it stay for the next call, and OpenSession checks for them after STARTTLS.
    m_reply = m_pending.substr(0, end - 2);
    m_pending.erase(0, end);
    // The code is read from the first line, also for a multi-line reply; a reply under three
    // characters counts as 0 and matches no expected code.
    m_replyCode = m_reply.size() >= 3 ? std::atoi(m_reply.substr(0, 3).c_str()) : 0;
    return m_replyCode == code ? 1 : 0;
}

int CSMTPConnection::FailSession(const wchar_t* logLine) {
    // The cause first: the QUIT that follows may have a line of its own.
    WriteLog(std::wstring(logLine));
    // Leaves m_failure as it is, so callers set a more exact cause before they come here.
    CloseSession();
    return 0;
}

bool CSMTPConnection::StartTls(const std::string& host) {
    m_tlsContext = SSL_CTX_new(TLS_client_method());
    if (!m_tlsContext) return false;
    SSL_CTX_set_min_proto_version(m_tlsContext, TLS1_2_VERSION);
    // An OpenSSL client does not insist on a valid certificate by default; with this a bad one
    // makes SSL_connect fail.
    SSL_CTX_set_verify(m_tlsContext, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(m_tlsContext);
    m_ssl = SSL_new(m_tlsContext);
    if (!m_ssl) return false;
    // The server must prove the name (or address) the settings give.
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    // Succeeds only when host is a literal IP address, which is then matched against the addresses
    // in the certificate. Otherwise the name is checked, and also sent along so that a server with
    // several names can pick its certificate.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        SSL_set1_host(m_ssl, host.c_str());
        SSL_set_tlsext_host_name(m_ssl, host.c_str());
    }
    BIO* bio = BIO_new(LinkMethod());
    // The BIO keeps a pointer to m_link, so this object must stay in place for as long as m_ssl
    // exists.
    BIO_set_data(bio, &m_link);
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    // One BIO serves both directions, and m_ssl owns it from here on: SSL_free releases it as
    // well.
    SSL_set_bio(m_ssl, bio, bio);
    m_link.timeoutMs = kConnectTimeoutMs;
    if (SSL_connect(m_ssl) == 1) return true;
    // Asked before SSL_free, which destroys the result. Other handshake failures keep the cause
    // OpenSession had set.
    if (SSL_get_verify_result(m_ssl) != X509_V_OK) m_failure = Failure::UntrustedCertificate;
    SSL_free(m_ssl);
    // Null sends the QUIT from FailSession over the TCP link instead of into the freed object.
    m_ssl = nullptr;
    return false;
}

int CSMTPConnection::OpenSession(const std::wstring& host, int port) {
    // The cause is set ahead of the steps it covers, so an early return already carries it:
    // NotReached up to the connect, Refused after it, None only at the very end.
    m_failure = Failure::NotReached;
    const std::string hostName = Ansi(host);
    const std::string address = ResolveIpv4(hostName);
    if (address.empty() ||
        m_tcp.Connect(address, uint16_t(port), kConnectTimeoutMs) != ax::TcpClient::ConnectResult::Connected) {
        char line[300];
        std::snprintf(line, sizeof line, "Could not connect to the SMTP server %s on port %d, GetLastError returns: %d",
                      hostName.c_str(), port, errno);
        WriteLog(ax::AnsiToWide(line));
        return 0;
    }
    // From here on CloseSession has a server to say QUIT to, so failures below go through
    // FailSession.
    m_connected = true;
    m_failure = Failure::Refused;
    if (!ExpectReply(220)) return FailSession(L"An unexpected SMTP login response was received");
    const std::string hello = LocalHostName();
    if (!Send("EHLO " + hello + "\r\n")) return FailSession(L"An unexpected error occurred while sending the HELO command");
    bool offersTls = false;
    if (ExpectReply(250)) {
        offersTls = OffersStartTls(m_reply);
    } else {
        // A server that does not speak EHLO gets the plain greeting.
        if (!Send("HELO " + hello + "\r\n"))
            return FailSession(L"An unexpected error occurred while sending the HELO command");
        if (!ExpectReply(250)) return FailSession(L"An unexpected HELO response was received");
    }
    const std::wstring user = g_pXmlGlobalObj->GetCredential(L"AuthUser");
    const std::wstring password = g_pXmlGlobalObj->GetCredential(L"AuthPassword");
    // Either half is enough to attempt the login; with both empty the mail goes out without one.
    const bool account = !user.empty() || !password.empty();
    if (offersTls) {
        if (!Send("STARTTLS\r\n") || !ExpectReply(220))
            return FailSession(L"The encrypted connection to the SMTP server could not be set up");
        // Bytes behind the 220 came over the plain link: read inside the encryption they could pass for the
        // server's replies, as a machine in the middle may intend.
        if (!m_pending.empty()) {
            m_failure = Failure::SentBeyondStartTls;
            return FailSession(L"The SMTP server sent more than its answer to STARTTLS; the session was ended");
        }
        if (!StartTls(hostName))
            return FailSession(L"The encrypted connection to the SMTP server could not be set up");
        // The greeting is repeated because SMTP drops what was said before the encryption began.
        if (!Send("EHLO " + hello + "\r\n") || !ExpectReply(250))
            return FailSession(L"An unexpected HELO response was received");
    } else if (account && g_pXmlGlobalObj->GetClientValue(L"SendEmail", L"PlainAuth") != L"True") {
        // An account goes over a plain link only if PlainAuth is exactly "True". Without an
        // account the session simply continues unencrypted.
        m_failure = Failure::NoEncryption;
        return FailSession(L"The SMTP server offers no encrypted connection; the account is not sent over a plain one");
    }
    if (account) {
        const std::wstring steps[] = {L"AUTH LOGIN", user, password};
        // 334 asks for the next item, 235 accepts the login; step i must be answered by
        // expected[i] before the next one is sent.
        const int expected[] = {334, 334, 235};
        for (int i = 0; i < 3; ++i) {
            if (!SendText(steps[i] + L"\r\n"))
                return FailSession(L"An unexpected error occurred while sending the AUTH LOGIN command");
            if (!ExpectReply(expected[i])) return FailSession(L"An unexpected AUTH LOGIN response was received");
        }
    }
    m_failure = Failure::None;
    return 1;
}

int CSMTPConnection::TransmitMessage(const CSMTPMessage& message) {
    // Header and envelope lines are built from these texts: a line break in one would add lines of its own.
    bool safe = SafeHeaderText(message.m_From.m_sEmailAddress, true) &&
                SafeHeaderText(message.m_From.m_sFriendlyName, false) && SafeHeaderText(message.m_sSubject, false);
    for (int list = 0; list < 3; ++list)
        for (int i = 0; i < message.GetAddresseeCount(list); ++i)
            safe = safe && SafeHeaderText(message.GetAddressee(i, list).m_sEmailAddress, true) &&
                   SafeHeaderText(message.GetAddressee(i, list).m_sFriendlyName, false);
    // Checked before the first command, so a refused message leaves the open session untouched.
    if (!safe) {
        WriteLog(
            L"The message was not sent: an address or the subject holds a line break or a control character");
        return 0;
    }
    if (!SendText(L"MAIL FROM:<" + message.m_From.m_sEmailAddress + L">\r\n")) {
        LogWithError("Failed in call to send MAIL command, GetLastError returns: %d");
        return 0;
    }
    if (!ExpectReply(250)) {
        WriteLog(L"An unexpected MAIL response was received");
        return 0;
    }
    // All three lists go into the envelope. One addressee the server does not accept with 250
    // stops the mail for everyone, before any content is sent.
    for (int list = 0; list < 3; ++list) {
        for (int i = 0; i < message.GetAddresseeCount(list); ++i) {
            if (!SendText(L"RCPT TO:<" + message.GetAddressee(i, list).m_sEmailAddress + L">\r\n")) {
                LogWithError("Failed in call to send RCPT command, GetLastError returns: %d");
                return 0;
            }
            if (!ExpectReply(250)) {
                WriteLog(L"An unexpected RCPT response was received");
                return 0;
            }
        }
    }
    if (!Send("DATA\r\n")) return 0;
    if (!ExpectReply(354)) {
        WriteLog(L"An unexpected DATA response was received");
        return 0;
    }
    if (!SendText(message.BuildHeader())) {
        LogWithError("Failed in call to send the header, GetLastError returns: %d");
        return 0;
    }
    const bool multipart = !message.Attachments().empty();
    // The conversion comes first, since the line ends and the later encodings work on the bytes
    // that are really sent.
    const std::string body = CrLfLines(Ansi(message.GetBodyText()));
    if (multipart &&
        !Send(std::string("\r\n--") + kBoundary +
              "\r\nContent-Type: text/plain; charset=" + kCharset +
              "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n")) {
        LogWithError("Failed in call to send the body header, GetLastError returns: %d");
        return 0;
    }
    // Dots are doubled last, because the soft breaks of QuotedPrintable can bring a dot to the
    // start of a line. Without attachments the body goes out without that encoding, as BuildHeader
    // declares none.
    if (!Send(DotStuffed(multipart ? QuotedPrintable(body) : body))) return 0;
    for (const CSMTPAttachment* attachment : message.Attachments()) {
        const std::wstring partHeader = L"\r\n\r\n--#BOUNDARY#\r\nContent-Type: application/octet-stream; name=" +
                                        attachment->GetTitle() +
                                        L"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
                                        L"filename=" +
                                        attachment->GetFileName() + L"\r\n\r\n";
        if (!SendText(partHeader)) {
            LogWithError("Failed in call to send Mime attachment header, GetLastError returns: %d");
            return 0;
        }
        // Needs no dot stuffing: the Base64 alphabet has no dot.
        if (!Send(attachment->EncodedContent())) {
            LogWithError("Failed in call to send the attachment, GetLastError returns: %d");
            return 0;
        }
    }
    // The two dashes after the boundary mark the end of the last part.
    if (multipart && !Send(std::string("\r\n--") + kBoundary + "--")) {
        LogWithError("Failed in call to send Mime attachment header, GetLastError returns: %d");
        return 0;
    }
    // The leading line end closes whatever line came last, so that the dot stands alone on its
    // own. Only that ends the data.
    if (!Send("\r\n.\r\n")) {
        LogWithError("Failed in call to send end of message indicator, GetLastError returns: %d");
        return 0;
    }
    // The mail counts as sent only with this reply; until then the server has not taken it over.
    if (!ExpectReply(250)) {
        WriteLog(L"An unexpected end of message response was received");
        return 0;
    }
    return 1;
}

int CSMTPConnection::CloseSession() {
    int result = 0;
    if (m_connected) {
        // A failed QUIT is only logged, as the link still has to be released below.
        if (!Send("QUIT\r\n")) LogWithError("Failed in call to send QUIT command, GetLastError returns: %d");
        result = ExpectReply(221);
        // A server that has gone or stays silent sent no response to call unexpected.
        if (!result && !m_reply.empty()) WriteLog(L"An unexpected QUIT response was received");
        // Makes a second call, such as the one from the destructor, skip the QUIT.
        m_connected = false;
    } else {
        WriteLog(L"Already disconnected from SMTP server, doing nothing");
    }
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    m_tcp.Close();
    // Leftover bytes must not pass for the first reply of a later session.
    m_pending.clear();
    return result;
}
