// The SMTP client against a real SMTP server on loopback: the whole exchange with STARTTLS and the Base64
// attachment, the refusals at each step, a silent server, a greeting that never ends, a multi-line greeting,
// and the texts that may not reach a header line.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "servers/ServletDouble.h"
#include "servers/SmtpDouble.h"
#include "tools/SmtpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

// Undoes the client's Base64 so a test can compare bytes. Characters outside the alphabet, such as
// the line breaks and the closing "=", are skipped, so a wrapped block can be passed as it stands.
std::string Base64Decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        bits = (bits << 6) | uint32_t(value);
        // count is the number of bits not yet written out, and a byte leaves as soon as there are
        // eight. For "YWI=" the values are 24, 22 and 8: after the second there are 12 bits, which
        // give 'a' and leave 4; after the third there are 10, which give 'b' and leave 2. Those
        // last 2 bits are padding and are dropped.
        if ((count += 6) >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

TEST(SmtpEncoding, Base64LinesAndZoneTexts) {
    const std::string line57(57, 'a');
    const std::string encoded = CSMTPAttachment::Base64Encode(line57);
    // 57 bytes are 19 groups of three, so 19 * 4 = 76 characters fill one line. The 4 more are two
    // line breaks: one ends the full line, the other closes the whole text, which is why an empty
    // input still gives one.
    EXPECT_EQ(encoded.size(), 76u + 4u);
    EXPECT_EQ(encoded.substr(76), "\r\n\r\n");
    EXPECT_EQ(CSMTPAttachment::Base64Encode(""), "\r\n");
    EXPECT_EQ(CSMTPAttachment::Base64Encode("a"), "YQ==\r\n");
    EXPECT_EQ(CSMTPAttachment::Base64Encode("ab"), "YWI=\r\n");
    // The comparison is strict, so the announced size must leave at least one character to spare.
    // The lengths cover no data, a single byte, one full line, the first byte of a second line,
    // and many lines.
    for (int length : {0, 1, 57, 58, 1000})
        EXPECT_LT(CSMTPAttachment::Base64Encode(std::string(size_t(length), 'x')).size(),
                  size_t(CSMTPAttachment::Base64EncodedSize(length)));
    // The argument is in minutes: 330 is 5 * 60 + 30. The negative case guards the rounding: -210
    // must split as 3 hours and 30 minutes behind a minus sign, where rounding down would give 4
    // hours.
    EXPECT_EQ(CSMTPMessage::ZoneText(330), L"+0530");
    EXPECT_EQ(CSMTPMessage::ZoneText(-210), L"-0330");
    EXPECT_EQ(CSMTPMessage::ZoneText(0), L"+0000");
}

class SmtpTest : public ::testing::Test {
protected:
    // The Log folder has to exist before the client writes its first record. Each test starts with
    // settings that allow the account on an unencrypted link; a test that needs others calls
    // UseSettings again before it opens a session.
    void SetUp() override {
        std::filesystem::create_directories(tmp.path() / "data" / "Log");
        g_strDataFolder = ax::FromPath(tmp.path() / "data");
        g_strProgramFolder = ax::FromPath(tmp.path());
        g_bLogOn = true;
        g_pXmlGlobalObj = &settings;
        UseSettings(true);
    }
    // The global pointer refers to a member of this fixture and must not outlive it. The
    // certificate variable belongs to the whole process, so left set it would carry this test's
    // trust into the next one.
    void TearDown() override {
        g_pXmlGlobalObj = nullptr;
        unsetenv("SSL_CERT_FILE");
    }
    // Rewrites the whole settings file. Without an account both elements are left out, not written
    // empty. The stream is a temporary, so the file is closed and complete when the call returns.
    void UseSettings(bool plainAuth, bool account = true) {
        std::ofstream(tmp.path() / "data" / "Client.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client><SendEmail><MailServer>127.0.0.1</MailServer>"
            << (account ? "<AuthUser>dXNlcg==</AuthUser><AuthPassword>c2VjcmV0</AuthPassword>" : "") << "<PlainAuth>"
            << (plainAuth ? "True" : "False") << "</PlainAuth></SendEmail></Client>\n";
    }
    // A log that does not exist yet reads as empty, so its size can be taken as 0 before the first
    // record.
    std::string Log() const {
        return ax::ReadWholeFile(tmp.path() / "data" / "Log" / "Day.log").value_or("");
    }
    // A message to one recipient with the daily log attached.
    void Fill(CSMTPMessage& message, CSMTPAttachment& attachment) {
        // Kind 0 is shown in the To line. Kind 2, below, is a blind copy: it gets the message
        // through the envelope but may appear in no header.
        message.AddAddressee(CSMTPAddress(L"support@maker.test"), 0);
        message.AddAddressee(CSMTPAddress(L"copy@maker.test"), 2);
        message.m_From = CSMTPAddress(L"user@shop.test");
        message.m_sSubject = L"Ardelux 4 log";
        // A line holding just a dot ends the data in SMTP, so the body has one at its start and
        // one in the middle. The "=" must be escaped in quoted-printable, and the bare line feeds
        // must go out as CR LF.
        message.SetBodyText(L".\nThe instrument stopped = twice.\n.\nThanks");
        std::string log;
        // Bytes that are not text, and enough of them to wrap: the 300 lines come to 3790 bytes,
        // which is 66 full Base64 lines of 57 bytes and one of 28.
        for (int i = 0; i < 300; ++i)
            log += "line " + std::to_string(i) + " \x01\xFF\r\n";
        // This is a copy in the root of the temporary folder, apart from the log that Log() reads,
        // so records written during the session do not change what is compared later.
        std::ofstream(tmp.path() / "Day.log", std::ios::binary) << log;
        ASSERT_EQ(attachment.LoadFile(ax::FromPath(tmp.path() / "Day.log")), 1);
        message.AppendAttachment(&attachment);
    }

    // A certificate for 127.0.0.1 that the client trusts.
    void MakeCertificate() {
        // A failed ASSERT leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(MakeTestCertificate(cert, key));
        setenv("SSL_CERT_FILE", cert.c_str(), 1);
    }

    TempFolder tmp;
    Xml_GlobalObj settings;
    // Both paths are built from tmp, which therefore has to be declared before them.
    const std::filesystem::path cert = tmp.path() / "cert.pem", key = tmp.path() / "key.pem";
};

TEST_F(SmtpTest, TheLogGoesOutOverStartTlsWithItsAttachmentIntact) {
    // With the account barred from an unencrypted link, the login can succeed only if STARTTLS
    // did.
    UseSettings(false);
    ASSERT_NO_FATAL_FAILURE(MakeCertificate());
    SmtpDouble server(tmp.path(), "tls", cert.string(), key.string());
    CSMTPConnection connection;
    ASSERT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 1) << Log();
    EXPECT_TRUE(connection.IsEncrypted());
    CSMTPMessage message;
    CSMTPAttachment attachment;
    Fill(message, attachment);
    ASSERT_EQ(connection.TransmitMessage(message), 1) << Log();
    EXPECT_EQ(connection.CloseSession(), 1);

    // Sender first, then every recipient, the blind copy included.
    EXPECT_EQ(server.Envelope(), "user@shop.test\nsupport@maker.test\ncopy@maker.test\n");
    const std::string mail = server.Message();
    EXPECT_NE(mail.find("To: support@maker.test\r\n"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("copy@maker.test"), std::string::npos) << "a Bcc address is in no header line";
    EXPECT_NE(mail.find("Content-Transfer-Encoding: quoted-printable\r\n\r\n.\r\nThe instrument stopped =3D twice.\r\n.\r\n"),
              std::string::npos)
        << mail;
    const std::string part = "filename=Day.log\r\n\r\n";
    const size_t start = mail.find(part);
    ASSERT_NE(start, std::string::npos);
    // The search begins at the attachment's headers, so the slice runs from the first Base64
    // character to the closing boundary. The line breaks left at its end are skipped by the
    // decoder.
    const size_t end = mail.find("--#BOUNDARY#--", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(Base64Decode(mail.substr(start + part.size(), end - start - part.size())),
              ax::ReadWholeFile(tmp.path() / "Day.log").value_or("?"));
    const std::string log = Log();
    for (const char* secret : {"dXNlcg==", "c2VjcmV0"})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the account stays out of the log";
}

TEST_F(SmtpTest, EachRefusalEndsTheExchangeWithItsLogLine) {
    // opened and sent are the expected results of OpenSession and TransmitMessage; sent is
    // compared with the latter only where the session opens. A null logged means that no refusal
    // is looked for.
    struct Case {
        const char* mode;
        int opened, sent;
        const char* logged;
    } cases[] = {
        {"refuse-auth", 0, 0, "An unexpected AUTH LOGIN response was received"},
        {"refuse-mail", 1, 0, "An unexpected MAIL response was received"},
        {"refuse-rcpt", 1, 0, "An unexpected RCPT response was received"},
        {"refuse-data", 1, 0, "An unexpected end of message response was received"},
        {"multiline", 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The cases share one folder, so a message left by an earlier case could pass for this
        // one's.
        std::filesystem::remove(tmp.path() / "message.eml");
        SmtpDouble server(tmp.path(), c.mode);
        // The log keeps growing from case to case; only what is added after this point is
        // searched, so an earlier refusal cannot satisfy a later case.
        const size_t logSize = Log().size();
        CSMTPConnection connection;
        EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), c.opened);
        if (c.opened) {
            CSMTPMessage message;
            CSMTPAttachment attachment;
            Fill(message, attachment);
            EXPECT_EQ(connection.TransmitMessage(message), c.sent);
        }
        const std::string logged = Log().substr(logSize);
        if (c.logged) {
            // The "<-->" must follow at once, which shows that the record's text ends with this
            // cause.
            EXPECT_NE(logged.find(std::string(c.logged) + "<-->"), std::string::npos) << logged;
        }
        EXPECT_EQ(!server.Message().empty(), c.sent == 1);
    }
}

TEST_F(SmtpTest, RepliesSlippedInBehindTheStartTlsAnswerEndTheSessionBeforeTheHandshake) {
    UseSettings(false);
    ASSERT_NO_FATAL_FAILURE(MakeCertificate());
    // This server sends further replies in the clear right behind its answer to STARTTLS. Kept in
    // the buffer, they would be taken for replies from the encrypted session.
    SmtpDouble server(tmp.path(), "inject", cert.string(), key.string());
    CSMTPConnection connection;
    EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 0);
    EXPECT_FALSE(connection.IsEncrypted());
    const std::string log = Log();
    EXPECT_NE(log.find("The SMTP server sent more than its answer to STARTTLS; the session was ended"),
              std::string::npos)
        << log;
    // The session has to end before the login begins, so not even the command's name may be
    // logged.
    EXPECT_EQ(log.find("AUTH LOGIN"), std::string::npos) << log;
}

TEST_F(SmtpTest, AnUntrustedCertificateIsToldApart) {
    UseSettings(false);
    ASSERT_NO_FATAL_FAILURE(MakeCertificate());
    unsetenv("SSL_CERT_FILE"); // the system's bundle does not know the server's own certificate
    SmtpDouble server(tmp.path(), "tls", cert.string(), key.string());
    CSMTPConnection connection;
    EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 0);
    // The caller can tell this cause from NoEncryption, although OpenSession returns 0 for both.
    EXPECT_EQ(connection.LastFailure(), CSMTPConnection::Failure::UntrustedCertificate);
    EXPECT_NE(Log().find("The encrypted connection to the SMTP server could not be set up"), std::string::npos);
}

