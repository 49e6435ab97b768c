#pragma once
// Starts tests/servers/smtp_double.py (a real SMTP server, Debian's aiosmtpd) on 127.0.0.1 for one test and
// stops it at the end. What it received is read back from the test's folder.
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string script = std::string(ARDELUX_SOURCE_DIR) + "/tests/servers/smtp_double.py";
            execl("/usr/bin/python3", "python3", script.c_str(), mode.c_str(), folder.c_str(), certificate.c_str(),
                  key.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[32] = {};
        if (!in || !std::fgets(line, sizeof line, in)) throw std::runtime_error("smtp_double did not start");
        fclose(in);
        m_port = std::atoi(line);
    }
    ~SmtpDouble() { Stop(); }

    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int Port() const { return m_port; }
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
    pid_t m_pid = -1;
    int m_port = 0;
};
