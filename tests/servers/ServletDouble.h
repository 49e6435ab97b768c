#pragma once
// Starts tests/servers/servlet_double.py on 127.0.0.1 (ephemeral port) for one test and stops it at the end.
// The reply table is a JSON object (see the script); every request target is logged and can be read back.
#include "servers/ScriptServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

class ServletDouble {
public:
    // `folder` holds the table and the log (a test's own temporary folder).
    ServletDouble(const std::filesystem::path& folder, const std::string& tableJson)
        : m_table(folder / "servlet_table.json"), m_log(folder / "servlet_requests.log") {
        SetTable(tableJson);
        std::ofstream(m_log).flush();
        m_server.Start("servlet_double.py", {m_table.string(), m_log.string()}, SIGTERM);
    }

    void Stop() { m_server.Stop(); }

    int Port() const { return m_server.Port(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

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
    ScriptServer m_server;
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
