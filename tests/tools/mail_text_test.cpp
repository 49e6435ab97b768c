// The text of a mailed log as a mail reader finds it on the server that received it: the body in the charset
// its part names, and no header without a value.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "servers/SmtpDouble.h"
#include "tools/SmtpClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// What Python's mail parser makes of a stored message: the text part's charset, then its decoded lines.
std::string ReadAsAMailReader(const std::filesystem::path& eml) {
    // The script stands in double quotes for the shell, so its own strings take single quotes, and
    // the path, itself in single quotes, must contain none. next() takes the first text/plain
    // part, so the body has to come before any attachment of that type.
    const std::string command =
        "python3 -c \"import email,sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
        "t = next(p for p in m.walk() if p.get_content_type() == 'text/plain')\n"
        "c = t.get_content_charset()\n"
        "sys.stdout.buffer.write((c + '|' + "
        "'\\n'.join(t.get_payload(decode=True).decode(c).splitlines())).encode('utf-8'))\n"
        "\" '" +
        eml.string() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // fread gives 0 at the end of the output; a script that fails before writing leaves the
        // result empty, which the comparison in the test rejects.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST(MailText, TheBodyNamesItsCharsetAndAnEmptyMailerLineIsLeftOut) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp.path() / "data" / "Log");
    g_strDataFolder = ax::FromPath(tmp.path() / "data");
    g_bLogOn = true;
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    std::ofstream(tmp.path() / "data" / "Client.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client><SendEmail><AuthUser>dXNlcg==</AuthUser>"
           "<AuthPassword>c2VjcmV0</AuthPassword><PlainAuth>True</PlainAuth></SendEmail></Client>\n";
    // The temporary stream closes at the end of the statement, so the line is on disk before
    // LoadFile reads it.
    std::ofstream(tmp.path() / "Day.log", std::ios::binary) << "line 1\r\n";
    SmtpDouble server(tmp.path(), "plain");
    CSMTPConnection connection;
    ASSERT_EQ(connection.OpenSession(L"127.0.0.1", server.Port()), 1);
    CSMTPMessage message;
    message.AddAddressee(CSMTPAddress(L"support@maker.test"), 0);
    message.m_From = CSMTPAddress(L"user@shop.test");
    message.m_sSubject = L"Ardelux 4 log";
    // The accented letters tell the charsets apart: U+00ED is the single byte ED in windows-1252
    // but C3 AD in UTF-8.
    message.SetBodyText(L"El env\u00edo fall\u00f3 a las 9.\nGr\u00fc\u00dfe");
    CSMTPAttachment attachment;
    ASSERT_EQ(attachment.LoadFile(ax::FromPath(tmp.path() / "Day.log")), 1);
    message.AppendAttachment(&attachment);
    ASSERT_EQ(connection.TransmitMessage(message), 1);

    // splitlines() drops the line ends, so CRLF in the mail still compares equal to "\n" here.
    EXPECT_EQ(ReadAsAMailReader(tmp.path() / "message.eml"),
              "windows-1252|El env\u00edo fall\u00f3 a las 9.\nGr\u00fc\u00dfe");
    const std::string mail = server.Message();
    EXPECT_EQ(mail.find("X-Mailer"), std::string::npos) << mail;
    // settings dies with this scope, so the global must not keep pointing to it.
    g_pXmlGlobalObj = nullptr;
}

} // namespace
