#pragma once
// Starts tests/servers/servlet_double.py on 127.0.0.1 (ephemeral port) for one test and stops it at the end.
// The reply table is a JSON object (see the script); every request target is logged and can be read back.
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ServletDouble {
public:
    // `folder` holds the table and the log (a test's own temporary folder).
    ServletDouble(const std::filesystem::path& folder, const std::string& tableJson)
        : m_table(folder / "servlet_table.json"), m_log(folder / "servlet_requests.log") {
        SetTable(tableJson);
        std::ofstream(m_log).flush();
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string script = std::string(ARDELUX_SOURCE_DIR) + "/tests/servers/servlet_double.py";
            // Debian's interpreter first: a version manager's shim on PATH costs seconds per start.
            execl("/usr/bin/python3", "python3", script.c_str(), m_table.c_str(), m_log.c_str(), nullptr);
            execlp("python3", "python3", script.c_str(), m_table.c_str(), m_log.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[32] = {};
        const bool started = std::fgets(line, sizeof line, in) != nullptr;
        std::fclose(in);
        m_port = started ? std::atoi(line) : 0;
        if (m_port <= 0) throw std::runtime_error("servlet double did not start");
    }
    ~ServletDouble() { Stop(); }
    ServletDouble(const ServletDouble&) = delete;
    ServletDouble& operator=(const ServletDouble&) = delete;

    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    int Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Replaces the reply table; it applies from the next request on.
    void SetTable(const std::string& tableJson) {
        const auto temporary = m_table.string() + ".new";
        std::ofstream(temporary) << tableJson;
        std::filesystem::rename(temporary, m_table);
    }

    // The request targets (path and query) received so far, in order.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path m_table;
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A loopback port on which nothing listens: bound once, then closed.
inline int RefusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
