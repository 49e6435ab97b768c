#pragma once
// Starts tests/servers/ftp_double.py (Debian's python3-pyftpdlib) on 127.0.0.1 (ephemeral port), serving a
// folder the test builds, and stops it at the end or on request; with a certificate, over explicit TLS only.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class FtpDouble {
public:
    // `rate`: bytes per second of every download, 0 for no limit. `certificate`: a PEM file with the server's
    // certificate and key; the server then requires explicit TLS on every connection.
    FtpDouble(const std::filesystem::path& root, const std::string& user, const std::string& password,
              int rate = 0, const std::filesystem::path& certificate = {}) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        const std::string script = std::string(ARDELUX_SOURCE_DIR) + "/tests/servers/ftp_double.py";
        const std::string limit = std::to_string(rate);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            // Debian's interpreter first: it is the one with pyftpdlib.
            execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), user.c_str(), password.c_str(),
                  limit.c_str(), certificate.c_str(), nullptr);
            execlp("python3", "python3", script.c_str(), root.c_str(), user.c_str(), password.c_str(),
                   limit.c_str(), certificate.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[32] = {};
        const bool started = std::fgets(line, sizeof line, in) != nullptr;
        std::fclose(in);
        m_port = started ? std::atoi(line) : 0;
        if (m_port <= 0) {
            Stop();
            throw std::runtime_error("FTP double did not start");
        }
    }
    ~FtpDouble() { Stop(); }
    FtpDouble(const FtpDouble&) = delete;
    FtpDouble& operator=(const FtpDouble&) = delete;

    // Ends the server at once, connections included.
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};