TEST_F(SmtpTest, NoAccountOverAPlainLinkUnlessTheSettingsAllowIt) {
    UseSettings(false);
    SmtpDouble server(tmp.path(), "plain");
    CSMTPConnection connection;
    EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 0);
    EXPECT_EQ(connection.LastFailure(), CSMTPConnection::Failure::NoEncryption);
    EXPECT_NE(Log().find("the account is not sent over a plain one"), std::string::npos);
}

TEST_F(SmtpTest, WithoutAnAccountTheMessageGoesOutWithoutLoggingIn) {
    // With no account there is nothing to protect, so the session may go on unencrypted even
    // though PlainAuth is off.
    UseSettings(false, false);
    SmtpDouble server(tmp.path(), "refuse-auth"); // any AUTH would be refused
    CSMTPConnection connection;
    ASSERT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 1) << Log();
    EXPECT_EQ(connection.LastFailure(), CSMTPConnection::Failure::None);
    CSMTPMessage message;
    CSMTPAttachment attachment;
    Fill(message, attachment);
    EXPECT_EQ(connection.TransmitMessage(message), 1) << Log();
    EXPECT_FALSE(server.Message().empty());
}

TEST_F(SmtpTest, ASilentServerAndAnUnknownHostFailTheSession) {
    SmtpDouble server(tmp.path(), "silent");
    CSMTPConnection connection;
    EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 0);
    EXPECT_NE(Log().find("An unexpected SMTP login response was received<-->"), std::string::npos);
    // The .invalid domain is reserved and never resolves, so this fails at the name lookup without
    // any server.
    CSMTPConnection nowhere;
    EXPECT_EQ(nowhere.OpenSession(L"no-such-host.invalid", 25), 0);
    EXPECT_NE(Log().find("Could not connect to the SMTP server no-such-host.invalid on port 25"), std::string::npos);
    // Each record is one line, its time stamp on the line of its text.
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("<-->"), std::string::npos) << line;
}

