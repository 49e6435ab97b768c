#pragma once
// The SMTP client with which the program mails its daily log: a session with the mail server (greeting,
// EHLO, STARTTLS when the server offers it, AUTH LOGIN with the account of the settings), one message with
// its envelope, header, text part and Base64 attachments, and QUIT. Everything blocks the calling thread;
// every failure is logged and returned as 0. The account goes only over an encrypted link unless the setting
// "SendEmail"/"PlainAuth" of Client.xml is "True", and it never reaches the log; without an account no AUTH
// is sent.
#include "platform/TcpClient.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

class CSMTPAddress {
public:
    CSMTPAddress() = default;
    explicit CSMTPAddress(std::wstring address) : m_sEmailAddress(std::move(address)) {}
    // The address alone, or "friendly name <address>".
    std::wstring GetRegularFormat() const;

    std::wstring m_sFriendlyName;
    std::wstring m_sEmailAddress;
};

class CSMTPAttachment {
public:
    // 1 when the file was read and encoded, 0 when it cannot be found or opened (logged).
    int LoadFile(const std::wstring& path);
    std::wstring GetTitle() const { return m_title; }
    std::wstring GetFileName() const { return m_fileName; }
    const std::string& EncodedContent() const { return m_encoded; }

    // Base64 in lines of 76 characters, each ended by CR LF, and one more CR LF at the end.
    static std::string Base64Encode(const std::string& data);
    // Room for the encoded text of `length` bytes and a terminating zero.
    static int Base64EncodedSize(int length);

private:
    std::wstring m_title, m_fileName;
    std::string m_encoded;
};

class CSMTPMessage {
public:
    virtual ~CSMTPMessage() = default;

    // Appends to list 0 (To), 1 (Cc) or 2 (Bcc); the index, or -1 for another list.
    int AddAddressee(const CSMTPAddress& address, int list);
    int GetAddresseeCount(int list) const;
    CSMTPAddress GetAddressee(int index, int list) const;
    // The body as the user wrote it (line ends made CR LF).
    void SetBodyText(const std::wstring& text);
    const std::wstring& GetBodyText() const { return m_body; }
    // The message does not own the attachment; it must outlive TransmitMessage.
    int AppendAttachment(const CSMTPAttachment* attachment);
    const std::vector<const CSMTPAttachment*>& Attachments() const { return m_attachments; }
    // The header, ending with its empty line.
    virtual std::wstring BuildHeader() const;
    // The zone text of the header's Date line for a bias of `minutesEastOfUtc`: "+0530", "-0330", "+0000".
    static std::wstring ZoneText(int minutesEastOfUtc);

    CSMTPAddress m_From;
    std::wstring m_sSubject;
    std::wstring m_sXMailer;
    CSMTPAddress m_ReplyTo;

private:
    std::vector<CSMTPAddress> m_lists[3];
    std::wstring m_body;
    std::vector<const CSMTPAttachment*> m_attachments;
};

class CSMTPConnection {
public:
    // What the encrypted link's reads and writes go through.
    struct TlsLink {
        ax::TcpClient* tcp = nullptr;
        int timeoutMs = 0;
    };

    // Why the last OpenSession failed, as the user is told it: the server was not reached, it ended or refused
    // the session, it sent more than its answer to STARTTLS, it offers no encryption for the account, or its
    // certificate is not trusted.
    enum class Failure { None, NotReached, Refused, SentBeyondStartTls, NoEncryption, UntrustedCertificate };

    CSMTPConnection();
    virtual ~CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    // 1 when the session is open and authenticated, else 0 (the session is closed again).
    int OpenSession(const std::wstring& host, int port);
    // 1 when the server accepted the message, 0 on the first failure.
    int TransmitMessage(const CSMTPMessage& message);
    // 1 when the server answered QUIT with 221.
    int CloseSession();
    // Reads one whole reply (every line of a multi-line one); 1 when its code is `code`. A reply longer than
    // kMaxReplyLength, or not whole within kWholeReplyWaits reply time-outs, fails as a time-out does.
    virtual int ExpectReply(int code);
    // The length of the first whole reply in `received`, its last CR LF included; 0 while it is incomplete.
    static size_t CompleteReplyLength(std::string_view received);

    bool IsEncrypted() const { return m_ssl != nullptr; }
    Failure LastFailure() const { return m_failure; }
    int LastReplyCode() const { return m_replyCode; }
    const std::string& LastReply() const { return m_reply; }
    // How long a reply is awaited since the last bytes arrived (2000 ms).
    void SetReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

    // A server that keeps sending lines of a reply whose last line never comes holds the session no longer
    // than this, whatever time-out each arrival restarts.
    static constexpr size_t kMaxReplyLength = 65536;
    static constexpr int kWholeReplyWaits = 10;

private:
    bool Send(const std::string& bytes);
    bool SendText(const std::wstring& text);
    // One read of the link, waiting up to `timeoutMs`: bytes, nothing on a time-out, false when it failed.
    bool Receive(std::string& into, int timeoutMs);
    bool StartTls(const std::string& host);
    int FailSession(const wchar_t* logLine);

    ax::TcpClient m_tcp;
    TlsLink m_link{&m_tcp, 0};
    ssl_ctx_st* m_tlsContext = nullptr;
    ssl_st* m_ssl = nullptr;
    bool m_connected = false;
    Failure m_failure = Failure::None;
    int m_replyTimeoutMs = 2000;
    int m_replyCode = 0;
    std::string m_reply;
    std::string m_pending; // bytes received after the last complete reply
};

// True when the text is fit for a header or envelope line: no CR, LF or other control character, and for an
// address no "<" or ">" either.
bool SafeHeaderText(const std::wstring& text, bool address);
