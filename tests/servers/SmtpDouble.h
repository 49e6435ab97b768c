#pragma once
// Starts tests/servers/smtp_double.py (a real SMTP server, Debian's aiosmtpd) on 127.0.0.1 for one test and
// stops it at the end. What it received is read back from the test's folder.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class SmtpDouble {
public:
    // `mode` as the script names it; `certificate` and `key` for "tls".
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
    ~SmtpDouble() {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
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