// A failure leaves one record that names its cause, on one line: no QUIT line claims a response that never
// came, and a refused connection gives the refusal's own error code.
TEST_F(SmtpTest, AFailureLeavesOneLineNamingItsCause) {
    SmtpDouble silent(tmp.path(), "silent");
    SmtpDouble plain(tmp.path(), "plain");
    const int refused = RefusedPort();
    const struct Case {
        const char* what;
        int port;
        std::wstring subject;
        std::string line;
    } cases[] = {
        {"silent server", silent.Port(), L"Log", "An unexpected SMTP login response was received"},
        {"refused connection", refused, L"Log",
         "Could not connect to the SMTP server 127.0.0.1 on port " + std::to_string(refused) +
             ", GetLastError returns: " + std::to_string(ECONNREFUSED)},
        {"line break in the subject", plain.Port(), L"Log\r\nBcc: victim@other.test",
         "The message was not sent: an address or the subject holds a line break or a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each case without a log lets the checks below compare from its first character
        // and count its lines exactly.
        std::filesystem::remove(tmp.path() / "data" / "Log" / "Day.log");
        {
            // The inner scope destroys the connection before the log is read, so a record written
            // while it closes would be counted too.
            CSMTPConnection connection;
            connection.SetReplyTimeout(200);
            // Only the third case gets past this. The first two fail here, and their one record
            // must come from OpenSession.
            if (connection.OpenSession(L"127.0.0.1", c.port) == 1) {
                CSMTPMessage message;
                message.AddAddressee(CSMTPAddress(L"support@maker.test"), 0);
                message.m_From = CSMTPAddress(L"user@shop.test");
                message.m_sSubject = c.subject;
                message.SetBodyText(L"text");
                EXPECT_EQ(connection.TransmitMessage(message), 0);
            }
        }
        const std::string log = Log();
        // The 4 is the length of "<-->", so the record must start with the cause and end its text
        // right after it.
        EXPECT_EQ(log.substr(0, c.line.size() + 4), c.line + "<-->") << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// Each arrival restarts the reply time-out, so only the bounds on a reply's length and on its whole wait end
// these sessions: the servers go on for 20 s.
TEST_F(SmtpTest, AGreetingWhoseLastLineNeverComesFailsTheSession) {
    for (const char* mode : {"trickle", "flood"}) {
        SCOPED_TRACE(mode);
        SmtpDouble server(tmp.path(), mode);
        CSMTPConnection connection;
        connection.SetReplyTimeout(100);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 0);
        // The greeting's wait and the QUIT's after it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        // However much the server sends, the stored reply stays within the limit.
        EXPECT_LE(connection.LastReply().size(), CSMTPConnection::kMaxReplyLength);
        EXPECT_NE(Log().find("An unexpected SMTP login response was received"), std::string::npos);
    }
}

TEST_F(SmtpTest, ALineBreakInTheSubjectOrAnAddressSendsNothing) {
    SmtpDouble server(tmp.path(), "plain");
    // One text per case is bad: the subject tries to add a header line, the sender's address to
    // close its bracket and add a recipient command.
    const std::pair<std::wstring, std::wstring> cases[] = {{L"Log\r\nBcc: victim@other.test", L"user@shop.test"},
                                                           {L"Log", L"user@shop.test>\r\nRCPT TO:<x@y.test"}};
    for (const auto& [subject, from] : cases) {
        CSMTPConnection connection;
        // The session itself opens normally, so the refusal has to come from TransmitMessage.
        ASSERT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 1);
        CSMTPMessage message;
        message.AddAddressee(CSMTPAddress(L"support@maker.test"), 0);
        message.m_From = CSMTPAddress(from);
        message.m_sSubject = subject;
        message.SetBodyText(L"text");
        EXPECT_EQ(connection.TransmitMessage(message), 0);
    }
    EXPECT_TRUE(server.Message().empty());
    // An empty envelope shows that the texts are checked before the sender or a recipient is given
    // to the server, not just before the message data.
    EXPECT_TRUE(server.Envelope().empty());
}

} // namespace
