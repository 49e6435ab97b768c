#pragma once
// Starts tests/servers/smtp_double.py (a real SMTP server, Debian's aiosmtpd) on 127.0.0.1 for one test and
// stops it at the end. What it received is read back from the test's folder.
#include "servers/ScriptServer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A self-signed certificate for 127.0.0.1 and its key, made with openssl; false when that failed.
inline bool MakeTestCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    return std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                        "subjectAltName=IP:127.0.0.1 -keyout " + key.string() + " -out " + certificate.string() +
                        " 2>/dev/null").c_str()) == 0;
}

class SmtpDouble {
public:
    // `mode` as the script names it; `certificate` and `key` for "tls" and "inject".
    SmtpDouble(const std::filesystem::path& folder, const std::string& mode, const std::string& certificate = "",
               const std::string& key = "")
        : m_folder(folder) {
        m_server.Start("smtp_double.py", {mode, folder.string(), certificate, key}, SIGTERM);
    }

    void Stop() { m_server.Stop(); }
    int Port() const { return m_server.Port(); }
    std::string Message() const { return Read("message.eml"); }
    std::string Envelope() const { return Read("envelope.txt"); }

private:
    std::string Read(const char* name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path m_folder;
    ScriptServer m_server;
};
